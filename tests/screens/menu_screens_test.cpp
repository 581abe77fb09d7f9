// The logo, ending, title and save/load screens on the fake host: their schedules on the virtual
// clock, the switches they make, the regions they register and the pixels they draw.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/save_data.h"
#include "text/font_list.h"
#include "screens/config_scene.h"
#include "screens/ending_scene.h"
#include "screens/logo_scene.h"
#include "screens/music_room_scene.h"
#include "screens/save_load_scene.h"
#include "screens/screen_fixture.h"
#include "screens/screen_parts.h"
#include "screens/title_scene.h"

namespace {

using namespace screen_test;

// fill_rect() is given these values as they are, while raw pixel writes and the expected values of
// pixel() go through word(). A new check must compare with word(colour).
constexpr u32 kSheetColour = 0x345678;
constexpr u32 kLitColour = 0xC0A020;
constexpr u32 kMarkColour = 0x20A0C0;

// The fake host with every sheet these screens load (one colour each, the title's highlighted
// buttons another) and a log of the sound and script calls.
class MenuHost : public FakeHost {
 public:
  // The two message sheets go to the base class and are not logged, so `loaded` lists just the
  // screen's own pictures. An exact comparison of `loaded` therefore stays the same whether or not
  // a box sheet was loaded.
  int load_image(Surface* s, const char* name) override {
    const std::string n = name;
    if (n == "p_MsgBox20" || n == "p_select") return FakeHost::load_image(s, name);
    loaded.push_back(n);
    // The logo and the ending load into plain surfaces: filled through their pixels.
    auto sized = [s](int w, int h, u32 colour) {
      (void)s->create(w, h);
      // lock() may return null, in which case the loop writes nothing. The index runs over pitch()
      // * h 32-bit words, so pitch() is taken as a count of pixels rather than bytes, and any
      // padding at the end of a row is filled too.
      auto* p = static_cast<u32*>(s->lock());
      for (int i = 0; p && i < s->pitch() * h; ++i) p[i] = colour;
      s->unlock();
    };
    // Rows 810 to 1019 of the first 360 columns get the highlight colour, so a title test can tell
    // from one pixel whether a button was drawn from the normal or the highlighted part of the
    // sheet.
    if (n == "p_menu") {
      sized(800, 1020, word(kSheetColour));
      Rect lit{0, 810, 360, 1020};
      static_cast<RasterSurface*>(s)->fill_rect(kLitColour, &lit);
    } else if (n == "p_endstaff") {
      sized(1413, 2700, 0xFFFFFF);
    } else if (n == "p_endlogo") {
      sized(1600, 100, 0xFFFFFF);
    } else if (n == "p_music") {
      // The lower part holds three columns of 328 pixels (984 = 3 * 328): plain, hover and mark.
      // The different colours tell a test which sprite was drawn last at a point.
      sized(984, 1121, word(kSheetColour));
      Rect hover{328, 701, 656, 1121}, marks{656, 701, 984, 1121};
      static_cast<RasterSurface*>(s)->fill_rect(kLitColour, &hover);
      static_cast<RasterSurface*>(s)->fill_rect(kMarkColour, &marks);
    } else if (n == "p_load" || n == "p_save") {
      sized(832, 1812, word(kSheetColour));
    } else {
      sized(800, 600, 0x808080);
    }
    return 1;
  }
  void start_silent_bgm() override { calls.push_back("silent"); }
  void play_bgm(int track, int loop) override {
    calls.push_back("play " + std::to_string(track) + " " + std::to_string(loop));
  }
  void stop_bgm() override { calls.push_back("stop"); }
  void fade_out_bgm(int seconds) override { calls.push_back("fade " + std::to_string(seconds)); }
  void clear_pending_bgm() override { calls.push_back("clear"); }
  void stop_channel(int handle) override { channels.push_back(handle); }
  // Looks the scene up by `current` when called, so it resets whichever scene the table holds at
  // that moment; an empty slot is skipped.
  void reset_current_scene() override {
    if (Scene* s = get_scene(current)) s->reset();
  }
  void restart_script() override { calls.push_back("restart"); }
  void play_se(const char* name, int loop) override { calls.push_back(std::string("se ") + name + " " + std::to_string(loop)); }
  void play_ambient(const char* name, int handle) override {
    calls.push_back(std::string("ambient ") + name + " " + std::to_string(handle));
  }
  void stop_bgm_stream() override { calls.push_back("stop stream"); }
  // Both vectors grow together so that entry i of one belongs to entry i of the other. A test that
  // clears one must clear the other as well.
  void set_channel_volume(int handle, int level, const char* name) override {
    volumes.push_back({handle, level});
    volume_names.push_back(name ? name : "");
  }
  // The level a channel was given last; -1 for none.
  int volume_of(int handle) const {
    // Searches from the newest entry back, since a channel may be set several times. After
    // {0x70000, 0} and then {0x70000, 60} the answer is 60.
    for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)
      if (it->first == handle) return it->second;
    return -1;
  }
  std::vector<std::string> calls;
  // Handles passed to stop_channel() are kept apart from `calls`, so exact comparisons of `calls`
  // say nothing about stopped channels. They add up until a test clears them.
  std::vector<int> channels;
  std::vector<std::string> volume_names;  // the name given with each entry of `volumes`
};

