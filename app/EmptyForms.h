#pragma once
// Stand-ins for a list page, editor or settings window that no part of the
// program has registered: a window of the right name and caption, so every
// menu command leads somewhere visible. Tests register them in place of the
// registers they do not link.
#include <string>
#include <vector>

#include "core/PageRegistry.h"
#include "platform/controls/Controls.h"

namespace tavrin::app {

class EmptyPage : public controls::Form {
public:
    EmptyPage(std::wstring formName, std::wstring caption);
    void Retitle(const std::wstring& caption) {
        caption_ = caption;
        Caption(caption);
    }
    controls::Label* Heading = nullptr;

protected:
    void Design() override;
    void Form_Resize() override;

private:
    std::wstring caption_;
    controls::Label* note_ = nullptr;
};

class EmptyEditor : public controls::Form {
public:
    EmptyEditor(std::wstring formName, std::wstring caption);
    void Retitle(const std::wstring& caption) {
        caption_ = caption;
        Caption(caption);
    }
    controls::TavrinForm* TavrinForm1 = nullptr;
    controls::TavrinButton* BtnEnter = nullptr;

protected:
    void Design() override;
    void Form_Load() override;

private:
    std::wstring caption_;
};

// One instance per form name, made on first use.
EmptyPage& EmptyPageFor(const std::wstring& formName, const std::wstring& caption);
EmptyEditor& EmptyEditorFor(const std::wstring& formName, const std::wstring& caption);

// The entry the main window opens for a form name: the registered form with
// its window; null for a name no register added (the caller then shows a
// stand-in of that name).
const core::FormEntry* FormEntryFor(std::wstring_view formName);

}  // namespace tavrin::app
