// The Scenario: the compiled program (code, label table, text pool) with its loader and
// interpreter, the alias table, compile.log and the line map of the debug launches. In the
// developer launches it runs the scenario compiler (compiler.h), which it owns and hands its host,
// aliases and log; the compiler knows nothing else of it. One instance, g_scenario; GUI thread
// only.
//
// Files: the source "<base>.txt" and the compiled "<base>.dat" are read from the host's base
// folder; the compiler writes "rusk_sce.dat", "modebug.bin", "compile.log" and "alias_name.log"
// under their bare names into the current folder, which start-up makes the base folder.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file.h"
#include "core/log_file.h"
#include "core/scrambler.h"
#include "core/text_reader.h"
#include "core/types.h"
#include "platform/dialog.h"
#include "scenario/alias_table.h"
#include "scenario/compiled_scenario.h"
#include "scenario/compiler.h"
#include "scenario/launch.h"
#include "scenario/opcodes.h"
#include "scenario/scene_host.h"

class RasterSurface;
class ScenarioHost;
class InterpreterHost;
class SceneHost;
class DisplayDevice;
struct CommandRow;
struct Operands;
struct Operand;

// One of the 20 character layers of the scene: the top-left corner of its picture on the 800x600
// scene and the name of the picture it shows (empty: the slot is unused).
struct CharacterSlot {
  i32 left_x;
  i32 top_y;
  char image_name[260];
};

class Scenario {
 public:
  // Launch numbers (the decimal value of the command line) that change what load does.
  static constexpr int kLaunchCompileOnly = launch::kCompileOnly;
  static constexpr int kLaunchCompileAndPlay = launch::kCompileAndPlay;

  static constexpr int kMaxLabels = ScenarioCompiler::kMaxLabels;
  static constexpr int kMaxJumpRefs = ScenarioCompiler::kMaxJumpRefs;
  static constexpr int kMaxTexts = ScenarioCompiler::kMaxTexts;
  static constexpr u32 kTokenBound = ScenarioCompiler::kTokenBound;
  static constexpr int kIfStackSize = ScenarioCompiler::kIfStackSize;
  static constexpr int kMaxDebugLines = 50000;
  static constexpr u32 kFlagLimit = 800;

  Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;
  virtual ~Scenario();

  // Not owned; null restores the built-in DefaultScenarioHost (no window).
  void set_host(ScenarioHost* host);
  ScenarioHost& host() const { return *host_; }

  // 1 when the compiled scenario was loaded; 0 otherwise (the caller ends the program). Launch 2
  // compiles and always answers 0; launch 3 compiles first. A compile that must end the program
  // (a token that overruns its bound, the text table full) ends it here with exit code 1.
  int load(const char* base_name, int launch);
  // After load answered 0: true when that was launch 2 ending after a compile that succeeded (the
  // program's work is done), false for a failure.
  bool ended_after_compile() const { return ended_after_compile_; }
  // After load in a compiling launch: whether the scenario text was found.
  bool source_found() const { return source_found_; }
  // Label table and text pool of the image in the code buffer. 1, or 0 for an image whose layout
  // does not fit its bytes (nothing is changed then).
  int load_tables();
  void release();

  // The program counter's reads (the interpreter's operand decoding); past the image they yield 0.
  u8 read_u8() { return code_.get_byte(); }
  u16 read_u16() { return code_.get_word(); }
  u32 read_u32() { return code_.get_dword(); }
  BinaryBuffer& code() { return code_; }

  int debug_mode() const { return debug_mode_; }
  const std::vector<std::string>& texts() const { return texts_; }
  const std::vector<std::string>& label_names() const { return label_names_; }
  const std::vector<u32>& label_offsets() const { return label_offsets_; }
  const std::vector<LineMapRecord>& line_records() const { return line_records_; }
  const std::vector<std::string>& debug_lines() const { return debug_lines_; }
  // The running-scenario display of the debug launches (its line fields are written through the
  // interpreter host); null when it is not open. Not owned.
  plat::Dialog* source_window() const { return source_window_; }
  void set_source_window(plat::Dialog* dialog) { source_window_ = dialog; }

