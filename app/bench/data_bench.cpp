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
#include <string>
#include <vector>

#include <psapi.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>

#include "app/AppInfo.h"
#include "app/MainFrm.h"
#include "app/ProgramWindows.h"
#include "app/bench/LedgerPlan.h"
#include "app/bench/LedgerWriter.h"
#include "app/bench/StartTimer.h"
#include "core/Connection.h"
#include "core/ModuleState.h"
#include "core/PageRegistry.h"
#include "dialogs/query/AskSqlFrm.h"
#include "pages/ListPage.h"
#include "pages/PageLogic.h"
#include "platform/controls/Controls.h"
#include "stock/customers/CustomerForms.h"

using namespace tavrin;

namespace {

constexpr const wchar_t* kProbeTitle = L"TavrinBenchProbe";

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

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::wstring SelfPath() {
    wchar_t exe[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    return exe;
}

// Sets the login switch of the program folder's database.
bool SetLogin(const std::wstring& folder, bool on) {
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
    if (!bench::OpenLedger(folder, folder + L"db\\print.sh", builder, conn).empty()) return false;
    HRESULT hr = db::Execute(conn.Get(), L"update tset set memo1=? where keyword='LogType'", {on ? L"1" : L"0"});
    conn->CloseDatabase();
    return SUCCEEDED(hr);
}

struct Figure {
    const char* what;
    std::vector<double> ms;
    SIZE_T memory = 0;
};

int Start(const std::wstring& folder, int runs) {
    const std::wstring exe = folder + L"TavrinAccount.exe";
    Figure probe{"bare window (reference)"}, login{"start to login window"}, main{"start to main window, login off"};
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
    ok = ok && once(probe, SelfPath(), L"probe", L"", kProbeTitle);
    probe.ms.clear();
    login.ms.clear();
    for (int i = 0; ok && i < runs; ++i) {
        ok = once(probe, SelfPath(), L"probe", L"", kProbeTitle) && once(login, exe, L"", folder, app::kLoginTitle);
    }
    ok = ok && SetLogin(folder, false);
    for (int i = 0; ok && i < runs; ++i) ok = once(main, exe, L"", folder, app::kMainTitle);
    SetLogin(folder, true);
    if (!ok) return 1;
    const double ref = Median(probe.ms);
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
    for (controls::Form* f : controls::LoadedForms())
        if (f->Hwnd()) RedrawWindow(f->Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!controls::PreTranslateFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    controls::SweepRetired();
}

double Timed(const std::function<void()>& work) {
    Settle();
    const auto t0 = Clock::now();
    work();
    Settle();
    return MsSince(t0);
}

// The raw statement: the same SELECT through the data library, every row loaded.
double RawMs(const pages::SqlText& select) {
    auto rs = db::NewRecordset(core::Builder().Get());
    const auto t0 = Clock::now();
    HRESULT hr = db::Open(rs.Get(), select.text, core::DbConnection().Get(), dialogs::BindValues(select.values), true);
    const double ms = MsSince(t0);
    return SUCCEEDED(hr) ? ms : -1;
}

// The same statement with every cell of every row read as text, as a page reads them.
double RawCellsMs(const pages::SqlText& select, const pages::ListPageDef& def) {
    auto rs = db::NewRecordset(core::Builder().Get());
    const auto t0 = Clock::now();
    HRESULT hr = db::Open(rs.Get(), select.text, core::DbConnection().Get(), dialogs::BindValues(select.values), true);
    size_t chars = 0;
    for (; SUCCEEDED(hr) && !db::Eof(rs.Get()); db::Next(rs.Get()))
        for (const pages::CellSource& c : def.cells) chars += db::Get(rs.Get(), c.field).Text().size();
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

void Row(const std::string& what, double ms, double raw, long rows, long expected) {
    std::printf("%-52s %9.0f %9.1f %8.1f %8ld%s\n", what.c_str(), ms, raw, raw > 0 ? ms / raw : 0.0, rows,
                expected >= 0 && rows != expected ? "  (expected other rows!)" : "");
}

std::string Narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

struct PageSearch {
    const char* label;
    const bench::SearchWindow* window;
};

struct PageCase {
    const wchar_t* form;
    const char* label;
    std::vector<PageSearch> searches;
};

pages::ListPage* PageOf(const wchar_t* form) {
    const core::FormEntry* e = core::FindForm(form);
    return e ? dynamic_cast<pages::ListPage*>(&e->instance()) : nullptr;
}

int Pages(const std::wstring& folder, const std::wstring& factsFile) {
    bench::LedgerFacts facts;
    {  // The facts file is UTF-8.
        std::ifstream raw(std::filesystem::path(factsFile), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring w(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
        if (!bench::LedgerFacts::Parse(w, facts)) {
            std::fprintf(stderr, "data_bench: cannot read the facts file\n");
            return 1;
        }
    }

    core::Module().CurrentUser = L"admin";
    stock::RegisterCustomerForms();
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

    // Pages that are not built yet are left out until they are.
    const std::vector<PageCase> cases = {
        {L"CustomMsFrm", "customers",
         {{"name search, 1 row", &facts.customerOne},
          {"name search, 1,000 rows", &facts.customerMany},
          {"name search, all rows", &facts.customerAll}}},
    };
    std::printf("%-52s %9s %9s %8s %8s\n", "list pages (ten-year ledger)", "ms", "raw ms", "ratio", "rows");
    for (const PageCase& c : cases) {
        if (!core::FindForm(c.form)) {
            std::printf("%-52s not built yet\n", c.label);
            continue;
        }
        const double first = Timed([&] { main.OpenListPage(c.form, true); });
        // Again, as the left menu reloads an open page: the page's own cost, files and pictures read.
        const double open = Timed([&] { main.OpenListPage(c.form, true); });
        pages::ListPage* page = PageOf(c.form);
        if (!page) continue;
        const pages::ListPageDef& def = page->Def();
        pages::SqlText load{L"select * from " + def.table + (def.loadOrder.empty() ? L"" : L" order by " + def.loadOrder), {}};
        Row(std::string(c.label) + ": open the page, first time", first, RawMs(load), page->TavrinListA1->RowCount(), -1);
        Row(std::string(c.label) + ": open the page", open, RawMs(load), page->TavrinListA1->RowCount(), -1);
        Row(std::string(c.label) + ": (the statement with every cell read)", RawCellsMs(load, def), RawMs(load), -1, -1);
        std::printf("%-52s %9.1f MB\n", (std::string(c.label) + ": program memory, page open").c_str(),
                    static_cast<double>(ProcessMemory()) / (1024.0 * 1024.0));
        for (const PageSearch& s : c.searches) {
            const bench::SearchWindow& w = *s.window;
            pages::SqlText cond;
            if (page->StartDate && page->EndDate) {
                page->StartDate->Text(w.start);
                page->EndDate->Text(w.end);
                cond = pages::DateCondition(def.dateColumn, w.start, w.end, pages::DateRange::Search);
            }
            if (page->AskTxt) {
                page->AskTxt->Text(w.text);
                if (!w.text.empty()) cond.Append(pages::ContainsCondition(def.nameColumn, w.text));
            }
            const double ms = Timed([&] { page->SearchRecords_Click(); });
            Row(std::string(c.label) + ": " + s.label, ms, RawMs(pages::SelectWhere(def.table, cond)),
                page->TavrinListA1->RowCount(), w.rows);
        }
        // Back to every row, then to the last one as a user would: Ctrl+End in the grid.
        if (page->AskTxt) page->AskTxt->Text(L"");
        if (page->StartDate) page->StartDate->Text(L"");
        if (page->EndDate) page->EndDate->Text(L"");
        page->SearchRecords_Click();
        Settle();
        HWND grid = page->TavrinListA1->Hwnd();
        SetFocus(grid);
        const double end = Timed([&] { SendMessageW(grid, WM_KEYDOWN, VK_END, 0); });
        Row(std::string(c.label) + ": scroll to the end", end, RawMs(load), page->TavrinListA1->GetCurrentRow() + 1, -1);
    }
    app::CloseProgramWindows();
    core::DbConnection() = nullptr;
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"probe") return Probe();
    if (FAILED(OleInitialize(nullptr))) return 1;
    int code = 2;
    if (argc >= 3 && std::wstring(argv[1]) == L"start") {
        std::wstring folder = argv[2];
        if (folder.back() != L'\\') folder += L'\\';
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
