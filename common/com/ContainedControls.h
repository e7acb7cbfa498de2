#pragma once
// How a container control (the tab strip) reaches the controls placed inside it.
// The control asks its client site for this interface; every item is the container's
// extender of one contained control, an IDispatch with at least Name, Left, Top,
// Width, Height and Visible (positions in twips, relative to the container control).
#include <windows.h>
#include <oaidl.h>

namespace tavrin::com {

// {6C0D5B7E-3F2A-4C71-9E55-2B1F0A7D4E11}
inline constexpr IID IID_IContainedControls = {
    0x6c0d5b7e, 0x3f2a, 0x4c71, {0x9e, 0x55, 0x2b, 0x1f, 0x0a, 0x7d, 0x4e, 0x11}};

struct IContainedControls : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(long* count) = 0;
    // Item in the container's order, 0-based.
    virtual HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** extender) = 0;
};

}  // namespace tavrin::com
