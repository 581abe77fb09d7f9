// The scene layers and the picture instructions, run as compiled code against a recording scene
// host over a real display device: what each instruction calls, where characters land, what the
// scene surface shows, the layer records a save keeps and the scene a load rebuilds from them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/input.h"
#include "core/settings.h"
#include "define_fixture.h"
#include "scenario/define_data.h"
#include "scene_fixture.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

// Picture colours have red in the low byte, while pixels read back from a surface have it in the
// high byte: a kBlue picture shows as 0x0000FF and a kRed one as 0xFF0000. Green is the same in
// both.
constexpr u32 kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

class SceneLayers : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The define data is global, so it is emptied here and again in TearDown; records parsed by
    // one test would otherwise change placement in the next. The base SetUp has to come first
    // because it creates scene_host_.
    g_define_data.parse_bytes(nullptr, 0);
    // A picture is width, height and colour; true marks a character picture, whose left half is
    // the colour and right half the mask. "c600" is thus 300 pixels wide on the scene, "c602" 301,
    // "wide" 850 and "c40" 20.
    scene_host_->pictures = {{"bg", {800, 600, kBlue}},         {"c600", {600, 400, kRed, true}},
                             {"c602", {602, 400, kRed, true}},  {"tall", {200, 700, kRed, true}},
                             {"wide", {1700, 100, kRed, true}}, {"ev", {800, 600, kGreen}},
                             {"c40", {40, 40, kGreen, true}}};
  }
  void TearDown() override {
    g_define_data.parse_bytes(nullptr, 0);
    SceneTest::TearDown();
  }
  u32 scene_pixel(int x, int y) { return pixel_at(s().scene_surface, x, y); }
  // The current game saved and loaded back: the scene is rebuilt from the records alone.
  void save_and_restore() {
    // The state is copied out before restart() and put back after it, so the records survive
    // whatever restart() does to them. The scene is painted an odd colour in between, so that
    // pixels left over from before cannot pass for restored ones. Clearing the calls leaves only
    // those made by the restore.
    GameState saved;
    std::memcpy(&saved, &g_game_state, sizeof saved);
    s().restart();
    (void)s().scene_surface->fill_rect(0x123456, nullptr);
    std::memcpy(&g_game_state, &saved, sizeof saved);
    rec_.calls.clear();
    EXPECT_EQ(s().restore_scene(), 0);
  }
};

// --- placement ---------------------------------------------------------------------------------

TEST_F(SceneLayers, CgMidCentresTheColourHalfOnX) {
  Code c;
  // The x operand is the centre of the colour half, not of the whole picture: 400 - 300 / 2 = 250.
  // KeyWait ends the run.
  c.op(Op::kCgMid).u8_(1).u32_(400).text("c600").op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(s().character_slots[1].left_x, 250);
  EXPECT_EQ(s().character_slots[1].top_y, 200);  // standing on the bottom: 600 - 400
  // Record number and slot number are the same, and kind 1 marks a character; the colour fill test
  // below finds kind 12 in record 0.
  EXPECT_EQ(g_game_state.layer_kind[1], 1);
  EXPECT_EQ(g_game_state.layer_x[1], 250);
  EXPECT_EQ(g_game_state.layer_y[1], 200);
  EXPECT_STREQ(g_game_state.layer_name[1], "c600");
}

// left is the expected left edge of the colour half. Slot 0 has its centre at 175, so "c600"
// starts at 175 - 150 = 25. Slots 8, 12 and 19 share the centre 600. A colour half wider than the
// screen starts at 0: "wide" in slot 4 would otherwise start at 625 - 425 = 200.
struct AutoCase {
  int slot;
  const char* image;
  int left;
};

class AutoPlacement : public SceneLayers, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoPlacement, EachSlotHasItsCentre) {
  const AutoCase& p = GetParam();
  Code c;
  c.op(Op::kCgMidAuto).u8_(static_cast<u8>(p.slot)).text(p.image).op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(s().character_slots[p.slot].left_x, p.left);
  EXPECT_EQ(g_game_state.layer_x[p.slot], p.left);
  // The automatic placement stops the mouths before it does anything else; the plain CgMid records
  // no such call.
  EXPECT_EQ(rec_.calls.front(), "stop_mouths");
}

