// Launch numbers: the decimal value of the command line, which selects developer behaviour. Any
// number not named here is a normal launch.
#pragma once

namespace launch {
inline constexpr int kFlagWindow = 1;      // debug: the flag window
inline constexpr int kCompileOnly = 2;     // compile the define file and the scenario, write them, end
inline constexpr int kCompileAndPlay = 3;  // compile both, then play
inline constexpr int kCompileDefine = 4;   // compile the define file only, end
inline constexpr int kSourceWindow = 5;    // debug: the running-scenario display
inline constexpr int kBothWindows = 6;     // debug: both windows

constexpr bool compiles(int n) { return n == kCompileOnly || n == kCompileAndPlay || n == kCompileDefine; }
constexpr bool shows_flag_window(int n) { return n == kFlagWindow || n == kBothWindows; }
constexpr bool shows_source_window(int n) { return n == kSourceWindow || n == kBothWindows; }
constexpr bool is_debug(int n) { return n == kFlagWindow || n == kSourceWindow || n == kBothWindows; }
}  // namespace launch
