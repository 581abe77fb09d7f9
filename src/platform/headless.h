// The headless backend: no window, a virtual clock that advances only when the program waits,
// input from a script of timed events, screenshots of the presented screen as PNG, message boxes
// recorded instead of shown, periodic timers and the sound mixer driven by the virtual clock (the
// mix optionally written to a WAV file), and a trace of what happened. The same input gives the
// same frames and the same sound.
//
// Script: one event per line, "<ms> <event> <arguments>", times in virtual milliseconds since start
// (ascending); blank lines and lines starting with '#' are ignored. Events:
//   key_down <vk> [repeats]   key_up <vk>
//   button_down left|right|middle <x> <y>     button_up left|right|middle <x> <y>
//   wheel <delta> <x> <y>     move <x> <y> [left]     focus on|off
//   close                     screenshot <file.png>
// and for the program's dialogs (platform/dialog.h), named by their number, in client pixels:
//   dialog_click <n> <x> <y>  (press and release of the left button)
//   dialog_key <n> <vk> [shift]          dialog_type <n> <text>   (UTF-8, no blanks)
//   dialog_close <n>          (its close button)
//   dialog_fields <n> <file>  (dialog_dump written to a file)     dialog_screenshot <n> <file.png>
// When the script has no event left, the window is closed (an empty script closes it at once).
#pragma once
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace plat {

struct HeadlessOptions {
  std::string script_path;  // empty or "-": no input at all (the window is closed at once)
  std::string trace_path;   // empty: no trace
  bool trace_presents = false;
  std::string screenshot_folder;  // relative screenshot names are placed here (empty: current)
  std::string audio_wav_path;     // the mixed sound output, written as a WAV file (empty: none)
};

// Null (with a message on stderr) when the script cannot be read or has a bad line (the message
// says which line and why), or the trace or the screenshot folder cannot be made.
Backend* make_headless_backend(const HeadlessOptions& options);
// True when the headless run could not write one of its outputs (a screenshot, the sound file);
// each was told on stderr when it happened. The process then ends with a nonzero code.
bool headless_run_failed();

// Adds a line to the trace of the headless backend, if one is kept ("t=<ms> " is put in front).
void trace(std::string_view line);

// The backend chosen by the environment: VELMORA_HEADLESS=<script file or "-" for none> selects the
// headless backend (VELMORA_TRACE=<file>, VELMORA_TRACE_PRESENTS=1, VELMORA_SCREENSHOTS=<folder>,
// VELMORA_AUDIO_WAV=<file>);
// otherwise the SDL backend. Null when the chosen one cannot start, after its reason has been
// printed on stderr (the headless backend's own message, or kNoDisplaySentence).
Backend* select_backend();

// What the program says when no real display can show its window.
inline constexpr const char* kNoDisplaySentence =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or run headless with VELMORA_HEADLESS; see "
    "tests/e2e/README.md";

}  // namespace plat
