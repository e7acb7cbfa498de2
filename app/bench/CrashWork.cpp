#include "app/bench/CrashWork.h"

#include <cmath>
#include <vector>

#include "app/bench/LedgerPlan.h"
#include "core/Transaction.h"

namespace tavrin::bench {

namespace {

db::Var I(int64_t v) { return db::Var(static_cast<long long>(v)); }

db::Ptr<IDataRecordset> Select(IDataBuilder* builder, IDataConnection* conn, const std::wstring& sql, db::Values values,
                               HRESULT& hr) {
    auto rs = db::NewRecordset(builder);
    hr = db::Open(rs.Get(), sql, conn, values);
    return rs;
}

bool Failed(HRESULT hr, const wchar_t* what, std::wstring& error) {
    if (SUCCEEDED(hr)) return false;
    error = std::wstring(what) + L": " + db::ErrorText(hr);
    return true;
}

}  // namespace

const wchar_t* CrashOpName(CrashOp op) {
    switch (op) {
        case CrashOp::AddCustomer: return L"customer";
        case CrashOp::SaveOrder: return L"order";
        case CrashOp::PostMovement: return L"movement";
        case CrashOp::DeleteOrders: return L"delete";
        default: return L"?";
    }
}

CrashWork::CrashWork(IDataBuilder* builder, IDataConnection* conn, uint64_t seed)
    : builder_(builder), conn_(conn), state_(seed) {}

uint64_t CrashWork::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

CrashOp CrashWork::NextOp() { return static_cast<CrashOp>(Next() % static_cast<uint64_t>(CrashOp::kCount)); }

int64_t CrashWork::KeptUnits(IDataBuilder* builder, IDataConnection* conn) {
    HRESULT hr;
    auto rs = Select(builder, conn, L"select memo1 from tset where keyword='CrashOps'", {}, hr);
    if (FAILED(hr) || db::Eof(rs.Get())) return 0;
    return db::GetInt(rs.Get(), 0);
}

bool CrashWork::Run(CrashOp op, std::wstring& error) {
    core::Transaction tx(conn_);
    if (Failed(tx.began(), L"begin", error)) return false;
    bool ok = false;
    switch (op) {
        case CrashOp::AddCustomer: ok = AddCustomer(error); break;
        case CrashOp::SaveOrder: ok = SaveOrder(error); break;
        case CrashOp::PostMovement: ok = PostMovement(error); break;
        case CrashOp::DeleteOrders: ok = DeleteOrders(error); break;
        default: error = L"no such op"; break;
    }
    if (!ok || !Count(error)) return false;
    return !Failed(tx.Commit(), L"commit", error);
}

bool CrashWork::Count(std::wstring& error) {
    HRESULT hr = db::Execute(conn_, L"update tset set memo1=cast(memo1 as integer)+1 where keyword='CrashOps'");
    if (Failed(hr, L"counter", error)) return false;
    if (KeptUnits(builder_, conn_) > 0) return true;
    hr = db::Execute(conn_, L"insert into tset (keyword, memo1) values ('CrashOps', '1')");
    return !Failed(hr, L"counter", error);
}

// A new customer the way the customer editor adds one: an empty recordset,
// AddNew, the fields, one Update.
bool CrashWork::AddCustomer(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select * from tcustom where id1=?", {}, hr);
    if (Failed(hr, L"customer", error)) return false;
    hr = db::AddNew(rs.Get());
    const std::wstring name = L"崩溃测试客户" + std::to_wstring(Next() % 100000000);
    if (SUCCEEDED(hr)) hr = db::Set(rs.Get(), L"s_name", name);
    if (SUCCEEDED(hr)) hr = db::Set(rs.Get(), L"s_tel", L"010-" + std::to_wstring(Next() % 10000000));
    if (SUCCEEDED(hr)) hr = db::Set(rs.Get(), L"s_addtime", L"2025-01-01 12:00:00");
    if (SUCCEEDED(hr)) hr = db::Update(rs.Get());
    return !Failed(hr, L"customer", error);
}

// An order with its cutting, printing, binding and product rows, its
// customer's totals and the order counter.
bool CrashWork::SaveOrder(std::wstring& error) {
    HRESULT hr;
    auto counter = Select(builder_, conn_, L"select id from tAutoId where stname='tBill'", {}, hr);
    if (Failed(hr, L"counter", error)) return false;
    const int64_t no = db::Eof(counter.Get()) ? 1 : db::GetInt(counter.Get(), 0);
    auto customer = Select(builder_, conn_, L"select s_name from tcustom order by id1 limit 1 offset ?",
                           {I(static_cast<int64_t>(Next() % 30))}, hr);
    if (Failed(hr, L"customer", error)) return false;
    const std::wstring corp = db::Eof(customer.Get()) ? L"" : db::GetText(customer.Get(), 0);
    const int64_t cuts = 1 + static_cast<int64_t>(Next() % 3), prints = 1 + static_cast<int64_t>(Next() % 3);
    const double sum = static_cast<double>(Next() % 100000) / 100.0;
    const bool settled = Next() % 2 == 0;
    const double owed = settled ? 0.0 : Round2(sum / 2);
    const std::wstring billNo = std::to_wstring(no);
    hr = db::Execute(conn_,
                     L"insert into tbill (s_no, s_corp, s_cargoname, f_sumprice, f_pay, f_recepay, n_ynfinish, s_billtime, "
                     L"s_memo) values (?, ?, '崩溃测试', ?, ?, ?, ?, '2025-01-01', ?)",
                     {billNo, corp, sum, Round2(sum - owed), owed, I(settled ? 1 : 0),
                      L"rows:" + std::to_wstring(cuts) + L"/" + std::to_wstring(prints) + L"/1/1"});
    for (int64_t i = 0; SUCCEEDED(hr) && i < cuts; ++i)
        hr = db::Execute(conn_, L"insert into tcut (s_billno, s_kinds, n_count) values (?, '铜版纸', ?)", {billNo, I(i + 1)});
    for (int64_t i = 0; SUCCEEDED(hr) && i < prints; ++i)
        hr = db::Execute(conn_, L"insert into tprint (s_billno, s_paper, n_count) values (?, '双胶纸', ?)", {billNo, I(i + 1)});
    if (SUCCEEDED(hr)) hr = db::Execute(conn_, L"insert into tbind (s_billno, n_zhuang) values (?, 1)", {billNo});
    if (SUCCEEDED(hr)) hr = db::Execute(conn_, L"insert into tproduct (s_billno, s_size) values (?, 'A4')", {billNo});
    if (SUCCEEDED(hr))
        hr = db::Execute(conn_,
                         L"update tcustom set n_billcount=n_billcount+1, n_nobillcount=n_nobillcount+?, "
                         L"f_sumprice=f_sumprice+?, f_nosumprice=f_nosumprice+? where s_name=?",
                         {I(settled ? 0 : 1), sum, owed, corp});
    if (SUCCEEDED(hr)) hr = db::Execute(conn_, L"update tAutoId set id=? where stname='tBill'", {I(no + 1)});
    return !Failed(hr, L"order", error);
}

// A receipt or an issue with its posting to the material's stock, value and price.
bool CrashWork::PostMovement(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select * from tstuff order by id1 limit 1 offset ?",
                     {I(static_cast<int64_t>(Next() % 12))}, hr);
    if (Failed(hr, L"material", error)) return false;
    if (db::Eof(rs.Get())) return true;
    const std::wstring name = db::GetText(rs.Get(), L"s_name");
    const bool receipt = Next() % 2 == 0;
    const int64_t count = 1 + static_cast<int64_t>(Next() % 200);
    const double price = receipt ? static_cast<double>(1 + Next() % 2000) / 100.0 : db::GetReal(rs.Get(), L"f_price");
    const double amount = Round2(price * static_cast<double>(count));
    hr = db::Execute(conn_,
                     L"insert into tcost (s_name, n_type, f_price, n_count, f_sumprice, s_date) values (?, ?, ?, ?, ?, "
                     L"'2025-01-01')",
                     {name, I(receipt ? 1 : 0), price, I(count), amount});
    if (Failed(hr, L"movement", error)) return false;
    const int64_t stock = db::GetInt(rs.Get(), L"n_stock") + (receipt ? count : -count);
    const double value = db::GetReal(rs.Get(), L"f_sumprice") + (receipt ? amount : -amount);
    hr = db::Set(rs.Get(), L"n_stock", I(stock));
    if (SUCCEEDED(hr)) hr = db::Set(rs.Get(), L"f_sumprice", value);
    if (SUCCEEDED(hr)) hr = db::Set(rs.Get(), L"f_price", Round2(value / static_cast<double>(stock == 0 ? 1 : stock)));
    if (SUCCEEDED(hr)) hr = db::Update(rs.Get());
    return !Failed(hr, L"posting", error);
}

