#pragma once
// What the window tests of pages, editors and dialogs share: the build's
// program folder, a scratch copy of the shipped database installed as the
// program's connection, the status texts written, and a script that drives
// modal windows from inside their loops the way a user would.
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/MsgBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"
#include "platform/datalib/db.h"

namespace tavrin::wintest {

// The build's program folder as a Windows path, with one trailing backslash.
std::wstring DistDir();
// A folder for files a test writes, outside the program folder (created).
std::wstring OutDir();

// What the screen shows inside a rectangle, saved into docs\screens.
using controls::test::SaveScreenshot;

// Module state and skins from the build's program folder, 15 twips per pixel,
// the status bar captured (StatusLog), user "admin".
void UseBuildProgramFolder();
std::vector<std::wstring>& StatusLog();

// A copy of db\print.sh in a scratch folder, opened through the data library
// with the shipped key and installed as DbConnection(); put back on destruction.
class DbCopy {
public:
    DbCopy();
    ~DbCopy();
    DbCopy(const DbCopy&) = delete;
    DbCopy& operator=(const DbCopy&) = delete;
    bool ok() const { return error_.empty(); }
    const std::wstring& error() const { return error_; }
    IDataConnection* conn() const { return conn_.Get(); }
    // Inserts a customer and returns its id1.
    long long AddCustomer(const std::wstring& name, const std::wstring& contact, const std::wstring& tel,
                          double unpaid = 0, const std::wstring& memo = L"");
    // The first column of the first row, as text ("" when there is none).
    std::wstring Text(const std::wstring& sql, db::Values values = {}) const;
    long long Count(const std::wstring& table) const;

private:
    std::wstring file_;
    db::Ptr<IDataConnection> conn_;
    db::Ptr<IDataConnection> previous_;
    std::wstring error_;
};

// A step of a script: once `ready` holds, `act` runs (it may open further
// modal windows, whose steps follow in the same list).
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};
// Runs `run` while a thread timer plays the steps in order. After a bounded
// number of ticks without progress every modal window is unloaded so nothing
// is left hanging. Returns the names of the steps that never ran.
std::vector<std::string> Play(const std::function<void()>& run, std::vector<Step> steps, int maxIdleTicks = 400);

// Ready when the form is loaded and on screen.
std::function<bool()> Shown(controls::Form& form);
// Ready when the message box is laid out.
std::function<bool()> MsgBoxShown();
// A step that reads the message box's text into `text` and presses OK (or cancel).
Step AnswerMsgBox(std::wstring* text, bool ok);

// User input sent as window messages.
void Press(controls::Control& c);
void PressCloseBox(controls::TavrinForm& frame);
void ClickCell(controls::TavrinListA& grid, long row, long column);
void DoubleClickCell(controls::TavrinListA& grid, long row, long column);
void TickRow(controls::TavrinListA& grid, long row);
// Replaces the text of a text box by typing: select all, then one WM_CHAR each.
void Type(controls::TavrinText& box, const std::wstring& text);
void Pump();

// Keys pressed on the X server's keyboard (xdotool and the X test extension),
// as a user presses them: they reach the window with the focus through Wine's
// X driver and the keyboard layout, which make the WM_KEYDOWN and WM_CHAR the
// box sees. `keys` are X key names separated by blanks ("1 0 comma 5",
// "KP_Decimal"). The window takes the focus first; the call returns once the
// keys have been handled. False (and why) when xdotool could not be run.
bool PressXKeys(HWND focus, const std::string& keys, std::string* why = nullptr);

// A file's bytes, whole ("" when it cannot be opened), while others may hold,
// write or delete it.
std::string FileBytes(const std::wstring& path);
// Makes the file at `path` hold `bytes`, and nothing else.
void WriteBytes(const std::wstring& path, const std::string& bytes);

