/*
 * Runs a modal folder browser: a tree of Home, the drives, the desktop and the documents folder,
 * whose subfolders are read only when a node first opens, with an optional picture list and
 * preview beside it. Design creates the controls and routes their events to the handler methods.
 * Form_Load resets the state, sets up the panes from showFiles_ and showPreview_, then adds the
 * roots before RelocateTo walks them. Layout places every control from the two splitters and the
 * window size. Selecting a node writes SelectedPath(), chosen_ and the file list. Finish
 * overwrites SelectedPath() with the result, which ChooseFolder returns after ShowModal. Create
 * and delete are judged against the folder identity captured in chosen_.
 */
#include "dialogs/path/PathFrm.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "common/text/Trim.h"
#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/ModuleState.h"
#include "dialogs/common/DialogFrame.h"
#include "dialogs/path/PathRules.h"
#include "dialogs/picker/PickerCore.h"

namespace tavrin::dialogs {

using namespace tavrin::controls;

namespace {

// Menu keys used by BuildMenus to register the popups and by Popup to show them, so both sides
// must use the same key.
constexpr const wchar_t* kSysMenu = L"SYS";
constexpr const wchar_t* kFileMenu = L"FILE";

// a \ b: a rounded to a whole number (halves to even), then divided by b, truncating.
long long Div(double a, int b) { return b ? static_cast<long long>(std::nearbyint(a)) / b : 0; }

// Clamps before narrowing so splitter positions never wrap, e.g. 40000 becomes 32767 and -40000
// becomes -32768.
int16_t To16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

// Reads a tree data field as a decimal node number. Any trailing character makes it -1, e.g. "12"
// gives 12 and "12a" gives -1, and a stored "-1" also reads as no node.
long NodeNumber(const std::wstring& text) {
    if (text.empty()) return -1;
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 10);
    return end && *end == 0 ? v : -1;
}

// A Boolean data field: "True", or any number but 0 ("1" is what forces a reload).
bool IsTrue(const std::wstring& text) {
    if (text == L"True") return true;
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 10);
    // Empty text, "0", "False" and "1x" all count as false.
    return !text.empty() && end && *end == 0 && v != 0;
}

// Drives without a medium answer without the system asking for one.
class QuietDrives {
public:
    // Keeps the mode SetErrorMode returns and restores it in the destructor, so the quiet mode
    // lasts exactly as long as the object's scope; nested guards unwind in reverse order.
    QuietDrives() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietDrives() { SetErrorMode(old_); }

private:
    UINT old_;
};

}  // namespace

// Form coordinates are twips: Layout converts pixels with TwipsPerPixelX/Y.
PathFrm::PathFrm() : Form(L"PathFrm") {
    SetDesignSize(6600, 6000);
    Caption(L"目录文件浏览");
    showInTaskbar = false;
    resizable = true;
}

bool PathFrm::DeleteFolder(const std::wstring& path, int16_t flags) { return dialogs::DeleteFolder(path, flags); }

