// The Scenario: the compiled program (code, label table, text pool) with its loader, the scenario
// compiler that produces it in the developer launches, the alias table and the line map of the
// debug launches. One instance, g_scenario; GUI thread only.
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
#include "scenario/alias_table.h"
#include "scenario/compiled_scenario.h"

class ScenarioHost;
struct CommandRow;

class Scenario {
 public:
  // Launch numbers (the decimal value of the command line) that change what load does.
  static constexpr int kLaunchCompileOnly = 2;  // compile, write the files, end
  static constexpr int kLaunchCompileAndPlay = 3;

  static constexpr int kMaxLabels = 1000;      // the 1,000th label fails the compile
  static constexpr int kMaxJumpRefs = 2000;    // the 2,000th reference fails the compile
  static constexpr int kMaxTexts = 50000;      // the 50,000th text ends the program
  static constexpr u32 kTokenBound = 1000;     // tokens hold at most 999 bytes
  static constexpr int kIfStackSize = 20;      // depth starts at 1: 19 nested levels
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
  // (a token that overruns its bound, the text table full) ends it here with exit code 0.
  int load(const char* base_name, int launch);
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

  // --- aliases --------------------------------------------------------------------------------
  AliasAdd add_alias(const char* name, const char* value) { return aliases_.add(name, value); }
  const char* resolve_alias(const char* text) const { return aliases_.resolve(text); }
  // The compile.log warnings for a pair just added: the same value, or the same name, in an
  // earlier entry.
  void warn_alias(const char* name, const char* value);
  // Appends the list of alias names to "alias_name.log".
  void write_alias_log();
  const AliasTable& aliases() const { return aliases_; }

  // 1 for a flag number below 800; else the flag-number line goes to compile.log and 0.
  int check_flag_number(u32 n);

  // --- the compiler ---------------------------------------------------------------------------
  // Compiles the source held by the source reader into the files. 1 success, 0 failure; after a
  // 0, compile_must_exit() tells whether the program has to end.
  int compile();
  bool compile_must_exit() const { return must_exit_; }
  int compile_level() const { return compile_level_; }
  int script_mode() const { return script_mode_; }
  // The image just compiled (unscrambled) and its line map, as written.
  const std::vector<u8>& compiled_image() const { return out_; }
  const std::vector<u8>& compiled_line_map() const { return map_; }
  ScriptTextReader& source() { return reader_; }

  // compile.log: opened (header lines) at its first line of a run.
  void open_compile_log();
  void compile_log(const std::string& line);
  // message + "(Line:" + source line + 1 + ")"
  std::string with_line(std::string message) const;

  // Operand machinery shared by the command rows (the compile runs token by token).
  // A token read: 0, 16 at the end of the source, or -1 when it overran the bound (the program
  // must end; the log line is written).
  int next_token(std::string* token);
  // Like next_token, but the end of the source is a missing operand of the current command:
  // logged, and the compile fails. 1 when a token was read.
  int operand_token(std::string* token);
  void emit_opcode(u8 byte);
  void put_u8(u8 v);
  void put_u16(u16 v);
  void put_u32(u32 v);
  void put_number(const std::string& token, int width);  // width 1, 2 or 4
  int add_text(const std::string& text, int kind);       // kind 1 image, 2 sound, else none
  int add_label(const std::string& name);
  int add_jump_ref(const std::string& name);
  std::string next_system_label();
  void check_number(const std::string& token);
  // The value operand; require_flag refuses anything but an f/g designator.
  int put_flag_operand(const std::string& token, bool require_flag);
  int put_compare_flag(const std::string& token);
  int put_pair_flag(const std::string& token);  // flag-to-flag operand: '>' for g/G, else '='
  int put_string_operand(const std::string& token, int variable_mode);
  // The script operand writer: mode 1 flag position, 0 value position. When a bare number is
  // read in value position, number_only refuses the CG-seen and recollection designators.
  int put_operand(const std::string& token, int mode);
  static int is_flag_operand(const char* resolved, int mode);
  // Comparison operator index 0..5, or -1.
  static int compare_operator(const std::string& op);
  int compile_operands(const CommandRow& row);

  // Block words and macros (their rows call these).
  int compile_message_line(const std::string& token);
  int compile_select();
  int compile_case();
  int compile_break(bool to_continue);
  int compile_endselect();
  int compile_select_print();
  int compile_if();
  int compile_else();
  int compile_endif();
  int compile_effect();
  int compile_movie();
  int compile_alias();
  int compile_label();
  int compile_compile_level();
  int compile_orsolo_script();
  // The script-mode command set (after OrsoloScript); 1 when it compiled the token.
  int compile_script_command(const std::string& token);

  const char* current_keyword() const { return keyword_.c_str(); }
  void fail_compile() { failed_ = true; }

 private:
  struct IfEntry {
    std::string else_label;
    std::string endif_label;
  };

  void reset_compile_state();
  int write_compiled_files();
  void report_unreferenced_files();
  void draw_progress();
  void load_debug_data(const std::string& source_path);
  u32 code_pos() const { return pos_; }
  void code_seek(u32 p);
  void ensure_code(u32 n);
  // Scans forward from the reader position; restores nothing.
  int scan_for_block_end(bool* found_else);
  int refuse_without_select();

  ScenarioHost* host_;
  ScriptTextReader reader_;
  BinaryBuffer code_;  // the loaded image; its position is the program counter
  BufferScrambler scrambler_;
  LogFile log_;
  int log_open_ = 0;
  int debug_mode_ = 0;

  std::vector<std::string> label_names_;
  std::vector<u32> label_offsets_;
  std::vector<std::string> ref_names_;
  std::vector<u32> ref_positions_;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, u32> text_index_;

  AliasTable aliases_;
  std::vector<i32> image_list_;
  std::vector<i32> voice_list_;

  // Compiler state.
  std::vector<u8> out_;  // the image being written; grows as needed
  u32 pos_ = 0;
  std::vector<u8> map_;  // line map records being written
  int compile_level_ = 3;
  int script_mode_ = 0;
  int case_counter_ = 0;
  std::string system_label_;
  std::string select_continue_;
  std::string select_break_;
  int system_label_counter_ = 0;
  IfEntry if_stack_[kIfStackSize];
  int if_depth_ = 0;
  u32 message_counter_ = 0;
  bool failed_ = false;
  bool must_exit_ = false;
  bool label_missing_ = false;
  std::string keyword_;
  u32 last_progress_ms_ = 0;
  bool progress_drawn_ = false;

  // Debug launches.
  std::vector<LineMapRecord> line_records_;
  std::vector<std::string> debug_lines_;
};

extern Scenario g_scenario;