// Owns the fake host and drives whichever scene `host.current` selects. Tests put scenes in
// `host.table`, set codes and cursor positions, and call pass(); time moves through `g_now`, so no
// test waits in real time.
class MenuScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.init_status, status::kOk);
    reset_globals(host);
  }
  void TearDown() override {
    // The select menu is a global and outlives this fixture's host, so its pointer is dropped
    // here. The table is emptied for the same reason: scenes held by derived fixtures are
    // destroyed before the host, which is a member of the base.
    g_select_menu.set_host(nullptr);
    for (Scene*& s : host.table) s = nullptr;
  }
  // Steps the current screen of the table as the scene driver does, then waits ms.
  void pass(u32 ms = 2) {
    // The scene is looked up once per pass, so if a step switches `current`, the new scene first
    // runs in the next pass. The clock is moved after the stepping, so what a scene does in this
    // pass is timed by the old `g_now`.
    if (Scene* s = host.get_scene(host.current)) {
      while (s->step()) {
      }
    }
    g_now += ms;
  }
  // The cursor there for one pass, then a click read in the next.
  void click_at(int x, int y) {
    // The first pass lets the screen register the hover before the click arrives, which keeps this
    // apart from the tests where move and click come together. With the default wait, the call
    // moves the clock by 4 ms.
    move_to(x, y);
    pass();
    press(input_code::kLeftButton);
    pass();
  }
  MenuHost host;
};

// --- ending -----------------------------------------------------------------------------------

TEST(EndingSchedule, RollPositionLogoAndBackground) {
  struct Case {
    u32 e;
    int position;
    bool finished;
  };
  // The positions fit 10200 rows in 195000 ms, cut to a whole number: 100000 * 10200 / 195000 =
  // 5230.7, so 5230. The roll runs on past 10200 until 205000, where it is finished and rests at
  // 10200. The last case does not fit in a signed 32-bit value.
  for (const Case& c : {Case{0, 0, false}, Case{100000, 5230, false}, Case{195000, 10200, false},
                        Case{204999, 10723, false}, Case{205000, 10200, true}, Case{4000000000u, 10200, true}}) {
    // Starts as the opposite of the expected value, so the check fails if staff_position() leaves
    // the flag unwritten.
    bool finished = !c.finished;
    EXPECT_EQ(EndingScene::staff_position(c.e, &finished), c.position) << c.e;
    EXPECT_EQ(finished, c.finished) << c.e;
  }
  // From 185000 the logo rises 400 rows in 10000 ms, one row per 25 ms: at 185025 the top is 600 -
  // 1 = 599, at 190000 it is 600 - 200 = 400. From 195000 it stays at 200. At 185000 itself there
  // is nothing to draw yet and the result is false.
  int y = -1;
  EXPECT_FALSE(EndingScene::logo_top(185000, &y));
  EXPECT_TRUE(EndingScene::logo_top(185025, &y));
  EXPECT_EQ(y, 599);
  EXPECT_TRUE(EndingScene::logo_top(190000, &y));
  EXPECT_EQ(y, 400);
  EXPECT_TRUE(EndingScene::logo_top(195000, &y));
  EXPECT_EQ(y, 200);
  EXPECT_TRUE(EndingScene::logo_top(300000, &y));
  EXPECT_EQ(y, 200);
  EXPECT_EQ(EndingScene::background_index(1999), -1);
  EXPECT_EQ(EndingScene::background_index(2000), 0);
  EXPECT_EQ(EndingScene::background_index(100000), 5);
  // The index counts from 0 and the number in the name from 1, so index 5 is BG006.
  EXPECT_STREQ(EndingScene::kBackgroundNames[5], "BG006");
  // A frame that comes very late stays on the last of the eleven pictures.
  EXPECT_EQ(EndingScene::background_index(209000), 10);
  EXPECT_EQ(EndingScene::background_index(4000000000u), 10);
}

TEST_F(MenuScreens, EndingLayoutHoldsItsBandsAndBlanks) {
  EndingScene ending(host);
  ending.build_staff_layout();
  int bands = 0;
  // The comparison is evaluated before the addition, so each band that is not blank adds 1.
  for (int v : ending.layout) bands += v != EndingScene::kBlankBand;
  EXPECT_EQ(bands, 65);
  EXPECT_EQ(ending.layout[23], 54);
  EXPECT_EQ(ending.layout[24], 23);
  EXPECT_EQ(ending.layout[25], 0);
  EXPECT_EQ(ending.layout[68], 6);
  EXPECT_EQ(ending.layout[193], 21);
  EXPECT_EQ(ending.layout[194], 54);
  // No picture is current after the layout is built; -1 is also what background_index() gives
  // before 2000 ms.
  EXPECT_EQ(ending.current_background, -1);
}

