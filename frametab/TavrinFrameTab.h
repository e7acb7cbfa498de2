#pragma once
#include <windows.h>
#include <ole2.h>

#include "common/com/ComServer.h"

namespace tavrin::frametab {

// What the object answers to GetMiscStatus and registration writes: the strip is a
// simple frame, a container of the controls placed on it.
constexpr DWORD kFrameTabMiscStatus = com::kControlMiscStatus | OLEMISC_SIMPLEFRAME;

HRESULT CreateTavrinFrameTab(REFIID iid, void** out);

}  // namespace tavrin::frametab
