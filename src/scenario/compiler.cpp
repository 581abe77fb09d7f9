// The scenario compiler: the token loop, the operand writers, message lines, labels and jumps, the
// block words and macros, the written files and the unreferenced-file reports.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/file.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scenario/command_table.h"
#include "scenario/compile_texts.h"
#include "scenario/opcodes.h"
#include "scenario/compiled_scenario.h"
#include "scenario/compiler.h"
#include "scenario/scenario_host.h"

namespace {

constexpr u32 kProgressPeriodMs = 50;  // the progress line is cosmetic; drawing is kept rare
// Starting size of out_, not a limit: ensure_code doubles the buffer from here whenever a write
// would run past it.
constexpr u32 kInitialCodeBytes = 1 << 16;

// Leading decimal digits with an optional sign; 0 when there are none. Wraps like 32-bit ints.
i32 leading_int(const char* s) {
  if (!s) return 0;
  bool neg = false;
  // Either sign is stepped over, but only '-' sets neg, so "+7" gives 7 here while script_int
  // gives 0 for it.
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  // The sum is unsigned, and so is the negation below, because overflow of a signed int would be
  // undefined.
  u32 v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + static_cast<u32>(*s++ - '0');
  return static_cast<i32>(neg ? 0u - v : v);
}

// The number of a flag designator, read as leading decimal digits with an optional sign; a
// magnitude past the i32 range stays at its limit instead of wrapping into a valid flag number.
i32 designator_number(const char* s) {
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  u64 v = 0;
  for (; *s >= '0' && *s <= '9'; ++s)
    if (v <= 0x7FFFFFFFu) v = v * 10u + static_cast<u64>(*s - '0');
  if (v > 0x7FFFFFFFu) v = 0x7FFFFFFFu;
  return neg ? -static_cast<i32>(v) : static_cast<i32>(v);
}

// The number forms of the script reader: "0x" hexadecimal, "0b" bit patterns ('1' '*' 'O' 'o'
// are 1, '0' '-' 'X' 'x' are 0), a token starting with O/o/X/x as a bit pattern ('*' 'O' 'o' 1,
// '-' 'X' 'x' 0), else an optional '-' and decimal digits. Each character first shifts the value
// and only then is added or found foreign (which ends the number), so "12a" is 120.
i32 script_int(const std::string& t) {
  const char* s = t.c_str();
  u32 v = 0;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // A foreign character ends the number after the shift: "0x1G" goes 1, then 16, and stops there
  // with 16.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    for (s += 2; *s; ++s) {
      v *= 16u;
      int d = hex(*s);
      if (d < 0) break;
      v += static_cast<u32>(d);
    }
    return static_cast<i32>(v);
  }
  bool bits = false, strict = false;
  if (s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
    bits = true;
    s += 2;
  } else if (s[0] == 'O' || s[0] == 'o' || s[0] == 'X' || s[0] == 'x') {
    // The first letter is itself a bit here, so s is not advanced: "Oxo" reads 1, 0, 1 and gives
    // 5. In this form the digits '0' and '1' are foreign, so "O1" is shifted once and gives 2.
    bits = strict = true;
  }
  if (bits) {
    for (; *s; ++s) {
      v *= 2u;
      char c = *s;
      if (c == '*' || c == 'O' || c == 'o' || (!strict && c == '1'))
        v += 1u;
      else if (!(c == '-' || c == 'X' || c == 'x' || (!strict && c == '0')))
        break;
    }
    return static_cast<i32>(v);
  }
  // Only '-' is accepted as a sign. A leading '+' is foreign at once and the result is 0.
  bool neg = false;
  if (*s == '-') {
    neg = true;
    ++s;
  }
  for (; *s; ++s) {
    v *= 10u;
    if (*s < '0' || *s > '9') break;
    v += static_cast<u32>(*s - '0');
  }
  return static_cast<i32>(neg ? 0u - v : v);
}

// Stricter than script_int: an empty token, a lone "-", "+5" and "0x10" are all refused, even
// where script_int would find a value in them.
bool is_decimal(const std::string& t) {
  size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

bool same_word(const std::string& token, const char* word) {
  return plat::compare_nocase(token.c_str(), word) == 0;
}

// ASCII letters of single-byte characters folded to lower case; two-byte characters kept.
std::string fold_key(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    // The trail byte of a two-byte character can lie in the range of 'A' to 'Z'. Folding it would
    // turn the character into another one, so lead and trail are skipped together.
    u8 b = static_cast<u8>(r[i]);
    if (is_sjis_lead(b)) {
      ++i;
      continue;
    }
    if (b >= 'A' && b <= 'Z') r[i] = static_cast<char>(b + 32);
  }
  return r;
}

// Position of the first byte at or after p that starts "「" (81 75) or "（" (81 69), stepping
// over whole characters so that a trail byte is never taken for a lead byte.
size_t find_bracket(const std::string& t, size_t p) {
  while (p < t.size()) {
    u8 b = static_cast<u8>(t[p]);
    if (is_sjis_lead(b)) {
      // A lead byte that is the last byte of t has no trail byte to look at, hence the size test.
      // Stepping by 2 may then carry p past the end, which the loop condition allows for.
      if (p + 1 < t.size() && b == 0x81 && (t[p + 1] == 0x75 || t[p + 1] == 0x69)) return p;
      p += 2;
    } else {
      ++p;
    }
  }
  return std::string::npos;
}

