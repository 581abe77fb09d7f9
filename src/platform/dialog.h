// Small windows of the program's own beside the main window (the debug windows of the developer
// launches). A dialog is a fixed layout of controls placed in client pixels, drawn by the platform
// with its text service in one face and size, and owned by the main window: it stays above it and
// goes when the program ends. Input that reaches a dialog (clicks, keys, typed text, its close
// button) is handled here and told to the dialog's procedure; it never becomes a message of the
// main window.
//
// The real backend gives each dialog a desktop window of its own; the headless backend keeps it as
// it is here, names it by its number in the trace, and lets the input script click, type into,
// read out and photograph it. With no backend (unit tests) a dialog still exists and answers every
// call, so what the program writes into it can be read back.
//
// Texts are CP932. Everything here is for the GUI thread; procedures are called from within the
// message functions (get_message, peek_message) and from the input calls below, never later.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gdi.h"

namespace plat {

struct Dialog;  // made by dialog_create, freed by dialog_destroy or when the platform shuts down

enum class ControlKind : std::uint8_t {
  Text,    // a line of static text on the dialog's face (shown up to its first line end)
  Field,   // the same in a sunken box whose background the procedure may colour
  Edit,    // a one-line edit field
  Button,  // a push button
  Group,   // a frame with its caption at the top left
  // A sign of a message box, drawn in its rectangle by the first character of its text: "!" a
  // warning (a yellow triangle), "x" an error (a red disc with a cross), "i" an information and
  // "?" a question (blue discs); anything else draws nothing.
  Icon,
};

// Control ids are the program's; -1 marks a control nobody addresses (labels, frames), and any
// number of controls may carry it.
inline constexpr int kNoControl = -1;
// The command a dialog receives for Esc.
inline constexpr int kCancelCommand = 2;

struct ControlSpec {
  int id;
  ControlKind kind;
  int x, y, width, height;  // client pixels
  const char* text;         // null: empty
  bool visible;
};

enum class DialogEvent {
  // A button was pressed (by the mouse, or Space or Enter while it has the focus), or Esc was
  // pressed (id kCancelCommand). Return value unused.
  Command,
  // The left button went down at (x, y), client pixels, where no edit field or button is.
  ButtonDown,
  // The user asked to close the window (its close button). Return value unused.
  Close,
  // A Text or Field control (id) is about to be drawn: return its background colour (COLORREF),
  // or kDefaultColour for the dialog's face.
  ControlColour,
};
inline constexpr std::intptr_t kDefaultColour = -1;

using DialogProc = std::intptr_t (*)(Dialog* dialog, DialogEvent event, int id, int x, int y, void* user);

struct DialogSpec {
  int number = 0;          // the dialog's resource number: how the trace and scripts name it
  const char* title = "";  // window title
  int width = 0;           // client size, pixels
  int height = 0;
  int x = 0;  // desktop position of the client area's top left
  int y = 0;
  const char* face = "";  // the face of every control; empty: the default face
  int font_height = 12;   // em height, pixels
  const ControlSpec* controls = nullptr;
  int control_count = 0;
  DialogProc proc = nullptr;  // may be null
  void* user = nullptr;
};

// A new dialog, hidden, with its focus on nothing. Never null.
Dialog* dialog_create(const DialogSpec& spec);
void dialog_destroy(Dialog* dialog);

// Every call below accepts a null dialog and then does nothing (reads give "", 0 or false).
int dialog_number(const Dialog* dialog);
const char* dialog_title(const Dialog* dialog);
void dialog_show(Dialog* dialog, bool visible);
bool dialog_visible(const Dialog* dialog);
void dialog_move(Dialog* dialog, int x, int y);
void dialog_position(const Dialog* dialog, int* x, int* y);
void dialog_resize(Dialog* dialog, int width, int height);  // client size; the layout stays
void dialog_size(const Dialog* dialog, int* width, int* height);

// The text of control id (an unknown id: nothing happens, "" is read). Setting puts an edit
// field's caret at the end and clears its selection.
void dialog_set_text(Dialog* dialog, int id, const char* text);
std::string dialog_text(const Dialog* dialog, int id);
void dialog_show_control(Dialog* dialog, int id, bool visible);
bool dialog_control_visible(const Dialog* dialog, int id);
// Gives the keyboard focus to an edit field or button of the dialog; select_all selects an edit
// field's whole text, so that typing replaces it.
void dialog_focus(Dialog* dialog, int id, bool select_all);
int dialog_focused(const Dialog* dialog);  // the focused control's id, or kNoControl
// The background the procedure gives a Text or Field control now (kDefaultColour: the face).
std::intptr_t dialog_control_colour(const Dialog* dialog, int id);
// Draws the dialog again at the next chance (after a change its procedure decides on, such as a
// new background colour).
void dialog_invalidate(Dialog* dialog);

// --- input, as the backends feed it (tests use the same calls) ---------------------------------
// The left button at (x, y), client pixels. A press on a button presses it; its release over the
// same button sends the command. A press on an edit field focuses it with the caret there.
void dialog_mouse_button(Dialog* dialog, int x, int y, bool down);
// A key (virtual-key code) while the dialog has the keyboard focus: Tab and Shift+Tab move the
// focus over the visible edit fields and buttons; Space and Enter press a focused button; Esc sends
// kCancelCommand; Backspace, Delete, Left, Right, Home and End edit a focused edit field.
void dialog_key(Dialog* dialog, int vk, bool shift);
// Text typed while the dialog has the keyboard focus (CP932); goes into the focused edit field,
// replacing its selection, up to 400 bytes in all.
void dialog_type(Dialog* dialog, const char* text);
// The window's close button.
void dialog_close_request(Dialog* dialog);

// The dialog as it looks now, drawn over the whole of a 32-bit target of its client size (a larger
// target is drawn at its top left, a smaller one clipped).
void dialog_paint(const Dialog* dialog, const PixelTarget& target);
// The dialog of that number, the first made if several carry it; null when there is none.
Dialog* dialog_find(int number);
// One line per control in layout order: "<id>\t<kind>\t<shown|hidden>\t<colour>\t<UTF-8 text>",
// the colour as 6 hex digits (COLORREF) or "-" for the face, and a carriage return, line feed, tab
// or backslash in the text written as \r, \n, \t, \\; for reading a dialog out in tests.
std::string dialog_dump(const Dialog* dialog);

}  // namespace plat