// Colour half w = 300 (c600) and 301 (c602): left = centre - w / 2; slot 2 is (800 - w) / 2.
INSTANTIATE_TEST_SUITE_P(Slots, AutoPlacement,
                         ::testing::Values(AutoCase{0, "c600", 25}, AutoCase{1, "c600", 137},
                                           AutoCase{2, "c600", 250}, AutoCase{2, "c602", 249},
                                           AutoCase{3, "c602", 362}, AutoCase{4, "c600", 475},
                                           AutoCase{5, "c602", 50}, AutoCase{6, "c600", 177},
                                           AutoCase{7, "c602", 316}, AutoCase{8, "c600", 450},
                                           AutoCase{9, "c602", 550}, AutoCase{12, "c600", 450},
                                           AutoCase{19, "c602", 450}, AutoCase{4, "wide", 0}));

TEST_F(SceneLayers, TopFollowsTheEyeBlinkRecordElseTheHeight) {
  deftest::Image d;
  // The second number of the record's rectangle, 450, takes the place of the picture's height. By
  // height alone "c602" would get 600 - 400 = 200 instead of 150.
  d.u32(define_record::kMepachi).rec("c602", "", {0, 450, 10, 10});
  g_define_data.parse_bytes(d.b.data(), static_cast<u32>(d.b.size()));
  Code c;
  c.op(Op::kCgMid).u8_(0).u32_(400).text("c602");  // eye-blink record: 600 - 450
  c.op(Op::kCgMid).u8_(1).u32_(400).text("c600");  // 400 high: 600 - 400
  // 600 - 700 would be -100, so the top is held at 0 and the picture overhangs at the bottom.
  c.op(Op::kCgMid).u8_(2).u32_(400).text("tall");  // over 600 high: 0
  c.op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(s().character_slots[0].top_y, 150);
  EXPECT_EQ(s().character_slots[1].top_y, 200);
  EXPECT_EQ(s().character_slots[2].top_y, 0);
}

TEST_F(SceneLayers, ACharacterLeftOfTheEdgeIsDrawnFromItsHiddenColumn) {
  // The colour half is red but for its first 50 columns, which are green: they lie off the edge.
  scene_host_->pictures["c600"] = {600, 400, kRed, true, 50, kGreen};
  Code c;
  // Centre 100 already gives the left edge 100 - 150 = -50; CgMidXY then sets the same left edge
  // directly.
  c.op(Op::kCgFull).text("bg").op(Op::kCgMid).u8_(3).u32_(100).text("c600");
  // The operand is unsigned, so -50 travels as its two's complement and has to be read back as a
  // signed number. With that edge, screen columns 0 to 249 show picture columns 50 to 299.
  c.op(Op::kCgMidXY).u8_(3).u32_(static_cast<u32>(-50)).u32_(200).op(Op::kEffect).u8_(0).op(Op::kKeyWait);
  const Calls calls = run(c);
  // The blink gets the true left edge, not one clipped to 0.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "blink 3 c600 -50"), calls.end());
  EXPECT_EQ(scene_pixel(0, 300) & 0x00FF00, 0u);         // no green column shows
  EXPECT_GT(scene_pixel(0, 300) & 0xFF0000, 0xF00000u);  // the red from column 50
  EXPECT_GT(scene_pixel(249, 300) & 0xFF0000, 0xF00000u);
  EXPECT_EQ(scene_pixel(250, 300), 0x0000FFu);  // the background behind the last column
}

// --- composition and effects -------------------------------------------------------------------

