#pragma once
// What a store's save or delete hands back to its editor, list page, test or
// benchmark: whether it was written, and if not, why (one text for the user).
// Every store answers in this one shape, so a caller reads any of them alike:
//
//   core::StoreResult r = SaveNewBill(conn, values, user);
//   if (!r.ok()) show(r.error);  // nothing of it was written
#include <cstdint>
#include <string>
#include <utility>

namespace tavrin::core {

struct StoreResult {
    enum Status {
        Done,     // everything is written (or deleted)
        Gone,     // an edit of a row that no longer exists: nothing written
        Refused,  // the values or the stored rows forbid it: nothing written
        Failed,   // the database refused: nothing written
    };
    Status status = Failed;
    std::wstring error;    // Refused, Failed: why, for the user
    int64_t id = 0;        // a movement save: the row written, for a new one its new id1
    std::wstring billNo;   // an order save: the order's number
    int64_t deleted = 0;   // a delete: the rows it deleted
    // A movement save or delete: rows whose material is missing (no stock moved);
    // an order save: 1 when no customer has the order's customer name (no totals moved).
    int64_t unposted = 0;

    StoreResult() = default;
    explicit StoreResult(Status s, std::wstring why = {}) : status(s), error(std::move(why)) {}

    bool ok() const { return status == Done; }

    static StoreResult Refusal(std::wstring why) { return StoreResult(Refused, std::move(why)); }
    static StoreResult Failure(std::wstring why) { return StoreResult(Failed, std::move(why)); }
};

}  // namespace tavrin::core
