/*
 * Keeps one Record per subclassed window and routes that window's messages through the static
 * Proc. Proc finds the record through its address, which is passed to SetWindowSubclass as both id
 * and reference data. Records are never taken out of records_: a released one has a null hWnd and
 * is reused by the next SubclassWindow, so indexes stay valid. Proc dispatches only while the
 * record still names the window. It runs the before list, then the previous procedure, then the
 * after list, and on WM_NCDESTROY it frees the record itself.
 */
#include "common/subclass/Subclass.h"

#include <commctrl.h>

#include "common/com/Guard.h"

namespace tavrin::subclass {

int SubclassEngine::FindSubclassRecord(HWND hWnd, bool forAdd) const {
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i) {
        const HWND h = records_[static_cast<size_t>(i)]->hWnd;
        // The search runs from the end. With forAdd it returns the highest free record; otherwise
        // it returns the highest record for hWnd, and never a free one when hWnd is null.
        if (forAdd ? h == nullptr : (h == hWnd && h != nullptr)) return i;
    }
    return -1;
}

int SubclassEngine::SubclassWindow(HWND hWnd) {
    if (!hWnd || !IsWindow(hWnd)) return -1;
    int index = FindSubclassRecord(nullptr, true);
    if (index < 0) {
        records_.push_back(std::make_shared<Record>());
        index = static_cast<int>(records_.size()) - 1;
    }
    Record& r = *records_[static_cast<size_t>(index)];
    r.before.Clear();
    r.after.Clear();
    r.owner = &owner_;
    r.hWnd = hWnd;
    // The record's address as id is what lets Release and WM_NCDESTROY remove this exact subclass.
    // On failure the record goes back to free.
    if (!SetWindowSubclass(hWnd, &Proc, reinterpret_cast<UINT_PTR>(&r), reinterpret_cast<DWORD_PTR>(&r))) {
        r.hWnd = nullptr;
        return -1;
    }
    return index;
}

bool SubclassEngine::AddWindowMsg(HWND hWnd, int32_t uMsg, int when) {
    int i = FindSubclassRecord(hWnd, false);
    if (i < 0) return false;
    Record& r = *records_[static_cast<size_t>(i)];
    if (when & WhenBefore) r.before.Add(uMsg);
    if (when & WhenAfter) r.after.Add(uMsg);
    return true;
}

bool SubclassEngine::RemoveWindowMsg(HWND hWnd, int32_t uMsg, int when) {
    int i = FindSubclassRecord(hWnd, false);
    if (i < 0) return false;
    Record& r = *records_[static_cast<size_t>(i)];
    if (when & WhenBefore) r.before.Remove(uMsg);
    if (when & WhenAfter) r.after.Remove(uMsg);
    return true;
}

void SubclassEngine::Release(Record& r) {
    // RemoveWindowSubclass is only called while the window exists. The record stays in records_
    // for reuse.
    if (r.hWnd && IsWindow(r.hWnd)) RemoveWindowSubclass(r.hWnd, &Proc, reinterpret_cast<UINT_PTR>(&r));
    r.hWnd = nullptr;
    r.before.Clear();
    r.after.Clear();
}

bool SubclassEngine::UnsubclassWindow(HWND hWnd) {
    int i = FindSubclassRecord(hWnd, false);
    if (i < 0) return false;
    Release(*records_[static_cast<size_t>(i)]);
    return true;
}

void SubclassEngine::UnsubclassAll() {
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i) {
        Record& r = *records_[static_cast<size_t>(i)];
        if (r.hWnd) Release(r);
    }
}

const MsgList* SubclassEngine::BeforeList(HWND hWnd) const {
    int i = FindSubclassRecord(hWnd, false);
    return i < 0 ? nullptr : &records_[static_cast<size_t>(i)]->before;
}

const MsgList* SubclassEngine::AfterList(HWND hWnd) const {
    int i = FindSubclassRecord(hWnd, false);
    return i < 0 ? nullptr : &records_[static_cast<size_t>(i)]->after;
}

LRESULT CALLBACK SubclassEngine::Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR ref) {
    // A handler may release the owner, whose engine frees its records: hold this one until
    // the call is done. Once released the record is cleared and calls no owner again.
    const std::shared_ptr<Record> r = reinterpret_cast<Record*>(ref)->shared_from_this();
    LRESULT lReturn = 0;
    bool handled = false;
    UINT msg = uMsg;
    WPARAM w = wParam;
    LPARAM l = lParam;
    HWND h = hWnd;
    // An owner's handler that threw leaves the message to the window's own procedure.
    if (r->hWnd == hWnd && r->owner && r->before.Matches(msg) &&
        !com::Completed([&] { r->owner->zSubclass_Proc(true, handled, lReturn, h, msg, w, l); })) {
        handled = false;
        msg = uMsg;
        w = wParam;
        l = lParam;
    }
    if (!handled) {
        lReturn = DefSubclassProc(hWnd, msg, w, l);
        // The after list is checked against msg as the before handler left it. The after handler
        // may rewrite lReturn; when it throws, the value from the previous procedure is put back.
        if (r->hWnd == hWnd && r->owner && r->after.Matches(msg)) {
            const LRESULT answered = lReturn;
            bool ignored = false;
            if (!com::Completed([&] { r->owner->zSubclass_Proc(false, ignored, lReturn, h, msg, w, l); }))
                lReturn = answered;
        }
    }
    // The test uses the original uMsg, so a before handler that changes the message cannot skip
    // the release.
    if (uMsg == WM_NCDESTROY) {
        // The window goes before its owner: drop the subclass and free the record.
        RemoveWindowSubclass(hWnd, &Proc, id);
        if (r->hWnd == hWnd) {
            r->hWnd = nullptr;
            r->before.Clear();
            r->after.Clear();
        }
    }
    return lReturn;
}

}  // namespace tavrin::subclass
