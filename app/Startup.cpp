#include "app/Startup.h"

#include <cwctype>
#include <utility>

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
    if (PlainHandler()) PlainHandler()(text, kProgramTitle);
    else MessageBoxW(nullptr, text.c_str(), kProgramTitle, MB_OK);
}

bool CheckFiles() {
    std::wstring msg = MissingFilesMessage(Module().AppPath);
    if (msg.empty()) return true;
    ShowPlainMessage(msg);
    return false;
}

bool LoginRequired() {
    if (LoginSwitchedOn()) return true;
    Module().CurrentUser = L"Custom";
    return false;
}

void SetStartWindows(StartWindows windows) { Windows() = std::move(windows); }

bool Main() {
    auto& m = Module();
    const win::Twips twips = win::ScreenTwipsPerPixel();
    controls::SetTwipsPerPixel(twips.x, twips.y);
    m.AppPath = win::ModuleFolder();
    SetFormSlotCaptions(FormSlots());

    if (!CheckFiles()) return false;

    db::Ptr<IDataConnection> conn = db::NewConnection(Builder().Get());
    std::wstring problem = OpenDatabase(conn.Get(), m.AppPath + L"db\\print.sh", DatabaseKey(m.AppPath));
    if (!problem.empty()) {
        ShowPlainMessage(problem);
        return false;
    }
    DbConnection() = conn;

    if (LoginRequired()) {
        if (Windows().showLogin) Windows().showLogin();
    } else if (Windows().showSplashAndMain) {
        Windows().showSplashAndMain();
    }
    return true;
}

}  // namespace tavrin::app