void PathFrm::Design() {
    const double W = Width();
    // The skinned frame spans the full design width; Layout widens it again on every resize.
    TavrinForm1 = &Add<TavrinForm>(L"TavrinForm1", 0, 0, W, 390);
    TavrinForm1->skinpath = L"Skin\\Form0\\";
    TavrinForm1->title = std::wstring(core::kProgramTitle) + L"-订单记录";
    TavrinForm1->maxenabled = false;
    // The close box reports "-1", the same result as 退出.
    TavrinForm1->CloseClick = [this] { Finish(L"-1"); };
    TavrinForm1->ToolBarButtonClick = [this](int index, int, double&, double&) {
        if (index == 3) DialogNotice(L"文件夹浏览选择对话框!", 0);
    };

    CapTip = &Add<Label>(L"CapTip", 75, 465, 4000, 300);
    CapTip->Caption(L"提示：");
    CapTip->foreColor = theme::AccentDark;

    BtnFresh = &Add<TavrinMacButton>(L"BtnFresh", W - 930, 465, 855, 330);
    BtnFresh->Caption(L"刷新");
    BtnFresh->Click = [this] { RefreshSelected(); };
    btnMore = &Add<TavrinButton>(L"btnMore", W - 1230, 465, 270, 330);
    btnMore->dropdown = true;
    btnMore->DropDown = [this](int, int, float, float) {
        // The menu drops 1 twip below the button's bottom-left corner.
        Popup(kSysMenu, btnMore->Left() + 1, btnMore->Top() + btnMore->Height() + 1);
    };

    PathTree = &Add<TavrinTree>(L"PathTree", 15, 855, W - 45, 4380);
    PathTree->NodeExpand = [this](long flag, long node) { Tree_NodeExpand(flag, node); };
    PathTree->NodeSelect = [this](long, long, long, long) { Tree_NodeSelect(); };
    PathTree->TreeMouseDown = [this](int button, int, float x, float y) { Tree_MouseDown(button, x, y); };
    PathTree->StatusBarClick = [this](const std::wstring& text) { DialogNotice(text, 0); };

    LeftLine = &Add<TavrinSpliter>(L"LeftLine", 2700, 855, 90, 4380);
    LeftLine->direct = 1;
    // The picture is cleared so that Layout's closing ShowPicturePreview reloads it from Image1's
    // Tag at the new column size.
    LeftLine->MoveEnd = [this](long, long, long) {
        Image1->SetPicture(nullptr);
        Layout();
    };
    LeftLine->BarClick = [this](long) { LeftLine_BarClick(); };
    TopLine = &Add<TavrinSpliter>(L"TopLine", 2790, 3300, 3700, 90);
    TopLine->direct = 0;
    TopLine->MoveEnd = [this](long, long, long) {
        // SplitterMoving makes Layout skip its proportional recomputation of TopLine's top, so the
        // position just dragged to is kept.
        SplitterMoving = true;
        Image1->SetPicture(nullptr);
        Image1->Visible(true);
        Layout();
        SplitterMoving = false;
    };
    TopLine->BarClick = [this](long) { TopLine_BarClick(); };

    FileView = &Add<HostedListView>(L"FileView", 2790, 855, 3700, 2400);
    FileView->Create(core::Module().AppPath, true);
    FileView->MouseDown = [this](int16_t, int16_t, float, float, long id) { File_MouseDown(id); };
    // Double-clicking a file confirms the dialog, as 确定 does.
    FileView->DblClick = [this](long) { Enter_Click(); };
    FileView->ToolBarUp = [this](int16_t index, float x, float) { File_ToolBarUp(index, x); };

    Image1 = &Add<ImageBox>(L"Image1", 2790, 3300, 3700, 1800);
    Image1->stretch = true;
    Image1->Visible(false);
    Image1->DblClick = [this] { Image_DblClick(); };

    BtnDel = &Add<TavrinMacButton>(L"BtnDel", 30, 5580, 855, 345);
    BtnDel->Caption(L"删除");
    BtnDel->Click = [this] { DeleteSelectedFolder(); };
    BtnNew = &Add<TavrinMacButton>(L"BtnNew", 915, 5580, 855, 345);
    BtnNew->Caption(L"新建");
    BtnNew->Click = [this] { CreateFolder(); };
    TxtNewFolder = &Add<TavrinText>(L"TxtNewFolder", 1785, 5580, 1000, 345);
    TxtNewFolder->skinpath = L"Skin\\Text\\";
    // Enter after a new name makes the folder, as 新建 does: it never ends the dialog
    // with the folder selected before.
    TxtNewFolder->EnterKey = [this] { CreateFolder(); };
    BtnCancel = &Add<TavrinMacButton>(L"BtnCancel", 4530, 5580, 855, 345);
    BtnCancel->Caption(L"退出");
    BtnCancel->Click = [this] { Finish(L"-1"); };
    BtnEnter = &Add<TavrinMacButton>(L"BtnEnter", 5595, 5580, 855, 345);
    BtnEnter->Caption(L"确定");
    BtnEnter->Click = [this] { Enter_Click(); };
    // Makes the form's default and cancel buttons the same as 确定 and 退出.
    DefaultButton = BtnEnter;
    CancelButton = BtnCancel;

    // Only a holder for the popups: Popup gives explicit coordinates, so its own 15×15 place does
    // not matter.
    MenuSys = &Add<TavrinMenu>(L"MenuSys", 0, 435, 15, 15);
    MenuSys->MenuClick = [this](const std::wstring&, const std::wstring&, const std::wstring& key) { Menu_Click(key); };
}

void PathFrm::Form_Load() {
    // Form_Load resets every state field, because ChooseFolder reuses one shared instance across
    // calls.
    CurrentNode = -1;
    PendingName.clear();
    FoundNode = -1;
    SplitterMoving = false;
    SelectedFile.clear();
    // 1. The file pane.
    FileView->SetCellSize(78, 78, 48, 48);
    FileView->ChangeStyle(ListIcons);
    // Home position in pixels: for example a 390-twip frame at 15 twips per pixel gives 26 + 30 =
    // 56.
    TopLine->HomePos(To16(Div(TavrinForm1->Height(), TwipsPerPixelY()) + 30));
    // Without files the view and both splitters stay hidden, and Layout gives the tree almost the
    // whole width.
    if (showFiles_ == 0) {
        FileView->Visible(false);
        LeftLine->Visible(false);
        TopLine->Visible(false);
    } else {
        TopLine->Start();
        LeftLine->Start();
        TopLine->Visible(true);
        FileView->Visible(true);
        LeftLine->Visible(true);
        if (showPreview_ != 0) {
            // Puts the splitter halfway down: with LeftLine at top 855 and height 4380 it lands at
            // 855 + 2190 − 90 = 2955.
            TopLine->Top(LeftLine->Top() + static_cast<double>(Div(LeftLine->Height(), 2)) - TopLine->Height());
            Image1->Visible(true);
        } else {
            // Without a preview the splitter sits at the bottom of the pane, leaving no room for
            // Image1.
            TopLine->Top(LeftLine->Top() + LeftLine->Height() - TopLine->Height());
            Image1->Visible(false);
        }
        FileView->SetHeader(L"文件浏览表", true);
        FileView->TypeToolBar(true);
        FileView->SetToolBar(0, true);
        FileView->SetTitle(L"文件名称", 100);
        FileView->SetTitle(L"大小Kb", 50);
        FileView->SetTitle(L"创建时间", 130);
        FileView->SetTitle(L"最近修改", 130);
        FileView->SetTitle(L"最近访问", 130);
    }
    // The order matters: RelocateTo walks nodes that AddRoots has just added.
    AttachFrame();
    InitTree();
    AddRoots();
    RelocateTo(StartPath());
    CapTip->Caption(L"提示：" + TipText());
    BuildMenus();
    LoadListIcons();
}

