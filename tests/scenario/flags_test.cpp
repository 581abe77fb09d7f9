// Flags, string variables and conditions at run time: arithmetic on every kind with its limits,
// comparisons and conditional calls, flag numbers against their tables, random values, string
// variables and their bounds, save captions, the clock, skip and Ctrl flags.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "interp_fixture.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

// One arithmetic instruction with its expected result. It acts on flag 20 of the table that `kind`
// picks, '=' for local flags and '>' for system flags.
struct ArithCase {
  u8 opcode;
  u8 kind;
  i32 before, value, after;
};

TEST_F(InterpTest, FlagArithmetic) {
  // Opcodes 0x19 to 0x1E add, subtract, multiply, divide, take the remainder and set, on signed
  // 32-bit values. 65536 * 65536 is 2^32, whose low 32 bits are 0. INT_MIN / -1 would be
  // 2147483648, one above INT_MAX, so the flag keeps its value, while the remainder of the same
  // pair is 0 and is stored.
  const ArithCase cases[] = {
      {0x19, '=', 5, 3, 8},          {0x19, '>', 5, -7, -2},
      {0x19, '=', INT_MAX, 1, INT_MIN},  // wraps
      {0x1A, '=', 5, 7, -2},         {0x1A, '>', INT_MIN, 1, INT_MAX},
      {0x1B, '=', -4, 6, -24},       {0x1B, '>', 65536, 65536, 0},
      {0x1C, '=', 7, 2, 3},          {0x1C, '=', -7, 2, -3},  // toward 0
      {0x1C, '>', 7, 0, 7},          // divisor 0: unchanged
      {0x1C, '=', INT_MIN, -1, INT_MIN},  // does not fit: unchanged
      {0x1D, '=', 7, 3, 1},          {0x1D, '=', -7, 3, -1},  // sign of f
      {0x1D, '>', 7, -3, 1},         {0x1D, '=', 7, 0, 7},
      {0x1D, '=', INT_MIN, -1, 0},
      {0x1E, '=', 5, -9, -9},        {0x1E, '>', 5, 12, 12},
  };
  for (const auto& ac : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(ac.opcode) << " " << ac.kind << std::dec << " "
                                    << ac.before << " " << ac.value);
    rec_.calls.clear();
    Code c;
    c.op(ac.opcode).flag(ac.kind, 20).u32_(static_cast<u32>(ac.value)).op(Op::kKeyWait);
    load(c);
    Scenario::set_flag_value(ac.kind, 20, ac.before);
    s().run(0);
    EXPECT_EQ(Scenario::flag_value(ac.kind, 20), ac.after);
    // Only the written table changes; a system flag is saved at once.
    u8 other = ac.kind == '=' ? '>' : '=';
    EXPECT_EQ(Scenario::flag_value(other, 20), 0);
    // A refused division or remainder writes nothing, so it causes no save either. The row that
    // shows this is 7 / 0 on '>'; INT_MIN % -1 does not count as refused.
    bool refused = (ac.opcode == 0x1C || ac.opcode == 0x1D) &&
                   (ac.value == 0 || (ac.opcode == 0x1C && ac.before == INT_MIN && ac.value == -1));
    Calls expect = {"mode 11"};
    if (ac.kind == '>' && !refused) expect.insert(expect.begin(), "save");
    EXPECT_EQ(rec_.calls, expect);
    // The next row may use the other table and expects 0 in this one: the first row leaves 8 in
    // local flag 20, which would fail the second row's check.
    Scenario::set_flag_value(ac.kind, 20, 0);
  }
}

// Flag 150 lands in both tables while 99 stays local. The second set of 150 updates the mirrored
// value but adds no log entry, because its number is already there.
TEST_F(InterpTest, FlagSetFromHundredUpMirrorsIntoTheSystemFlagAndLogsOnce) {
  Code c;
  c.op(Op::kFlagSet).flag('=', 150).u32_(77);
  c.op(Op::kFlagSet).flag('=', 150).u32_(78);
  c.op(Op::kFlagSet).flag('=', 99).u32_(5);
  c.op(Op::kKeyWait);
  load(c);
  s().run(0);
  EXPECT_EQ(g_game_state.local_flags[150], 78);
  EXPECT_EQ(g_settings_block.system_flag(150), 78);
  EXPECT_EQ(g_game_state.system_flag_log_count, 1);
  EXPECT_EQ(g_game_state.system_flag_log[0], 150);
  EXPECT_EQ(g_game_state.local_flags[99], 5);
  EXPECT_EQ(g_settings_block.system_flag(99), 0);
}

