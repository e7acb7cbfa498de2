/*
 * Writes a LedgerPlan into the database and checks a stored ledger against its own arithmetic.
 * OpenLedger prepares the builder and connection. WriteLedger then inserts the plan in three
 * transactions: customers and accounts, then orders with their child rows and the order counter,
 * then materials and movements. Each table goes through a batching Inserter, and the first error
 * text is returned, or an empty string on success. CheckLedger runs read-only queries and records
 * each mismatch as one text line in LedgerProblems: integrity, orphaned or miscounted child rows,
 * duplicate order numbers, the order counter, customer totals and material stock.
 */
#include "app/bench/LedgerWriter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <map>

#include "core/Connection.h"
#include "core/ModuleState.h"
#include "core/Password.h"
#include "core/Transaction.h"

namespace tavrin::bench {

namespace {

// Rows of one table gathered into multi-row INSERTs: the statement text is
// ours, every value is bound.
class Inserter {
public:
    // The column list fixes the shape of every row: each Add must supply exactly columns_.size()
    // values in column order, because Flush builds one placeholder per column per row.
    Inserter(IDataConnection* conn, std::wstring table, std::vector<std::wstring> columns)
        : conn_(conn), table_(std::move(table)), columns_(std::move(columns)) {}
    // Values pile up in values_ until the 100th row triggers a flush. Once an error is set, later
    // rows are dropped, so error() keeps the first failure. With 250 rows, Add flushes twice and
    // the last 50 need an explicit Flush.
    void Add(std::initializer_list<db::Var> row) {
        if (!error_.empty()) return;
        for (const db::Var& v : row) values_.push_back(v);
        if (++rows_ == kBatch) Flush();
    }
    // Builds "insert into T (a,b) values (?,?),(?,?)…" with one group per pending row and binds
    // values_ in order. It does nothing when no rows are pending or an error is set, so calling it
    // again is harmless.
    void Flush() {
        if (!rows_ || !error_.empty()) return;
        std::wstring sql = L"insert into " + table_ + L" (";
        std::wstring one = L"(";
        for (size_t i = 0; i < columns_.size(); ++i) {
            sql += (i ? L"," : L"") + columns_[i];
            one += i ? L",?" : L"?";
        }
        one += L")";
        sql += L") values ";
        for (size_t r = 0; r < rows_; ++r) sql += (r ? L"," : L"") + one;
        // For a full tbind batch (20 columns, 100 rows), this binds 2,000 values in one statement.
        HRESULT hr = db::Execute(conn_, sql, values_);
        if (FAILED(hr)) error_ = table_ + L": " + db::ErrorText(hr);
        // The batch is cleared even on failure; later Adds are then ignored by the error check.
        values_.clear();
        rows_ = 0;
    }
    const std::wstring& error() const { return error_; }

private:
    static constexpr size_t kBatch = 100;
    IDataConnection* conn_;
    std::wstring table_;
    std::vector<std::wstring> columns_;
    db::ValueList values_;
    size_t rows_ = 0;
    std::wstring error_;
};

// Wraps counts and flags as long long so they bind as integers.
db::Var I(int64_t v) { return db::Var(static_cast<long long>(v)); }

// Index i here is Order::bind[i]; tbind's columns are s_billno, these 18, then s_memo.
const wchar_t* const kBindColumns[18] = {L"n_zhuang", L"n_ding",     L"n_xinfeng", L"n_shu",        L"n_hupi",  L"n_dangandai",
                                         L"n_tao",    L"n_biao",     L"n_shoutidai", L"n_zheye",    L"n_dakong", L"n_shuansheng",
                                         L"n_peiye",  L"n_suoxian",  L"n_koudao",  L"n_nianye",     L"n_ge",    L"n_fumo"};

// Commit runs only when work returns an empty string. On an error the function returns without
// calling Commit. Begin and commit failures are prefixed "begin:" and "commit:".
std::wstring InTransaction(IDataConnection* conn, const std::function<std::wstring()>& work) {
    core::Transaction tx(conn);
    if (FAILED(tx.began())) return L"begin: " + db::ErrorText(tx.began());
    std::wstring error = work();
    if (!error.empty()) return error;
    HRESULT hr = tx.Commit();
    return FAILED(hr) ? L"commit: " + db::ErrorText(hr) : std::wstring();
}

}  // namespace

// A trailing backslash is added so AppPath names a folder, and the database key is derived from
// that same folder text. An empty folder stays empty. The result is OpenDatabase's error text.
std::wstring OpenLedger(const std::wstring& folder, const std::wstring& file, db::Ptr<IDataBuilder>& builder,
                        db::Ptr<IDataConnection>& conn) {
    std::wstring dir = folder;
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    core::Module().AppPath = dir;
    builder = core::Builder();
    conn = db::NewConnection(builder.Get());
    return core::OpenDatabase(conn.Get(), file, core::DatabaseKey(dir));
}

// Each transaction runs only if the one before it succeeded; when a later one fails, the earlier
// ones stay committed.
std::wstring WriteLedger(IDataConnection* conn, const LedgerPlan& plan) {
    std::wstring error = InTransaction(conn, [&] {
        Inserter c(conn, L"tcustom",
                   {L"s_name", L"s_account", L"s_contactname", L"s_tel", L"s_fax", L"s_address", L"s_memo", L"s_addtime",
                    L"n_billcount", L"n_nobillcount", L"f_sumprice", L"f_nosumprice"});
        for (const Customer& x : plan.Customers())
            c.Add({x.name, x.account, x.contact, x.tel, x.fax, x.address, x.memo, x.addtime, I(x.billCount), I(x.openCount),
                   x.sumPrice, x.receivable});
        // Rows left after the last full batch of 100 are written only by this call.
        c.Flush();
        Inserter a(conn, L"toperator",
                   {L"s_name", L"s_password", L"s_realname", L"s_gendar", L"s_tel", L"n_logcount", L"s_addtime", L"s_memo"});
        for (const Account& x : plan.Accounts())
            a.Add({x.name, core::HashPassword(x.password, 1000), x.realName, x.gender, x.tel, I(x.logCount), x.addtime, x.memo});
        a.Flush();
        // A customer error takes precedence over an account error.
        return c.error().empty() ? a.error() : c.error();
    });
    if (!error.empty()) return error;

    error = InTransaction(conn, [&] {
        Inserter b(conn, L"tbill",
                   {L"s_no", L"s_corp", L"s_cargoname", L"f_price", L"n_count", L"f_sumprice", L"f_precash", L"f_pay",
                    L"f_recepay", L"s_billtime", L"s_outtime", L"n_ynfinish", L"s_condition", L"s_memo", L"s_adder",
                    L"s_addtime", L"s_updator", L"s_updatetime"});
        Inserter cut(conn, L"tcut", {L"s_billno", L"s_kinds", L"s_size", L"n_count", L"n_addcount", L"s_memo"});
        Inserter pr(conn, L"tprint", {L"s_billno", L"n_unit", L"s_paper", L"s_color", L"s_size", L"n_count", L"s_memo"});
        std::vector<std::wstring> bindCols = {L"s_billno"};
        for (const wchar_t* col : kBindColumns) bindCols.push_back(col);
        bindCols.push_back(L"s_memo");
        Inserter bind(conn, L"tbind", bindCols);
        Inserter prod(conn, L"tproduct", {L"s_billno", L"s_size", L"n_dao", L"n_workcount", L"n_count", L"s_memo"});
        // Child rows use their own inserters, so batches flush at different rates. For example,
        // tcut gets 3 rows per order and flushes about every 33 orders, while tbill flushes every
        // 100. This is possible because all of it sits in one transaction.
        for (const Order& o : plan.Orders()) {
            b.Add({o.no, o.customer, o.product, o.price, I(o.count), o.sumPrice, o.preCash, o.pay, o.receivable, o.billDate,
                   o.outDate, I(o.settled ? 1 : 0), o.condition, o.memo, o.adder, o.addtime, o.adder, o.addtime});
            for (const CutRow& r : o.cuts) cut.Add({o.no, r.kind, r.size, I(r.count), I(r.addCount), r.memo});
            for (const PrintRow& r : o.prints) pr.Add({o.no, I(r.units), r.paper, r.color, r.size, I(r.count), r.memo});
            bind.Add({o.no, I(o.bind[0]), I(o.bind[1]), I(o.bind[2]), I(o.bind[3]), I(o.bind[4]), I(o.bind[5]), I(o.bind[6]),
                      I(o.bind[7]), I(o.bind[8]), I(o.bind[9]), I(o.bind[10]), I(o.bind[11]), I(o.bind[12]), I(o.bind[13]),
                      I(o.bind[14]), I(o.bind[15]), I(o.bind[16]), I(o.bind[17]), L""});
            prod.Add({o.no, o.productSize, I(o.cuts_dao), I(o.workCount), I(o.productCount), L""});
        }
        // tbill is flushed first, then the children in order; the first inserter with an error
        // stops the transaction.
        for (Inserter* i : {&b, &cut, &pr, &bind, &prod}) {
            i->Flush();
            if (!i->error().empty()) return i->error();
        }
        // Stores the plan's next order number, which CheckLedger requires to be greater than every
        // stored order number.
        HRESULT hr = db::Execute(conn, L"update tAutoId set id=? where stname='tBill'", {I(plan.Facts().nextOrderNo)});
        return FAILED(hr) ? L"tAutoId: " + db::ErrorText(hr) : std::wstring();
    });
    if (!error.empty()) return error;

    return InTransaction(conn, [&] {
        Inserter m(conn, L"tstuff",
                   {L"s_name", L"s_type", L"f_price", L"n_stock", L"f_sumprice", L"s_memo", L"s_adder", L"s_addtime"});
        for (const Material& x : plan.Materials())
            m.Add({x.name, x.type, x.price, I(x.stock), x.sumPrice, x.memo, x.adder, x.addtime});
        m.Flush();
        Inserter t(conn, L"tcost",
                   {L"s_billno", L"s_name", L"n_type", L"f_price", L"n_count", L"f_sumprice", L"s_supplier", L"s_man",
                    L"s_date", L"s_memo", L"s_adder", L"s_addtime"});
        for (const Movement& x : plan.Movements())
            t.Add({x.billNo, x.material, I(x.receipt ? 1 : 0), x.price, I(x.count), x.amount, x.supplier, x.man, x.date,
                   x.memo, x.adder, x.addtime});
        t.Flush();
        return m.error().empty() ? t.error() : m.error();
    });
}

// One problem per line, each ending in a newline; no problems gives an empty string.
std::wstring LedgerProblems::Text() const {
    std::wstring t;
    for (const std::wstring& s : items) t += s + L"\n";
    return t;
}

namespace {

struct Reader {
    IDataConnection* conn;
    IDataBuilder* builder;
    LedgerProblems& problems;
    // Runs a SELECT of ours; a failing one is itself a problem.
    db::Ptr<IDataRecordset> Select(const std::wstring& sql) {
        auto rs = db::NewRecordset(builder);
        HRESULT hr = db::Open(rs.Get(), sql, conn, {}, true);
        if (FAILED(hr)) {
            problems.items.push_back(L"query failed: " + sql + L": " + db::ErrorText(hr));
            return nullptr;
        }
        return rs;
    }
};

// Allows half a cent plus a tiny share of b. With b = 10, a = 10.004 passes and 10.006 fails.
bool Near(double a, double b) { return std::fabs(a - b) <= 0.005 + 1e-9 * std::fabs(b); }

// Four decimals, so differences under a cent still show in the message.
std::wstring Num(double v) {
    wchar_t buf[48];
    std::swprintf(buf, 48, L"%.4f", v);
    return buf;
}

}  // namespace

LedgerProblems CheckLedger(IDataBuilder* builder, IDataConnection* conn) {
    LedgerProblems p;
    Reader r{conn, builder, p};
    // A sound database gives "ok" as the first row; otherwise only that first message is reported.
    if (auto rs = r.Select(L"pragma integrity_check")) {
        std::wstring first = db::GetText(rs.Get(), 0);
        if (first != L"ok") p.items.push_back(L"integrity_check: " + first);
    }

    // Child rows per order number, and rows whose order is gone.
    const wchar_t* const children[] = {L"tcut", L"tprint", L"tbind", L"tproduct"};
    // have[t] maps an order number to its row count in children[t]; orders with no rows are absent
    // and read as 0 below.
    std::map<std::wstring, long> have[4];
    for (int t = 0; t < 4; ++t) {
        std::wstring table = children[t];
        if (auto rs = r.Select(L"select s_billno, count(*) from " + table + L" group by s_billno"))
            for (; !db::Eof(rs.Get()); db::Next(rs.Get())) have[t][db::GetText(rs.Get(), 0)] = static_cast<long>(db::GetInt(rs.Get(), 1));
        // Reports the count and the smallest orphaned order number; nothing is added when the
        // count is 0.
        if (auto rs = r.Select(L"select count(*), min(s_billno) from " + table +
                               L" where s_billno not in (select s_no from tbill)")) {
            long orphans = static_cast<long>(db::GetInt(rs.Get(), 0));
            if (orphans)
                p.items.push_back(std::to_wstring(orphans) + L" rows of " + table + L" without their order (e.g. " +
                                  db::GetText(rs.Get(), 1) + L")");
        }
    }
    long long highest = 0;
    if (auto rs = r.Select(L"select s_no, s_memo from tbill")) {
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
            std::wstring no = db::GetText(rs.Get(), 0), memo = db::GetText(rs.Get(), 1);
            // wcstoll reads the leading digits of s_no; a number without digits counts as 0.
            highest = std::max(highest, static_cast<long long>(std::wcstoll(no.c_str(), nullptr, 10)));
            long want[4];
            // Only orders whose memo reads "rows:a/b/c/d" are checked, with counts for tcut,
            // tprint, tbind and tproduct in that order. For example, "rows:3/3/1/1" against 2 tcut
            // rows gives "has 2 rows in tcut, its save wrote 3".
            if (std::swscanf(memo.c_str(), L"rows:%ld/%ld/%ld/%ld", &want[0], &want[1], &want[2], &want[3]) != 4) continue;
            for (int t = 0; t < 4; ++t) {
                auto it = have[t].find(no);
                long got = it == have[t].end() ? 0 : it->second;
                if (got != want[t])
                    p.items.push_back(L"order " + no + L" has " + std::to_wstring(got) + L" rows in " + children[t] +
                                      L", its save wrote " + std::to_wstring(want[t]));
            }
        }
    }
    if (auto rs = r.Select(L"select s_no, count(*) from tbill group by s_no having count(*) > 1"))
        for (; !db::Eof(rs.Get()); db::Next(rs.Get()))
            p.items.push_back(L"order number " + db::GetText(rs.Get(), 0) + L" is used " + db::GetText(rs.Get(), 1) + L" times");
    if (auto rs = r.Select(L"select id from tAutoId where stname='tBill'")) {
        // A missing counter row counts as 1. The counter must be strictly past the highest number,
        // so a highest order of 50000 with a counter of 50000 is a problem.
        long long next = db::Eof(rs.Get()) ? 1 : db::GetInt(rs.Get(), 0);
        if (highest >= next)
            p.items.push_back(L"the order counter " + std::to_wstring(next) + L" is not past order " + std::to_wstring(highest));
    }

