/*
 * Runs the main window: a skinned title frame with toolbar buttons and a menu bar, a tab strip, a
 * scrolling left menu beside a splitter, a status bar and a tooltip. Form_Load builds these in
 * order, and ArrangeLayout recomputes every position through ArrangeMainLayout and stores the page
 * area. List pages are embedded as child windows in that area, one tab each. FormSlots' IsOpen,
 * set to -1 for the page on show and 0 for hidden or closed ones, is the shared state that
 * ArrangePages and HideAllPages read. Commands from menus, the left menu and toolbar buttons
 * become a Dispatch that Run carries out.
 */
#include "app/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppInfo.h"
#include "app/EmptyForms.h"
#include "app/HomeAbout.h"
#include "app/LoginFrm.h"
#include "app/MainLayout.h"
#include "app/NoticeFrm.h"
#include "app/SplashFrm.h"
#include "app/Startup.h"
#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "core/PageRegistry.h"

namespace tavrin::app {

using namespace core;

using namespace controls;

namespace {

// This key names the home page's tab and is also its caption. Tab walks use it to tell the home
// page apart from list pages.
constexpr const wchar_t* kHomeKey = L"tavrin";

// Twips per pixel of the screen: 15 at the usual 96 dots per inch.
int Tpx() { return TwipsPerPixelX(); }
int Tpy() { return TwipsPerPixelY(); }

std::wstring ProgramFolder() { return win::WithoutTrailingBackslash(Module().AppPath); }

SysShowAdFrm& HomePage() { return Instance<SysShowAdFrm>(); }

// The list page entry of a name (a tab key), or null.
const FormEntry* ListPageEntry(std::wstring_view name) {
    // Only a registered form that has a window and is a list page counts. Editors, settings
    // windows and unknown names give null.
    const FormEntry* e = FormEntryFor(name);
    return e && e->kind == FormKind::ListPage ? e : nullptr;
}

// Every list page the main window can embed, registered or stand-in, in the
// order a new layout reaches them.
std::vector<const FormEntry*> ListPagesInArrangeOrder() {
    // A form name registered twice is kept once, in its first registration. stable_sort keeps
    // registration order among equal arrangeOrder values, so A(2), B(1), A(3) gives [B, A].
    std::vector<const FormEntry*> pages;
    auto add = [&](const FormEntry& e) {
        if (e.kind != FormKind::ListPage) return;
        for (const FormEntry* p : pages)
            if (p->formName == e.formName) return;
        if (const FormEntry* chosen = FormEntryFor(e.formName)) pages.push_back(chosen);
    };
    for (const FormEntry& e : RegisteredForms()) add(e);
    std::stable_sort(pages.begin(), pages.end(),
                     [](const FormEntry* a, const FormEntry* b) { return a->arrangeOrder < b->arrangeOrder; });
    return pages;
}

Form& FormOrStandIn(const std::wstring& name, FormKind kind) {
    // A registered form gives its own window. Otherwise list pages get an EmptyPage, and every
    // other kind gets an EmptyEditor, captioned with the bare name.
    if (const FormEntry* e = FormEntryFor(name)) return e->instance();
    // A name nobody knows still gets a window of its own name.
    if (kind == FormKind::ListPage) return EmptyPageFor(name, name);
    return EmptyEditorFor(name, name);
}

}  // namespace

Form& ListPageForm(const std::wstring& name) { return FormOrStandIn(name, FormKind::ListPage); }
Form& EditorForm(const std::wstring& name) { return FormOrStandIn(name, FormKind::Editor); }
Form& SettingsForm() { return FormOrStandIn(L"Setting", FormKind::Settings); }

MainFrm& MainWindow() { return Instance<MainFrm>(); }

MainFrm::MainFrm() : Form(L"MainFrm") {
    SetDesignSize(14400, 10200);
    Caption(kMainTitle);
}

// ------------------------------------------------------------ design and load

void MainFrm::Design() {
    // These are the design sizes, 14400 by 10200 twips. The positions set here are only a start:
    // Form_Load and ArrangeLayout move everything again.
    const double W = Width(), H = Height();
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, W, 810);
    TavrinForm1->skinpath = L"Skin\\Form\\";
    TavrinForm1->title = kMainTitle;
    TavrinForm1->titleh = 28;
    TavrinForm1->toolbarbtnw = 22;
    TavrinForm1->toolbarbtnh = 22;
    TavrinForm1->toolbarbtntop = 3;
    TavrinForm1->toolbarleft = 50;
    // Button 2 has no command: it is not shown.
    TavrinForm1->toolbarbtns = L"3,4,5";
    TavrinForm1->ToolBarButtonHover = [this](int, int, long x, long y, const std::wstring& tip) {
        // A button with no tip text (», re-login) gets no balloon, not an empty one.
        if (tip.empty()) {
            TavrinTip1->HideTip();
            return;
        }
        // The balloon goes 200 twips right of and 450 twips below the pointer's position in twips.
        // At 15 twips per pixel, pointer pixel (10, 5) puts it at (350, 525).
        TavrinTip1->ShowTip(L"TavrinForm1", L" " + tip, x * Tpx() + 200, y * Tpy() + 450, L"INFO");
    };
    TavrinForm1->ToolBarButtonLeave = [this](int, int, long, long, const std::wstring&) { TavrinTip1->HideTip(); };
    TavrinForm1->ToolBarButtonClick = [this](int index, int item, double& x, double& y) {
        TavrinForm1_ToolBarButtonClick(index, item, x, y);
    };
    TavrinForm1->SysMenuClick = [this](double& x, double& y) {
        TavrinMenu1->ShowPopup(L"MenuSys", DecimalText(x), DecimalText(y));
    };
    // The close box runs the full exit, as the exit command and WM_CLOSE do.
    TavrinForm1->CloseClick = [this] { ExitSystem(); };

