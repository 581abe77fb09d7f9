#include "app/entry.h"

#include "app/app_scenario_host.h"
#include "app/application.h"
#include "core/file.h"
#include "core/input.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/transition.h"
#include "platform/desktop.h"
#include "platform/file.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "scenario/debug_dialogs.h"
#include "scenario/define_data.h"
#include "scenario/flag_window.h"
#include "scenario/launch.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

DisplayModeRecord g_display_mode;
int g_fullscreen_active = 0;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kLoopTimer = 0;
constexpr std::uint32_t kLoopTimerPeriod = 2;
// The exit code of a start-up that failed, so that a launcher or a script can tell.
constexpr int kStartFailed = 1;

void step_trace(const char* what) {
  std::string line = std::string("startup ") + what;
  plat::trace(line);
}

// A scenario writer on Linux reads the compiler's report in the terminal: each line of compile.log
// (kept as the file holds it), then where the file is. A scenario text that is missing is said too.
void report_compile(int launch) {
  if (launch == launch::kCompileOnly || launch == launch::kCompileAndPlay) {
    if (!g_scenario.source_found()) {
      std::string line = "velmora: no rusk_sce.txt in " + plat::shown_path(g_app.base_folder.c_str());
      line += launch == launch::kCompileOnly ? ": nothing was compiled"
                                             : ": the compiled rusk_sce.dat is played as it is";
      plat::debug_output(std::string(line).c_str());
    }
  }
  MemoryFile log;
  if (log.load_file("compile.log", 0) != status::kOk) return;
  const char* text = reinterpret_cast<const char*>(log.data());
  const u32 size = log.buffer_size();
  u32 start = 0;
  bool any = false;
  for (u32 i = 0; i <= size; ++i) {
    if (i < size && text[i] != '\n') continue;
    u32 end = i;
    if (end > start && text[end - 1] == '\r') --end;
    const std::string_view line(text + start, end - start);
    // The log's blank spacer lines carry nothing for the terminal.
    if (!line.empty()) {
      plat::debug_output(std::string(line).c_str());
      any = true;
    }
    start = i + 1;
  }
  if (any)
    plat::debug_output(("velmora: the compiler's report is in " + plat::shown_path("compile.log")).c_str());
}

}  // namespace

void capture_display_mode() {
  plat::DisplayMode m = plat::desktop_display_mode();
  g_display_mode = DisplayModeRecord{};
  g_display_mode.fields =
      display_field::kBitsPerPixel | display_field::kWidth | display_field::kHeight | display_field::kRefresh;
  g_display_mode.width = static_cast<u32>(m.width);
  g_display_mode.height = static_cast<u32>(m.height);
  g_display_mode.bits_per_pixel = static_cast<u32>(m.bits_per_pixel);
  g_display_mode.refresh_hz = static_cast<u32>(m.refresh_hz);
  g_fullscreen_active = 0;
}

int enter_fullscreen(int width, int height) {
  if (g_fullscreen_active == 1) return 0;
  // The picture keeps its 800x600 size and is scaled to the desktop instead of switching the
  // monitor's mode; depth and refresh stay the desktop's as before.
  (void)width;
  (void)height;
  if (!plat::window_set_fullscreen(true)) return 0;
  g_fullscreen_active = 1;
  return 1;
}

int restore_display_mode() {
  bool ok = plat::window_set_fullscreen(false);
  g_fullscreen_active = 0;
  return ok ? 0 : -1;
}

int launch_number(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
    ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  u32 v = 0;
  while (*text >= '0' && *text <= '9') v = v * 10 + static_cast<u32>(*text++ - '0');
  return static_cast<int>(negative ? 0u - v : v);
}

std::intptr_t window_proc(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case plat::msg::kKeyDown: g_input.code = static_cast<int>(wparam); return 0;
    case plat::msg::kKeyUp: g_input.release(static_cast<int>(wparam)); return 0;
    case plat::msg::kLButtonDown: g_input.code = input_code::kLeftButton; return 0;
    case plat::msg::kRButtonDown: g_input.code = input_code::kRightButton; return 0;
    case plat::msg::kMButtonDown: g_input.code = input_code::kMiddleButton; return 0;
    case plat::msg::kLButtonUp: g_input.release(input_code::kLeftButton); return 0;
    case plat::msg::kRButtonUp: g_input.release(input_code::kRightButton); return 0;
    case plat::msg::kMButtonUp: g_input.release(input_code::kMiddleButton); return 0;
    case plat::msg::kMouseWheel:
      g_input.code = plat::wheel_delta(wparam) > 0 ? input_code::kWheelForward : input_code::kWheelBackward;
      return 0;
    case plat::msg::kMouseMove:
      if (wparam & plat::kMouseLeftHeld)
        g_input.code = input_code::kLeftDrag;
      else
        g_input.consume();
      return 0;
    case plat::msg::kPaint:
      // The window procedure repaints by itself: the screen surface's painted part (the platform
      // always asks for the whole window) goes straight to present, without on_paint's depth check.
      if (g_app.display) g_app.display->present(nullptr);
      return 0;
    case plat::msg::kDestroy:
      g_app.set_scene(scene_index::kQuit);
      g_app.stop_bgm();
      restore_display_mode();
      return 0;
    case kStreamFeedMessage: g_app.feed_bgm(); return 0;
    case plat::msg::kTimer: return 0;
    default: return plat::default_window_proc(message, wparam, lparam);
  }
}

