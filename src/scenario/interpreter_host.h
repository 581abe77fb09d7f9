// What the interpreter asks of the rest of the program while it runs the compiled scenario: the
// mode of the screen that is current at that moment, scene switches, the timed wait, input, the
// clock and random numbers, message boxes, the settings file, the debug windows, and the effects
// of the instructions that other classes carry out (messages, choices, sounds, movies, fonts).
// The program installs its own host (app/app_interpreter_host.h); tests install recording ones.
// GUI thread only.
#pragma once
#include "core/types.h"

// Modes of the game screen that the interpreter sets.
namespace game_mode {
inline constexpr int kNormal = 1;
inline constexpr int kSkip = 6;
inline constexpr int kKeyWaitMovie = 8;
inline constexpr int kCutMovie = 9;
inline constexpr int kKeyWait = 11;
inline constexpr int kTrainer = 15;
inline constexpr int kEventWait = 18;
}  // namespace game_mode

// One decoded operand. letter is its letter of the shape; kind the kind byte of the letters that
// carry one (v, f, c, p, S), else 0; value the number, immediate, text index, target offset or
// variable number. Texts are given as pool indexes; Scenario::text_at turns them into text.
struct Operand {
  char letter;
  u8 kind;
  u32 value;
};

// Every operand of one instruction, in code order. A choice list ('C') keeps its count in its
// operand's value and its text indexes in choices.
struct Operands {
  static constexpr int kMax = 16;
  static constexpr int kMaxChoices = 255;
  int count = 0;
  Operand op[kMax] = {};
  u32 choices[kMaxChoices] = {};
};

class InterpreterHost {
 public:
  virtual ~InterpreterHost() = default;

  // Scene::set_mode on the scene current at this moment.
  virtual void set_scene_mode(int mode) = 0;
  // The game screen's mode as the current scene reports it.
  virtual int current_scene_mode() = 0;
  virtual void set_scene(int index) = 0;
  // Scene::set_mode on the ending screen (scene 11).
  virtual void set_ending_mode(int mode) = 0;
  virtual void reset_current_scene() = 0;
  virtual void fade_out_bgm(int seconds) = 0;
  virtual void consume_input() = 0;
  virtual int input_code() = 0;
  virtual u32 now_ms() = 0;
  virtual int random() = 0;  // 0..32767
  // The timed wait: Application::waiting := 1 and the deadline.
  virtual void start_wait(u32 deadline) = 0;
  // A box with the window title as caption and an OK button (CP932 text).
  virtual void message_box(const char* text) = 0;
  virtual void forget_wait_cursor() = 0;
  virtual void save_settings() = 0;
  // Debug launches: the flag viewer's notice (kind byte, number) and one line field of the
  // running-scenario display (control id, CP932 text).
  virtual void flag_changed(int kind, int number) = 0;
  virtual void show_source_line(int control, const char* text) = 0;

  // A message line in normal mode: voice and name are null when the line has none.
  virtual void message_line(u8 opcode, const char* voice, const char* name, const char* text) = 0;
  // The choice menu opened with count choices (resolved texts).
  virtual void open_select(int count, const char* const* texts) = 0;
  // Every other instruction with an effect outside the Scenario, in normal mode (and the font
  // instructions in scan mode too, with scan 1): sound, movies, fonts and anti-aliasing. The
  // pictures, effects, window style, text drawing, events, save status and auto-save are the
  // Scenario's own (through its SceneHost). Operands as decoded.
  virtual void command(u8 opcode, const Operands& ops, int scan) = 0;
};