LRESULT PathFrm::FormMessage(UINT m, WPARAM wp, LPARAM lp, bool& handled) {
    // The window itself takes the focus whenever it is activated (opened, or back from one
    // of its message boxes): the tree takes it over, so the arrow keys move in it at once.
    if (m == WM_SETFOCUS && PathTree && PathTree->Hwnd() && IsWindowVisible(PathTree->Hwnd())) {
        PathTree->SetFocus();
        handled = true;
        return 0;
    }
    // Every other message, and WM_SETFOCUS while the tree is hidden, goes to the base form.
    return Form::FormMessage(m, wp, lp, handled);
}

void PathFrm::Form_Resize() {
    // Layout's minimum-size rules would otherwise try to resize the minimized window.
    if (Minimized()) return;
    Layout();
}

void PathFrm::AttachFrame() {
    AttachDialogFrame(*TavrinForm1, *this);
}

void PathFrm::InitTree() {
    // FolderMask is read by every later listing: LoadSubfolders, HasSubfolders and AddRoots use
    // it, and the Hide menu item changes it.
    FolderMask = ShowHiddenFolders() != 0 ? kMaskHiddenSystem : kMaskHidden;
    PathTree->TitleCaption(L"目录选择框");
    PathTree->RefreshTitle();
}

void PathFrm::AddRoots() {
    // Home becomes CurrentNode, so the computer node and the two special folders are added under
    // it.
    CurrentNode = PathTree->AddNode(L"Home", L"", 0, false, std::wstring(L"home"));
    const long computer = PathTree->AddNode(L"我的电脑", L"", CurrentNode, false, std::wstring(L"Computer"));
    AddDrives(computer);
    const std::pair<int, const wchar_t*> specials[] = {{CSIDL_DESKTOP, L"DeskTop"}, {CSIDL_PERSONAL, L"Doc"}};
    for (const auto& [csidl, icon] : specials) {
        // Taken as a pair, not as "path,name" text: a comma in either stays where it is.
        const SpecialFolder f = ResolveSpecialFolder(csidl);
        const bool resolved = !f.path.empty();
        // An unresolved folder gets a node without children: its empty path would list
        // the current folder.
        PathTree->AddNode(f.name, f.path, CurrentNode, false, std::wstring(icon), resolved ? -1 : 0,
                          resolved && HasSubfolders(f.path, FolderMask) ? L"True" : L"False", L"True");
    }
    // Opens node 1 and selects node 2 by fixed number, as RelocateTo also does.
    PathTree->RefreshTree();
    PathTree->ExpandNode(1);
    PathTree->SelectNode(2);
}

void PathFrm::AddDrives(long parent) {
    // Kept for the whole loop, so reading type or label of an empty drive raises no system prompt.
    QuietDrives quiet;
    const std::wstring sysDrive = SystemDrive();
    int16_t icon = 0;
    for (const std::wstring& piece : GetDriveList()) {
        const int type = DriveTypeOf(piece);
        // Drops the piece's last character to get the form compared with SystemDrive and passed to
        // GetVolumeLabel.
        const std::wstring drive = piece.substr(0, piece.size() - 1);
        // Labels are read only for types from DriveRemovable to DriveRamDisk, and never for the
        // fixed system drive; other drives get an empty label.
        const bool named = type >= DriveRemovable && type <= DriveRamDisk &&
                           !(type == DriveFixed && drive == sysDrive);
        const std::optional<std::wstring> label = named ? GetVolumeLabel(drive) : std::optional<std::wstring>(L"");
        const DriveNode d = MakeDriveNode(piece, type, sysDrive, label, icon);
        // The icon returned for one of those types is passed in for the next drive; other types
        // leave it unchanged.
        if (type >= DriveRemovable && type <= DriveRamDisk) icon = d.icon;
        // Drives that MakeDriveNode marks as not shown get no node; -1 marks a drive with
        // children, 0 one without.
        if (d.shown) PathTree->AddNode(d.text, d.key, parent, false, d.icon, d.children ? -1 : 0);
    }
}

void PathFrm::Tree_NodeExpand(long flag, long node) {
    // A nonzero flag is an opening. Field 13 still true means the children were never read; it is
    // cleared before loading so a second opening does not add them twice.
    if (flag != 0) {
        if (IsTrue(PathTree->GetNodeData(node, 13))) {
            PathTree->SetNodeData(node, L"0", 13);
            // LoadSubfolders adds its nodes under CurrentNode, so it must point at this node
            // first.
            CurrentNode = node;
            LoadSubfolders(PathTree->GetNodePath(node, false));
        }
        // For nodes whose field 14 is "1", field 11 follows open or closed: "1" on opening, only
        // when field 9 holds a positive number, and "0" on closing.
        if (PathTree->GetNodeData(node, 14) == L"1" && NodeNumber(PathTree->GetNodeData(node, 9)) > 0)
            PathTree->SetNodeData(node, L"1", 11);
    } else if (PathTree->GetNodeData(node, 14) == L"1") {
        PathTree->SetNodeData(node, L"0", 11);
    }
}

