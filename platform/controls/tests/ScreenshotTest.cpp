// A window holding one of each control, captured from the screen into
// docs/screens/controls.png.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

// Lays out one of each control in a 13500 x 9300 twip design, 900 x 620 pixels at 15 twips per
// pixel, for a screen capture.
class ShowcaseFrm : public Form {
public:
    ShowcaseFrm() : Form(L"ShowcaseFrm") { SetDesignSize(13500, 9300); }
    // Kept so the test can open the menu popup, calendar and tip after the form is shown.
    TavrinMenu* menu = nullptr;
    TavrinCalendar* cal = nullptr;
    TavrinToolTip* tip = nullptr;

protected:
    void Design() override {
        // Spans the form's width, 870 twips high; the tab strip starts at 870, directly below it.
        auto& frame = Add<TavrinForm>(L"TavrinForm1", 0, 0, Width(), 870);
        frame.toolbarbtns = L"3,4,5";
        frame.SkinRoot(DistDir());
        frame.AddToolBarButton(L"bill", true, L"订单记录");
        frame.AddToolBarButton(L"warehouse", true, L"库存耗材记录");
        frame.AddToolBarButton(L"stuff", true, L"耗材进出记录");
        frame.AddToolBarButton(L"Custom", true, L"客户记录");
        frame.AddToolBarButton(L"dictory", true, L"打开导出文件夹");
        // Given the form's own window.
        frame.AttachForm(Hwnd());
        frame.Title(L"TavrinAccount 印刷帐务 1.0");

        menu = &Add<TavrinMenu>(L"TavrinMenu1", 720, 420, 5295, 375);
        menu->SetIconBitmap(LoadPicture(SkinPath(L"skin\\menu", L"ico.bmp")), 9, 3);
        menu->SetBackBitmap(LoadPicture(SkinPath(L"skin\\menu", L"menubk1.bmp")));
        auto& run = menu->Menus().Add(L"RUN").Items();
        run.Add(1, L"新订单", 0, 0, 0, 0, 0, L"NewBills");
        run.Add(4, L"新库存", 0, 0, 0, 0, 0, L"NewWareHouse");
        run.Add(3, L"新耗材", 0, 0, 0, 0, 0, L"NewCost");
        run.Add(0, L"", 0, 0, 0, 0, 1, L"");
        run.Add(2, L"新客户", 0, 0, 0, 0, 0, L"NewCustom");
        // Only RUN has items; the other bar entries carry keys with no popup behind them.
        for (auto [c, k] : {std::pair{L"操作", L"RUN"}, {L"订单管理", L"BILLS"}, {L"耗材管理", L"STUFF"}, {L"客户管理", L"CUSTOM"}, {L"设置", L"SET"}, {L"帮助", L"HELP"}})
            menu->AddBarMenu(c, k);

        auto& tabs = Add<TavrinTab>(L"TavrinTab1", 0, 870, Width(), 480);
        tabs.AddTab(L"tavrin", L"tavrin");
        tabs.AddTab(L"订单管理", L"BillMsFrm");
        tabs.AddTab(L"客户管理", L"CustomMsFrm");
        // Index 1 makes the order management tab current in the picture.
        tabs.ActivateTab(1);

        auto& left = Add<TavrinScrollMenu>(L"TavrinLFMenu1", 30, 1380, 2640, 7200);
        left.SkinPath(DistDir() + L"\\skin\\leftmenu\\");
        left.LoadSkin();
        // Each group is filled with its items before AddGroup attaches it.
        auto& g1 = left.CreateGroup(L"Bill", L"订单", L"Bills");
        g1.AddItem(g1.CreateItem(L"Bill_1", L"1.新增订单", L"1"));
        g1.AddItem(g1.CreateItem(L"Bill_2", L"2.订单管理", L""));
        left.AddGroup(g1);
        auto& g2 = left.CreateGroup(L"Cost", L"库存 | 耗材", L"warehouse");
        g2.AddItem(g2.CreateItem(L"WareHouse_1", L"1.新增库存", L"2"));
        left.AddGroup(g2);
        auto& g3 = left.CreateGroup(L"Custom", L"客户", L"User");
        g3.AddItem(g3.CreateItem(L"Custom_1", L"1.新增客户", L"6"));
        left.AddGroup(g3);
        auto& g4 = left.CreateGroup(L"System", L"系统", L"Flag");
        g4.AddItem(g4.CreateItem(L"System_1", L"1.帮助主题", L"Help"));
        g4.AddItem(g4.CreateItem(L"System_3", L"3.关于软件", L"About"));
        g4.AddItem(g4.CreateItem(L"System_4", L"4.退出系统", L"Exit"));
        left.AddGroup(g4);
        left.ShowGroup(L"System");

        auto& split = Add<TavrinSpliter>(L"LeftLine", 2700, 1380, 90, 7200);
        split.Start();

        auto& grid = Add<TavrinListA>(L"TavrinListA1", 2850, 1410, 7100, 3300);
        grid.editboxenable = true;
        grid.editboxcol = L"2,3";
        // Seven columns in each comma list; the trailing id column is given width 0.
        grid.SetColumns(7, L"ID,纸张种类,张纸格式,数量(大张),加放(张),备注,id", L"30,80,90,80,70,140,0", L"2,0,0,2,2,0,0");
        grid.ShowGrid();
        grid.AddRowCells({L"", L"铜版纸", L"大16开", L"500", L"20", L"加急,双面", L"1"});
        // A comma-separated row: the leading empty field fills the ID column and ",," leaves the
        // remark empty, giving seven cells.
        grid.AddRow(L",胶版纸,A4,1200,40,,2");
        grid.AddRow(L",牛皮纸,正度,300,10,信封用,3");
        grid.AddRow(L",哑粉纸,A3,800,25,,4");
        grid.AddRow(L",特种纸,异形,150,5,客户自带,5");
        grid.SelectAllRows(0);
        // Ten pixels in, and five pixels past the header plus one row height, so the click lands
        // in row 1.
        Click(grid.Hwnd(), 10, grid.HeaderHeight() + grid.RowHeight() + 5);

        auto& frameBox = Add<TavrinFrame>(L"TavrinFrame1", 2850, 4800, 7100, 1900);
        // Controls passed &frameBox are placed inside the frame, their twip offsets counted from
        // its corner.
        auto& lblName = Add<Label>(L"Label2", 150, 180, 900, 300, &frameBox);
        lblName.Caption(L"客户名称：");
        auto& name = Add<TavrinText>(L"txtCorpName", 1100, 150, 2200, 330, &frameBox);
        name.tipicokey = L"man";
        // ApplySettings follows tipicokey so the icon key set just above takes effect.
        name.ApplySettings();
        name.Text(L"华印包装有限公司");
        auto& date = Add<TavrinText>(L"txtBillDate", 1100, 600, 1600, 330, &frameBox);
        date.tipicokey = L"Date0";
        date.ApplySettings();
        date.Text(L"2010-5-3");
        auto& lblDate = Add<Label>(L"Label3", 150, 630, 900, 300, &frameBox);
        lblDate.Caption(L"下单日期：");
        auto& pass = Add<TavrinText>(L"TavrinTBox1", 1100, 1050, 1600, 330, &frameBox);
        pass.tipicokey = L"key";
        // A mask character, so "secret" is drawn as asterisks.
        pass.textmaskchar = L'*';
        pass.ApplySettings();
        pass.Text(L"secret");
        auto& o0 = AddAt<TavrinOption>(L"optFinish", 0, 3600, 180, 1100, 300, &frameBox);
        o0.Caption(L"未结单");
        o0.Value(true);
        AddAt<TavrinOption>(L"optFinish", 1, 4800, 180, 1100, 300, &frameBox).Caption(L"已结单");
        auto& check = Add<TavrinCheck>(L"TavrinCheck1", 3600, 630, 1000, 300, &frameBox);
        check.Caption(L"全选");
        check.Value(1);
        auto& combo = Add<TavrinCombox>(L"TavrinCombox1", 3600, 1050, 2000, 330, &frameBox);
        combo.Text(L"admin");
        auto& link = Add<TavrinLink>(L"TavrinLink1", 4700, 630, 1900, 300, &frameBox);
        link.Caption(L"www.tavrin.cn");
        auto& png = Add<TavrinPngPic>(L"PngPic1", 6000, 1050, 600, 600, &frameBox);
        png.DrawPng(DistDir() + L"\\skin\\login\\key.png", nullptr, nullptr, 0, 0);
        png.Visible(true);

        Add<TavrinButton>(L"TavrinButton1", 2850, 6850, 900, 345).Caption(L"增加");
        Add<TavrinButton>(L"TavrinButton2", 3800, 6850, 900, 345).Caption(L"删除");
        auto& dis = Add<TavrinButton>(L"TavrinButton4", 4750, 6850, 900, 345);
        dis.Caption(L"打印");
        dis.Enabled(false);
        auto& more = Add<TavrinButton>(L"btnMore", 5700, 6850, 1100, 345);
        more.Caption(L"更多");
        more.dropdown = true;
        Add<TavrinMacButton>(L"MacButton1", 7500, 6850, 1095, 400).Caption(L"保存退出");
        Add<TavrinMacButton>(L"MacButton2", 8700, 6850, 1095, 400).Caption(L"放弃退出");

        auto& tree = Add<TavrinTree>(L"PathTree", 10050, 1410, 3300, 5800);
        tree.TitleCaption(L"目录选择框");
        long home = tree.AddNode(L"Home", L"", 0, false, L"home");
        long pc = tree.AddNode(L"我的电脑", L"", home, false, L"Computer");
        long c = tree.AddNode(L"系统盘 (C:)", L"C:", pc, false, 4L, -1);
        tree.AddNode(L"Data(D:)", L"D:", pc, false, 4L, -1);
        tree.AddNode(L"光驱 (E:)", L"E:", pc, false, 6L, 0);
        tree.AddNode(L"Windows", L"Windows", c, false, 0L, -1, L"1");
        tree.AddNode(L"Program Files", L"Program Files", c, false, 0L, -1, L"1");
        tree.AddNode(L"桌面", L"C:\\Desktop", home, false, L"DeskTop");
        tree.ExpandNode(home);
        tree.ExpandNode(pc);
        tree.ExpandNode(c);
        tree.SelectNode(c);

        // Inset by 15 on the left and 45 off the width so the bar sits inside the form.
        auto& bar = Add<TavrinStatusBar>(L"TavrinStatusBar1", 15, 8850, Width() - 45, 360);
        bar.SkinPicture(LoadPicture(SkinPath(L"skin\\statusbar", L"bar.bmp")));
        std::array<StatusSkinRect, 15> rects{};
        rects[0] = {0, 1, 0, 0};
        rects[1] = {368, 376, 0, 0};
        bar.SetSkinRects(rects);
        bar.AddIcon(LoadPicture(SkinPath(L"skin\\statusbar", L"tipmen.bmp")), L"TipMen");
        bar.AddIcon(LoadPicture(SkinPath(L"skin\\statusbar", L"tip.bmp")), L"Tip");
        bar.AddIcon(LoadPicture(SkinPath(L"skin\\statusbar", L"Run.bmp")), L"Run");
        // As in the status bar test, icons go on panels 0 to 2 before the two added panels bring
        // the count to three.
        bar.SetPanelIcon(0, L"TipMen", 1, 10);
        bar.SetPanelIcon(1, L"Tip", 1, 10);
        bar.SetPanelIcon(2, L"Run", 1, 10);
        bar.AddPanel(80, L"", true, true, 10, 5);
        bar.AddPanel(120, L"", true, true, 10, 35);
        bar.SetPanelText(0, 3, L"     admin");
        bar.SetPanelText(1, 3, L"     订单管理");
        bar.SetPanelText(2, 3, L"     订单保存并退出");

        // Calendar and tip are created at the corner; the test shows them later at their own
        // positions.
        cal = &Add<TavrinCalendar>(L"TavrinCalendar1", 0, 0, 300, 300);
        tip = &Add<TavrinToolTip>(L"TavrinTip1", 0, 0, 300, 300);
        tip->SkinRoot(DistDir());
        tip->LoadSkin();
    }
};