// A few orders deleted with their rows, their customers' totals taken back.
bool CrashWork::DeleteOrders(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_,
                     L"select id1, s_no, s_corp, f_sumprice, f_recepay, n_ynfinish from tbill order by id1 limit 3 offset ?",
                     {I(static_cast<int64_t>(Next() % 200))}, hr);
    if (Failed(hr, L"orders", error)) return false;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        const std::wstring no = db::GetText(rs.Get(), L"s_no");
        const bool open = db::GetInt(rs.Get(), L"n_ynfinish") != 1;
        hr = db::Execute(conn_,
                         L"update tcustom set n_billcount=n_billcount-1, n_nobillcount=n_nobillcount-?, "
                         L"f_sumprice=f_sumprice-?, f_nosumprice=f_nosumprice-? where s_name=?",
                         {I(open ? 1 : 0), db::GetReal(rs.Get(), L"f_sumprice"), db::GetReal(rs.Get(), L"f_recepay"),
                          db::GetText(rs.Get(), L"s_corp")});
        for (const wchar_t* t : {L"tcut", L"tprint", L"tbind", L"tproduct"})
            if (SUCCEEDED(hr)) hr = db::Execute(conn_, std::wstring(L"delete from ") + t + L" where s_billno=?", {no});
        if (SUCCEEDED(hr)) hr = db::Execute(conn_, L"delete from tbill where id1=?", {I(db::GetInt(rs.Get(), L"id1"))});
        if (Failed(hr, L"delete", error)) return false;
    }
    return true;
}

}  // namespace tavrin::bench