    // The menu bar sits in the frame's band below the title row.
    TavrinMenu1 = &Add<TavrinMenu>(L"TavrinMenu1", 720, 420, 5295, 375, TavrinForm1);
    TavrinMenu1->menuitemhotcolor = RGB(0xFF, 0xFF, 0xFF);
    TavrinMenu1->titletxtcolor = RGB(0xFF, 0xFF, 0xFF);
    TavrinMenu1->MenuClick = [this](const std::wstring& m, const std::wstring& c, const std::wstring& k) {
        TavrinMenu1_MenuClick(m, c, k);
    };

    TavrinTab1 = &Add<TavrinTab>(L"TavrinTab1", 0, 810, W, 450);
    TavrinTab1->skinpath = L"Skin\\WorkSpace\\";
    TavrinTab1->ctlbartop = 7;
    TavrinTab1->TabClick = [this](long) { TavrinTab1_TabClick(); };
    TavrinTab1->TabActivate = [this](std::wstring& key, long) { TavrinTab1_TabActivate(key); };
    TavrinTab1->TabClose = [this](std::wstring& key) { TavrinTab1_TabClose(key); };

    LeftLine = &Add<TavrinSpliter>(L"LeftLine", 2700, 1290, 90, 5000);
    LeftLine->direct = 1;
    // The splitter's limits are in pixels; PlaceMenuBar multiplies MinPos by Tpx to get its first
    // left edge in twips.
    LeftLine->minx = kSplitMinPixels;
    LeftLine->MinPos(kSplitMinPixels);
    LeftLine->MoveEnd = [this](long, long, long) { LeftLine_MoveEnd(); };
    LeftLine->BarClick = [this](long) { LeftLine_BarClick(); };

    TavrinLFMenu1 = &Add<TavrinScrollMenu>(L"TavrinLFMenu1", 30, 1290, 2640, 5000);
    TavrinLFMenu1->border = 1;
    TavrinLFMenu1->bordercolor = RGB(0x00, 0x00, 0x80);
    TavrinLFMenu1->itembtnicosize = 32;
    TavrinLFMenu1->itembtnicotop = 3;
    TavrinLFMenu1->itemmemolineclr = RGB(0x40, 0x40, 0x40);
    TavrinLFMenu1->itemmemobkclr = RGB(0xE0, 0xE0, 0xE0);
    TavrinLFMenu1->ItemClick = [this](TavrinMenuGroupItem& item) { TavrinLFMenu1_ItemClick(item.Key()); };

    // The status bar starts 420 twips above the bottom and 45 twips short of the full width.
    TavrinStatusBar1 = &Add<TavrinStatusBar>(L"TavrinStatusBar1", 15, H - 420, W - 45, 375);
    TavrinStatusBar1->PanelClick = [this](long panel) { TavrinStatusBar1_PanelClick(panel); };

    TavrinTip1 = &Add<TavrinToolTip>(L"TavrinTip1", 0, 0, 15, 15);
    TavrinTip1->maxcharcount = 50;
    TavrinTip1->tipdirection = 1;
}

