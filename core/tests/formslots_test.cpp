/*
 * Checks the shared form-slot table. SetFormSlotCaptions fills fixed captions by slot index, and
 * ResetFormSlot clears a slot's working fields while its caption stays. The index overload changes
 * only the named slot and ignores an index out of range.
 */
#include <gtest/gtest.h>

#include "core/FormSlots.h"

using namespace tavrin::core;

TEST(FormSlots, CaptionsAndReset) {
    FormSlotTable slots{};
    SetFormSlotCaptions(slots);
    // Slots 0, 1 and 9 have no caption.
    const wchar_t* want[SlotCount] = {L"", L"", L"订单记录", L"订单管理", L"耗材进出记录", L"耗材进出管理", L"客户记录",
                                      L"客户管理", L"客户列表查询", L"", L"帐户记录", L"帐户管理", L"库存耗材管理",
                                      L"库存耗材记录"};
    for (int i = 0; i < SlotCount; ++i) EXPECT_EQ(slots[i].Caption, want[i]) << "record " << i;

    FormSlot& s = slots[SlotStuffEditor];
    s = FormSlot{2, 17, 3, -1, L"p", L"c", L"r", s.Caption, -1};
    ResetFormSlot(s);
    EXPECT_EQ(s.Mode, 0);
    EXPECT_EQ(s.RecordId, -1);
    EXPECT_EQ(s.Extra, -1);
    EXPECT_EQ(s.Kind, 0);
    EXPECT_TRUE(s.Param.empty());
    EXPECT_TRUE(s.ColumnSpec.empty());
    EXPECT_TRUE(s.Result.empty());
    EXPECT_EQ(s.Caption, L"库存耗材记录");
    EXPECT_EQ(s.IsOpen, -1);
}

TEST(FormSlots, ResetByIndexTouchesOnlyThatRecord) {
    auto& slots = FormSlots();
    slots[SlotUserList].Param = L"keep";
    slots[SlotStuffEditor].Param = L"drop";
    ResetFormSlot(SlotStuffEditor);
    ResetFormSlot(int16_t{99});  // out of range: nothing happens
    EXPECT_EQ(slots[SlotUserList].Param, L"keep");
    EXPECT_TRUE(slots[SlotStuffEditor].Param.empty());
}
