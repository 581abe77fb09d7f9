/*
 * Lays out two debug windows as tables of controls, creates the dialogs from them and answers
 * their events. The create functions build a ControlSpec vector and pass it through make, which
 * fills the specification for the platform. The FlagWindow given to create_flag_dialog travels as
 * the user pointer and comes back in flag_window_proc, which turns button commands and mouse
 * presses into calls on it. The scenario display has no such object: its procedure only gives a
 * colour and hides the window.
 */
#include "scenario/debug_dialogs.h"

#include <string>
#include <vector>

#include "core/system_texts.h"
#include "scenario/flag_window.h"
#include "scenario/scenario.h"

namespace {

using plat::ControlKind;
using plat::ControlSpec;

// The labels of the sound fields; the third reads as it always has.
constexpr const char* kSoundLabels[FlagWindow::kSoundFields] = {
    "BGM",       "SEPLAD  1", "SEPLAD  2", "SEPLAD  -", "SEPLAD  4", "SEPLAD  5", "SEPLAD  6",
    "SEPLAD  7", "SEPLAD  8", "SEPLAD  9", "SEPLAD 10", "SEPLAD 11", "SEPLAD 12"};

// 9 and 8 points on a desktop of 96 dots per inch, as em heights in pixels.
constexpr int kFlagFontHeight = 12;
constexpr int kScenarioFontHeight = 11;

// Where the FLAG WINDOW opens; the running-scenario display goes to (800, 10).
constexpr int kFlagX = 10, kFlagY = 10;
constexpr int kScenarioX = 800, kScenarioY = 10;

// The row under each grid: heading, page buttons, the edit pair and its SET button.
constexpr int kLocalRowY = 196;
// The global row lies as far below its grid as the local row does below its own, so moving a grid
// takes its row along.
constexpr int kGlobalRowY = kLocalRowY + FlagWindow::kGlobalTop - FlagWindow::kLocalTop;
constexpr int kRowH = 20;

// Running-scenario display: 26 lines 16 pixels apart (12 dialog units at 8 points).
constexpr int kLineTop = 6, kLinePitch = 16, kLineLeft = 20, kLineWidth = 680;
constexpr int kScenarioWidth = 704;
constexpr int kScenarioHeight = kLineTop * 2 + kLinePitch * Scenario::kSourceLineFields;
constexpr int kMarkedLine = 12;  // the 13th field

// Cells run down a column first: cell kRows is the top of the second column, with its value at x =
// 51 + 105 = 156. Label and value numbers both advance by 2 per cell, so callers must choose first
// numbers whose two series do not meet.
void grid(std::vector<ControlSpec>& out, int top, int first_label, int first_value) {
  for (int i = 0; i < FlagWindow::kCells; ++i) {
    int column = i / FlagWindow::kRows, row = i % FlagWindow::kRows;
    int left = 51 + 105 * column, y = top + FlagWindow::kRowPitch * row + 1;
    // The label starts 40 left of the value and is 38 wide, which leaves a gap of 2 pixels.
    out.push_back({first_label + 2 * i, ControlKind::Text, left - 40, y, 38, 16, "F999", true});
    out.push_back({first_value + 2 * i, ControlKind::Field, left, y, 34, 16, "", true});
  }
}

// The heading takes no number of its own because nothing addresses it later. The other five
// numbers come from the caller, which lets both halves use one layout while the procedure can
// still tell their buttons apart.
void edit_row(std::vector<ControlSpec>& out, int y, const char* heading, int prev, int next, int name,
              int edit, int set) {
  out.push_back({plat::kNoControl, ControlKind::Text, 8, y + 2, 64, 16, heading, true});
  out.push_back({prev, ControlKind::Button, 76, y, 32, kRowH, "<<", true});
  out.push_back({next, ControlKind::Button, 112, y, 32, kRowH, ">>", true});
  out.push_back({name, ControlKind::Edit, 168, y, 64, kRowH, "", true});
  out.push_back({edit, ControlKind::Edit, 238, y, 96, kRowH, "", true});
  out.push_back({set, ControlKind::Button, 340, y, 44, kRowH, "SET", true});
}

std::vector<ControlSpec> flag_layout() {
  std::vector<ControlSpec> c;
  grid(c, FlagWindow::kLocalTop, flag_ids::kLocalLabel, flag_ids::kLocalValue);
  grid(c, FlagWindow::kGlobalTop, flag_ids::kGlobalLabel, flag_ids::kGlobalValue);
  edit_row(c, kLocalRowY, debug_text::kLocalHeading, flag_ids::kLocalPrev, flag_ids::kLocalNext,
           flag_ids::kLocalName, flag_ids::kLocalEdit, flag_ids::kLocalSet);
  edit_row(c, kGlobalRowY, debug_text::kGlobalHeading, flag_ids::kGlobalPrev, flag_ids::kGlobalNext,
           flag_ids::kGlobalName, flag_ids::kGlobalEdit, flag_ids::kGlobalSet);
  // Placed in the local row, ending at 196 + 20 = 216, so it stays visible at the half height of
  // 223 and can bring the lower half back.
  c.push_back({flag_ids::kToggleGlobal, ControlKind::Button, 560, kLocalRowY, 144, kRowH,
               debug_text::kToggleGlobal, true});
  c.push_back({flag_ids::kSoundGroup, ControlKind::Group, 534, 0, 174, 192, "BGM SEPLAD", true});
  // The 13 labels sit 13 pixels apart: the last starts at 16 + 13 * 12 = 172 and ends at 185,
  // inside the group box of height 192.
  for (int i = 0; i < FlagWindow::kSoundFields; ++i) {
    int y = 16 + 13 * i;
    c.push_back({plat::kNoControl, ControlKind::Text, 540, y, 62, 13, kSoundLabels[i], true});
    c.push_back({flag_ids::kSound + i, ControlKind::Field, 602, y, 100, 13, "", true});
  }
  return c;
}

// The specification points into controls instead of holding a copy, so the vector must stay alive
// and unchanged until dialog_create has returned.
plat::Dialog* make(int number, const char* title, int w, int h, int x, int y, int font_height,
                   const std::vector<ControlSpec>& controls, plat::DialogProc proc, void* user) {
  plat::DialogSpec s;
  s.number = number;
  s.title = title;
  s.width = w;
  s.height = h;
  s.x = x;
  s.y = y;
  s.face = debug_text::kGothic;
  s.font_height = font_height;
  s.controls = controls.data();
  s.control_count = static_cast<int>(controls.size());
  s.proc = proc;
  s.user = user;
  return plat::dialog_create(s);
}

}  // namespace