// Starts a Unix tool (`tool` its Windows path, "Z:\bin\ln") with `args`.
// Wine starts it but its handle does not tell when it ended: callers wait for
// what it does.
void RunUnix(const std::wstring& tool, const std::string& args);
// Waits until something stands at `path` (present) or nothing does; true when it came to
// that. Bounded only against a hang, at two minutes: a Linux tool RunUnix starts may start
// late on a machine whose every core is taken.
bool AwaitPresence(const std::wstring& path, bool present);
// The names of the files (not folders) in `folder`, sorted; none when it cannot be listed.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// A symbolic link at `link` leading to `target`, made from the Linux side as
// a neighbour makes one: Wine makes none itself. Under Wine a link to a file
// is listed as that file. False when none appeared.
bool LinkFromLinux(const std::wstring& link, const std::wstring& target);
// Removes such a link from the Linux side (a delete through Wine removes the
// file it leads to); false when it stayed.
bool UnlinkFromLinux(const std::wstring& link);

// Whether a file with bytes in it stands at `path`: the engine has begun to write
// there (a journal, a copy). A run that claims its working names first makes each
// of them for a moment, empty, to learn that nothing stands there; a test that
// waits for the engine's file to stop or kill the run must not take one of those.
bool WrittenFileStands(const std::wstring& path);

// Stops the main thread of a test program started as below once `ready` holds while
// that thread stands still, to look at or kill it there: each time `ready` holds, the
// thread is suspended, waited for until it has stopped (under Wine it stops some time
// after the suspend returns), and let go on unless `ready` still holds. True with the
// thread suspended; false when the program ended first or ten minutes went by.
bool StopWhen(const PROCESS_INFORMATION& program, const std::function<bool()>& ready);

// A test program (empty `exe`: this one) started again, running only the
// tests `filter` names (disabled ones too), its output thrown away; `flags`
// as CreateProcess takes them. The caller closes the handles.
PROCESS_INFORMATION StartTestProgram(const std::wstring& exe, const std::wstring& filter, DWORD flags = 0);

// The program the system opens files with `extension` with, "" when it has
// none: a test that lets the shell open an export needs a system with none.
std::wstring ProgramFor(const wchar_t* extension);

// A field of the user's regional format as it stands (LOCALE_SDECIMAL, ...).
std::wstring UserLocaleText(LCTYPE type);

// A region's decimal and group marks, for the tests that run under both kinds.
struct RegionMarks {
    const wchar_t* decimal;
    const wchar_t* group;
};
inline constexpr RegionMarks kDecimalComma{L",", L"."};
inline constexpr RegionMarks kDecimalCommaBlankGroup{L",", L" "};
inline constexpr RegionMarks kDecimalPoint{L".", L","};
// The two keys a user types the region's decimal mark with, as X key names
// for PressXKeys: the key of the mark itself ("comma" or "period") and the keypad's.
struct DecimalKey {
    const char* how;
    std::string key;
};
std::vector<DecimalKey> DecimalKeys(const RegionMarks& marks);
// "DecimalComma", "DecimalCommaBlankGroup" or "DecimalPoint", the suffix of a test's name.
std::string RegionName(const RegionMarks& marks);
// How a failing test names its region.
void PrintTo(const RegionMarks& marks, std::ostream* out);

// The user's decimal and group marks for the lifetime of the object, put back
// afterwards. They are the test prefix's: a test that sets them runs alone.
class UserNumberMarks {
public:
    explicit UserNumberMarks(const RegionMarks& marks);
    ~UserNumberMarks();
    // True when the user's format now holds the marks asked for.
    bool Held() const;
    UserNumberMarks(const UserNumberMarks&) = delete;
    UserNumberMarks& operator=(const UserNumberMarks&) = delete;

private:
    RegionMarks marks_;
    std::wstring decimal_, group_;
};

// A form that stands in for the main window's page area.
class PageHost : public controls::Form {
public:
    PageHost() : Form(L"PageHost") { SetDesignSize(12000, 6600); }
    // Embeds the page as the main window does and gives it the host's client size.
    void Embed(controls::Form& page);
};

}  // namespace tavrin::wintest
