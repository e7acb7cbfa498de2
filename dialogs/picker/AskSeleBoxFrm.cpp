/*
 * Shows a modal list of rows from one of the program's pick statements and hands back the first
 * column of the row the user chooses. Everything passes through one shared form slot. The caller
 * fills Param, ColumnSpec and the picture numbers. Form_Load builds the frame, the view menu and
 * the columns, then runs the statement only when it matches a program pick list. Every way out
 * goes through Finish, which writes Result and unloads. LastClickedPos follows clicks and arrow
 * keys, and firstValues_ keeps each row's first value by list position.
 */
#include "dialogs/picker/AskSeleBoxFrm.h"

#include "core/Connection.h"
#include "core/FormSlots.h"
#include "core/ModuleState.h"
#include "dialogs/common/DialogFrame.h"
#include "platform/datalib/db.h"

namespace tavrin::dialogs {

using namespace tavrin::controls;
using core::FormSlots;

namespace {

core::FormSlot& Slot() { return FormSlots()[core::SlotItemPicker]; }

}  // namespace

AskSeleBoxFrm::AskSeleBoxFrm() : Form(L"AskSeleBoxFrm") {
    SetDesignSize(7230, 5100);
    showInTaskbar = false;
}

void AskSeleBoxFrm::Design() {
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 390);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = std::wstring(core::kProgramTitle) + L"-项目选取";
    TavrinForm1->maxenabled = false;
    TavrinForm1->canresize = false;
    TavrinForm1->bsimple = true;
    TavrinForm1->CloseClick = [this] { Close_Click(); };
    TavrinForm1->ToolBarButtonClick = [](int index, int, double&, double&) {
        if (index == 3) DialogNotice(L" 查询生成器", 0);
    };

    Label1 = &Add<Label>(L"Label1", 75, 465, 6000, 300);
    Label1->foreColor = theme::AccentDark;

    btnMore = &Add<TavrinButton>(L"btnMore", 6225, 420, 855, 330);
    btnMore->Caption(L"查看");
    btnMore->Click = [this] { More_Click(); };

    MenuSys = &Add<TavrinMenu>(L"MenuSys", 0, 435, 15, 15);
    MenuSys->MenuClick = [this](const std::wstring&, const std::wstring&, const std::wstring& key) { Menu_Click(key); };

    TavrinListView1 = &Add<HostedListView>(L"TavrinListView1", 75, 840, 7080, 3510);
    TavrinListView1->Create(core::Module().AppPath, false);
    TavrinListView1->Click = [this](long id) { List_Click(id); };
    TavrinListView1->DblClick = [this](long id) { List_DblClick(id); };
    TavrinListView1->KeyDown = [this](int16_t, int16_t) { List_KeyDown(); };

    BtnEnter = &Add<TavrinMacButton>(L"BtnEnter", 4920, 4530, 1095, 345);
    BtnEnter->Caption(L"确定");
    BtnEnter->Click = [this] { Enter_Click(); };
    BtnCancel = &Add<TavrinMacButton>(L"BtnCancel", 6060, 4530, 1095, 345);
    BtnCancel->Caption(L"退出");
    BtnCancel->Click = [this] { Cancel_Click(); };
    // Enter and Esc act as 确定 and 退出, so Enter hands back the highlighted row and Esc hands back
    // nothing.
    DefaultButton = BtnEnter;
    CancelButton = BtnCancel;
}

void AskSeleBoxFrm::Form_Load() {
    // The same form instance can be shown again, so a position left from an earlier showing must
    // not reach this showing's 确定.
    LastClickedPos = -1;
    firstValues_.clear();
    AttachPickerFrame();
    InitViewMenu();
    if (!TavrinListView1->Created()) {
        DialogNotice(L"列表控件 TavrinListCtl.ocx 无法加载, 项目列表不能显示.", 3);
        return;
    }
    // InitPickerList must run first: it sets LastColumnIndex, which LoadPickerRows uses to decide
    // how many fields each row reads.
    InitPickerList();
    LoadPickerRows();
}

