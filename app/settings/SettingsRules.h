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
// The text to store for the rows of the grid: the items joined by "/". None
// for an empty grid, so a dictionary is never emptied by removing its rows.
std::optional<std::wstring> DictionaryText(const std::vector<std::wstring>& items);
// Why the rows of the grid cannot be stored, else empty: an item holding the
// separator "/" would come back as two items, and one of blanks only would
// come back as an empty row or none. An empty item is an empty row and stays.
std::wstring DictionaryProblem(const std::vector<std::wstring>& items);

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