int win_main(int instance, int previous_instance, const char* command_line, int show_command) {
  plat::random_seed(plat::time_ms());
  if (!g_app.init(instance, previous_instance, command_line, show_command)) return kStartFailed;
  step_trace("init");
  // A second start while the first runs ends at once, before it makes a window.
  if (!plat::acquire_single_instance(g_app.title.c_str())) return 0;
  capture_display_mode();
  step_trace("display_mode");
  plat::set_window_proc(window_proc);
  if (!plat::window_create(g_app.title.c_str(), kScreenWidth, kScreenHeight)) return kStartFailed;
  plat::window_show();
  plat::window_raise();
  g_app.init_display(1, kScreenWidth, kScreenHeight);
  step_trace("display");
  g_app.open_voice_pack();
  step_trace("voice_pack");
  g_save_data.read_file();
  step_trace("save_file");
  g_settings.set_base_folder(g_app.base_folder.c_str());
  g_settings.load();
  step_trace("settings");
  if (g_settings.block.fullscreen() == 1) {
    enter_fullscreen(kScreenWidth, kScreenHeight);
    step_trace("fullscreen");
  }
  g_app.center_window();
  step_trace("center");
  int launch = launch_number(g_app.command_line);
  step_trace("define");
  if (g_define_data.load("rusk_define", launch) != 1) {
    if (launch::compiles(launch)) report_compile(launch::kCompileDefine);
    return g_define_data.ended_after_compile() ? 0 : kStartFailed;
  }
  step_trace("scenario");
  g_scenario.set_host(&g_scenario_host);
  const int loaded = g_scenario.load("rusk_sce", launch);
  if (launch::compiles(launch)) report_compile(launch);
  if (loaded != 1) {
    // The compiling launches end here by design (their reasons are in compile.log); a playing
    // launch that cannot read its compiled scenario says so instead of vanishing.
    if (!launch::compiles(launch))
      plat::message_box(app_text::kScenarioUnreadable, g_app.title.c_str(), plat::BoxIcon::Warning);
    return g_scenario.ended_after_compile() ? 0 : kStartFailed;
  }
  g_overlay.load_parts();
  g_effects.load_parts();
  g_message_window.init();
  g_transition.init(g_app.display);
  step_trace("parts");
  i32 style = g_settings.block.window_style();
  if (style >= 0 && style <= 4) g_message_window.style = style;
  g_message_window.set_default_font(g_settings.block.font_name());
  step_trace("font");
  if (launch::shows_flag_window(launch)) {
    g_flag_window.init(create_flag_dialog(&g_flag_window));
    g_flag_window.refresh_all();
    step_trace("flag_window");
  }
  if (launch::shows_source_window(launch)) {
    g_scenario.set_source_window(create_scenario_dialog());
    step_trace("scenario_window");
  }
  g_app.center_window();
  g_app.start_silent_bgm();
  plat::set_timer(kLoopTimer, kLoopTimerPeriod);
  step_trace("loop");

  while (g_app.current_scene != scene_index::kQuit) {
    plat::Message m;
    int r = plat::get_message(&m);
    if (r >= 0) {
      plat::dispatch_message(m);
    } else if (!plat::window_exists()) {
      // No window is left to take messages from: nothing could ever select the quit scene.
      g_app.set_scene(scene_index::kQuit);
    }
    g_app.run_scene();
    while (plat::peek_message(&m)) plat::dispatch_message(m);
  }

  step_trace("shutdown");
  g_app.stop_second_music();
  plat::kill_timer(kLoopTimer);
  g_settings.save();
  plat::trace("shutdown settings");
  g_overlay.release_parts();
  g_effects.release_parts();
  g_select_menu.close();
  g_message_window.release();
  g_scenario.release();
  plat::trace("shutdown scenario");
  g_app.release();
  plat::trace("shutdown application");
  g_flag_window.delete_brush();
  restore_display_mode();
  plat::trace("shutdown display_mode");
  return 0;
}
