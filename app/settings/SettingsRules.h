#pragma once
// What the settings window decides without a window: the paper dictionaries
// as tset keeps them, the login switch values, the statements of a clearing
// and the names of the files a backup and a restore work with.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::app {

// tset keyword of a dictionary: 0 the paper kinds, any other the colours.
const wchar_t* DictionaryKeyword(int kind);

// The items of a dictionary's memo1, in order: split at every "/", nothing
// trimmed (an empty item is an empty row). A text of blanks only has none.
std::vector<std::wstring> DictionaryItems(std::wstring_view memo1);
// The names the rows of the grid stand for, as the grid shows them: each
// without the blanks before and after it (a choice stored with them would
// carry them into every order that picks it), a row left blank dropped (it
// would be an empty choice).
std::vector<std::wstring> DictionaryNames(const std::vector<std::wstring>& rows);
// The text to store for the rows of the grid: their names joined by "/". None
// for an empty grid, so a dictionary is never emptied by removing its rows;
// rows that are all blank store the empty text, a dictionary of no names.
std::optional<std::wstring> DictionaryText(const std::vector<std::wstring>& rows);
// Why the rows of the grid cannot be stored, else empty: a name holding the
// separator "/" would come back as two names.
std::wstring DictionaryProblem(const std::vector<std::wstring>& rows);

// LogType values of the two login options.
inline constexpr const wchar_t* kLoginOn = L"1";
inline constexpr const wchar_t* kLoginOff = L"0";

// The record groups a clearing empties.
struct ClearingChoice {
    bool orders = false, stock = false, movements = false, customers = false;
    bool Any() const { return orders || stock || movements || customers; }
};

// One group: its statements, then a question whose OK adds one more
// statement, and the note shown for it once everything is stored.
struct ClearingStep {
    std::vector<std::wstring> statements;
    std::wstring question;
    std::wstring onYes;
    std::wstring doneNote;
};

// The groups in the order they run: orders, stock, movements, customers.
std::vector<ClearingStep> ClearingSteps(const ClearingChoice& choice);

// The one file name a backup writes and a restore reads.
inline constexpr const wchar_t* kBackupFileName = L"print.sh";
// folder + "\" + name, with exactly one backslash between them.
std::wstring JoinFolder(std::wstring_view folder, std::wstring_view name);

}  // namespace tavrin::app