void MainFrm::Form_Load() {
    // The order matters. PlaceMenuBar fixes the tab and splitter positions that ArrangeLayout
    // reads, and ArrangeLayout sets the page area before ShowHomePage places the home page. The
    // 500 ms "Flash" timer then unloads the splash once.
    PlaceMenuBar();
    InitializeTitleButtons();
    ArrangeLayout();
    InitializeLeftMenu();
    InitializeTopMenu();
    InitializeStatusBar();
    ShowHomePage();
    LeftLine->Start();
    InitializeToolTip();
    MyTimer = &NewTimer(500, true, L"Flash");
    MyTimer->Timer = [this] { MyTimer_Timer(); };
}

void MainFrm::PlaceMenuBar() {
    // The tab strip sits right under the frame, and the splitter 30 twips below the tab strip.
    // HomePos records the splitter's left edge in twips, so the left menu toggle can return to it.
    // HomePageShown is set first, so ArrangePages places the home page.
    TavrinTab1->Top(TavrinForm1->Height());
    LeftLine->Left(static_cast<double>(LeftLine->MinPos()) * Tpx());
    LeftLine->Top(TavrinTab1->Height() + TavrinTab1->Top() + 30);
    LeftLine->HomePos(static_cast<int16_t>(std::lround(LeftLine->Left())));
    TavrinMenu1->Move(720, 420, 5295, 375);
    HomePageShown = true;
}

void MainFrm::InitializeTitleButtons() {
    TavrinForm1->SkinRoot(AppFolder());
    // Each button's tip text is the caption of its form slot, except the last, which gets a fixed
    // text. The buttons are added before AttachForm.
    auto& slots = FormSlots();
    TavrinForm1->AddToolBarButton(L"bill", true, slots[SlotBillEditor].Caption);
    TavrinForm1->AddToolBarButton(L"warehouse", true, slots[SlotStuffEditor].Caption);
    TavrinForm1->AddToolBarButton(L"stuff", true, slots[SlotCostEditor].Caption);
    TavrinForm1->AddToolBarButton(L"Custom", true, slots[SlotCustomEditor].Caption);
    TavrinForm1->AddToolBarButton(L"dictory", true, L"打开导出文件夹");
    TavrinForm1->AttachForm(Hwnd());
}

void MainFrm::InitializeLeftMenu() {
    TavrinLFMenu1->SkinPath(ProgramFolder() + L"\\skin\\leftmenu\\");
    TavrinLFMenu1->SkinFile(L"skin.ini");
    TavrinLFMenu1->LoadSkin();
    // The administrator check is made only here, at load. Admin-only groups are left out for other
    // users, and a changed login shows in the menu only when a new main window loads.
    const bool admin = IsAdministrator(Module().CurrentUser);
    for (const auto& g : LeftMenuGroups()) {
        if (g.adminOnly && !admin) continue;
        TavrinMenuGroup& group = TavrinLFMenu1->CreateGroup(g.key, g.caption, g.icon);
        for (const auto& i : g.items) group.AddItem(group.CreateItem(i.key, i.caption, i.icon, false, true));
        TavrinLFMenu1->AddGroup(group);
    }
    TavrinLFMenu1->ShowGroup(L"Bill");
}

void MainFrm::InitializeTopMenu() {
    const std::wstring folder = ProgramFolder();
    TavrinMenu1->SetIconBitmap(LoadPicture(folder + L"\\skin\\menu\\ico.bmp"), 9, 3);
    TavrinMenu1->SetCheckBitmap(LoadPicture(folder + L"\\skin\\menu\\check.bmp"), 1, 4);
    TavrinMenu1->SetBackBitmap(LoadPicture(folder + L"\\skin\\menu\\menubk1.bmp"));
    // The origin is the menu's design position in twips, (720, 420), narrowed to 16 bits.
    TavrinMenu1->SetOrigin(static_cast<int16_t>(TavrinMenu1->Left()), static_cast<int16_t>(TavrinMenu1->Top()));
    for (const auto& popup : TopMenuPopups()) {
        TavrinMenuItems& items = TavrinMenu1->Menus().Add(popup.key).Items();
        for (const auto& i : popup.items) items.Add(i.icon, i.caption, 0, 0, 0, 0, i.separator ? 1 : 0, i.key);
    }
    // Each bar entry adds its caption to the bar, tied to the popup key it opens.
    for (const auto& bar : MenuBarEntries()) TavrinMenu1->AddBarMenu(bar.caption, bar.menuKey);
}

