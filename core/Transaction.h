#pragma once
// One unit of writes on a connection: what is written while the scope lives
// stays only when Commit succeeds; anything else is rolled back when the
// scope ends. Writes that belong together (a row with its child rows and
// totals, a movement with its stock posting, a delete with its cascade) run
// in one scope:
//
//   core::Transaction tx;                     // the program's connection
//   if (FAILED(tx.began())) return fail(tx.began());
//   ... writes ...
//   if (FAILED(tx.Commit())) return fail(...);  // nothing of it stays
#include "core/Connection.h"
#include "core/StoreResult.h"

namespace tavrin::core {

class Transaction {
public:
    explicit Transaction(IDataConnection* conn = DbConnection().Get()) : conn_(conn) {
        begun_ = conn_ ? conn_->BeginTrans() : E_POINTER;
    }
    ~Transaction() {
        if (SUCCEEDED(begun_) && !done_) conn_->RollbackTrans();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // How the transaction began: a failure means nothing runs inside it.
    HRESULT began() const { return begun_; }
    IDataConnection* connection() const { return conn_; }
    HRESULT Commit() {
        if (FAILED(begun_)) return begun_;
        if (done_) return E_UNEXPECTED;
        HRESULT hr = conn_->CommitTrans();
        if (SUCCEEDED(hr)) done_ = true;
        return hr;
    }
    HRESULT Rollback() {
        if (FAILED(begun_) || done_) return S_FALSE;
        done_ = true;
        return conn_->RollbackTrans();
    }

private:
    IDataConnection* conn_;
    HRESULT begun_;
    bool done_ = false;
};

// Runs a store's `work` (returning a StoreResult) in one transaction of
// `conn`: what it writes stays only when it is ok and the commit succeeds.
// A begin or commit that fails is a Failed result, the database's reason
// after `prefix`; `work` words its own failures.
template <class Work>
StoreResult InOneTransaction(IDataConnection* conn, const std::wstring& prefix, Work&& work) {
    Transaction tx(conn);
    if (FAILED(tx.began())) return StoreResult::Failure(prefix + db::ErrorText(tx.began()));
    StoreResult r = work();
    if (!r.ok()) return r;  // the scope rolls back whatever part of it was written
    if (HRESULT hr = tx.Commit(); FAILED(hr)) return StoreResult::Failure(prefix + db::ErrorText(hr));
    return r;
}

}  // namespace tavrin::core