void PathFrm::LoadSubfolders(const std::wstring& path) {
    const std::wstring folder = ListingFolder(path);
    // An empty ListingFolder result means there is nothing to list, and the node stays empty.
    if (folder.empty()) return;
    QuietDrives quiet;
    // The whole listing first: probing the subfolders must not disturb it.
    for (const FolderEntry& e : ListFolder(folder, FolderMask)) {
        // Only directories become nodes; files are left to FillFileView.
        if (!(e.attributes & kAttrDirectory)) continue;
        const bool has = HasSubfolders(folder + e.name, FolderMask);
        // Each name is both text and key; FindChildByKey matches path pieces against that key.
        const long node = PathTree->AddNode(e.name, e.name, CurrentNode, false, 0L, has ? -1 : 0, L"1");
        // When CreateFolder has set PendingName, the node of the folder it just made is recorded
        // for it to select.
        if (e.name == PendingName) FoundNode = node;
    }
}

std::wstring PathFrm::GetSelectedPath() const { return PathTree->GetNodePath(PathTree->GetSelectedNode(), false); }

void PathFrm::Tree_NodeSelect() {
    // SelectedPath() is shared with Finish and ChooseFolder: it holds the live selection until
    // Finish overwrites it with the result.
    SelectedPath() = GetSelectedPath();
    // Home, 我的电脑 and no selection give an empty path, which keeps the previous chosen_ and file
    // list.
    if (SelectedPath().empty()) return;
    // The identity is captured now, at the click, so a later create or delete can tell whether the
    // same folder still stands at the path.
    chosen_ = TakeChosenFolder(SelectedPath());
    FillFileView();
}

void PathFrm::FillFileView() {
    if (!FileView->Created()) return;
    QuietDrives quiet;
    const std::wstring folder = SelectedPath();
    std::vector<FolderEntry> files;
    // Files are listed with kMaskPlain whatever FolderMask says, and only non-directory picture
    // files are kept.
    for (FolderEntry& e : ListFolder(ListingFolder(folder), kMaskPlain))
        if (!(e.attributes & kAttrDirectory) && IsImageFile(e.name)) files.push_back(std::move(e));
    // The view and fileNames_ are cleared together, so positions keep matching names.
    FileView->DeleteAll();
    fileNames_.clear();
    for (const FolderEntry& e : files) {
        const std::wstring file = WithBackslash(folder, e.name);
        const FileTimes t = GetFileTimes(file);
        const std::wstring kind = std::to_wstring(ImageKind(e.name));
        const long pos = FileView->AddItem(FileRowText(e.name, e.size, t.created, t.written, t.accessed), kind,
                                           std::to_wstring(ImageKind(e.name) + 1));
        // A row the view refused (position -1) gets no name; File_MouseDown then falls back to the
        // row's first field.
        if (pos > -1) fileNames_[pos] = e.name;
    }
    FileView->Start();
    FileView->Display();
}

void PathFrm::Tree_MouseDown(int button, float x, float y) {
    // Only button 2 opens the menu; every other button is ignored.
    if (button != 2) return;
    // Pixel coordinates become twips with a 2-pixel offset: x = 10 at 15 twips per pixel lands 180
    // twips right of the tree's left edge.
    Popup(kSysMenu, PathTree->Left() + (2 + x) * TwipsPerPixelX(), PathTree->Top() + (y + 2) * TwipsPerPixelY());
}

void PathFrm::Popup(const std::wstring& menu, double x, double y) {
    // The control takes coordinates as text, rounded to the nearest whole number.
    MenuSys->ShowPopup(menu, std::to_wstring(std::llround(x)), std::to_wstring(std::llround(y)));
}

void PathFrm::RelocateTo(const std::wstring& path) {
    if (path.empty()) return;
    // Both fixed nodes are opened first so their children exist before the walk.
    PathTree->ExpandNode(1, true);
    PathTree->ExpandNode(2, true);
    RelocatePath(path, 2);
    // Selects again whatever node is selected once the walk has stopped.
    PathTree->SelectNode(PathTree->GetSelectedNode());
}

void PathFrm::RelocatePath(const std::wstring& path, long start) {
    if (path.empty() || start < 0) return;
    long node = start;
    // Each piece moves to the current node's first child (field 4), then scans its siblings for
    // the piece; the walk stops quietly at the first piece with no match, leaving the tree open as
    // far as it got.
    for (const std::wstring& piece : SplitPath(path)) {
        node = NodeNumber(PathTree->GetNodeData(node, 4));
        if (node < 0) return;
        node = FindChildByKey(node, piece);
        if (node < 0) return;
    }
}

long PathFrm::FindChildByKey(long first, const std::wstring& key) {
    // Follows the sibling chain through field 7 until NodeNumber gives -1, comparing each key in
    // field 12; the first match is opened and returned.
    for (long n = first; n >= 0; n = NodeNumber(PathTree->GetNodeData(n, 7))) {
        if (PathTree->GetNodeData(n, 12) == key) {
            PathTree->ExpandNode(n, true);
            return n;
        }
    }
    return -1;
}

