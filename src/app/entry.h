// The program's entry on the GUI thread, the main window's procedure and the display-mode switch.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "sound/mm_timer.h"

// The desktop mode recorded at start-up (the fields the mode switch uses).
struct DisplayModeRecord {
  u32 size = 156;
  u32 fields = 0;
  u32 bits_per_pixel = 0;
  u32 width = 0;
  u32 height = 0;
  u32 refresh_hz = 0;
};
namespace display_field {
inline constexpr u32 kBitsPerPixel = 0x00040000;
inline constexpr u32 kWidth = 0x00080000;
inline constexpr u32 kHeight = 0x00100000;
inline constexpr u32 kRefresh = 0x00400000;
}  // namespace display_field

extern DisplayModeRecord g_display_mode;
extern int g_fullscreen_active;

void capture_display_mode();
// 1 when the display now shows the 800x600 picture full screen; 0 when it already did or the
// switch was refused.
int enter_fullscreen(int width, int height);
// Back to the desktop mode; harmless when nothing was switched. 0 on success.
int restore_display_mode();

// The launch number: the decimal value of the command line (leading blanks skipped, digits up to
// the first other character; no number gives 0).
int launch_number(const char* command_line);

std::intptr_t window_proc(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

// The process exit code: 0 after a normal end, a compile-only launch (2 or 4) whose compile
// succeeded, and a second start that leaves the game to the first; 1 when the start-up failed
// (no window, a failed compile, a compiled scenario that cannot be read).
int win_main(int instance, int previous_instance, const char* command_line, int show_command);

// kStreamFeedMessage, the window's message that feeds the music stream, is posted by the music
// timer's thread (sound/mm_timer.h).
