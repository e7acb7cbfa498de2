#pragma once
// What the order editor holds, as texts: the header page, the binding
// counters, the finished product and the two grids. The save, the load and
// the work ticket all work on this one picture of the window, so each of them
// can run (and be tested) without the window.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::orders {

// The header page ("基本信息"), box texts exactly as typed.
struct BillHeader {
    std::wstring billNo;     // txtBillNo: generated or loaded, never typed
    std::wstring corp;       // txtCorpName
    std::wstring name;       // txtName (product)
    std::wstring price;      // txtPrice
    std::wstring count;      // txtCount
    std::wstring sumPrice;   // txtSumPrice
    std::wstring prePay;     // txtPrePay (deposit)
    std::wstring pay;        // txtPay
    std::wstring recePay;    // txtRecePay (receivable)
    std::wstring billDate;   // txtBillDate
    std::wstring outDate;    // txtOutDate
    std::wstring condition;  // txtCondition
    std::wstring memo;       // txtBillMemo
    bool settled = false;    // optFinish(1) "已结单"
    // The four captions: who added and last saved the order, and when.
    std::wstring adder, addTime, updator, updateTime;
    bool operator==(const BillHeader&) const = default;
};

// One counter of the binding page: its table column, its box and its word.
struct BindCounter {
    std::wstring_view column;
    std::wstring_view box;
    std::wstring_view word;
};
inline constexpr size_t kBindCounterCount = 18;
// In the table's column order; the first (撞) decides whether the row is kept.
inline constexpr std::array<BindCounter, kBindCounterCount> kBindCounters{{
    {L"n_zhuang", L"txtBindZhuang", L"撞"},
    {L"n_ding", L"txtBindDing", L"钉"},
    {L"n_xinfeng", L"txtBindXinFeng", L"信封"},
    {L"n_shu", L"txtBindShu", L"数"},
    {L"n_hupi", L"txtBindHuPi", L"糊皮"},
    {L"n_dangandai", L"txtBindDanganDai", L"档案袋"},
    {L"n_tao", L"txtBindTao", L"套"},
    {L"n_biao", L"txtBindBiao", L"裱"},
    {L"n_shoutidai", L"txtBindShouTiDai", L"手提袋"},
    {L"n_zheye", L"txtBindZheYe", L"折页"},
    {L"n_dakong", L"txtBindDaKong", L"打孔"},
    {L"n_shuansheng", L"txtBindShuanSheng", L"拴绳"},
    {L"n_peiye", L"txtBindPeiye", L"配页"},
    {L"n_suoxian", L"txtBindSuoXian", L"锁线"},
    {L"n_koudao", L"txtBindKouDao", L"扣刀"},
    {L"n_nianye", L"txtBindNianYe", L"粘页"},
    {L"n_ge", L"txtBindGe", L"割"},
    {L"n_fumo", L"txtBindFuMo", L"覆膜"},
}};

struct BindValues {
    std::array<std::wstring, kBindCounterCount> counters;  // kBindCounters order
    std::wstring memo;
    bool operator==(const BindValues&) const = default;
};

// The finished-product page ("成品").
struct ProductValues {
    std::wstring size, dao, workCount, count, memo;
    bool operator==(const ProductValues&) const = default;
};

// Grid rows as the grids hold them: cells from column 1 on, the hidden id
// cell last. A row may be shorter than the grid (missing cells read empty).
using GridRow = std::vector<std::wstring>;
using GridRows = std::vector<GridRow>;

// Cell `column` (1-based, as the grid counts) of a row; empty when missing.
inline const std::wstring& CellOf(const GridRow& row, size_t column) {
    static const std::wstring empty;
    return column >= 1 && column <= row.size() ? row[column - 1] : empty;
}

struct BillValues {
    int64_t recordId = 0;  // tbill.id1 of a loaded order; an edit writes that row
    BillHeader header;
    BindValues bind;
    ProductValues product;
    GridRows cuts;    // TavrinListA1: 纸张种类, 张纸格式, 数量(大张), 加放(张), 备注, id
    GridRows prints;  // TavrinListA2: 联, 纸, 色, 码(线), 数量(转), 备注, id
    bool operator==(const BillValues&) const = default;
};

// The grids' set-up.
inline constexpr int kCutColumnCount = 7;
inline constexpr std::wstring_view kCutCaptions = L"ID,纸张种类,张纸格式,数量(大张),加放(张),备注,id";
inline constexpr std::wstring_view kCutWidths = L"30,60,100,80,80,150,0";
inline constexpr std::wstring_view kCutAligns = L"2,0,0,2,2,0,0";
inline constexpr int kPrintColumnCount = 8;
inline constexpr std::wstring_view kPrintCaptions = L"ID,联,纸,色,码(线),数量(转),备注,id";
inline constexpr std::wstring_view kPrintWidths = L"30,40,60,60,80,80,150,0";
inline constexpr std::wstring_view kPrintAligns = L"2,2,0,0,2,2,0,0";

}  // namespace tavrin::orders
