#pragma once
// Cell addresses in A1 form ("A2", "c5", "$AB$10"): column 1..16384 (A..XFD),
// row 1..1048576.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sheet {

struct CellRef {
    uint32_t col = 0;  // 1-based
    uint32_t row = 0;  // 1-based
    bool operator==(const CellRef&) const = default;
};

inline constexpr uint32_t kMaxColumn = 16384;
inline constexpr uint32_t kMaxRow = 1048576;

std::optional<CellRef> ParseCellRef(std::string_view address);
std::optional<CellRef> ParseCellRef(std::wstring_view address);
// Column letters of a 1-based column ("A", "Z", "AA").
std::string ColumnName(uint32_t col);
std::string FormatCellRef(CellRef ref);

// A range "A1:M20" (or a single cell); nothing when it does not read as one.
struct CellRange {
    CellRef first, last;
};
std::optional<CellRange> ParseRange(std::string_view ref);
std::string FormatRange(const CellRange& range);

}  // namespace sheet
