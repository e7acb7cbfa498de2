#pragma once
#include <windows.h>

namespace tavrin::frametab {

HRESULT CreateTavrinFrameTab(REFIID iid, void** out);

}  // namespace tavrin::frametab
