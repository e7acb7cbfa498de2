/*
 * Parses and formats A1 addresses and ranges. Parsing reads an optional "$", up to three letters
 * as the column, an optional "$", then the row digits. Formatting writes letters and digits back
 * without any "$".
 */
#include "platform/sheet/CellAddress.h"

namespace sheet {

std::optional<CellRef> ParseCellRef(std::string_view a) {
    size_t i = 0;
    if (i < a.size() && a[i] == '$') ++i;
    uint32_t col = 0;
    size_t letters = 0;
    // Letters count A=1..Z=26 in base 26: "$AB$10" gives 1*26+2 = 28 and row 10. A fourth letter
    // fails, and XFE (16385) exceeds kMaxColumn.
    for (; i < a.size(); ++i, ++letters) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        if (letters == 3) return std::nullopt;
        col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
    }
    if (letters == 0 || col > kMaxColumn) return std::nullopt;
    if (i < a.size() && a[i] == '$') ++i;
    // A missing row, or one starting with 0, fails, and an eighth digit fails before the number
    // can grow past its range.
    if (i >= a.size() || a[i] == '0') return std::nullopt;
    uint32_t row = 0;
    size_t digits = 0;
    for (; i < a.size(); ++i, ++digits) {
        if (a[i] < '0' || a[i] > '9' || digits == 7) return std::nullopt;
        row = row * 10 + static_cast<uint32_t>(a[i] - '0');
    }
    if (digits == 0 || row > kMaxRow) return std::nullopt;
    return CellRef{col, row};
}

std::optional<CellRef> ParseCellRef(std::wstring_view a) {
    std::string narrow;
    for (wchar_t c : a) {
        // Any character at or above 0x80 makes the address invalid instead of being truncated.
        if (static_cast<uint32_t>(c) >= 0x80) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    return ParseCellRef(std::string_view(narrow));
}

std::string ColumnName(uint32_t col) {
    std::string s;
    while (col > 0) {
        // Base 26 without a zero digit: 28 gives (27 % 26) = 1, "B", then 27 / 26 = 1, "A", so
        // "AB". Column 0 gives "".
        uint32_t r = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

std::string FormatCellRef(CellRef ref) { return ColumnName(ref.col) + std::to_string(ref.row); }

std::optional<CellRange> ParseRange(std::string_view ref) {
    size_t colon = ref.find(':');
    // Without a colon the whole text is one cell. "A1:" fails because its empty second half does
    // not parse. First and last are kept in the order written.
    auto first = ParseCellRef(ref.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::string_view::npos) return CellRange{*first, *first};
    auto last = ParseCellRef(ref.substr(colon + 1));
    if (!last) return std::nullopt;
    return CellRange{*first, *last};
}

std::string FormatRange(const CellRange& r) {
    if (r.first == r.last) return FormatCellRef(r.first);
    return FormatCellRef(r.first) + ":" + FormatCellRef(r.last);
}

}  // namespace sheet
