#include "app/bench/CrashWork.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/bench/LedgerPlan.h"
#include "core/Transaction.h"
#include "orders/BillStore.h"
#include "stock/movements/MovementStore.h"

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

std::wstring Money(double v) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%.2f", v);
    return buf;
}

std::wstring Stamp(int64_t unit) { return L"#" + std::to_wstring(unit); }

// The highest unit number at the end of a memo ("...#<n>") in a table.
int64_t HighestStamp(IDataBuilder* builder, IDataConnection* conn, const wchar_t* table) {
    HRESULT hr;
    auto rs = Select(builder, conn,
                     std::wstring(L"select max(cast(substr(s_memo, instr(s_memo, '#') + 1) as integer)) from ") + table +
                         L" where instr(s_memo, '#') > 0",
                     {}, hr);
    if (FAILED(hr) || db::Eof(rs.Get())) return 0;
    return db::GetInt(rs.Get(), 0);
}

}  // namespace

const wchar_t* CrashOpName(CrashOp op) {
    switch (op) {
        case CrashOp::AddCustomer: return L"customer";
        case CrashOp::SaveOrder: return L"order";
        case CrashOp::EditOrder: return L"order edit";
        case CrashOp::PostMovement: return L"movement";
        case CrashOp::EditMovement: return L"movement edit";
        case CrashOp::DeleteMovements: return L"movement delete";
        case CrashOp::DeleteOrders: return L"delete";
        default: return L"?";
    }
}

CrashWork::CrashWork(IDataBuilder* builder, IDataConnection* conn, uint64_t seed)
    : builder_(builder), conn_(conn), state_(seed), unit_(KeptUnits(builder, conn)) {}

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
    int64_t counted = FAILED(hr) || db::Eof(rs.Get()) ? 0 : db::GetInt(rs.Get(), 0);
    for (const wchar_t* table : {L"tbill", L"tcost"}) counted = std::max(counted, HighestStamp(builder, conn, table));
    return counted;
}

bool CrashWork::Run(CrashOp op, std::wstring& error) {
    ++unit_;
    bool ok = false;
    switch (op) {
        case CrashOp::AddCustomer: {
            // The one unit written here: its counter goes in its own transaction.
            core::Transaction tx(conn_);
            if (Failed(tx.began(), L"begin", error)) return false;
            if (!AddCustomer(error) || !Count(error)) return false;
            return !Failed(tx.Commit(), L"commit", error);
        }
        case CrashOp::SaveOrder: ok = SaveOrder(error); break;
        case CrashOp::EditOrder: ok = EditOrder(error); break;
        case CrashOp::PostMovement: ok = PostMovement(error); break;
        case CrashOp::EditMovement: ok = EditMovement(error); break;
        case CrashOp::DeleteMovements: ok = DeleteMovements(error); break;
        case CrashOp::DeleteOrders: ok = DeleteOrders(error); break;
        default: error = L"no such op"; break;
    }
    return ok && Count(error);
}