  // --- aliases --------------------------------------------------------------------------------
  AliasAdd add_alias(const char* name, const char* value) { return aliases_.add(name, value); }
  const char* resolve_alias(const char* text) const { return aliases_.resolve(text); }
  // The compile.log warnings for a pair just added: the same value, or the same name, in an
  // earlier entry.
  void warn_alias(const char* name, const char* value);
  // Appends the list of alias names to "alias_name.log" (written at run time for a message naming
  // an alias that does not exist): at most kAliasLogRepeats times a run, then one line saying that
  // later lists are not written, so a damaged scenario that loops cannot grow the file without end.
  void write_alias_log();
  static constexpr int kAliasLogRepeats = 3;
  const AliasTable& aliases() const { return aliases_; }

  // 1 for a flag number below 800; else the flag-number line goes to compile.log and 0.
  int check_flag_number(u32 n);

  // --- the interpreter ------------------------------------------------------------------------
  // The program counter is the code buffer's position. The code is the image from offset 12 up to
  // the label table; no read of the interpreter goes past it.
  static constexpr int kCallDepth = 10;     // Gosub return offsets kept
  static constexpr u8 kYieldLimit = 0xB4;   // a step result from here up ends a run
  static constexpr u8 kSleepOpcode = 0x64;  // ends a run too
  static constexpr u8 kCaseFound = 0xCA;    // what a scan step answers at the wanted case
  static constexpr int kSourceLineFields = 26;
  static constexpr int kFirstSourceLineControl = 1211;

  // Not owned; null restores the built-in quiet host (nothing happens, every question answers 0).
  void set_interpreter_host(InterpreterHost* host);
  InterpreterHost& interpreter_host() const { return *interp_host_; }

  // One instruction; mode 0 normal, 1 scan. Returns its opcode (0xB4 after Trainer, and after
  // VideoEnd in a replay; 0xCA at the wanted case marker while scanning). The end of the code
  // (the end marker 0x01, a position at or past the label table, or operands that would run past
  // it) leaves the game as Program 0 does and answers 0xF0 (0xCA while scanning).
  u8 step(int mode);
  // Steps until a result of 0xB4 or more, or 0x64; 1. Program 1 restarts within the same run.
  int run(int mode);
  // Scans forward to the case marker numbered n (or the end of the code) and stops behind it; 1.
  int run_to_case(u32 n);
  // A target outside the code (the header, the tables behind it) is taken as the end marker.
  int jump(u32 offset);
  // Clears the character layers and sets the position to the first instruction; 1.
  int restart();
  void set_replay_mode(u8 b) { replay_mode_ = b; }
  u8 replay_mode() const { return replay_mode_; }
  u8 last_opcode() const { return last_opcode_; }
  u32 case_id() const { return case_id_; }
  int unread_stop() const { return unread_stop_; }
  // Read mark of message n (0..49,999) and the unread stop; other numbers change nothing.
  void mark_message_read(u32 n);
  u32 position() const { return code_.tell(); }
  // Offset of the label table: the end of the code (0 without an image).
  u32 code_end() const;
  // Text n of the pool; "" for a number past the pool.
  const char* text_at(u32 index) const;
  // "@s<n>" and "@{alias}" name string variable n (an empty text for a number past 120); any
  // other text is returned as it stands.
  const char* resolve_string_arg(const char* text) const;
  // Like check_flag_number, against the table of the flag kind: 600 CG-seen ('A'), 100
  // recollection ('B'), 800 for the others.
  int check_flag_number_of(u8 kind, u32 n);
  // The flag tables by kind byte: '>' system, 'A' CG-seen, 'B' recollection, any other local.
  // Numbers outside the table read 0 and write nothing.
  static i32 flag_value(u8 kind, u32 n);
  static void set_flag_value(u8 kind, u32 n, i32 v);

