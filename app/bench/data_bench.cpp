// The data benchmark's driver (scripts/bench data runs it under Wine against
// the ten-year ledger). Figures are printed with a reference measured in the
// same run, as ratios; nothing is asserted.
//   data_bench start <program folder> [runs]   start to the login window and to the main window
//   data_bench pages <program folder> <facts>   the list pages in the real main window
//   data_bench probe                            a bare window: the reference for a program start
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <psapi.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>

#include "app/AppInfo.h"
#include "app/MainFrm.h"
#include "app/ProgramForms.h"
#include "app/ProgramWindows.h"
#include "app/bench/LedgerPlan.h"
#include "app/bench/LedgerWriter.h"
#include "app/bench/StartTimer.h"
#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "core/SqlBind.h"
#include "core/Transaction.h"
#include "core/testing/WindowTesting.h"
#include "orders/BillFrm.h"
#include "orders/BillStore.h"
#include "pages/ListPage.h"
#include "pages/PageLogic.h"
#include "platform/controls/Controls.h"
#include "stock/movements/CostFrm.h"
#include "stock/movements/MovementStore.h"

using namespace tavrin;

namespace {

// This is both the class name and the title of the probe window; Start waits for it when it runs
// this same executable with the argument "probe".
constexpr const wchar_t* kProbeTitle = L"TavrinBenchProbe";

// Shows a bare DefWindowProcW window and pumps messages until GetMessageW returns 0 or an error.
// TimeStart terminates the process once the title is seen, so this start is the reference every
// program start is divided by.
int Probe() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavrinBenchProbe";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, kProbeTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!w) return 1;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

// Takes its vector by value, so sorting leaves the caller's samples alone. An empty set gives 0.
// For an even count the two middle values are averaged, e.g. {4,1,3,2} sorts to {1,2,3,4} and
// gives (2+3)/2 = 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Sets the login switch of the program folder's database.
bool SetLogin(const std::wstring& folder, bool on) {
    // Writes "1" or "0" into memo1 of the tset row keyed LogType. Start uses it to choose which
    // window the program reaches. A failed open returns false without writing anything, and the
    // connection is closed before returning.
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
    if (!bench::OpenLedger(folder, folder + L"db\\print.sh", builder, conn).empty()) return false;
    HRESULT hr = db::Execute(conn.Get(), L"update tset set memo1=? where keyword='LogType'", {on ? L"1" : L"0"});
    conn->CloseDatabase();
    return SUCCEEDED(hr);
}

// One row of the start-up table: the samples in milliseconds and the largest working set seen over
// them.
struct Figure {
    const char* what;
    std::vector<double> ms;
    SIZE_T memory = 0;
};

// Measures three figures: the probe, the program up to its login window, and the program up to its
// main window with login switched off. Any failed start stops all later steps through `ok` and
// makes the function return 1.
int Start(const std::wstring& folder, int runs) {
    const std::wstring exe = folder + L"TavrinAccount.exe";
    Figure probe{"bare window (reference)", {}}, login{"start to login window", {}},
        main{"start to main window, login off", {}};
    // One timed start appended to `f`. A window that never shows prints the figure's name and
    // returns false.
    auto once = [&](Figure& f, const std::wstring& program, const std::wstring& args, const std::wstring& dir,
                    const std::wstring& title) {
        auto r = bench::TimeStart(program, args, dir, title);
        if (!r) {
            std::fprintf(stderr, "data_bench: %s: the window did not show\n", f.what);
            return false;
        }
        f.ms.push_back(r->ms);
        f.memory = std::max(f.memory, r->workingSet);
        return true;
    };
    // One unmeasured start each, so that every figure sees warm file caches.
    bool ok = SetLogin(folder, true) && once(login, exe, L"", folder, app::kLoginTitle);
    // The warm-up probe start only runs if the login warm-up succeeded.
    ok = ok && once(probe, win::ModuleFileName(), L"probe", L"", kProbeTitle);
    // The warm-up samples are discarded; only the memory maximum they set is kept.
    probe.ms.clear();
    login.ms.clear();
    // Probe and login starts alternate within each run rather than running as two separate
    // batches.
    for (int i = 0; ok && i < runs; ++i) {
        ok = once(probe, win::ModuleFileName(), L"probe", L"", kProbeTitle) &&
             once(login, exe, L"", folder, app::kLoginTitle);
    }
    // With the switch off, the starts are awaited on the main window's title instead.
    ok = ok && SetLogin(folder, false);
    for (int i = 0; ok && i < runs; ++i) ok = once(main, exe, L"", folder, app::kMainTitle);
    // Login is switched back on whatever happened, also after a failure.
    SetLogin(folder, true);
    if (!ok) return 1;
    // Each ratio is a figure's median over the probe median; e.g. a login median of 900 ms against
    // a probe median of 300 ms prints 3.00.
    const double ref = Median(probe.ms);
    // The fastest probe start is printed next to each figure's own fastest start.
    const double best = *std::min_element(probe.ms.begin(), probe.ms.end());
    std::printf("%-40s %9s %9s %7s %9s %9s %9s\n", "start-up (median of runs)", "ms", "ref ms", "ratio", "best ms",
                "best ref", "memory MB");
    for (const Figure* f : {&probe, &login, &main})
        std::printf("%-40s %9.0f %9.0f %7.2f %9.0f %9.0f %9.1f\n", f->what, Median(f->ms), ref, Median(f->ms) / ref,
                    *std::min_element(f->ms.begin(), f->ms.end()), best, static_cast<double>(f->memory) / (1024.0 * 1024.0));
    return 0;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Lets every queued message run, paints included.
void Settle() {
    // Pending paints of every loaded form are forced out first, so they are not charged to the
    // next measured step.
    for (controls::Form* f : controls::LoadedForms())
        if (f->Hwnd()) RedrawWindow(f->Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Each message is offered to PreTranslateFormMessage first and is only translated and
        // dispatched when that call returns false.
        if (!controls::PreTranslateFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    controls::SweepRetired();
}

// Settles before starting the clock, so backlog from earlier steps is not counted. Settles again
// before stopping it, so the messages and paints the work caused are counted.
double Timed(const std::function<void()>& work) {
    Settle();
    const auto t0 = Clock::now();
    work();
    Settle();
    return MsSince(t0);
}

// The raw statement: the same SELECT through the data library, every row loaded.
double RawMs(const sql::SqlText& select) {
    // The recordset is created before the clock starts, so only the open with every row loaded is
    // timed. A failed open gives -1, which Row prints as a ratio of 0.
    auto rs = db::NewRecordset(core::Builder().Get());
    const auto t0 = Clock::now();
    HRESULT hr = db::Open(rs.Get(), select.text, core::DbConnection().Get(), sql::ToValueList(select.values), true);
    const double ms = MsSince(t0);
    return SUCCEEDED(hr) ? ms : -1;
}

// The same statement with every cell of every row read as text, as a page reads them.
double RawCellsMs(const sql::SqlText& select, const pages::ListPageDef& def) {
    auto rs = db::NewRecordset(core::Builder().Get());
    const auto t0 = Clock::now();
    HRESULT hr = db::Open(rs.Get(), select.text, core::DbConnection().Get(), sql::ToValueList(select.values), true);
    // Counts the characters read. A statement that reads no text at all, such as one on an empty
    // table, gives -1 like a failure.
    size_t chars = 0;
    for (; SUCCEEDED(hr) && !db::Eof(rs.Get()); db::Next(rs.Get()))
        for (const pages::CellSource& c : def.cells) chars += db::Get(rs.Get(), c.field).Text().size();
    const double ms = MsSince(t0);
    return SUCCEEDED(hr) && chars ? ms : -1;
}

// The same statement with its rows handed over in slices of 2,000 rows, as a page fills its grid.
double RawRowsMs(const sql::SqlText& select, const pages::ListPageDef& def) {
    auto rs = db::NewRecordset(core::Builder().Get());
    const auto t0 = Clock::now();
    HRESULT hr = db::Open(rs.Get(), select.text, core::DbConnection().Get(), sql::ToValueList(select.values), true);
    std::wstring names;
    // Joins the page's cell fields with commas, e.g. fields a and b give "a,b".
    for (const pages::CellSource& c : def.cells) names += (names.empty() ? L"" : L",") + c.field;
    std::vector<db::Var> values;
    size_t chars = 0;
    // hr is reassigned inside the condition, so a failed slice both ends the loop and turns the
    // result into -1. An empty slice ends the loop normally.
    while (SUCCEEDED(hr) && SUCCEEDED(hr = db::GetRows(rs.Get(), names, 2000, values)) && !values.empty())
        for (const db::Var& v : values) chars += v.Text().size();
    const double ms = MsSince(t0);
    return SUCCEEDED(hr) && chars ? ms : -1;
}

// What the process holds: its working set (Wine reports no private bytes).
SIZE_T ProcessMemory() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return std::max(pmc.WorkingSetSize, pmc.PagefileUsage);
}

// Prints one table line. The ratio is 0 when the reference is not positive, and the rows column is
// blank when `rows` is negative. With `expected` at -1 nothing is checked; otherwise, e.g., 998
// rows against 1000 expected appends a warning.
void Row(const std::string& what, double ms, double raw, long rows, long expected) {
    std::printf("%-52s %9.0f %9.1f %8.1f %8s%s\n", what.c_str(), ms, raw, raw > 0 ? ms / raw : 0.0,
                rows >= 0 ? std::to_string(rows).c_str() : "", expected >= 0 && rows != expected ? "  (expected other rows!)" : "");
}

// A labelled search; the window either points into the facts file or at a local constant in Pages.
struct PageSearch {
    const char* label;
    const bench::SearchWindow* window;
};

// A list form by its registered name, the label its lines are printed under, and the searches run
// on it.
struct PageCase {
    const wchar_t* form;
    const char* label;
    std::vector<PageSearch> searches;
};

// Null when the form is not registered or its instance is not a ListPage.
pages::ListPage* PageOf(const wchar_t* form) {
    const core::FormEntry* e = core::FindForm(form);
    return e ? dynamic_cast<pages::ListPage*>(&e->instance()) : nullptr;
}

// ------------------------------------------------------------ saves

constexpr int kSaveRuns = 7;

// What an order editor holds for a new order of the benchmark: three cutting
// and printing rows between them, a binding and a product row.
orders::BillValues BenchOrder(const std::wstring& corp, int i) {
    // The header figures agree with one another: 0.35 × 2000 = 700 for the sum, and 700 − 200 paid
    // in advance leaves 500 receivable. The index `i` only makes each order's name distinct.
    orders::BillValues v;
    orders::BillHeader& h = v.header;
    h.corp = corp;
    h.name = L"宣传单" + std::to_wstring(i);
    h.price = L"0.35";
    h.count = L"2000";
    h.sumPrice = L"700";
    h.prePay = L"200";
    h.pay = L"200";
    h.recePay = L"500";
    h.billDate = L"2025-06-01";
    h.outDate = L"2025-06-05";
    h.memo = L"数据基准";
    v.cuts = {{L"铜版纸", L"A4", L"120", L"5", L"", L""}, {L"双胶纸", L"A3", L"80", L"2", L"", L""}};
    v.prints = {{L"2", L"双胶纸", L"红色", L"16开", L"1000", L"", L""}};
    v.bind.counters[0] = L"10";
    v.bind.counters[1] = L"2";
    v.product = {L"A4", L"4", L"20", L"2000", L""};
    return v;
}

// The reference for an order save: the same rows written with plain
// statements in one transaction (no plan, no checks, no number claim).
double RawOrderWrite(IDataConnection* conn, const orders::BillValues& v, const std::wstring& no) {
    // Writes BenchOrder's figures as literal numbers rather than parsing the header texts. Each
    // statement runs inside `tx` and is only attempted while every earlier one succeeded.
    const auto t0 = Clock::now();
    core::Transaction tx(conn);
    const orders::BillHeader& h = v.header;
    HRESULT hr = db::Execute(conn,
                             L"insert into tbill (s_no, s_corp, s_cargoname, f_price, n_count, f_sumprice, f_precash, f_pay, "
                             L"f_recepay, s_billtime, s_outtime, n_ynfinish, s_condition, s_memo, s_adder, s_addtime, "
                             L"s_updator, s_updatetime) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             {no, h.corp, h.name, 0.35, 2000L, 700.0, 200.0, 200.0, 500.0, h.billDate, h.outDate, 0L,
                              h.condition, h.memo, L"admin", db::Now(), L"admin", db::Now()});
    for (const orders::GridRow& r : v.cuts)
        if (SUCCEEDED(hr))
            hr = db::Execute(conn, L"insert into tcut (s_billno, s_kinds, s_size, n_count, n_addcount, s_memo) values (?,?,?,?,?,?)",
                             {no, r[0], r[1], 120L, 5L, r[4]});
    for (const orders::GridRow& r : v.prints)
        if (SUCCEEDED(hr))
            hr = db::Execute(conn,
                             L"insert into tprint (s_billno, n_unit, s_paper, s_color, s_size, n_count, s_memo) values (?,?,?,?,?,?,?)",
                             {no, 2L, r[1], r[2], r[3], 1000L, r[5]});
    if (SUCCEEDED(hr)) hr = db::Execute(conn, L"insert into tbind (s_billno, n_zhuang, n_ding) values (?, 10, 2)", {no});
    if (SUCCEEDED(hr))
        hr = db::Execute(conn, L"insert into tproduct (s_billno, s_size, n_dao, n_workcount, n_count) values (?, 'A4', 4, 20, 2000)",
                         {no});
    // Adds this order to its customer's figures: one more order, one more unfinished order, 700 to
    // the sum and 500 to the outstanding amount, matching the header.
    if (SUCCEEDED(hr))
        hr = db::Execute(conn,
                         L"update tcustom set n_billcount=n_billcount+1, n_nobillcount=n_nobillcount+1, "
                         L"f_sumprice=f_sumprice+700, f_nosumprice=f_nosumprice+500 where s_name=?",
                         {h.corp});
    if (SUCCEEDED(hr)) hr = tx.Commit();
    // Returns -1 when any statement or the commit failed.
    return SUCCEEDED(hr) ? MsSince(t0) : -1;
}

// The reference for a movement save: the row and its material's figures with
// plain statements in one transaction.
double RawMovementWrite(IDataConnection* conn, const std::wstring& material) {
    // Writes a fixed incoming movement of 10 units at 2.5, which comes to 25.
    const auto t0 = Clock::now();
    core::Transaction tx(conn);
    HRESULT hr = db::Execute(conn,
                             L"insert into tcost (s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_supplier, s_man, "
                             L"s_date, s_memo, s_adder, s_addtime) values ('', ?, 1, 2.5, 10, 25, '华南纸业', '张三', "
                             L"'2025-06-01', '', 'admin', '2025-06-01 10:00:00')",
                             {material});
    // The price is recomputed from the new totals, with a divisor of 1 when the new stock is zero.
    // E.g. stock 90 worth 225 becomes stock 100 worth 250, for a price of 2.50.
    if (SUCCEEDED(hr))
        hr = db::Execute(conn,
                         L"update tstuff set n_stock=n_stock+10, f_sumprice=f_sumprice+25, "
                         L"f_price=round((f_sumprice+25)/(case when n_stock+10=0 then 1 else n_stock+10 end), 2) "
                         L"where s_name=?",
                         {material});
    if (SUCCEEDED(hr)) hr = tx.Commit();
    return SUCCEEDED(hr) ? MsSince(t0) : -1;
}

// `count` orders from `offset` on, oldest first: their ids and numbers.
void SomeOrders(long offset, long count, std::vector<int64_t>& ids, std::vector<std::wstring>& numbers) {
    // Pages through tbill ordered by id1. It returns fewer than `count` orders near the end of the
    // table, and both vectors stay empty when the open fails.
    auto rs = db::NewRecordset(core::Builder().Get());
    ids.clear();
    numbers.clear();
    if (FAILED(db::Open(rs.Get(), L"select id1, s_no from tbill order by id1 limit ? offset ?", core::DbConnection().Get(),
                        {db::Var(static_cast<long long>(count)), db::Var(static_cast<long long>(offset))}, true)))
        return;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        ids.push_back(db::GetInt(rs.Get(), 0));
        numbers.push_back(db::GetText(rs.Get(), 1));
    }
}

// The reference for a delete of orders: the same deletes as plain statements
// in one transaction, the customers' totals taken back one order at a time.
double RawOrderDelete(IDataConnection* conn, const std::vector<int64_t>& ids, const std::vector<std::wstring>& numbers) {
    // The customers' figures are read from tbill and taken back before those rows are deleted,
    // since they cannot be read afterwards. The unfinished count only drops for an order whose
    // n_ynfinish is 0.
    const auto t0 = Clock::now();
    core::Transaction tx(conn);
    db::ValueList idValues, noValues;
    for (int64_t id : ids) idValues.emplace_back(static_cast<long long>(id));
    for (const std::wstring& n : numbers) noValues.emplace_back(n);
    auto shares = db::NewRecordset(core::Builder().Get());
    HRESULT hr = db::Open(shares.Get(),
                          L"select s_corp, n_ynfinish, f_sumprice, f_recepay from tbill where id1 in (" +
                              sql::Placeholders(idValues.size()) + L")",
                          conn, idValues, true);
    for (; SUCCEEDED(hr) && !db::Eof(shares.Get()); db::Next(shares.Get()))
        hr = db::Execute(conn,
                         L"update tcustom set n_billcount=n_billcount-1, n_nobillcount=n_nobillcount-?, "
                         L"f_sumprice=f_sumprice-?, f_nosumprice=f_nosumprice-? where s_name=?",
                         {db::Var(db::GetInt(shares.Get(), 1) == 0 ? 1L : 0L), db::Var(db::GetReal(shares.Get(), 2)),
                          db::Var(db::GetReal(shares.Get(), 3)), db::Var(db::GetText(shares.Get(), 0))});
    // tbill rows are matched by id; the four child tables are matched by order number through
    // s_billno.
    if (SUCCEEDED(hr)) hr = sql::DeleteWhereIn(conn, L"tbill", L"id1", idValues);
    for (const wchar_t* t : {L"tcut", L"tprint", L"tbind", L"tproduct"})
        if (SUCCEEDED(hr)) hr = sql::DeleteWhereIn(conn, t, L"s_billno", noValues);
    if (SUCCEEDED(hr)) hr = tx.Commit();
    return SUCCEEDED(hr) ? MsSince(t0) : -1;
}

// Returns the first column of the first row, or an empty text when the open fails or there are no
// rows.
std::wstring FirstText(const std::wstring& sql) {
    auto rs = db::NewRecordset(core::Builder().Get());
    if (FAILED(db::Open(rs.Get(), sql, core::DbConnection().Get(), {}, true)) || db::Eof(rs.Get())) return L"";
    return db::GetText(rs.Get(), 0);
}

// The editor and the stores at the ten-year size: an order opened in its
// editor, orders and movements saved through the stores and through their
// editors' save buttons, 100 orders deleted with their rows, and the
// program's memory with the order list open. Medians of a few runs.
void Saves(app::MainFrm& main) {
    // Every write below goes into the open ledger, so each run leaves its orders and movements
    // behind.
    IDataConnection* conn = core::DbConnection().Get();
    // Takes the 8th customer and the 21st material in id order as the targets of all saves.
    const std::wstring corp = FirstText(L"select s_name from tcustom order by id1 limit 1 offset 7");
    const std::wstring material = FirstText(L"select s_name from tstuff order by id1 limit 1 offset 20");
    std::printf("%-52s %9s %9s %8s %8s\n", "editors and saves (median)", "ms", "raw ms", "ratio", "runs");
    auto print = [](const char* what, const std::vector<double>& ms, const std::vector<double>& raw) {
        Row(what, Median(ms), Median(raw), static_cast<long>(ms.size()), -1);
    };

    auto& bill = controls::Instance<orders::BillFrm>();
    {
        std::vector<int64_t> ids;
        std::vector<std::wstring> numbers;
        // Opens orders from position 20000 onward, at most kSaveRuns of them.
        SomeOrders(20000, kSaveRuns, ids, numbers);
        std::vector<double> open, raw, save, saveRaw;
        for (size_t i = 0; i < ids.size(); ++i) {
            // The editor slot is cleared and then set to edit mode with the order's id before Show
            // is called.
            core::ResetFormSlot(core::SlotBillEditor);
            core::FormSlots()[core::SlotBillEditor].Mode = core::ModeEdit;
            core::FormSlots()[core::SlotBillEditor].RecordId = static_cast<int32_t>(ids[i]);
            open.push_back(Timed([&] { bill.Show(); }));
            orders::BillValues v;
            auto t0 = Clock::now();
            // The reference is only the reads of the same order through LoadBill.
            orders::LoadBill(conn, ids[i], v);
            raw.push_back(MsSince(t0));
            // Saved unchanged through the editor's save button, which also closes it.
            save.push_back(Timed([&] { bill.SaveRecord_Click(); }));
            // The unchanged edit is compared with a raw insert of a whole new order, numbered R0,
            // R1 and so on.
            saveRaw.push_back(RawOrderWrite(conn, BenchOrder(corp, static_cast<int>(i)), L"R" + std::to_wstring(i)));
        }
        print("order: open in the editor (raw: its reads)", open, raw);
        print("order: save an edit, editor's save button", save, saveRaw);
    }
    {
        std::vector<double> store, editor, closing, raw;
        for (int i = 0; i < kSaveRuns; ++i) {
            const orders::BillValues v = BenchOrder(corp, i);
            auto t0 = Clock::now();
            // A failed store save is recorded as -1 rather than as a time.
            core::StoreResult r = orders::SaveNewBill(conn, v, L"admin");
            store.push_back(r.ok() ? MsSince(t0) : -1);
            // Raw orders are numbered S0, S1 and so on, apart from the R series above.
            raw.push_back(RawOrderWrite(conn, v, L"S" + std::to_wstring(i)));

            core::ResetFormSlot(core::SlotBillEditor);
            core::FormSlots()[core::SlotBillEditor].Mode = core::ModeNew;
            bill.Show();
            // Only the customer, name, price and count boxes are filled before RecalcAmounts. The
            // Settle that follows keeps that work out of the timed click.
            bill.txtCorpName->Text(corp);
            bill.txtName->Text(v.header.name);
            bill.txtPrice->Text(v.header.price);
            bill.txtCount->Text(v.header.count);
            bill.RecalcAmounts();
            Settle();
            editor.push_back(Timed([&] { bill.SaveRecord_Click(); }));

            // What closing the window costs by itself: the editor left without saving.
            core::ResetFormSlot(core::SlotBillEditor);
            core::FormSlots()[core::SlotBillEditor].Mode = core::ModeNew;
            bill.Show();
            Settle();
            // All three lines below share the same raw reference.
            closing.push_back(Timed([&] { bill.CancelEdit_Click(); }));
        }
        print("order: save a new one, order store", store, raw);
        print("order: save a new one, editor's save button", editor, raw);
        print("order: (the editor closed without saving)", closing, raw);
    }
    {
        auto& cost = controls::Instance<stock::CostFrm>();
        std::vector<double> store, editor, raw;
        for (int i = 0; i < kSaveRuns; ++i) {
            stock::MovementEntry e;
            e.name = material;
            e.price = 2.5;
            e.count = 10;
            e.amount = 25;
            e.man = L"张三";
            e.date = L"2025-06-01";
            auto t0 = Clock::now();
            // The store is given a fixed user and time; the raw reference writes the same fixed
            // time.
            core::StoreResult r = stock::SaveNewMovement(conn, e, L"admin", L"2025-06-01 10:00:00");
            store.push_back(r.ok() ? MsSince(t0) : -1);
            raw.push_back(RawMovementWrite(conn, material));

            core::ResetFormSlot(core::SlotCostEditor);
            core::FormSlots()[core::SlotCostEditor].Mode = core::ModeNew;
            cost.Show();
            cost.txtInName->Text(material);
            cost.txtInPrice->Text(L"2.5");
            cost.txtInCount->Text(L"10");
            cost.txtInPrice_Change();
            Settle();
            // Only the save button's click is timed; filling the boxes and the price change are
            // settled beforehand.
            editor.push_back(Timed([&] { cost.SaveMovement_Click(); }));
        }
        print("movement: save a new one, movement store", store, raw);
        print("movement: save a new one, editor's save button", editor, raw);
    }
    {
        // 100 orders with their 500 rows each time, other orders for every figure.
        std::vector<int64_t> ids;
        std::vector<std::wstring> numbers;
        std::vector<double> store, page, raw;
        // Each round, the store deletes 100 orders and the raw deletes a different 100. The
        // offsets count positions in the table as it stands after the earlier deletes.
        for (int i = 0; i < 3; ++i) {
            SomeOrders(1000 + 300 * i, 100, ids, numbers);
            auto t0 = Clock::now();
            core::StoreResult r = orders::DeleteBills(conn, ids, numbers);
            // The store's time is kept only when it reports exactly 100 deleted orders; otherwise
            // -1 is recorded.
            store.push_back(r.ok() && r.deleted == 100 ? MsSince(t0) : -1);
            SomeOrders(1100 + 300 * i, 100, ids, numbers);
            raw.push_back(RawOrderDelete(conn, ids, numbers));
        }
        main.OpenListPage(L"BillMsFrm", false);
        pages::ListPage* bills = PageOf(L"BillMsFrm");
        // The page figures are skipped entirely when the order page cannot be found.
        for (int i = 0; bills && i < 3; ++i) {
            // As a user would: the rows on show, all of them ticked, 删除, OK.
            bills->FillListBySql({L"select * from tbill order by id1 limit 100 offset " + std::to_wstring(2000 + 300 * i), {}});
            bills->TavrinListA1->SelectAllRows(1);
            Settle();
            page.push_back(Timed(
                [&] { wintest::Play([&] { bills->DeleteRecords_Click(); }, {wintest::AnswerMsgBox(nullptr, true)}); }));
        }
        print("orders: delete 100 with their rows, order store", store, raw);
        print("orders: delete 100, list page (question answered)", page, raw);
    }
    // The page is reopened and settled before the program's memory is read.
    main.OpenListPage(L"BillMsFrm", true);
    Settle();
    std::printf("%-52s %9.1f MB\n", "program memory, order list open (50,000 orders)",
                static_cast<double>(ProcessMemory()) / (1024.0 * 1024.0));
}

// Opens the real main window against the ledger, then for each list page times opening it, each
// search, and scrolling to the end. Each figure is printed next to a raw statement; with the saves
// selected, it finishes with Saves.
int Pages(const std::wstring& folder, const std::wstring& factsFile) {
    bench::LedgerFacts facts;
    {  // The facts file is UTF-8.
        // The file is read in binary and decoded as UTF-8 before it is parsed.
        std::ifstream raw(std::filesystem::path(factsFile), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        if (!bench::LedgerFacts::Parse(win::FromUtf8(bytes), facts)) {
            std::fprintf(stderr, "data_bench: cannot read the facts file\n");
            return 1;
        }
    }

    // The current user and the form registration are set up before the database opens, and the
    // connection is shared through core::DbConnection before PrepareWindows runs.
    core::Module().CurrentUser = L"admin";
    app::RegisterProgramForms();  // as start-up does
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
    std::wstring problem = bench::OpenLedger(folder, folder + L"db\\print.sh", builder, conn);
    if (!problem.empty()) {
        std::fwprintf(stderr, L"data_bench: %ls\n", problem.c_str());
        return 1;
    }
    core::DbConnection() = conn;
    app::PrepareWindows();
    auto& main = controls::Instance<app::MainFrm>();
    main.Show();
    Settle();

    // The material list holds 500 rows and the account list 20: their
    // searches match 1 row, a few and all of them.
    const bench::SearchWindow materialFew{facts.materialMany.text, L"", L"", -1};
    const bench::SearchWindow materialOneRow{facts.materialOne.text, L"", L"", 1};
    const bench::SearchWindow everyRow{L"", L"", L"", -1};
    const bench::SearchWindow accountName{L"张三", L"", L"", -1};
    const std::vector<PageCase> cases = {
        {L"BillMsFrm", "orders",
         {{"date search, 1 row", &facts.orderDateOne},
          {"date search, 1,000 rows", &facts.orderDateMany},
          {"date search, all rows", &facts.orderDateAll}}},
        {L"CostMsFrm", "movements",
         {{"date search, 1 row", &facts.movementDateOne},
          {"date search, 1,000 rows", &facts.movementDateMany},
          {"date search, all rows", &facts.movementDateAll},
          {"material search, 1 row", &facts.materialOne},
          {"material search, 1,000 rows", &facts.materialMany},
          {"material search, all rows", &facts.materialAll}}},
        {L"WareHouseMsFrm", "materials",
         {{"name search, 1 row", &materialOneRow}, {"name search, 5 rows", &materialFew}, {"name search, all rows", &everyRow}}},
        {L"CustomMsFrm", "customers",
         {{"name search, 1 row", &facts.customerOne},
          {"name search, 1,000 rows", &facts.customerMany},
          {"name search, all rows", &facts.customerAll}}},
        {L"UserMsFrm", "accounts", {{"name search, a few rows", &accountName}, {"name search, all rows", &everyRow}}},
    };
    std::printf("%-52s %9s %9s %8s %8s\n", "list pages (ten-year ledger)", "ms", "raw ms", "ratio", "rows");
    // BENCH_PAGES=BillMsFrm,CostMsFrm,saves measures only those pages (and the saves when named).
    const char* only = std::getenv("BENCH_PAGES");
    // A page runs when its form name appears as a substring of BENCH_PAGES, or when the variable
    // is unset.
    for (const PageCase& c : cases) {
        if (only && !std::strstr(only, win::ToUtf8(c.form).c_str())) continue;
        // A form with no registration prints "not built yet" and is skipped.
        if (!core::FindForm(c.form)) {
            std::printf("%-52s not built yet\n", c.label);
            continue;
        }
        // The page is opened twice; the second time is reported as its plain open time.
        const double first = Timed([&] { main.OpenListPage(c.form, true); });
        // Again, as the left menu reloads an open page: the page's own cost, files and pictures read.
        const double open = Timed([&] { main.OpenListPage(c.form, true); });
        pages::ListPage* page = PageOf(c.form);
        if (!page) continue;
        const pages::ListPageDef& def = page->Def();
        // The reference load is the whole table, ordered by the page's load order when the page
        // gives one.
        sql::SqlText load{L"select * from " + def.table + (def.loadOrder.empty() ? L"" : L" order by " + def.loadOrder),
                          {}};
        // The rows column shows the grid's row count after the open.
        Row(std::string(c.label) + ": open the page, first time", first, RawMs(load), page->TavrinListA1->RowCount(), -1);
        Row(std::string(c.label) + ": open the page", open, RawMs(load), page->TavrinListA1->RowCount(), -1);
        Row(std::string(c.label) + ": (the statement, every cell read by name)", RawCellsMs(load, def), RawMs(load), -1, -1);
        Row(std::string(c.label) + ": (the statement, rows read in slices)", RawRowsMs(load, def), RawMs(load), -1, -1);
        std::printf("%-52s %9.1f MB\n", (std::string(c.label) + ": program memory, page open").c_str(),
                    static_cast<double>(ProcessMemory()) / (1024.0 * 1024.0));
        for (const PageSearch& s : c.searches) {
            const bench::SearchWindow& w = *s.window;
            sql::SqlText cond;
            // The date boxes are only used when the page has both of them, and the same bounds go
            // into the raw condition.
            if (page->StartDate && page->EndDate) {
                page->StartDate->Text(w.start);
                page->EndDate->Text(w.end);
                // The windows are days the page reads: a box it refused would search nothing.
                cond = sql::DateCondition(def.dateColumn, pages::DateBound(w.start).value_or(L""),
                                          pages::DateBound(w.end).value_or(L""), sql::DateRange::Search);
            }
            if (page->AskTxt) {
                page->AskTxt->Text(w.text);
                // A name condition is only added for a non-empty text.
                if (!w.text.empty()) cond.Append(sql::ContainsCondition(def.nameColumn, w.text));
            }
            const double ms = Timed([&] { page->SearchRecords_Click(); });
            // The raw reference is the same table restricted by the condition built above, and the
            // grid's rows are checked against the window's expected count.
            Row(std::string(c.label) + ": " + s.label, ms, RawMs(sql::SelectWhere(def.table, cond)),
                page->TavrinListA1->RowCount(), w.rows);
        }
        // Back to every row, then to the last one as a user would: Ctrl+End in the grid.
        if (page->AskTxt) page->AskTxt->Text(L"");
        if (page->StartDate) page->StartDate->Text(L"");
        if (page->EndDate) page->EndDate->Text(L"");
        // The clearing search that brings back every row is not timed.
        page->SearchRecords_Click();
        Settle();
        HWND grid = page->TavrinListA1->Hwnd();
        SetFocus(grid);
        const double end = Timed([&] { SendMessageW(grid, WM_KEYDOWN, VK_END, 0); });
        // The rows column here is the grid's current row plus one.
        Row(std::string(c.label) + ": scroll to the end", end, RawMs(load), page->TavrinListA1->GetCurrentRow() + 1, -1);
    }
    // The saves run when BENCH_PAGES is unset or contains "saves".
    if (!only || std::strstr(only, "saves")) Saves(main);
    app::CloseProgramWindows();
    // The shared connection is cleared only after the program windows are closed.
    core::DbConnection() = nullptr;
    return 0;
}

}  // namespace

// The probe is dispatched before OleInitialize, so a probe process never initializes OLE.
int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"probe") return Probe();
    if (FAILED(OleInitialize(nullptr))) return 1;
    // Stays 2 when the arguments match no command.
    int code = 2;
    if (argc >= 3 && std::wstring(argv[1]) == L"start") {
        std::wstring folder = argv[2];
        // A trailing backslash is added so that appended file names form paths inside the folder.
        if (folder.back() != L'\\') folder += L'\\';
        // Runs default to 5 and are at least 1; e.g. "0" or a non-number gives 0 from _wtoi, which
        // becomes 1.
        code = Start(folder, argc >= 4 ? std::max(1, _wtoi(argv[3])) : 5);
    } else if (argc >= 4 && std::wstring(argv[1]) == L"pages") {
        std::wstring folder = argv[2];
        if (folder.back() != L'\\') folder += L'\\';
        code = Pages(folder, argv[3]);
    } else {
        std::fprintf(stderr, "usage: data_bench start <program folder> [runs] | pages <program folder> <facts> | probe\n");
    }
    OleUninitialize();
    return code;
}