TEST_F(InterpTest, FullSystemFlagLogStaysInsideItsTable) {
  // Filled with 100 so that 600 counts as a new number. With 600 already listed, the set would
  // have no entry to add and the full table would go untested.
  for (int i = 0; i < GameState::kFlagLogSize; ++i) g_game_state.system_flag_log[i] = 100;
  g_game_state.system_flag_log_count = GameState::kFlagLogSize;
  Code c;
  c.op(Op::kFlagSet).flag('=', 600).u32_(1).op(Op::kKeyWait);
  load(c);
  s().run(0);
  EXPECT_EQ(g_game_state.system_flag_log_count, GameState::kFlagLogSize);
  EXPECT_EQ(g_settings_block.system_flag(600), 1);
}

TEST_F(InterpTest, FlagNumbersOutsideTheirTableAreLoggedAndDoNothing) {
  struct NumberCase {
    const char* name;
    std::function<void(Code&)> build;
    const char* logged;
  };
  // The limit depends on the kind: 600 is a good local number but too high for 'A'. The FlagCheck
  // rows compare with 0 and name 0 as target, so a bad number read as 0 would satisfy the
  // condition and jump.
  const std::vector<NumberCase> cases = {
      {"FlagAdd 800", [](Code& c) { c.op(Op::kFlagAdd).flag('=', 800).u32_(1); }, "800"},
      {"FlagSet system 65535", [](Code& c) { c.op(Op::kFlagSet).flag('>', 65535).u32_(1); }, "65535"},
      {"FlagRand 800", [](Code& c) { c.op(Op::kFlagRand).flag('=', 800).u32_(1).u32_(2); }, "800"},
      {"F2FAdd a 900", [](Code& c) { c.op(Op::kF2FAdd).flag('=', 900).flag('=', 1); }, "900"},
      {"F2FSet b 900", [](Code& c) { c.op(Op::kF2FSet).flag('=', 1).flag('>', 900); }, "900"},
      {"F2FCheck 801", [](Code& c) { c.op(Op::kF2FCheckEq).flag('=', 801).flag('=', 1).u32_(0); }, "801"},
      {"FlagCheck CG 600", [](Code& c) { c.op(Op::kFlagCheckEq).flag('A', 600).u32_(0).u32_(0); }, "600"},
      {"FlagCheck recollection 100", [](Code& c) { c.op(Op::kFlagCheckEq).flag('B', 100).u32_(0).u32_(0); },
       "100"},
      {"FlagCheck other kind as recollection", [](Code& c) { c.op(Op::kFlagCheckEq).flag('Z', 150).u32_(0).u32_(0); },
       "150"},
      {"FlagCheckGosub CG 700", [](Code& c) { c.op(Op::kFlagCheckGosubEq).flag('A', 700).u32_(0).u32_(0); }, "700"},
      {"TimeGet 800", [](Code& c) { c.op(Op::kTimeGet).flag('=', 800); }, "800"},
      {"SkipGet 800", [](Code& c) { c.op(Op::kSkipGet).flag('=', 800); }, "800"},
      {"CtrlGet 800", [](Code& c) { c.op(Op::kCtrlGet).flag('>', 800); }, "800"},
  };
  for (const auto& nc : cases) {
    SCOPED_TRACE(nc.name);
    std::filesystem::remove(root_ / "compile.log");
    rec_.calls.clear();
    std::memset(&g_game_state, 0, sizeof g_game_state);
    Code c;
    nc.build(c);
    c.op(Op::kKeyWait);
    load(c);
    // Flag 1 is the valid operand of the two-flag rows. In "F2FSet b 900" it is the target, so a
    // source read as 0 would turn the 3 into 0.
    g_game_state.local_flags[1] = 3;
    s().run(0);
    // A jump to 0 would have ended the run at the header; a call would have pushed.
    EXPECT_EQ(rec_.calls, Calls({"mode 11"}));
    EXPECT_EQ(g_game_state.call_depth, 0);
    EXPECT_EQ(g_game_state.local_flags[1], 3);
    EXPECT_EQ(g_settings_block.system_flag(1), 0);
    std::string log = log_text();
    std::string line = sj("フラグ番号「") + nc.logged + sj("」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---");
    EXPECT_NE(log.find(line), std::string::npos) << log;
  }
}

