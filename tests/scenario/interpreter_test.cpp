// The interpreter's steps and runs: what each yielding instruction leaves for the game screen,
// control flow and the call stack, the scan to a case marker, the end of the code, and that every
// instruction consumes exactly its operands in both modes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "interp_fixture.h"
#include "scenario/command_table.h"
#include "scenario/operand_shapes.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

const std::string kGosubBox = "GOSUB\x82\xc5\x94\xf2\x82\xd7\x82\xe9\x8c\xc0\x8a" "E\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd";
const Calls kToTitle = {"fade 3", "reset", "consume", "scene 1"};

struct YieldCase {
  const char* name;
  std::function<void(Code&)> build;  // the instruction(s) of the run, before a trailing KeyWait
  Calls calls;
  u8 replay = 0;
  // The run stops right behind the case's instruction; false where it goes on to the KeyWait
  // behind it or leaves the game (Program).
  bool stops_behind = true;
};

// One run over each program: the host calls it makes, and that it stops right behind the
// yielding instruction (a KeyWait behind it is never reached).
TEST_F(InterpTest, EachYieldLeavesItsStateAndEndsTheRun) {
  const std::vector<YieldCase> cases = {
      {"message text only", [](Code& c) { c.message("hello", 5); }, {"message E9 - - hello"}},
      {"message voice name text",
       [](Code& c) { c.op(Op::kMessageVoiceName).text("v01").text("Taro").text("hi").u32_(1); },
       {"message E6 v01 Taro hi"}},
      {"message name text",
       [](Code& c) { c.op(Op::kMessageName).text("Taro").text("hi").u32_(1); },
       {"message E7 - Taro hi"}},
      {"message voice text",
       [](Code& c) { c.op(Op::kMessageVoice).text("v02").text("hi").u32_(1); },
       {"message E8 v02 - hi"}},
      {"sleep", [](Code& c) { c.op(Op::kSleep).u16_(500); }, {"wait 1500"}},
      {"key wait", [](Code& c) { c.op(Op::kKeyWait); }, {"mode 11"}},
      {"key wait movie", [](Code& c) { c.op(Op::kKeyWaitMovie); }, {"mode 8"}},
      {"event start", [](Code& c) { c.op(Op::kEventStart); }, {"mode 18"}},
      {"trainer", [](Code& c) { c.op(Op::kTrainer); }, {"mode 15"}},
      {"select",
       [](Code& c) { c.op(Op::kSelectPrint).u8_(2).text("yes").text("no"); },
       {"frame null", "save_under null", "select 2 yes|no"}},
      {"case marker", [](Code& c) { c.op(Op::kCaseMarker).u8_(1); }, {}},
      {"program title", [](Code& c) { c.op(Op::kProgram).u32_(0).u32_(0); }, kToTitle, 0, false},
      {"program quit", [](Code& c) { c.op(Op::kProgram).u32_(2).u32_(0); }, {"scene 12"}, 0, false},
      {"program ending to title",
       [](Code& c) { c.op(Op::kProgram).u32_(3).u32_(0); },
       {"scene 11", "ending 0"},
       0,
       false},
      {"program ending to game",
       [](Code& c) { c.op(Op::kProgram).u32_(4).u32_(0); },
       {"scene 11", "ending 1"},
       0,
       false},
      {"program other kind", [](Code& c) { c.op(Op::kProgram).u32_(9).u32_(0); }, {}, 0, false},
      {"skip stop goes on",
       [](Code& c) { c.op(Op::kSkipStop).op(Op::kKeyWait); },
       {"mode 1", "mode 11"},
       0,
       false},
      {"cut movie goes on",
       [](Code& c) {
         c.op(Op::kPlayCutMovie).u16_(0).u16_(0).u16_(0).u16_(800).u16_(600).text("m").op(Op::kKeyWait);
       },
       {"command 6F 0 0 0 800 600 0", "mode 9", "mode 11"},
       0,
       false},
      {"video end in a replay", [](Code& c) { c.op(Op::kVideoEnd); }, {"scene 5"}, 1},
      {"video end outside a replay goes on",
       [](Code& c) { c.op(Op::kVideoEnd).op(Op::kKeyWait); },
       {"mode 11"},
       0,
       false},
      {"unhandled byte from 0xB4 up", [](Code& c) { c.op(0xC0); }, {}},
  };
  for (const auto& yc : cases) {
    SCOPED_TRACE(yc.name);
    std::memset(&g_game_state, 0, sizeof g_game_state);
    rec_.calls.clear();
    Code c;
    yc.build(c);
    u32 behind = c.pos();
    c.op(Op::kKeyWait);  // never reached by the run
    load(c);
    s().set_replay_mode(yc.replay);
    EXPECT_EQ(s().run(0), 1);
    EXPECT_EQ(rec_.calls, yc.calls);
    if (yc.stops_behind) {
      EXPECT_EQ(s().position(), behind);
    }
  }
}

