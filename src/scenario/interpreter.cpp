// The interpreter: one instruction a step, runs up to the next instruction that leaves something
// for the game screen to wait for, and the forward scan to a case marker after a choice.
//
// Every instruction is decoded from its shape (operand_shapes.h) before its handler runs, in both
// modes, so that a scan consumes exactly what execution would. Reads are bounded by the end of the
// code (the label table): an instruction that would read past it is the end of the code.
#include <array>
#include <climits>
#include <initializer_list>
#include <string>

#include "core/scene.h"
#include "core/settings.h"
#include "core/system_texts.h"
#include "scenario/compile_texts.h"
#include "scenario/game_state.h"
#include "scenario/interpreter_host.h"
#include "scenario/opcodes.h"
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
constexpr int kProgramSeconds = 3;    // the music fades over 3 s when the game leaves for the title
constexpr u32 kFlagMirrorFrom = 100;  // FlagSet of a flag from here up also sets the system flag
constexpr int kCtrlCode = 17;
// Where Scenario::restart puts character slots 0..9.
constexpr int kRestartSlotX[10] = {200, 400, 600, 200, 400, 200, 400, 600, 200, 400};
constexpr int kRestartSlotY = 300;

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

const char* Scenario::text_at(u32 index) const { return index < texts_.size() ? texts_[index].c_str() : ""; }