struct CompareCase {
  u8 kind;
  i32 flag, value;
  bool jumps[6];  // =, !=, <, >, <=, >=
};

// FlagCheck (jump) and FlagCheckGosub (call) over every kind and condition.
TEST_F(InterpTest, ComparisonsJumpOrCallWhenTheyHold) {
  // -1 against 0 holds for !=, < and <=. Compared as unsigned numbers, -1 would be 4294967295 and
  // > and >= would hold, which the first row rules out.
  const CompareCase cases[] = {
      {'=', -1, 0, {false, true, true, false, true, false}},  // signed
      {'>', 0, 0, {true, false, false, false, true, true}},
      {'A', 1, 0, {false, true, false, true, false, true}},
      {'B', 5, 5, {true, false, false, false, true, true}},
      {'Q', 2, 1, {false, true, false, true, false, true}},  // any other kind: recollection
  };
  const u32 n = 30;
  for (const auto& cc : cases) {
    for (int cond = 0; cond < 6; ++cond) {
      for (int gosub = 0; gosub < 2; ++gosub) {
        SCOPED_TRACE(testing::Message() << cc.kind << " " << cc.flag << " " << cond << " " << gosub);
        // A taken call ends at the key wait without a Return, so call_depth would stay at 1 and
        // the next call would be counted as a second level.
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
        rec_.calls.clear();
        if (cc.kind == '=') g_game_state.local_flags[n] = cc.flag;
        if (cc.kind == '>') g_settings_block.set_system_flag(n, cc.flag);
        if (cc.kind == 'A') g_settings_block.set_cg_seen(n, cc.flag);
        if (cc.kind == 'B' || cc.kind == 'Q') g_settings_block.set_scene_reached(n, cc.flag);
        Code c;
        // Jumps are 0x24 to 0x29 and calls 0x2A to 0x2F, both in the order of `jumps`. With cond 2
        // and gosub 1 the opcode is 0x2C, a call when the flag is less than the value.
        c.op(static_cast<u8>((gosub ? 0x2A : 0x24) + cond)).flag(cc.kind, n);
        c.u32_(static_cast<u32>(cc.value));
        u32 target = c.hole();
        c.op(Op::kKeyWaitMovie);  // falls through: key wait with movie
        // Opcode, flag and value take 1 + 3 + 4 bytes, so the hole sits at index 8 of the code
        // bytes, offset 20 of the image. Its four bytes end at 23, the movie wait is at 24 and the
        // target becomes 25.
        c.patch(target, c.pos());
        c.op(Op::kKeyWait);  // the target: key wait
        load(c);
        s().run(0);
        bool jumped = rec_.calls == Calls({"mode 11"});
        EXPECT_EQ(jumped, cc.jumps[cond]);
        EXPECT_EQ(g_game_state.call_depth, gosub && jumped ? 1 : 0);
        if (gosub && jumped) {
          // Adding 12 turns the index into an image offset and 4 skips the target operand: 8 + 12
          // + 4 = 24, the movie wait behind the call.
          EXPECT_EQ(g_game_state.return_stack[0], target + 12 + 4);
        }
      }
    }
  }
}

