/*
 * Pure text helpers behind the picker: a trimmed exact-match check against the three program pick
 * statements, parsing of the caption/width column spec, the joined text of a row and its first
 * field, the view menu keys and the picture file list. None of them touch windows or the database,
 * so they are tested on their own.
 */
#include "dialogs/picker/PickerCore.h"

#include "common/text/Trim.h"

namespace tavrin::dialogs {

namespace {

// Always yields at least one piece: "" gives one empty piece and "a,,b" gives "a", "", "b", so
// parts[0] below always exists.
std::vector<std::wstring_view> Split(std::wstring_view s, wchar_t sep) {
    std::vector<std::wstring_view> out;
    for (size_t start = 0;;) {
        const size_t at = s.find(sep, start);
        if (at == std::wstring_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// After trimming, only 1 to 5 digits count; "-5", "abc" and "" give 0, and "32768" passes the
// length check but exceeds 32767, so it also gives 0.
int16_t Width(std::wstring_view text) {
    text = text::Trim(text, text::kSpaceTab);
    if (text.empty() || text.size() > 5) return 0;
    int v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        v = v * 10 + (c - L'0');
    }
    return v > 32767 ? 0 : static_cast<int16_t>(v);
}

}  // namespace

std::optional<std::wstring> ProgramPickStatement(std::wstring_view param) {
    const std::wstring_view sql = text::Trim(param, text::kSpaceTab);
    // The comparison is exact and case sensitive: an added clause, a second statement or
    // upper-case keywords are refused.
    for (const PickList& p : {kMaterialPick, kOrderPick, kCustomerPick})
        if (sql == p.select) return std::wstring(sql);
    return std::nullopt;
}

bool IsEmptyPick(std::wstring_view param) { return text::Trim(param, text::kSpaceTab).empty(); }

std::vector<PickColumn> ParseColumnSpec(std::wstring_view spec) {
    std::vector<PickColumn> out;
    // Without this, Split would turn an empty spec into one untitled column.
    if (spec.empty()) return out;
    for (std::wstring_view item : Split(spec, L',')) {
        const auto parts = Split(item, L'/');
        out.push_back({std::wstring(parts[0]), parts.size() > 1 ? Width(parts[1]) : int16_t(0)});
    }
    return out;
}

std::wstring PickRowText(const std::vector<std::wstring>& values, size_t count) {
    if (count == 0) count = 1;
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += L',';
        if (i < values.size()) text += values[i];
    }
    return text;
}

std::wstring FirstField(std::wstring_view itemText) { return std::wstring(itemText.substr(0, itemText.find(L','))); }

PickView ViewOfMenuKey(std::wstring_view key) {
    if (key == L"Large") return PickView::LargeIcons;
    if (key == L"List") return PickView::List;
    if (key == L"Ditail") return PickView::Details;
    return PickView::None;
}

const std::vector<std::wstring>& PickerPictureFiles() {
    static const std::vector<std::wstring> files = {
        L"Skin\\ask\\map0.bmp",   L"Skin\\ask\\map1.bmp",    L"Skin\\ask\\zone0.bmp", L"Skin\\ask\\zone1.bmp",
        L"Skin\\ask\\card0.bmp",  L"Skin\\ask\\card1.bmp",   L"Skin\\ask\\person0.bmp", L"Skin\\ask\\person1.bmp",
        L"Skin\\ask\\path0.bmp",  L"skin\\ask\\path1.bmp",   L"Skin\\ask\\alam0.bmp", L"skin\\ask\\alam1.bmp",
        L"Skin\\ask\\log0.bmp",   L"Skin\\ask\\log1.bmp"};
    return files;
}

}  // namespace tavrin::dialogs
