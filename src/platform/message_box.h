// The program's own message box, made as a dialog of platform/dialog.h so that it is drawn with
// the text service in the default Japanese face (the desktop's own boxes draw with fonts that lack
// Japanese on most systems). The box holds its sign (warning, error, information or question; none
// for BoxIcon::None) at the top left, the text, one Text control a line, and an OK button; the
// boxes the program shows are all of this one kind.
//
// The real backend shows it modally over the main window; the headless backend only records
// boxes. Texts are CP932. GUI thread only.
#pragma once
#include "platform/desktop.h"

namespace plat {

struct Dialog;

inline constexpr int kMessageBoxNumber = 1;  // the number the box's dialog carries
inline constexpr int kMessageBoxOk = 1;      // the id of its OK button

// A hidden box for text (lines end at "\r\n" or "\n"; a line wider than the box is wrapped at a
// character boundary), caption as its title, its client area centred on the desktop point
// (centre_x, centre_y), the focus on OK. *answered becomes true when the user answers it: OK
// (clicked, Return or Space), Esc, or the window's close button. The caller destroys it.
Dialog* message_box_create(const char* text, const char* caption, BoxIcon icon, int centre_x, int centre_y,
                           bool* answered);

}  // namespace plat