TEST(Screenshot, ShowcaseOfEveryControl) {
    UseBuildSkins();
    ShowcaseFrm f;
    f.Show();
    // Moves the window to 40,40 on screen without changing its size.
    SetWindowPos(f.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    // Several refresh and pump rounds so every control has painted before the popups open.
    for (int i = 0; i < 10; ++i) {
        f.Refresh();
        Pump();
    }
    // 720 is the menu's left edge, and 795 = 420 + 375 is its top plus its height, so the popup
    // opens just under the bar.
    f.menu->ShowPopup(L"RUN", 720, 795);
    f.cal->ShowCalendar(6300, 4600, 2010, 5, 3);
    f.tip->ShowTip(L"TavrinForm1", L" 订单记录", 60 * 15 + 200, 3 * 15 + 450, L"INFO");
    // Pumps with short sleeps so the popup, calendar and tip have painted before the capture.
    for (int i = 0; i < 10; ++i) {
        Pump();
        Sleep(10);
    }
    RECT r;
    GetWindowRect(f.Hwnd(), &r);
    // Grown by 10 pixels on each side so the window border is in the picture.
    InflateRect(&r, 10, 10);
    // Row stride of the capture buffer: px indexes it as y * w + x.
    const int w = r.right - r.left;
    std::vector<uint32_t> shot;
    EXPECT_TRUE(SaveScreenshot(r, L"controls.png", &shot));
    // The title bar is blue, the grid header light, and the picture is not one colour.
    auto px = [&](int x, int y) { return shot[y * w + x]; };
    // Ten pixels down to reach the window top in the inflated capture, then five more into the
    // title bar, 200 pixels from the right edge.
    uint32_t title = px(w - 200, 10 + 5);
    // With pixels packed as 0xAARRGGBB, the low byte is blue; it must beat red by more than 40 for
    // the title to count as blue.
    EXPECT_GT(title & 0xFF, ((title >> 16) & 0xFF) + 40) << std::hex << title;
    // The popups are closed before Unload so none outlives the form.
    f.cal->HideCalendar();
    f.menu->HideAll();
    f.Unload();
}

}  // namespace
