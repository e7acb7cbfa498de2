#pragma once
// Portable core of the item picker (AskSeleBoxFrm): the pick lists the program
// offers, the column spec a caller hands over, the text of a listed row and the
// answer a chosen row gives.
//
// The picker runs a statement only when it is one of the program's own pick
// lists below: what arrives in the form slot is compared with them, so no other
// text ever reaches the database through the picker.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::dialogs {

// One pick list: the statement and the list's columns (caption "/" width, joined by ",").
struct PickList {
    std::wstring_view select;
    std::wstring_view columns;
};

inline constexpr PickList kMaterialPick{L"select s_name,s_type,n_stock from tstuff", L"材料名称/100,规格/80,库存/60"};
inline constexpr PickList kOrderPick{L"select s_no,s_corp,s_cargoname from tbill", L"订单号/60,单位名称/120,品名/100"};
inline constexpr PickList kCustomerPick{L"select s_name,s_tel from tcustom", L"单位名/100,电话/100"};

// What callers put into the record besides the statement and the columns: the mode
// (not read by the picker) and the picture numbers of the rows and the chosen row.
inline constexpr int32_t kPickMode = 4;
inline constexpr int32_t kPickRowPicture = 1;
inline constexpr int32_t kPickChosenPicture = 2;

// The statement, trimmed of blanks, when it is one of the pick lists above; nothing
// otherwise. An empty statement is an empty list, not a refusal (see IsEmptyPick).
std::optional<std::wstring> ProgramPickStatement(std::wstring_view param);
bool IsEmptyPick(std::wstring_view param);

struct PickColumn {
    std::wstring caption;
    int16_t width = 0;
};

// Items separated by ",", each a caption and a pixel width separated by "/". A width
// that is not a number, or lies outside 0..32767, is 0 (a hidden column).
std::vector<PickColumn> ParseColumnSpec(std::wstring_view spec);

// The list text of one row: its first `count` values joined by "," (values beyond
// those the row has count as empty). With no columns, the first value alone.
std::wstring PickRowText(const std::vector<std::wstring>& values, size_t count);

// The item text up to its first ",", the whole text when it holds none.
std::wstring FirstField(std::wstring_view itemText);

// The view menu of the picker.
inline constexpr std::wstring_view kViewMenu = L"FILE";
enum class PickView { None, LargeIcons, List, Details };
PickView ViewOfMenuKey(std::wstring_view itemKey);

// The picker's pictures in the program folder, numbers 1 to 14 in this order.
const std::vector<std::wstring>& PickerPictureFiles();

}  // namespace tavrin::dialogs