TEST_F(InterpTest, FlagToFlagComparisonsAndArithmetic) {
  struct F2FCase {
    u8 opcode;
    i32 a, b, after;
  };
  // 0x30 to 0x35 follow the order of 0x19 to 0x1E, with a second flag in place of the immediate
  // value. The result goes into the first flag; the second must keep its value.
  const F2FCase arith[] = {
      {0x30, 5, 3, 8}, {0x31, 5, 3, 2}, {0x32, 5, 3, 15}, {0x33, 7, 2, 3},
      {0x33, 7, 0, 7}, {0x34, 7, 0, 7}, {0x34, -7, 3, -1}, {0x35, 5, 3, 3},
  };
  for (const auto& fc : arith) {
    SCOPED_TRACE(testing::Message() << std::hex << int(fc.opcode));
    rec_.calls.clear();
    Code c;
    c.op(fc.opcode).flag('>', 10).flag('=', 11).op(Op::kKeyWait);
    load(c);
    g_settings_block.set_system_flag(10, fc.a);
    g_game_state.local_flags[11] = fc.b;
    s().run(0);
    EXPECT_EQ(g_settings_block.system_flag(10), fc.after);
    EXPECT_EQ(g_game_state.local_flags[11], fc.b);
  }
  // F2FSet does not mirror or log.
  Code set;
  // Local flag 11 still holds 3 from the last row above, and the 3 expected in flag 150 rests on
  // that. A different last row can change this result.
  set.op(Op::kF2FSet).flag('=', 150).flag('=', 11).op(Op::kKeyWait);
  load(set);
  g_settings_block.set_system_flag(150, 0);
  s().run(0);
  EXPECT_EQ(g_game_state.local_flags[150], 3);
  EXPECT_EQ(g_settings_block.system_flag(150), 0);

  // F2FCheck: a against b, kinds '>' or local.
  for (int cond = 0; cond < 6; ++cond) {
    rec_.calls.clear();
    Code c;
    c.op(static_cast<u8>(0x37 + cond)).flag('=', 1).flag('>', 2);
    u32 target = c.hole();
    c.op(Op::kKeyWaitMovie);
    c.patch(target, c.pos());
    c.op(Op::kKeyWait);
    load(c);
    g_game_state.local_flags[1] = -1;
    g_settings_block.set_system_flag(2, 0);
    s().run(0);
    const bool expect[6] = {false, true, true, false, true, false};
    EXPECT_EQ(rec_.calls == Calls({"mode 11"}), expect[cond]) << cond;
  }
}

TEST_F(InterpTest, RandomValues) {
  // FlagRand 5..5 gives 5 or 6; 0..9 spans ten values.
  rec_.rand_values = {0, 1, 2, 32767};
  // Four instructions to a block match the four values in rand_values, so the second block starts
  // again at 0. The last block takes the values modulo 4, where 32767 gives 3.
  Code c;
  for (int i = 0; i < 4; ++i) c.op(Op::kFlagRand).flag('=', static_cast<u16>(i)).u32_(5).u32_(5);
  for (int i = 0; i < 4; ++i) c.op(Op::kFlagRand).flag('=', static_cast<u16>(10 + i)).u32_(0).u32_(9);
  // F2FRand a := 0 + rand % (b - 0) with b = 1: always 0; with b = 4: 0..3.
  for (int i = 0; i < 4; ++i) c.op(Op::kF2FRand).flag('=', static_cast<u16>(20 + i)).u32_(0).flag('=', 40);
  for (int i = 0; i < 4; ++i) c.op(Op::kF2FRand).flag('=', static_cast<u16>(30 + i)).u32_(0).flag('=', 41);
  c.op(Op::kKeyWait);
  load(c);
  // The presets make the writes visible: flags 20 to 23 are expected to be 0, which they would
  // also be if the instruction had stored nothing.
  for (int i : {20, 21, 22, 23, 30, 31, 32, 33}) g_game_state.local_flags[i] = 99;
  g_game_state.local_flags[40] = 1;
  g_game_state.local_flags[41] = 4;
  s().run(0);
  const i32* f = g_game_state.local_flags;
  EXPECT_EQ(std::vector<i32>(f, f + 4), std::vector<i32>({5, 6, 5, 6}));
  EXPECT_EQ(std::vector<i32>(f + 10, f + 14), std::vector<i32>({0, 1, 2, 7}));  // 32767 % 10
  EXPECT_EQ(std::vector<i32>(f + 20, f + 24), std::vector<i32>({0, 0, 0, 0}));
  EXPECT_EQ(std::vector<i32>(f + 30, f + 34), std::vector<i32>({0, 1, 2, 3}));
}