// Only the icon strip is reloaded; the check and back bitmaps stay as they are.
void MainFrm::RestoreMenuIcons() {
    TavrinMenu1->SetIconBitmap(LoadPicture(ProgramFolder() + L"\\skin\\menu\\ico.bmp"), 9, 3);
}

void MainFrm::InitializeStatusBar() {
    const std::wstring folder = ProgramFolder() + L"\\skin\\statusbar\\";
    TavrinStatusBar1->SkinPicture(LoadPicture(folder + L"bar.bmp"));
    static const int16_t cuts[15][2] = {{0, 1},     {368, 376}, {32, 32},   {180, 180}, {80, 80},
                                        {29, 31},   {130, 141}, {53, 64},   {89, 100},  {263, 274},
                                        {165, 176}, {238, 249}, {206, 217}, {304, 315}, {337, 348}};
    std::array<StatusSkinRect, 15> rects{};
    // Each pair fills the first two fields of a skin rectangle, and the last two stay zero.
    for (size_t i = 0; i < rects.size(); ++i) rects[i] = {cuts[i][0], cuts[i][1], 0, 0};
    TavrinStatusBar1->SetSkinRects(rects);
    TavrinStatusBar1->AddIcon(LoadPicture(folder + L"tipmen.bmp"), L"TipMen");
    TavrinStatusBar1->AddIcon(LoadPicture(folder + L"find.bmp"), L"Search");
    TavrinStatusBar1->AddIcon(LoadPicture(folder + L"Run.bmp"), L"Run");
    TavrinStatusBar1->AddIcon(LoadPicture(folder + L"tip.bmp"), L"Tip");
    TavrinStatusBar1->SetPanelIcon(0, L"TipMen", 1, 10);
    TavrinStatusBar1->SetPanelIcon(1, L"Tip", 1, 10);
    TavrinStatusBar1->SetPanelIcon(2, L"Run", 1, 10);
    TavrinStatusBar1->AddPanel(80, L"", true, true, 10, 5);
    TavrinStatusBar1->AddPanel(120, L"", true, true, 10, 35);

    auto& m = Module();
    // The panels' roles are kept in Module(), so other windows write by role: user, page and info.
    // The writer routes SetStatusText to this bar until Form_Unload clears it, and the null check
    // covers a bar that is not there.
    m.StatusPanelUser = 0;
    m.StatusPanelPage = 1;
    m.StatusPanelInfo = 2;
    SetStatusWriter([this](int16_t panel, int16_t mode, const std::wstring& text) {
        if (TavrinStatusBar1) TavrinStatusBar1->SetPanelText(panel, mode, text);
    });
    wchar_t date[80] = {};
    // The date comes in the user's short date format. The buffer is zeroed first, so it stays
    // empty when the call fails.
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 80, nullptr);
    SetStatusText(0, m.CurrentUser);
    // Panel 1 starts with the web address. TavrinStatusBar1_PanelClick compares against this exact
    // text to decide whether to open the site.
    SetStatusText(1, kMakerWeb);
    SetStatusText(2, date);
}

void MainFrm::InitializeToolTip() {
    TavrinTip1->SkinRoot(ProgramFolder());
    TavrinTip1->SkinPath(L"Skin\\ToolTip");
    TavrinTip1->SkinFile(L"skin.ini");
    TavrinTip1->OwnerDC(hDC());
    TavrinTip1->OwnerHwnd(Hwnd());
    TavrinTip1->LoadSkin();
}

void MainFrm::MyTimer_Timer() {
    // Only the "Flash" timer is acted on. Disabling it means the splash is unloaded once, half a
    // second after the main window loads.
    if (!MyTimer || MyTimer->Tag() != L"Flash") return;
    MyTimer->Enabled(false);
    Instance<SysFlashFrm>().Unload();
}

// ------------------------------------------------------------ layout

void MainFrm::Form_Resize() {
    // The window is held at kMainMinTwips in both directions, as WM_GETMINMAXINFO also does for
    // dragging. The frame is sized before the rest of the layout.
    if (Minimized()) return;
    if (Width() < kMainMinTwips) Width(kMainMinTwips);
    if (Height() < kMainMinTwips) Height(kMainMinTwips);
    TavrinForm1->Width(Width());
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    ArrangeLayout();
}

