#pragma once
// The windows start-up opens, and the program's message loop.
namespace tavrin::app {

// Hands start-up the login window and the splash-and-main-window start.
void InstallProgramWindows();
// Tells the controls the screen scale, the skin folder and the timers to
// use (the data library's); start-up has set the module state by then.
void PrepareWindows();
// Runs until the last window has been unloaded; returns the exit code.
int RunUntilLastWindowCloses();
// Unloads whatever is still loaded and lets go of the data library's timers.
void CloseProgramWindows();

}  // namespace tavrin::app