void PathFrm::BuildMenus() {
    MenuSys->SetCheckBitmap(LoadPicture(core::Module().AppPath + L"skin\\menu\\check.bmp"), 1, 4);
    TavrinMenuItems& sys = MenuSys->Menus().Add(kSysMenu).Items();
    sys.Add(0, L"展开 | 收缩", 0, 0, 0, 0, 0, L"Extract");
    sys.Add(0, L"当前完整路径", 0, 0, 0, 0, 0, L"FullPath");
    sys.Add(0, L"重新定位目录", 0, 0, 0, 0, 0, L"ReLocate");
    // Its starting checked state must agree with the check that Menu_Click reads back.
    sys.Add(0, L"显示隐藏文件", 0, 1, 1, 0, 0, L"Hide");  // a check item, checked at the start
    // The file view's menu: plain items (the control's third argument would grey them).
    TavrinMenuItems& file = MenuSys->Menus().Add(kFileMenu).Items();
    file.Add(0, L"LR图标查看", 0, 0, 0, 0, 0, L"BigLarge");
    file.Add(0, L"大图标查看", 0, 0, 0, 0, 0, L"Large");
    file.Add(0, L"小图标查看", 0, 0, 0, 0, 0, L"Small");
    file.Add(0, L"列表查看", 0, 0, 0, 0, 0, L"List");
    // The keys must match Menu_Click's spelling exactly, "Ditail" included.
    file.Add(0, L"详细查看", 0, 0, 0, 0, 0, L"Ditail");
}

void PathFrm::LoadListIcons() {
    for (const wchar_t* name : {L"bmp0.bmp", L"bmp1.bmp", L"jpg0.bmp", L"jpg1.bmp", L"gif0.bmp", L"gif1.bmp"})
        FileView->SetBitIco(core::Module().AppPath + L"Skin\\ListView\\" + name);
}

void PathFrm::Menu_Click(const std::wstring& key) {
    if (key == L"Extract") {
        // Field 2 reads "True" for an open node; the selected node is switched to the opposite
        // state.
        const bool expanded = PathTree->GetNodeData(PathTree->GetSelectedNode(), 2) == L"True";
        PathTree->ExpandSelected(!expanded);
    } else if (key == L"ReLocate") {
        RelocateTo(StartPath());
    } else if (key == L"Hide") {
        TavrinMenuPopup* sys = MenuSys->Menus().Item(kSysMenu);
        TavrinMenuItem* item = sys ? sys->Items().Item(key) : nullptr;
        // Only later listings change: nodes already read keep their children until they are reread
        // by expanding or 刷新.
        FolderMask = item && item->Checked() ? kMaskHiddenSystem : kMaskPlain;
    } else if (key == L"BigLarge") {
        // Each icon style sets the cell size before switching, so the new style draws with it.
        FileView->SetCellSize(78, 78, 48, 48);
        FileView->ChangeStyle(ListIcons);
    } else if (key == L"Large") {
        FileView->SetCellSize(68, 68, 32, 32);
        FileView->ChangeStyle(ListIcons);
    } else if (key == L"Small") {
        FileView->SetCellSize(48, 40, 16, 16);
        FileView->ChangeStyle(ListIcons);
    } else if (key == L"List") {
        FileView->ChangeStyle(ListList);
    } else if (key == L"Ditail") {
        FileView->ChangeStyle(ListDetails);
    }
}

void PathFrm::Enter_Click() {
    // Only showFiles_ equal to 1 returns the last clicked file, which is empty when none was
    // clicked; otherwise the selected folder is returned.
    Finish(showFiles_ == 1 ? SelectedFile : GetSelectedPath());
}

void PathFrm::Finish(const std::wstring& result) {
    // ChooseFolder returns what is written here once ShowModal comes back.
    SelectedPath() = result;
    Unload();
}

void PathFrm::File_MouseDown(long id) {
    // -1 clears the preview but keeps the last file chosen.
    if (id == -1) {
        Image1->SetPicture(nullptr);
        return;
    }
    // The name as listed: a name holding "," is not cut at it.
    auto it = fileNames_.find(id);
    const std::wstring name = it != fileNames_.end() ? it->second : FirstField(FileView->GetItemData(id));
    const std::wstring file = WithBackslash(SelectedPath(), name);
    // Anything that is not a plain file at that path leaves SelectedFile and the preview
    // unchanged.
    if (!IsPlainFileAt(file)) return;
    if (Image1->Visible()) ShowPicturePreview(file);
    SelectedFile = file;
}

void PathFrm::File_ToolBarUp(int16_t index, float x) {
    if (index != 0) return;
    // Only toolbar button 0 opens the view menu, 200 twips left of the click and 350 twips below
    // the view's top.
    Popup(kFileMenu, FileView->Left() + x * TwipsPerPixelX() - 200, FileView->Top() + 350);
}