// Only Command events get past the first switch to the one on id; x and y matter for ButtonDown
// alone. A null user pointer is tolerated: the window can still be hidden and resized, and its
// controls get the default colour.
std::intptr_t flag_window_proc(plat::Dialog* dialog, plat::DialogEvent event, int id, int x, int y,
                               void* user) {
  auto* w = static_cast<FlagWindow*>(user);
  switch (event) {
    case plat::DialogEvent::ControlColour: return w ? w->static_color(id) : plat::kDefaultColour;
    case plat::DialogEvent::ButtonDown:
      if (w) w->begin_edit(x, y);
      return 0;
    case plat::DialogEvent::Close: plat::dialog_show(dialog, false); return 0;
    case plat::DialogEvent::Command: break;
  }
  switch (id) {
    // Both SET buttons end in one operation, which gets the id to tell the halves apart.
    case flag_ids::kLocalSet:
    case flag_ids::kGlobalSet:
      if (w) w->apply_edit(id);
      break;
    case flag_ids::kLocalPrev:
      if (w) w->page_local_prev();
      break;
    case flag_ids::kLocalNext:
      if (w) w->page_local_next();
      break;
    case flag_ids::kGlobalPrev:
      if (w) w->page_global_prev();
      break;
    case flag_ids::kGlobalNext:
      if (w) w->page_global_next();
      break;
    // The present height decides, so no separate flag can fall out of step with the window: 446
    // shrinks to 223, and anything lower grows to 446. The width is read first and handed back
    // unchanged.
    case flag_ids::kToggleGlobal: {
      int width = 0, height = 0;
      plat::dialog_size(dialog, &width, &height);
      bool full = height >= debug_dialog::kFlagFullHeight;
      plat::dialog_resize(dialog, width,
                          full ? debug_dialog::kFlagHalfHeight : debug_dialog::kFlagFullHeight);
      break;
    }
    case plat::kCancelCommand: plat::dialog_show(dialog, false); break;
    default: break;
  }
  return 0;
}

std::intptr_t scenario_window_proc(plat::Dialog* dialog, plat::DialogEvent event, int id, int, int, void*) {
  if (event == plat::DialogEvent::ControlColour) return plat::kDefaultColour;
  if (event == plat::DialogEvent::Close ||
      (event == plat::DialogEvent::Command && id == plat::kCancelCommand))
    plat::dialog_show(dialog, false);
  return 0;
}

// The dialog is created at full height with the controls of both halves, then cut down and
// stripped of its edit pairs before it is shown. window must outlive the dialog's events, since
// the procedure calls it through the stored pointer.
plat::Dialog* create_flag_dialog(FlagWindow* window) {
  std::vector<ControlSpec> controls = flag_layout();
  plat::Dialog* d = make(debug_dialog::kFlagWindow, debug_text::kFlagTitle, debug_dialog::kFlagWidth,
                         debug_dialog::kFlagFullHeight, kFlagX, kFlagY, kFlagFontHeight, controls,
                         flag_window_proc, window);
  // As it opens: the local half only, and no edit pair until a flag is clicked.
  plat::dialog_resize(d, debug_dialog::kFlagWidth, debug_dialog::kFlagHalfHeight);
  for (int id : {flag_ids::kLocalName, flag_ids::kLocalEdit, flag_ids::kLocalSet, flag_ids::kGlobalName,
                 flag_ids::kGlobalEdit, flag_ids::kGlobalSet})
    plat::dialog_show_control(d, id, false);
  plat::dialog_show(d, true);
  return d;
}

plat::Dialog* create_scenario_dialog() {
  std::vector<ControlSpec> c;
  // The field number follows the line index, so line i is reached as kFirstSourceLineControl + i.
  // The last of 26 starts at 6 + 16 * 25 = 406 and ends at 420, within the client height of 428.
  for (int i = 0; i < Scenario::kSourceLineFields; ++i)
    c.push_back({Scenario::kFirstSourceLineControl + i, ControlKind::Text, kLineLeft,
                 kLineTop + kLinePitch * i, kLineWidth, 14, "", true});
  // The mark spans x 4 to 18, just left of the lines at 20, and its y of 6 + 16 * 12 = 198 is that
  // of the field with index 12.
  c.push_back({plat::kNoControl, ControlKind::Text, 4, kLineTop + kLinePitch * kMarkedLine, 14, 14,
               debug_text::kMark, true});
  plat::Dialog* d = make(debug_dialog::kScenarioWindow, debug_text::kScenarioTitle, kScenarioWidth,
                         kScenarioHeight, 0, 0, kScenarioFontHeight, c, scenario_window_proc, nullptr);
  plat::dialog_move(d, kScenarioX, kScenarioY);
  plat::dialog_show(d, true);
  return d;
}