TEST_F(SceneLayers, EffectComposesRunsTheTransitionAndBacksUp) {
  Code c;
  // The character covers x 250 to 549 and y 200 to 599, so (400, 500) lies on it and (10, 10) on
  // the background alone.
  c.op(Op::kCgFull).text("bg").op(Op::kCgMid).u8_(0).u32_(400).text("c600").op(Op::kEffect).u8_(21);
  c.op(Op::kKeyWait);
  const Calls calls = run(c);
  // The window frame is drawn and the screen saved under it only after the transition. The last
  // call, "mode 11", belongs to KeyWait.
  EXPECT_EQ(calls, Calls({"load bg", "stop_blink -1", "load c600", "blink 0 c600 250", "transition 21",
                          "frame null", "save_under screen", "mode 11"}));
  EXPECT_EQ(scene_pixel(10, 10), 0x0000FFu);  // the blue background
  // The red character through its white mask (the blend's shift by 8 makes 255 into 254).
  EXPECT_EQ(scene_pixel(400, 500), 0xFE0000u);
  EXPECT_EQ(pixel_at(s().scene_backup, 400, 500), 0xFE0000u);
}

TEST_F(SceneLayers, SkipModeCutsButStillComposesAndBacksUp) {
  scene_host_->skip = 1;
  Code c;
  c.op(Op::kCgFull).text("bg").op(Op::kEffect).u8_(21).op(Op::kKeyWait);
  const Calls calls = run(c);
  // Skip mode replaces the effect number 21 by 0, a plain cut; the backup below still holds the
  // new scene.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "transition 0"), calls.end());
  EXPECT_EQ(pixel_at(s().scene_backup, 5, 5), 0x0000FFu);
}

TEST_F(SceneLayers, ComposingWithoutABackgroundStartsFromBlack) {
  // The first Effect puts the blue background on the scene. Without it the scene could be black
  // from the start and the check would prove nothing about the second composition.
  Code c;
  c.op(Op::kCgFull)
      .text("bg")
      .op(Op::kEffect)
      .u8_(0)
      .op(Op::kCgFullClear)
      .op(Op::kEffect)
      .u8_(0)
      .op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(scene_pixel(5, 5), 0u);
  EXPECT_EQ(g_game_state.background_name[0], '\0');
}

TEST_F(SceneLayers, CgInitRectBringsBackTheSceneOfTheLastEffect) {
  Code c;
  c.op(Op::kCgFull).text("bg").op(Op::kEffect).u8_(0);
  c.op(Op::kCgLoad).u32_(3).text("ev");
  // Draw surface 3 (green) keyed onto the scene, then the rectangle taken back from the backup.
  c.op(Op::kCgDrawKey).u32_(3).imm(100).imm(100).imm(0).imm(0).imm(50).imm(50);
  c.op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(scene_pixel(120, 120), 0x00FF00u);
  EXPECT_STREQ(g_game_state.cg_load_names[3], "ev");
  // The second half is a program of its own so that the green pixel can be checked in between; the
  // backup has to survive the loading of new code.
  Code back;
  back.op(Op::kCgInitRect).imm(100).imm(100).imm(50).imm(50).op(Op::kKeyWait);
  load(back);
  s().run(0);
  EXPECT_EQ(scene_pixel(120, 120), 0x0000FFu);
}

TEST_F(SceneLayers, AListedCgIsMarkedSeenOnceAndSavedOnce) {
  deftest::Image d;
  // Each record has a number and a name; "ev" has number 1, and "dummy" is there to show that its
  // neighbour is not marked.
  d.u32(define_record::kCgName).u32(0).text("dummy").u32(define_record::kCgName).u32(1).text("ev");
  g_define_data.parse_bytes(d.b.data(), static_cast<u32>(d.b.size()));
  Code c;
  // The second showing finds the mark already set, so it must not save again.
  c.op(Op::kCgFull).text("ev").op(Op::kCgFull).text("ev").op(Op::kKeyWait);
  const Calls calls = run(c);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "save"), 1);
  EXPECT_EQ(g_settings_block.cg_seen(1), 1);
  EXPECT_EQ(g_settings_block.cg_seen(0), 0);
}

// The calls each instruction makes, in normal mode.
struct CallCase {
  // The label printed when a case fails.
  const char* what;
  Code code;
  Calls calls;
};

class PictureCalls : public SceneLayers, public ::testing::WithParamInterface<CallCase> {};

TEST_P(PictureCalls, Table) {
  // The table leaves out what is common to its cases: the closing KeyWait and the "mode 11" it
  // records are added here.
  Code c = GetParam().code;
  c.op(Op::kKeyWait);
  Calls expected = GetParam().calls;
  expected.push_back("mode 11");
  EXPECT_EQ(run(c), expected) << GetParam().what;
}

