/*
 * Shows the local and system flags as two paged grids of dialog controls and lets the developer
 * click a value to change it. init must come first, since it stores the dialog and builds the
 * control ids and column rectangles the other methods use. A click goes through begin_edit and
 * hit_test to fill the edit fields, and apply_edit then parses them and stores the value through
 * set_flag, which redraws the grid it changed. A change reported through flag_changed moves the
 * highlight instead, which static_color turns into a white background for one cell per grid.
 */
#include "scenario/flag_window.h"

#include <algorithm>
#include <string>

#include "core/settings.h"
#include "core/system_texts.h"
#include "platform/desktop.h"
#include "scenario/game_state.h"

namespace {

constexpr std::intptr_t kWhite = 0xFFFFFF;
constexpr int kColumnPitch = 105;  // client pixels from one column of a grid to the next
constexpr int kColumnLeft = 51;
constexpr int kColumnRight = 85;
constexpr int kGridHeight = FlagWindow::kRows * FlagWindow::kRowPitch;
// What the dialog's edit fields are read with: the name up to 400 characters, the value up to 20,
// each with its terminator.
constexpr std::size_t kNameRead = 399;
// One less than the 20 characters named above, because the terminator takes one place.
constexpr std::size_t kValueRead = 19;

bool is_system(int kind) { return kind == FlagWindow::kSystemKind; }

// "f12" for local flag 12, "g12" for system flag 12: how the window names a flag.
std::string flag_name(bool system, int n) {
  std::string name(1, system ? 'g' : 'f');
  name += std::to_string(n);
  return name;
}

bool in_rect(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The flag number after the name's first letter: decimal digits only, and a number of the table.
bool parse_flag_number(const std::string& name, int limit, int* out) {
  // A lone letter has no number, so it is refused here and does not pass as flag 0.
  if (name.size() < 2) return false;
  long long v = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Testing inside the loop also keeps v from overflowing on a long run of digits. With a limit
    // of 500, "f500" is refused at its last digit, while "f007" gives 7.
    if (v >= limit) return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// The value as the developer typed it: blanks, a sign and decimal digits, read up to the first
// other character (nothing readable is 0), held to the range of a flag.
i32 parse_value(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // The cap is one above the largest i32 so that the smallest one stays reachable after
    // negation: "-3000000000" stops at 2147483648 and becomes -2147483648, while "3000000000" is
    // lowered to 2147483647 below.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return static_cast<i32>(v);
}

}  // namespace

FlagWindow::~FlagWindow() { delete_brush(); }

void FlagWindow::init(plat::Dialog* dialog) {
  dialog_ = dialog;
  for (int i = 0; i < kCells; ++i) {
    // Label and value ids advance in steps of two, so cell 3 lies 6 above its base; the sound
    // fields below are consecutive.
    local_label_ids_[i] = flag_ids::kLocalLabel + 2 * i;
    global_label_ids_[i] = flag_ids::kGlobalLabel + 2 * i;
    local_value_ids_[i] = flag_ids::kLocalValue + 2 * i;
    global_value_ids_[i] = flag_ids::kGlobalValue + 2 * i;
  }
  for (int i = 0; i < kSoundFields; ++i) sound_ids_[i] = flag_ids::kSound + i;
  local_page_ = 0;
  global_page_ = 0;
  // Zero stands for no highlighted control, which is why static_color tests for it before
  // comparing.
  highlighted_local_ = 0;
  highlighted_global_ = 0;
  last_local_ = kNoFlag;
  last_system_ = kNoFlag;
  for (int i = 0; i < kColumns; ++i) {
    // Columns are 34 pixels wide with gaps between them: the first covers x 51 to 84, the second
    // 156 to 189. A click in a gap hits no flag.
    int left = kColumnLeft + kColumnPitch * i, right = kColumnRight + kColumnPitch * i;
    local_columns_[i] = Rect{left, kLocalTop, right, kLocalTop + kGridHeight};
    global_columns_[i] = Rect{left, kGlobalTop, right, kGlobalTop + kGridHeight};
  }
  white_brush_ = kWhite;
}

void FlagWindow::fill_page(bool system, bool set_highlight) {
  int page = system ? global_page_ : local_page_;
  const int* labels = system ? global_label_ids_ : local_label_ids_;
  const int* values = system ? global_value_ids_ : local_value_ids_;
  u16 last = system ? last_system_ : last_local_;
  for (int i = 0; i < kCells; ++i) {
    // Pages follow one another without overlap, so cell i of page p shows flag p * kCells + i. A
    // local number past the end of the table reads as 0 from get_flag.
    int n = page * kCells + i;
    std::string label = flag_name(system, n);
    plat::dialog_set_text(dialog_, labels[i], label.c_str());
    std::string value = std::to_string(get_flag(system ? kSystemKind : kLocalKind, n));
    plat::dialog_set_text(dialog_, values[i], value.c_str());
    // The highlight is stored as a control id, not a flag number, and is left alone when the last
    // changed flag is not on this page.
    if (set_highlight && n == last) (system ? highlighted_global_ : highlighted_local_) = values[i];
  }
}

void FlagWindow::refresh_local() { fill_page(false, true); }
void FlagWindow::refresh_global() { fill_page(true, true); }
void FlagWindow::redraw_local() { fill_page(false, false); }
void FlagWindow::redraw_global() { fill_page(true, false); }

// Rewrites both grids from the current flag values without moving either highlight.
void FlagWindow::refresh_all() {
  redraw_local();
  redraw_global();
}

void FlagWindow::flag_changed(int kind, int number) {
  (is_system(kind) ? last_system_ : last_local_) = static_cast<u16>(number);
  refresh_local();
  refresh_global();
}

void FlagWindow::set_sound_text(int field, const char* text) {
  if (field < 0 || field >= kSoundFields) return;
  // The leading blank is kept for a null text too, so the field then shows a single space.
  std::string shown = " ";
  if (text) shown += text;
  plat::dialog_set_text(dialog_, sound_ids_[field], shown.c_str());
}

i32 FlagWindow::get_flag(int kind, int n) const {
  if (is_system(kind)) return g_settings_block.system_flag(n);
  return n >= 0 && n < GameState::kLocalFlagCount ? g_game_state.local_flags[n] : 0;
}

int FlagWindow::set_flag(int kind, int n, i32 value) {
  if (is_system(kind)) {
    // The settings block decides whether the number is valid; a refusal returns 0 and leaves the
    // grid as it was.
    if (!g_settings_block.set_system_flag(n, value)) return 0;
    redraw_global();
    return 1;
  }
  if (n < 0 || n >= GameState::kLocalFlagCount) return 0;
  g_game_state.local_flags[n] = value;
  redraw_local();
  return 1;
}

u32 FlagWindow::hit_test(int x, int y, int* kind) const {
  for (int c = 0; c < kColumns; ++c) {
    if (in_rect(local_columns_[c], x, y)) {
      *kind = kLocalKind;
      // Numbers run down a column before moving to the next one. in_rect has already bounded y, so
      // the row is within 0 to kRows - 1: column 1, row 2 on page 0 is flag kRows + 2. When
      // nothing is hit, kind is not written.
      return static_cast<u32>(c * kRows + (y - kLocalTop) / kRowPitch + local_page_ * kCells);
    }
  }
  for (int c = 0; c < kColumns; ++c) {
    if (in_rect(global_columns_[c], x, y)) {
      *kind = kSystemKind;
      return static_cast<u32>(c * kRows + (y - kGlobalTop) / kRowPitch + global_page_ * kCells);
    }
  }
  return kNoFlag;
}

std::intptr_t FlagWindow::static_color(int control) const {
  if (control != 0 && (control == highlighted_local_ || control == highlighted_global_)) return white_brush_;
  return plat::kDefaultColour;
}

// Once the brush equals the default colour, static_color gives the same answer for highlighted and
// ordinary controls until init sets it again.
void FlagWindow::delete_brush() { white_brush_ = plat::kDefaultColour; }

void FlagWindow::turn_page(bool system, int step) {
  int& page = system ? global_page_ : local_page_;
  // Stepping past either end stays on that page and merely refills it.
  page = std::clamp(page + step, 0, kLastPage);
  (system ? highlighted_global_ : highlighted_local_) = 0;
  // The old highlight names a cell position that now shows another flag, so it is cleared first;
  // the refill sets it again if the last changed flag is on the new page.
  fill_page(system, true);
}

void FlagWindow::page_local_prev() { turn_page(false, -1); }
void FlagWindow::page_local_next() { turn_page(false, 1); }
void FlagWindow::page_global_prev() { turn_page(true, -1); }
void FlagWindow::page_global_next() { turn_page(true, 1); }

void FlagWindow::begin_edit(int x, int y) {
  if (!dialog_) return;
  int kind = 0;
  u32 n = hit_test(x, y, &kind);
  if (n == kNoFlag) return;
  bool system = is_system(kind);
  int name_id = system ? flag_ids::kGlobalName : flag_ids::kLocalName;
  int edit_id = system ? flag_ids::kGlobalEdit : flag_ids::kLocalEdit;
  // The three edit controls stay visible until apply_edit succeeds and hides them.
  for (int id : {name_id, edit_id, system ? flag_ids::kGlobalSet : flag_ids::kLocalSet})
    plat::dialog_show_control(dialog_, id, true);
  std::string name = flag_name(system, static_cast<int>(n));
  plat::dialog_set_text(dialog_, name_id, name.c_str());
  std::string value = std::to_string(get_flag(kind, static_cast<int>(n)));
  plat::dialog_set_text(dialog_, edit_id, value.c_str());
  plat::dialog_focus(dialog_, edit_id, true);
}

void FlagWindow::apply_edit(int set_button) {
  if (!dialog_) return;
  // The button alone selects the table; the letter in the name is not checked, so "f12" applied
  // with the system button changes system flag 12.
  bool system = set_button == flag_ids::kGlobalSet;
  int name_id = system ? flag_ids::kGlobalName : flag_ids::kLocalName;
  int edit_id = system ? flag_ids::kGlobalEdit : flag_ids::kLocalEdit;
  std::string name = plat::dialog_text(dialog_, name_id).substr(0, kNameRead);
  std::string value = plat::dialog_text(dialog_, edit_id).substr(0, kValueRead);
  int limit = system ? SettingsBlock::kSystemFlagCount : GameState::kLocalFlagCount;
  int n = 0;
  if (!parse_flag_number(name, limit, &n)) {
    std::string text = "No flag \"" + name + "\": a flag is named by a letter and a number from 0 to " +
                       std::to_string(limit - 1) + ".";
    plat::message_box(text.c_str(), debug_text::kFlagTitle, plat::BoxIcon::Warning);
    // Returning before the controls are hidden keeps the typed text in place for correction.
    return;
  }
  set_flag(system ? kSystemKind : kLocalKind, n, parse_value(value));
  for (int id : {name_id, edit_id, set_button}) plat::dialog_show_control(dialog_, id, false);
}