// TimeGet stores what the host's now_ms returns. SkipGet and CtrlGet turn the scene mode and the
// input code into 1 or 0: mode 6 and code 17 give 1, mode 3 and code 1 give 0.
TEST_F(InterpTest, ClockSkipAndCtrlFlags) {
  rec_.now = 123456;
  rec_.scene_mode = 6;
  rec_.code = 17;
  Code c;
  c.op(Op::kTimeGet).flag('=', 1).op(Op::kSkipGet).flag('>', 2).op(Op::kCtrlGet).flag('=', 3).op(Op::kKeyWait);
  load(c);
  s().run(0);
  EXPECT_EQ(g_game_state.local_flags[1], 123456);
  EXPECT_EQ(g_settings_block.system_flag(2), 1);
  EXPECT_EQ(g_game_state.local_flags[3], 1);
  EXPECT_EQ(rec_.calls, Calls({"save", "mode 11"}));  // the system flag is saved

  rec_.scene_mode = 3;
  rec_.code = 1;
  // Without a new load the second run would go on behind the key wait. Flags 2 and 3 still hold 1,
  // so the zeros below have to be written by this run.
  load(c);
  s().run(0);
  EXPECT_EQ(g_settings_block.system_flag(2), 0);
  EXPECT_EQ(g_game_state.local_flags[3], 0);
}

TEST_F(InterpTest, CgSeenFlagIsKeptDuringAReplay) {
  Code c;
  c.op(Op::kFlagCg).u8_(7).op(Op::kKeyWait);
  load(c);
  s().set_replay_mode(1);
  s().run(0);
  EXPECT_EQ(g_settings_block.cg_seen(7), 0);
  EXPECT_EQ(rec_.calls, Calls({"mode 11"}));
  rec_.calls.clear();
  s().set_replay_mode(0);
  load(c);
  s().run(0);
  EXPECT_EQ(g_settings_block.cg_seen(7), 1);
  EXPECT_EQ(rec_.calls, Calls({"save", "mode 11"}));
}

TEST_F(InterpTest, StringVariables) {
  std::string long_text(150, 'x');
  // A two-byte character across the 100-byte bound is left out whole.
  std::string sjis_tail = std::string(99, 'y') + "\x82\xa0";
  Code c;
  c.op(Op::kStringSet).u16_(1).text("abc");
  c.op(Op::kS2TextConnect).u16_(1).text("def");
  // Source and target are the same buffer here. A copy that ran until it met the terminator would
  // overwrite that terminator with its first byte and never find the end.
  c.op(Op::kS2SConnect).u16_(1).u16_(1);       // appended to itself
  c.op(Op::kStringSet).u16_(2).text(long_text);
  c.op(Op::kS2TextConnect).u16_(2).text("more");  // already full
  c.op(Op::kStringSet).u16_(3).text(sjis_tail);
  // 120 is the last variable, so 121 is the first number that must be dropped. The check of
  // reserved_vars at the end covers the space behind the table.
  c.op(Op::kStringSet).u16_(121).text("nowhere");
  c.op(Op::kS2SConnect).u16_(4).u16_(500);
  c.op(Op::kStringSet).u16_(120).text("last");
  c.op(Op::kKeyWait);
  load(c);
  std::strcpy(g_game_state.string_vars[4], "keep");
  s().run(0);
  EXPECT_STREQ(g_game_state.string_vars[1], "abcdefabcdef");
  EXPECT_EQ(std::string(g_game_state.string_vars[2]), std::string(100, 'x'));
  EXPECT_EQ(std::string(g_game_state.string_vars[3]), std::string(99, 'y'));
  EXPECT_STREQ(g_game_state.string_vars[4], "keep");
  EXPECT_STREQ(g_game_state.string_vars[120], "last");
  EXPECT_EQ(g_game_state.reserved_vars[0], 0);  // nothing written behind the last variable
}

TEST_F(InterpTest, ResolveStringArg) {
  std::strcpy(g_game_state.string_vars[3], "three");
  std::strcpy(g_game_state.string_vars[12], "twelve");
  s().add_alias("name", "s12");
  s().add_alias("gname", "g3");
  EXPECT_STREQ(s().resolve_string_arg("@s3"), "three");
  EXPECT_STREQ(s().resolve_string_arg("@s03xyz"), "three");
  EXPECT_STREQ(s().resolve_string_arg("@{name}"), "twelve");
  EXPECT_STREQ(s().resolve_string_arg("@{gname"), "three");  // the value's letter is not checked
  // A number without a variable gives an empty text and not the reference itself. The long number
  // below does not fit in 32 bits and must not wrap round to a valid index.
  EXPECT_STREQ(s().resolve_string_arg("@s200"), "");
  EXPECT_STREQ(s().resolve_string_arg("@s-1"), "");
  EXPECT_STREQ(s().resolve_string_arg("@s99999999999999"), "");
  EXPECT_STREQ(s().resolve_string_arg("plain"), "plain");
  EXPECT_STREQ(s().resolve_string_arg("@f3"), "@f3");
}

