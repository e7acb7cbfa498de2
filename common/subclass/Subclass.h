#pragma once
// The self-subclassing engine of the control libraries: routes chosen messages of a
// window to its owner's zSubclass_Proc, before and/or after the window's previous
// procedure. Built on SetWindowSubclass: no executable memory, no global window table.
// Each owner carries its own engine; a window destroyed before its owner is released
// on WM_NCDESTROY.
#include <windows.h>
#include <memory>
#include <vector>

#include "common/subclass/MsgList.h"

namespace tavrin::subclass {

class SubclassOwner {
public:
    virtual ~SubclassOwner() = default;
    // bBefore: true in the before stage. A before handler that sets bHandled keeps the
    // message from the previous procedure and the after stage; the window's caller gets
    // lReturn. Changed uMsg/wParam/lParam reach the previous procedure.
    virtual void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg,
                                WPARAM& wParam, LPARAM& lParam) = 0;
};

class SubclassEngine {
public:
    explicit SubclassEngine(SubclassOwner& owner) : owner_(owner) {}
    ~SubclassEngine() { UnsubclassAll(); }
    SubclassEngine(const SubclassEngine&) = delete;
    SubclassEngine& operator=(const SubclassEngine&) = delete;

    // Record index, or -1 when the window cannot be subclassed.
    int SubclassWindow(HWND hWnd);
    // False when the window has no record (nothing changes then).
    bool AddWindowMsg(HWND hWnd, int32_t uMsg, int when);
    bool RemoveWindowMsg(HWND hWnd, int32_t uMsg, int when);
    bool UnsubclassWindow(HWND hWnd);
    void UnsubclassAll();
    // Highest index first; forAdd finds a free record.
    int FindSubclassRecord(HWND hWnd, bool forAdd) const;
    size_t RecordCount() const { return records_.size(); }
    const MsgList* BeforeList(HWND hWnd) const;
    const MsgList* AfterList(HWND hWnd) const;

private:
    // Shared so that a call in progress keeps its record when a handler releases the owner
    // and with it the engine.
    struct Record : std::enable_shared_from_this<Record> {
        HWND hWnd = nullptr;
        SubclassOwner* owner = nullptr;
        MsgList before, after;
    };
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR ref);
    void Release(Record& r);

    SubclassOwner& owner_;
    std::vector<std::shared_ptr<Record>> records_;
};

}  // namespace tavrin::subclass
