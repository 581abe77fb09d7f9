// The flag viewer of the developer launches (the "FLAG WINDOW" dialog, g_flag_window): a page of
// 50 local flags and a page of 50 system flags with their values, the names of the music track and
// of the twelve ambient channels, and an edit pair per kind that sets a flag by hand. The
// interpreter, the save data and several screens tell it what changed; every operation may be
// called with no dialog open (launches that have none) and then changes nothing that can be seen.
// GUI thread only.
#pragma once
#include <cstdint>

#include "core/rect.h"
#include "core/types.h"
#include "platform/dialog.h"

// Control ids of the FLAG WINDOW.
namespace flag_ids {
inline constexpr int kLocalLabel = 1001;   // + 2i for cell i of the local page
inline constexpr int kLocalValue = 1002;   // + 2i
inline constexpr int kGlobalLabel = 1103;  // + 2i
inline constexpr int kGlobalValue = 1104;  // + 2i
inline constexpr int kLocalPrev = 1101;
inline constexpr int kLocalNext = 1102;
inline constexpr int kGlobalPrev = 1203;
inline constexpr int kGlobalNext = 1204;
inline constexpr int kToggleGlobal = 1205;
inline constexpr int kLocalName = 1206;
inline constexpr int kLocalEdit = 1207;
inline constexpr int kGlobalName = 1208;
inline constexpr int kGlobalEdit = 1209;
inline constexpr int kLocalSet = 1210;
inline constexpr int kGlobalSet = 1211;
inline constexpr int kSoundGroup = 1212;
inline constexpr int kSound = 1213;  // + i: 0 the music track, 1..12 the ambient channels
}  // namespace flag_ids

class FlagWindow {
 public:
  static constexpr int kCells = 50;  // flags on one page: 5 columns of 10
  static constexpr int kColumns = 5;
  static constexpr int kRows = 10;
  static constexpr int kLastPage = 6;  // the pages reach flags 0..349
  static constexpr int kSoundFields = 13;
  static constexpr u16 kNoFlag = 0xFFFF;
  static constexpr int kRowPitch = 18;  // client pixels from one cell of a column to the next
  static constexpr int kLocalTop = 11;  // client y of the first row of each grid
  static constexpr int kGlobalTop = 233;
  // The kind bytes of the two flag kinds, as the compiled scenario writes them.
  static constexpr int kLocalKind = '=';
  static constexpr int kSystemKind = '>';

  virtual ~FlagWindow();

  // Takes the dialog (null: none is open), the control ids and the column rectangles; pages 0, no
  // highlight, nothing changed yet, the white brush made.
  void init(plat::Dialog* dialog);
  plat::Dialog* dialog() const { return dialog_; }

  // The 50 cells of the current page: label "f"/"g" + number, value in decimal; refresh also makes
  // the last changed flag's value field the highlighted one when it is on the page, redraw leaves
  // the highlight as it is.
  void refresh_local();
  void refresh_global();
  void redraw_local();
  void redraw_global();
  void refresh_all();  // both redraws

  // After a flag write of the interpreter: kind '>' is a system flag, any other a local flag.
  void flag_changed(int kind, int number);
  // Sound field i (0 the music track, 1..12 the ambient channels) := " " + text (CP932).
  void set_sound_text(int field, const char* text);

  // Kind '>' is system flag n, any other local flag n. A number outside the flag tables reads 0;
  // set_flag then writes nothing and returns 0. set_flag redraws that grid; the settings file is
  // not written.
  i32 get_flag(int kind, int n) const;
  int set_flag(int kind, int n, i32 value);

  // The flag under a client point: its number, and its kind into *kind; kNoFlag when the point is
  // in no column.
  u32 hit_test(int x, int y, int* kind) const;
  // The background of a static control: the white brush for the two highlighted value fields,
  // else plat::kDefaultColour.
  std::intptr_t static_color(int control) const;
  void delete_brush();

  void page_local_prev();
  void page_local_next();
  void page_global_prev();
  void page_global_next();

  // The dialog's own actions. A click: open the edit pair of the flag under (x, y) with its name
  // and value, the value selected for typing. SET (kLocalSet or kGlobalSet): write the typed value
  // into the named flag and close the pair; a name that is not a letter followed by a flag number
  // of the table is refused with a message and the pair stays open.
  void begin_edit(int x, int y);
  void apply_edit(int set_button);

  int local_page() const { return local_page_; }
  int global_page() const { return global_page_; }
  int highlighted_local() const { return highlighted_local_; }
  int highlighted_global() const { return highlighted_global_; }

 private:
  void fill_page(bool system, bool set_highlight);
  // One page back (step -1) or on (+1), held to 0..6; the grid's highlight is cleared first.
  void turn_page(bool system, int step);

  int local_label_ids_[kCells] = {};
  int global_label_ids_[kCells] = {};
  int local_value_ids_[kCells] = {};
  int global_value_ids_[kCells] = {};
  int sound_ids_[kSoundFields] = {};
  int local_page_ = 0;
  int global_page_ = 0;
  plat::Dialog* dialog_ = nullptr;
  // The brush of the highlighted value fields: a colour while it exists.
  std::intptr_t white_brush_ = plat::kDefaultColour;
  int highlighted_local_ = 0;  // control id of the highlighted value field, 0 for none
  int highlighted_global_ = 0;
  u16 last_local_ = kNoFlag;
  u16 last_system_ = kNoFlag;
  Rect local_columns_[kColumns] = {};
  Rect global_columns_[kColumns] = {};
};

extern FlagWindow g_flag_window;