TEST_F(InterpTest, YieldStateInTheGameState) {
  Code c;
  c.op(Op::kSkipStop);             // 12
  c.message("a", 3);      // 13
  u32 select_at = c.pos();
  c.op(Op::kSelectPrint).u8_(1).text("x");
  c.op(Op::kEventStart);
  c.op(Op::kTrainer);
  load(c);
  g_game_state.local_flags[0] = 7;

  s().run(0);
  EXPECT_EQ(g_game_state.resume_position, 13u);
  EXPECT_EQ(s().last_opcode(), byte_of(Op::kMessage));
  s().run(0);
  EXPECT_EQ(g_game_state.resume_position, select_at);
  EXPECT_EQ(g_game_state.op_position, 0u);  // a save while the menu is open resumes at the Select
  s().run(0);
  EXPECT_EQ(g_game_state.local_flags[0], -1);
  EXPECT_EQ(s().last_opcode(), byte_of(Op::kEventStart));
  s().run(0);
  EXPECT_EQ(g_game_state.trainer_pending, 1);
  EXPECT_EQ(s().last_opcode(), byte_of(Op::kEventStart));  // Trainer leaves the previous opcode
  // Every step forgets the wait cursor first.
  EXPECT_EQ(rec_.forgets, 5);
}

TEST_F(InterpTest, CaseMarkerInNormalModeEndsTheRunAndTheNextRunGoesOnBehindIt) {
  Code c;
  c.op(Op::kCaseMarker).u8_(1);
  c.message("after", 1);
  load(c);
  s().run(0);
  EXPECT_TRUE(rec_.calls.empty());
  EXPECT_EQ(s().position(), 14u);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - after"}));
}

TEST_F(InterpTest, ProgramRestartRunsFromTheStartWithinTheSameRun) {
  Code c;
  c.message("first", 0);
  c.op(Op::kProgram).u32_(1).u32_(0);
  load(c);
  s().run(0);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - first", "message E9 - - first"}));
  EXPECT_EQ(s().position(), 12u + 9u);
  // The restarted part of the run is the Program step's: it completes last.
  EXPECT_EQ(s().last_opcode(), byte_of(Op::kProgram));
}

TEST_F(InterpTest, ProgramRestartWithNothingToWaitForEndsTheRun) {
  Code c;
  c.op(Op::kProgram).u32_(1).u32_(0);
  load(c);
  EXPECT_EQ(s().run(0), 1);  // returns instead of going round for ever
  EXPECT_TRUE(rec_.calls.empty());
}

TEST_F(InterpTest, GotoAndNestedGosubReturn) {
  Code c;
  c.op(Op::kGoto);
  u32 to_main = c.hole();
  u32 sub2 = c.pos();
  c.message("in sub2", 2).op(Op::kReturn);
  u32 sub1 = c.pos();
  c.message("in sub1", 1).op(Op::kGosub);
  c.patch(c.hole(), sub2);
  c.message("back in sub1", 3).op(Op::kReturn);
  c.patch(to_main, c.pos());
  c.op(Op::kGosub);
  c.patch(c.hole(), sub1);
  c.message("main", 4);
  load(c);
  for (int i = 0; i < 4; ++i) s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - in sub1", "message E9 - - in sub2",
                               "message E9 - - back in sub1", "message E9 - - main"}));
  EXPECT_EQ(g_game_state.call_depth, 0);
  EXPECT_TRUE(rec_.boxes.empty());
}

