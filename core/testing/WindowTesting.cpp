/*
 * Helpers for window tests that drive the program's forms under Wine. UseBuildProgramFolder points
 * module state and skins at the build and records status texts. DbCopy copies the shipped database
 * to a temporary file and installs it as the program's connection for as long as the object lives.
 * Play runs code that opens modal windows while a thread timer, firing inside their message loops,
 * carries out a list of Steps in order. Input is sent either as window messages straight to
 * controls or, through PressXKeys, as real X key presses from an xdotool script. Other helpers
 * handle files and links from the Linux side, restart and freeze the test program, and swap the
 * user's number marks.
 */
#include "core/testing/WindowTesting.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <filesystem>

#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/ModuleState.h"
#include "platform/controls/tests/TestSupport.h"
#include "platform/sheet/ExportName.h"
#include "platform/sheet/Workbook.h"

namespace tavrin::wintest {

using namespace tavrin::controls;
namespace fs = std::filesystem;

namespace {

// Turns a Unix path into its Wine drive-Z form one byte per character, so "/tmp/out" becomes
// "Z:\tmp\out".
std::wstring WinPath(const char* unix) {
    std::wstring w = L"Z:";
    for (const char* c = unix; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return w;
}

}  // namespace

// The window tests' own support asks Wine for unmanaged windows before the first one.
std::wstring DistDir() { return controls::test::DistDir() + L"\\"; }

// When the folder already exists, CreateDirectoryW fails and that failure is ignored; the path is
// returned either way, with a trailing backslash.
std::wstring OutDir() {
    std::wstring dir = WinPath(TAVRIN_TEST_OUT_DIR) + L"\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// A function-local static is created on first use and lives for the whole process; nothing here
// ever clears it.
std::vector<std::wstring>& StatusLog() {
    static std::vector<std::wstring> log;
    return log;
}

void UseBuildProgramFolder() {
    core::Module().AppPath = DistDir();
    core::Module().CurrentUser = L"admin";
    core::Module().StatusPanelInfo = 2;
    SetTwipsPerPixel(15, 15);
    std::wstring root = DistDir();
    // The skin root is the program folder without its trailing backslash.
    root.pop_back();
    SetDefaultSkinRoot(root);
    // Only texts for the info panel, set to 2 above, are logged; a text shorter than five
    // characters is kept whole.
    core::SetStatusWriter([](int16_t panel, int16_t, const std::wstring& text) {
        // Every panel but 3 gets five leading blanks from the status writer.
        if (panel == core::Module().StatusPanelInfo) StatusLog().push_back(text.size() >= 5 ? text.substr(5) : text);
    });
}

// Each failure stops the setup with error_ set, so ok() turns false and the program's connection
// stays as it was.
DbCopy::DbCopy() {
    UseBuildProgramFolder();
    if (!core::GetFactory()) {
        error_ = L"the data library did not load";
        return;
    }
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id and a per-process counter make each copy's name unique: the second copy in
    // process 1234 is tavrin-pages-1234-2.sh in the temp folder.
    static int n = 0;
    file_ = std::wstring(tmp) + L"tavrin-pages-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++n) + L".sh";
    if (!CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), file_.c_str(), FALSE)) {
        error_ = L"cannot copy db\\print.sh";
        return;
    }
    conn_ = db::NewConnection(core::Builder().Get());
    if (!db::OpenDatabase(conn_.Get(), file_, core::kDefaultDatabaseKey)) {
        error_ = L"cannot open the copy: " + db::LastError(conn_.Get());
        return;
    }
    // The previous connection is saved only after the copy has opened, so a failed setup never
    // replaces it.
    previous_ = core::DbConnection();
    core::DbConnection() = conn_;
}

// The program's own connection is put back before the copy's is dropped and its scratch file
// deleted.
DbCopy::~DbCopy() {
    core::DbConnection() = previous_;
    conn_ = nullptr;
    if (!file_.empty()) DeleteFileW(file_.c_str());
}

long long DbCopy::AddCustomer(const std::wstring& name, const std::wstring& contact, const std::wstring& tel,
                              double unpaid, const std::wstring& memo) {
    // The account number is built from the connection's last inserted id before this row: after id
    // 7 it ends in 4107. Two bills are recorded, one of them unpaid when unpaid is positive, and
    // the total is 1200.5 plus the unpaid amount.
    db::Execute(conn_.Get(),
                L"insert into tcustom (s_name, s_account, s_contactname, s_tel, s_fax, s_address, s_memo, s_addtime, "
                L"n_billcount, n_nobillcount, f_sumprice, f_nosumprice) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                {name, L"6222 0200 " + std::to_wstring(4100 + db::LastInsertId(conn_.Get())), contact, tel, L"", L"",
                 memo, L"2024-05-03 09:30:00", 2L, unpaid > 0 ? 1L : 0L, 1200.5 + unpaid, unpaid});
    return db::LastInsertId(conn_.Get());
}