TEST_F(MenuScreens, EndingStartsBlackPlaysOnceAndLeavesOnAClick) {
  // Runs the whole ending in both modes, each with a fresh scene. The logs compared as a whole are
  // cleared at the top of each round; `channels` is not.
  for (int entry : {0, 1}) {
    EndingScene ending(host);
    host.table[11] = &ending;
    host.current = 11;
    host.calls.clear();
    host.loaded.clear();
    host.scenes_set.clear();
    host.runs = 0;
    ending.reset();
    ending.set_mode(entry);
    // The scene starts within this pass, and the clock then jumps by 1000 ms, so the next pass
    // draws the state one second into the schedule.
    pass(1000);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "play 7 0"}));
    // The log keeps the first round's entries, so the count is 12 after the first round and 24
    // after the second. This is an ASSERT because the next line indexes the vector.
    ASSERT_EQ(host.channels.size(), 12u * (entry + 1));
    EXPECT_EQ(host.channels[11], 0x100000);
    ASSERT_EQ(host.loaded.size(), 13u);
    EXPECT_EQ(host.loaded[0], "p_endstaff");
    EXPECT_EQ(host.loaded[12], "bgb");
    // At 1000 ms nothing is drawn: no background, no band before index 24, no logo.
    pass();
    EXPECT_EQ(pixel(host.screen(), 400, 300), 0u);
    EXPECT_EQ(pixel(host.screen(), 10, 10), 0u);
    press(input_code::kLeftButton);
    pass();
    // The click just moves the scene to kLeave; the switch of scene happens in the following pass,
    // which also returns it to kStart so it can be entered again.
    EXPECT_EQ(ending.sub_state, EndingScene::kLeave);
    pass();
    EXPECT_EQ(ending.sub_state, EndingScene::kStart);
    // Mode 1 returns to scene 3 and runs the script once; mode 0 goes to scene 1 and runs nothing,
    // so `runs` equals the mode.
    EXPECT_EQ(host.scenes_set, std::vector<int>{entry == 1 ? 3 : 1});
    EXPECT_EQ(host.runs, entry);
    // The scene is local to the loop body, so its slot must be emptied before it is destroyed.
    host.table[11] = nullptr;
  }
}

TEST_F(MenuScreens, EndingStaysOnItsLastFrameUntilACode) {
  EndingScene ending(host);
  host.table[11] = &ending;
  host.current = 11;
  ending.reset();
  pass();
  // The first pass set the start time. With its own 2 ms the elapsed time is now 205002, just past
  // the point where the roll counts as finished.
  g_now += 205000;
  pass();
  EXPECT_EQ(ending.sub_state, EndingScene::kFinished);
  // Once finished, the scene must stop presenting: two more seconds may pass without raising this
  // count and without a change of scene.
  const int presents = host.presenter.count;
  pass(1000);
  pass(1000);
  EXPECT_EQ(host.presenter.count, presents);
  EXPECT_TRUE(host.scenes_set.empty());
  press(13);
  pass();
  pass();
  EXPECT_EQ(host.scenes_set, std::vector<int>{1});
}

// --- logo -------------------------------------------------------------------------------------

TEST_F(MenuScreens, LogoShowsTwoPicturesForThreeSecondsEachAndIgnoresInput) {
  LogoScene logo(host);
  host.table[0] = &logo;
  host.current = 0;
  logo.reset();
  // Taken before the first pass, because that is when the scene starts timing its first picture.
  const u32 start = g_now;
  pass();
  EXPECT_EQ(host.calls, std::vector<std::string>{"silent"});
  EXPECT_EQ(host.loaded, (std::vector<std::string>{"plogo", "pwarn"}));
  EXPECT_EQ(logo.shown, 1);
  press(input_code::kLeftButton);
  // The passes here run at 2, 12, ... 5992 ms after the start, and none may switch the scene. The
  // loop ends with the clock at 6002, so the two passes after it are the first beyond six seconds.
  while (g_now < start + 6000) {
    pass(10);
    EXPECT_TRUE(host.scenes_set.empty()) << g_now - start;
  }
  EXPECT_EQ(logo.shown, 2);
  pass();
  pass();
  EXPECT_EQ(host.scenes_set, std::vector<int>{1});
  EXPECT_EQ(g_input.code, input_code::kLeftButton);  // left for the title
  // The picture is released on leaving, and the pointer is cleared with it.
  EXPECT_EQ(logo.logo, nullptr);
}

// --- title ------------------------------------------------------------------------------------

class TitleScreen : public MenuScreens {
 protected:
  void SetUp() override {
    MenuScreens::SetUp();
    host.table[1] = &title;
    host.table[3] = &game;
    host.table[7] = &config;
    host.table[8] = &save;
    host.current = 1;
    title.reset();
    pass();
  }
  TitleScene title{host};
  RecordingScene game, config, save;
};

TEST_F(TitleScreen, EntryShowsThePictureAndPlaysTheTitleMusic) {
  EXPECT_EQ(title.sub_state, TitleScene::kMenu);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"clear", "stop", "play 5 1"}));
  pass();  // the menu pass draws the button area from the clean picture
  EXPECT_EQ(pixel(host.screen(), 377, 470), word(kSheetColour));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(g_input.regions[i].active) << i;
  EXPECT_EQ(g_input.regions[8].x, 13);
  // Hovering button 0 shows its highlight from the sheet's rows 810..1019.
  move_to(377, 470);
  pass();
  EXPECT_EQ(title.hovered, 0);
  EXPECT_EQ(pixel(host.screen(), 377, 470), word(kLitColour));
  // The buttons lie 43 pixels apart, running left from button 0, so x 33 is 377 - 43 * 8, on
  // button 8. It must keep the plain colour while button 0 is lit.
  EXPECT_EQ(pixel(host.screen(), 33, 470), word(kSheetColour));
}

