// Clock, random numbers, local time and process facts.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Millisecond clock: wraps every 49.7 days like the system's; never 0 at start-up.
std::uint32_t time_ms();
void sleep_ms(std::uint32_t ms);

// Broken-down local time, as a save stamp records it.
struct LocalTime {
  std::uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};
LocalTime local_time();

// A backend may take over the clock (the headless backend advances a virtual clock only when the
// engine waits). Any null member falls back to the real one.
struct ClockHooks {
  std::uint32_t (*now)() = nullptr;
  void (*sleep)(std::uint32_t ms) = nullptr;
  LocalTime (*local_time)() = nullptr;
};
void set_clock_hooks(const ClockHooks& hooks);

// The classic C runtime generator: x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF.
void random_seed(std::uint32_t seed);
int random_next();  // 0..32767

// Process facts. set_command_line is called once by the entry point.
void set_command_line(int argc, char** argv);
const std::string& command_line();       // argv[1..] joined with single blanks
const std::string& executable_folder();  // CP932, '\' separators, no trailing separator
const std::string& executable_path();    // the program file itself, CP932, '\' separators; empty if unknown
bool set_current_folder(const std::string& folder);
[[noreturn]] void exit_process(int code);

// A line for the developer (CP932), written to the standard error stream with a newline when it
// has none; never shown to the player.
void debug_output(const char* text_cp932);

}  // namespace plat
