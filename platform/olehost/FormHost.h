#pragma once
// ActiveX controls on one of the program's forms. The form's own controls
// can be handed to a hosted container control (the tab strip): their windows
// move into the container's window, and the container places them by page
// from then on. Labels and other see-through controls that lie on the
// container paint over the container's own picture.
//
//   void BillFrm::Form_Load() {
//       strip_ = std::make_unique<olehost::FormHost>(*this);
//       strip_->CreateControl(L"TavrinFrmTab1", appPath + L"TavrinFrmTab.ocx", {120, 480, 9135, 4935}, design);
//       for (controls::Control* c : pageControls) strip_->Contain(*c, L"TavrinFrmTab1");
//   }
//   void BillFrm::Form_Unload(bool&) { strip_.reset(); }   // before the form's window goes
#include <windows.h>

#include <string>
#include <vector>

#include "platform/controls/Form.h"
#include "platform/olehost/OleHost.h"

namespace tavrin::olehost {

class FormHost {
public:
    // The form must be loaded (its window exists).
    explicit FormHost(controls::Form& form);
    // Hands the contained controls back to the form, then releases the hosted controls.
    ~FormHost();
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;

    OleHost& Host() { return host_; }
    // A control of the library at ocxPath, placed on the form (twips) with the design's values; null on failure.
    HostedItem* CreateControl(const std::wstring& name, const std::wstring& ocxPath, const TwipsRect& rect,
                              const DesignValues& design);
    // The control's window moves into the named hosted container, placed where the
    // control stands now (its twips place, read as relative to the container).
    HostedItem* Contain(controls::Control& control, const std::wstring& container);
    // Where the container has put a contained control (twips within the container);
    // the control's own place for one that is not contained.
    double Left(const controls::Control& control) const;
    double Top(const controls::Control& control) const;

private:
    static LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HostedItem* ItemOf(const controls::Control& control) const;

    controls::Form& form_;
    OleHost host_;
    std::vector<std::pair<const controls::Control*, HostedItem*>> contained_;
    std::vector<HWND> containers_;
};

}  // namespace tavrin::olehost