TEST_F(TitleScreen, KeysOpenTheLoadAndConfigurationScreens) {
  press(76);
  pass();
  EXPECT_EQ(host.current, 8);
  EXPECT_EQ(save.modes, std::vector<int>{1});
  EXPECT_EQ(save.pages, std::vector<int>{1});
  // Puts the title back as the current scene by hand, as if the load screen had closed. The next
  // pass goes through its return state and ends in the menu.
  host.current = 1;
  pass();
  EXPECT_EQ(title.sub_state, TitleScene::kMenu);
  // The count runs from SetUp, so 12 also shows that the first entry stopped no channel.
  EXPECT_EQ(host.channels.size(), 12u);  // the return stops the ambient loops
  press(86);
  pass();
  EXPECT_EQ(host.current, 7);
  EXPECT_EQ(config.pages, std::vector<int>{1});
}

TEST_F(TitleScreen, NewGameStartsTheScriptOnTheGameScreen) {
  move_to(377, 470);
  pass();
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(host.current, 3);
  EXPECT_EQ(game.modes, std::vector<int>{1});
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(title.sub_state, TitleScene::kReturn);
  // The restart comes last, after whatever the title does to its own music.
  EXPECT_EQ(host.calls.back(), "restart");
}

TEST_F(TitleScreen, AClickThatComesWithAMoveActsOnTheButtonMovedTo) {
  move_to(377, 470);
  // No pass comes between the move and the click, so the button has never been hovered when the
  // code arrives.
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(host.current, 3);
}

TEST_F(TitleScreen, AButtonWithoutItsScreenDoesNothing) {
  // Two buttons left of button 0. The slot of its scene is empty, and the title must then stay in
  // its menu instead of switching to a scene that does not exist.
  move_to(377 - 43 * 2, 470);  // the CG gallery, not in this table
  pass();
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(host.current, 1);
  EXPECT_EQ(title.sub_state, TitleScene::kMenu);
}

TEST_F(TitleScreen, QuitBoxArrowsAndEnter) {
  press(27);
  pass();
  EXPECT_EQ(title.sub_state, TitleScene::kQuitBox);
  // The menu's regions are switched off while the box is open, so a click beside the box cannot
  // reach a button under it. The box uses ids 9 and 10, which follow the nine buttons.
  EXPECT_FALSE(g_input.regions[0].active);
  EXPECT_TRUE(g_input.regions[9].active);
  press(37);  // nothing selected: yes
  pass();
  EXPECT_EQ(title.hovered, 9);
  press(39);
  pass();
  EXPECT_EQ(title.hovered, 10);
  press(13);  // no: back to the menu, music again
  pass();
  EXPECT_EQ(title.sub_state, TitleScene::kReturn);
  // Cleared so that the music call found next comes from the return pass and not from the first
  // entry.
  host.calls.clear();
  pass();
  EXPECT_EQ(host.calls.back(), "play 5 1");
  // Second time through the box, now confirming with yes selected, which makes scene 12 current.
  press(27);
  pass();
  press(37);
  pass();
  press(13);
  pass();
  EXPECT_EQ(host.current, 12);
}

// --- music room -------------------------------------------------------------------------------

class MusicRoom : public MenuScreens {
 protected:
  void SetUp() override {
    MenuScreens::SetUp();
    host.table[6] = &room;
    host.current = 6;
    room.reset();
    pass();
  }
  MusicRoomScene room{host};
};

TEST_F(MusicRoom, TracksFadeIntoEachOtherAndStop) {
  EXPECT_EQ(host.calls, (std::vector<std::string>{"clear", "stop"}));
  host.calls.clear();
  // Rows are 64 pixels high from y 112, and + 30 is near the middle of one. `playing` counts from
  // 0 while play_bgm() gets the track number, so track 2 is index 1.
  click_at(100, 112 + 64 + 30);  // track 2
  EXPECT_EQ(host.calls, (std::vector<std::string>{"fade 1", "play 2 1"}));
  EXPECT_EQ(room.playing, 1);
  // The cursor rests on it: the hover sprite over the mark.
  EXPECT_EQ(pixel(host.screen(), 100, 112 + 64 + 30), word(kLitColour));
  // One pixel lower, still in the same row: the cursor has moved, but the track that is playing
  // must not be faded and started again, so the log stays at two calls.
  click_at(100, 112 + 64 + 31);  // the same track again: nothing
  EXPECT_EQ(host.calls.size(), 2u);
  // The hover sprite covers the mark, so the cursor has to leave the row before the mark's colour
  // can be seen.
  move_to(700, 300);
  pass();
  EXPECT_EQ(pixel(host.screen(), 100, 112 + 64 + 30), word(kMarkColour));
  click_at(100, 112 + 64 * 4 + 30);  // track 5
  EXPECT_EQ(host.calls.back(), "play 5 1");
  click_at(600, 60);  // stop: the mark goes in the same redraw
  EXPECT_EQ(host.calls.back(), "fade 1");
  EXPECT_EQ(room.playing, -1);
  // With the cursor off the row and no track playing, the row must show the plain sheet again,
  // neither hover nor mark.
  move_to(700, 300);
  pass();
  EXPECT_EQ(pixel(host.screen(), 100, 112 + 64 * 4 + 30), word(kSheetColour));
}