void MainFrm::ArrangeLayout() {
    // Every input is in twips except twipsPerPixel. ArrangeMainLayout works only from these
    // values, and its page rectangle is kept in the Page fields for PlaceOverPageArea and
    // EmbedForm.
    MainLayoutInput in;
    in.width = Width();
    in.height = Height();
    in.frameHeight = TavrinForm1->Height();
    in.tabHeight = TavrinTab1->Height();
    in.statusHeight = TavrinStatusBar1->Height();
    in.splitLeft = LeftLine->Left();
    in.splitTop = LeftLine->Top();
    in.splitWidth = LeftLine->Width();
    in.twipsPerPixel = Tpx();
    MainLayout out = ArrangeMainLayout(in);

    TavrinTab1->Width(out.tabWidth);
    TavrinTab1->Top(out.tabTop);
    TavrinTab1->ReLayout();
    LeftLine->Height(out.splitHeight);
    LeftLine->MinPos(out.splitMinPos);
    LeftLine->MaxPos(out.splitMaxPos);
    LeftLine->Redraw();
    TavrinStatusBar1->Move(out.statusLeft, out.statusTop, out.statusWidth, TavrinStatusBar1->Height());
    TavrinLFMenu1->Move(out.menuLeft, out.menuTop, out.menuWidth, out.menuHeight);
    PageLeft = out.pageLeft;
    PageTop = out.pageTop;
    PageWidth = out.pageWidth;
    PageHeight = out.pageHeight;
    ArrangePages();
}

// Only two messages are answered here; for every other message handled stays false and the default
// handling runs.
LRESULT MainFrm::FormMessage(UINT msg, WPARAM, LPARAM lp, bool& handled) {
    handled = false;
    if (msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // The minimum size in twips is converted to pixels. For example, 9000 twips would be 600
        // pixels at 15 twips per pixel.
        info->ptMinTrackSize.x = TwipsToPixels(kMainMinTwips, Tpx());
        info->ptMinTrackSize.y = TwipsToPixels(kMainMinTwips, Tpy());
        handled = true;
        return 0;
    }
    if (msg == WM_CLOSE) {
        // Closed from the task bar or with Alt+F4: the same as the exit command.
        ExitSystem();
        handled = true;
        return 0;
    }
    return 0;
}

void MainFrm::LeftLine_MoveEnd() {
    // The layout is redone first, and the splitter's new left edge then becomes the place the
    // toggle returns to.
    ArrangeLayout();
    LeftLine->HomePos(static_cast<int16_t>(std::lround(LeftLine->Left())));
}

void MainFrm::LeftLine_BarClick() {
    // ToggleLeftMenu takes the splitter's tag and home position and gives the new left edge, tag
    // and menu visibility. The layout is then redone for the new page width.
    SplitterToggle t = ToggleLeftMenu(LeftLine->Tag(), LeftLine->HomePos());
    LeftLine->Left(t.left);
    LeftLine->Tag(t.tag);
    TavrinLFMenu1->Visible(t.menuVisible);
    ArrangeLayout();
    LeftLine->Redraw();
}

// ------------------------------------------------------------ commands

void MainFrm::Run(Dispatch d) {
    // Command::MoreMenu is not handled here; the toolbar handler opens that popup itself. Any
    // command not listed does nothing.
    switch (d.command) {
        case Command::OpenForm: OpenForm(d.form, d.reload); break;
        case Command::Help: ShowHelp(); break;
        case Command::Notice: ShowUsageNotice(); break;
        case Command::About: ShowAbout(); break;
        case Command::Exit: ExitSystem(); break;
        case Command::ExportFolder:
            Launch({L"open", Module().AppPath + L"Export", {}, SW_SHOWDEFAULT});
            break;
        case Command::SysMenu: ShowSysMenuAtButton(3); break;
        case Command::Relogin: Relogin(); break;
        default: break;
    }
}

void MainFrm::TavrinForm1_ToolBarButtonClick(int index, int item, double& x, double& y) {
    // Only toolbar indexes 1 to 5 are acted on.
    if (index < 1 || index > 5) return;
    // A rectangle without four numbers gives no place to open anything at.
    auto at = ButtonPopupPoint(TavrinForm1->GetToolBarButtonRect(index));
    if (!at) return;
    // x and y are passed by reference and get the popup point in twips, written back to the
    // caller.
    x = static_cast<double>(at->x) * Tpx();
    y = static_cast<double>(at->y) * Tpy();
    Dispatch d = TitleButtonDispatch(index, item);
    if (d.command == Command::MoreMenu) TavrinMenu1->ShowPopup(L"MenuMore", DecimalText(x), DecimalText(y));
    else Run(d);
}

