/*
 * Holds the schema as static arrays of column names, one per table, gathered into a table of
 * name-and-span pairs that DatabaseTables hands out unchanged. MissingColumn and UnlistedColumn
 * compare that list with the column names read from a file, one in each direction. Both use a
 * letter-case-blind match and stop at the first mismatch they meet.
 */
#include "core/DatabaseSchema.h"

#include <algorithm>
#include <cwctype>

namespace tavrin::core {

namespace {

// Each array lists one table's columns in the order MissingColumn walks them, so a column added
// here is reported as missing from any file that lacks it.
const wchar_t* const kBill[] = {L"id1",        L"s_no",       L"s_corp",     L"s_cargoname", L"f_price",
                                L"n_count",    L"f_sumprice", L"f_precash",  L"f_pay",       L"f_recepay",
                                L"s_billtime", L"s_outtime",  L"n_ynfinish", L"s_condition", L"s_memo",
                                L"s_adder",    L"s_addtime",  L"s_updator",  L"s_updatetime"};
const wchar_t* const kCut[] = {L"id1", L"s_billno", L"s_kinds", L"s_size", L"n_count", L"n_addcount", L"s_memo"};
const wchar_t* const kPrint[] = {L"id1",     L"s_billno", L"n_unit",  L"s_paper",
                                 L"s_color", L"s_size",   L"n_count", L"s_memo"};
const wchar_t* const kBind[] = {L"id1",      L"s_billno",     L"n_zhuang", L"n_ding",    L"n_xinfeng",   L"n_shu",
                                L"n_hupi",   L"n_dangandai",  L"n_tao",    L"n_biao",    L"n_shoutidai", L"n_zheye",
                                L"n_dakong", L"n_shuansheng", L"n_peiye",  L"n_suoxian", L"n_koudao",    L"n_nianye",
                                L"n_ge",     L"n_fumo",       L"s_memo"};
const wchar_t* const kProduct[] = {L"id1", L"s_billno", L"s_size", L"n_dao", L"n_workcount", L"n_count", L"s_memo"};
const wchar_t* const kAutoId[] = {L"stname", L"id"};
const wchar_t* const kCustom[] = {L"id1",           L"s_name",     L"s_account",   L"s_contactname", L"s_tel",
                                  L"s_fax",         L"s_address",  L"s_memo",      L"s_addtime",     L"n_billcount",
                                  L"n_nobillcount", L"f_sumprice", L"f_nosumprice"};
const wchar_t* const kStuff[] = {L"id1",        L"s_name", L"s_type",  L"f_price",  L"n_stock",
                                 L"f_sumprice", L"s_memo", L"s_adder", L"s_addtime"};
const wchar_t* const kCost[] = {L"id1",     L"s_billno",   L"s_name",     L"n_type", L"f_price",
                                L"n_count", L"f_sumprice", L"s_supplier", L"s_man",  L"s_date",
                                L"s_memo",  L"s_adder",    L"s_addtime"};
const wchar_t* const kOperator[] = {L"id1",   L"s_name",     L"s_password", L"s_realname", L"s_gendar",
                                    L"s_tel", L"n_logcount", L"s_addtime",  L"s_memo"};
const wchar_t* const kSet[] = {L"keyword", L"memo1"};

// Each entry's span takes its length from its array, so adding a name to an array needs no count
// changed here; DatabaseTables returns the eleven tables in this order.
const SchemaTable kTables[] = {
    {L"tbill", kBill},       {L"tcut", kCut},           {L"tprint", kPrint},   {L"tbind", kBind},
    {L"tproduct", kProduct}, {L"tAutoId", kAutoId},     {L"tcustom", kCustom}, {L"tstuff", kStuff},
    {L"tcost", kCost},       {L"toperator", kOperator}, {L"tset", kSet},
};

const wchar_t* const kSettingKeywords[] = {L"LogType", L"AdminPass", L"PaperType", L"PaperColor"};

// Compares one wide character at a time after towlower, so "S_Name" matches "s_name". Passing both
// ends to std::equal makes names of different lengths unequal: "s_memo" against "s_memo1" is
// false, and the shorter name is never read past its end.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

std::span<const SchemaTable> DatabaseTables() { return kTables; }

std::span<const wchar_t* const> SettingKeywords() { return kSettingKeywords; }

std::wstring MissingColumn(const SchemaTable& table, const std::vector<std::wstring>& present) {
    // Walks the listed columns in their own order, so the earliest listed absentee is the one
    // reported. An empty `present` gives the table's first column, and duplicates in `present`
    // change nothing.
    for (const wchar_t* column : table.columns) {
        if (std::none_of(present.begin(), present.end(), [&](const std::wstring& p) { return SameName(p, column); }))
            return column;
    }
    return {};
}

std::wstring UnlistedColumn(const SchemaTable& table, const std::vector<std::wstring>& present) {
    // Walks the file's names in the file's order instead; an empty `present` gives empty, the same
    // answer as a file with no extra column.
    for (const std::wstring& column : present) {
        if (std::none_of(table.columns.begin(), table.columns.end(),
                         [&](const wchar_t* c) { return SameName(c, column); }))
            return column;
    }
    return {};
}

}  // namespace tavrin::core