// True when the first n bytes of t end on a character boundary.
bool whole_characters(const std::string& t, size_t n) {
  // Needs t to hold at least n bytes. When byte n - 1 is a lead byte, i jumps over n: for n = 8 it
  // goes from 7 to 9 and the test below fails.
  size_t i = 0;
  while (i < n) i += is_sjis_lead(static_cast<u8>(t[i])) ? 2 : 1;
  return i == n;
}

std::string quoted(const char* head, const std::string& token, const char* tail) {
  std::string s = head;
  s += token;
  s += tail;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The code image

void ScenarioCompiler::ensure_code(u32 n) {
  if (static_cast<u64>(pos_) + n > out_.size()) {
    size_t want = out_.size() < kInitialCodeBytes ? kInitialCodeBytes : out_.size();
    while (want < static_cast<size_t>(pos_) + n) want *= 2;
    out_.resize(want, 0);
  }
}

void ScenarioCompiler::code_seek(u32 p) { pos_ = p; }

void ScenarioCompiler::put_u8(u8 v) {
  ensure_code(1);
  out_[pos_++] = v;
}

void ScenarioCompiler::put_u16(u16 v) {
  ensure_code(2);
  out_[pos_++] = static_cast<u8>(v);
  out_[pos_++] = static_cast<u8>(v >> 8);
}

void ScenarioCompiler::put_u32(u32 v) {
  ensure_code(4);
  for (int i = 0; i < 4; ++i) out_[pos_++] = static_cast<u8>(v >> (8 * i));
}

void ScenarioCompiler::emit_opcode(u8 byte) {
  put_u8(byte);
  u32 off = pos_;
  u32 line = static_cast<u32>(reader_.line() - 1);
  for (int i = 0; i < 4; ++i) map_.push_back(static_cast<u8>(off >> (8 * i)));
  for (int i = 0; i < 4; ++i) map_.push_back(static_cast<u8>(line >> (8 * i)));
}

// ---------------------------------------------------------------------------------------------
// The compiler's tables, its log lines and the flag-number check

void ScenarioCompiler::reset() {
  label_names_.clear();
  label_offsets_.clear();
  ref_names_.clear();
  ref_positions_.clear();
  texts_.clear();
  text_index_.clear();
}

void ScenarioCompiler::release_output() {
  out_.clear();
  out_.shrink_to_fit();
  map_.clear();
  map_.shrink_to_fit();
}

std::string ScenarioCompiler::with_line(std::string message) const {
  message += "(Line:";
  message += std::to_string(reader_.line() + 1);
  message += ")";
  return message;
}

int ScenarioCompiler::check_flag_number(u32 n) {
  if (n < kFlagLimit) return 1;
  std::string line = sce_text::kFlagNumberHead;
  line += std::to_string(static_cast<i32>(n));
  line += sce_text::kFlagNumberTail;
  compile_log(with_line(line));
  return 0;
}

void ScenarioCompiler::warn_alias(const char* name, const char* value) {
  if (!name) name = "";
  if (!value) value = "";
  for (int i = 0; i + 1 < aliases_->count(); ++i) {
    const AliasEntry& e = aliases_->entry(i);
    if (plat::compare_nocase(e.value, value) == 0) {
      std::string line = sce_text::kAliasSameFlagHead;
      line += value;
      line += sce_text::kAliasSameFlagTail;
      compile_log(with_line(line));
    }
    if (plat::compare_nocase(e.name, name) == 0) {
      std::string line = sce_text::kAliasSameNameHead;
      line += name;
      line += sce_text::kAliasSameNameTail;
      compile_log(with_line(line));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Tokens

ScenarioCompiler::TokenRead ScenarioCompiler::next_token(std::string* token) {
  char buf[kTokenBound + 1];
  buf[0] = 0;
  StatusCode st = reader_.next_token_bounded(buf, kTokenBound);
  if (st != status::kOk) {
    token->clear();
    return TokenRead::kEnd;
  }
  size_t n = std::strlen(buf);
  if (n >= kTokenBound) {
    // Almost always a text whose closing quote is missing: the rest of the source became one token.
    // The first 30 bytes, one less when the 30th would start a two-byte character.
    size_t cut = 0;
    while (cut < 30) {
      size_t step = is_sjis_lead(static_cast<u8>(buf[cut])) ? 2 : 1;
      if (cut + step > 30) break;
      cut += step;
    }
    std::string head(buf, cut);
    compile_log(quoted(sce_text::kOverflowHead, head, sce_text::kOverflowTail));
    must_exit_ = true;
    failed_ = true;
    return TokenRead::kOverflow;
  }
  token->assign(buf, n);
  return TokenRead::kToken;
}

int ScenarioCompiler::operand_token(std::string* token) {
  TokenRead st = next_token(token);
  if (st == TokenRead::kToken) return 1;
  if (st == TokenRead::kEnd)
    compile_log(with_line(quoted(sce_text::kOpenBracket, keyword_, sce_text::kMissingOperandTail)));
  failed_ = true;
  return 0;
}

void ScenarioCompiler::draw_progress() {
  u32 now = plat::time_ms();
  if (progress_drawn_ && now - last_progress_ms_ < kProgressPeriodMs) return;
  progress_drawn_ = true;
  last_progress_ms_ = now;
  std::string text = sce_text::kProgressHead;
  text += std::to_string(reader_.line() + 1);
  host_->draw_progress(text.c_str());
}

// ---------------------------------------------------------------------------------------------
// Tables

int ScenarioCompiler::add_label(const std::string& name) {
  // An empty name would be read back as the end of the label table.
  if (name.empty()) {
    compile_log(with_line(sce_text::kEmptyLabel));
    failed_ = true;
    return 0;
  }
  label_names_.push_back(name);
  label_offsets_.push_back(pos_);
  if (static_cast<int>(label_names_.size()) >= kMaxLabels) {
    host_->message_box(sce_text::kBoxLabelLimit, sce_text::kBoxScriptCaption, plat::BoxIcon::None);
    failed_ = true;
    return 0;
  }
  return 1;
}

int ScenarioCompiler::add_jump_ref(const std::string& name) {
  ref_names_.push_back(name);
  ref_positions_.push_back(pos_);
  put_u32(0);
  if (static_cast<int>(ref_names_.size()) >= kMaxJumpRefs) {
    host_->message_box(sce_text::kBoxJumpLimit, sce_text::kBoxScriptCaption, plat::BoxIcon::None);
    failed_ = true;
    return 0;
  }
  return 1;
}

int ScenarioCompiler::add_text(const std::string& text, int kind) {
  auto it = text_index_.find(text);
  if (it != text_index_.end()) {
    put_u32(it->second);
    return 1;
  }
  u32 n = static_cast<u32>(texts_.size());
  texts_.push_back(text);
  text_index_.emplace(text, n);
  put_u32(n);
  if (kind == 1) {
    if (compile_level_ >= 2 && !host_->image_exists(text.c_str()))
      compile_log(with_line(quoted(sce_text::kImageMissingHead, text, sce_text::kMissingTail)));
    image_list_.push_back(static_cast<i32>(n));
  } else if (kind == 2) {
    if (compile_level_ >= 2 && !host_->voice_exists(text.c_str()))
      compile_log(with_line(quoted(sce_text::kWavMissingHead, text, sce_text::kMissingTail)));
    voice_list_.push_back(static_cast<i32>(n));
  }
  if (static_cast<int>(texts_.size()) >= kMaxTexts) {
    host_->message_box(sce_text::kBoxTextLimit, sce_text::kBoxScriptCaption, plat::BoxIcon::None);
    must_exit_ = true;
    failed_ = true;
    return 0;
  }
  return 1;
}

std::string ScenarioCompiler::next_system_label() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "_SYSLABEL_%05d", system_label_counter_++);
  system_label_ = buf;
  return system_label_;
}

// ---------------------------------------------------------------------------------------------
// Operand writers

void ScenarioCompiler::check_number(const std::string& token) {
  if (!is_decimal(token))
    compile_log(with_line(quoted(sce_text::kOpenBracket, token, sce_text::kSearchNumberTail)));
}

bool ScenarioCompiler::is_number_token(const std::string& token) { return is_decimal(token); }

void ScenarioCompiler::put_number(const std::string& token, int width, bool warn) {
  if (warn) check_number(token);
  u32 v = static_cast<u32>(script_int(token));
  if (width == 1)
    put_u8(static_cast<u8>(v));
  else if (width == 2)
    put_u16(static_cast<u16>(v));
  else
    put_u32(v);
}

// A token that stands where a flag must stand but names none: the log line, and the compile fails.
int ScenarioCompiler::refuse_not_a_flag(const std::string& token) {
  compile_log(with_line(quoted(sce_text::kOpenBracket, token, sce_text::kSearchNeedFlagTail)));
  failed_ = true;
  return 0;
}

int ScenarioCompiler::put_flag_operand(const std::string& token, bool require_flag) {
  std::string r = resolve_alias(token.c_str());
  char c = r.empty() ? 0 : r[0];
  if (c == 'g' || c == 'G' || c == 'f' || c == 'F') {
    u32 n = static_cast<u32>(leading_int(r.c_str() + 1));
    if (!check_flag_number(n)) {
      compile_log(with_line(quoted(sce_text::kOpenBracket, token, sce_text::kSearchFlagTail)));
      failed_ = true;
      return 0;
    }
    emit_opcode(c == 'g' || c == 'G' ? '>' : '=');
    put_u16(static_cast<u16>(n));
    return 1;
  }
  if (require_flag) {
    return refuse_not_a_flag(token);
  }
  emit_opcode('@');
  put_u32(static_cast<u32>(leading_int(r.c_str())));
  return 1;
}

int ScenarioCompiler::put_compare_flag(const std::string& token) {
  std::string r = resolve_alias(token.c_str());
  u8 c = r.empty() ? 0 : static_cast<u8>(r[0]);
  // Letters pick the table ('g' system, 'f' local, 'c' CG-seen, any other recollection); a digit,
  // a sign or a two-byte character names no flag at all.
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter) {
    return refuse_not_a_flag(token);
  }
  u32 n = static_cast<u32>(leading_int(r.c_str() + 1));
  if (!check_flag_number(n)) {
    failed_ = true;
    return 0;
  }
  u8 kind = (c == 'g' || c == 'G') ? '>' : (c == 'f' || c == 'F') ? '=' : (c == 'c' || c == 'C') ? 'A' : 'B';
  emit_opcode(kind);
  put_u16(static_cast<u16>(n));
  return 1;
}

int ScenarioCompiler::put_pair_flag(const std::string& token) {
  std::string r = resolve_alias(token.c_str());
  char c = r.empty() ? 0 : r[0];
  if (!(c == 'g' || c == 'G' || c == 'f' || c == 'F')) {
    return refuse_not_a_flag(token);
  }
  u32 n = static_cast<u32>(leading_int(r.c_str() + 1));
  if (!check_flag_number(n)) {
    failed_ = true;
    return 0;
  }
  emit_opcode(c == 'g' || c == 'G' ? '>' : '=');
  put_u16(static_cast<u16>(n));
  return 1;
}

int ScenarioCompiler::put_string_operand(const std::string& token, int variable_mode) {
  std::string r = resolve_alias(token.c_str());
  // Also literal texts: their characters after the first must not read as 800 or more.
  u32 n = r.empty() ? 0 : static_cast<u32>(leading_int(r.c_str() + 1));
  if (!check_flag_number(n)) {
    failed_ = true;
    return 0;
  }
  bool var = !r.empty() && (r[0] == 's' || r[0] == 'S');
  if (variable_mode) {
    if (!var) {
      compile_log(with_line(quoted(sce_text::kOpenBracket, token, sce_text::kSearchStrVarTail)));
      failed_ = true;
      return 0;
    }
    put_u16(static_cast<u16>(n));
    return 1;
  }
  if (var) {
    emit_opcode('C');
    put_u16(static_cast<u16>(n));
    return 1;
  }
  emit_opcode('D');
  return add_text(r, 0);
}

int ScenarioCompiler::is_flag_operand(const char* resolved, int mode) {
  return (resolved && (resolved[0] == 'g' || resolved[0] == 'f')) || mode == 1 ? 1 : 0;
}

int ScenarioCompiler::put_operand(const std::string& token, int mode, bool any_table) {
  std::string r = resolve_alias(token.c_str());
  char c = r.empty() ? 0 : r[0];
  u8 kind = 0;
  size_t start = 0;
  switch (c) {
    case 'g': kind = '>'; break;
    case 'f': kind = '='; break;
    case 'c': kind = 'A'; break;
    case 'v': kind = 'B'; break;
    default: break;
  }
  if (kind) {
    // g12, g[12], or a word whose bracket opens at a fixed place ("global[12]", "flag[12]"): the
    // digits are read up to the first other character, never past the token.
    start = 1;
    if (r.size() > 1 && r[1] == '[')
      start = 2;
    else if (r.size() > 1 && r[1] == 'l')
      start = c == 'g' ? 7 : 5;
    if (start > r.size()) start = r.size();
    if (kind == 'A' || kind == 'B') {
      // A bare number, or a local or system flag, is read here: a kind byte would shift every
      // later operand, or name the wrong table.
      if (mode == 0 || !any_table) {
        const char* tail = mode == 0 ? sce_text::kSearchNeedNumberTail : sce_text::kSearchNeedLocalFlagTail;
        compile_log(with_line(quoted(sce_text::kOpenBracket, token, tail)));
        failed_ = true;
        return 0;
      }
    }
  }
  if (!kind && mode == 0) {
    put_u32(static_cast<u32>(leading_int(r.c_str())));
    return 1;
  }
  u32 n = static_cast<u32>(designator_number(r.c_str() + start));
  if (!check_flag_number(n)) {
    compile_log(with_line(quoted(sce_text::kOpenBracket, token, sce_text::kSearchFlagTail)));
    failed_ = true;
    return 0;
  }
  emit_opcode(kind ? kind : '=');
  put_u16(static_cast<u16>(n));
  return 1;
}

int ScenarioCompiler::compare_operator(const std::string& op) {
  static const char* const kOps[] = {"=", "!=", "<", ">", "<=", ">="};
  if (op == "==") return 0;
  for (int i = 0; i < 6; ++i)
    if (op == kOps[i]) return i;
  return -1;
}

// One instruction of a row: the opcode, then each operand as its letter says.
int ScenarioCompiler::compile_operands(const CommandRow& row) {
  const char* ops = row.operands ? row.operands : "";
  const char* op_at = std::strchr(ops, 'o');
  std::vector<std::string> early;
  int opcode = row.opcode;
  if (op_at) {
    // The operator decides the opcode, so the operands before it are read first.
    for (const char* p = ops; p < op_at; ++p) {
      std::string t;
      if (!operand_token(&t)) return 0;
      early.push_back(std::move(t));
    }
    std::string op;
    if (!operand_token(&op)) return 0;
    int idx = compare_operator(op);
    if (idx < 0) {
      compile_log(with_line(quoted(sce_text::kOpenBracket, op, sce_text::kSearchOperatorTail)));
      failed_ = true;
      return 0;
    }
    opcode += idx;
  }
  if (opcode >= 0) emit_opcode(static_cast<u8>(opcode));
  size_t next_early = 0;
  for (const char* p = ops; *p; ++p) {
    char k = *p;
    if (k == 'o') continue;
    if (k == 'C') {
      if (!compile_select_print()) return 0;
      continue;
    }
    std::string t;
    if (op_at && p < op_at) {
      t = early[next_early++];
    } else if (!operand_token(&t)) {
      return 0;
    }
    int ok = 1;
    switch (k) {
      case 'b': put_number(t, 1); break;
      case 'w': put_number(t, 2); break;
      case 'd': put_number(t, 4); break;
      case 't': ok = add_text(t, 0); break;
      case 'i': ok = add_text(t, 1); break;
      case 's': ok = add_text(t, 2); break;
      case 'v': ok = put_flag_operand(t, false); break;
      case 'f': ok = put_flag_operand(t, true); break;
      case 'c': ok = put_compare_flag(t); break;
      case 'p': ok = put_pair_flag(t); break;
      case 'S': ok = put_string_operand(t, 0); break;
      case 'V': ok = put_string_operand(t, 1); break;
      case 'L': ok = add_jump_ref(t); break;
      case 'x': break;
      default: ok = 0; break;
    }
    if (!ok || failed_) return 0;
  }
  return failed_ ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Message lines

int ScenarioCompiler::compile_message_line(const std::string& t) {
  size_t p = 0;
  bool has_voice = false, has_name = false;
  std::string voice, name;
  // A voice name is the first 8 bytes of a token that starts with 'w'; a shorter token, or one
  // whose eighth byte would split a character, is a plain message.
  if ((t[0] == 'w' || t[0] == 'W') && t.size() >= 8 && whole_characters(t, 8)) {
    voice = t.substr(0, 8);
    has_voice = true;
    p = 8;
  }
  if (t.compare(p, 2, "@!") == 0) {
    p += 2;
  } else {
    size_t b = find_bracket(t, p);
    if (b != std::string::npos) {
      name = t.substr(p, b - p);
      has_name = true;
      p = b;
    }
  }
  has_name = has_name && !name.empty();
  u8 op = has_voice ? (has_name ? 0xE6 : 0xE8) : (has_name ? 0xE7 : 0xE9);
  emit_opcode(op);
  if (has_voice && !add_text(voice, 2)) return 0;
  if (has_name && !add_text(name, 0)) return 0;
  if (!add_text(t.substr(p), 0)) return 0;
  put_u32(message_counter_++);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Select blocks

int ScenarioCompiler::compile_select() { return compile_select_form(false); }

int ScenarioCompiler::compile_select_script() { return compile_select_form(true); }

// The choice count is counted from the case texts up to endselect; the script form also reads
// a declared count, "(n)" with one digit (any other token declares 0), and warns when the two
// differ.
int ScenarioCompiler::compile_select_form(bool script) {
  case_counter_ = 0;
  select_continue_ = next_system_label();
  if (!add_label(select_continue_)) return 0;
  select_break_ = next_system_label();
  emit_opcode(0xC8);
  u32 count_at = pos_;
  put_u8(0);
  int declared = 0;
  if (script) {
    std::string t;
    if (!operand_token(&t)) return 0;
    if (t.size() >= 3 && t[0] == '(' && t[2] == ')' && t[1] >= '0' && t[1] <= '9') declared = t[1] - '0';
  }
  u32 resume = reader_.tell();
  int resume_line = reader_.line();
  int count = 0;
  for (;;) {
    std::string t;
    TokenRead st = next_token(&t);
    if (st == TokenRead::kOverflow) return 0;
    if (st == TokenRead::kToken && same_word(t, "endselect")) break;
    if (st == TokenRead::kToken && same_word(t, "case")) {
      st = next_token(&t);
      if (st == TokenRead::kOverflow) return 0;
      if (st == TokenRead::kToken) {
        // The classic form offers what the choice menu shows, six at most; the script form's count
        // is one byte, which a 256th case would wrap to 0.
        if (count == (script ? 255 : kMaxClassicChoices)) {
          compile_log(with_line(script ? sce_text::kTooManyCases : sce_text::kTooManyChoices));
          failed_ = true;
          return 0;
        }
        if (!add_text(t, 0)) return 0;
        ++count;
        continue;
      }
    }
    if (st != TokenRead::kToken) {
      std::string line = sce_text::kNoEndselect;
      line += "(Line:" + std::to_string(resume_line + 1) + ")";
      compile_log(line);
      failed_ = true;
      return 0;
    }
  }
  if (script && count != declared) compile_log(sce_text::kSelectCountWarning);
  u32 behind = pos_;
  code_seek(count_at);
  emit_opcode(static_cast<u8>(count));
  code_seek(behind);
  reader_.seek(resume);
  reader_.set_line(resume_line);
  return 1;
}

int ScenarioCompiler::compile_case() {
  emit_opcode(0xC9);
  put_u8(static_cast<u8>(++case_counter_));
  std::string text;
  return operand_token(&text);
}

int ScenarioCompiler::compile_break(bool to_continue) {
  if (select_break_.empty()) return refuse_without_select();
  emit_opcode(0x0B);
  return add_jump_ref(to_continue ? select_continue_ : select_break_);
}

int ScenarioCompiler::compile_endselect() {
  if (select_break_.empty()) return refuse_without_select();
  return add_label(select_break_);
}

// break, continue and endselect before any Select have no labels to name.
int ScenarioCompiler::refuse_without_select() {
  compile_log(with_line(quoted(sce_text::kOpenBracket, keyword_, sce_text::kWithoutSelectTail)));
  failed_ = true;
  return 0;
}

// The choice list of SelectPrint: a count byte, then the texts up to "end"; seven at most.
int ScenarioCompiler::compile_select_print() {
  u32 count_at = pos_;
  put_u8(0);
  int count = 0;
  for (;;) {
    std::string t;
    if (!operand_token(&t)) return 0;
    if (same_word(t, "end")) break;
    if (count == 7) {
      compile_log(with_line(quoted(sce_text::kOpenBracket, t, sce_text::kSelectPrintTail)));
      failed_ = true;
      return 0;
    }
    if (!add_text(t, 0)) return 0;
    ++count;
  }
  u32 behind = pos_;
  code_seek(count_at);
  emit_opcode(static_cast<u8>(count));
  code_seek(behind);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// if blocks

ScenarioCompiler::TokenRead ScenarioCompiler::scan_for_block_end(bool* found_else) {
  int nest = 0;
  for (;;) {
    std::string t;
    TokenRead st = next_token(&t);
    if (st != TokenRead::kToken) return st;
    if (same_word(t, "if")) {
      ++nest;
    } else if (same_word(t, "endif")) {
      if (nest == 0) {
        *found_else = false;
        return TokenRead::kToken;
      }
      --nest;
    } else if (nest == 0 && same_word(t, "else")) {
      *found_else = true;
      return TokenRead::kToken;
    }
  }
}

int ScenarioCompiler::compile_if() { return compile_if_form(false); }

int ScenarioCompiler::compile_if_script() { return compile_if_form(true); }

// The script form is "if (A op B)": the parentheses belong to the first and the third token,
// and a single "=" is no operator there.
int ScenarioCompiler::compile_if_form(bool script) {
  int if_line = reader_.line();
  if (if_depth_ + 1 >= kIfStackSize) {
    compile_log(with_line(sce_text::kIfTooDeep));
    failed_ = true;
    return 0;
  }
  std::string a, op, b;
  if (!operand_token(&a) || !operand_token(&op) || !operand_token(&b)) return 0;
  if (script) {
    const std::string* bad = a.empty() || a.front() != '(' ? &a : b.empty() || b.back() != ')' ? &b : nullptr;
    if (bad) {
      compile_log(with_line(quoted(sce_text::kOpenBracket, *bad, sce_text::kSearchIfParenTail)));
      failed_ = true;
      return 0;
    }
    a.erase(0, 1);
    b.pop_back();
  }
  int idx = script && op == "=" ? -1 : compare_operator(op);
  if (idx < 0) {
    compile_log(with_line(quoted(sce_text::kOpenBracket, op, sce_text::kSearchOperatorTail)));
    failed_ = true;
    return 0;
  }
  // The jump is taken when the condition is false: the opcode is the inverse comparison.
  static const u8 kFlagToValue[6] = {0x25, 0x24, 0x29, 0x28, 0x27, 0x26};
  static const u8 kFlagToFlag[6] = {0x38, 0x37, 0x3C, 0x3B, 0x3A, 0x39};
  bool flag_b = is_flag_operand(resolve_alias(b.c_str()), 0) != 0;
  ++if_depth_;
  emit_opcode(flag_b ? kFlagToFlag[idx] : kFlagToValue[idx]);
  // The flag-to-flag comparisons read local or system flags only.
  if (!put_operand(a, 1, !flag_b) || !put_operand(b, 0)) return 0;

  u32 resume = reader_.tell();
  int resume_line = reader_.line();
  bool found_else = false;
  TokenRead st = scan_for_block_end(&found_else);
  if (st == TokenRead::kOverflow) return 0;
  if (st != TokenRead::kToken) {
    std::string line = sce_text::kNoEndif;
    line += "(Line:" + std::to_string(if_line + 1) + ")";
    compile_log(line);
    failed_ = true;
    return 0;
  }
  IfEntry& e = if_stack_[if_depth_];
  e.else_label = next_system_label();
  e.endif_label = next_system_label();
  if (!add_jump_ref(found_else ? e.else_label : e.endif_label)) return 0;
  reader_.seek(resume);
  reader_.set_line(resume_line);
  return 1;
}

int ScenarioCompiler::compile_else() {
  if (if_depth_ < 1) {
    compile_log(with_line(sce_text::kElseWithoutIf));
    failed_ = true;
    return 0;
  }
  emit_opcode(0x0B);
  if (!add_jump_ref(if_stack_[if_depth_].endif_label)) return 0;
  return add_label(if_stack_[if_depth_].else_label);
}

int ScenarioCompiler::compile_endif() {
  if (if_depth_ < 1) {
    compile_log(with_line(sce_text::kEndifWithoutIf));
    failed_ = true;
    return 0;
  }
  int ok = add_label(if_stack_[if_depth_].endif_label);
  --if_depth_;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Macros and the commands that write no code

namespace {

void emit_effect(ScenarioCompiler& s, u8 effect) {
  s.emit_opcode(byte_of(Op::kEffect));
  s.put_u8(effect);
}

// The shakes of the macros: 80 and 400 are the shake's own timing operands.
void emit_shake(ScenarioCompiler& s, u16 x, u16 y) {
  s.emit_opcode(byte_of(Op::kEffectShake));
  for (u16 v : {x, y, u16{80}, u16{400}}) s.put_u16(v);
}

}  // namespace

int ScenarioCompiler::compile_effect() {
  std::string t;
  if (!operand_token(&t)) return 0;
  check_number(t);
  u8 n = static_cast<u8>(script_int(t));
  auto flash = [this](u32 last, u8 effect) {
    emit_opcode(0x4E);  // CModeFlash
    for (u32 v : {0u, 0u, 0u, 220u, 220u, 220u, last}) put_u32(v);
    emit_effect(*this, effect);
  };
  switch (n) {
    case 90: flash(200, 23); return 1;
    case 91: emit_shake(*this, 0, 30); return 1;
    case 92: emit_shake(*this, 30, 0); return 1;
    case 93: flash(10, 21); return 1;
    case 94: emit_opcode(0x51); return add_text("pef_clo", 1);
    case 95: emit_opcode(0x51); return add_text("pef_cir", 1);
    default: emit_effect(*this, n); return 1;
  }
}

// V n: an Effect whose macros are the script set's own; 90 to 95 are plain effects here.
int ScenarioCompiler::compile_effect_script() {
  std::string t;
  if (!operand_token(&t)) return 0;
  check_number(t);
  u8 n = static_cast<u8>(script_int(t));
  switch (n) {
    case 15:
      emit_opcode(byte_of(Op::kEffectFlash));  // of 32 ms
      put_u16(32);
      emit_effect(*this, 23);
      return 1;
    case 19: emit_effect(*this, 21); return 1;
    case 20: emit_shake(*this, 0, 30); return 1;
    case 21: emit_shake(*this, 30, 0); return 1;
    default: emit_effect(*this, n); return 1;
  }
}

int ScenarioCompiler::compile_movie() {
  std::string name;
  if (!operand_token(&name)) return 0;
  emit_opcode(0x0E);  // SkipStop
  emit_opcode(0x6F);  // PlayCutMovie slot 0 over the whole screen
  for (u16 v : {u16{0}, u16{0}, u16{0}, u16{800}, u16{600}}) put_u16(v);
  if (!add_text(name, 0)) return 0;
  emit_opcode(0xB7);  // KeyWaitMovie
  emit_opcode(0x73);  // ReleaseMovie
  return 1;
}

int ScenarioCompiler::compile_alias() {
  std::string name, value;
  if (!operand_token(&name) || !operand_token(&value)) return 0;
  switch (aliases_->add(name.c_str(), value.c_str())) {
    case AliasAdd::Added: warn_alias(name.c_str(), value.c_str()); break;
    case AliasAdd::TableFull:
      compile_log(with_line(quoted(sce_text::kAliasFullHead, name, sce_text::kAliasFullTail)));
      break;
    case AliasAdd::TooLong:
      compile_log(with_line(quoted(sce_text::kAliasTooLongHead, name, sce_text::kAliasTooLongTail)));
      break;
  }
  return 1;
}

int ScenarioCompiler::compile_label() {
  std::string name;
  if (!operand_token(&name)) return 0;
  return add_label(name);
}

int ScenarioCompiler::compile_compile_level() {
  std::string t;
  if (!operand_token(&t)) return 0;
  check_number(t);
  compile_level_ = script_int(t);
  return 1;
}

int ScenarioCompiler::compile_orsolo_script() {
  script_mode_ = 1;
  return 1;
}

int ScenarioCompiler::compile_script_command(const std::string& token) {
  const CommandRow* row = commands::find_script(token.c_str());
  if (!row) return 0;
  int ok = row->writer ? row->writer(*this, *row) : compile_operands(*row);
  return ok && !failed_ ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The main loop and the written files

void ScenarioCompiler::reset_compile_state() {
  out_.assign(kInitialCodeBytes, 0);
  pos_ = compiled::kCodeStart;
  map_.clear();
  label_names_.clear();
  label_offsets_.clear();
  ref_names_.clear();
  ref_positions_.clear();
  texts_.clear();
  text_index_.clear();
  image_list_.clear();
  voice_list_.clear();
  message_counter_ = 0;
  failed_ = must_exit_ = label_missing_ = false;
  progress_drawn_ = false;
  plat::file_delete(CompileLog::kFileName);
  log_->reopen_next();
}

int ScenarioCompiler::compile() {
  reset_compile_state();
  for (;;) {
    std::string token;
    TokenRead st = next_token(&token);
    if (st == TokenRead::kOverflow) return 0;
    if (st != TokenRead::kToken) break;  // nothing but delimiters or comments was left
    keyword_ = token;
    if (script_mode_) {
      int done = compile_script_command(token);
      // A script command that failed inside has read its operands: the classic set must not
      // take the token again.
      if (failed_) return 0;
      if (done) continue;
    }
    draw_progress();
    const CommandRow* row = commands::find_classic(token.c_str());
    int ok;
    if (row)
      ok = row->writer ? row->writer(*this, *row) : compile_operands(*row);
    else
      ok = compile_message_line(token);
    if (!ok || failed_) return 0;
  }
  if (!write_compiled_files()) return 0;
  if (compile_level_ >= 3) report_unreferenced_files();
  log_->close();
  return label_missing_ ? 0 : 1;
}

int ScenarioCompiler::write_compiled_files() {
  emit_opcode(compiled::kEndMarker);
  u32 L = pos_;
  code_seek(0);
  put_u32(L);
  code_seek(L);
  for (size_t i = 0; i < label_names_.size(); ++i) {
    const std::string& n = label_names_[i];
    ensure_code(static_cast<u32>(n.size()) + 1);
    std::memcpy(out_.data() + pos_, n.data(), n.size());
    pos_ += static_cast<u32>(n.size());
    put_u8(0);
    put_u32(label_offsets_[i]);
  }
  put_u8(0);
  u32 T = pos_;
  code_seek(4);
  put_u32(T);
  code_seek(T);
  for (const std::string& t : texts_) {
    ensure_code(static_cast<u32>(t.size()) + 1);
    std::memcpy(out_.data() + pos_, t.data(), t.size());
    pos_ += static_cast<u32>(t.size());
    put_u8(0);
  }
  put_u8(0);
  u32 size = pos_;

  // Jumps go to the first label of exactly that name.
  std::unordered_map<std::string, u32> first;
  for (size_t i = 0; i < label_names_.size(); ++i) first.emplace(label_names_[i], label_offsets_[i]);
  for (size_t i = 0; i < ref_names_.size(); ++i) {
    auto it = first.find(ref_names_[i]);
    if (it == first.end()) {
      compile_log(quoted(sce_text::kLabelMissingHead, ref_names_[i], sce_text::kLabelMissingTail));
      label_missing_ = true;
      continue;
    }
    code_seek(ref_positions_[i]);
    put_u32(it->second);
  }
  code_seek(size);
  out_.resize(size);

  BinaryBuffer plain, scrambled;
  if (plain.alloc(size) != status::kOk) return 0;
  std::memcpy(plain.data(), out_.data(), size);
  if (scrambler_.scramble_buffer(&plain, &scrambled) != status::kOk) return 0;
  if (scrambled.save_file("rusk_sce.dat", scrambled.buffer_size()) != status::kOk) return 0;

  BinaryBuffer map;
  u32 map_size = static_cast<u32>(map_.size());
  if (map.alloc(map_size) != status::kOk) return 0;
  std::memcpy(map.data(), map_.data(), map_size);
  if (map.save_file("modebug.bin", map_size) != status::kOk) return 0;
  return 1;
}

void ScenarioCompiler::report_unreferenced_files() {
  std::string base = host_->base_folder();

  std::string cg = base + "cg";
  if (!plat::directory_exists(cg)) {
    host_->message_box(sce_text::kBoxNoCgFolder, host_->title(), plat::BoxIcon::None);
  } else {
    std::unordered_set<std::string> used;
    for (i32 i : image_list_) used.insert(fold_key(texts_[static_cast<size_t>(i)]));
    for (const std::string& file : plat::list_directory(cg, "*")) {
      std::string stem = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
      if (used.count(fold_key(stem)) || host_->is_system_part(stem.c_str())) continue;
      compile_log(quoted(sce_text::kImageMissingHead, stem, sce_text::kUnusedTail));
    }
  }

  std::string voice = base + "voice";
  if (!plat::directory_exists(voice)) {
    host_->message_box(sce_text::kBoxNoVoiceFolder, host_->title(), plat::BoxIcon::None);
    return;
  }
  std::unordered_set<std::string> used;
  for (i32 i : voice_list_) used.insert(fold_key(texts_[static_cast<size_t>(i)]));
  bool loose = host_->no_voice_pack();
  std::vector<std::string> names;
  if (loose)
    names = plat::list_directory(voice, "*");
  else
    host_->voice_pack_names(&names);
  for (const std::string& file : names) {
    if (loose && plat::equal_nocase(file, "rusk_wave.pck")) continue;
    std::string stem = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
    if (used.count(fold_key(stem))) continue;
    compile_log(
        quoted(loose ? sce_text::kWavMissingHead : sce_text::kPackWavHead, stem, sce_text::kUnusedTail));
  }
}