TEST_F(InterpTest, EleventhGosubShowsTheBoxOnceAndTheStoredLevelsStillReturn) {
  // main: Gosub S1; message "back". Si: Gosub S(i+1); Return. S11: message "deep"; Return.
  Code c;
  c.op(Op::kGosub);
  u32 hole = c.hole();
  c.message("back", 0);
  for (int i = 1; i <= 10; ++i) {
    c.patch(hole, c.pos());
    c.op(Op::kGosub);
    hole = c.hole();
    c.op(Op::kReturn);
  }
  c.patch(hole, c.pos());
  c.message("deep", 1).op(Op::kReturn);
  load(c);

  s().run(0);
  EXPECT_EQ(rec_.calls.back(), "message E9 - - deep");
  EXPECT_EQ(rec_.boxes, Calls({kGosubBox}));
  EXPECT_EQ(g_game_state.call_depth, 10);  // never above 10
  rec_.calls.clear();
  s().run(0);
  // The eleventh call kept no return: its Return goes back to the tenth level and each stored
  // level returns in turn, without another box.
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - back"}));
  EXPECT_EQ(rec_.boxes.size(), 1u);
  EXPECT_EQ(g_game_state.call_depth, 0);
}

TEST_F(InterpTest, ReturnWithoutACallShowsTheBoxAndGoesOn) {
  Code c;
  c.op(Op::kReturn).message("next", 0);
  load(c);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"box", "message E9 - - next"}));
  EXPECT_EQ(rec_.boxes, Calls({kGosubBox}));

  // A depth above 10 (a state from elsewhere) is refused the same way, never read past the stack.
  rec_.calls.clear();
  g_game_state.call_depth = 200;
  load(c);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"box", "message E9 - - next"}));
}

// Select with two cases; each case's message; a break (Goto) behind case 1's message.
struct ChoiceProgram {
  Code c;
  u32 behind_case1 = 0, behind_case2 = 0;
  ChoiceProgram() {
    c.op(Op::kSelectPrint).u8_(2).text("a").text("b");
    c.op(Op::kCaseMarker).u8_(1);
    behind_case1 = c.pos();
    c.message("one", 7);
    c.op(Op::kKeyWait);  // a key wait inside case 1
    c.op(Op::kTrainer);  // and a Trainer
    c.op(Op::kGoto);
    u32 brk = c.hole();
    c.op(Op::kCaseMarker).u8_(2);
    behind_case2 = c.pos();
    c.message("two", 8);
    c.patch(brk, c.pos());
    c.message("end", 9);
  }
};

TEST_F(InterpTest, RunToCaseScansToItsMarkerSettingReadMarksOnly) {
  ChoiceProgram p;
  load(p.c);
  s().run(0);
  ASSERT_EQ(rec_.calls, Calls({"frame null", "save_under null", "select 2 a|b"}));
  rec_.calls.clear();
  EXPECT_EQ(s().run_to_case(2), 1);
  EXPECT_EQ(s().position(), p.behind_case2);
  EXPECT_EQ(s().case_id(), 2u);
  EXPECT_EQ(g_settings_block.message_read(7), 1);  // passed over, marked
  EXPECT_EQ(g_settings_block.message_read(8), 0);
  // Nothing was shown and nothing jumped; the key wait still set its mode, the Trainer nothing.
  EXPECT_EQ(rec_.calls, Calls({"mode 11"}));
  EXPECT_EQ(g_game_state.trainer_pending, 0);
  s().run(0);
  EXPECT_EQ(rec_.calls.back(), "message E9 - - two");
}

TEST_F(InterpTest, RunToCaseOneStopsAtTheFirstMarker) {
  ChoiceProgram p;
  load(p.c);
  s().run(0);
  s().run_to_case(1);
  EXPECT_EQ(s().position(), p.behind_case1);
  EXPECT_EQ(g_settings_block.message_read(7), 0);
}

TEST_F(InterpTest, RunToCaseWithoutItsMarkerStopsAtTheEndOfTheCode) {
  ChoiceProgram p;
  load(p.c);
  s().run(0);
  rec_.calls.clear();
  s().run_to_case(3);
  EXPECT_LE(s().position(), s().code_end());
  Calls expect = {"mode 11"};
  expect.insert(expect.end(), kToTitle.begin(), kToTitle.end());
  EXPECT_EQ(rec_.calls, expect);
}

TEST_F(InterpTest, AStrayCaseFoundByteDoesNotEndTheScan) {
  Code c;
  c.op(0xCA).op(0xCA);
  c.op(Op::kCaseMarker).u8_(4);
  u32 behind = c.pos();
  c.message("x", 0);
  load(c);
  s().run_to_case(4);
  EXPECT_EQ(s().position(), behind);
}

