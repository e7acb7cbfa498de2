#pragma once
#include <windows.h>
#include <ole2.h>

namespace tavrin::listview {

// What the object answers to GetMiscStatus and registration writes.
constexpr DWORD kListViewMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                      OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

HRESULT CreateTavrinListView(REFIID iid, void** out);

}  // namespace tavrin::listview