std::wstring DbCopy::Text(const std::wstring& sql, db::Values values) const {
    auto rs = db::NewRecordset(core::Builder().Get());
    // Returns "" both when the query fails to open and when it yields no row.
    if (FAILED(db::Open(rs.Get(), sql, conn_.Get(), values, true)) || db::Eof(rs.Get())) return {};
    return db::GetText(rs.Get(), 0L);
}

long long DbCopy::Count(const std::wstring& table) const {
    // The leading "0" turns an empty result into 0 and leaves a count intact: "12" parses as
    // "012", which is 12.
    return std::stoll(L"0" + Text(L"select count(*) from " + table));
}

namespace {

// State of one Play call: the steps, the index of the next one, and the number of ticks since a
// step last ran.
struct Player {
    std::vector<Step> steps;
    size_t next = 0;
    int idle = 0, maxIdle = 0;
    bool gaveUp = false;
};
// Play saves and restores this pointer, so a nested Play plays its own steps and the outer script
// resumes afterwards.
Player* g_player = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Player* p = g_player;
    if (!p || p->gaveUp || p->next >= p->steps.size()) return;
    // A tick counts as idle until a step acts; with the 10 ms timer and the default of 400 ticks,
    // that is roughly four seconds without progress.
    if (++p->idle > p->maxIdle) {
        p->gaveUp = true;
        auto forms = LoadedForms();
        // Walks the loaded forms from last to first and unloads each modal one, so run() can
        // return instead of waiting in a loop that nobody will answer.
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            if ((*it)->IsModal()) (*it)->Unload();
        return;
    }
    if (!p->steps[p->next].ready()) return;
    // Move on before acting: the act may run a modal loop in which the next steps play.
    auto act = p->steps[p->next++].act;
    p->idle = 0;
    act();
}

}  // namespace

std::vector<std::string> Play(const std::function<void()>& run, std::vector<Step> steps, int maxIdleTicks) {
    Player player;
    player.steps = std::move(steps);
    player.maxIdle = maxIdleTicks;
    Player* previous = g_player;
    g_player = &player;
    // A timer without a window posts WM_TIMER to this thread, so it fires inside whatever message
    // loop run() enters, modal ones included.
    UINT_PTR id = SetTimer(nullptr, 0, 10, Tick);
    run();
    KillTimer(nullptr, id);
    g_player = previous;
    std::vector<std::string> missed;
    // The steps from the first unplayed one onward are reported by name, in order; an empty result
    // means the whole script ran.
    for (size_t i = player.next; i < player.steps.size(); ++i) missed.push_back(player.steps[i].what);
    return missed;
}

std::function<bool()> Shown(Form& form) {
    // Captures the form by reference, so the form must outlive every step that uses this check.
    return [&form] { return form.Loaded() && IsWindowVisible(form.Hwnd()); };
}

std::function<bool()> MsgBoxShown() {
    return [] {
        core::MsgBoxFrm& box = core::MsgBoxForm();
        return box.Loaded() && box.Visible() && box.Laid();
    };
}