struct EndCase {
  const char* name;
  std::function<void(Code&)> build;
  bool end_marker;
};

// The end of the code leaves for the title like Program 0; nothing is read past the code and
// a half instruction at the end has no effect.
TEST_F(InterpTest, TheEndOfTheCodeLeavesForTheTitle) {
  const std::vector<EndCase> cases = {
      {"end marker", [](Code&) {}, true},
      {"goto past the code", [](Code& c) { c.op(Op::kGoto).u32_(0xFFFFFFF0u); }, true},
      {"goto into the header", [](Code& c) { c.op(Op::kGoto).u32_(4); }, true},
      {"operands cut by the end", [](Code& c) { c.op(Op::kFlagSet).flag('=', 5).u8_(7); }, false},
      {"message cut by the end", [](Code& c) { c.op(Op::kMessage).u32_(0).u8_(1); }, false},
      {"choice list cut by the end", [](Code& c) { c.op(Op::kSelectPrint).u8_(200).u32_(0); }, false},
  };
  for (const auto& ec : cases) {
    SCOPED_TRACE(ec.name);
    std::memset(&g_game_state, 0, sizeof g_game_state);
    rec_.calls.clear();
    Code c;
    c.texts.push_back("t");
    ec.build(c);
    Bytes im = c.image(ec.end_marker);
    if (!ec.end_marker) {
      // The parser wants the end marker as the last code byte: the cut instruction swallows it.
      im[12 + c.b.size() - 1] = 0x01;
    }
    load(im);
    s().run(0);
    EXPECT_EQ(rec_.calls, kToTitle);
    EXPECT_EQ(g_game_state.local_flags[5], 0);
    EXPECT_EQ(s().position(), s().code_end() - 1);  // on the end marker
    // Later runs end there again.
    rec_.calls.clear();
    s().run(0);
    EXPECT_EQ(rec_.calls, kToTitle);
  }
}

// Operand bytes for a shape; targets point just behind the instruction so that a jump lands
// where falling through would.
void put_operands(Code* c, const char* letters, bool immediates, u32 instruction_size) {
  u32 start = c->pos() - 1;
  for (const char* l = letters; *l; ++l) {
    switch (*l) {
      case 'b': c->u8_(0); break;
      case 'w': case 'V': c->u16_(1); break;
      case 'v':
        if (immediates) c->imm(3); else c->flag('=', 2);
        break;
      case 'f': c->flag(immediates ? '@' : '=', 2); break;
      case 'c': case 'p': c->flag('>', 2); break;
      case 'S':
        if (immediates) c->u8_('D').u32_(0); else c->u8_('C').u16_(1);
        break;
      case 'C': c->u8_(2).u32_(0).u32_(1); break;
      case 'L': c->u32_(start + instruction_size); break;
      case 'd': c->u32_(0); break;
      default: c->u32_(0); break;  // texts
    }
  }
}

u32 operand_bytes(const char* letters, bool immediates) {
  u32 n = 0;
  for (const char* l = letters; *l; ++l) {
    switch (*l) {
      case 'b': n += 1; break;
      case 'w': case 'V': n += 2; break;
      case 'v': n += immediates ? 5 : 3; break;
      case 'c': case 'p': case 'f': n += 3; break;
      case 'S': n += immediates ? 5 : 3; break;
      case 'C': n += 9; break;
      default: n += 4; break;
    }
  }
  return n;
}

// Every opcode, in both modes and with both operand kinds: a step consumes exactly its operands.
TEST_F(InterpTest, EveryInstructionConsumesExactlyItsOperands) {
  for (int op = 0x02; op <= 0xFF; ++op) {
    const char* shape = shapes::shape_of(static_cast<u8>(op));
    for (int imm = 0; imm < 2; ++imm) {
      SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " imm " << imm);
      u32 size = 1 + (shape ? operand_bytes(shape, imm) : 0);
      Code c;
      c.texts = {"t0", "t1"};
      c.op(static_cast<u8>(op));
      if (shape) put_operands(&c, shape, imm, size);
      if (op == byte_of(Op::kProgram)) c.patch(1, 7);  // a Program kind that does nothing
      ASSERT_EQ(c.pos(), 12 + size);
      c.op(Op::kCaseMarker).u8_(1);

      // Scan: straight to behind the marker.
      std::memset(&g_game_state, 0, sizeof g_game_state);
      load(c);
      s().run_to_case(1);
      EXPECT_EQ(s().position(), 12 + size + 2);

      // Execution: one step lands behind the instruction.
      std::memset(&g_game_state, 0, sizeof g_game_state);
      load(c);
      s().step(0);
      EXPECT_EQ(s().position(), 12 + size);
    }
  }
}