  // --- the compiler ---------------------------------------------------------------------------
  // Compiles the source held by the source reader (source()) into the files. 1 success, 0
  // failure; after a 0, compile_must_exit() tells whether the program has to end.
  int compile() { return compiler_.compile(); }
  bool compile_must_exit() const { return compiler_.compile_must_exit(); }
  int compile_level() const { return compiler_.compile_level(); }
  int script_mode() const { return compiler_.script_mode(); }
  // The image just compiled (unscrambled) and its line map, as written.
  const std::vector<u8>& compiled_image() const { return compiler_.compiled_image(); }
  const std::vector<u8>& compiled_line_map() const { return compiler_.compiled_line_map(); }
  ScriptTextReader& source() { return compiler_.source(); }
  ScenarioCompiler& compiler() { return compiler_; }

  // compile.log: opened (header lines) at its first line of a run.
  void compile_log(const std::string& line) { log_.line(line); }
  // message + "(Line:" + source line + 1 + ")"
  std::string with_line(std::string message) const { return compiler_.with_line(std::move(message)); }

  // --- scene layers ---------------------------------------------------------------------------
  // The background, the 20 character slots and the numbered draw surfaces, composed onto the
  // 800x600 scene surface that the game and save screens copy and every transition starts from.
  // Surfaces are made by create_layers through the scene host's display device and belong to it;
  // without a display they stay null and nothing is drawn. Names are CP932 part names.
  static constexpr int kCharacterSlots = 20;
  static constexpr int kDrawSurfaces = 21;  // 0..20; get_surface(0) is the scene itself
  static constexpr int kEventRecords = 20;
  static constexpr int kSceneWidth = 800;
  static constexpr int kSceneHeight = 600;
  static constexpr u32 kKeyColour = 0xFF00FF;  // transparent colour of the keyed blits

  // A rectangle as {x, y, width, height}.
  struct TextOutRect {
    i32 x, y, width, height;
  };
  // One click region of the script's event wait: the region id becomes local flag 0 when the
  // player clicks it. The sixth value is kept and never read.
  struct EventRegionRecord {
    i32 x, y, width, height, region_id, spare;
  };

  // Not owned; null restores the quiet host (no display).
  void set_scene_host(SceneHost* host);
  SceneHost& scene_host() const { return *scene_host_; }

  // Makes the scene surface, its backup, the background, the character images and the draw
  // surfaces (without pixels, the scene and backup at 800x600). 1, also without a display.
  int create_layers();
  // Hands every layer surface back to the display device.
  void release_layers();

  // The background picture: loaded, its CG-seen flag set, every character slot and layer record
  // cleared. Nothing for a null name or a picture that does not load.
  void set_background(const char* name);
  void clear_background();
  // Loads the picture into slot n (0..19) and places it with its colour half centred on centre_x,
  // standing on the bottom of the scene. Nothing for another n or an empty name.
  void place_character(int n, int centre_x, const char* name);
  // Places slot n at the slot's own centre; returns the left x (0 when nothing was placed).
  int place_character_auto(int n, const char* name);
  void draw_character(int n, int x);
  void compose_layers();
  // compose_layers, then every character slot in order.
  void compose_scene();
  // The composed scene, in the game state's colour mode, brought onto the screen with the
  // transition `effect`, backed up, and the message window framed over it: the script's Effect,
  // and a recollection replay's start on its recorded background.
  void show_scene(int effect);
  // 1 multiply, 2 screen, 3 sepia, 4 grey; any other mode changes nothing. Colour bytes r, g, b.
  void apply_color_mode(RasterSurface* surface, int mode, int r, int g, int b);
  void color_fill(int r, int g, int b, int duration_ms, int effect);
  // Rebuilds the scene from the current game state's layer records after a load. 0.
  int restore_scene();
  // 0: the scene surface; 1..20: that draw surface; null otherwise.
  RasterSurface* get_surface(u32 n) const;
  void set_window_style(int style);
  // The message window's frame on the surface (null: the screen), then the overlay's save-unders.
  void refresh_display(RasterSurface* surface);
  // The backlog entry of a choice: "選択肢@n", then "1. " + text + "@n" for each choice.
  static std::string choice_backlog_text(int count, const char* const* texts);
  // Deactivates the input regions and registers the event table's regions.
  void register_event_regions();
  int event_count() const { return event_count_; }
  const EventRegionRecord& event_record(int i) const { return events_[i < 0 || i >= kEventRecords ? 0 : i]; }

