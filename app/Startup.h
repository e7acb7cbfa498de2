#pragma once
// Start-up: required files, the data library, the one database connection and
// the choice between the login window and a direct start.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Connection.h"

namespace tavrin::app {

// The five files without which nothing can run, relative to AppPath, in check order.
const std::vector<std::wstring>& RequiredFiles();

// Present means a plain file: a folder, a hidden or a system file does not count.
bool IsPlainFile(const std::wstring& path);

// "程序加载失败, 缺少以下文件: " and one line per missing file; empty when none is missing.
std::wstring MissingFilesMessage(const std::wstring& appPath);

// Start-up's plain messages go through here so tests can read them.
using PlainMessageFn = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetPlainMessageHandler(PlainMessageFn fn);
void ShowPlainMessage(const std::wstring& text);

bool CheckFiles();

// Why db\print.sh cannot take writes, naming the path: the file is read-only or
// cannot be opened for writing, or no file can be made in its folder, where
// every transaction's journal goes. Empty when both can be written.
std::wstring DatabaseWriteProblem(const std::wstring& appPath);

// False (and CurrentUser "Custom") only when tset's LogType is "0" (core::LoginSwitchedOn).
bool LoginRequired();

// What Main shows once the database is open; the windows install their own.
struct StartWindows {
    std::function<void()> showLogin;
    std::function<void()> showSplashAndMain;
};
void SetStartWindows(StartWindows windows);

// Runs the start-up. False when the program must end at once (nothing was shown).
bool Main();

}  // namespace tavrin::app