void PathFrm::ShowPicturePreview(const std::wstring& file) {
    if (file.empty()) return;
    controls::Picture pic = LoadPicture(file);
    // An empty name, a picture that fails to load or one with no size leaves the current preview
    // in place.
    if (!pic || pic->width() <= 0 || pic->height() <= 0) return;
    // Pixels to twips in 64 bits: an 800-pixel width at 15 twips per pixel is 12000.
    const long long w = static_cast<long long>(pic->width()) * TwipsPerPixelX();
    const long long h = static_cast<long long>(pic->height()) * TwipsPerPixelY();
    // The room offered is the file view's width and the part of the pane below the view.
    const PreviewSize s = FitPreview(w, h, std::llround(FileView->Width()),
                                     std::llround(LeftLine->Height() - FileView->Height()), std::llround(Image1->Width()));
    Image1->Width(static_cast<double>(s.width));
    Image1->Height(static_cast<double>(s.height));
    Image1->SetPicture(pic);
    // Centres the picture under the view: width 3700 and picture 3000 give Div(700, 2) = 350 right
    // of the splitter's right edge.
    Image1->Left(static_cast<double>(Div(FileView->Width() - Image1->Width(), 2)) + LeftLine->Left() + LeftLine->Width());
    // The Tag keeps the file so Layout can redraw it and Image_DblClick can open it.
    Image1->Tag(file);
}

void PathFrm::Image_DblClick() {
    const std::wstring file = Image1->Tag();
    if (file.empty()) return;
    // The shell's open verb on the picture, started in the application folder with this window as
    // owner.
    core::Launch({L"open", file, core::AppFolder(), SW_SHOWNORMAL, Hwnd()});
}

void PathFrm::LeftLine_BarClick() {
    const int tx = TwipsPerPixelX();
    // The Tag toggles: "0" or empty folds the tree away with the splitter 2 pixels from the left;
    // "1" shows the tree again with the splitter at MaxPos pixels.
    if (LeftLine->Tag() == L"0" || LeftLine->Tag().empty()) {
        Image1->Visible(true);
        PathTree->Visible(false);
        LeftLine->Left(2.0 * tx);
        LeftLine->Tag(L"1");
    } else {
        PathTree->Visible(true);
        LeftLine->Left(static_cast<double>(LeftLine->MaxPos()) * tx);
        LeftLine->Tag(L"0");
    }
    Layout();
}

void PathFrm::TopLine_BarClick() {
    // The Tag toggles: "0" or empty hides the picture and lets the list fill the pane; "1" brings
    // the picture back with the splitter at its home position.
    if (TopLine->Tag() == L"0" || TopLine->Tag().empty()) {
        Image1->Visible(false);
        FileView->Visible(true);
        TopLine->Top(LeftLine->Height() + LeftLine->Top() - TopLine->Height());
        TopLine->Tag(L"1");
    } else {
        Image1->Visible(true);
        TopLine->Top(static_cast<double>(TopLine->HomePos()) * TwipsPerPixelY());
        TopLine->Tag(L"0");
    }
    Layout();
}

