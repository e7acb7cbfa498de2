#pragma once
// Receipts and issues in tcost with their posting to the material rows of
// tstuff. A movement and its posting are written in one transaction, and so
// is a delete with its reversals: the stock never disagrees with the
// movements, not even when the program stops half-way. The editor and the
// movement list call these; so can a test or a benchmark, without a window.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreResult.h"
#include "platform/datalib/db.h"
#include "stock/core/StockPosting.h"

namespace tavrin::stock {

// One movement as the editor's page holds it, converted.
struct MovementEntry {
    MovementType type = MovementType::Receipt;
    std::wstring billNo;
    std::wstring name;      // the material, matched by the exact text
    double price = 0;
    int64_t count = 0;      // refused unless it fits 32 bits
    double amount = 0;
    std::wstring supplier;  // receipts only; an issue keeps none
    std::wstring man;
    std::wstring date;      // as typed: stored as a real date (padded) or empty, else refused
    std::wstring memo;
};

// A save's result: Done with the row and its posting written, `id` the row
// (for a new one its new id1) and `unposted` 1 when no material has that
// name; Refused for a count or stock beyond 32 bits, a price, an amount or a
// material's value beyond the range of exact cents (core::AmountInRange) or a
// date that is no date (core::StoredDate); Gone for an edit of a row that no
// longer exists; Failed when the database refused.

// Inserts the movement with its creator and creation time and posts it.
core::StoreResult SaveNewMovement(IDataConnection* conn, const MovementEntry& entry, const std::wstring& user,
                                  const std::wstring& stamp);
// Rewrites movement `id` (its creator and creation time stay) and moves the
// stock by the difference between the stored movement and the new one. An
// issue of the same material is priced by its stored figures and the
// material's (EditedIssue): the entry's price and amount are not read.
// The page's figures only show what this writes.
core::StoreResult SaveMovementEdit(IDataConnection* conn, int64_t id, const MovementEntry& entry);

// Deletes the movements with these ids and takes each one's effect off the
// stock of its material, as the stored row says (type, material, count,
// amount). Ids that name no row are skipped; nothing else is touched. Runs in
// a transaction of its own. The result counts the movement rows deleted and,
// in `unposted`, those of them whose material no longer exists (no stock moved);
// when it is not ok, its error says why nothing may be deleted.
core::StoreResult DeleteMovements(IDataConnection* conn, const std::vector<int64_t>& ids);
// The same inside the caller's transaction (the list page's delete); when it
// is not ok the caller must roll back, for part of it may be written.
core::StoreResult DeleteMovementsIn(IDataConnection* conn, const std::vector<int64_t>& ids);

// The material a movement posts to: the first tstuff row (lowest id1) whose
// s_name equals `name` exactly. Posting and reversal both find it so.
struct MaterialRow {
    int64_t id = 0;
    StockFigures figures;
};
std::optional<MaterialRow> FindMaterial(IDataConnection* conn, const std::wstring& name, HRESULT* hr = nullptr);

// The figures a material named `name` has when every movement carrying that
// name (tcost.s_name, the exact text) was posted onto stock 0 and value 0, and
// nothing else: what a material added under a name that movements already
// carry starts from, so that editing or deleting them afterwards keeps it
// their sums. Not ok when a count lies beyond 32 bits, or the stock or value
// all of them make lies out of range (FiguresOfAll); `hr` says whether the
// movements could be read (all 0 when not).
Posted PostedMovementsOf(IDataConnection* conn, const std::wstring& name, HRESULT* hr = nullptr);

// The user's text for a refused count or stock.
std::wstring StockCheckMessage(StockCheck check);
// Why a material's movements cannot be posted: one of their counts, or the
// stock they make, lies beyond 32 bits ("材料「…」的库存量将超出范围 (…)"), or
// the value they make beyond the range of exact cents ("…的库存金额将超出范围 (…)").
std::wstring MaterialRangeText(const std::wstring& name, StockCheck check);
// The user's text for a price or an amount beyond the range of exact cents,
// naming the page's box.
enum class AmountBox { Price, Amount };
std::wstring AmountRefusalMessage(MovementType type, AmountBox box);
// The user's text for a date that is no date, naming the page's date box.
std::wstring DateRefusalMessage(MovementType type);

}  // namespace tavrin::stock
