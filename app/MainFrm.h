#pragma once
// MainFrm: the program's main window. A skinned frame with title-bar
// buttons and the menu bar in its title area, the left group menu, the
// splitter, the page tabs over the page area and the status bar. Every
// command starts here; list pages are embedded as child windows, one tab
// per page keyed by the form's name.
#include <cstdint>
#include <string>

#include "app/MainMenus.h"
#include "core/PageRegistry.h"
#include "platform/controls/Controls.h"

namespace tavrin::app {

class MainFrm : public controls::Form {
public:
    MainFrm();

    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinMenu* TavrinMenu1 = nullptr;
    controls::TavrinScrollMenu* TavrinLFMenu1 = nullptr;
    controls::TavrinSpliter* LeftLine = nullptr;
    controls::TavrinTab* TavrinTab1 = nullptr;
    controls::TavrinStatusBar* TavrinStatusBar1 = nullptr;
    controls::TavrinToolTip* TavrinTip1 = nullptr;
    controls::FormTimer* MyTimer = nullptr;

    // State of the page area (twips, client coordinates).
    bool HomePageShown = false;
    int32_t PageLeft = 0, PageTop = 0, PageWidth = 0, PageHeight = 0;

    void InitializeLeftMenu();
    void MyTimer_Timer();

    // Commands.
    void Run(Dispatch d);
    void ShowAbout();
    void ShowHelp();
    void ShowUsageNotice();
    void ExitSystem();
    void UnloadOtherForms();
    void Relogin();
    // A form by name, as the registry says it opens; reload loads an open list page anew.
    void OpenForm(const std::wstring& formName, bool reload);
    // A list page by its form name ("BillMsFrm"); reload loads an open page anew.
    void OpenListPage(const std::wstring& formName, bool reload);
    // An editor by its form name ("BillFrm"), modal, in new mode.
    void OpenNewEditor(const std::wstring& formName);
    void RestoreMenuIcons();

    // Page area.
    void ShowHomePage();
    void EmbedForm(controls::Form& page);
    bool FindTab(const std::wstring& key);  // true when a new tab is needed
    void ShowOnlyTab(const std::wstring& key);
    void HideAllPages();
    void ArrangePages();
    void ArrangeLayout();

    // Handlers of the controls' events (also what tests drive).
    void TavrinForm1_ToolBarButtonClick(int index, int item, double& x, double& y);
    void TavrinLFMenu1_ItemClick(const std::wstring& key);
    void TavrinMenu1_MenuClick(const std::wstring& menuKey, const std::wstring& caption, const std::wstring& itemKey);
    void TavrinStatusBar1_PanelClick(long panel);
    void LeftLine_MoveEnd();
    void LeftLine_BarClick();
    void TavrinTab1_TabClick();
    void TavrinTab1_TabActivate(const std::wstring& key);
    void TavrinTab1_TabClose(const std::wstring& key);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;
    LRESULT FormMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

private:
    void PlaceMenuBar();
    void InitializeTitleButtons();
    void InitializeTopMenu();
    void InitializeStatusBar();
    void InitializeToolTip();
    void ShowSysMenuAtButton(int index);
    void PlaceOverPageArea(controls::Form& page, bool show = true);
    void TabClickFor(const std::wstring& key);
    bool AdministratorAllowed();
    // Refused with a message when the form is the administrator's and the user is not.
    bool Allowed(const core::FormEntry& form);
    int TabWalkEnd() const;
};

// The main window's one instance.
MainFrm& MainWindow();

// The window that stands for a form name: what a register added to the page
// registry, else the stand-in of that name (EmptyForms.h).
controls::Form& ListPageForm(const std::wstring& formName);
controls::Form& EditorForm(const std::wstring& formName);
controls::Form& SettingsForm();

}  // namespace tavrin::app