  CharacterSlot character_slots[kCharacterSlots] = {};
  RasterSurface* character_images[kCharacterSlots] = {};
  RasterSurface* scene_surface = nullptr;
  RasterSurface* scene_backup = nullptr;
  RasterSurface* background_surface = nullptr;
  RasterSurface* draw_surfaces[kDrawSurfaces] = {};
  char background_name[260] = {};
  TextOutRect text_out_rect = {};

 private:
  void load_debug_data(const std::string& source_path);

  ScenarioHost* host_;
  BinaryBuffer code_;  // the loaded image; its position is the program counter
  BufferScrambler scrambler_;
  CompileLog log_;
  int alias_logs_written_ = 0;  // lists written to alias_name.log in this run
  int debug_mode_ = 0;

  // The tables of the loaded image.
  std::vector<std::string> label_names_;
  std::vector<u32> label_offsets_;
  std::vector<std::string> texts_;

  AliasTable aliases_;
  ScenarioCompiler compiler_{nullptr, &aliases_, &log_};

  bool ended_after_compile_ = false;
  bool source_found_ = false;

  // Interpreter.
  int decode(const char* letters, Operands* ops);
  bool read_bytes_checked(int width, u32* out);
  void end_of_code(int mode);
  void do_gosub(u32 target);
  void do_return();
  void flag_arith(Op opcode, const Operands& ops);
  void flag_to_flag(Op opcode, const Operands& ops);
  void string_op(Op opcode, const Operands& ops);
  void save_caption(Op opcode, const Operands& ops);
  void record_scene(Op opcode, const Operands& ops, u32 behind);
  void debug_refresh();

  // One decoded instruction on its way through the step: its opcode and operands, where it
  // starts and where the one behind it starts, and the mode (1 scan).
  struct Step {
    Op op;
    const Operands& ops;
    u32 at;
    u32 behind;
    int mode;
    bool scan;
  };
  static constexpr int kGoOn = -1;  // a handler's answer: the step ends as usual
  u8 end_of_code_result(int mode);
  int dispatch(const Step& s);
  int run_video(const Step& s);
  int run_flow(const Step& s);
  void run_program(u32 kind);
  int run_flags(const Step& s);
  void store_reading(Op op, const Operand& f);
  int run_condition(const Step& s);
  int run_wait(const Step& s);
  void open_choices(const Step& s);
  void run_message(const Step& s);
  int run_host_forms(const Step& s);
  // The picture, effect, colour, animation-switch and text-drawing instructions.
  void run_picture(const Step& s);
  void run_text_command(const Step& s);
  void run_event_command(const Step& s);
  void run_save_command(const Step& s);
  // A value operand: an immediate, or the value of the flag it names (checked; false when the
  // flag number fails the check).
  bool operand_value(const Operand& o, i32* out);
  void clear_character_slots();
  void release_character(int n);
  void scene_to_backup();
  void run_effect(int number, SceneEffect* effect);

  SceneHost* scene_host_ = nullptr;
  DisplayDevice* layer_device_ = nullptr;  // the device the layer surfaces came from
  EventRegionRecord events_[kEventRecords] = {};
  int event_count_ = 0;

  InterpreterHost* interp_host_;
  u32 case_id_ = 0;
  int unread_stop_ = 0;
  u8 last_opcode_ = 0;
  u8 replay_mode_ = 0;
  bool overrun_ = false;     // the instruction's operands ran past the code
  bool case_found_ = false;  // the scan reached its case marker (or the end)
  bool restart_pending_ = false;

  // Debug launches.
  std::vector<LineMapRecord> line_records_;
  std::vector<std::string> debug_lines_;
  plat::Dialog* source_window_ = nullptr;
};

extern Scenario g_scenario;