TEST_F(InterpTest, SaveCaptions) {
  GameState& slot = g_save_data.slots[5];
  slot.save_year = 2011;
  slot.save_month = 1;
  slot.save_day = 20;
  slot.save_hour = 9;
  slot.save_minute = 5;
  std::strcpy(slot.save_title, "Title");
  // The whole field is filled, leaving no terminator, so the copy has to stop by length; variable
  // 3 then gets its limit of 100 characters.
  std::memset(slot.save_memo, 'm', sizeof slot.save_memo);  // unterminated in its field
  Code c;
  // The first operand is the string variable that receives the text, the second the save slot.
  // Date and time parts are padded to two digits, so 9 and 5 become 09:05.
  c.op(Op::kSaveGetDate).u16_(1).u32_(5);
  c.op(Op::kSaveGetTitle).u16_(2).u32_(5);
  c.op(Op::kSaveGetMemo).u16_(3).u32_(5);
  c.op(Op::kSaveGetDate).u16_(4).u32_(150);  // no such slot
  c.op(Op::kSaveGetTitle).u16_(200).u32_(5);  // no such variable
  c.op(Op::kKeyWait);
  load(c);
  std::strcpy(g_game_state.string_vars[4], "keep");
  s().run(0);
  EXPECT_STREQ(g_game_state.string_vars[1], "2011/01/20 09:05");
  EXPECT_STREQ(g_game_state.string_vars[2], "Title");
  EXPECT_EQ(std::string(g_game_state.string_vars[3]), std::string(100, 'm'));
  EXPECT_STREQ(g_game_state.string_vars[4], "keep");
}

TEST_F(InterpTest, RunTimeAlias) {
  Code c;
  c.op(Op::kRunTimeAlias).text("hero").text("s7").op(Op::kKeyWait);
  load(c);
  s().run(0);
  EXPECT_STREQ(s().resolve_alias("hero"), "s7");
}


// A damaged scenario that loops over out-of-range flag numbers: compile.log gets each distinct line
// three times with one note, and at most its cap of run-time lines however long the game runs.
TEST_F(InterpTest, RunTimeLogLinesAreLimitedInRepeatsAndSize) {
  const std::string repeat_note = LogLimit::kRepeatNote;
  const std::string cap_note = LogLimit::kCapNote;
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  {
    SCOPED_TRACE("one line repeated");
    std::filesystem::remove(root_ / "compile.log");
    Code c;
    const u32 top = c.pos();
    c.op(0x19).flag('=', 800).u32_(1);
    c.op(0x0B).u32_(top);
    load(c);
    for (int i = 0; i < 200000; ++i) s().step(0);
    const std::string log = log_text();
    const std::string line = sj("フラグ番号「800」が指定されています。");
    EXPECT_EQ(count(log, line), 3u) << log;
    EXPECT_EQ(count(log, repeat_note), 1u) << log;
    EXPECT_LT(log.size(), 1000u);
  }
  {
    SCOPED_TRACE("ever new lines");
    // Every instruction names another out-of-range flag: some 4 MB of distinct lines a pass.
    std::filesystem::remove(root_ / "compile.log");
    Code c;
    const u32 top = c.pos();
    // 800 to 59999 fits in the 16-bit flag number and gives 59200 different lines, so the limit on
    // repeats does not apply and the cap on size has to stop the log.
    for (u32 n = 800; n < 60000; ++n) c.op(0x19).flag('=', static_cast<u16>(n)).u32_(1);
    c.op(0x0B).u32_(top);
    load(c);
    for (int i = 0; i < 3 * 60000; ++i) s().step(0);
    const std::string log = log_text();
    EXPECT_LE(std::filesystem::file_size(root_ / "compile.log"), LogLimit::kCapBytes + 200u);
    EXPECT_EQ(count(log, cap_note), 1u);
    // The note has to be the last text in the log, with nothing behind it but its line end, so no
    // line may follow once the cap is reached.
    EXPECT_EQ(log.substr(log.size() - cap_note.size() - 2), cap_note + "\r\n");
  }
}
}  // namespace
}  // namespace scetest
