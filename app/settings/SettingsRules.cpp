/*
 * Settings rules with no window: splitting and joining the "/"-separated dictionary text, checking
 * grid rows before they are stored, listing the SQL steps of a clearing, and joining a folder to a
 * file name.
 */
#include "app/settings/SettingsRules.h"

#include "common/text/Trim.h"

namespace tavrin::app {

const wchar_t* DictionaryKeyword(int kind) { return kind == 0 ? L"PaperType" : L"PaperColor"; }

std::vector<std::wstring> DictionaryItems(std::wstring_view memo1) {
    std::vector<std::wstring> items;
    // An empty or blanks-only text gives no items at all, not one empty item.
    if (memo1.find_first_not_of(L' ') == std::wstring_view::npos) return items;
    size_t start = 0;
    for (;;) {
        size_t slash = memo1.find(L'/', start);
        // On the last item slash is npos, so substr takes the rest; "A//B" gives "A", "", "B".
        items.emplace_back(memo1.substr(start, slash == std::wstring_view::npos ? slash : slash - start));
        if (slash == std::wstring_view::npos) break;
        start = slash + 1;
    }
    return items;
}

std::vector<std::wstring> DictionaryNames(const std::vector<std::wstring>& rows) {
    std::vector<std::wstring> names;
    for (const std::wstring& row : rows) {
        const std::wstring_view name = text::Trim(row, text::kTypedBlanks);
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

std::optional<std::wstring> DictionaryText(const std::vector<std::wstring>& rows) {
    // Only an empty grid gives nullopt; rows that are all blank give "", because DictionaryNames
    // drops them.
    if (rows.empty()) return std::nullopt;
    std::wstring text;
    for (const std::wstring& name : DictionaryNames(rows)) {
        if (!text.empty()) text += L'/';
        text += name;
    }
    return text;
}

std::wstring DictionaryProblem(const std::vector<std::wstring>& rows) {
    // Only the first row holding "/" is reported, numbered from 1.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].find(L'/') != std::wstring::npos)
            return L"第 " + std::to_wstring(i + 1) + L" 行名称含有 \"/\", 而 \"/\" 用于分隔各项";
    }
    return {};
}

std::vector<ClearingStep> ClearingSteps(const ClearingChoice& choice) {
    std::vector<ClearingStep> steps;
    if (choice.orders)
        steps.push_back({{L"delete from tbill", L"delete from tbind", L"delete from tprint", L"delete from tproduct",
                          L"delete from tcut"},
                         L"所有订单记录已删除, 是否将基于所有订单的客户金额数据清零?",
                         L"update tcustom set n_billcount=0,n_nobillcount=0,f_sumprice=0,f_nosumprice=0",
                         L"已将客户记录的数量金额置0"});
    // Stock and customers have no question, so there is no follow-up statement and no note.
    if (choice.stock) steps.push_back({{L"delete from tstuff"}, {}, {}, {}});
    if (choice.movements)
        steps.push_back({{L"delete from tcost"},
                         L"所有进出料记录已删除, 是否将基于进出料的库存材料余额清零?",
                         L"update tstuff set n_stock=0,f_sumprice=0,f_price=0",
                         L"已将库存材料记录的数量金额置零"});
    if (choice.customers) steps.push_back({{L"delete from tcustom"}, {}, {}, {}});
    return steps;
}

std::wstring JoinFolder(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path + L'\\' + std::wstring(name);
}

}  // namespace tavrin::app