bool CrashWork::Count(std::wstring& error) {
    HRESULT hr = db::Execute(conn_, L"update tset set memo1=? where keyword='CrashOps'", {std::to_wstring(unit_)});
    if (Failed(hr, L"counter", error)) return false;
    auto rs = Select(builder_, conn_, L"select count(*) from tset where keyword='CrashOps'", {}, hr);
    if (Failed(hr, L"counter", error)) return false;
    if (db::GetInt(rs.Get(), 0) > 0) return true;
    hr = db::Execute(conn_, L"insert into tset (keyword, memo1) values ('CrashOps', ?)", {std::to_wstring(unit_)});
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

namespace {

// What an order editor might hold: a customer, amounts, grid rows of which
// some lack their paper (the save drops those), a binding and a product page
// that may be left empty. The memo names the rows the save must write and
// ends with the unit's number.
template <class Rand>
void FillOrder(orders::BillValues& v, const std::wstring& corp, int64_t unit, Rand below) {
    orders::BillHeader& h = v.header;
    h.corp = corp;
    h.name = L"崩溃测试" + std::to_wstring(below(100));
    const int64_t count = 1 + below(5000);
    const double price = static_cast<double>(1 + below(500)) / 100.0;
    const double sum = Round2(price * static_cast<double>(count));
    h.settled = below(2) == 0;
    const double owed = h.settled ? 0.0 : Round2(sum / 2);
    h.price = Money(price);
    h.count = std::to_wstring(count);
    h.sumPrice = Money(sum);
    h.prePay = Money(sum - owed);
    h.pay = Money(sum - owed);
    h.recePay = Money(owed);
    h.billDate = L"2025-01-" + std::to_wstring(10 + below(20));
    h.outDate = h.billDate;

    const int64_t kept[2] = {below(4), below(4)};
    v.cuts.clear();
    v.prints.clear();
    for (int64_t i = 0; i < kept[0]; ++i)
        v.cuts.push_back({L"铜版纸", L"A4", std::to_wstring(1 + below(500)), std::to_wstring(below(20)), L"", L""});
    for (int64_t i = 0; i < kept[1]; ++i)
        v.prints.push_back({std::to_wstring(1 + below(4)), L"双胶纸", L"红色", L"16开", std::to_wstring(100 + below(900)), L"", L""});
    // A row without its paper, which the save leaves out.
    if (below(3) == 0) v.cuts.insert(v.cuts.begin(), {L"", L"A3", L"7", L"1", L"无纸张种类", L""});
    if (below(3) == 0) v.prints.push_back({L"2", L"", L"蓝色", L"8开", L"300", L"无纸", L""});

    const bool bind = below(4) != 0;
    v.bind = {};
    if (bind) v.bind.counters[0] = std::to_wstring(1 + below(50));
    v.bind.counters[3] = std::to_wstring(below(9));  // kept only with the first
    // A size of blanks still makes a product row.
    const int64_t size = below(4);
    v.product = {size == 0 ? L"" : size == 1 ? L"  " : L"A4", L"2", L"10", std::to_wstring(count), L""};
    h.memo = L"rows:" + std::to_wstring(kept[0]) + L"/" + std::to_wstring(kept[1]) + L"/" + (bind ? L"1" : L"0") + L"/" +
             (size == 0 ? L"0" : L"1") + L" " + Stamp(unit);
}

}  // namespace

bool CrashWork::SomeCustomer(std::optional<std::wstring>& name, std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select s_name from tcustom order by id1 limit 1 offset ?", {I(Below(30))}, hr);
    if (Failed(hr, L"customer", error)) return false;
    name.reset();
    if (!db::Eof(rs.Get())) name = db::GetText(rs.Get(), 0);
    return true;
}

// A new order through the order store: its number, rows, counter and its
// customer's totals in one save.
bool CrashWork::SaveOrder(std::wstring& error) {
    std::optional<std::wstring> customer;
    if (!SomeCustomer(customer, error)) return false;
    // Now and then a name without a customer row: the order is saved, no totals move.
    const std::wstring corp = !customer || Below(10) == 0 ? L"散客" : *customer;
    orders::BillValues v;
    FillOrder(v, corp, unit_, [this](int64_t n) { return Below(n); });
    core::StoreResult r = orders::SaveNewBill(conn_, v, L"admin");
    if (!r.ok()) error = L"order: " + r.error;
    return r.ok();
}

// A stored order opened, changed (customer, amounts, settled or not, rows)
// and saved again through the order store.
bool CrashWork::EditOrder(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select id1 from tbill order by id1 desc limit 1 offset ?", {I(Below(40))}, hr);
    if (Failed(hr, L"orders", error)) return false;
    if (db::Eof(rs.Get())) return true;
    orders::BillValues v;
    std::wstring problem;
    if (!orders::LoadBill(conn_, db::GetInt(rs.Get(), 0), v, &problem)) {
        error = L"order edit: cannot load: " + problem;
        return false;
    }
    std::optional<std::wstring> customer;
    if (!SomeCustomer(customer, error)) return false;
    const std::wstring corp = Below(2) == 0 || !customer ? v.header.corp : *customer;
    FillOrder(v, corp, unit_, [this](int64_t n) { return Below(n); });
    core::StoreResult r = orders::SaveEditedBill(conn_, v, L"admin");
    if (!r.ok()) error = L"order edit: " + r.error;
    return r.ok();
}

// A receipt or an issue through the movement store, with its posting to the
// material's stock, value and price.
bool CrashWork::PostMovement(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select s_name, f_price from tstuff order by id1 limit 1 offset ?", {I(Below(12))}, hr);
    if (Failed(hr, L"material", error)) return false;
    stock::MovementEntry e;
    // Now and then a name no material has: the movement is saved, no stock moves.
    e.name = db::Eof(rs.Get()) || Below(10) == 0 ? L"未登记材料" : db::GetText(rs.Get(), L"s_name");
    e.type = Below(2) == 0 ? stock::MovementType::Receipt : stock::MovementType::Issue;
    e.count = 1 + Below(200);
    if (e.type == stock::MovementType::Receipt) {
        e.price = static_cast<double>(1 + Below(2000)) / 100.0;
        e.supplier = L"华南纸业";
        // The amount box may be typed over.
        e.amount = Below(5) == 0 ? static_cast<double>(Below(100000)) / 100.0 : Round2(e.price * static_cast<double>(e.count));
    } else {
        e.price = db::Eof(rs.Get()) ? 0 : db::GetReal(rs.Get(), L"f_price");
        e.amount = Round2(e.price * static_cast<double>(e.count));
    }
    e.man = L"张三";
    e.date = L"2025-01-01";
    e.memo = Stamp(unit_);
    core::StoreResult r = stock::SaveNewMovement(conn_, e, L"admin", L"2025-01-01 12:00:00");
    if (!r.ok()) error = L"movement: " + r.error;
    return r.ok();
}

// A stored movement rewritten with another count and amount: the stock moves
// by the difference.
bool CrashWork::EditMovement(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select * from tcost order by id1 desc limit 1 offset ?", {I(Below(40))}, hr);
    if (Failed(hr, L"movements", error)) return false;
    if (db::Eof(rs.Get())) return true;
    stock::MovementEntry e;
    e.type = stock::TypeOfStored(db::GetInt(rs.Get(), L"n_type"));
    e.name = db::GetText(rs.Get(), L"s_name");
    e.billNo = db::GetText(rs.Get(), L"s_billno");
    e.price = db::GetReal(rs.Get(), L"f_price");
    e.count = 1 + Below(200);
    e.amount = Round2(e.price * static_cast<double>(e.count));
    e.supplier = db::GetText(rs.Get(), L"s_supplier");
    e.man = L"李四";
    e.date = db::GetText(rs.Get(), L"s_date");
    e.memo = Stamp(unit_);
    core::StoreResult r = stock::SaveMovementEdit(conn_, db::GetInt(rs.Get(), L"id1"), e);
    if (!r.ok()) error = L"movement edit: " + r.error;
    return r.ok();
}

// A few movements deleted, each one's effect taken off its material.
bool CrashWork::DeleteMovements(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select id1 from tcost order by id1 limit 3 offset ?", {I(Below(200))}, hr);
    if (Failed(hr, L"movements", error)) return false;
    std::vector<int64_t> ids;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) ids.push_back(db::GetInt(rs.Get(), 0));
    core::StoreResult r = stock::DeleteMovements(conn_, ids);
    if (!r.ok()) error = L"movement delete: " + r.error;
    return r.ok();
}

// A few orders deleted through the order store with their rows, their
// customers' totals taken back.
bool CrashWork::DeleteOrders(std::wstring& error) {
    HRESULT hr;
    auto rs = Select(builder_, conn_, L"select id1, s_no from tbill order by id1 limit 3 offset ?", {I(Below(200))}, hr);
    if (Failed(hr, L"orders", error)) return false;
    std::vector<int64_t> ids;
    std::vector<std::wstring> numbers;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        ids.push_back(db::GetInt(rs.Get(), L"id1"));
        numbers.push_back(db::GetText(rs.Get(), L"s_no"));
    }
    core::StoreResult r = orders::DeleteBills(conn_, ids, numbers);
    if (!r.ok()) error = L"delete: " + r.error;
    return r.ok();
}

}  // namespace tavrin::bench
