#pragma once
// PathFrm: the folder browser. The tree lists "Home" with the computer's drives,
// the desktop and the documents folder; a node's subfolders are read when it opens
// for the first time. "确定" leaves the chosen folder in SelectedPath(), "退出" and the
// close box leave "-1". Folders can be created, moved to the recycle bin and reread.
// With ShowFiles set the file view lists a folder's pictures beside the tree and,
// with ShowPreview, shows the clicked one below it (no caller in the program sets them).
#include <cstdint>
#include <map>
#include <string>

#include "dialogs/common/HostedListView.h"
#include "dialogs/path/PathDialog.h"
#include "platform/controls/Controls.h"

namespace tavrin::dialogs {

class PathFrm : public controls::Form {
public:
    PathFrm();

    int16_t ShowFiles() const { return showFiles_; }
    void ShowFiles(int16_t v) { showFiles_ = v; }
    int16_t ShowPreview() const { return showPreview_; }
    void ShowPreview(int16_t v) { showPreview_ = v; }
    // One shell delete of path with the given flags (64: to the recycle bin, 16: the
    // shell asks nothing); true when the folder is gone.
    bool DeleteFolder(const std::wstring& path, int16_t flags);

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinTree* PathTree = nullptr;
    controls::Label* CapTip = nullptr;
    controls::TavrinButton* btnMore = nullptr;
    controls::TavrinMacButton* BtnFresh = nullptr;
    controls::TavrinMacButton* BtnNew = nullptr;
    controls::TavrinText* TxtNewFolder = nullptr;
    controls::TavrinMacButton* BtnDel = nullptr;
    controls::TavrinMacButton* BtnCancel = nullptr;
    controls::TavrinMacButton* BtnEnter = nullptr;
    HostedListView* FileView = nullptr;
    controls::ImageBox* Image1 = nullptr;
    controls::TavrinSpliter* LeftLine = nullptr;
    controls::TavrinSpliter* TopLine = nullptr;
    controls::TavrinMenu* MenuSys = nullptr;

    // State of the dialog.
    long CurrentNode = -1;
    std::wstring PendingName;
    long FoundNode = -1;
    int16_t FolderMask = 18;
    bool SplitterMoving = false;
    std::wstring SelectedFile;

    // The selected node's path exactly as the tree gives it (empty for "Home", "我的电脑"
    // or none): never trimmed, so it names the folder shown and no other.
    std::wstring GetSelectedPath() const;
    void RelocateTo(const std::wstring& path);
    void CreateFolder();
    void DeleteSelectedFolder();
    void RefreshSelected();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    LRESULT FormMessage(UINT m, WPARAM wp, LPARAM lp, bool& handled) override;

private:
    // The chosen folder an action on path is judged by.
    ChosenFolder ChosenNow(const std::wstring& path) const;
    void AttachFrame();
    void InitTree();
    void AddRoots();
    void AddDrives(long parent);
    void LoadSubfolders(const std::wstring& path);
    void RelocatePath(const std::wstring& path, long start);
    long FindChildByKey(long first, const std::wstring& key);
    void BuildMenus();
    void LoadListIcons();
    void FillFileView();
    void ShowPicturePreview(const std::wstring& file);
    void Layout();

    void Tree_NodeExpand(long flag, long node);
    void Tree_NodeSelect();
    void Tree_MouseDown(int button, float x, float y);
    void Menu_Click(const std::wstring& itemKey);
    void Popup(const std::wstring& menu, double x, double y);
    void Enter_Click();
    void Finish(const std::wstring& result);
    void File_MouseDown(long id);
    void File_ToolBarUp(int16_t index, float x);
    void Image_DblClick();
    void LeftLine_BarClick();
    void TopLine_BarClick();

    // The folder chosen in the tree, with its identity at the moment it was chosen.
    ChosenFolder chosen_;
    // The name of each listed file by position (a name holding "," is shown split).
    std::map<long, std::wstring> fileNames_;
    int16_t showFiles_ = 0;
    int16_t showPreview_ = 0;
};

// Shows the browser as the settings window does: SelectedPath emptied, the tip label's
// caption replaced when a tip is given; returns SelectedPath ("-1" when cancelled).
std::wstring ChooseFolder(const std::wstring& tip = {});

}  // namespace tavrin::dialogs
