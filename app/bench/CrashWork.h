#pragma once
// The writes the crash test kills in the middle: each one is a unit of work
// that must be on disk whole or not at all once the process is gone. The
// units are the program's own saves, called as its windows call them: a new
// and an edited order through the order store, a receipt or issue, an edit
// and a delete of movements through the movement store, orders deleted with
// their rows and shares; and a customer added the way its editor adds one.
//
// Every unit gets the next number of the run. The saves commit on their own,
// so the number is kept twice: in what the unit writes, where it can (an
// order's memo ends in "#<n>", and so does a movement's), and in tset
// ("CrashOps") by a short transaction after the unit. The units a database
// holds are the higher of the two, so a unit that committed just before the
// process died is counted although its counter did not follow.
//
// An order's memo also names the rows its save wrote ("rows:c/p/b/d"), which
// the bookkeeper's check (CheckLedger) compares with the rows it finds.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/datalib/db.h"

namespace tavrin::bench {

enum class CrashOp {
    AddCustomer,
    SaveOrder,
    EditOrder,
    PostMovement,
    EditMovement,
    DeleteMovements,
    DeleteOrders,
    kCount
};
const wchar_t* CrashOpName(CrashOp op);

class CrashWork {
public:
    CrashWork(IDataBuilder* builder, IDataConnection* conn, uint64_t seed);
    // One unit of work; false with the reason when it could not be done.
    bool Run(CrashOp op, std::wstring& error);
    // The op a run picks next from its seed.
    CrashOp NextOp();
    // Units kept so far, as the database says.
    static int64_t KeptUnits(IDataBuilder* builder, IDataConnection* conn);

private:
    uint64_t Next();
    int64_t Below(int64_t n) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(n)); }
    // The name of one of the first customers, chosen at random; nullopt when
    // that place has none; false (with `error`) when the read failed.
    bool SomeCustomer(std::optional<std::wstring>& name, std::wstring& error);
    bool Count(std::wstring& error);
    bool AddCustomer(std::wstring& error);
    bool SaveOrder(std::wstring& error);
    bool EditOrder(std::wstring& error);
    bool PostMovement(std::wstring& error);
    bool EditMovement(std::wstring& error);
    bool DeleteMovements(std::wstring& error);
    bool DeleteOrders(std::wstring& error);
    IDataBuilder* builder_;
    IDataConnection* conn_;
    uint64_t state_;
    int64_t unit_ = 0;  // the number of the unit under way
};

}  // namespace tavrin::bench
