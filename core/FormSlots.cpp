/*
 * Keeps one table of slot records for the whole run, with helpers that clear a slot and fill in
 * the captions.
 */
#include "core/FormSlots.h"

namespace tavrin::core {

FormSlotTable& FormSlots() {
    // Built on the first call and shared by every later caller.
    static FormSlotTable slots{};
    return slots;
}

void ResetFormSlot(FormSlot& slot) {
    slot.Mode = ModeNew;
    // A cleared slot reads -1 here, unlike the 0 that a never-used slot starts with.
    slot.RecordId = -1;
    slot.Extra = -1;
    slot.Kind = 0;
    slot.Param.clear();
    slot.ColumnSpec.clear();
    slot.Result.clear();
}

void ResetFormSlot(int index) {
    // An index outside 0 to 13 is ignored.
    if (index >= 0 && index < SlotCount) ResetFormSlot(FormSlots()[index]);
}

void SetFormSlotCaptions(FormSlotTable& slots) {
    static const struct { SlotIndex index; const wchar_t* caption; } kCaptions[] = {
        {SlotBillEditor, L"订单记录"},     {SlotBillList, L"订单管理"},
        {SlotCostEditor, L"耗材进出记录"}, {SlotCostList, L"耗材进出管理"},
        {SlotCustomEditor, L"客户记录"},   {SlotCustomList, L"客户管理"},
        {SlotCustomPicker, L"客户列表查询"}, {SlotUserEditor, L"帐户记录"},
        {SlotUserList, L"帐户管理"},       {SlotStuffList, L"库存耗材管理"},
        {SlotStuffEditor, L"库存耗材记录"},
    };
    for (const auto& c : kCaptions) slots[c.index].Caption = c.caption;
}

}  // namespace tavrin::core