void AskSeleBoxFrm::Form_Resize() {
    if (Minimized()) return;
    ArrangePicker();
}

void AskSeleBoxFrm::AttachPickerFrame() {
    AttachDialogFrame(*TavrinForm1, *this);
}

void AskSeleBoxFrm::InitViewMenu() {
    MenuSys->SetCheckBitmap(LoadPicture(core::Module().AppPath + L"skin\\menu\\check.bmp"), 1, 4);
    // The keys must stay spelled as ViewOfMenuKey expects, "Ditail" included, or the item does
    // nothing.
    TavrinMenuItems& items = MenuSys->Menus().Add(std::wstring(kViewMenu)).Items();
    items.Add(0, L"图标查看", 0, 0, 0, 0, 0, L"Large");
    items.Add(0, L"列表查看", 0, 0, 0, 0, 0, L"List");
    items.Add(0, L"详细查看", 0, 0, 0, 0, 0, L"Ditail");
}

void AskSeleBoxFrm::InitPickerList() {
    const std::vector<PickColumn> columns = ParseColumnSpec(Slot().ColumnSpec);
    TavrinListView1->SetHeader(L"", false);
    TavrinListView1->SetTipVisible(false);
    TavrinListView1->SetBarBackHotHeigt(37);
    for (const PickColumn& c : columns) TavrinListView1->SetTitle(c.caption, c.width);
    // Without a column spec the rows show their first value under an untitled column.
    if (columns.empty()) TavrinListView1->SetTitle(L"", 100);
    // For the customer spec "单位名/100,电话/100" this is 1; with no spec it is -1, so LoadPickerRows
    // lists the first value alone.
    LastColumnIndex = static_cast<int>(columns.size()) - 1;
    TavrinListView1->SetCellSize(54, 54, 24, 24);
    // Pictures are loaded in file order, so the slot's RecordId and Extra pick them by number, 1
    // being the first file.
    for (const std::wstring& file : PickerPictureFiles()) TavrinListView1->SetBitIco(core::Module().AppPath + file);
    TavrinListView1->Start();
}

void AskSeleBoxFrm::LoadPickerRows() {
    const std::wstring& param = Slot().Param;
    // A blank statement gives an empty list without a message; anything else must match a program
    // pick list exactly, after trimming, to be run.
    if (!IsEmptyPick(param)) {
        // Only the program's own pick lists run: the slot is a text any caller can fill.
        const std::optional<std::wstring> sql = ProgramPickStatement(param);
        auto rs = db::NewRecordset(core::Builder().Get());
        HRESULT hr = E_INVALIDARG;
        if (sql) hr = db::Open(rs.Get(), *sql, core::DbConnection().Get(), {}, true);
        if (!sql) {
            DialogNotice(L"项目列表的查询语句不是本程序提供的, 未执行.", 3);
        } else if (FAILED(hr)) {
            DialogNotice(L"项目列表读取失败: " + db::ErrorText(hr), 3);
        } else {
            // count is 0 when no columns were given; the loop then still reads one field, so each
            // row has a first value.
            const size_t count = static_cast<size_t>(LastColumnIndex + 1);
            const std::wstring pic0 = std::to_wstring(Slot().RecordId), pic1 = std::to_wstring(Slot().Extra);
            for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
                std::vector<std::wstring> values;
                for (size_t i = 0; i < std::max<size_t>(count, 1); ++i)
                    values.push_back(db::GetText(rs.Get(), db::Var(static_cast<int>(i))));
                const long pos = TavrinListView1->AddItem(PickRowText(values, count), pic0, pic1);
                // Keeping the first value by position lets a value such as "大,小纸品" come back
                // whole, where cutting the row text "大,小纸品,02088881" at its first comma would give
                // "大".
                if (pos > -1) firstValues_[pos] = values.front();
            }
        }
    }
    // Display runs on every path, so a refused or failed statement still shows an empty list.
    TavrinListView1->Display();
}