TEST_F(MusicRoom, EscLeavesForTheTitleAndReleases) {
  press(27);
  pass();
  EXPECT_EQ(host.scenes_set, std::vector<int>{1});
  EXPECT_EQ(host.calls.back(), "stop");
  // The surface is released on leaving and the state goes back to kLoad. Both must happen
  // together, or a later entry would draw from a surface that is gone.
  EXPECT_FALSE(room.page_surface.made());
  // Entered again by any way: it loads what it released.
  EXPECT_EQ(room.sub_state, MusicRoomScene::kLoad);
  host.current = 6;
  host.loaded.clear();
  pass();
  EXPECT_EQ(host.loaded, std::vector<std::string>{"p_music"});
  EXPECT_EQ(room.sub_state, MusicRoomScene::kRunning);
}

// --- configuration ----------------------------------------------------------------------------

TEST(ConfigSliders, ValuesAndKnobs) {
  struct Case {
    int x, speed, wait;
  };
  // The track runs from x 435 to 690 with the values falling to the right. One pixel in, the wait
  // is 50 - 49 / 255 = 49.8 and 49 is expected, so the value is cut, not rounded.
  for (const Case& c : {Case{435, 200, 50}, Case{563, 100, 25}, Case{690, 1, 1}, Case{436, 199, 49}}) {
    EXPECT_EQ(ConfigScene::text_speed_at(c.x, 150), c.speed) << c.x;
    EXPECT_EQ(ConfigScene::auto_wait_at(c.x, 190), c.wait) << c.x;
  }
  // Points off the track give -1, which stands apart from the slider values, whose lowest is 1.
  // Here x 434 is one pixel left of the start, and y 161 is outside the row.
  EXPECT_EQ(ConfigScene::text_speed_at(434, 150), -1);
  EXPECT_EQ(ConfigScene::text_speed_at(563, 161), -1);
  EXPECT_EQ(ConfigScene::opacity_at(201, 420), 100);
  EXPECT_EQ(ConfigScene::opacity_at(357, 420), -1);
  // Knob positions run the other way from the values: 1 is at the right end, 688, and the largest
  // at 432. Half of either range, 100 of 200 or 25 of 50, is at 560, the middle.
  EXPECT_EQ(ConfigScene::text_speed_knob(1), 688);
  EXPECT_EQ(ConfigScene::text_speed_knob(200), 432);
  EXPECT_EQ(ConfigScene::text_speed_knob(100), 560);
  EXPECT_EQ(ConfigScene::auto_wait_knob(1), 688);
  EXPECT_EQ(ConfigScene::auto_wait_knob(25), 560);
}

TEST(ConfigFonts, RowsWrapForAnyNumberOfFaces) {
  // With no faces there is no valid index, so the answer is -1 and callers must check it before
  // reading a name.
  EXPECT_EQ(ConfigScene::font_index(0, 0, 0), -1);
  EXPECT_EQ(ConfigScene::font_index(-5, 2, 1), 0);
  // The row is top + r wrapped into 0..count-1. For -5 with three faces that is 1, while % in C++
  // gives -2, so negative sums need a correction.
  EXPECT_EQ(ConfigScene::font_index(-5, 0, 3), 1);  // up from the top of three faces
  EXPECT_EQ(ConfigScene::font_index(-5, 4, 4), 3);
  EXPECT_EQ(ConfigScene::font_index(998, 4, 1000), 2);
  for (int count : {1, 3, 4, 1000}) {
    // The top row may be negative or beyond the count, and the list may have fewer faces than the
    // five rows; the index must still be in range.
    for (int top = -12; top < 12; ++top) {
      for (int r = 0; r < 5; ++r) {
        const int i = ConfigScene::font_index(top, r, count);
        EXPECT_TRUE(i >= 0 && i < count) << count << " " << top << " " << r;
      }
    }
  }
}

// Settings and the font count are globals, so they are set to known values before each test and
// put back after it. The names written into the font table are not restored, just the count.
class ConfigScreen : public MenuScreens {
 protected:
  void SetUp() override {
    MenuScreens::SetUp();
    saved_count = g_installed_font_count;
    g_settings.set_defaults();
    host.table[7] = &config;
    host.current = 7;
  }
  void TearDown() override {
    g_installed_font_count = saved_count;
    g_settings.set_defaults();
    MenuScreens::TearDown();
  }
  // Mode and start page have to be set after reset() and before the pass, as that pass builds the
  // page from them. Page 0 is the system page. The caller must see to it that `host.current` is 7.
  void open(int return_scene) {
    config.reset();
    config.set_mode(return_scene);
    config.set_start_page(0);
    pass();
  }
  int saved_count = 0;
  ConfigScene config{host};
};

TEST_F(ConfigScreen, OptionsAndSlidersChangeTheSettings) {
  open(1);
  EXPECT_EQ(config.sub_state, ConfigScene::kSystemPage);
  click_at(290, 213);
  EXPECT_EQ(g_settings_block.effect_level(), 2);
  click_at(139, 299);
  EXPECT_EQ(g_settings_block.skip_unread(), 1);
  click_at(290, 357);
  EXPECT_EQ(g_settings_block.skip_after_choice(), 1);
  click_at(563, 150);
  EXPECT_EQ(g_settings_block.text_speed(), 100);
  // A larger number is slower, so Left raises 100 to 101. The key acts on this slider because the
  // cursor still rests on it after the click.
  press(37);  // Left on the hovered slider: one slower
  pass();
  EXPECT_EQ(g_settings_block.text_speed(), 101);
  click_at(201, 420);
  EXPECT_EQ(g_settings_block.colour(colour_index::kWindow).level, 100);
  press(39);
  pass();
  EXPECT_EQ(g_settings_block.colour(colour_index::kWindow).level, 101);
  click_at(139, 155);  // full screen
  EXPECT_EQ(g_settings_block.fullscreen(), 1);
  EXPECT_EQ(host.fullscreen_calls, 1);
  click_at(139, 155);  // already: no second switch
  EXPECT_EQ(host.fullscreen_calls, 1);
}

