#pragma once
// Every file, folder and web address the program hands to the shell goes
// through Launch, so that one place decides how, tells the user once when the
// shell cannot open it (and tests can watch).
#include <windows.h>

#include <functional>
#include <string>

namespace tavrin::core {

struct LaunchRequest {
    std::wstring verb;       // "Open", "open"
    std::wstring target;     // file, folder or web address
    std::wstring directory;  // working folder, may be empty
    int show = SW_SHOWNORMAL;
    HWND owner = nullptr;  // the window the shell works for, if any
};

// What opened the request: 0 when it opened, else the system's error code.
using LaunchFn = std::function<DWORD(const LaunchRequest&)>;
// Replaces the shell (null puts the shell back).
void SetLauncher(LaunchFn fn);

// Hands the request to the shell, which shows nothing of its own when it
// fails; tells nobody. 0 when it opened, else the system's error code.
DWORD TryLaunch(const LaunchRequest& request);
// What the user is told when `target` cannot be opened: the file, folder or
// address and the system's reason.
std::wstring LaunchFailureText(const std::wstring& target, DWORD code);
// TryLaunch; when it fails, the user is told once (LaunchFailureText). What
// led to the request (an export, a backup) stays done. True when it opened.
bool Launch(const LaunchRequest& request);

// What ShellExecuteW is handed for a request.
struct ShellCall {
    std::wstring verb;
    std::wstring file;        // the document, folder or program to open
    std::wstring parameters;  // for a program
    std::wstring directory;
    int show = SW_SHOWNORMAL;
};
// On Windows the request as it is: a folder opens in Windows Explorer. Under
// Wine a folder opened (or explored) opens in Wine's file manager, winefile,
// not in Wine's explorer: once explorer's file window is closed, Wine 8 ends
// its desktop process a few seconds later although the program still runs,
// and the X driver then ends the program at its next click on a window that
// covers the screen, such as the maximized main window (an X window the
// desktop process made is gone). Files and web addresses are left as they are.
ShellCall ShellCallFor(const LaunchRequest& request, bool underWine);

}  // namespace tavrin::core
