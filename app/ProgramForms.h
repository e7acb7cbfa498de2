#pragma once
// Every register of the program adds its forms to the page registry here,
// before the main window opens. The program's entry point calls it, and so
// do the benchmark and the tests that drive the whole program.
namespace tavrin::app {

void RegisterProgramForms();

}  // namespace tavrin::app
