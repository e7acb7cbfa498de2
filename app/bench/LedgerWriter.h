#pragma once
// The data-library side of the ledger: writing a plan into an open database,
// and checking a database the way a bookkeeper would after a crash.
#include <string>
#include <vector>

#include "platform/datalib/db.h"
#include "app/bench/LedgerPlan.h"

namespace tavrin::bench {

// Loads the data library from the program folder `folder` as the program
// does and opens `file` with the folder's database key. Returns an empty text,
// or why not.
std::wstring OpenLedger(const std::wstring& folder, const std::wstring& file, db::Ptr<IDataBuilder>& builder,
                        db::Ptr<IDataConnection>& conn);

// Writes every row of the plan (one transaction per table) and sets the order
// counter. Returns an empty text, or what failed.
std::wstring WriteLedger(IDataConnection* conn, const LedgerPlan& plan);

// What a check of a whole database found wrong; empty when nothing.
struct LedgerProblems {
    std::vector<std::wstring> items;
    bool ok() const { return items.empty(); }
    std::wstring Text() const;
};
// integrity_check; every order has the rows its memo promises ("rows:c/p/b/d",
// written by savers that know them) and no child row lacks its order; order
// numbers are unique and below the counter; every customer's four totals and
// every material's stock, value and price equal a recomputation from the
// stored orders and movements.
LedgerProblems CheckLedger(IDataBuilder* builder, IDataConnection* conn);

}  // namespace tavrin::bench
