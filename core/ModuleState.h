#pragma once
// State shared by every window of the program, set once at start-up.
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>

#include "core/FormSlots.h"
#include "core/Numbers.h"


namespace tavrin::core {

// The program's short name: the title of its plain messages and the start of its editors' titles.
constexpr const wchar_t* kProgramTitle = L"TavrinAccount";

struct ModuleState {
    std::wstring AppPath;       // program folder, exactly one trailing backslash
    std::wstring CurrentUser;   // "admin", an account name, or "Custom"
    std::wstring MsgBoxTitle;
    int16_t MsgBoxResult = 0;
    int16_t StatusPanelUser = 0;
    int16_t StatusPanelPage = 1;
    int16_t StatusPanelInfo = 2;
};

ModuleState& Module();

// AppPath without its trailing backslash: the root the skinned frames read
// their skins under (the controls' default root while AppPath is unset).
std::wstring AppFolder();

// The status bar's writer; the main window installs it when it loads.
using StatusWriter = std::function<void(int16_t panel, int16_t mode, const std::wstring& text)>;
void SetStatusWriter(StatusWriter writer);
// What the writer receives for a panel: every panel but 3 gets five leading blanks.
std::wstring StatusPanelText(int16_t panel, const std::wstring& text);
void SetStatusText(int16_t panel, const std::wstring& text);

// Writes a resource of dll\res.dll to a file. False when the library, the
// resource or the file cannot be had; nothing half-written is left behind.
bool ExtractResFile(int16_t id, const std::wstring& type, const std::wstring& file);

}  // namespace tavrin::core