i32 Scenario::flag_value(u8 kind, u32 n) {
  switch (kind) {
    case kSystemKind:
      return n < SettingsBlock::kSystemFlagCount ? g_settings_block.system_flag(static_cast<int>(n)) : 0;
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
      case 'w':
      case 'V': read_bytes_checked(2, &o.value); break;
      case 'v':
        // A flag for '=' and '>', else a 32-bit immediate.
        read_bytes_checked(1, &kind);
        o.kind = static_cast<u8>(kind);
        read_bytes_checked(names_flag(o.kind) ? 2 : 4, &o.value);
        break;
      case 'f':
      case 'c':
      case 'p':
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
  last_opcode_ = byte_of(Op::kProgram);
  if (mode == 1) case_found_ = true;
}

int Scenario::jump(u32 offset) {
  // A target outside the code rests on the end marker: the next step ends the code there.
  u32 end = code_end();
  if ((offset < compiled::kCodeStart || offset >= end) && end > compiled::kCodeStart) offset = end - 1;
  code_.seek(offset);
  return 1;
}

int Scenario::restart() {
  clear_character_slots();
  for (int n = 0; n < 10; ++n) {
    character_slots[n].left_x = kRestartSlotX[n];
    character_slots[n].top_y = kRestartSlotY;
  }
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
    if (r >= kYieldLimit || r == kSleepOpcode) {
      // The restarted part of the run belongs to the Program step, which completes last.
      if (restarted) last_opcode_ = byte_of(Op::kProgram);
      return 1;
    }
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

void Scenario::flag_arith(Op opcode, const Operands& ops) {
  const Operand& f = ops.op[0];
  u8 kind;
  if (!flag_operand(f, &kind) || !check_flag_number(f.value)) return;
  i32 old = flag_value(kind, f.value);
  i32 v = static_cast<i32>(ops.op[1].value);
  i32 result = old;
  if (opcode == Op::kFlagRand) {
    i64 lo = static_cast<i32>(ops.op[1].value);
    i64 span = static_cast<i64>(static_cast<i32>(ops.op[2].value)) - lo;
    if (span < 1) span = 1;
    result = static_cast<i32>(static_cast<u32>(lo + interp_host_->random() % (span + 1)));
  } else if (!apply(byte_of(opcode) - byte_of(Op::kFlagAdd), old, v, &result)) {
    return;
  }
  set_flag_value(kind, f.value, result);
  if (opcode == Op::kFlagSet && f.value >= kFlagMirrorFrom) {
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

void Scenario::flag_to_flag(Op opcode, const Operands& ops) {
  const Operand& a = ops.op[0];
  const Operand& b = ops.op[opcode == Op::kF2FRand ? 2 : 1];
  u8 ka, kb;
  if (!flag_operand(a, &ka) || !check_flag_number(a.value)) return;
  bool b_flag = flag_operand(b, &kb);
  if (b_flag && !check_flag_number(b.value)) return;
  i32 bv = b_flag ? flag_value(kb, b.value) : static_cast<i32>(b.value);
  i32 result = flag_value(ka, a.value);
  if (opcode == Op::kF2FRand) {
    i64 lo = static_cast<i32>(ops.op[1].value);
    i64 span = static_cast<i64>(bv) - lo;
    if (span < 1) span = 1;
    result = static_cast<i32>(static_cast<u32>(lo + interp_host_->random() % span));
  } else if (!apply(byte_of(opcode) - byte_of(Op::kF2FAdd), result, bv, &result)) {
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

void Scenario::string_op(Op opcode, const Operands& ops) {
  u32 n = ops.op[0].value;
  if (n >= static_cast<u32>(GameState::kStringVarCount)) return;
  char* var = g_game_state.string_vars[n];
  if (opcode == Op::kStringSet) {
    copy_into_var(var, 0, text_at(ops.op[1].value));
  } else if (opcode == Op::kS2TextConnect) {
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

void Scenario::save_caption(Op opcode, const Operands& ops) {
  u32 n = ops.op[0].value, s = ops.op[1].value;
  if (n >= static_cast<u32>(GameState::kStringVarCount) || s >= static_cast<u32>(SaveData::kSlotCount))
    return;
  const GameState& slot = g_save_data.slots[s];
  char* var = g_game_state.string_vars[n];
  if (opcode == Op::kSaveGetDate) {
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
    const char* src = opcode == Op::kSaveGetTitle ? slot.save_title : slot.save_memo;
    u32 size = opcode == Op::kSaveGetTitle ? GameState::kTitleSize : GameState::kMemoSize;
    u32 i = 0;
    for (; i + 1 < size && src[i]; ++i) field[i] = src[i];
    field[i] = '\0';
    copy_into_var(var, 0, field);
  }
}

void Scenario::record_scene(Op opcode, const Operands& ops, u32 behind) {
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
  if (opcode == Op::kVideoStartAnime && replay_mode_ == 0 && g_game_state.call_depth > 0) do_return();
}

// ---------------------------------------------------------------------------------------------
// The step

u8 Scenario::step(int mode) {
  // What the interpreter writes to compile.log goes through the run-time limit.
  struct RunTimeScope {
    explicit RunTimeScope(CompileLog* l) : log(l), was(l->run_time()) { l->set_run_time(true); }
    ~RunTimeScope() { log->set_run_time(was); }
    CompileLog* log;
    bool was;
  } run_time(&log_);
  GameState& gs = g_game_state;
  const bool scan = mode == 1;
  gs.trainer_pending = 0;
  const u32 at = code_.tell();
  gs.op_position = at;
  interp_host_->forget_wait_cursor();

  const u32 end = code_end();
  if (at < compiled::kCodeStart || at >= end) return end_of_code_result(mode);
  const u8 op = code_.data()[at];
  code_.seek(at + 1);
  if (debug_mode_ == 1) debug_refresh();
  if (op == byte_of(Op::kEndMarker)) return end_of_code_result(mode);

  const char* shape = shapes::shape_of(op);
  if (!shape) {
    last_opcode_ = op;
    return op;
  }
  overrun_ = false;
  Operands ops;
  if (!decode(shape, &ops)) return end_of_code_result(mode);

  const Step step{static_cast<Op>(op), ops, at, code_.tell(), mode, scan};
  const int result = dispatch(step);
  if (result != kGoOn) return static_cast<u8>(result);
  last_opcode_ = op;
  return op;
}

u8 Scenario::end_of_code_result(int mode) {
  end_of_code(mode);
  return mode == 1 ? kCaseFound : byte_of(Op::kProgram);
}

namespace {

// The families of instructions that Scenario::dispatch hands to one handler each; kOther goes to
// the host as it stands.
enum class Family : u8 {
  kOther,
  kVideo,
  kFlow,
  kFlags,
  kCondition,
  kWait,
  kNoEffect,
  kPicture,
  kText,
  kEvent,
  kSave,
  kFont,
  kHostForm
};

constexpr std::array<Family, 256> make_families() {
  std::array<Family, 256> t{};
  auto set = [&t](Family f, std::initializer_list<Op> ops) {
    for (Op o : ops) t[byte_of(o)] = f;
  };
  set(Family::kVideo, {Op::kVideoStart, Op::kVideoStartAnime, Op::kVideoEnd});
  set(Family::kFlow, {Op::kGoto, Op::kGosub, Op::kReturn, Op::kSkipStop, Op::kProgram});
  set(Family::kFlags,
      {Op::kFlagAdd, Op::kFlagSub,      Op::kFlagMul,     Op::kFlagDiv,      Op::kFlagExc,
       Op::kFlagSet, Op::kFlagRand,     Op::kStringSet,   Op::kS2SConnect,   Op::kS2TextConnect,
       Op::kFlagCg,  Op::kRunTimeAlias, Op::kF2FAdd,      Op::kF2FSub,       Op::kF2FMul,
       Op::kF2FDiv,  Op::kF2FExc,       Op::kF2FSet,      Op::kF2FRand,      Op::kTimeGet,
       Op::kSkipGet, Op::kCtrlGet,      Op::kSaveGetDate, Op::kSaveGetTitle, Op::kSaveGetMemo});
  set(Family::kCondition,
      {Op::kFlagCheckEq, Op::kFlagCheckNe, Op::kFlagCheckLt, Op::kFlagCheckGt, Op::kFlagCheckLe,
       Op::kFlagCheckGe, Op::kFlagCheckGosubEq, Op::kFlagCheckGosubNe, Op::kFlagCheckGosubLt,
       Op::kFlagCheckGosubGt, Op::kFlagCheckGosubLe, Op::kFlagCheckGosubGe, Op::kF2FCheckEq, Op::kF2FCheckNe,
       Op::kF2FCheckLt, Op::kF2FCheckGt, Op::kF2FCheckLe, Op::kF2FCheckGe});
  set(Family::kWait, {Op::kSleep, Op::kTrainer, Op::kEventStart, Op::kKeyWaitMovie, Op::kKeyWait,
                      Op::kSelectTwin, Op::kSelectPrint, Op::kCaseMarker, Op::kMessageVoiceName,
                      Op::kMessageName, Op::kMessageVoice, Op::kMessage});
  set(Family::kNoEffect, {Op::kEffectScroll});
  set(Family::kPicture, {Op::kCgFull,          Op::kCgFullClear,      Op::kCgMid,
                         Op::kCgMidAuto,       Op::kCgMidMove,        Op::kCgMidXY,
                         Op::kCgMidClear,      Op::kEffect,           Op::kCModeFlash,
                         Op::kEffectFlash,     Op::kEffectShake,      Op::kEffectPattern,
                         Op::kEffectEnv,       Op::kEffectEnvStop,    Op::kEffectEnvStopNoCreate,
                         Op::kColorFill,       Op::kColorMode,        Op::kEffectEnvLoadAlpha,
                         Op::kAnimeFullOn,     Op::kAnimeFullOff,     Op::kAnimeMepachiOn,
                         Op::kAnimeMepachiOff, Op::kAnimeKutiOn,      Op::kAnimeKutiOff,
                         Op::kSetMepachiTime,  Op::kCgLoad,           Op::kCgDrawInit,
                         Op::kCgInitRect,      Op::kCgDraw,           Op::kCgShow,
                         Op::kCgDrawKey,       Op::kCgDrawColorDodge, Op::kCgDrawBlendPattern,
                         Op::kMessageWindowSet});
  set(Family::kText, {Op::kTextInit, Op::kTextOutSet, Op::kTextOut, Op::kTextOutDefault, Op::kTextDraw,
                      Op::kTextDrawDefault, Op::kTextDrawFlag});
  set(Family::kEvent, {Op::kEventInit, Op::kEventSet});
  set(Family::kSave, {Op::kSaveStatus, Op::kAutoSave});
  set(Family::kFont, {Op::kFontChange, Op::kFontSetName, Op::kFontReset});
  set(Family::kHostForm, {Op::kPlayCutMovie, Op::kScriptCgMidAuto, Op::kScriptCgMid});
  return t;
}

constexpr std::array<Family, 256> kFamilies = make_families();

}  // namespace

// One handler per family of instructions; each answers kGoOn or the byte that ends the step at
// once.
int Scenario::dispatch(const Step& s) {
  switch (kFamilies[byte_of(s.op)]) {
    case Family::kVideo: return run_video(s);
    case Family::kFlow: return run_flow(s);
    case Family::kFlags: return run_flags(s);
    case Family::kCondition: return run_condition(s);
    case Family::kWait: return run_wait(s);
    case Family::kNoEffect: return kGoOn;  // EffectScroll has no effect of its own
    case Family::kPicture:
      if (!s.scan) run_picture(s);
      return kGoOn;
    case Family::kText:
      if (!s.scan) run_text_command(s);
      return kGoOn;
    case Family::kEvent:
      if (!s.scan) run_event_command(s);
      return kGoOn;
    case Family::kSave:
      if (!s.scan) run_save_command(s);
      return kGoOn;
    case Family::kFont:
      interp_host_->command(byte_of(s.op), s.ops, s.mode);  // in scan mode too
      return kGoOn;
    case Family::kHostForm: return run_host_forms(s);
    case Family::kOther: break;
  }
  if (!s.scan) interp_host_->command(byte_of(s.op), s.ops, 0);
  return kGoOn;
}

int Scenario::run_video(const Step& s) {
  if (s.scan) return kGoOn;
  if (s.op != Op::kVideoEnd) {
    record_scene(s.op, s.ops, s.behind);
  } else if (replay_mode_ == 1) {
    interp_host_->set_scene(scene_index::kMemory);
    return kYieldLimit;
  }
  return kGoOn;
}

int Scenario::run_flow(const Step& s) {
  if (s.op == Op::kSkipStop) {
    interp_host_->set_scene_mode(game_mode::kNormal);  // in scan mode too
    return kGoOn;
  }
  if (s.scan) return kGoOn;
  switch (s.op) {
    case Op::kGoto: jump(s.ops.op[0].value); break;
    case Op::kGosub: do_gosub(s.ops.op[0].value); break;
    case Op::kReturn: do_return(); break;
    default: run_program(s.ops.op[0].value); break;
  }
  return kGoOn;
}

void Scenario::run_program(u32 kind) {
  switch (kind) {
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
      interp_host_->set_ending_mode(kind == 3 ? 0 : 1);
      break;
    default: break;
  }
}

int Scenario::run_flags(const Step& s) {
  if (s.scan) return kGoOn;
  switch (s.op) {
    case Op::kStringSet:
    case Op::kS2SConnect:
    case Op::kS2TextConnect: string_op(s.op, s.ops); break;
    case Op::kFlagCg:
      if (replay_mode_ == 0 && s.ops.op[0].value < kCgFlags) {
        g_settings_block.set_cg_seen(static_cast<int>(s.ops.op[0].value), 1);
        interp_host_->save_settings();
      }
      break;
    case Op::kRunTimeAlias: add_alias(text_at(s.ops.op[0].value), text_at(s.ops.op[1].value)); break;
    case Op::kF2FAdd:
    case Op::kF2FSub:
    case Op::kF2FMul:
    case Op::kF2FDiv:
    case Op::kF2FExc:
    case Op::kF2FSet:
    case Op::kF2FRand: flag_to_flag(s.op, s.ops); break;
    case Op::kTimeGet:
    case Op::kSkipGet:
    case Op::kCtrlGet: store_reading(s.op, s.ops.op[0]); break;
    case Op::kSaveGetDate:
    case Op::kSaveGetTitle:
    case Op::kSaveGetMemo: save_caption(s.op, s.ops); break;
    default: flag_arith(s.op, s.ops); break;
  }
  return kGoOn;
}

// TimeGet, SkipGet and CtrlGet: the clock, the skip mode or the Ctrl key into a flag.
void Scenario::store_reading(Op op, const Operand& f) {
  u8 kind;
  if (!flag_operand(f, &kind) || !check_flag_number(f.value)) return;
  i32 v;
  if (op == Op::kTimeGet)
    v = static_cast<i32>(interp_host_->now_ms());
  else if (op == Op::kSkipGet)
    v = interp_host_->current_scene_mode() == game_mode::kSkip ? 1 : 0;
  else
    v = interp_host_->input_code() == kCtrlCode ? 1 : 0;
  set_flag_value(kind, f.value, v);
  if (debug_mode_ == 1) interp_host_->flag_changed(kind, static_cast<int>(f.value));
  if (kind == kSystemKind) interp_host_->save_settings();
}

// The comparison families: one opcode per operator (= != < > <= >=) from each family's first.
int Scenario::run_condition(const Step& s) {
  if (s.scan) return kGoOn;
  const u8 op = byte_of(s.op);
  if (op >= byte_of(Op::kF2FCheckEq)) {
    const Operand& a = s.ops.op[0];
    const Operand& b = s.ops.op[1];
    const u8 ka = a.kind == kSystemKind ? kSystemKind : kLocalKind;
    const u8 kb = b.kind == kSystemKind ? kSystemKind : kLocalKind;
    if (!check_flag_number(a.value) || !check_flag_number(b.value)) return kGoOn;
    const int cond = op - byte_of(Op::kF2FCheckEq);
    if (holds(cond, flag_value(ka, a.value), flag_value(kb, b.value))) jump(s.ops.op[2].value);
    return kGoOn;
  }
  const Operand& f = s.ops.op[0];
  u8 kind = f.kind;
  if (kind != kSystemKind && kind != kLocalKind && kind != kCgKind) kind = kRecollectionKind;
  if (!check_flag_number_of(kind, f.value)) return kGoOn;
  const int cond = (op - byte_of(Op::kFlagCheckEq)) % 6;
  if (!holds(cond, flag_value(kind, f.value), static_cast<i32>(s.ops.op[1].value))) return kGoOn;
  if (op < byte_of(Op::kFlagCheckGosubEq))
    jump(s.ops.op[2].value);
  else
    do_gosub(s.ops.op[2].value);
  return kGoOn;
}

// The instructions that leave the game screen something to wait for.
int Scenario::run_wait(const Step& s) {
  GameState& gs = g_game_state;
  switch (s.op) {
    case Op::kSleep:
      if (!s.scan) interp_host_->start_wait(interp_host_->now_ms() + s.ops.op[0].value);
      return kGoOn;
    case Op::kTrainer:
      // While scanning, Trainer would hand the game to a scene that holds no screen: it only
      // consumes its byte there.
      if (!s.scan) {
        gs.trainer_pending = 1;
        interp_host_->set_scene_mode(game_mode::kTrainer);
      }
      return kYieldLimit;
    case Op::kEventStart:
      if (!s.scan) {
        gs.local_flags[0] = -1;
        interp_host_->set_scene_mode(game_mode::kEventWait);
      }
      return kGoOn;
    case Op::kKeyWaitMovie: interp_host_->set_scene_mode(game_mode::kKeyWaitMovie); return kGoOn;
    case Op::kKeyWait: interp_host_->set_scene_mode(game_mode::kKeyWait); return kGoOn;
    case Op::kCaseMarker:
      if (s.scan && s.ops.op[0].value == case_id_) {
        case_found_ = true;
        return kCaseFound;
      }
      return kGoOn;
    case Op::kSelectTwin:
    case Op::kSelectPrint:
      if (!s.scan) open_choices(s);
      return kGoOn;
    default: run_message(s); return kGoOn;
  }
}

void Scenario::open_choices(const Step& s) {
  GameState& gs = g_game_state;
  gs.resume_position = s.at;
  gs.op_position = 0;
  const int count = static_cast<int>(s.ops.op[0].value);
  const char* texts[Operands::kMaxChoices];
  for (int i = 0; i < count; ++i) texts[i] = resolve_string_arg(text_at(s.ops.choices[i]));
  // The window frame on the screen under the menu, whose background is a copy of the screen.
  refresh_display(nullptr);
  interp_host_->open_select(count, texts);
}

std::string Scenario::choice_backlog_text(int count, const char* const* texts) {
  std::string s = scene_text::kChoiceHead;
  for (int i = 0; i < count; ++i) {
    s += std::to_string(i + 1);
    s += ". ";
    s += texts[i] ? texts[i] : "";
    s += "@n";
  }
  return s;
}

// A message line: voice and speaker where the opcode has them, then the text and its number.
void Scenario::run_message(const Step& s) {
  g_game_state.resume_position = s.at;
  const bool voiced = s.op == Op::kMessageVoiceName || s.op == Op::kMessageVoice;
  const bool named = s.op == Op::kMessageVoiceName || s.op == Op::kMessageName;
  int i = 0;
  const char* voice = voiced ? text_at(s.ops.op[i++].value) : nullptr;
  const char* name = named ? text_at(s.ops.op[i++].value) : nullptr;
  const char* text = text_at(s.ops.op[i++].value);
  mark_message_read(s.ops.op[i].value);
  if (!s.scan) interp_host_->message_line(byte_of(s.op), voice, name, text);
}

// Instructions the host carries out in another shape, or with a mode change behind them.
int Scenario::run_host_forms(const Step& s) {
  if (s.scan) return kGoOn;
  if (s.op == Op::kPlayCutMovie) {
    interp_host_->command(byte_of(s.op), s.ops, 0);
    interp_host_->set_scene_mode(game_mode::kCutMovie);
  } else if (s.op == Op::kScriptCgMidAuto) {
    run_picture(Step{Op::kCgMidAuto, s.ops, s.at, s.behind, s.mode, s.scan});
  } else {
    // The classic CgMid: slot, x, image (the script form's second number has no place there).
    Operands classic;
    classic.count = 3;
    classic.op[0] = s.ops.op[0];
    classic.op[1] = s.ops.op[1];
    classic.op[2] = s.ops.op[3];
    run_picture(Step{Op::kCgMid, classic, s.at, s.behind, s.mode, s.scan});
  }
  return kGoOn;
}
