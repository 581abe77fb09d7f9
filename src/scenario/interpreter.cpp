// The interpreter: one instruction a step, runs up to the next instruction that leaves something
// for the game screen to wait for, and the forward scan to a case marker after a choice.
//
// Every instruction is decoded from its shape (operand_shapes.h) before its handler runs, in both
// modes, so that a scan consumes exactly what execution would. Reads are bounded by the end of the
// code (the label table): an instruction that would read past it is the end of the code.
#include <climits>
#include <string>

#include "core/scene.h"
#include "core/settings.h"
#include "scenario/compile_texts.h"
#include "scenario/game_state.h"
#include "scenario/interpreter_host.h"
#include "scenario/operand_shapes.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"

namespace {

using sce_text::kGosubLimit;

constexpr u8 kLocalKind = '=';
constexpr u8 kSystemKind = '>';
constexpr u8 kCgKind = 'A';
constexpr u8 kRecollectionKind = 'B';
constexpr u8 kStringVarKind = 'C';

constexpr u32 kLocalFlags = GameState::kLocalFlagCount;
constexpr u32 kCgFlags = SettingsBlock::kCgCount;
constexpr u32 kRecollectionFlags = SettingsBlock::kSceneCount;
constexpr u32 kMessages = SettingsBlock::kMessageCount;
constexpr int kProgramSeconds = 3;  // the music fades over 3 s when the game leaves for the title
constexpr u32 kFlagMirrorFrom = 100;  // FlagSet of a flag from here up also sets the system flag
constexpr int kCtrlCode = 17;
constexpr int kSceneRecollection = 5;

// The host before the program installs its own: nothing happens and every question answers 0.
class QuietInterpreterHost : public InterpreterHost {
 public:
  void set_scene_mode(int) override {}
  int current_scene_mode() override { return 0; }
  void set_scene(int) override {}
  void set_ending_mode(int) override {}
  void reset_current_scene() override {}
  void fade_out_bgm(int) override {}
  void consume_input() override {}
  int input_code() override { return 0; }
  u32 now_ms() override { return 0; }
  int random() override { return 0; }
  void start_wait(u32) override {}
  void message_box(const char*) override {}
  void forget_wait_cursor() override {}
  void save_settings() override {}
  void flag_changed(int, int) override {}
  void show_source_line(int, const char*) override {}
  void message_line(u8, const char*, const char*, const char*) override {}
  void open_select(int, const char* const*) override {}
  void command(u8, const Operands&, int) override {}
};

InterpreterHost& quiet_interpreter_host() {
  static QuietInterpreterHost host;
  return host;
}

bool names_flag(u8 kind) { return kind == kLocalKind || kind == kSystemKind; }

// The table a flag operand addresses: '>' the system flags, every other kind the local flags.
// A value operand ('v') names a flag only with '=' or '>'; else it holds an immediate and no flag
// (false).
bool flag_operand(const Operand& o, u8* kind) {
  if (o.letter == 'v' && !names_flag(o.kind)) return false;
  *kind = o.kind == kSystemKind ? kSystemKind : kLocalKind;
  return true;
}

// Condition i (0 equal, 1 not equal, 2 less, 3 greater, 4 less or equal, 5 greater or equal).
bool holds(int i, i32 a, i32 b) {
  switch (i) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a > b;
    case 4: return a <= b;
    default: return a >= b;
  }
}

// The six operations in opcode order; false leaves f unchanged (a divisor of 0, and the quotient
// that does not fit).
bool apply(int i, i32 f, i32 v, i32* out) {
  u32 uf = static_cast<u32>(f), uv = static_cast<u32>(v);
  switch (i) {
    case 0: *out = static_cast<i32>(uf + uv); return true;
    case 1: *out = static_cast<i32>(uf - uv); return true;
    case 2: *out = static_cast<i32>(uf * uv); return true;
    case 3:
      if (v == 0 || (f == INT_MIN && v == -1)) return false;
      *out = f / v;
      return true;
    case 4:
      if (v == 0) return false;
      *out = v == -1 ? 0 : f % v;
      return true;
    default: *out = v; return true;
  }
}

