/*
 * Implements the order store declared in BillStore.h on top of the datalib recordset and execute
 * calls. Saves go through PlannedSave, which rejects a bad plan before any write and then runs the
 * writer inside core::InOneTransaction. The writer inserts or rewrites the tbill row, replaces the
 * child rows keyed by the order number and moves the customer totals through ApplyCustomerChanges.
 * Order numbers come from ReadNumbers, which combines the tAutoId counter with the largest numeric
 * s_no. Loads and deletes guard against an order number held by two orders, since the four child
 * tables are keyed only by s_billno.
 */
#include "orders/BillStore.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/Connection.h"
#include "core/OrderShares.h"
#include "core/SqlBind.h"
#include "core/Transaction.h"

namespace tavrin::orders {
namespace {

// What a failed statement leaves the user with: nothing written, and why.
constexpr const wchar_t* kSaveFailed = L"保存失败, 未写入任何数据: ";
// Every save failure gets the same prefix, so the user sees the database's reason after a note
// that nothing was stored.
core::StoreResult SaveFailure(HRESULT hr) { return core::StoreResult::Failure(kSaveFailed + db::ErrorText(hr)); }

// Keeps only the values, in row order, so they line up with the column list that InsertChild and
// the save functions build from the same row.
db::ValueList Bound(const RowValues& row) {
    std::vector<BoundValue> values;
    for (const ColumnValue& c : row) values.push_back(c.value);
    return sql::ToValueList(values);
}

// A read-only recordset of one statement; null (and hr) when it cannot run.
db::Ptr<IDataRecordset> Select(IDataConnection* conn, const std::wstring& sql, const db::ValueList& values,
                               HRESULT& hr) {
    // The recordset is opened read-only (the last argument to db::Open). A null from NewRecordset
    // is reported as E_POINTER, so callers can treat a null result and a failed hr the same way.
    auto rs = db::NewRecordset(core::Builder().Get());
    hr = rs ? db::Open(rs.Get(), sql, conn, values, true) : E_POINTER;
    if (FAILED(hr)) rs = nullptr;
    return rs;
}

// insert into <table> (s_billno, <row's columns>) values (?, ...)
HRESULT InsertChild(IDataConnection* conn, const wchar_t* table, const std::wstring& billNo, const RowValues& row) {
    // For example, table tcut and a row with s_kinds and s_size give "insert into tcut
    // (s_billno,s_kinds,s_size) values (?,?,?)", with billNo bound first.
    std::wstring columns = L"s_billno", marks = L"?";
    for (const ColumnValue& c : row) {
        columns += L"," + std::wstring(c.column);
        marks += L",?";
    }
    db::ValueList values{db::Var(billNo)};
    for (db::Var& v : Bound(row)) values.push_back(std::move(v));
    return db::Execute(conn, L"insert into " + std::wstring(table) + L" (" + columns + L") values (" + marks + L")",
                       values);
}

// The child rows of one order, in the editor's order: binding, cutting, printing, product.
HRESULT InsertChildren(IDataConnection* conn, const SavePlan& plan, const std::wstring& billNo) {
    // Each insert runs only while every earlier one succeeded, so the first failing HRESULT is the
    // one returned and nothing after it is tried.
    HRESULT hr = S_OK;
    if (plan.bind) hr = InsertChild(conn, L"tbind", billNo, *plan.bind);
    for (size_t i = 0; SUCCEEDED(hr) && i < plan.cuts.size(); ++i) hr = InsertChild(conn, L"tcut", billNo, plan.cuts[i]);
    for (size_t i = 0; SUCCEEDED(hr) && i < plan.prints.size(); ++i)
        hr = InsertChild(conn, L"tprint", billNo, plan.prints[i]);
    if (SUCCEEDED(hr) && plan.product) hr = InsertChild(conn, L"tproduct", billNo, *plan.product);
    return hr;
}

// This is the set of tables keyed by s_billno, used both to count and to delete an order's child
// rows.
constexpr const wchar_t* kChildTables[] = {L"tbind", L"tproduct", L"tprint", L"tcut"};

// The child rows carry the order number only: when two orders share a number,
// nothing tells whose rows are whose.
std::wstring SharedNumberText(const std::wstring& no) {
    return L"订单编号 " + no + L" 另有订单使用, 两张订单的裁纸、印刷、装订、成品记录无法区分";
}

// The first value of a one-value statement as a whole number; nothing for NULL.
std::optional<int64_t> Scalar(IDataConnection* conn, const std::wstring& sql, const db::ValueList& values,
                              HRESULT& hr) {
    // COUNT and MAX come back as one row, and MAX over no rows is NULL. An empty text is therefore
    // taken as "no value", and callers fall back with value_or.
    auto rs = Select(conn, sql, values, hr);
    if (!rs || db::Eof(rs.Get()) || db::GetText(rs.Get(), 0).empty()) return std::nullopt;
    return db::GetInt(rs.Get(), 0);
}

// How many child rows of all four tables carry the number.
int64_t ChildRowCount(IDataConnection* conn, const std::wstring& no, HRESULT& hr) {
    // Once one count fails, the loop stops and the partial sum is returned. Callers must check hr
    // before trusting it.
    int64_t count = 0;
    for (const wchar_t* table : kChildTables) {
        if (FAILED(hr)) break;
        count += Scalar(conn, L"select count(*) from " + std::wstring(table) + L" where s_billno=?", {db::Var(no)}, hr)
                     .value_or(0);
    }
    return count;
}

// How many orders other than `id` hold the number.
int64_t OtherOrdersWith(IDataConnection* conn, const std::wstring& no, int64_t id, HRESULT& hr) {
    // A result above zero means the number is shared, so the rows under it cannot be tied to one
    // order.
    return Scalar(conn, L"select count(*) from tbill where s_no=? and id1<>?",
                  {db::Var(no), db::Var(static_cast<long long>(id))}, hr)
        .value_or(0);
}

// The counter's value (none without its row) and the number the next order takes.
struct NumberState {
    // True only when tAutoId already has the tBill row. It decides whether a save updates that row
    // or inserts it.
    bool counterRow = false;
    int64_t next = 1;
};
std::optional<NumberState> ReadNumbers(IDataConnection* conn, HRESULT& hr) {
    // A failed query leaves hr failed and gives no state. A missing row is not an error: the
    // counter simply stays empty.
    auto rs = Select(conn, L"select id from tAutoId where stname='tBill'", {}, hr);
    if (!rs) return std::nullopt;
    std::optional<int64_t> counter;
    if (!db::Eof(rs.Get())) counter = db::GetInt(rs.Get(), L"id");
    // Numbers are plain digits; anything else a hand-edited file holds is no number,
    // and digits beyond the last number (too long for 64 bits, they read as its
    // largest value) are none the counter could ever reach.
    auto largest = Scalar(conn,
                          L"select max(cast(s_no as integer)) from tbill where s_no<>'' and s_no not glob '*[^0-9]*' "
                          L"and cast(s_no as integer) <= ?",
                          {db::Var(static_cast<long long>(kLastBillNo))}, hr);
    // This also catches a failure of the MAX query. For example, stored numbers "12", "A7" and ""
    // give a largest value of 12; "A7" and "" are left out by the filters.
    if (FAILED(hr)) return std::nullopt;
    return NumberState{counter.has_value(), NextBillNo(counter, largest)};
}

// Applies the changes to the customers they name (the first row of that exact
// name); a name without a customer row changes nothing, and is added to
// `unknown` when given. Not ok when a statement fails (the database's reason
// after `prefix`) or a count or a sum would leave its range (core::ApplyChange).
core::StoreResult ApplyCustomerChanges(IDataConnection* conn, const std::vector<CustomerChange>& changes,
                                       const std::wstring& prefix, std::set<std::wstring>* unknown = nullptr) {
    // The changes are applied one after another inside the caller's transaction. A failure on a
    // later change returns at once and leaves the earlier updates for that transaction to roll
    // back.
    for (const CustomerChange& change : changes) {
        HRESULT hr;
        auto rs = Select(conn, L"select id1, n_billcount, n_nobillcount, f_sumprice, f_nosumprice from tcustom where s_name=?",
                         {db::Var(change.name)}, hr);
        if (!rs) return core::StoreResult::Failure(prefix + db::ErrorText(hr));
        // Here the customer is missing, not the statement failing. The change is skipped and only
        // recorded, so the save still goes ahead.
        if (db::Eof(rs.Get())) {
            if (unknown) unknown->insert(change.name);
            continue;
        }
        CustomerTotals t{db::GetInt(rs.Get(), L"n_billcount"), db::GetInt(rs.Get(), L"n_nobillcount"),
                         db::GetReal(rs.Get(), L"f_sumprice"), db::GetReal(rs.Get(), L"f_nosumprice")};
        std::wstring refusal;
        auto after = ApplyChange(t, change, &refusal);
        // ApplyChange fills `refusal` when a total would leave its range. That text is passed on
        // as a refusal, without the failure prefix.
        if (!after) return core::StoreResult::Refusal(refusal);
        hr = db::Execute(conn,
                         L"update tcustom set n_billcount=?, n_nobillcount=?, f_sumprice=?, f_nosumprice=? where id1=?",
                         {db::Var(after->billCount), db::Var(after->noBillCount), db::Var(after->sum),
                          db::Var(after->noSum), db::Var(db::GetInt(rs.Get(), L"id1"))});
        if (FAILED(hr)) return core::StoreResult::Failure(prefix + db::ErrorText(hr));
    }
    return core::StoreResult(core::StoreResult::Done);
}

// Plans the save (a refusal stops it before anything is written), then runs
// `write` with the plan in one transaction.
template <class Write>
core::StoreResult PlannedSave(IDataConnection* conn, const BillValues& values, const NumberFormat& countFormat,
                              Write write) {
    // The plan is built from the editor's values alone. A refusal therefore returns before any
    // transaction is opened or any statement runs.
    const SavePlan plan = PlanSave(values, countFormat);
    if (!plan.refusal.empty()) return core::StoreResult::Refusal(plan.refusal);
    return core::InOneTransaction(conn, kSaveFailed, [&] { return write(plan); });
}

}  // namespace

std::optional<int64_t> PeekNextBillNo(IDataConnection* conn, std::wstring* error) {
    HRESULT hr = S_OK;
    // The counter row is made only when it is missing; an existing row is never changed here.
    // ReadNumbers gives no state only with hr failed, so the dereference below is reached only
    // after a successful read or insert.
    auto numbers = ReadNumbers(conn, hr);
    if (numbers && numbers->counterRow) return numbers->next;
    if (numbers)
        hr = db::Execute(conn, L"insert into tAutoId (stname, id) values ('tBill', ?)",
                         {db::Var(static_cast<long long>(numbers->next))});
    if (SUCCEEDED(hr)) return numbers->next;
    if (error) *error = L"读取订单编号失败: " + db::ErrorText(hr);
    return std::nullopt;
}

core::StoreResult SaveNewBill(IDataConnection* conn, const BillValues& values, const std::wstring& user,
                              const NumberFormat& countFormat) {
    return PlannedSave(conn, values, countFormat, [&](const SavePlan& plan) {
        // The number is claimed here, under the write lock: what the editor showed,
        // unless another copy of the program saved an order since.
        HRESULT hr = S_OK;
        // The numbers are read again here rather than taken from the peek, so the number claimed
        // matches the database inside the transaction.
        const auto numbers = ReadNumbers(conn, hr);
        if (!numbers) return SaveFailure(hr);
        const bool counterRow = numbers->counterRow;
        const NumberClaim claim = ClaimBillNo(numbers->next);
        if (!claim.refusal.empty()) return core::StoreResult::Refusal(claim.refusal);
        core::StoreResult r{core::StoreResult::Done};
        r.billNo = std::to_wstring(claim.number);

        // The column list and the value list grow in step: s_no first, then the header columns,
        // then the four audit columns. The number of marks therefore always matches the number of
        // bound values.
        std::wstring columns = L"s_no", marks = L"?";
        db::ValueList row{db::Var(r.billNo)};
        for (const ColumnValue& c : plan.header) {
            columns += L"," + std::wstring(c.column);
            marks += L",?";
        }
        for (db::Var& v : Bound(plan.header)) row.push_back(std::move(v));
        const db::Var now = db::Now();
        columns += L",s_adder,s_addtime,s_updator,s_updatetime";
        marks += L",?,?,?,?";
        row.insert(row.end(), {db::Var(user), now, db::Var(user), now});
        hr = db::Execute(conn, L"insert into tbill (" + columns + L") values (" + marks + L")", row);
        // claim.next is written back to the counter row, updating it when it exists and inserting
        // it when it does not. A save that succeeds leaves the counter ready for the next order.
        if (SUCCEEDED(hr))
            hr = counterRow ? db::Execute(conn, L"update tAutoId set id=? where stname='tBill'", {db::Var(long(claim.next))})
                            : db::Execute(conn, L"insert into tAutoId (stname, id) values ('tBill', ?)",
                                          {db::Var(long(claim.next))});
        if (SUCCEEDED(hr)) hr = InsertChildren(conn, plan, r.billNo);
        if (FAILED(hr)) return SaveFailure(hr);
        // Only the order's own customer name decides `unposted`. Other names among the changes
        // that have no customer are ignored.
        std::set<std::wstring> unknown;
        core::StoreResult totals =
            ApplyCustomerChanges(conn, ChangesForNew(plan.corp, plan.share), kSaveFailed, &unknown);
        if (!totals.ok()) return totals;
        r.unposted = unknown.count(plan.corp) ? 1 : 0;
        return r;
    });
}

core::StoreResult SaveEditedBill(IDataConnection* conn, const BillValues& values, const std::wstring& user,
                                 const NumberFormat& countFormat) {
    return PlannedSave(conn, values, countFormat, [&](const SavePlan& plan) {
        HRESULT hr = S_OK;
        // This id addresses both the stored row read below and the row updated at the end.
        const db::Var id(static_cast<long long>(values.recordId));
        auto stored =
            Select(conn, L"select s_no, s_corp, n_ynfinish, f_sumprice, f_recepay from tbill where id1=?", {id}, hr);
        if (!stored) return SaveFailure(hr);
        if (db::Eof(stored.Get()))
            return core::StoreResult{core::StoreResult::Gone,
                                     L"订单 " + values.header.billNo + L" 已不存在 (可能已被删除), 未保存."};
        // The child rows are the stored number's; the number itself is never edited.
        const std::wstring no = db::GetText(stored.Get(), L"s_no");
        // The check is whether the edit would write any child rows at all, because rows under a
        // shared number could belong to either order.
        const bool writesChildren = plan.bind || plan.product || !plan.cuts.empty() || !plan.prints.empty();
        const bool shared = OtherOrdersWith(conn, no, values.recordId, hr) > 0;
        // The && order matters: ChildRowCount runs only when the number is shared and nothing will
        // be written, since a write alone is enough to refuse. Its failure is caught by the next
        // line.
        if (SUCCEEDED(hr) && shared && (writesChildren || ChildRowCount(conn, no, hr) > 0))
            return core::StoreResult::Refusal(SharedNumberText(no) + L", 未保存.");
        // This catches a failed OtherOrdersWith or ChildRowCount. Without it, a failed lookup
        // would count as "not shared".
        if (FAILED(hr)) return SaveFailure(hr);
        // The customers' totals move by the share as stored, never as the boxes show it.
        const Share old = core::ShareOfOrderRow(stored.Get());
        std::set<std::wstring> unknown;
        core::StoreResult r =
            ApplyCustomerChanges(conn, ChangesForEdit(db::GetText(stored.Get(), L"s_corp"), old, plan.corp, plan.share),
                                 kSaveFailed, &unknown);
        if (!r.ok()) return r;
        // The totals are moved before the row is rewritten, but both steps sit in one transaction.
        // A failure in the later statements rolls back the totals too.
        r.unposted = unknown.count(plan.corp) ? 1 : 0;

        std::wstring assignments;
        for (const ColumnValue& c : plan.header)
            assignments += std::wstring(assignments.empty() ? L"" : L",") + std::wstring(c.column) + L"=?";
        assignments += L",s_updator=?,s_updatetime=?";
        db::ValueList row = Bound(plan.header);
        // The values follow the order of the assignments: header values, then the updater, the
        // time, and finally the id for the where clause.
        row.insert(row.end(), {db::Var(user), db::Now(), id});
        hr = db::Execute(conn, L"update tbill set " + assignments + L" where id1=?", row);
        // A shared number has no child rows here (refused above otherwise).
        for (const wchar_t* table : kChildTables)
            if (SUCCEEDED(hr) && !shared)
                hr = db::Execute(conn, L"delete from " + std::wstring(table) + L" where s_billno=?", {db::Var(no)});
        // The children are re-inserted under the stored number, not the one in the editor's
        // header, so they stay with the row's own s_no.
        if (SUCCEEDED(hr)) hr = InsertChildren(conn, plan, no);
        if (FAILED(hr)) return SaveFailure(hr);
        r.billNo = no;
        return r;
    });
}

// A missing order returns false with no error text, and the caller tells it apart from a read
// failure by that empty text.
bool LoadBill(IDataConnection* conn, int64_t id, BillValues& v, std::wstring* error, std::wstring* notice) {
    HRESULT hr;
    auto fail = [&] {
        if (error) *error = L"读取订单失败: " + db::ErrorText(hr);
        return false;
    };
    auto rs = Select(conn, L"select * from tbill where id1=?", {db::Var(static_cast<long long>(id))}, hr);
    if (!rs) return fail();
    // This is the "no such order" case. `error` is left untouched.
    if (db::Eof(rs.Get())) return false;
    auto text = [&](const wchar_t* column) { return db::GetText(rs.Get(), column); };
    v.recordId = id;
    BillHeader& h = v.header;
    h.billNo = text(L"s_no");
    h.corp = text(L"s_corp");
    h.name = text(L"s_cargoname");
    h.billDate = text(L"s_billtime");
    h.outDate = text(L"s_outtime");
    h.sumPrice = text(L"f_sumprice");
    h.count = text(L"n_count");
    h.price = text(L"f_price");
    h.pay = text(L"f_pay");
    h.prePay = text(L"f_precash");
    h.recePay = text(L"f_recepay");
    // Any value other than 1, including an empty field, loads as unsettled.
    h.settled = db::GetInt(rs.Get(), L"n_ynfinish") == 1;
    h.memo = text(L"s_memo");
    h.condition = text(L"s_condition");
    h.adder = text(L"s_adder");
    h.addTime = text(L"s_addtime");
    h.updator = text(L"s_updator");
    h.updateTime = text(L"s_updatetime");

    const db::ValueList no{db::Var(h.billNo)};
    // Rows that may be another order's are not shown as this one's.
    const bool shared = OtherOrdersWith(conn, h.billNo, id, hr) > 0;
    // The header fields loaded above are kept and all four child collections are emptied. The
    // editor then shows the order without rows that might belong to the other holder of the
    // number.
    if (SUCCEEDED(hr) && shared && ChildRowCount(conn, h.billNo, hr) > 0) {
        if (notice) *notice = SharedNumberText(h.billNo) + L", 未载入这些记录.";
        v.cuts.clear();
        v.prints.clear();
        v.product = {};
        v.bind = {};
        return true;
    }
    if (FAILED(hr)) return fail();
    // The cells of each row follow `columns`, with id1 listed last, so the grid rows carry their
    // record id at the end.
    auto rows = [&](const wchar_t* sql, std::initializer_list<const wchar_t*> columns, GridRows& out) {
        out.clear();
        auto c = Select(conn, sql, no, hr);
        if (!c) return false;
        for (; !db::Eof(c.Get()); db::Next(c.Get())) {
            GridRow row;
            for (const wchar_t* col : columns) row.push_back(db::GetText(c.Get(), col));
            out.push_back(std::move(row));
        }
        return true;
    };
    if (!rows(L"select * from tcut where s_billno=?", {L"s_kinds", L"s_size", L"n_count", L"n_addcount", L"s_memo", L"id1"},
              v.cuts) ||
        !rows(L"select * from tprint where s_billno=?",
              {L"n_unit", L"s_paper", L"s_color", L"s_size", L"n_count", L"s_memo", L"id1"}, v.prints))
        return fail();

    // Only the first product row and the first binding row are read. Any further rows under the
    // same number are not loaded.
    auto product = Select(conn, L"select * from tproduct where s_billno=?", no, hr);
    if (!product) return fail();
    if (!db::Eof(product.Get()))
        v.product = {db::GetText(product.Get(), L"s_size"), db::GetText(product.Get(), L"n_dao"),
                     db::GetText(product.Get(), L"n_workcount"), db::GetText(product.Get(), L"n_count"),
                     db::GetText(product.Get(), L"s_memo")};
    auto bind = Select(conn, L"select * from tbind where s_billno=?", no, hr);
    if (!bind) return fail();
    if (!db::Eof(bind.Get())) {
        // The binding columns come from kBindCounters, so the counters slots follow that table's
        // order.
        for (size_t i = 0; i < kBindCounterCount; ++i) v.bind.counters[i] = db::GetText(bind.Get(), std::wstring(kBindCounters[i].column));
        v.bind.memo = db::GetText(bind.Get(), L"s_memo");
    }
    return true;
}

core::StoreResult DeleteBillsIn(IDataConnection* conn, const std::vector<int64_t>& ids,
                                const std::vector<std::wstring>& billNos) {
    HRESULT hr = S_OK;
    // Shares and numbers as stored, read before the rows go.
    std::vector<StoredShare> shares;
    std::vector<std::wstring> numbers;
    std::set<std::wstring> seen;
    // The set makes each number appear once, in the order it was first seen. Empty numbers are
    // dropped.
    auto addNumber = [&](const std::wstring& n) {
        if (!n.empty() && seen.insert(n).second) numbers.push_back(n);
    };
    // Read in slices, then taken in the order of the selection.
    std::map<int64_t, std::pair<std::wstring, StoredShare>> stored;  // id1 -> number, share
    // The ids are queried in groups of sql::kInSlice, so each statement stays within that many
    // placeholders. For example, 2×kInSlice+1 ids take three queries. A failed query ends the loop
    // through hr.
    for (size_t from = 0; SUCCEEDED(hr) && from < ids.size(); from += sql::kInSlice) {
        db::ValueList slice;
        for (size_t i = from; i < ids.size() && i < from + sql::kInSlice; ++i)
            slice.emplace_back(static_cast<long long>(ids[i]));
        auto rs = Select(conn,
                         L"select id1, s_no, s_corp, n_ynfinish, f_sumprice, f_recepay from tbill where id1 in (" +
                             sql::Placeholders(slice.size()) + L")",
                         slice, hr);
        for (; rs && !db::Eof(rs.Get()); db::Next(rs.Get()))
            stored[db::GetInt(rs.Get(), L"id1")] = {
                db::GetText(rs.Get(), L"s_no"), {db::GetText(rs.Get(), L"s_corp"), core::ShareOfOrderRow(rs.Get())}};
    }
    db::ValueList idValues;
    // The map is keyed by id1, which drops duplicates from the query. This loop puts the results
    // back in selection order and skips ids that no longer exist. For example, ids {5,7,5} yield
    // shares for 5 and 7 only, because 5 is erased after its first use.
    for (int64_t id : ids) {
        auto it = stored.find(id);
        if (it == stored.end()) continue;
        shares.push_back(it->second.second);
        addNumber(it->second.first);
        idValues.emplace_back(static_cast<long long>(id));
        stored.erase(it);  // an id listed twice counts once
    }
    // The listed numbers are added even when no row for them is left, so the child rows of an
    // order already deleted are cleared as well.
    for (const std::wstring& n : billNos) addNumber(n);
    // A number an order that stays still holds keeps its child rows, unless they
    // could be the deleted order's too: then nothing is deleted.
    std::set<int64_t> going;
    for (int64_t id : ids) going.insert(id);
    std::set<std::wstring> kept;
    for (size_t from = 0; SUCCEEDED(hr) && from < numbers.size(); from += sql::kInSlice) {
        db::ValueList slice;
        for (size_t i = from; i < numbers.size() && i < from + sql::kInSlice; ++i) slice.emplace_back(numbers[i]);
        auto rs = Select(
            conn, L"select id1, s_no from tbill where s_no in (" + sql::Placeholders(slice.size()) + L")", slice, hr);
        // Any row under a collected number whose id is not being deleted marks that number as
        // kept.
        for (; rs && !db::Eof(rs.Get()); db::Next(rs.Get()))
            if (!going.count(db::GetInt(rs.Get(), L"id1"))) kept.insert(db::GetText(rs.Get(), L"s_no"));
    }
    // One kept number with child rows is enough to refuse the whole delete before anything is
    // removed. Kept numbers with no child rows pass.
    for (const std::wstring& n : kept) {
        if (SUCCEEDED(hr) && ChildRowCount(conn, n, hr) > 0)
            return core::StoreResult::Refusal(SharedNumberText(n) + L".");
    }
    // Kept numbers are taken out of the child delete. They have no child rows anyway, as checked
    // above.
    std::erase_if(numbers, [&](const std::wstring& n) { return kept.count(n) > 0; });
    long deleted = 0;
    if (SUCCEEDED(hr)) hr = sql::DeleteWhereIn(conn, L"tbill", L"id1", idValues, &deleted);
    db::ValueList noValues;
    for (const std::wstring& n : numbers) noValues.emplace_back(n);
    for (const wchar_t* table : kChildTables)
        if (SUCCEEDED(hr)) hr = sql::DeleteWhereIn(conn, table, L"s_billno", noValues);
    if (FAILED(hr)) return core::StoreResult::Failure(db::ErrorText(hr));
    // No `unknown` set is passed here, so a deleted order whose customer no longer exists simply
    // moves no totals. The empty prefix leaves the bare reason for DeleteBills to prefix.
    core::StoreResult r = ApplyCustomerChanges(conn, ChangesForDelete(shares), L"");
    if (r.ok()) r.deleted = deleted;
    return r;
}

core::StoreResult DeleteBills(IDataConnection* conn, const std::vector<int64_t>& ids,
                              const std::vector<std::wstring>& billNos) {
    // The error is prefixed after the transaction, so failures and refusals alike read as "nothing
    // deleted".
    core::StoreResult r = core::InOneTransaction(conn, L"", [&] { return DeleteBillsIn(conn, ids, billNos); });
    if (!r.ok()) r.error = L"删除失败, 未删除任何记录: " + r.error;
    return r;
}

std::vector<std::wstring> PaperItems(IDataConnection* conn, const std::wstring& keyword) {
    HRESULT hr;
    auto rs = Select(conn, L"select memo1 from tset where keyword=?", {db::Var(keyword)}, hr);
    std::vector<std::wstring> items;
    if (!rs || db::Eof(rs.Get())) return items;
    const std::wstring value = db::GetText(rs.Get(), L"memo1");
    if (value.empty()) return items;
    // Every '/' ends a piece, and the text after the last one is a piece too. For example, "A//B"
    // gives {"A","","B"} and "A/B/" gives {"A","B",""}.
    for (size_t start = 0;;) {
        size_t at = value.find(L'/', start);
        items.push_back(value.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) break;
        start = at + 1;
    }
    return items;
}

}  // namespace tavrin::orders
