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
    std::wstring date;
    std::wstring memo;
};

struct SaveOutcome {
    enum Status {
        Saved,    // the row and its posting are written
        Gone,     // an edit of a row that no longer exists: nothing written
        Refused,  // a count or stock beyond 32 bits: nothing written
        Failed,   // the database refused: nothing written
    };
    Status status = Failed;
    int64_t id = 0;           // the row written; for a new one its new id1
    bool stockMoved = false;  // false: no material has that name
    std::wstring message;     // Refused, Failed: why, for the user
    bool written() const { return status == Saved; }
};

// Inserts the movement with its creator and creation time and posts it.
SaveOutcome SaveNewMovement(IDataConnection* conn, const MovementEntry& entry, const std::wstring& user,
                            const std::wstring& stamp);
// Rewrites movement `id` (its creator and creation time stay) and moves the
// stock by the difference between the stored movement and the new one.
SaveOutcome SaveMovementEdit(IDataConnection* conn, int64_t id, const MovementEntry& entry);

struct DeleteOutcome {
    bool ok = false;
    long deleted = 0;          // movement rows deleted
    long withoutMaterial = 0;  // of them, rows whose material no longer exists (no stock moved)
    std::wstring message;      // !ok: why nothing may be deleted
};

// Deletes the movements with these ids and takes each one's effect off the
// stock of its material, as the stored row says (type, material, count,
// amount). Ids that name no row are skipped; nothing else is touched. Runs in
// a transaction of its own.
DeleteOutcome DeleteMovements(IDataConnection* conn, const std::vector<int64_t>& ids);
// The same inside the caller's transaction (the list page's delete); when it
// is not ok the caller must roll back, for part of it may be written.
DeleteOutcome DeleteMovementsIn(IDataConnection* conn, const std::vector<int64_t>& ids);

// The material a movement posts to: the first tstuff row (lowest id1) whose
// s_name equals `name` exactly. Posting and reversal both find it so.
struct MaterialRow {
    int64_t id = 0;
    StockFigures figures;
};
std::optional<MaterialRow> FindMaterial(IDataConnection* conn, const std::wstring& name, HRESULT* hr = nullptr);

// The user's text for a refused count or stock.
std::wstring StockCheckMessage(StockCheck check);

}  // namespace tavrin::stock
