// The main window, the display, the cursor, message boxes and the single-instance lock. Calls go
// to the installed backend (platform/backend.h); with none installed there is no window: creation
// fails, presents show nothing and message boxes are printed to stderr.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gdi.h"

namespace plat {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // of the real desktop: 24 or 32 on any Linux desktop
  int refresh_hz = 0;
};

enum class BoxIcon { None, Information, Warning, Error, Question };

// One window with a client area of the given size (the engine's logical screen), title in CP932.
bool window_create(const char* title_cp932, int client_width, int client_height);
bool window_exists();
void window_show();
void window_hide();
void window_raise();  // show, bring to the front and take the keyboard focus
void window_center();
// Full screen shows the logical screen scaled to the desktop, letterboxed; false when refused.
bool window_set_fullscreen(bool on);
bool window_is_fullscreen();
bool window_active();  // the main window has the keyboard focus
// The cursor now, in logical client coordinates (may lie outside 0..w-1 / 0..h-1).
void cursor_position(int* x, int* y);
DisplayMode desktop_display_mode();

// Copies the rectangle {left, top, right, bottom} (right and bottom exclusive, clamped to the
// source) of a 32-bit B,G,R,X picture of the logical screen's size to the window. Flips are
// rate-limited; flush_present shows a flip still pending (called before any wait).
bool present(const PixelTarget& source, int left, int top, int right, int bottom);
void flush_present();

// Modal box; texts in CP932. Returns 1 when it was shown, 0 when it could only be printed.
int message_box(const char* text_cp932, const char* caption_cp932, BoxIcon icon);

// Takes a lock keyed by the text (the window title) in the user's runtime folder; false when
// another running program holds it. The lock lives until the process ends.
bool acquire_single_instance(const char* key_cp932);
// The lock file the key stands for (for diagnostics and tests).
std::string single_instance_lock_path(const char* key_cp932);

// Opens a web page in the user's browser; only http:// and https:// addresses are passed on.
bool open_url(const char* url_cp932);

}  // namespace plat
