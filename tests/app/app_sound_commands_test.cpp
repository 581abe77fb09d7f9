// The script's sound instructions: what each asks of the sound front end, with a recording target
// in its place, and what they keep in the game state.
#include "app/app_sound_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/system_texts.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/scenario.h"
#include "scenario_image.h"

namespace {

using Calls = std::vector<std::string>;

// Turns each call into a short line of text, so that a test compares calls, arguments and order in
// one equality.
class RecordingTarget : public SoundCommandTarget {
 public:
  void play_bgm(int track, int loop) override {
    add("bgm " + std::to_string(track) + " " + std::to_string(loop));
  }
  void stop_bgm() override { add("stop_bgm"); }
  void fade_out_bgm(int s) override { add("fade " + std::to_string(s)); }
  void play_se(const char* name, int loop) override {
    add(std::string("se ") + name + " " + std::to_string(loop));
  }
  void stop_se_b() override { add("stop_se_b"); }
  void play_ambient(const char* name, int handle) override {
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle);
    add(std::string("ambient ") + name + " " + h);
  }
  void stop_channel(int handle) override {
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle);
    add(std::string("stop ") + h);
  }
  void set_sound_text(int field, const char* text) override {
    add("text " + std::to_string(field) + " '" + text + "'");
  }
  void set_pending_frequency(int hz) override { add("pitch " + std::to_string(hz)); }
  void system_box(const char* text) override { add(std::string("box ") + text); }
  int skip_mode() override { return skip; }
  void add(std::string s) { calls.push_back(std::move(s)); }
  Calls calls;
  // What skip_mode answers; a test sets it before running an instruction.
  int skip = 0;
};

class SoundCommands : public ::testing::Test {
 protected:
  // g_scenario with a text pool of "se_a", "@s3" and a 300-byte name (text indexes 0, 1, 2).
  void SetUp() override {
    std::memset(&g_game_state, 0, sizeof g_game_state);
    app_test::load_scenario({}, {"se_a", "@s3", std::string(300, 'n')});
    // The pool text "@s3" resolves to this variable, so text index 1 plays "rain".
    std::strcpy(g_game_state.string_vars[3], "rain");
  }
  void TearDown() override { g_scenario.code().free(); }

  // Hands the operands over ready-made, so no instruction bytes are decoded. The log is cleared
  // first and the result holds this instruction's calls alone, but the game state carries over
  // from one run to the next within a test.
  Calls run(Op op, std::vector<u32> values) {
    Operands ops;
    ops.count = static_cast<int>(values.size());
    for (size_t i = 0; i < values.size(); ++i) ops.op[i].value = values[i];
    t.calls.clear();
    EXPECT_TRUE(perform_sound_command(byte_of(op), ops, t));
    return t.calls;
  }
  RecordingTarget t;
};

TEST_F(SoundCommands, MusicAndEffects) {
  // Field 0 is the music's text. A stop writes a single space there, not an empty string.
  EXPECT_EQ(run(Op::kMusicPlay, {7}), Calls({"bgm 7 1", "text 0 '7'"}));
  EXPECT_EQ(run(Op::kMusicStop, {}), Calls({"stop_bgm", "text 0 ' '"}));
  // Milliseconds are cut to whole seconds, with one as the least: 999 / 1000 is 0 and becomes 1,
  // while 2500 becomes 2.
  EXPECT_EQ(run(Op::kMusicStopFade, {999}), Calls({"fade 1"}));
  EXPECT_EQ(run(Op::kMusicStopFade, {2500}), Calls({"fade 2"}));
  EXPECT_EQ(run(Op::kSoundEffectPlay, {0}), Calls({"se se_a 0"}));
  EXPECT_EQ(run(Op::kSoundEffectPlayLoop, {1}), Calls({"se rain 1"}));  // resolved: string variable 3
  // The state keeps the resolved name and not the "@s3" reference.
  EXPECT_STREQ(g_game_state.loop_se_name, "rain");
  EXPECT_EQ(run(Op::kSoundEffectPlayLoopStop, {}), Calls({"stop_se_b"}));
  EXPECT_STREQ(g_game_state.loop_se_name, "");
}