void MainFrm::ShowSysMenuAtButton(int index) {
    auto at = ButtonPopupPoint(TavrinForm1->GetToolBarButtonRect(index));
    if (!at) return;
    TavrinMenu1->ShowPopup(L"MenuSys", DecimalText(static_cast<double>(at->x) * Tpx()),
                           DecimalText(static_cast<double>(at->y) * Tpy()));
}

void MainFrm::TavrinLFMenu1_ItemClick(const std::wstring& key) { Run(LeftMenuDispatch(key)); }

void MainFrm::TavrinMenu1_MenuClick(const std::wstring&, const std::wstring&, const std::wstring& itemKey) {
    Run(TopMenuDispatch(itemKey));
}

void MainFrm::TavrinStatusBar1_PanelClick(long panel) {
    const int16_t p = static_cast<int16_t>(panel);
    // Panel 1 is also the page panel, so it keeps the web address only until a page is opened.
    // Until then a click opens the site; afterwards, and on any other panel, a click shows the
    // panel's text in a box.
    if (p == 1 && TrimBlanks(TavrinStatusBar1->GetPanelText(1).Text) == kMakerWeb) {
        Launch({L"open", kMakerWeb, {}, SW_SHOWNORMAL});
        return;
    }
    ShowMsgBox(TavrinStatusBar1->GetPanelText(p).Text, L"信息查看", 300, 150, 0, nullptr, 0, 0.4f);
}

bool MainFrm::Allowed(const FormEntry& form) { return !form.adminOnly || AdministratorAllowed(); }

bool MainFrm::AdministratorAllowed() {
    // With login off there is no administrator to ask for: it is also the
    // only way to switch login back on.
    if (!LoginSwitchedOn() || IsAdministrator(Module().CurrentUser)) return true;
    // When the message is shown the caller does nothing further.
    ShowMsgBox(L"此功能仅限管理员使用, 请以 admin 身份登录.", L"系统提示", 300, 130, 0, nullptr, 3, 0.4f);
    return false;
}

void MainFrm::ShowAbout() {
    SetStatusText(Module().StatusPanelPage, L"查看关于信息");
    Instance<SysAboutFrm>().ShowModal();
}

void MainFrm::ShowHelp() {
    SetStatusText(Module().StatusPanelPage, L"帮助查看");
    OpenHelpFile();
}

void MainFrm::ShowUsageNotice() { Instance<SysRegFrm>().ShowModal(); }

void MainFrm::UnloadOtherForms() {
    // Every loaded form with a name is unloaded, except this window. Every list page slot is then
    // marked as not open.
    for (Form* f : LoadedForms())
        if (!f->Name().empty() && f->Name() != L"MainFrm") f->Unload();
    for (const FormEntry* page : ListPagesInArrangeOrder())
        if (page->slot >= 0) FormSlots()[page->slot].IsOpen = 0;
    HomePageShown = false;
}

void MainFrm::ExitSystem() {
    // Every slot is reset to zeros before anything closes. The database connection is released
    // only after the other forms have unloaded, and this window unloads last.
    for (auto& s : FormSlots()) s = FormSlot{0, 0, 0, 0, {}, {}, {}, {}, 0};
    if (MyTimer) ReleaseTimer(*MyTimer);
    MyTimer = nullptr;
    UnloadOtherForms();
    DbConnection() = nullptr;
    Unload();
}

void MainFrm::Relogin() {
    // Only an answer of 1 continues. The login window is shown before this window unloads.
    if (ShowMsgBox(L"是否重新登陆系统？", L"系统提示", 300, 130, 1, nullptr, 2, 0.4f) != 1) return;
    UnloadOtherForms();
    ShowLogin();
    Unload();
}

void MainFrm::Form_Unload(bool&) {
    // Pages are child windows: they go with this window, and none stays on show.
    for (const FormEntry* entry : ListPagesInArrangeOrder()) {
        // Only pages still parented to this window are unloaded here; their slots are marked
        // closed either way.
        Form& page = entry->instance();
        if (page.Loaded() && GetParent(page.Hwnd()) == Hwnd()) page.Unload();
        if (entry->slot >= 0) FormSlots()[entry->slot].IsOpen = 0;
    }
    if (HomePage().Loaded() && GetParent(HomePage().Hwnd()) == Hwnd()) HomePage().Unload();
    HomePageShown = false;
    // Clearing the writer means later status text does not reach this window's bar once it has
    // gone.
    SetStatusWriter(nullptr);
    if (TavrinTip1) TavrinTip1->HideTip();
    MyTimer = nullptr;
}