// Gives each table entry a fresh Code to chain its operands onto inside one expression.
Code code() { return Code(); }

// Operands and recorded values differ in two ways. CModeFlash has its duration last in the code
// but first in the call. The present calls list left, top, right and bottom, while the code gives
// a width and height: CgShow 10 20 30 40 becomes 10 20 40 60.
INSTANTIATE_TEST_SUITE_P(
    Instructions, PictureCalls,
    ::testing::Values(
        CallCase{"CModeFlash: values 1-6 the colours, 0 the duration",
                 code().op(Op::kCModeFlash).u32_(1).u32_(2).u32_(3).u32_(4).u32_(5).u32_(6).u32_(700),
                 {"transition 72 700 1 2 3 4 5 6"}},
        CallCase{"EffectFlash", code().op(Op::kEffectFlash).u16_(300), {"transition 71 300"}},
        CallCase{"EffectShake",
                 code().op(Op::kEffectShake).u16_(4).u16_(8).u16_(30).u16_(500),
                 {"transition 70 4 8 30 500"}},
        CallCase{"EffectPattern: the rule as written",
                 code().op(Op::kEffectPattern).text("@s1"),
                 {"transition 50 rule=@s1", "frame null", "save_under screen"}},
        CallCase{"EffectEnv", code().op(Op::kEffectEnv).u8_(2), {"particles 2"}},
        CallCase{"EffectEnvStop", code().op(Op::kEffectEnvStop), {"particles stop"}},
        CallCase{"EffectEnvStopNoCreate", code().op(Op::kEffectEnvStopNoCreate), {"particles no_spawn"}},
        CallCase{
            "EffectEnvLoadAlpha", code().op(Op::kEffectEnvLoadAlpha).text("mask"), {"particle_image mask"}},
        CallCase{"ColorFill at once",
                 code().op(Op::kColorFill).u8_(1).u8_(2).u8_(3).u16_(0).u16_(20),
                 {"stop_full", "transition 20", "frame null", "save_under screen"}},
        CallCase{"ColorFill over 160 ms: 16 dither steps, then a cut",
                 code().op(Op::kColorFill).u8_(1).u8_(2).u8_(3).u16_(160).u16_(20),
                 []() {
                   // 16 steps of 10 ms make up the 160 ms, each presenting the whole screen first.
                   // As the fade has then already been shown, the effect number 20 gives way to a
                   // cut; with a duration of 0 it is used, as in the case above.
                   Calls c = {"stop_full"};
                   for (int i = 0; i < 16; ++i) {
                     c.push_back("present 0 0 800 600");
                     c.push_back("sleep 10");
                   }
                   c.insert(c.end(), {"transition 0", "frame null", "save_under screen"});
                   return c;
                 }()},
        CallCase{"CgDraw", code().op(Op::kCgDraw).u8_(33), {"transition 33"}},
        CallCase{"CgShow presents its rectangle",
                 code().op(Op::kCgShow).imm(10).imm(20).imm(30).imm(40),
                 {"present 10 20 40 60"}},
        CallCase{"SetMepachiTime",
                 code().op(Op::kSetMepachiTime).u32_(3000).u32_(2000).u32_(100),
                 {"blink_timing 3000 2000 100"}},
        CallCase{"MessageWindowSet 3", code().op(Op::kMessageWindowSet).u8_(3), {"style 3", "frame scene"}},
        CallCase{
            "MessageWindowSet 7 keeps the style", code().op(Op::kMessageWindowSet).u8_(7), {"frame scene"}},
        CallCase{"TextInit", code().op(Op::kTextInit).u32_(300).u32_(40), {"text_init 300 40"}},
        CallCase{"TextOut of a text",
                 code()
                     .op(Op::kTextInit)
                     .u32_(300)
                     .u32_(40)
                     .op(Op::kTextOut)
                     .u32_(10)
                     .u32_(20)
                     .u32_(300)
                     .u32_(40)
                     .u8_('@')
                     .text("hello"),
                 {"text_init 300 40", "text_draw hello"}},
        CallCase{"TextDraw",
                 code().op(Op::kTextDraw).u32_(10).u32_(20).u32_(300).u32_(40),
                 {"present 10 20 310 60"}},
        CallCase{"TextOutSet and TextDrawDefault",
                 code().op(Op::kTextOutSet).u32_(1).u32_(2).u32_(3).u32_(4).op(Op::kTextDrawDefault),
                 {"present 1 2 4 6"}},
        CallCase{"CgMidClear", code().op(Op::kCgMidClear).u8_(5), {"stop_blink 5"}},
        CallCase{"CgFullClear", code().op(Op::kCgFullClear), {"stop_full"}}));

