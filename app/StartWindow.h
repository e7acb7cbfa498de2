#pragma once
#include <windows.h>

namespace tavrin::app {

// Installs the windows that start-up opens after the database is open.
void InstallStartWindows(HINSTANCE instance);

}  // namespace tavrin::app
