#pragma once
#include <windows.h>

namespace tavrin::listview {

HRESULT CreateTavrinListView(REFIID iid, void** out);

}  // namespace tavrin::listview