void AskSeleBoxFrm::ArrangePicker() {
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // Below 100 by 200 pixels the form is only enlarged, and the layout is left for a later call.
    if (Width() < 100 * tx) {
        Width(100 * tx);
        return;
    }
    if (Height() < 200 * ty) {
        Height(200 * ty);
        return;
    }
    // The frame is widened and laid out first because its resulting height places the list and
    // btnMore.
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    const double frameH = TavrinForm1->Height();
    // The list keeps 5 pixels on each side, starts 30 pixels below the frame and leaves 80 pixels
    // at the bottom for the buttons.
    TavrinListView1->Move(5 * tx, frameH + 30 * ty, Width() - 10 * tx, Height() - frameH - 80 * ty);
    btnMore->Top(frameH + 2 * ty);
    btnMore->Left(Width() - btnMore->Width() - 10 * tx);
}

std::wstring AskSeleBoxFrm::ChosenValue(long position) {
    if (position < 0) return {};
    auto it = firstValues_.find(position);
    if (it != firstValues_.end()) return it->second;
    // Positions not in the map fall back to the item text cut at its first comma; the text "-1"
    // counts as no item.
    const std::wstring text = TavrinListView1->GetItemData(position);
    return text == L"-1" ? std::wstring() : FirstField(text);
}

void AskSeleBoxFrm::List_Click(long id) {
    // A click on empty space arrives as -1, which clears both the choice and the label; otherwise
    // the label shows the whole row text.
    LastClickedPos = id;
    Label1->Caption(id > -1 ? TavrinListView1->GetItemData(id) : std::wstring());
}

void AskSeleBoxFrm::List_KeyDown() {
    // The keys move the selection without a click: what 确定 hands back follows it.
    List_Click(TavrinListView1->SelectedItem());
}

void AskSeleBoxFrm::List_DblClick(long id) {
    // A double click on empty space does nothing and leaves the dialog open.
    if (id > -1) Finish(ChosenValue(id), true);
}

void AskSeleBoxFrm::Enter_Click() {
    // With nothing chosen the list is left as it is; every other exit clears it.
    if (LastClickedPos > -1) Finish(ChosenValue(LastClickedPos), true);
    else Finish(L"", false);
}

void AskSeleBoxFrm::Cancel_Click() { Finish(L"", true); }

void AskSeleBoxFrm::Close_Click() { Finish(L"", true); }

void AskSeleBoxFrm::More_Click() {
    const double x = btnMore->Left() + 1, y = btnMore->Top() + 1 + btnMore->Height();
    MenuSys->ShowPopup(std::wstring(kViewMenu), std::to_wstring(static_cast<long long>(x)),
                       std::to_wstring(static_cast<long long>(y)));
}

void AskSeleBoxFrm::Menu_Click(const std::wstring& itemKey) {
    switch (ViewOfMenuKey(itemKey)) {
        case PickView::LargeIcons:
            TavrinListView1->SetCellSize(54, 54, 24, 24);
            TavrinListView1->ChangeStyle(ListIcons);
            break;
        case PickView::List:
            TavrinListView1->ChangeStyle(ListList);
            break;
        case PickView::Details:
            TavrinListView1->ChangeStyle(ListDetails);
            break;
        case PickView::None:
            break;
    }
}

void AskSeleBoxFrm::Finish(const std::wstring& result, bool clearList) {
    // Result is written before Unload so the code after ShowModal reads it.
    Slot().Result = result;
    if (clearList) TavrinListView1->DeleteAll();
    firstValues_.clear();
    Unload();
}

std::wstring PickItem(const PickList& list) {
    core::FormSlot& slot = Slot();
    slot.Param = std::wstring(list.select);
    slot.ColumnSpec = std::wstring(list.columns);
    slot.Mode = kPickMode;
    slot.RecordId = kPickRowPicture;
    slot.Extra = kPickChosenPicture;
    Instance<AskSeleBoxFrm>().ShowModal();
    return slot.Result;
}

}  // namespace tavrin::dialogs
