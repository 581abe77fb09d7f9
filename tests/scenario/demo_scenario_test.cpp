// The demo game's scenario, compiled from its UTF-8 source as the build compiles it, played in
// the interpreter through its first choice to the script-mode epilogue and back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "interp_fixture.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

class DemoScenario : public InterpTest {
 protected:
  static std::string demo_file(const char* name) {
    Bytes b = read_file(fs::path(TEST_SOURCE_ROOT) / "demo" / name);
    return std::string(b.begin(), b.end());
  }
  // The define file's aliases, which the scenario's flag names rely on.
  void add_define_aliases() {
    std::istringstream in(demo_file("define.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string keyword, name, value;
      if (words >> keyword >> name >> value && keyword == "Alias") {
        ASSERT_EQ(scenario_->add_alias(name.c_str(), value.c_str()), AliasAdd::Added) << line;
      }
    }
  }
  u32 text_index(const char* utf8) const {
    const auto& texts = scenario_->texts();
    auto it = std::find(texts.begin(), texts.end(), sj(utf8));
    EXPECT_NE(it, texts.end()) << utf8;
    return static_cast<u32>(it - texts.begin());
  }
  std::string message(const char* utf8) const { return "message E9 - - " + sj(utf8); }
  std::string named(const char* name, const char* text) const { return "message E7 - " + sj(name) + " " + sj(text); }
};

TEST_F(DemoScenario, PlaysThroughTheScriptModeEpilogueToTheEnding) {
  std::string source = demo_file("scenario.txt");
  ASSERT_FALSE(source.empty());
  add_define_aliases();
  // Pictures and sounds are not on disk here: the existence checks are off.
  ASSERT_EQ(compile("CompileLevel 1 " + sj(source)), 1) << log_text();
  EXPECT_FALSE(has_log()) << log_text();
  EXPECT_EQ(scenario_->script_mode(), 1);
  load(image());

  // The first choice leads to the town, the hill and the good ending with its recorded scenes, then
  // into the epilogue and the staff roll, which goes on to the title.
  bool chose = false;
  for (int i = 0; i < 100; ++i) {
    if (!rec_.calls.empty() && rec_.calls.back() == "ending 0") break;
    if (!chose && !rec_.calls.empty() && rec_.calls.back().rfind("select ", 0) == 0) {
      s().run_to_case(1);
      chose = true;
    }
    s().run(0);
  }
  ASSERT_TRUE(chose);
  ASSERT_FALSE(rec_.calls.empty());
  ASSERT_EQ(rec_.calls.back(), "ending 0");

  auto from = std::find(rec_.calls.begin(), rec_.calls.end(), message("おしまい。"));
  ASSERT_NE(from, rec_.calls.end());
  Calls epilogue(from + 1, rec_.calls.end());
  // No picture is on disk: the loads fail, and the effects still run.
  const Calls expected = {
      "stop_blink 0", "stop_blink 1", "stop_blink 2", "stop_blink 3", "stop_blink 4", "load BG003E missing",
      "stop_mouths", "load ch_lira_a missing", "transition 21", "frame null", "save_under null", "wait 1300",
      named("リラ", "「今日はありがとう。広場、楽しかったね。」"),
      // kindness is 1: the jump of JMI is not taken and Tomas appears by a plain cut.
      "load ch_tomas_a missing", "transition 0", "frame null", "save_under null",
      named("トマス", "「リラ、また案内してあげなよ。」"),
      // He leaves by a plain cut before Lira's last line.
      "stop_blink 4", "transition 0", "frame null", "save_under null", "transition 70 0 30 80 400", "save", named("リラ", "「またね！」"), "scene 11", "ending 0"};
  EXPECT_EQ(epilogue, expected);
  EXPECT_STREQ(g_game_state.background_name, "BG003E");
  EXPECT_STREQ(g_game_state.layer_name[2], "ch_lira_a");
  EXPECT_EQ(g_game_state.local_flags[21], 1);
  EXPECT_EQ(Scenario::flag_value('>', 11), 1);
  // The way recorded the five recollection scenes of the define file's memory texts, each with
  // the background it starts on.
  const char* const backgrounds[] = {"BG005", "ev_02", "BG004", "BG008Na", "ev_03"};
  for (int e = 0; e < 5; ++e) {
    EXPECT_EQ(g_settings_block.scene_reached(e), 1) << e;
    char name[32] = {};
    g_settings_block.scene_background(e, name, sizeof name);
    EXPECT_STREQ(name, backgrounds[e]) << e;
  }
  EXPECT_EQ(g_settings_block.scene_reached(5), 0);
}

// The second case of the first choice: system flag 7 is set and written at once, one line, and
// the game goes back to the title instead of going on.
TEST_F(DemoScenario, SecondChoiceSetsSystemFlag7AndGoesBackToTheTitle) {
  add_define_aliases();
  ASSERT_EQ(compile("CompileLevel 1 " + sj(demo_file("scenario.txt"))), 1) << log_text();
  load(image());
  bool chose = false;
  for (int i = 0; i < 40 && !chose; ++i) {
    if (!rec_.calls.empty() && rec_.calls.back().rfind("select 2 ", 0) == 0) {
      rec_.calls.clear();
      s().run_to_case(2);
      chose = true;
    }
    s().run(0);
  }
  ASSERT_TRUE(chose);
  s().run(0);
  EXPECT_EQ(Scenario::flag_value('>', 7), 1);
  EXPECT_EQ(Scenario::flag_value('>', 10), 0);
  // Program 0: the music fades over 3 s, the game screen is reset and the title comes.
  const Calls expected = {"save", named("リラ", "「そう、残念。またいつでも来てね。」"), "fade 3", "reset", "consume", "scene 1"};
  EXPECT_EQ(rec_.calls, expected);
}

}  // namespace
}  // namespace scetest
