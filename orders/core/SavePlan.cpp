#include "orders/core/SavePlan.h"

#include <limits>
#include <utility>

#include "common/text/Trim.h"
#include "core/Dates.h"
#include "platform/controls/core/TextUtil.h"

namespace tavrin::orders {
namespace {

constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();

BoundValue Text(const std::wstring& t) { return BoundValue::Text(t); }
BoundValue Real(double d) { return BoundValue::Real(d); }

// Collects the counts of a plan, each read as the user typed it; the first
// that is no whole 32-bit number names the refusal ("10.5" would otherwise be
// stored as 10, "abc" as 0).
class Counts {
public:
    explicit Counts(const NumberFormat& fmt, std::wstring& refusal) : fmt_(fmt), refusal_(refusal) {}
    BoundValue operator()(const std::wstring& text, const std::wstring& where) {
        const core::CountReading count = core::ReadCount(text, fmt_);
        if (!count.whole() && refusal_.empty())
            refusal_ = where + core::CountRefusalText(count.kind) + L", 订单未保存.";
        return BoundValue::Integer(count.value);
    }

private:
    const NumberFormat& fmt_;
    std::wstring& refusal_;
};

// Collects the amounts a clerk types, each read as its box holds it; the
// first that is no number names the refusal ("1,5" would otherwise be stored
// as 15, "abc" as 0).
class Money {
public:
    Money(const NumberFormat& fmt, std::wstring& refusal) : fmt_(fmt), refusal_(refusal) {}
    BoundValue operator()(const std::wstring& text, const std::wstring& where) {
        const core::AmountReading amount = core::ReadAmount(text, fmt_);
        if (!amount.ok() && refusal_.empty())
            refusal_ = where + core::AmountRefusalText(amount.kind) + L", 订单未保存.";
        return Real(amount.value);
    }

private:
    NumberFormat fmt_;
    std::wstring& refusal_;
};

// The order's dates, each stored as a real date (padded) or empty; the first
// that is neither names the refusal (a text that is no date is never found
// by a date range).
class Dates {
public:
    explicit Dates(std::wstring& refusal) : refusal_(refusal) {}
    BoundValue operator()(const std::wstring& text, const std::wstring& where) {
        const std::optional<std::wstring> date = core::StoredDate(text);
        if (!date && refusal_.empty()) refusal_ = where + core::DateRefusalText() + L", 订单未保存.";
        return Text(date.value_or(text));
    }

private:
    std::wstring& refusal_;
};

// The header's amounts and the boxes they come from, for a refusal.
constexpr std::pair<std::wstring_view, std::wstring_view> kAmountBoxes[] = {
    {L"f_price", L"「￥单价」"}, {L"f_sumprice", L"「∑￥总价」"}, {L"f_precash", L"「￥订金」"},
    {L"f_pay", L"「￥付款」"},   {L"f_recepay", L"「￥应收款」"},
};

const ColumnValue* FindColumn(const RowValues& row, std::wstring_view column) {
    for (const ColumnValue& c : row)
        if (c.column == column) return &c;
    return nullptr;
}

void AddSteps(std::vector<CustomerChange>& changes, const std::wstring& name, ShareStep step) {
    for (CustomerChange& c : changes) {
        if (c.name == name) {
            c.steps.push_back(step);
            return;
        }
    }
    changes.push_back({name, {step}});
}

}  // namespace

std::wstring CustomerName(const BillHeader& header) {
    return std::wstring(text::Trim(header.corp, text::kTypedBlanks));
}

SavePlan PlanSave(const BillValues& v, const NumberFormat& countFormat) {
    SavePlan p;
    Counts count(countFormat, p.refusal);
    Money money(core::AmountBoxFormat(countFormat), p.refusal);
    Dates date(p.refusal);
    const BillHeader& h = v.header;
    p.corp = CustomerName(h);
    p.header = {
        {L"s_corp", Text(p.corp)},
        {L"s_cargoname", Text(h.name)},
        {L"f_price", money(h.price, L"「￥单价」")},
        {L"n_count", count(h.count, L"「Ω数量」")},
        {L"f_sumprice", Real(core::ParseDouble(h.sumPrice))},
        {L"f_precash", money(h.prePay, L"「￥订金」")},
        {L"f_pay", money(h.pay, L"「￥付款」")},
        {L"f_recepay", Real(core::ParseDouble(h.recePay))},
        {L"s_billtime", date(h.billDate, L"「下单日期」")},
        {L"s_outtime", date(h.outDate, L"「付货日期」")},
        {L"n_ynfinish", BoundValue::Integer(h.settled ? 1 : 0)},
        {L"s_condition", Text(h.condition)},
        {L"s_memo", Text(h.memo)},
    };
    p.share = {!h.settled, core::ParseDouble(h.sumPrice), core::ParseDouble(h.recePay)};
    // Cents stay exact only within the amounts' range; the sums they go into
    // are judged where the store adds them.
    for (const auto& [column, where] : kAmountBoxes) {
        const ColumnValue* amount = FindColumn(p.header, column);
        if (amount && !core::AmountInRange(amount->value.real) && p.refusal.empty())
            p.refusal = std::wstring(where) + core::AmountRangeText() + L", 订单未保存.";
    }

    if (!v.bind.counters[0].empty()) {
        RowValues row;
        for (size_t i = 0; i < kBindCounterCount; ++i)
            row.push_back({kBindCounters[i].column,
                           count(v.bind.counters[i], L"装订「" + std::wstring(kBindCounters[i].word) + L"」")});
        row.push_back({L"s_memo", Text(v.bind.memo)});
        p.bind = std::move(row);
    }

    // The size decides untrimmed; a size of blanks is stored empty.
    if (!v.product.size.empty()) {
        p.product = RowValues{
            {L"s_size", Text(std::wstring(text::Trim(v.product.size, text::kTypedBlanks)))},
            {L"n_dao", count(v.product.dao, L"成品「刀数」")},
            {L"n_workcount", count(v.product.workCount, L"成品「工作量」")},
            {L"n_count", count(v.product.count, L"成品「成品数量」")},
            {L"s_memo", Text(v.product.memo)},
        };
    }

    for (size_t r = 0; r < v.cuts.size(); ++r) {
        const GridRow& row = v.cuts[r];
        if (CellOf(row, 1).empty()) continue;  // no paper kind: not a cutting row
        p.cuts.push_back({
            {L"s_kinds", Text(CellOf(row, 1))},
            {L"s_size", Text(CellOf(row, 2))},
            {L"n_count", count(CellOf(row, 3), CellPlace(OrderGrid::Cut, r, 3))},
            {L"n_addcount", count(CellOf(row, 4), CellPlace(OrderGrid::Cut, r, 4))},
            {L"s_memo", Text(CellOf(row, 5))},
        });
    }
    for (size_t r = 0; r < v.prints.size(); ++r) {
        const GridRow& row = v.prints[r];
        if (CellOf(row, 2).empty()) continue;  // no paper: not a printing row
        p.prints.push_back({
            {L"n_unit", count(CellOf(row, 1), CellPlace(OrderGrid::Print, r, 1))},
            {L"s_paper", Text(CellOf(row, 2))},
            {L"s_color", Text(CellOf(row, 3))},
            {L"s_size", Text(CellOf(row, 4))},
            {L"n_count", count(CellOf(row, 5), CellPlace(OrderGrid::Print, r, 5))},
            {L"s_memo", Text(CellOf(row, 6))},
        });
    }
    return p;
}

std::wstring CellPlace(OrderGrid grid, size_t row, size_t column) {
    const bool cut = grid == OrderGrid::Cut;
    const std::vector<std::wstring> captions = controls::Split(cut ? kCutCaptions : kPrintCaptions, L',');
    return std::wstring(cut ? L"裁纸" : L"印刷") + L"第 " + std::to_wstring(row + 1) + L" 行「" +
           (column < captions.size() ? captions[column] : std::wstring()) + L"」";
}

std::vector<CustomerChange> ChangesForNew(const std::wstring& corp, const Share& share) {
    return {{corp, {{+1, share}}}};
}

std::vector<CustomerChange> ChangesForEdit(const std::wstring& storedCorp, const Share& stored,
                                           const std::wstring& corp, const Share& edited) {
    std::vector<CustomerChange> changes;
    AddSteps(changes, storedCorp, {-1, stored});
    AddSteps(changes, corp, {+1, edited});
    return changes;
}

std::vector<CustomerChange> ChangesForDelete(const std::vector<StoredShare>& deleted) {
    std::vector<CustomerChange> changes;
    for (const StoredShare& d : deleted) AddSteps(changes, d.corp, {-1, d.share});
    return changes;
}

int64_t NextBillNo(std::optional<int64_t> counter, std::optional<int64_t> largestStored) {
    const bool counts = largestStored && *largestStored >= 0 && *largestStored <= kLastBillNo;
    const int64_t pastLargest = counts ? *largestStored + 1 : 1;
    // A counter no order number could have come from (an older or hand-mended
    // file) is as good as none: the stored numbers say where numbering goes on.
    const bool usable = counter && *counter >= 1 && *counter <= kMax32;
    return usable && *counter >= pastLargest ? *counter : pastLargest;
}

NumberClaim ClaimBillNo(int64_t stored) {
    NumberClaim c;
    if (stored > kLastBillNo || stored < kMin32) {
        c.refusal = L"订单编号已达上限 (" + std::to_wstring(kLastBillNo) + L"), 不能再增加订单.";
        return c;
    }
    c.number = static_cast<int32_t>(stored);
    c.next = static_cast<int32_t>(stored + 1);
    return c;
}

bool IsBillNoText(std::wstring_view text) {
    if (text.empty()) return false;
    for (wchar_t ch : text)
        if (ch < L'0' || ch > L'9') return false;
    return true;
}

std::wstring SettledMark(int64_t ynfinish) { return ynfinish != 0 ? L"√" : L"×"; }

}  // namespace tavrin::orders
