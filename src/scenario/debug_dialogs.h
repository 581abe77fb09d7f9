// The two debug windows of the developer launches as dialogs of the platform: their layouts, their
// procedures and what each does as it opens. The program's entry opens them (the FLAG WINDOW in
// launches 1 and 6, the running-scenario display in launches 5 and 6) and keeps them until it ends;
// closing one only hides it. GUI thread only.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

class FlagWindow;

namespace debug_dialog {
inline constexpr int kFlagWindow = 101;  // dialog numbers
inline constexpr int kScenarioWindow = 106;
// FLAG WINDOW client size: the local half alone, or both halves.
inline constexpr int kFlagWidth = 712;
inline constexpr int kFlagHalfHeight = 223;
inline constexpr int kFlagFullHeight = 446;
}  // namespace debug_dialog

// The FLAG WINDOW for window (its procedure calls window's operations): shown at half height with
// both edit pairs hidden. Pass the dialog on to FlagWindow::init.
plat::Dialog* create_flag_dialog(FlagWindow* window);
// The running-scenario display, 26 line fields (Scenario::kFirstSourceLineControl on) with the mark
// beside the 13th, moved to (800, 10) and shown; its fields are written by the interpreter.
plat::Dialog* create_scenario_dialog();

std::intptr_t flag_window_proc(plat::Dialog* dialog, plat::DialogEvent event, int id, int x, int y,
                               void* user);
std::intptr_t scenario_window_proc(plat::Dialog* dialog, plat::DialogEvent event, int id, int x, int y,
                                   void* user);