void PathFrm::Layout() {
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const double W = Width(), H = Height();
    // Each size change raises this again: the first rule that applies ends the pass.
    if (W < LeftLine->MinPos() * tx) {
        // A forced size raises Resize again, so this pass stops and the next one lays out at the
        // new size.
        Width(LeftLine->MinPos() * tx);
        return;
    }
    if (H < TopLine->HomePos() * ty) {
        Height(TopLine->HomePos() * ty);
        return;
    }
    TavrinForm1->Width(W);
    TavrinForm1->ReLayout();
    TavrinForm1->Redraw();
    // A splitter past the right edge widens the window 50 twips beyond it and lets the next pass
    // finish.
    if (LeftLine->Left() + LeftLine->Width() > W) {
        Width(LeftLine->Left() + LeftLine->Width() + 50);
        return;
    }
    const double frameH = TavrinForm1->Height();
    LeftLine->Top(frameH + 31 * ty);
    // For example H 6000, frame 390, 15 twips per pixel and a 345-twip button give 6000 − 780 − 45
    // − 345 − 150 = 4680.
    LeftLine->Height(std::max(0.0, H - 2 * frameH - 3 * ty - BtnEnter->Height() - 10 * ty));
    // MaxPos is in pixels: W 6600, 15 twips per pixel and a 90-twip splitter give 440 − 6 − 50 =
    // 384.
    LeftLine->MaxPos(To16(Div(W, tx) - Div(LeftLine->Width(), tx) - 50));
    LeftLine->Redraw();

    TopLine->HomePos(To16(Div(LeftLine->Top(), ty) + 100));
    TopLine->EndPos(To16(Div(LeftLine->Height(), ty) + Div(LeftLine->Top(), ty) - Div(TopLine->Height(), ty)));
    TopLine->Width(std::max(0.0, W - LeftLine->Left() - 10 * tx));
    TopLine->Left(LeftLine->Left() + LeftLine->Width());
    // Scales the splitter's offset by new pane height over PathTree's old height, which only
    // changes below, so this step must come first. Offset 2090, old 4380 and new 4680 give about
    // 2233, capped at EndPos; the tree-height check also avoids dividing by zero.
    if (!SplitterMoving && PathTree->Height() > 0) {
        double top = PathTree->Top() +
                     (TopLine->Top() - LeftLine->Top() + TopLine->Height()) * LeftLine->Height() / PathTree->Height();
        top = std::min(top, static_cast<double>(TopLine->EndPos()) * ty);
        TopLine->Top(top);
    }
    TopLine->Redraw();
    FileView->Start();

    PathTree->Top(LeftLine->Top());
    PathTree->Left(1.0 * tx);
    PathTree->Height(LeftLine->Height());
    // Without files the tree takes the whole width less 3 pixels.
    PathTree->Width(std::max(0.0, showFiles_ != 0 ? LeftLine->Left() - PathTree->Left() : W - 3 * tx));
    if (showFiles_ == 1) {
        // With the picture shown the list ends at TopLine; otherwise it fills the pane.
        FileView->Move(LeftLine->Left() + LeftLine->Width(), LeftLine->Top(), TopLine->Width(),
                       std::max(0.0, Image1->Visible() ? TopLine->Top() - LeftLine->Top() : LeftLine->Height()));
    }
    if (Image1->Visible()) {
        Image1->Move(FileView->Left(), FileView->Top() + FileView->Height(), FileView->Width(),
                     std::max(0.0, TopLine->Top() - LeftLine->Top()));
    }

    // The buttons are anchored to the window's corners, so their design positions do not matter.
    BtnEnter->Move(W - BtnEnter->Width() - 10 * tx, H - BtnEnter->Height() - 5 * ty, BtnEnter->Width(), BtnEnter->Height());
    BtnCancel->Move(BtnEnter->Left() - BtnCancel->Width() - 2 * tx, BtnEnter->Top(), BtnCancel->Width(), BtnCancel->Height());
    BtnDel->Move(2 * tx, H - BtnDel->Height() - 5 * ty, BtnDel->Width(), BtnDel->Height());
    BtnNew->Move(BtnDel->Left() + BtnDel->Width() + 2 * tx, BtnDel->Top(), BtnNew->Width(), BtnNew->Height());
    BtnFresh->Move(W - BtnFresh->Width() - 5 * tx, frameH + 5 * ty, BtnFresh->Width(), BtnFresh->Height());
    btnMore->Move(BtnFresh->Left() - 2 * tx - btnMore->Width(), BtnFresh->Top(), btnMore->Width(), btnMore->Height());
    TxtNewFolder->Move(BtnNew->Left() + BtnNew->Width() + 1 * tx, BtnNew->Top(), 1000, TxtNewFolder->Height());
    CapTip->Move(5 * tx, BtnFresh->Top(), std::max(0.0, BtnFresh->Left() - 10 * tx - btnMore->Width()), CapTip->Height());

    // Redraws the preview at the new column size; an empty Tag returns at once.
    ShowPicturePreview(Image1->Tag());
}

ChosenFolder PathFrm::ChosenNow(const std::wstring& path) const {
    // A node selected by the program itself (the folder just made) was never chosen by
    // a click: its identity is taken now.
    return chosen_.path == path ? chosen_ : TakeChosenFolder(path);
}

void PathFrm::CreateFolder() {
    // Leading and trailing spaces and tabs are dropped before the name is checked.
    const std::wstring name(text::Trim(TxtNewFolder->Text(), text::kSpaceTab));
    const std::wstring base = GetSelectedPath();
    // Problems with the name are shown with notice kind 4, refusals for the folder with kind 3.
    if (const std::wstring why = CheckNewFolderName(base, name); !why.empty()) {
        DialogNotice(why, 4);
        return;
    }
    const std::wstring why =
        CheckFolderAction(ChosenNow(base), FolderAction::CreateInside, core::Module().AppPath, ProtectedFolders());
    if (!why.empty()) {
        DialogNotice(why, 3);
        return;
    }
    const std::wstring full = WithBackslash(base, name);
    if (PathExists(full)) {
        DialogNotice(full + L"文件夹已存在", 3);
        return;
    }
    if (!CreateDirectoryW(full.c_str(), nullptr)) {
        DialogNotice(L"文件夹创建失败: " + win::SystemMessage(GetLastError(), full), 3);
        return;
    }
    // FoundNode is set only by LoadSubfolders, when the re-expansion in RefreshSelected lists the
    // folder again; both are reset afterwards so later expansions match nothing.
    PendingName = name;
    RefreshSelected();
    // A new folder that the listing did not show, for example under the current mask, leaves the
    // selection where it was.
    if (FoundNode >= 0) PathTree->SelectNode(FoundNode);
    FoundNode = -1;
    PendingName.clear();
}