// ------------------------------------------------------------ pages

int MainFrm::TabWalkEnd() const {
    // The tab count comes as text and is read in base 10. Text that is not a number gives 0.
    return static_cast<int16_t>(std::wcstol(TavrinTab1->GetTabInfo(L"count").c_str(), nullptr, 10));
}

void MainFrm::PlaceOverPageArea(Form& page, bool show) {
    if (!page.Loaded()) return;
    // The page rectangle is converted from twips to pixels and put on top. With show false the
    // window is moved without activation, and whether it is visible is left as it was.
    SetWindowPos(page.Hwnd(), HWND_TOP, TwipsToPixels(PageLeft, Tpx()), TwipsToPixels(PageTop, Tpy()),
                 TwipsToPixels(PageWidth, Tpx()), TwipsToPixels(PageHeight, Tpy()), show ? SWP_SHOWWINDOW : SWP_NOACTIVATE);
}

void MainFrm::ShowHomePage() {
    HomePageShown = true;
    SysShowAdFrm& home = HomePage();
    // The parent is set before Show, so the page opens as a child inside the main window.
    home.SetParentWindow(Hwnd());
    home.Show();
    PlaceOverPageArea(home);
    TavrinTab1->AddTab(kHomeKey, kHomeKey);
}

void MainFrm::EmbedForm(Form& page) {
    // The form itself is made 200 twips shorter than the page area; a 6000-twip area gives a
    // 5800-twip form.
    page.Width(PageWidth);
    page.Height(PageHeight - 200);
    page.SetParentWindow(Hwnd());
    // The page takes its place and lays itself out while hidden: moving the
    // grid and toolbar of a page on show costs more than the layout itself.
    PlaceOverPageArea(page, false);
    page.Show();
    PlaceOverPageArea(page);
}

void MainFrm::ArrangePages() {
    if (HomePageShown) PlaceOverPageArea(HomePage());
    for (const FormEntry* entry : ListPagesInArrangeOrder()) {
        // Only pages whose slot is marked -1, the one on show, are sized. Only the first
        // TavrinListA grid found on each page is laid out again.
        if (entry->slot < 0 || FormSlots()[entry->slot].IsOpen != -1) continue;
        Form& page = entry->instance();
        if (!page.Loaded()) continue;
        page.Width(PageWidth);
        page.Height(PageHeight - 200);
        PlaceOverPageArea(page);
        for (Control* c : page.AllControls())
            if (auto* grid = dynamic_cast<TavrinListA*>(c)) {
                grid->ReLayout();
                break;
            }
    }
}

void MainFrm::HideAllPages() {
    const int end = TabWalkEnd();
    // Each tab is visited. The home page and every list page marked open are hidden, and those
    // pages' slots are set to 0.
    for (int i = 0; i <= end; ++i) {
        const std::wstring key = TavrinTab1->GetTabInfo(L"key", static_cast<int16_t>(i));
        if (key == kHomeKey) {
            if (HomePageShown) {
                HomePageShown = false;
                HomePage().Visible(false);
            }
        } else if (const FormEntry* page = ListPageEntry(key); page && page->slot >= 0) {
            if (FormSlots()[page->slot].IsOpen != 0) {
                page->instance().Visible(false);
                FormSlots()[page->slot].IsOpen = 0;
            }
        }
    }
}

// This returns true when no tab has the key, so the caller adds one. When a tab is found it is
// activated, every other page is hidden, and false is returned.
bool MainFrm::FindTab(const std::wstring& key) {
    const int end = TabWalkEnd();
    for (int i = 0; i <= end; ++i) {
        if (TavrinTab1->GetTabInfo(L"key", static_cast<int16_t>(i)) == key) {
            TavrinTab1->ActivateTab(static_cast<int16_t>(i));
            ShowOnlyTab(key);
            return false;
        }
    }
    return true;
}