TEST_F(SoundCommands, SkipModeSilencesOnlyTheOneShotEffect) {
  t.skip = 1;
  EXPECT_EQ(run(Op::kSoundEffectPlay, {0}), Calls());
  EXPECT_EQ(run(Op::kSoundEffectPlayLoop, {0}), Calls({"se se_a 1"}));
}

TEST_F(SoundCommands, AmbientChannelsOneToTwelve) {
  // Channel 1 gives handle 0x50000 and channel 12 gives 0x100000, which fits (channel + 4) << 16.
  // The name is kept at index channel - 1.
  EXPECT_EQ(run(Op::kSoundEffectPlayLoopABCD, {1, 0}), Calls({"ambient se_a 50000", "text 1 'se_a'"}));
  EXPECT_EQ(run(Op::kSoundEffectPlayLoopABCD, {12, 1}), Calls({"ambient rain 100000", "text 12 'rain'"}));
  EXPECT_STREQ(g_game_state.ambient_names[11], "rain");
  // A name longer than the field is cut and terminated.
  run(Op::kSoundEffectPlayLoopABCD, {5, 2});
  // 259 characters are kept and the terminator follows them, 260 bytes in all.
  EXPECT_EQ(std::strlen(g_game_state.ambient_names[4]), 259u);
  EXPECT_EQ(run(Op::kSoundEffectPlayLoopStopABCD, {12}), Calls({"stop 100000", "text 12 ' '"}));
  EXPECT_STREQ(g_game_state.ambient_names[11], "");
  const Calls all = run(Op::kSoundEffectPlayLoopStopABCDALL, {});
  // Twelve channels with a stop and a cleared text for each make 24 calls, from channel 1's stop
  // to channel 12's text.
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front(), "stop 50000");
  EXPECT_EQ(all.back(), "text 12 ' '");
  EXPECT_STREQ(g_game_state.ambient_names[0], "");
}

TEST_F(SoundCommands, ChannelsOutsideTheTwelveShowTheBoxAndChangeNothing) {
  GameState before;
  // Copied with memcpy and not assigned, because the memcmp below also compares padding bytes,
  // which an assignment need not carry over.
  std::memcpy(&before, &g_game_state, sizeof before);
  // 0 and 13 are the nearest values outside the range. Used as channel - 1 they would give indexes
  // -1 and 12, on either side of the names at 0 to 11.
  for (u32 channel : {0u, 13u, 65535u}) {
    EXPECT_EQ(run(Op::kSoundEffectPlayLoopABCD, {channel, 0}),
              Calls({std::string("box ") + sound_text::kAmbientBadChannel}));
    EXPECT_EQ(run(Op::kSoundEffectPlayLoopStopABCD, {channel}),
              Calls({std::string("box ") + sound_text::kAmbientBadStop}));
  }
  EXPECT_EQ(std::memcmp(&before, &g_game_state, sizeof before), 0);
}

TEST_F(SoundCommands, Pitches) {
  EXPECT_EQ(run(Op::kSoundEffectPitch, {22050}), Calls({"pitch 22050"}));
  const int presets[] = {30000, 34000, 38000, 50000, 100000};
  for (u32 i = 0; i < 5; ++i)
    EXPECT_EQ(run(Op::kSoundEffectPitchDefault, {i}), Calls({"pitch " + std::to_string(presets[i])}));
  // Index 5 is past the five presets and gives -1, the value that stands for no pitch waiting.
  EXPECT_EQ(run(Op::kSoundEffectPitchDefault, {5}), Calls({"pitch -1"}));
}

TEST_F(SoundCommands, OtherOpcodesAreNotSoundCommands) {
  Operands ops;
  // False tells the caller that the opcode was not handled here, so the target must not have been
  // called either.
  EXPECT_FALSE(perform_sound_command(byte_of(Op::kCgFull), ops, t));
  EXPECT_FALSE(perform_sound_command(byte_of(Op::kPlayCutMovie), ops, t));
  EXPECT_TRUE(t.calls.empty());
}

}  // namespace
