#pragma once
// The writes the crash test kills in the middle: each one is a unit of work
// that must be on disk whole or not at all once the process is gone. Every
// unit also moves the run's counter in tset ("CrashOps") inside its own
// transaction, so that a check afterwards can tell how many units were kept.
//
// Until the order and movement registers offer their saves, the order save,
// the movement posting and the order delete with its cascade are written here
// with plain rows in the shapes those saves leave (an order with its rows and
// its customer's totals, a movement with its stock posting).
#include <cstdint>
#include <string>

#include "platform/datalib/db.h"

namespace tavrin::bench {

enum class CrashOp { AddCustomer, SaveOrder, PostMovement, DeleteOrders, kCount };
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
    bool Count(std::wstring& error);
    bool AddCustomer(std::wstring& error);
    bool SaveOrder(std::wstring& error);
    bool PostMovement(std::wstring& error);
    bool DeleteOrders(std::wstring& error);
    IDataBuilder* builder_;
    IDataConnection* conn_;
    uint64_t state_;
};

}  // namespace tavrin::bench
