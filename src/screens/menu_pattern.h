// Pieces every menu screen shares: the display-mode keys, the hover and keyboard selection of
// controls whose hit-region id is the control id, and the yes/no box of the sheet "p_MsgBox20".
// Coordinates are pixels of the 800x600 screen. GUI thread only.
#pragma once
#include "core/rect.h"

class InputManager;
class RasterSurface;
class ScreenHost;

// One control of a menu screen: its id is its hit region's id.
struct MenuControl {
  int id;
  Rect rect;
};

// Leaves exactly the given controls registered: every one of the 550 regions is deactivated first.
void register_controls(InputManager& input, const MenuControl* controls, int count);

// F (70) switches to full screen, W (87) back to the window; the settings file keeps the choice
// at its next save. 1 when the code was one of the two. Neither key is consumed: holding it
// repeats the switch, which costs nothing once the display is in that mode.
int display_mode_key(ScreenHost& host, int code);

// Region id under the cursor, the keyboard selection and the selection before; -1 for none.
struct MenuHover {
  int hovered = -1;
  int keyboard = -1;
  int previous = -1;

  void reset() { hovered = keyboard = previous = -1; }
  // The start of an input pass: tick, and when the cursor moved, previous := hovered and hovered :=
  // keyboard := the region under it. The pending code is then acted on in the same pass, so a
  // click that arrives together with a move acts on the region the move led to. Returns the code
  // (0 for none) and sets *moved.
  int begin_pass(InputManager& input, bool* moved);
  // For a code the screen does not handle: without a keyboard selection, follow the cursor; with
  // one, keep it and remember it as the previous selection.
  void follow_cursor(InputManager& input);
};

// The yes/no box: a 240x130 box at (280,235) over the darkened screen with a 224x30 question
// strip of the sheet, whose two buttons are hit regions with the ids the screen gives (each
// screen has its own pair). The sheet keeps a copy of the box as drawn at (260,0), from which a
// hover redraw starts.
class YesNoBox {
 public:
  static constexpr int kQuestionX = 144;  // left of every question strip in the sheet
  static constexpr Rect kYesRegion{310, 307, 400, 343};
  static constexpr Rect kNoRegion{418, 307, 508, 343};

  YesNoBox(int yes_id, int no_id) : yes_id(yes_id), no_id(no_id) {}
  // Draws the box with the strip whose top is strip_y in the sheet, keeps the copy, and leaves only
  // the two buttons registered.
  void open(RasterSurface* screen, RasterSurface* sheet, int strip_y, InputManager& input) const;
  // The kept box, then the highlight of the button `hovered` (yes_id or no_id; others: none).
  void draw_hover(RasterSurface* screen, RasterSurface* sheet, int hovered) const;
  // Arrow keys: from yes to no; from no or from nothing to yes.
  int next(int keyboard) const { return keyboard == yes_id ? no_id : yes_id; }

  int yes_id;
  int no_id;
};