TEST_F(SceneLayers, SkipModeShortensFlashesAndCutsTheRest) {
  scene_host_->skip = 1;
  Code c;
  // Skip mode treats each kind differently. Both flashes are cut to 10, but only CModeFlash also
  // changes its effect number to 0. The shake and the pattern become effect 0 and keep their other
  // values, and CgDraw's 33 becomes 0.
  c.op(Op::kCModeFlash).u32_(1).u32_(2).u32_(3).u32_(4).u32_(5).u32_(6).u32_(700);
  c.op(Op::kEffectFlash).u16_(300).op(Op::kEffectShake).u16_(4).u16_(8).u16_(30).u16_(500);
  c.op(Op::kEffectPattern).text("rule").op(Op::kCgDraw).u8_(33).op(Op::kKeyWait);
  const Calls calls = run(c);
  EXPECT_EQ(calls,
            Calls({"transition 0 10 1 2 3 4 5 6", "transition 71 10", "transition 0 4 8 30 500",
                   "transition 0 rule=rule", "frame null", "save_under screen", "transition 0", "mode 11"}));
}

// TextDrawFlag's place comes from two flags; a flag number that fails its check presents nothing.
TEST_F(SceneLayers, TextDrawFlagPresentsAtTheFlagsPlace) {
  // The '=' operand reads local_flags, here 40, and the '>' operand reads the flag set to 60. With
  // the size 100 by 20 the rectangle ends at 140, 80.
  g_game_state.local_flags[3] = 40;
  Scenario::set_flag_value('>', 5, 60);
  Code c;
  c.op(Op::kTextDrawFlag).flag('=', 3).flag('>', 5).u32_(100).u32_(20);
  // Flag 900 fails its check: this instruction presents nothing and writes to the log, but its
  // operands are still consumed, so the one behind it runs normally.
  c.op(Op::kTextDrawFlag).flag('=', 900).flag('>', 5).u32_(100).u32_(20);
  c.op(Op::kTextDrawFlag).imm(7).imm(8).u32_(1).u32_(2);
  c.op(Op::kKeyWait);
  EXPECT_EQ(run(c), Calls({"present 40 60 140 80", "present 7 8 8 10", "mode 11"}));
  EXPECT_TRUE(has_log());  // the flag number's compile.log line
}

TEST_F(SceneLayers, TextOutDrawsTheWriterKeyedOntoTheScreen) {
  Code c;
  c.op(Op::kTextInit)
      .u32_(30)
      .u32_(20)
      .op(Op::kTextOut)
      .u32_(100)
      .u32_(50)
      .u32_(30)
      .u32_(20)
      .u8_('C')
      .u16_(4);
  c.op(Op::kKeyWait);
  // The variable is filled after the code is built, so the text has to be looked up at run time.
  // Type 'C' takes a string variable's number, where '@' in the table above carries the text
  // itself.
  std::strcpy(g_game_state.string_vars[4], "v4");
  const Calls calls = run(c);
  EXPECT_EQ(calls[1], "text_draw v4");
  // The text area covers x 100 to 129 and y 50 to 69: (110, 60) lies inside it and (131, 60) just
  // beyond its right edge.
  EXPECT_EQ(pixel_at(scene_host_->screen(), 110, 60), 0x00FF00u);  // the writer's (fake) text colour
  EXPECT_EQ(pixel_at(scene_host_->screen(), 131, 60), 0u);
}