    // Customer totals against their orders.
    if (auto rs = r.Select(
            L"select c.s_name, c.n_billcount, c.n_nobillcount, c.f_sumprice, c.f_nosumprice, "
            L"coalesce(g.n, 0), coalesce(g.open, 0), coalesce(g.total, 0), coalesce(g.owed, 0) from tcustom c left join "
            L"(select s_corp, count(*) n, total(n_ynfinish<>1) open, total(f_sumprice) total, total(f_recepay) owed "
            L"from tbill group by s_corp) g on g.s_corp=c.s_name")) {
        // The left join and coalesce give 0 for customers without orders. Orders are matched by
        // s_corp equal to the customer name, and total(n_ynfinish<>1) counts orders not marked
        // settled.
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
            std::wstring name = db::GetText(rs.Get(), 0);
            long long n = db::GetInt(rs.Get(), 1), open = db::GetInt(rs.Get(), 2);
            double sum = db::GetReal(rs.Get(), 3), owed = db::GetReal(rs.Get(), 4);
            long long rn = db::GetInt(rs.Get(), 5);
            // total() returns a real, so the open count is rounded before the exact comparison.
            long long ropen = static_cast<long long>(std::llround(db::GetReal(rs.Get(), 6)));
            double rsum = db::GetReal(rs.Get(), 7), rowed = db::GetReal(rs.Get(), 8);
            // Counts must match exactly; money only needs to be within Near.
            if (n != rn || open != ropen || !Near(sum, rsum) || !Near(owed, rowed))
                p.items.push_back(L"customer " + name + L" totals " + std::to_wstring(n) + L"/" + std::to_wstring(open) + L"/" +
                                  Num(sum) + L"/" + Num(owed) + L", its orders give " + std::to_wstring(rn) + L"/" +
                                  std::to_wstring(ropen) + L"/" + Num(rsum) + L"/" + Num(rowed));
        }
    }

    // Stock, value and price against the movements.
    if (auto rs = r.Select(
            L"select m.s_name, m.n_stock, m.f_sumprice, m.f_price, coalesce(g.stock, 0), coalesce(g.value, 0) "
            L"from tstuff m left join (select s_name, total(case when n_type=1 then n_count else -n_count end) stock, "
            L"total(case when n_type=1 then f_sumprice else -f_sumprice end) value from tcost group by s_name) g "
            L"on g.s_name=m.s_name")) {
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
            std::wstring name = db::GetText(rs.Get(), 0);
            long long stock = db::GetInt(rs.Get(), 1);
            double value = db::GetReal(rs.Get(), 2), price = db::GetReal(rs.Get(), 3);
            // Receipts add and all other movements subtract; the summed stock comes back as a real
            // and is rounded.
            long long rstock = static_cast<long long>(std::llround(db::GetReal(rs.Get(), 4)));
            double rvalue = db::GetReal(rs.Get(), 5);
            // Price is value over stock, with a stock of 0 treated as 1, rounded to cents. For
            // example, value 100 and stock 3 give 33.33. The 0.011 tolerance accepts a one-cent
            // difference.
            double rprice = Round2(rvalue / static_cast<double>(rstock == 0 ? 1 : rstock));
            if (stock != rstock || !Near(value, rvalue) || std::fabs(price - rprice) > 0.011)
                p.items.push_back(L"material " + name + L" stock " + std::to_wstring(stock) + L"/" + Num(value) + L"/" +
                                  Num(price) + L", its movements give " + std::to_wstring(rstock) + L"/" + Num(rvalue) +
                                  L"/" + Num(rprice));
        }
    }
    // An empty items list means every check found agreement, or that failed queries were recorded
    // as problems instead.
    return p;
}

}  // namespace tavrin::bench