TEST_F(ConfigScreen, DraggingASliderFollowsTheCursorWhileTheButtonIsHeld) {
  open(1);
  move_to(600, 150);
  press(input_code::kLeftButton);  // the press comes with the move onto the slider
  pass();
  EXPECT_EQ(config.sub_state, ConfigScene::kDrag);
  move_to(563, 150);
  // Written directly into the input state and not set again before the next pass, which must still
  // drag. The drag ends when the code is 0.
  g_input.code = input_code::kLeftDrag;
  pass();
  EXPECT_EQ(g_settings_block.text_speed(), 100);
  // While dragging, x is held to the track, so 900 counts as its right end and gives 1. A plain
  // click beside the track would not count as a hit.
  move_to(900, 150);  // past the track: its far end
  pass();
  EXPECT_EQ(g_settings_block.text_speed(), 1);
  g_input.code = 0;  // the button is let go
  pass();
  EXPECT_EQ(config.sub_state, ConfigScene::kSystemPage);
}

TEST_F(ConfigScreen, DefaultsBoxPutsTheSystemSettingsBack) {
  open(1);
  // Both values differ from the defaults checked below, 20 and 0, so the test can see them being
  // put back.
  g_settings_block.set_text_speed(7);
  g_settings_block.set_skip_unread(1);
  click_at(467, 67);
  EXPECT_EQ(config.sub_state, ConfigScene::kDefaultsBox);
  press(39);  // nothing selected: yes
  pass();
  press(13);
  pass();
  // Confirming leads to kBuild first, which takes one more pass to draw the page again with the
  // restored values.
  EXPECT_EQ(config.sub_state, ConfigScene::kBuild);
  EXPECT_EQ(g_settings_block.text_speed(), 20);
  EXPECT_EQ(g_settings_block.skip_unread(), 0);
  pass();
  EXPECT_EQ(config.sub_state, ConfigScene::kSystemPage);
}

TEST_F(ConfigScreen, FontListWithNoneOneOrManyFaces) {
  // Covers an empty list, fewer faces than the five rows, and more than fit on the page. Every way
  // of scrolling and a click on a row is tried with each count, and the top row must stay within
  // 0..count-1.
  for (int count : {0, 1, 4, 30}) {
    for (int i = 0; i < count; ++i) g_installed_fonts[i].assign(i % 2 ? "IPAGothic" : "IPAPGothic");
    g_installed_font_count = count;
    open(1);
    click_at(700, 330);  // up
    click_at(700, 400);  // down
    press(33);
    pass();
    press(input_code::kWheelForward);
    pass();
    click_at(450, 330);  // the first row
    if (count == 0) {
      EXPECT_EQ(config.font_changed, 0);
    } else {
      EXPECT_GE(config.font_top, 0);
      EXPECT_LT(config.font_top, count);
    }
  }
}

TEST_F(ConfigScreen, LeavingToTheGameBringsItsMusicBack) {
  g_game_state.bgm_track = 4;
  open(3);
  // Opening the screen takes the track number out of the game state and sets it to 0. The screen
  // keeps the 4 itself and plays it again on leaving for scene 3.
  EXPECT_EQ(g_game_state.bgm_track, 0);
  host.calls.clear();
  press(27);
  pass();
  EXPECT_EQ(host.scenes_set.back(), 3);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "play 4 1"}));
  // Global state: without this, the second half would open with a track to bring back.
  g_game_state.bgm_track = 0;
  // To the title: nothing plays.
  host.current = 7;
  open(1);
  host.calls.clear();
  press(27);
  pass();
  EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
}

TEST(ConfigSoundSliders, LevelAtAClick) {
  // The level runs from 0 to 100 along x, and clicks left or right of the track are held to its
  // ends, as x 90 and x 400 show. The answer also depends on y: at x 229 it is 50 for y 320 but
  // 100 for y 340.
  EXPECT_EQ(ConfigScene::level_at(52, 229, 320), 50);
  EXPECT_EQ(ConfigScene::level_at(52, 90, 320), 0);
  EXPECT_EQ(ConfigScene::level_at(52, 400, 320), 100);
  EXPECT_EQ(ConfigScene::level_at(52, 229, 340), 100);
  EXPECT_EQ(ConfigScene::level_at(56, 441 + 64, 200), 25);
}