TEST_F(SceneLayers, ColourModesApplyAtTheNextComposition) {
  scene_host_->pictures["grey"] = {800, 600, 0x808080};
  Code c;
  c.op(Op::kCgFull).text("grey").op(Op::kColorMode).u32_(1).u8_(0xFF).u8_(0).u8_(0);
  // Nothing has run yet; the 1 seen after the run therefore comes from the instruction.
  EXPECT_EQ(g_game_state.color_mode, 0);
  c.op(Op::kEffect).u8_(0).op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(g_game_state.color_mode, 1);
  // The grey 0x80 times 255, shifted right by 8, is 127 or 0x7F; green and blue are multiplied by
  // 0.
  EXPECT_EQ(scene_pixel(1, 1), 0x7F0000u);  // multiplied by pure red: only red is left
}

// --- the layer records and the scene after a load ----------------------------------------------

TEST_F(SceneLayers, SaveAndLoadBringBackBackgroundCharactersAndColourMode) {
  Code c;
  c.op(Op::kCgFull).text("bg");
  // The centres are 100, 370, 460 and 670, so the 20-pixel-wide characters stand apart and each
  // can be seen in the samples.
  for (int slot : {0, 9, 12, 19})
    c.op(Op::kCgMid).u8_(static_cast<u8>(slot)).u32_(100 + 30 * slot).text("c40");
  c.op(Op::kColorMode).u32_(3).u8_(0).u8_(0).u8_(0).op(Op::kEffect).u8_(0).op(Op::kKeyWait);
  run(c);
  std::vector<u32> before;
  // Steps of 7 and 5 are finer than the 20 by 40 characters, so a missing or shifted one shows up.
  // Both passes use the same order, which lets the vectors be compared directly.
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 5) before.push_back(scene_pixel(x, y));
  save_and_restore();
  std::vector<u32> after;
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 5) after.push_back(scene_pixel(x, y));
  EXPECT_EQ(after, before);
  for (int slot : {0, 9, 12, 19}) EXPECT_STREQ(s().character_slots[slot].image_name, "c40") << slot;
  // The restored scene appears by a cut, not by the effect that first showed it.
  EXPECT_EQ(rec_.calls.back(), "transition 0");
}

// The copy of the scene that CgInitRect takes from (and the eye blinks compare the screen with)
// is the loaded scene, not the one shown before the load.
TEST_F(SceneLayers, ALoadBacksUpTheRestoredScene) {
  Code c;
  c.op(Op::kCgFull).text("bg").op(Op::kCgMid).u8_(0).u32_(300).text("c40").op(Op::kEffect).u8_(0);
  c.op(Op::kKeyWait);
  run(c);
  (void)s().scene_backup->fill_rect(0x654321, nullptr);
  // The backup has just been painted 0x654321, so the right pixels below can only come from the
  // restore writing it anew.
  save_and_restore();
  EXPECT_EQ(pixel_at(s().scene_backup, 5, 5), 0x0000FFu);
  // The character stands at x 290 to 309 and y 560 to 599; its green is 0xFE after the mask blend.
  EXPECT_EQ(pixel_at(s().scene_backup, 300, 590), 0x00FE00u);
}

TEST_F(SceneLayers, ASavedColourFillRestoresAsThatColour) {
  Code c;
  c.op(Op::kCgFull)
      .text("bg")
      .op(Op::kColorFill)
      .u8_(0x10)
      .u8_(0x20)
      .u8_(0x30)
      .u16_(0)
      .u16_(0)
      .op(Op::kKeyWait);
  run(c);
  // A fill has no picture name to save, so it takes record 0 with kind 12, and background_is_fill
  // tells it from a picture.
  EXPECT_EQ(g_game_state.layer_kind[0], 12);
  EXPECT_EQ(g_game_state.background_is_fill, 1);
  save_and_restore();
  EXPECT_EQ(scene_pixel(400, 300), 0x102030u);
}

