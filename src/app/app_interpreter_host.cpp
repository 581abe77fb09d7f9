// The interpreter's calls into the rest of the program.
#include "app/app_interpreter_host.h"

#include "app/app_message_road.h"
#include "app/application.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/string.h"
#include "core/system_texts.h"
#include "graphics/game_overlay.h"
#include "graphics/raster_surface.h"
#include "platform/desktop.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "scenario/define_data.h"
#include "scenario/flag_window.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/scenario.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

void AppInterpreterHost::set_scene_mode(int mode) {
  if (Scene* scene = g_app.get_scene(g_app.current_scene)) scene->set_mode(mode);
}

int AppInterpreterHost::current_scene_mode() { return g_app.current_scene_mode(); }
void AppInterpreterHost::set_scene(int index) { g_app.set_scene(index); }

void AppInterpreterHost::set_ending_mode(int mode) {
  if (Scene* scene = g_app.get_scene(scene_index::kEnding)) scene->set_mode(mode);
}

void AppInterpreterHost::reset_current_scene() { g_app.reset_current_scene(); }
void AppInterpreterHost::fade_out_bgm(int seconds) { g_app.fade_out_bgm(seconds); }
void AppInterpreterHost::consume_input() { g_input.consume(); }
int AppInterpreterHost::input_code() { return g_input.get_code(); }
u32 AppInterpreterHost::now_ms() { return plat::time_ms(); }
int AppInterpreterHost::random() { return plat::random_next(); }

void AppInterpreterHost::start_wait(u32 deadline) {
  g_app.waiting = 1;
  g_app.wait_deadline = deadline;
}

void AppInterpreterHost::message_box(const char* text) {
  const char* title = g_app.title.c_str();
  plat::message_box(text, title && title[0] ? title : app_text::kTitle, plat::BoxIcon::None);
}

void AppInterpreterHost::forget_wait_cursor() { g_overlay.forget_wait_cursor(); }
void AppInterpreterHost::save_settings() { g_settings.save(); }
void AppInterpreterHost::flag_changed(int kind, int number) { g_flag_window.flag_changed(kind, number); }

void AppInterpreterHost::show_source_line(int control, const char* text) {
  plat::dialog_set_text(g_scenario.source_window(), control, text);
}

void AppInterpreterHost::message_line(u8 opcode, const char* voice, const char* name, const char* text) {
  static AppMessageRoadTarget road;
  run_message_road(opcode, voice, name, text, road);
}

void AppInterpreterHost::open_select(int count, const char* const* texts) {
  // The menu's area on the screen: the band above the message window.
  static constexpr Rect kSelectArea{60, 100, 800, 500};
  g_select_menu.open(g_app.screen, &kSelectArea, count);
  for (int i = 0; i < count; ++i) g_select_menu.set_choice(i, texts[i]);
  // The backlog keeps the offer; the save screen's comment says that a choice is open.
  g_message_window.push_backlog(nullptr, "", Scenario::choice_backlog_text(count, texts).c_str());
  copy_text_field(g_game_state.save_comment, GameState::kCommentSize, scene_text::kChoiceComment);
}

// The sound, movie, font and anti-alias instructions (the pictures, effects, events and save
// captions are the Scenario's own). The font instructions act in scan mode too.
void AppInterpreterHost::command(u8 opcode, const Operands& ops, int scan) {
  if (!scan && (perform_sound_command(opcode, ops) || perform_movie_command(opcode, ops))) return;
  const u32 first = ops.count > 0 ? ops.op[0].value : 0;
  switch (static_cast<Op>(opcode)) {
    case Op::kFontSize:
      g_message_window.text_size = static_cast<u8>(first);
      g_message_window.reset_font();
      break;
    case Op::kFontChange: g_message_window.set_face(g_scenario.text_at(first)); break;
    case Op::kFontSetName: g_message_window.add_font(g_scenario.text_at(first)); break;
    case Op::kFontReset:
      // The base size from "fonttype.txt", as the markup's @r and each new message use.
      g_message_window.text_size = g_message_window.base_text_size;
      g_message_window.reset_font();
      break;
    case Op::kAntiAliasSet:
      g_app.text_antialias = (static_cast<u8>(first) == 1 && g_app.screen_depth == 24) ? 1 : 0;
      break;
    default: break;
  }
}