void PathFrm::DeleteSelectedFolder() {
    const std::wstring path = GetSelectedPath();
    // The node is taken before the question, so the node removed is the one whose path was asked
    // about.
    const long node = PathTree->GetSelectedNode();
    const ChosenFolder chosen = ChosenNow(path);
    // What can be told before asking is told without a question.
    std::wstring why = CheckDeleteFolder(path);
    if (why.empty()) why = CheckFolderAction(chosen, FolderAction::Delete, core::Module().AppPath, ProtectedFolders());
    if (!why.empty()) {
        // An empty path (Home, 我的电脑 or none) is shown with kind 4, any other refusal with kind 3.
        DialogNotice(why, path.empty() ? 4 : 3);
        return;
    }
    // The question comes first; the last check and the act follow it with nobody asked
    // in between: the shell is told not to ask again.
    const std::wstring question = DeletesForGood()
                                      ? L"是否确定删除以下文件夹及其中的全部内容？删除不经过回收站, 无法恢复。\n"
                                      : L"是否确定删除以下文件夹及其中的全部内容？回收站不可用时将直接删除。\n";
    if (!DialogQuestion(question + path, 420, 190)) return;
    DeleteOutcome outcome;
    {
        // The wait cursor lasts only for the delete itself.
        win::WaitCursor wait;
        // The shell is asked to use the recycle bin, skip its own confirmation and show no error
        // dialogs.
        outcome = DeleteChosenFolder(chosen, core::Module().AppPath, ProtectedFolders(),
                                     FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI);
    }
    if (outcome.kind == DeleteOutcome::Refused) {
        DialogNotice(outcome.refusal, 3);
        return;
    }
    // The node goes with the folder: a failed delete that left it keeps both, and so does
    // one another program moved away (the node then shows what stands at its path).
    const bool gone = outcome.kind != DeleteOutcome::Moved && IdentityOf(path) != chosen.identity;
    if (gone) {
        PathTree->RemoveNode(node);
        PathTree->RefreshTree();
    }
    if (outcome.kind == DeleteOutcome::Stopped) {
        // What is left is shown as it now is.
        if (!gone && PathTree->GetSelectedNode() == node) RefreshSelected();
        // The rest is named where it lies: a Linux program may have moved the folder away.
        const std::wstring rest =
            outcome.nowAt == path ? L"其余内容仍在: " + path
            : outcome.nowAt.empty()
                ? L"其余内容已不在 " + path + L" (所选文件夹已被移走, 该路径处已不是它), 现在位于何处无法得知"
                : L"其余内容仍在: " + outcome.nowAt + L" (所选文件夹已被移到这里, " + path + L" 处已不是它)";
        DialogNotice(L"文件夹未能全部删除, 删除停在: " + outcome.stoppedAt + L"\n" + outcome.why +
                         L"\n停下前已删除的内容无法恢复, " + rest,
                     3);
    } else if (outcome.kind == DeleteOutcome::Moved) {
        // The shell acts on the name: what it deleted was what stood there then.
        DialogNotice(L"所选文件夹未被删除 (其中的内容可能已删除一部分): 删除时它已被其他程序移走, " +
                         (outcome.nowAt.empty() ? std::wstring(L"移到了何处无法得知") : L"现在位于: " + outcome.nowAt) +
                         L"\n系统按名称删除, 它处理的是当时位于该名称处的内容: " + path,
                     3);
    } else if (outcome.kind == DeleteOutcome::Marked) {
        DialogNotice(L"文件夹已标记为删除, 但正被其他程序打开, 该程序关闭它后才会消失: " + path, 3);
    } else if (outcome.kind == DeleteOutcome::Unconfirmed) {
        // The system removes a marked folder by its name: a folder moved away in the moment
        // before stays where it was moved, and nothing tells which of the two happened.
        DialogNotice(L"文件夹已标记为删除, 现已不在原处, 但无法确认它已被删除: " + path +
                         L"\n系统按原名称删除它; 若它在那一刻被其他程序移走, 它仍在移到的位置 (无法得知在何处)",
                     3);
    } else if (outcome.kind == DeleteOutcome::Failed) {
        DialogNotice((gone ? L"删除文件夹时出错: " + path : L"文件夹未能删除, 其中的内容可能已删除一部分: " + path) +
                         (outcome.why.empty() ? L"" : L"\n" + outcome.why),
                     3);
    }
}

void PathFrm::RefreshSelected() {
    // Empty paths and no selection are ignored, as CreateFolder's rereading relies on.
    const long node = PathTree->GetSelectedNode();
    if (GetSelectedPath().empty() || node == -1) return;
    // The children are removed along the sibling chain; the next sibling is read before removing,
    // since a removed node's field 7 cannot be read afterwards.
    if (NodeNumber(PathTree->GetNodeData(node, 9)) >= 1) {
        for (long child = NodeNumber(PathTree->GetNodeData(node, 4)); child > -1;) {
            const long next = NodeNumber(PathTree->GetNodeData(child, 7));
            PathTree->RemoveNode(child);
            child = next;
        }
    }
    // Closing with field 13 at "0", then opening with it at "1", makes Tree_NodeExpand read the
    // folder again.
    PathTree->SetNodeData(node, L"0", 13);
    PathTree->ExpandNode(node, false);
    PathTree->SetNodeData(node, L"1", 13);
    PathTree->ExpandNode(node, true);
    PathTree->RefreshTree();
}

std::wstring ChooseFolder(const std::wstring& tip) {
    // Cleared so a dialog closed any other way does not return an earlier result.
    SelectedPath().clear();
    PathFrm& browser = Instance<PathFrm>();
    if (!tip.empty()) {
        // Loading first lets the given tip replace the caption Form_Load sets.
        browser.Load();
        if (browser.CapTip) browser.CapTip->Caption(tip);
    }
    browser.ShowModal();
    return SelectedPath();
}

}  // namespace tavrin::dialogs
