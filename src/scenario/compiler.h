// The scenario compiler of the developer launches: turns the scenario text held by its source
// reader into the compiled image (code, label table, text pool) and the line map, and writes
// "rusk_sce.dat" and "modebug.bin" under their bare names into the current folder. The command
// rows (command_table.h) call its operand machinery and block words token by token.
//
// It knows of its owner only what it is handed: the ScenarioHost (base folder, progress line,
// file checks, boxes), the alias table that the script's Alias commands fill and its operands
// resolve through, and compile.log. GUI thread only.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/scrambler.h"
#include "core/text_reader.h"
#include "core/types.h"
#include "scenario/alias_table.h"
#include "scenario/compile_log.h"

class ScenarioHost;
struct CommandRow;

class ScenarioCompiler {
 public:
  static constexpr int kMaxLabels = 1000;       // the 1,000th label fails the compile
  static constexpr int kMaxJumpRefs = 2000;     // the 2,000th reference fails the compile
  static constexpr int kMaxTexts = 50000;       // the 50,000th text ends the program
  static constexpr u32 kTokenBound = 1000;      // tokens hold at most 999 bytes
  static constexpr int kIfStackSize = 20;       // depth starts at 1: 19 nested levels
  static constexpr int kMaxClassicChoices = 6;  // what the choice menu holds
  static constexpr u32 kFlagLimit = 800;

  // host, aliases and log are not owned and outlive the compiler.
  ScenarioCompiler(ScenarioHost* host, AliasTable* aliases, CompileLog* log)
      : host_(host), aliases_(aliases), log_(log) {}
  ScenarioCompiler(const ScenarioCompiler&) = delete;
  ScenarioCompiler& operator=(const ScenarioCompiler&) = delete;

  void set_host(ScenarioHost* host) { host_ = host; }
  // The tables of the last compile, as written into the image.
  const std::vector<std::string>& texts() const { return texts_; }
  const std::vector<std::string>& label_names() const { return label_names_; }
  const std::vector<u32>& label_offsets() const { return label_offsets_; }
  ScenarioHost& host() const { return *host_; }
  // Forgets every table of the last compile.
  void reset();
  // Frees the image and line map written by the last compile.
  void release_output();

  const char* resolve_alias(const char* text) const { return aliases_->resolve(text); }
  // The compile.log warnings for a pair just added: the same value, or the same name, in an
  // earlier entry.
  void warn_alias(const char* name, const char* value);
  // 1 for a flag number below 800; else the flag-number line goes to compile.log and 0.
  int check_flag_number(u32 n);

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
  void compile_log(const std::string& line) { log_->line(line); }
  // message + "(Line:" + source line + 1 + ")"
  std::string with_line(std::string message) const;

  // Operand machinery shared by the command rows (the compile runs token by token).
  // What reading a token found: a token, the end of the source, or a token that overran the bound
  // (the program must end; the log line is written).
  enum class TokenRead { kToken, kEnd, kOverflow };
  TokenRead next_token(std::string* token);
  // Like next_token, but the end of the source is a missing operand of the current command:
  // logged, and the compile fails. 1 when a token was read.
  int operand_token(std::string* token);
  void emit_opcode(u8 byte);
  void put_u8(u8 v);
  void put_u16(u16 v);
  void put_u32(u32 v);
  // width 1, 2 or 4; warn: a token that is not a decimal number gets the number line.
  void put_number(const std::string& token, int width, bool warn = true);
  // An optional '-' and decimal digits only: what check_number accepts without a line.
  static bool is_number_token(const std::string& token);
  int add_text(const std::string& text, int kind);  // kind 1 image, 2 sound, else none
  int add_label(const std::string& name);
  int add_jump_ref(const std::string& name);
  std::string next_system_label();
  void check_number(const std::string& token);
  // The value operand; require_flag refuses anything but an f/g designator.
  int put_flag_operand(const std::string& token, bool require_flag);
  int put_compare_flag(const std::string& token);
  int put_pair_flag(const std::string& token);  // flag-to-flag operand: '>' for g/G, else '='
  int put_string_operand(const std::string& token, int variable_mode);
  // The script operand writer: mode 1 flag position, 0 value position (a bare u32 is read there,
  // so the CG-seen and recollection designators are refused in it). any_table false: the flag
  // position of an instruction that reads a local or system flag, where the CG-seen and
  // recollection designators are refused too.
  int put_operand(const std::string& token, int mode, bool any_table = true);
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
  // The script-mode command set (after OrsoloScript); 1 when it compiled the token, 0 when the
  // token is none of its commands. A command that fails inside also answers 0, with the compile
  // marked failed: the caller must not hand the token on then (compile_failed()).
  int compile_script_command(const std::string& token);
  // The script-mode block words and effect macro: "if (A op B)" with its parentheses, "Select
  // (n)" with its declared count, "V n".
  int compile_if_script();
  int compile_select_script();
  int compile_effect_script();

  const char* current_keyword() const { return keyword_.c_str(); }
  void fail_compile() { failed_ = true; }
  // The compile fails and the program ends after it (exit code 0), as load does for it.
  void fail_compile_and_exit() { failed_ = must_exit_ = true; }
  bool compile_failed() const { return failed_; }

 private:
  struct IfEntry {
    std::string else_label;
    std::string endif_label;
  };

  void reset_compile_state();
  int write_compiled_files();
  void report_unreferenced_files();
  void draw_progress();
  void code_seek(u32 p);
  void ensure_code(u32 n);
  // Scans forward from the reader position; restores nothing.
  TokenRead scan_for_block_end(bool* found_else);
  int compile_if_form(bool script);
  int compile_select_form(bool script);
  int refuse_without_select();
  int refuse_not_a_flag(const std::string& token);

  ScenarioHost* host_;
  AliasTable* aliases_;
  CompileLog* log_;
  ScriptTextReader reader_;
  BufferScrambler scrambler_;
  std::vector<std::string> label_names_;
  std::vector<u32> label_offsets_;
  std::vector<std::string> ref_names_;
  std::vector<u32> ref_positions_;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, u32> text_index_;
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
};