// The handled opcodes: all but the documented gaps, with EffectScroll and the two script-mode
// character commands handled because the compiler writes them with operands.
TEST(OperandShapes, HandledOpcodes) {
  const std::vector<std::pair<int, int>> gaps = {
      {0x00, 0x01}, {0x05, 0x0A}, {0x0F, 0x13}, {0x16, 0x18}, {0x3D, 0x3E}, {0x40, 0x45},
      {0x59, 0x59}, {0x74, 0x75}, {0x7D, 0x81}, {0x84, 0x8B}, {0xA0, 0xB3}, {0xB9, 0xC7},
      {0xCA, 0xE5}, {0xEA, 0xEF}, {0xF1, 0xFF}};
  int handled = 0;
  for (int op = 0; op <= 0xFF; ++op) {
    bool gap = false;
    for (auto [a, b] : gaps) gap = gap || (op >= a && op <= b);
    EXPECT_EQ(shapes::shape_of(static_cast<u8>(op)) == nullptr, gap) << std::hex << op;
    if (!gap) ++handled;
  }
  EXPECT_EQ(handled, 129 + 3);
  EXPECT_STREQ(shapes::shape_of(byte_of(Op::kEffectScroll)), "bi");
  EXPECT_STREQ(shapes::shape_of(byte_of(Op::kScriptCgMidAuto)), "bi");
  EXPECT_STREQ(shapes::shape_of(byte_of(Op::kScriptCgMid)), "bddi");
}

// The shapes are the command description's, and the interpreter's own table agrees with it for
// every opcode it handles; a byte the description knows no instruction for has no handler.
TEST(OperandShapes, AreTheCommandDescription) {
  for (int op = 0x02; op <= 0xFF; ++op) {
    const char* shape = shapes::shape_of(static_cast<u8>(op));
    const char* described = commands::code_operands(static_cast<u8>(op));
    if (!shape) continue;
    ASSERT_NE(described, nullptr) << std::hex << op;
    EXPECT_STREQ(shape, described) << std::hex << op;
    EXPECT_STREQ(shapes::built_in_shape(static_cast<u8>(op)), described) << std::hex << op;
  }
  // Bytes the description knows but the interpreter skips: MacroEntry, which has no operands.
  for (int op = 0x02; op <= 0xFF; ++op) {
    if (shapes::shape_of(static_cast<u8>(op)) || !commands::code_operands(static_cast<u8>(op))) continue;
    EXPECT_EQ(op, byte_of(Op::kMacroEntry)) << std::hex << op;
    EXPECT_STREQ(commands::code_operands(static_cast<u8>(op)), "");
  }
}

// Scan consumption equals the description's own operand measure, for operands of every kind.
TEST(OperandShapes, ConsumptionMatchesTheDescriptionsMeasure) {
  for (int op = 0x02; op <= 0xFF; ++op) {
    const char* shape = shapes::shape_of(static_cast<u8>(op));
    if (!shape) continue;
    for (int imm = 0; imm < 2; ++imm) {
      Code c;
      c.op(static_cast<u8>(op));
      put_operands(&c, shape, imm, 0);
      EXPECT_EQ(commands::operand_bytes(static_cast<u8>(op), c.b.data() + 1,
                                        static_cast<u32>(c.b.size() - 1)),
                static_cast<i32>(operand_bytes(shape, imm)))
          << std::hex << op << " " << imm;
    }
  }
}

TEST_F(InterpTest, ScriptModeCharacterCommandsPlaceAsTheClassicForms) {
  Code c;
  c.op(Op::kScriptCgMidAuto).u8_(2).text("chara");
  c.op(Op::kScriptCgMid).u8_(1).u32_(400).u32_(50).text("chara2");
  c.op(Op::kEffectScroll).u8_(3).text("scroll");
  c.op(Op::kKeyWait);
  load(c);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"stop_mouths", "load chara missing", "load chara2 missing", "mode 11"}));
  // The layer records of the classic forms; x of the script CgMid is its first number.
  EXPECT_STREQ(g_game_state.layer_name[2], "chara");
  EXPECT_STREQ(g_game_state.layer_name[1], "chara2");
  EXPECT_EQ(g_game_state.layer_kind[1], 1);
}