TEST_F(SceneLayers, FillAndSlotZeroShareRecordZeroAndTheLaterOneIsRestored) {
  Code c;
  c.op(Op::kCgFull).text("bg").op(Op::kColorFill).u8_(0x10).u8_(0x20).u8_(0x30).u16_(0).u16_(0);
  // CgMid into slot 0 writes record 0 as well and so replaces the fill's entry, which held the
  // colour.
  c.op(Op::kCgMid).u8_(0).u32_(300).text("c40").op(Op::kEffect).u8_(0).op(Op::kKeyWait);
  run(c);
  save_and_restore();
  // The character is back; the fill's colour went with record 0, and the picture shown before
  // the fill is not brought back in its place: the background is black.
  EXPECT_STREQ(s().character_slots[0].image_name, "c40");
  EXPECT_EQ(scene_pixel(5, 5), 0u);
}

TEST_F(SceneLayers, AMissingBackgroundOnLoadLeavesBlackAndRestoresTheRest) {
  Code c;
  c.op(Op::kCgFull).text("bg").op(Op::kCgMid).u8_(4).u32_(300).text("c40").op(Op::kEffectEnv).u8_(2);
  c.op(Op::kCgLoad).u32_(7).text("ev").op(Op::kEffect).u8_(0).op(Op::kKeyWait);
  run(c);
  // The picture disappears after the state was built, so the record still names "bg" and only the
  // load finds it missing.
  scene_host_->pictures.erase("bg");
  save_and_restore();
  EXPECT_EQ(scene_pixel(5, 5), 0u);
  EXPECT_EQ(scene_pixel(300, 590), 0x00FE00u);  // the character
  const Calls& calls = rec_.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "load bg missing"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "load ev"), calls.end());  // the CgLoad picture
  // The particles are restarted last, after the scene has been rebuilt.
  EXPECT_EQ(calls.back(), "particles 2");                                    // and the particles
  EXPECT_EQ(pixel_at(s().draw_surfaces[7], 0, 0), 0x00FF00u);
}

TEST_F(SceneLayers, LongNamesAreCutWholeCharactersIntoTheirFields) {
  // 18 ASCII bytes and then a two-byte character: the record keeps the 18 bytes only.
  const std::string name = "abcdefghijklmnopqr" + sj("あ") + "xyz";
  Code c;
  c.op(Op::kCgMid).u8_(2).u32_(300).text(name).op(Op::kCgFull).text(std::string(400, 'b'));
  c.op(Op::kSaveStatus).text(std::string(300, 't')).text(std::string(300, 'm')).op(Op::kKeyWait);
  run(c);
  // The cut must fall before the two-byte character, never between its bytes, or the name would
  // end in half a character.
  EXPECT_EQ(std::string(g_game_state.layer_name[2]), "abcdefghijklmnopqr");
  // 400, 300 and 300 bytes go in; the lengths kept here and below leave the terminating NUL in
  // place.
  EXPECT_EQ(std::strlen(g_game_state.background_name), 259u);
  EXPECT_EQ(std::strlen(g_game_state.save_title), 140u);
  EXPECT_EQ(std::strlen(g_game_state.save_memo), 100u);
  EXPECT_EQ(g_game_state.layer_kind[3], 0);  // the next record is untouched
}

TEST_F(SceneLayers, NumbersOutsideTheTablesChangeNothing) {
  GameState before;
  // memcpy takes the padding bytes along, which the memcmp at the end compares too.
  std::memcpy(&before, &g_game_state, sizeof before);
  Code c;
  // 20 is the first number past the last slot, 19, and 255 the largest a byte operand can hold.
  for (u8 slot : {20, 25, 255}) {
    c.op(Op::kCgMid).u8_(slot).u32_(100).text("c600").op(Op::kCgMidAuto).u8_(slot).text("c600");
    c.op(Op::kCgMidMove)
        .u8_(slot)
        .u32_(5)
        .op(Op::kCgMidXY)
        .u8_(slot)
        .u32_(5)
        .u32_(6)
        .op(Op::kCgMidClear)
        .u8_(slot);
  }
  for (u32 n : {20u, 21u, 0xFFFFFFFFu}) c.op(Op::kCgLoad).u32_(n).text("ev");
  // This list starts at 21, while the CgLoad list starts at 20: CgLoad has to refuse 20, and for
  // the draw instructions this test makes no claim about it. 0xFFFFFFFF is -1 if taken as signed.
  for (u32 n : {21u, 1000u, 0xFFFFFFFFu}) {
    c.op(Op::kCgDrawKey).u32_(n).imm(0).imm(0).imm(0).imm(0).imm(10).imm(10);
    c.op(Op::kCgDrawColorDodge).u32_(n).imm(0).imm(0).imm(0).imm(0).imm(10).imm(10);
    c.op(Op::kCgDrawBlendPattern).u32_(n).u32_(0).u32_(0).u32_(0).u32_(0).u32_(10).u32_(10).u32_(0).u32_(0);
  }
  c.op(Op::kKeyWait);
  const Calls calls = run(c);
  EXPECT_EQ(calls, Calls({"mode 11"}));
  // The position moves with any run, so it is levelled before the whole state is compared.
  before.op_position = g_game_state.op_position;
  EXPECT_EQ(std::memcmp(&before, &g_game_state, sizeof before), 0);
}