// Pages are hidden here without changing their slots' IsOpen.
void MainFrm::ShowOnlyTab(const std::wstring& key) {
    const int end = TabWalkEnd();
    for (int i = 0; i <= end; ++i) {
        const std::wstring k = TavrinTab1->GetTabInfo(L"key", static_cast<int16_t>(i));
        if (k.empty() || k == key) continue;
        if (const FormEntry* entry = ListPageEntry(k)) {
            Form& page = entry->instance();
            if (page.Loaded()) page.Visible(false);
        } else if (k == kHomeKey) {
            HomePageShown = false;
            HomePage().Visible(false);
        }
    }
}

void MainFrm::OpenForm(const std::wstring& formName, bool reload) {
    const FormEntry* entry = FormEntryFor(formName);
    // Names with no registered form do nothing here. Settings windows open modally only when the
    // admin check allows it.
    if (!entry) return;
    switch (entry->kind) {
        case FormKind::ListPage: OpenListPage(formName, reload); break;
        case FormKind::Editor: OpenNewEditor(formName); break;
        case FormKind::Settings:
            if (Allowed(*entry)) entry->instance().ShowModal();
            break;
        case FormKind::Picker: break;  // pickers are opened by the windows that pick
    }
}

void MainFrm::OpenListPage(const std::wstring& formName, bool reload) {
    const FormEntry* entry = ListPageEntry(formName);
    // Pages without a slot, or refused by the admin check, are not opened.
    if (!entry || entry->slot < 0) return;
    if (!Allowed(*entry)) return;
    Form& page = entry->instance();
    FormSlot& slot = FormSlots()[entry->slot];
    HideAllPages();
    // The slot is marked open before any branch, so ArrangePages and later tab walks treat this
    // page as the one on show. The page is then embedded under a new tab, rebuilt from scratch on
    // reload, or shown again.
    slot.IsOpen = -1;
    if (FindTab(formName)) {
        EmbedForm(page);
        TavrinTab1->AddTab(entry->caption, formName);
    } else if (reload) {
        page.Unload();
        EmbedForm(page);
    } else {
        page.Visible(true);
        // A page hidden while the window changed size takes the page area as it is now.
        ArrangePages();
    }
    SetStatusText(Module().StatusPanelPage, entry->caption);
    SetStatusText(Module().StatusPanelInfo, L"");
}

void MainFrm::OpenNewEditor(const std::wstring& formName) {
    const FormEntry* entry = FormEntryFor(formName);
    if (!entry || entry->kind != FormKind::Editor || entry->slot < 0) return;
    Form& editor = entry->instance();
    // An editor already on show is not opened a second time.
    if (editor.Visible()) return;
    if (!Allowed(*entry)) return;
    FormSlot& slot = FormSlots()[entry->slot];
    SetStatusText(Module().StatusPanelPage, entry->caption);
    // The slot's mode is set before ShowModal, so the editor starts as a new record; the call
    // returns once the editor has closed.
    slot.Mode = ModeNew;
    editor.ShowModal();
    // The order editor draws with the menu's icon strip: the menu takes its own back.
    if (entry->slot == SlotBillEditor && Loaded()) RestoreMenuIcons();
}

void MainFrm::TabClickFor(const std::wstring& key) {
    // The home tab only shows the page again. A list page's tab goes through OpenListPage without
    // reload, and any other key is ignored.
    if (key == kHomeKey) {
        HomePageShown = true;
        if (HomePage().Loaded()) HomePage().Visible(true);
    } else if (ListPageEntry(key)) {
        OpenListPage(key, false);
    }
}

void MainFrm::TavrinTab1_TabClick() {
    // The clicked tab is read as its "hotkey" entry, and the page area is then laid out again.
    TabClickFor(TavrinTab1->GetTabInfo(L"hotkey"));
    ArrangePages();
}

void MainFrm::TavrinTab1_TabActivate(const std::wstring& key) {
    HideAllPages();
    TabClickFor(key);
    ArrangePages();
}

void MainFrm::TavrinTab1_TabClose(const std::wstring& key) {
    // Closing the home tab unloads the home page. Closing a list page's tab marks its slot closed
    // before the page unloads.
    if (key == kHomeKey) {
        HomePageShown = false;
        HomePage().Unload();
    } else if (const FormEntry* page = ListPageEntry(key); page && page->slot >= 0) {
        FormSlots()[page->slot].IsOpen = 0;
        page->instance().Unload();
    }
    SetStatusText(Module().StatusPanelInfo,
                  L"关闭[" + TavrinTab1->GetTabInfo(L"caption", TavrinTab1->GetTabIndex(key)) + L"]");
}

}  // namespace tavrin::app