TEST_F(ConfigScreen, SoundPageTestsMutesAndLevels) {
  config.reset();
  config.set_mode(1);
  config.set_start_page(1);
  pass();
  EXPECT_EQ(config.sub_state, ConfigScene::kSoundPage);
  // Eight tests started and silenced, the music test (track 99) last.
  EXPECT_EQ(host.calls.back(), "play 99 1");
  // The tests are started when the page opens but given level 0, so turning one on later is a
  // matter of volume and not of starting a sound.
  EXPECT_EQ(host.volume_of(0x70000), 0);
  click_at(227, 365);  // test 74: ambient 3 on at its group's level
  EXPECT_EQ(config.test_on[2], 1);
  // The same offset serves three places: index 2 in `test_on`, the level at kAmbient1 + 2 and the
  // mute at kAmbientMute1 + 2.
  EXPECT_EQ(host.volume_of(0x70000), g_settings_block.level(sound_level::kAmbient1 + 2));
  click_at(323, 365);  // its mute
  EXPECT_EQ(host.volume_of(0x70000), 0);
  EXPECT_EQ(g_settings_block.level(sound_level::kAmbientMute1 + 2), 1);
  click_at(323, 366);  // unmuted: audible again
  EXPECT_EQ(host.volume_of(0x70000), g_settings_block.level(sound_level::kAmbient1 + 2));
  click_at(229, 320);  // the effects slider at its middle
  EXPECT_EQ(g_settings_block.level(sound_level::kEffects), 50);
  EXPECT_EQ(host.volume_of(0x40000), 50);
  // Moving the slider turns the group's test on by itself, so the new level can be heard at once;
  // its test button was never clicked.
  EXPECT_EQ(config.test_on[1], 1);
  click_at(421, 500);  // preset 0: every test off and silent
  for (int k = 0; k < ConfigScene::kGroups; ++k) EXPECT_EQ(config.test_on[k], 0) << k;
  EXPECT_EQ(host.volume_of(0x70000), 0);
}

