#pragma once
// BillFrm: the order editor (FormSlots record 2). One order on the five pages
// of a hosted tab strip: the header ("基本信息"), the cutting and printing
// grids with their paper menus, the binding counters and the finished
// product. New orders show the next number of the order counter; "保存退出"
// writes the order, its rows and its customer's totals in one transaction;
// "导出" writes the work ticket of what the pages show.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orders/core/OrderValues.h"
#include "pages/EditorPieces.h"
#include "pages/EditorStrip.h"
#include "platform/controls/Controls.h"

namespace tavrin::orders {

class BillFrm : public controls::Form {
public:
    BillFrm();
    ~BillFrm() override;

    controls::TavrinForm* TavrinForm1 = nullptr;
    pages::EditorStrip TavrinFrmTab1;  // the five pages
    controls::TavrinMacButton* MacButton1 = nullptr;  // 保存退出
    controls::TavrinMacButton* MacButton2 = nullptr;  // 放弃退出
    controls::Label* capMemo = nullptr;
    controls::TavrinMenu* TavrinMenu1 = nullptr;
    controls::TavrinCalendar* TavrinCalendar1 = nullptr;
    controls::TavrinButton* BtnPrint = nullptr;
    controls::TavrinButton* BtnExport = nullptr;

    // 基本信息
    controls::TavrinText *txtBillNo = nullptr, *txtCorpName = nullptr, *txtName = nullptr;
    controls::TavrinText *txtBillDate = nullptr, *txtOutDate = nullptr;
    controls::TavrinText *txtPrice = nullptr, *txtCount = nullptr, *txtSumPrice = nullptr;
    controls::TavrinText *txtPrePay = nullptr, *txtPay = nullptr, *txtRecePay = nullptr;
    controls::TavrinText *txtCondition = nullptr, *txtBillMemo = nullptr;
    controls::TavrinButton* TavrinButton1 = nullptr;  // "...": pick a customer
    controls::TavrinButton* BtnCustomAsk = nullptr;   // view the customer
    controls::TavrinButton *btnBillDate = nullptr, *BtnOutDate = nullptr;
    controls::ControlArray<controls::TavrinOption> optFinish;  // 0 未结单, 1 已结单
    controls::Label *capAdder = nullptr, *capAddTime = nullptr, *capUpdator = nullptr, *capUpdateTime = nullptr;
    // 裁纸, 印刷
    controls::TavrinListA* TavrinListA1 = nullptr;
    controls::TavrinListA* TavrinListA2 = nullptr;
    controls::TavrinButton *btnCutAdd = nullptr, *btnCutDel = nullptr, *btnPrintAdd = nullptr, *btnPrintDel = nullptr;
    // 装订 (kBindCounters order), 成品
    std::vector<controls::TavrinText*> bindBoxes;
    controls::TavrinText* txtBindMemo = nullptr;
    controls::TavrinText *txtProductSize = nullptr, *txtProductDao = nullptr, *txtProductWorkCount = nullptr;
    controls::TavrinText *txtProductCount = nullptr, *txtProductMemo = nullptr;

    // One row index for both grids: the row either grid reported last.
    long CurrentRow = 0;
    // The printing grid's column clicked last.
    int32_t PrintColumn = 0;
    bool PaperKindOpen = false, PaperColorOpen = false;

    // What the pages show, and the pages filled from stored values.
    BillValues Values() const;
    void ShowValues(const BillValues& v);

    // Handlers, as the controls run them (and tests drive them).
    void SaveRecord_Click();
    void CancelEdit_Click();
    // The total and the receivable after the price or the count changed;
    // the receivable alone after the deposit or the payment changed.
    void RecalcAmounts();
    void RecalcReceivable();
    void PickCustomer_Click();
    void ViewCustomer_Click();
    void DateButton_Click(controls::TavrinText& box, controls::TavrinButton& button, bool firstOfYear);
    void Grid_CellClick(controls::TavrinListA& grid, int16_t x, int16_t y, int16_t column);
    void Grid_GridClick(controls::TavrinListA& grid);
    void TavrinMenu1_MenuClick(const std::wstring& menuKey, const std::wstring& caption);
    void AddGridRow(controls::TavrinListA& grid);
    // 删除 under a grid: the ticked rows leave it.
    void DeleteGridRows(controls::TavrinListA& grid);
    void ExportWorkTicket();

    // Where the strip has put a page's control (twips within the strip).
    double PlacedLeft(const controls::Control& c) const { return TavrinFrmTab1.LeftOf(c); }
    double PlacedTop(const controls::Control& c) const { return TavrinFrmTab1.TopOf(c); }

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;

private:
    controls::TavrinText& Box(const std::wstring& name, double left, double top, double width, double height,
                              const std::wstring& ruleA, const std::wstring& icon = {}, int page = 0);
    controls::Label& PageLabel(const std::wstring& text, double left, double top, double width, int page = 0,
                             UINT align = DT_RIGHT);
    controls::TavrinButton& Button(const std::wstring& name, const std::wstring& caption, double left, double top,
                                   double width, int page = 0);
    void CreateStrip();
    void InitGrids();
    void InitNewBill();
    void InitPaperMenus();
    void LoadRecord();
    void ClosePaperMenu(bool& flag, const wchar_t* key);

    std::vector<controls::Control*> onStrip_;  // everything the strip holds, by page
    pages::DateCalendar calendar_;
    // What an edited order showed right after loading; an unchanged save writes nothing.
    std::optional<BillValues> loaded_;
    // Off while stored values fill the boxes: only the user's edits recompute the amounts.
    bool recalculate_ = true;
};

}  // namespace tavrin::orders
