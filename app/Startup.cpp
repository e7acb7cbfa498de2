/*
 * Runs start-up checks in a fixed order: required files, the data library, database writability,
 * then opening with the key. The first failure goes through a replaceable plain-message handler
 * before any window exists. On success it stores the connection and sweeps files left by an
 * interrupted restore. It then calls whichever installed start-window callback fits the login
 * setting; an empty callback shows nothing.
 */
#include "app/Startup.h"

#include <cwctype>
#include <utility>

#include "app/WorkingFiles.h"
#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "platform/controls/Controls.h"

namespace tavrin::app {

using namespace core;

const std::vector<std::wstring>& RequiredFiles() {
    static const std::vector<std::wstring> files = {
        L"db\\print.sh", L"dll\\dhRichClient.dll", L"dll\\sqlite35_engine.dll", L"dll\\res.dll", L"dll\\directCOM.dll",
    };
    return files;
}

bool IsPlainFile(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

std::wstring MissingFilesMessage(const std::wstring& appPath) {
    std::wstring list;
    for (const auto& f : RequiredFiles())
        if (!IsPlainFile(appPath + f)) list += f + L"\r\n";
    if (list.empty()) return {};
    return L"程序加载失败, 缺少以下文件: \r\n" + list;
}

namespace {
// Function-local statics are created on first use, so setting them from other files never depends
// on static initialisation order.
PlainMessageFn& PlainHandler() {
    static PlainMessageFn fn;
    return fn;
}
StartWindows& Windows() {
    static StartWindows w;
    return w;
}
}  // namespace

void SetPlainMessageHandler(PlainMessageFn fn) { PlainHandler() = std::move(fn); }

void ShowPlainMessage(const std::wstring& text) {
    // Without a handler the text goes to an owner-less message box.
    if (PlainHandler()) PlainHandler()(text, kProgramTitle);
    else MessageBoxW(nullptr, text.c_str(), kProgramTitle, MB_OK);
}

bool CheckFiles() {
    std::wstring msg = MissingFilesMessage(Module().AppPath);
    if (msg.empty()) return true;
    ShowPlainMessage(msg);
    return false;
}

std::wstring DatabaseWriteProblem(const std::wstring& appPath) {
    const std::wstring folder = appPath + L"db\\";
    const std::wstring file = folder + L"print.sh";
    const std::wstring fileHead = L"程序加载失败, 数据库文件无法写入: " + file + L"\r\n";
    const DWORD attrs = GetFileAttributesW(file.c_str());
    // The read-only attribute is checked before any open, so the message names that mark instead
    // of a system error.
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
        return fileHead + L"文件为只读, 请取消其只读属性.";
    // Opened for writing and closed again: nothing in the file changes.
    HANDLE h =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fileHead + win::SystemMessage(GetLastError(), file);
    CloseHandle(h);
    // A folder's read-only mark says nothing about writing into it: only making a file there tells.
    const std::wstring probe = folder + L"~print-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // CREATE_NEW with delete-on-close never replaces a file, and the probe vanishes once the
    // handle closes.
    h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return L"程序加载失败, 数据库文件夹无法写入: " + folder + L"\r\n" + win::SystemMessage(GetLastError(), folder);
    CloseHandle(h);
    return {};
}

bool LoginRequired() {
    if (LoginSwitchedOn()) return true;
    // With login off, the session runs as the fixed user "Custom".
    Module().CurrentUser = L"Custom";
    return false;
}

void SetStartWindows(StartWindows windows) { Windows() = std::move(windows); }

bool Main() {
    auto& m = Module();
    // AppPath must be set before CheckFiles and every later path built from it.
    const win::Twips twips = win::ScreenTwipsPerPixel();
    controls::SetTwipsPerPixel(twips.x, twips.y);
    m.AppPath = win::ModuleFolder();
    SetFormSlotCaptions(FormSlots());

    if (!CheckFiles()) return false;

    // Each piece that can fail is named on its own, before any window: the
    // loader, the data library and its engine, then the file and its folder,
    // then the key.
    std::wstring problem = DataLibraryProblem();
    if (problem.empty()) problem = DatabaseWriteProblem(m.AppPath);
    const std::wstring database = m.AppPath + L"db\\print.sh";
    db::Ptr<IDataConnection> conn;
    if (problem.empty()) {
        conn = db::NewConnection(Builder().Get());
        // The connection is made only once the library and the file have passed; a failed open
        // leaves DbConnection untouched.
        problem = OpenDatabase(conn.Get(), database, DatabaseKey(m.AppPath));
    }
    if (!problem.empty()) {
        ShowPlainMessage(problem);
        return false;
    }
    DbConnection() = conn;
    // A restore killed half-way left its staged copy beside the database.
    SweepWorkingFiles(database, WorkKind::Restore);

    if (LoginRequired()) {
        if (Windows().showLogin) Windows().showLogin();
    } else if (Windows().showSplashAndMain) {
        Windows().showSplashAndMain();
    }
    return true;
}

}  // namespace tavrin::app
