#pragma once
// Every file, folder and web address the program hands to the shell goes
// through Launch, so that one place decides how (and tests can watch).
#include <windows.h>

#include <functional>
#include <string>

namespace tavrin::core {

struct LaunchRequest {
    std::wstring verb;       // "Open", "open"
    std::wstring target;     // file, folder or web address
    std::wstring directory;  // working folder, may be empty
    int show = SW_SHOWNORMAL;
};

using LaunchFn = std::function<void(const LaunchRequest&)>;
// Replaces the shell (null puts the shell back).
void SetLauncher(LaunchFn fn);
// The shell's answer is not looked at: a missing file gives no message.
void Launch(const LaunchRequest& request);

}  // namespace tavrin::core