// A voice test's level goes with its voice's name, which chooses the voice group's own mute; the
// other tests name nothing.
TEST_F(ConfigScreen, SoundPageVoiceTestsNameTheirVoice) {
  config.reset();
  config.set_mode(1);
  config.set_start_page(1);
  pass();
  ASSERT_EQ(config.sub_state, ConfigScene::kSoundPage);
  struct Row {
    int x, y, k, handle;
    const char* name;
  } rows[] = {
      {567, 181, 5, 0x10000, "w123456a"},
      {567, 337, 7, 0x500000, "w123456b"},
      {227, 365, 2, 0x70000, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The log already holds the levels set when the page opened. Emptying both vectors makes the
    // last entries belong to this click.
    host.volumes.clear();
    host.volume_names.clear();
    click_at(r.x, r.y);
    EXPECT_EQ(config.test_on[r.k], 1);
    ASSERT_FALSE(host.volumes.empty());
    EXPECT_EQ(host.volumes.back().first, r.handle);
    EXPECT_EQ(host.volume_names.back(), r.name);
  }
}

TEST_F(ConfigScreen, StoringTheUserPresetSavesTheSettingsAtOnce) {
  const std::string folder = ::testing::TempDir() + "config_store/";
  // Removes what an interrupted earlier run may have left, so the file found below was written by
  // this test.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Held as a std::string copy, since set_base_folder() is about to change the folder it came
  // from.
  const std::string before = g_settings.base_folder();
  g_settings.set_base_folder(folder.c_str());
  config.reset();
  config.set_mode(1);
  config.set_start_page(1);
  pass();
  click_at(229, 320);  // effects at 50
  // The file must exist right after this click, without leaving the screen.
  click_at(641, 500);  // store
  EXPECT_TRUE(std::filesystem::exists(folder + "rusk_system.dat"));
  EXPECT_EQ(g_settings_block.user_level(sound_level::kEffects), 50);
  for (int o = 0; o <= 20; ++o) EXPECT_EQ(g_settings_block.user_level(o), g_settings_block.level(o)) << o;
  // Restored before the folder is deleted, so the settings do not point to a folder that is gone.
  // The checks above are EXPECTs, so a failed one does not skip this.
  g_settings.set_base_folder(before.c_str());
  std::filesystem::remove_all(folder);
}

TEST_F(ConfigScreen, EscInTheResetBoxStopsTheMusicTest) {
  config.reset();
  config.set_mode(1);
  config.set_start_page(1);
  pass();
  click_at(600, 60);  // reset
  EXPECT_EQ(config.sub_state, ConfigScene::kResetBox);
  host.calls.clear();
  press(27);
  pass();
  // The stream has to be stopped first, before the rebuild makes calls of its own.
  EXPECT_EQ(host.calls.front(), "stop stream");
  EXPECT_EQ(config.sub_state, ConfigScene::kBuild);
}

TEST_F(ConfigScreen, MuteBytesFromTheFileCountAsZeroOrOne) {
  // Any nonzero byte counts as muted. The 7 becomes 1 both in the screen's copy and in the
  // settings block, so later comparisons with 1 hold.
  g_settings_block.set_level(sound_level::kEffectsMute, 7);
  open(1);
  EXPECT_EQ(config.mute_copies[1], 1);
  EXPECT_EQ(g_settings_block.level(sound_level::kEffectsMute), 1);
}

// --- save and load ----------------------------------------------------------------------------

class SaveScreen : public MenuScreens {
 protected:
  void SetUp() override {
    MenuScreens::SetUp();
    // The slots are global, so they are zeroed before and after each test; a slot with `in_use` 0
    // counts as empty.
    for (GameState& s : g_save_data.slots) std::memset(&s, 0, sizeof s);
    host.table[8] = &screen;
    host.current = 8;
  }
  void TearDown() override {
    for (GameState& s : g_save_data.slots) std::memset(&s, 0, sizeof s);
    MenuScreens::TearDown();
  }
  // The return scene decides what is offered: scene 1 is the title, scene 3 the game. As with the
  // other screens, both values are set before the pass that loads the page.
  void open(int return_scene, int tab) {
    screen.reset();
    screen.set_mode(return_scene);
    screen.set_start_page(tab);
    pass();
  }
  SaveLoadScene screen{host};
};

TEST_F(SaveScreen, FromTheTitleTheSaveTabIsNotOffered) {
  open(1, SaveLoadScene::kLoadTab);
  EXPECT_EQ(screen.sub_state, SaveLoadScene::kPage);
  move_to(579, 21);
  EXPECT_EQ(g_input.hit_test(), -1);
  move_to(74, 270);
  EXPECT_EQ(g_input.hit_test(), 18);
  move_to(51, 285);
  EXPECT_EQ(g_input.hit_test(), 3);
  // From the game the tab button leads to the save tab.
  open(3, SaveLoadScene::kLoadTab);
  move_to(579, 21);
  EXPECT_EQ(g_input.hit_test(), SaveLoadScene::kToSaveTab);
  // Takes the cursor off the button and back with a pass each time, so the button is hovered
  // before the click arrives.
  move_to(0, 0);
  pass();
  move_to(579, 21);
  pass();
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(screen.tab, SaveLoadScene::kSaveTab);
  EXPECT_EQ(host.loaded.back(), "p_save");
}

TEST_F(SaveScreen, PageKeysWrapAndEscLeavesToTheGame) {
  open(3, SaveLoadScene::kSaveTab);
  press(33);
  pass();
  // Ten pages, counted from 0: one back from page 0 is 9, and one forward from 9 is 0.
  EXPECT_EQ(screen.page, 9);
  press(34);
  pass();
  EXPECT_EQ(screen.page, 0);
  press(input_code::kWheelBackward);
  pass();
  EXPECT_EQ(screen.page, 1);
  press(27);
  pass();
  EXPECT_EQ(host.scenes_set.back(), 3);
  EXPECT_EQ(screen.sub_state, SaveLoadScene::kLoad);
}

TEST_F(SaveScreen, DeleteButtonOfAnEmptyRowOpensNoBox) {
  open(3, SaveLoadScene::kSaveTab);
  move_to(51, 285);
  pass();
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(screen.sub_state, SaveLoadScene::kPage);
  // Filled while the cursor stays where it is. The second click must look at the slot afresh, as
  // no move comes with it. On the first page, button 3 belongs to slot 3.
  g_save_data.slots[3].in_use = 1;
  press(input_code::kLeftButton);
  pass();
  EXPECT_EQ(screen.sub_state, SaveLoadScene::kDeleteBox);
  // The box's own regions replace those of the page, so rows cannot be clicked while it is open.
  EXPECT_TRUE(g_input.regions[SaveLoadScene::kYes].active);
  EXPECT_FALSE(g_input.regions[SaveLoadScene::kFirstRow].active);
  press(27);  // closes without deleting
  pass();
  EXPECT_EQ(screen.sub_state, SaveLoadScene::kPage);
  EXPECT_EQ(g_save_data.slots[3].in_use, 1);
}

TEST(SaveScreenText, CommentIsCutAtACharacterBoundary) {
  // Five characters of prefix, the longest comment shown and the terminating zero.
  char out[6 + SaveLoadScene::kCommentShown];
  SaveLoadScene::comment_text("abc", out);
  EXPECT_STREQ(out, "@s018abc");
  // A null comment gives the prefix alone.
  SaveLoadScene::comment_text(nullptr, out);
  EXPECT_STREQ(out, "@s018");
  // 119 single bytes and then a two-byte character: the character does not fit whole.
  std::string comment(119, 'a');
  // The escape \xa0 ends at the z, which is no hex digit; a letter from a to f there would be read
  // as part of it.
  comment += "\x82\xa0zz";
  SaveLoadScene::comment_text(comment.c_str(), out);
  EXPECT_EQ(std::strlen(out), 5u + 119u);
  // Here the character ends exactly at the limit: 118 + 2 = 120 bytes, so it is kept whole. One
  // byte more in front, as above, would need 121.
  comment = std::string(118, 'a') + "\x82\xa0zz";
  SaveLoadScene::comment_text(comment.c_str(), out);
  EXPECT_EQ(std::string(out + 5), std::string(118, 'a') + "\x82\xa0");
}

TEST(SaveScreenText, DateDigitsHaveGapsBetweenTheGroups) {
  // Digits are 8 pixels apart, with 5 more after digits 4, 6, 8 and 10. For k = 4 that is 15 + 4 *
  // 8 + 5 = 52, for k = 11 it is 15 + 11 * 8 + 4 * 5 = 123.
  const int expected[12] = {15, 23, 31, 39, 52, 60, 73, 81, 94, 102, 115, 123};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(SaveLoadScene::date_digit_x(15, k), expected[k]) << k;
}

TEST(ScreenParts, PageKeys) {
  int page = 0;
  EXPECT_TRUE(page_key(33, 10, &page));
  EXPECT_EQ(page, 9);
  EXPECT_TRUE(page_key(276, 10, &page));
  EXPECT_EQ(page, 0);
  // The result tells the caller whether the code was used: 13 is not a page key, and with 0 pages
  // there is nothing to wrap around.
  EXPECT_FALSE(page_key(13, 10, &page));
  EXPECT_FALSE(page_key(33, 0, &page));
}

}  // namespace