TEST_F(SceneLayers, TheEventTableHoldsTwentyRecords) {
  Code c;
  c.op(Op::kEventInit);
  // Region numbers are 100 + i, so record 19, the last one kept, has region 119, and the five
  // dropped records would have been 120 to 124.
  for (u32 i = 0; i < 25; ++i) c.op(Op::kEventSet).u32_(i).u32_(0).u32_(10).u32_(10).u32_(100 + i).u32_(0);
  c.op(Op::kKeyWait);
  run(c);
  EXPECT_EQ(s().event_count(), 20);
  EXPECT_EQ(s().event_record(19).region_id, 119);
  s().register_event_regions();
  EXPECT_EQ(g_input.regions[119].active, 1);
  EXPECT_EQ(g_input.regions[120].active, 0);
  // The input regions are global; left active they would reach into later tests.
  g_input.deactivate_all();
}

TEST_F(SceneLayers, RestartClearsTheCharactersAndPutsTheSlotsHome) {
  Code c;
  c.op(Op::kCgMid).u8_(15).u32_(300).text("c600").op(Op::kKeyWait);
  run(c);
  // The image must exist first, or finding none after the restart would prove nothing.
  ASSERT_TRUE(s().character_images[15]->pixel_type() != pixel_type::kNone);
  s().restart();
  EXPECT_EQ(s().character_slots[15].image_name[0], '\0');
  EXPECT_EQ(s().character_images[15]->pixel_type(), pixel_type::kNone);
  EXPECT_EQ(s().character_slots[7].left_x, 600);
  EXPECT_EQ(s().character_slots[7].top_y, 300);
  // Position 12 is the first instruction, right behind the image header.
  EXPECT_EQ(s().position(), 12u);
}

}  // namespace
}  // namespace scetest

namespace scetest {
namespace {

// A choice draws the window frame on the screen (the menu copies the screen as its background),
// then opens the menu; a save made now resumes at the Select.
TEST_F(SceneTest, SelectRefreshesTheScreenThenOpensTheMenu) {
  Code c;
  c.op(Op::kMessage).text("before").u32_(1);
  // Taken before the Select is added, so it is the position of that instruction itself.
  const u32 at = c.pos();
  c.op(Op::kSelectPrint).u8_(3).text("A").text("B").text("C");
  load(c);
  // This run stops at the message. Its calls are cleared below, so the list checked holds only
  // what the second run, which reaches the Select, has made.
  s().run(0);
  rec_.calls.clear();
  s().run(0);
  EXPECT_EQ(rec_.calls, std::vector<std::string>({"frame null", "save_under screen", "select 3 A|B|C"}));
  EXPECT_EQ(g_game_state.resume_position, at);
  EXPECT_EQ(g_game_state.op_position, 0u);
}

TEST(ChoiceBacklog, ListsTheChoicesByNumber) {
  const char* texts[] = {"A", "B", "C"};
  EXPECT_EQ(Scenario::choice_backlog_text(3, texts), sj("選択肢") + "@n1. A@n2. B@n3. C@n");
  // With a count of 0 the array is not listed at all: the heading and the closing @n remain.
  EXPECT_EQ(Scenario::choice_backlog_text(0, texts), sj("選択肢") + "@n");
}

}  // namespace
}  // namespace scetest