// Copies src behind the len bytes of a string variable, at most 100 bytes in all and never
// ending on the first byte of a two-byte character; always terminated.
void copy_into_var(char* var, u32 len, const char* src) {
  constexpr u32 kRoom = GameState::kStringVarSize - 1;
  u32 n = len;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(src); *p && n < kRoom;) {
    bool lead = (*p >= 0x81 && *p <= 0x9F) || *p >= 0xE0;
    if (lead) {
      if (!p[1] || n + 2 > kRoom) break;
      var[n++] = static_cast<char>(*p++);
    }
    var[n++] = static_cast<char>(*p++);
  }
  var[n] = '\0';
}

u32 var_length(const char* var) {
  u32 n = 0;
  while (n < GameState::kStringVarSize - 1 && var[n]) ++n;
  return n;
}

// atoi's reading: blanks, a sign, digits; saturating.
i32 read_decimal(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  i64 v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) v = static_cast<i64>(INT_MAX) + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<i32>(v);
}

void two_digits(std::string* s, int v) {
  s->push_back(static_cast<char>('0' + (v / 10) % 10));
  s->push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

void Scenario::set_interpreter_host(InterpreterHost* host) {
  interp_host_ = host ? host : &quiet_interpreter_host();
}

u32 Scenario::code_end() const {
  u32 size = code_.buffer_size();
  if (size < compiled::kCodeStart) return 0;
  u32 l = compiled::read_le32(code_.data());
  return l < size ? l : size;
}

const char* Scenario::text_at(u32 index) const {
  return index < texts_.size() ? texts_[index].c_str() : "";
}

i32 Scenario::flag_value(u8 kind, u32 n) {
  switch (kind) {
    case kSystemKind: return n < SettingsBlock::kSystemFlagCount ? g_settings_block.system_flag(static_cast<int>(n)) : 0;
    case kCgKind: return n < kCgFlags ? g_settings_block.cg_seen(static_cast<int>(n)) : 0;
    case kRecollectionKind:
      return n < kRecollectionFlags ? g_settings_block.scene_reached(static_cast<int>(n)) : 0;
    default: return n < kLocalFlags ? g_game_state.local_flags[n] : 0;
  }
}

void Scenario::set_flag_value(u8 kind, u32 n, i32 v) {
  if (kind == kSystemKind) {
    if (n < SettingsBlock::kSystemFlagCount) g_settings_block.set_system_flag(static_cast<int>(n), v);
  } else if (n < kLocalFlags) {
    g_game_state.local_flags[n] = v;
  }
}

int Scenario::check_flag_number_of(u8 kind, u32 n) {
  u32 limit = kind == kCgKind ? kCgFlags : kind == kRecollectionKind ? kRecollectionFlags : kFlagLimit;
  if (n < limit) return 1;
  if (n >= kFlagLimit) return check_flag_number(n);
  std::string line = sce_text::kFlagNumberHead;
  line += std::to_string(n);
  line += sce_text::kFlagNumberTail;
  compile_log(with_line(line));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Operand decoding

bool Scenario::read_bytes_checked(int width, u32* out) {
  *out = 0;
  if (overrun_) return false;
  u32 at = code_.tell();
  u32 end = code_end();
  if (at > end || end - at < static_cast<u32>(width)) {
    overrun_ = true;
    return false;
  }
  const u8* p = code_.data() + at;
  u32 v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
  *out = v;
  code_.seek(at + static_cast<u32>(width));
  return true;
}

int Scenario::decode(const char* letters, Operands* ops) {
  ops->count = 0;
  for (const char* l = letters; *l && ops->count < Operands::kMax; ++l) {
    Operand& o = ops->op[ops->count++];
    o.letter = *l;
    o.kind = 0;
    o.value = 0;
    u32 kind = 0;
    switch (*l) {
      case 'b': read_bytes_checked(1, &o.value); break;
      case 'w': case 'V': read_bytes_checked(2, &o.value); break;
      case 'v':
        // A flag for '=' and '>', else a 32-bit immediate.
        read_bytes_checked(1, &kind);
        o.kind = static_cast<u8>(kind);
        read_bytes_checked(names_flag(o.kind) ? 2 : 4, &o.value);
        break;
      case 'f': case 'c': case 'p':
        read_bytes_checked(1, &kind);
        o.kind = static_cast<u8>(kind);
        read_bytes_checked(2, &o.value);
        break;
      case 'S':
        read_bytes_checked(1, &kind);
        o.kind = static_cast<u8>(kind);
        read_bytes_checked(o.kind == kStringVarKind ? 2 : 4, &o.value);
        break;
      case 'C': {
        read_bytes_checked(1, &o.value);
        for (u32 i = 0; i < o.value && i < static_cast<u32>(Operands::kMaxChoices); ++i)
          read_bytes_checked(4, &ops->choices[i]);
        break;
      }
      default:  // d, t, i, s, L
        read_bytes_checked(4, &o.value);
        break;
    }
  }
  return overrun_ ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Runs

void Scenario::end_of_code(int mode) {
  // The position rests on the end marker (the last code byte), so that later runs end there too.
  u32 end = code_end();
  code_.seek(end > compiled::kCodeStart ? end - 1 : end);
  // As Program 0: back to the title.
  interp_host_->fade_out_bgm(kProgramSeconds);
  interp_host_->reset_current_scene();
  interp_host_->consume_input();
  interp_host_->set_scene(scene_index::kTitle);
  last_opcode_ = 0xF0;
  if (mode == 1) case_found_ = true;
}

int Scenario::jump(u32 offset) {
  // A target outside the code rests on the end marker: the next step ends the code there.
  u32 end = code_end();
  if ((offset < compiled::kCodeStart || offset >= end) && end > compiled::kCodeStart) offset = end - 1;
  code_.seek(offset);
  return 1;
}

// Clearing the character layers is the scene layers' part, which the program does not hold yet.
int Scenario::restart() {
  code_.seek(compiled::kCodeStart);
  return 1;
}

int Scenario::run(int) {
  bool restarted = false;
  for (;;) {
    restart_pending_ = false;
    u8 r = step(0);
    if (restart_pending_) {
      // Program 1 starts the scenario again within this run. A second restart before anything
      // yielded would go round for ever: the run ends there, with nothing new to wait for.
      if (restarted) return 1;
      restarted = true;
      continue;
    }
    if (r >= kYieldLimit || r == kSleepOpcode) return 1;
  }
}

int Scenario::run_to_case(u32 n) {
  case_id_ = n;
  case_found_ = false;
  // The scan only walks forward (nothing jumps), so it reaches the case or the end of the code.
  while (!case_found_) step(1);
  return 1;
}

void Scenario::mark_message_read(u32 n) {
  if (n >= kMessages) return;
  int i = static_cast<int>(n);
  u8 mark = g_settings_block.message_read(i);
  if (mark & 1) {
    unread_stop_ = 0;
    return;
  }
  unread_stop_ = g_settings_block.skip_unread() == 0 ? 1 : 0;
  g_settings_block.set_message_read(i, static_cast<u8>(mark | 1));
}

void Scenario::debug_refresh() {
  const u32 at = code_.tell();
  size_t limit = line_records_.size();
  if (limit > static_cast<size_t>(kMaxDebugLines)) limit = kMaxDebugLines;
  const LineMapRecord* found = nullptr;
  for (size_t i = 0; i < limit && line_records_[i].offset != 0; ++i) {
    if (line_records_[i].offset == at) {
      found = &line_records_[i];
      break;
    }
  }
  if (!found) return;
  // Lines L - 11 .. L + 14: the current line stands in the twelfth field.
  for (int i = 0; i < kSourceLineFields; ++i) {
    i64 l = static_cast<i64>(found->line) - 11 + i;
    if (l < 0 || l >= kMaxDebugLines) continue;
    const char* text = " ";
    if (l < static_cast<i64>(debug_lines_.size()) && !debug_lines_[static_cast<size_t>(l)].empty())
      text = debug_lines_[static_cast<size_t>(l)].c_str();
    interp_host_->show_source_line(kFirstSourceLineControl + i, text);
  }
}

// ---------------------------------------------------------------------------------------------
// Control flow

void Scenario::do_gosub(u32 target) {
  GameState& gs = g_game_state;
  if (gs.call_depth < kCallDepth) {
    gs.return_stack[gs.call_depth] = code_.tell();
    ++gs.call_depth;
  } else {
    // No room: nothing is stored and the depth stays, so the stored levels still return.
    interp_host_->message_box(kGosubLimit);
  }
  jump(target);
}

void Scenario::do_return() {
  GameState& gs = g_game_state;
  if (gs.call_depth >= 1 && gs.call_depth <= kCallDepth) {
    --gs.call_depth;
    jump(gs.return_stack[gs.call_depth]);
  } else {
    interp_host_->message_box(kGosubLimit);
  }
}

// ---------------------------------------------------------------------------------------------
// Flags and variables

void Scenario::flag_arith(u8 opcode, const Operands& ops) {
  const Operand& f = ops.op[0];
  u8 kind;
  if (!flag_operand(f, &kind) || !check_flag_number(f.value)) return;
  i32 old = flag_value(kind, f.value);
  i32 v = static_cast<i32>(ops.op[1].value);
  i32 result = old;
  if (opcode == 0x22) {
    i64 lo = static_cast<i32>(ops.op[1].value);
    i64 span = static_cast<i64>(static_cast<i32>(ops.op[2].value)) - lo;
    if (span < 1) span = 1;
    result = static_cast<i32>(static_cast<u32>(lo + interp_host_->random() % (span + 1)));
  } else if (!apply(opcode - 0x19, old, v, &result)) {
    return;
  }
  set_flag_value(kind, f.value, result);
  if (opcode == 0x1E && f.value >= kFlagMirrorFrom) {
    // A "global" flag: the system flag of the same number follows, and the number is logged once.
    g_settings_block.set_system_flag(static_cast<int>(f.value), result);
    GameState& gs = g_game_state;
    i32 count = gs.system_flag_log_count;
    if (count < 0 || count > GameState::kFlagLogSize) count = gs.system_flag_log_count = 0;
    bool logged = false;
    for (i32 i = 0; i < count; ++i)
      if (gs.system_flag_log[i] == static_cast<i32>(f.value)) logged = true;
    if (!logged && count < GameState::kFlagLogSize) {
      gs.system_flag_log[count] = static_cast<i32>(f.value);
      gs.system_flag_log_count = count + 1;
    }
  }
  if (debug_mode_ == 1) interp_host_->flag_changed(kind, static_cast<int>(f.value));
  if (kind == kSystemKind) interp_host_->save_settings();
}

void Scenario::flag_to_flag(u8 opcode, const Operands& ops) {
  const Operand& a = ops.op[0];
  const Operand& b = ops.op[opcode == 0x36 ? 2 : 1];
  u8 ka, kb;
  if (!flag_operand(a, &ka) || !check_flag_number(a.value)) return;
  bool b_flag = flag_operand(b, &kb);
  if (b_flag && !check_flag_number(b.value)) return;
  i32 bv = b_flag ? flag_value(kb, b.value) : static_cast<i32>(b.value);
  i32 result = flag_value(ka, a.value);
  if (opcode == 0x36) {
    i64 lo = static_cast<i32>(ops.op[1].value);
    i64 span = static_cast<i64>(bv) - lo;
    if (span < 1) span = 1;
    result = static_cast<i32>(static_cast<u32>(lo + interp_host_->random() % span));
  } else if (!apply(opcode - 0x30, result, bv, &result)) {
    return;
  }
  set_flag_value(ka, a.value, result);
  if (debug_mode_ == 1) interp_host_->flag_changed(ka, static_cast<int>(a.value));
  if (ka == kSystemKind) interp_host_->save_settings();
}

const char* Scenario::resolve_string_arg(const char* text) const {
  if (!text) return "";
  if (text[0] != '@' || (text[1] != 's' && text[1] != '{')) return text;
  i32 n;
  if (text[1] == 's') {
    n = read_decimal(text + 2);
  } else {
    std::string name;
    for (const char* p = text + 2; *p && *p != '}'; ++p) name.push_back(*p);
    const char* value = resolve_alias(name.c_str());
    n = value && value[0] ? read_decimal(value + 1) : -1;
  }
  if (n < 0 || n >= GameState::kStringVarCount) return "";
  return g_game_state.string_vars[n];
}

void Scenario::string_op(u8 opcode, const Operands& ops) {
  u32 n = ops.op[0].value;
  if (n >= static_cast<u32>(GameState::kStringVarCount)) return;
  char* var = g_game_state.string_vars[n];
  if (opcode == 0x1F) {
    copy_into_var(var, 0, text_at(ops.op[1].value));
  } else if (opcode == 0x21) {
    copy_into_var(var, var_length(var), text_at(ops.op[1].value));
  } else {
    u32 m = ops.op[1].value;
    if (m >= static_cast<u32>(GameState::kStringVarCount)) return;
    // A copy first: appending a variable to itself reads what is being written.
    char other[GameState::kStringVarSize];
    copy_into_var(other, 0, g_game_state.string_vars[m]);
    copy_into_var(var, var_length(var), other);
  }
}

void Scenario::save_caption(u8 opcode, const Operands& ops) {
  u32 n = ops.op[0].value, s = ops.op[1].value;
  if (n >= static_cast<u32>(GameState::kStringVarCount) || s >= static_cast<u32>(SaveData::kSlotCount))
    return;
  const GameState& slot = g_save_data.slots[s];
  char* var = g_game_state.string_vars[n];
  if (opcode == 0x9B) {
    std::string d;
    int y = slot.save_year;
    d.push_back(static_cast<char>('0' + (y / 1000) % 10));
    d.push_back(static_cast<char>('0' + (y / 100) % 10));
    two_digits(&d, y % 100);
    d += '/';
    two_digits(&d, slot.save_month);
    d += '/';
    two_digits(&d, slot.save_day);
    d += ' ';
    two_digits(&d, slot.save_hour);
    d += ':';
    two_digits(&d, slot.save_minute);
    copy_into_var(var, 0, d.c_str());
  } else {
    char field[GameState::kTitleSize];
    const char* src = opcode == 0x9C ? slot.save_title : slot.save_memo;
    u32 size = opcode == 0x9C ? GameState::kTitleSize : GameState::kMemoSize;
    u32 i = 0;
    for (; i + 1 < size && src[i]; ++i) field[i] = src[i];
    field[i] = '\0';
    copy_into_var(var, 0, field);
  }
}

void Scenario::record_scene(u8 opcode, const Operands& ops, u32 behind) {
  u32 e = ops.op[0].value;
  if (e < kRecollectionFlags && g_settings_block.scene_reached(static_cast<int>(e)) == 0) {
    int scene = static_cast<int>(e);
    GameState& gs = g_game_state;
    g_settings_block.set_scene_reached(scene, 1);
    g_settings_block.set_scene_bgm(scene, gs.bgm_track);
    g_settings_block.set_scene_start(scene, behind);
    char name[GameState::kNameSize];
    u32 i = 0;
    for (; i + 1 < sizeof name && gs.background_name[i]; ++i) name[i] = gs.background_name[i];
    name[i] = '\0';
    g_settings_block.set_scene_background(scene, name);
    interp_host_->save_settings();
  }
  if (opcode == 0x03 && replay_mode_ == 0 && g_game_state.call_depth > 0) do_return();
}

// ---------------------------------------------------------------------------------------------
// The step

u8 Scenario::step(int mode) {
  struct InterpretingScope {
    explicit InterpretingScope(bool* f) : flag(f), was(*f) { *f = true; }
    ~InterpretingScope() { *flag = was; }
    bool* flag;
    bool was;
  } interpreting(&interpreting_);
  GameState& gs = g_game_state;
  const bool scan = mode == 1;
  gs.trainer_pending = 0;
  const u32 at = code_.tell();
  gs.op_position = at;
  interp_host_->forget_wait_cursor();

  const u32 end = code_end();
  if (at < compiled::kCodeStart || at >= end) {
    end_of_code(mode);
    return scan ? kCaseFound : 0xF0;
  }
  const u8 op = code_.data()[at];
  code_.seek(at + 1);
  if (debug_mode_ == 1) debug_refresh();
  if (op == compiled::kEndMarker) {
    end_of_code(mode);
    return scan ? kCaseFound : 0xF0;
  }

  const char* shape = shapes::shape_of(op);
  if (!shape) {
    last_opcode_ = op;
    return op;
  }
  overrun_ = false;
  Operands ops;
  if (!decode(shape, &ops)) {
    end_of_code(mode);
    return scan ? kCaseFound : 0xF0;
  }
  const u32 behind = code_.tell();

  switch (op) {
    case 0x02:
    case 0x03:
      if (!scan) record_scene(op, ops, behind);
      break;
    case 0x04:
      if (!scan && replay_mode_ == 1) {
        interp_host_->set_scene(kSceneRecollection);
        return kYieldLimit;
      }
      break;
    case 0x0B:
      if (!scan) jump(ops.op[0].value);
      break;
    case 0x0C:
      if (!scan) do_gosub(ops.op[0].value);
      break;
    case 0x0D:
      if (!scan) do_return();
      break;
    case 0x0E:
      interp_host_->set_scene_mode(game_mode::kNormal);
      break;
    case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x22:
      if (!scan) flag_arith(op, ops);
      break;
    case 0x1F: case 0x20: case 0x21:
      if (!scan) string_op(op, ops);
      break;
    case 0x23:
      if (!scan && replay_mode_ == 0 && ops.op[0].value < kCgFlags) {
        g_settings_block.set_cg_seen(static_cast<int>(ops.op[0].value), 1);
        interp_host_->save_settings();
      }
      break;
    case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29:
    case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F: {
      if (scan) break;
      const Operand& f = ops.op[0];
      u8 kind = f.kind;
      if (kind != kSystemKind && kind != kLocalKind && kind != kCgKind) kind = kRecollectionKind;
      if (!check_flag_number_of(kind, f.value)) break;
      int cond = (op - 0x24) % 6;
      if (!holds(cond, flag_value(kind, f.value), static_cast<i32>(ops.op[1].value))) break;
      if (op < 0x2A)
        jump(ops.op[2].value);
      else
        do_gosub(ops.op[2].value);
      break;
    }
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36:
      if (!scan) flag_to_flag(op, ops);
      break;
    case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: {
      if (scan) break;
      const Operand& a = ops.op[0];
      const Operand& b = ops.op[1];
      u8 ka = a.kind == kSystemKind ? kSystemKind : kLocalKind;
      u8 kb = b.kind == kSystemKind ? kSystemKind : kLocalKind;
      if (!check_flag_number(a.value) || !check_flag_number(b.value)) break;
      if (holds(op - 0x37, flag_value(ka, a.value), flag_value(kb, b.value))) jump(ops.op[2].value);
      break;
    }
    case 0x3F:
      if (!scan) add_alias(text_at(ops.op[0].value), text_at(ops.op[1].value));
      break;
    case 0x52:  // EffectScroll: no effect of its own
      break;
    case 0x64:
      if (!scan) interp_host_->start_wait(interp_host_->now_ms() + ops.op[0].value);
      break;
    case 0x6C: case 0x6D: case 0x6E:
      interp_host_->command(op, ops, mode);
      break;
    case 0x6F:
      if (!scan) {
        interp_host_->command(op, ops, 0);
        interp_host_->set_scene_mode(game_mode::kCutMovie);
      }
      break;
    case 0x7B: case 0x9E: case 0x9F: {
      if (scan) break;
      const Operand& f = ops.op[0];
      u8 kind;
      if (!flag_operand(f, &kind) || !check_flag_number(f.value)) break;
      i32 v;
      if (op == 0x7B)
        v = static_cast<i32>(interp_host_->now_ms());
      else if (op == 0x9E)
        v = interp_host_->current_scene_mode() == game_mode::kSkip ? 1 : 0;
      else
        v = interp_host_->input_code() == kCtrlCode ? 1 : 0;
      set_flag_value(kind, f.value, v);
      if (debug_mode_ == 1) interp_host_->flag_changed(kind, static_cast<int>(f.value));
      if (kind == kSystemKind) interp_host_->save_settings();
      break;
    }
    case 0x82:
      if (!scan) interp_host_->command(0x49, ops, 0);
      break;
    case 0x83:
      if (!scan) {
        // The classic CgMid: slot, x, image (the script form's second number has no place there).
        Operands classic;
        classic.count = 3;
        classic.op[0] = ops.op[0];
        classic.op[1] = ops.op[1];
        classic.op[2] = ops.op[3];
        interp_host_->command(0x48, classic, 0);
      }
      break;
    case 0x9B: case 0x9C: case 0x9D:
      if (!scan) save_caption(op, ops);
      break;
    case 0xB4: case 0xC8:
      if (!scan) {
        gs.resume_position = at;
        gs.op_position = 0;
        int count = static_cast<int>(ops.op[0].value);
        const char* texts[Operands::kMaxChoices];
        for (int i = 0; i < count; ++i) texts[i] = resolve_string_arg(text_at(ops.choices[i]));
        interp_host_->open_select(count, texts);
      }
      break;
    case 0xB5:
      // While scanning, Trainer would hand the game to a scene that holds no screen: it only
      // consumes its byte there.
      if (!scan) {
        gs.trainer_pending = 1;
        interp_host_->set_scene_mode(game_mode::kTrainer);
      }
      return kYieldLimit;
    case 0xB6:
      if (!scan) {
        gs.local_flags[0] = -1;
        interp_host_->set_scene_mode(game_mode::kEventWait);
      }
      break;
    case 0xB7:
      interp_host_->set_scene_mode(game_mode::kKeyWaitMovie);
      break;
    case 0xB8:
      interp_host_->set_scene_mode(game_mode::kKeyWait);
      break;
    case 0xC9:
      if (scan && ops.op[0].value == case_id_) {
        case_found_ = true;
        return kCaseFound;
      }
      break;
    case 0xE6: case 0xE7: case 0xE8: case 0xE9: {
      gs.resume_position = at;
      int i = 0;
      const char* voice = (op == 0xE6 || op == 0xE8) ? text_at(ops.op[i++].value) : nullptr;
      const char* name = (op == 0xE6 || op == 0xE7) ? text_at(ops.op[i++].value) : nullptr;
      const char* text = text_at(ops.op[i++].value);
      mark_message_read(ops.op[i].value);
      if (!scan) interp_host_->message_line(op, voice, name, text);
      break;
    }
    case 0xF0:
      if (scan) break;
      switch (ops.op[0].value) {
        case 0:
          interp_host_->fade_out_bgm(kProgramSeconds);
          interp_host_->reset_current_scene();
          interp_host_->consume_input();
          interp_host_->set_scene(scene_index::kTitle);
          break;
        case 1:
          restart();
          restart_pending_ = true;
          break;
        case 2: interp_host_->set_scene(scene_index::kQuit); break;
        case 3:
        case 4:
          interp_host_->set_scene(scene_index::kEnding);
          interp_host_->set_ending_mode(ops.op[0].value == 3 ? 0 : 1);
          break;
        default: break;
      }
      break;
    default:
      if (!scan) interp_host_->command(op, ops, 0);
      break;
  }
  last_opcode_ = op;
  return op;
}