Step AnswerMsgBox(std::wstring* text, bool ok) {
    return {ok ? "message box OK" : "message box cancel", MsgBoxShown(), [text, ok] {
                core::MsgBoxFrm& box = core::MsgBoxForm();
                // A null text pointer skips reading the message.
                if (text) *text = box.MessageText;
                Press(ok ? *box.BtnEnter : *box.BtnCancel);
            }};
}

void Press(Control& c) {
    // Sends the messages of a real click at (5, 5) in the control's client area: the pointer
    // arrives, then the button goes down and up, each handled before SendMessageW returns.
    SendMessageW(c.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageW(c.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(c.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void PressCloseBox(TavrinForm& frame) {
    // Clicks the centre of the frame's own close button as the frame reports it; nothing is sent
    // when the frame lists none.
    for (const auto& h : frame.Buttons())
        if (h.kind == TavrinForm::Hit::Close) {
            int x = (h.rc.left + h.rc.right) / 2, y = (h.rc.top + h.rc.bottom) / 2;
            SendMessageW(frame.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
            SendMessageW(frame.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(frame.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            return;
        }
}

namespace {
POINT CellCenter(TavrinListA& grid, long row, long column) {
    RECT r = grid.CellRect(row, column);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
}  // namespace

void ClickCell(TavrinListA& grid, long row, long column) {
    POINT p = CellCenter(grid, row, column);
    SendMessageW(grid.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(grid.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(grid.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void DoubleClickCell(TavrinListA& grid, long row, long column) {
    ClickCell(grid, row, column);
    POINT p = CellCenter(grid, row, column);
    // A real double click arrives as down, up, double-click, up; ClickCell has already sent the
    // first two.
    SendMessageW(grid.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(grid.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void TickRow(TavrinListA& grid, long row) {
    RECT tick = grid.CellRect(row, 0);
    // Aims 8 pixels in from the left of column 0, halfway down the row; no mouse move is sent
    // first.
    int x = tick.left + 8, y = (tick.top + tick.bottom) / 2;
    SendMessageW(grid.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(grid.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void Type(TavrinText& box, const std::wstring& text) {
    HWND edit = box.EditHwnd();
    SetFocus(edit);
    // Selects everything and clears it, then sends each character as one WM_CHAR with a repeat
    // count of 1, so the box's own key handling sees every character.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CLEAR, 0, 0);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    // Sharing read, write and delete lets the file be read while another process holds it open for
    // any of these.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    // Reads in 64 KiB pieces until ReadFile fails or reports zero bytes at the end of the file.
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, so none of its old contents remain.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

void RunUnix(const std::wstring& tool, const std::string& args) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring cmd = tool + L" " + win::FromUtf8(args);
    // Both handles are closed at once, because nothing waits on this process.
    if (CreateProcessW(tool.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

bool AwaitPresence(const std::wstring& path, bool present) {
    // Polls every 25 ms for up to 120000 ms; the presence check runs before the time check, so a
    // path that appears right at the limit still counts.
    for (const ULONGLONG until = GetTickCount64() + 120000;;) {
        if ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == present) return true;
        if (GetTickCount64() > until) return false;
        Sleep(25);
    }
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return names;
    // Folders, "." and ".." among them, are skipped; sorting gives a fixed order whatever order
    // the listing returns.
    do
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(f.cFileName);
    while (FindNextFileW(h, &f));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

bool LinkFromLinux(const std::wstring& link, const std::wstring& target) {
    // Both names must map to Unix paths or nothing is run; ln -s takes the target first, then the
    // link.
    const std::string from = win::UnixFileName(link), to = win::UnixFileName(target);
    if (from.empty() || to.empty()) return false;
    RunUnix(L"Z:\\bin\\ln", "-s \"" + to + "\" \"" + from + "\"");
    return AwaitPresence(link, true);
}

bool UnlinkFromLinux(const std::wstring& link) {
    const std::string name = win::UnixFileName(link);
    if (name.empty()) return false;
    // With -f a missing link is no error, and AwaitPresence alone decides the result.
    RunUnix(L"Z:\\bin\\rm", "-f \"" + name + "\"");
    return AwaitPresence(link, false);
}

bool WrittenFileStands(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    // A size of zero in both halves means the file exists but is still empty.
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a) && (a.nFileSizeLow | a.nFileSizeHigh) != 0;
}

bool StopWhen(const PROCESS_INFORMATION& program, const std::function<bool()>& ready) {
    // Bounded only against a hang: a program that ends first ends the wait.
    const ULONGLONG until = GetTickCount64() + 600000;
    // The 1 ms wait doubles as the poll's pause and ends the loop as soon as the program exits.
    while (GetTickCount64() < until) {
        if (ready()) {
            if (SuspendThread(program.hThread) == static_cast<DWORD>(-1)) return false;
            // A thread's context is given only once the thread has stopped.
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            GetThreadContext(program.hThread, &context);
            // Checked again once the thread has truly stopped, so true means ready holds where it
            // stands still; otherwise the thread runs on and polling continues.
            if (ready()) return true;
            ResumeThread(program.hThread);
        }
        if (WaitForSingleObject(program.hProcess, 1) == WAIT_OBJECT_0) return false;
    }
    return false;
}

PROCESS_INFORMATION StartTestProgram(const std::wstring& exe, const std::wstring& filter, DWORD flags) {
    std::wstring program = exe;
    if (program.empty()) program = win::ModuleFileName();
    std::wstring cmd =
        L"\"" + program + L"\" --gtest_color=no --gtest_also_run_disabled_tests --gtest_filter=" + filter;
    // An inheritable handle to NUL becomes the child's stdout and stderr, which needs
    // bInheritHandles TRUE below; the parent's copy is closed once the child holds its own.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi{};
    // On failure the test is marked failed but goes on, and the returned handles are all null.
    if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi))
        ADD_FAILURE() << "the test program did not start: " << GetLastError();
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return pi;
}

std::wstring ProgramFor(const wchar_t* extension) {
    wchar_t program[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (FAILED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, extension, L"open", program, &size))) return {};
    return program;
}

void Pump() {
    MSG m;
    // Handles at most 100 messages per call, so a queue that keeps refilling cannot hold the
    // caller; the loop also stops as soon as the queue is empty.
    for (int i = 0; i < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

namespace {

// The keys go through the forms' own handling first, as in the program's
// message loops: Tab moves the focus to the next box.
void PumpAsTheForms() {
    MSG m;
    for (int i = 0; i < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        // A message the forms consume, such as Tab, is neither translated nor dispatched again.
        if (controls::PreTranslateFormMessage(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace

bool PressXKeys(HWND focus, const std::string& keys, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    HWND top = GetAncestor(focus, GA_ROOT);
    // The root window is brought forward and the target focused, and pending messages are handled,
    // before any key is sent.
    SetForegroundWindow(top);
    SetFocus(focus);
    PumpAsTheForms();
    // The X window Wine made for the top-level window: the keys go to it.
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropW(top, L"__wine_x11_whole_window"));
    if (!xWindow) return fail("the window has no X window of its own");
    wchar_t display[64] = {};
    if (!GetEnvironmentVariableW(L"DISPLAY", display, 64)) return fail("no DISPLAY");

    // Wine runs a program that is no Windows program as a Unix one; it cannot
    // be waited for, so the script leaves a file when it is done.
    static int n = 0;
    OutDir();  // made by whichever test runs first, and this one may run alone
    // The process id and a per-process counter keep the script and done-file names apart across
    // calls and test processes.
    const std::string base = std::string(TAVRIN_TEST_OUT_DIR) + "/xkeys-" + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(++n);
    const std::wstring script = WinPath((base + ".sh").c_str()), done = WinPath((base + ".done").c_str());
    // A done file left over under the same name would end the wait at once.
    DeleteFileW(done.c_str());
    {
        HANDLE f = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return fail("cannot write the key script");
        // The script focuses the X window, sends the keys 40 ms apart, discards xdotool's output
        // and writes its exit status into the done file.
        const std::string text = "export DISPLAY='" + win::ToUtf8(display) + "'\nxdotool windowfocus --sync " +
                                 std::to_string(xWindow) + " key --delay 40 " + keys + " >/dev/null 2>&1\necho $? > '" +
                                 base + ".done'\n";
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(f);
    }
    std::wstring command = L"/bin/sh " + win::FromUtf8(base + ".sh");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return fail("/bin/sh could not be started");
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    // The keys arrive through this thread's messages: pump while xdotool runs,
    // then until the X driver has handed on what it read.
    const DWORD start = GetTickCount();
    bool finished = false;
    // Unsigned subtraction keeps the two-minute limit correct across a GetTickCount wrap.
    while (GetTickCount() - start < 120000) {
        PumpAsTheForms();
        if (GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
            finished = true;
            break;
        }
        Sleep(10);
    }
    // After the done file appears, 400 ms more of pumping let the last keys reach the box.
    for (DWORD settle = GetTickCount(); GetTickCount() - settle < 400;) {
        PumpAsTheForms();
        Sleep(10);
    }
    std::string status;
    if (finished) {
        HANDLE f = CreateFileW(done.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buf[16] = {};
        DWORD got = 0;
        if (f != INVALID_HANDLE_VALUE) {
            ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
            CloseHandle(f);
        }
        status = std::string(buf, got);
    }
    DeleteFileW(script.c_str());
    DeleteFileW(done.c_str());
    if (!finished) return fail("xdotool did not finish");
    // The status must begin with "0", xdotool's exit code for success; the reason carries the text
    // that was read.
    if (status.rfind("0", 0) != 0) return fail("xdotool failed (is it installed? scripts/setup installs it): " + status);
    return true;
}

std::wstring UserLocaleText(LCTYPE type) {
    wchar_t buf[16] = {};
    // Reads at most 16 characters including the terminator; because the buffer starts zeroed, a
    // failed call gives "".
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 16);
    return buf;
}

std::vector<DecimalKey> DecimalKeys(const RegionMarks& marks) {
    // Only the first character of the decimal mark decides: "," gives the comma key, and anything
    // else gives the period key.
    return {{"the region's decimal key", marks.decimal[0] == L',' ? "comma" : "period"},
            {"the keypad's decimal key", "KP_Decimal"}};
}

std::string RegionName(const RegionMarks& marks) {
    if (marks.decimal[0] != L',') return "DecimalPoint";
    // A comma decimal with a blank group mark is told apart from a comma decimal with any other
    // group mark.
    return marks.group[0] == L' ' ? "DecimalCommaBlankGroup" : "DecimalComma";
}

void PrintTo(const RegionMarks& marks, std::ostream* out) { *out << RegionName(marks); }

// The members are initialised before the body runs, so the user's current marks are saved before
// they are replaced.
UserNumberMarks::UserNumberMarks(const RegionMarks& marks)
    : marks_(marks), decimal_(UserLocaleText(LOCALE_SDECIMAL)), group_(UserLocaleText(LOCALE_STHOUSAND)) {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, marks.decimal);
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, marks.group);
}

bool UserNumberMarks::Held() const {
    return UserLocaleText(LOCALE_SDECIMAL) == marks_.decimal && UserLocaleText(LOCALE_STHOUSAND) == marks_.group;
}

UserNumberMarks::~UserNumberMarks() {
    // Restores what the constructor read, whatever Held() reported.
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, group_.c_str());
}

void PageHost::Embed(Form& page) {
    Show();
    page.SetParentWindow(Hwnd());
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    // Client pixels times 15 twips per pixel, as UseBuildProgramFolder sets: an 800 by 440 client
    // becomes 12000 by 6600 twips.
    page.Move(0, 0, rc.right * 15.0, rc.bottom * 15.0);
    page.Show();
    // Pumping lets the page handle the messages that reparenting, moving and showing it produced.
    Pump();
}

}  // namespace tavrin::wintest
