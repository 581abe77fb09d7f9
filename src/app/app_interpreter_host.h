// The interpreter's host of the program: forwards each request to the program's objects.
#pragma once
#include "scenario/interpreter_host.h"

// The program's own: g_app, g_input, g_settings, g_overlay, g_message_window, g_select_menu,
// g_flag_window. Instructions of classes that are not built yet do what those classes offer.
class AppInterpreterHost : public InterpreterHost {
 public:
  void set_scene_mode(int mode) override;
  int current_scene_mode() override;
  void set_scene(int index) override;
  void set_ending_mode(int mode) override;
  void reset_current_scene() override;
  void fade_out_bgm(int seconds) override;
  void consume_input() override;
  int input_code() override;
  u32 now_ms() override;
  int random() override;
  void start_wait(u32 deadline) override;
  void message_box(const char* text) override;
  void forget_wait_cursor() override;
  void save_settings() override;
  void flag_changed(int kind, int number) override;
  void show_source_line(int control, const char* text) override;
  void message_line(u8 opcode, const char* voice, const char* name, const char* text) override;
  void open_select(int count, const char* const* texts) override;
  void command(u8 opcode, const Operands& ops, int scan) override;
};

// The script's movie instructions (PlayCutMovie, PlayCutMovieLoop, PlayMovieRateSet,
// PlayMoviePause, ReleaseMovie: 0x6F..0x73); false for any other opcode.
bool perform_movie_command(u8 opcode, const Operands& ops);
// The script's music and sound instructions (MusicPlay .. SoundEffectPitchDefault: 0x5A..0x63,
// and SoundEffectPlayLoopStopABCDALL: 0x7C); false for any other opcode.
bool perform_sound_command(u8 opcode, const Operands& ops);
