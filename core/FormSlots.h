#pragma once
// Parameter records through which the windows hand work and answers to each other.
#include <array>
#include <cstdint>
#include <string>

namespace tavrin::core {

enum SlotIndex : int16_t {
    SlotQueryBuilder = 0,   // AskSqlFrm
    SlotItemPicker = 1,     // AskSeleBoxFrm
    SlotBillEditor = 2,     // BillFrm
    SlotBillList = 3,       // BillMsFrm
    SlotCostEditor = 4,     // CostFrm
    SlotCostList = 5,       // CostMsFrm
    SlotCustomEditor = 6,   // CustomFrm
    SlotCustomList = 7,     // CustomMsFrm
    SlotCustomPicker = 8,   // CustomAsk
    SlotNotice = 9,         // SysRegFrm
    SlotUserEditor = 10,    // UserFrm
    SlotUserList = 11,      // UserMsFrm
    SlotStuffList = 12,     // WareHouseMsFrm
    SlotStuffEditor = 13,   // WareHouseFrm
    SlotCount = 14
};

enum FormMode : int32_t { ModeNew = 0, ModeEdit = 1, ModeView = 2 };

// The numbers are 32-bit: a record id, a kind or an extra value of a big
// ledger never wraps on its way between two windows.
struct FormSlot {
    int32_t Mode = 0;
    int32_t RecordId = 0;
    int32_t Extra = 0;
    int32_t Kind = 0;
    std::wstring Param;
    std::wstring ColumnSpec;
    std::wstring Result;
    std::wstring Caption;
    int32_t IsOpen = 0;  // -1 while that list page is the one on show
};

using FormSlotTable = std::array<FormSlot, SlotCount>;

FormSlotTable& FormSlots();

// Clears what a caller hands over; the caption and the open flag stay.
void ResetFormSlot(int index);
void ResetFormSlot(FormSlot& slot);

// The captions the main window shows for each record (records 0, 1 and 9 have none).
void SetFormSlotCaptions(FormSlotTable& slots);

}  // namespace tavrin::core