TEST_F(InterpTest, FontCommandsActWhileScanning) {
  Code c;
  c.op(Op::kFontChange).text("face").op(Op::kFontReset).op(Op::kCgFull).text("bg").op(Op::kCaseMarker).u8_(1);
  load(c);
  s().run_to_case(1);
  EXPECT_EQ(rec_.calls, Calls({"scan-command 6C 0", "scan-command 6E"}));
}

TEST_F(InterpTest, ReadMarks) {
  struct MarkCase {
    u8 before, skip_unread, bit_after;
    int unread_stop;
  };
  const MarkCase cases[] = {{1, 0, 1, 0}, {1, 1, 1, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}};
  for (const auto& mc : cases) {
    SCOPED_TRACE(testing::Message() << int(mc.before) << " " << int(mc.skip_unread));
    g_settings_block.set_message_read(42, mc.before);
    g_settings_block.set_skip_unread(mc.skip_unread);
    s().mark_message_read(42);
    EXPECT_EQ(g_settings_block.message_read(42), mc.bit_after);
    EXPECT_EQ(s().unread_stop(), mc.unread_stop);
  }
  // Outside the 50,000 marks nothing changes.
  g_settings_block.set_skip_unread(0);
  s().mark_message_read(49999);
  EXPECT_EQ(s().unread_stop(), 1);
  g_settings_block.set_message_read(0, 1);
  s().mark_message_read(0);
  EXPECT_EQ(s().unread_stop(), 0);
  s().mark_message_read(50000);
  EXPECT_EQ(s().unread_stop(), 0);
  EXPECT_EQ(g_settings_block.message_read(49999), 1);
}

TEST_F(InterpTest, RecollectionRecording) {
  Code c;
  c.op(Op::kVideoStart).u8_(4);
  u32 behind = c.pos();
  c.op(Op::kKeyWait);
  load(c);
  g_game_state.bgm_track = 12;
  std::strcpy(g_game_state.background_name, "bg_room");
  s().run(0);
  EXPECT_EQ(g_settings_block.scene_reached(4), 1);
  EXPECT_EQ(g_settings_block.scene_bgm(4), 12);
  EXPECT_EQ(g_settings_block.scene_start(4), behind);
  char name[21];
  g_settings_block.scene_background(4, name, sizeof name);
  EXPECT_STREQ(name, "bg_room");
  EXPECT_EQ(rec_.calls, Calls({"save", "mode 11"}));
  // Recorded once.
  rec_.calls.clear();
  load(c);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"mode 11"}));
}

TEST_F(InterpTest, VideoStartAnimeReturnsFromTheCallOutsideAReplay) {
  for (u8 replay : {0, 1}) {
    SCOPED_TRACE(int(replay));
    std::memset(&g_game_state, 0, sizeof g_game_state);
    std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
    rec_.calls.clear();
    Code c;
    c.op(Op::kGosub);
    u32 hole = c.hole();
    c.op(Op::kKeyWait);  // behind the call: key wait
    c.patch(hole, c.pos());
    c.op(Op::kVideoStartAnime).u8_(9);
    c.op(Op::kKeyWaitMovie);  // inside the call: key wait with movie
    load(c);
    s().set_replay_mode(replay);
    s().run(0);
    EXPECT_EQ(g_settings_block.scene_reached(9), 1);
    EXPECT_EQ(rec_.calls, Calls({"save", replay ? "mode 8" : "mode 11"}));
    EXPECT_EQ(g_game_state.call_depth, replay ? 1 : 0);
  }
}

TEST_F(InterpTest, ChoiceTextsNamingStringVariablesAreResolved) {
  Code c;
  c.op(Op::kSelectPrint).u8_(3).text("@s2").text("plain").text("@s500");
  load(c);
  std::strcpy(g_game_state.string_vars[2], "from var");
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"frame null", "save_under null", "select 3 from var|plain|"}));
}

}  // namespace
}  // namespace scetest
