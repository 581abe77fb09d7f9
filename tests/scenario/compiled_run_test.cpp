// Compiled scenarios run: the compiler's output of a small story played through its yields, every
// command of the language walked in scan mode instruction by instruction, and the running-scenario
// display of the debug launches.
#include <gtest/gtest.h>

#include <cstring>

#include "interp_fixture.h"
#include "scenario/operand_shapes.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

class CompiledRunTest : public InterpTest {
 protected:
  void compile_and_load(const std::string& source) {
    ASSERT_EQ(compile(source), 1) << log_text();
    load(image());
  }
};

TEST_F(CompiledRunTest, ASmallStoryYieldsInOrder) {
  std::string src = sj(
      "FlagSet f1 5\n"
      "if f1 == 5\n「はい」\nelse\n「いいえ」\nendif\n"
      "Gosub sub\n"
      "Select\ncase \"A\"\n「あ」\nbreak\ncase \"B\"\n「い」\nbreak\nendselect\n"
      "Sleep 300\n"
      "KeyWait\n"
      "Program 0 0\n"
      "Label sub\n太郎「中」\nReturn\n");
  compile_and_load(src);
  s().run(0);
  s().run(0);
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - " + sj("「はい」"), "message E7 - " + sj("太郎 「中」"),
                               "frame null", "save_under null", "select 2 A|B"}));
  rec_.calls.clear();
  s().run_to_case(2);
  EXPECT_TRUE(rec_.calls.empty());
  for (int i = 0; i < 4; ++i) s().run(0);
  Calls expect = {"message E9 - - " + sj("「い」"), "wait 1300", "mode 11", "fade 3", "reset",
                  "consume", "scene 1"};
  EXPECT_EQ(rec_.calls, expect);
  EXPECT_EQ(g_game_state.local_flags[1], 5);
  EXPECT_EQ(g_game_state.call_depth, 0);
  // Message numbers count in source order: the unchosen 「あ」 (3) was read over and marked.
  for (int n : {0, 2, 3}) EXPECT_EQ(g_settings_block.message_read(n), 1) << n;
  EXPECT_EQ(g_settings_block.message_read(1), 0);  // 「いいえ」 was jumped over
}

// Every command of the language: a scan from the first instruction meets only instructions the
// interpreter handles (MacroEntry aside), so it never falls out of step, and ends at the end
// marker.
TEST_F(CompiledRunTest, ScanWalksEveryCommandInStep) {
  Bytes src = read_file(fs::path(TEST_FIXTURE_DIR) / "classic_commands" / "every_command.txt");
  ASSERT_FALSE(src.empty());
  compile_and_load(std::string(src.begin(), src.end()));
  const u32 end = s().code_end();
  int steps = 0;
  std::vector<u8> seen;
  while (s().position() < end - 1 && steps < 10000) {
    u8 op = s().code().data()[s().position()];
    seen.push_back(op);
    EXPECT_TRUE(shapes::shape_of(op) != nullptr || op == 0xA0)
        << std::hex << int(op) << " at " << std::dec << s().position();
    u32 before = s().position();
    s().step(1);
    ASSERT_GT(s().position(), before);
    ++steps;
  }
  EXPECT_EQ(s().position(), end - 1);
  EXPECT_GT(steps, 150);
  // And run in normal mode it reaches its yields without leaving the code.
  load(image());
  for (int i = 0; i < 200 && s().position() < end - 1; ++i) {
    s().run(0);
    EXPECT_LE(s().position(), end);
  }
}

TEST_F(CompiledRunTest, DebugLaunchShowsTheSourceAroundTheCurrentLine) {
  std::string src;
  for (int i = 1; i <= 30; ++i) src += "KeyWait\n";
  ASSERT_EQ(compile(src), 1);
  // Launch 5 loads the compiled files with the line map and the source lines.
  ASSERT_EQ(s().load("rusk_sce", 5), 1);
  ASSERT_EQ(s().debug_mode(), 1);
  s().restart();
  s().jump(12 + 19);  // the 20th KeyWait
  s().step(0);
  // The record behind the opcode names the line; the display shows lines L - 11 .. L + 14.
  i32 line = -100;
  for (const auto& r : s().line_records())
    if (r.offset == 12 + 20) line = r.line;
  ASSERT_GE(line, 11);
  ASSERT_EQ(rec_.source_lines.size(), 26u);
  for (int i = 0; i < 26; ++i) {
    int l = line - 11 + i;
    std::string text = l < static_cast<int>(s().debug_lines().size()) ? s().debug_lines()[l] : " ";
    EXPECT_EQ(rec_.source_lines[i], std::to_string(1211 + i) + ":" + text);
  }
  // The current line stands in the twelfth field.
  EXPECT_EQ(rec_.source_lines[11], "1222:" + s().debug_lines()[line]);

  // Near the start the fields above line 0 are left alone.
  rec_.source_lines.clear();
  s().restart();
  s().step(0);
  EXPECT_LT(rec_.source_lines.size(), 26u);
  EXPECT_EQ(rec_.source_lines.back().substr(0, 5), "1236:");
}

}  // namespace
}  // namespace scetest
