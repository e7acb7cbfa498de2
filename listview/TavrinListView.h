#pragma once
#include <windows.h>
#include <ole2.h>

#include "common/com/ComServer.h"

namespace tavrin::listview {

// What the object answers to GetMiscStatus and registration writes.
constexpr DWORD kListViewMiscStatus = com::kControlMiscStatus;

HRESULT CreateTavrinListView(REFIID iid, void** out);

}  // namespace tavrin::listview
