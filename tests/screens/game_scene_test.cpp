#include <gtest/gtest.h>

#include "screens/game_scene.h"
#include "screens/screen_fixture.h"

namespace {

using namespace screen_test;
using M = GameSceneMode;

class GameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.init_status, status::kOk);
    reset_globals(host);
    game = std::make_unique<GameScene>(host);
    host.table[3] = game.get();
  }
  void TearDown() override {
    g_select_menu.close();
    g_select_menu.set_host(nullptr);
    host.table[3] = nullptr;
  }
  // Enters the screen as a new game does and steps it to reading.
  void enter() {
    game->reset();
    game->set_mode(M::Normal);
    while (game->step()) {
    }
  }
  // One pass of the scene driver, then `ms` of waiting.
  void pass(u32 ms = 2) {
    while (game->step()) {
    }
    g_now += ms;
  }
  // Opens a menu of `n` choices the way the interpreter does.
  void open_choices(int n) {
    static const char* texts[] = {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"};
    Rect area{60, 100, 800, 500};
    g_select_menu.open(host.screen(), &area, n);
    for (int i = 0; i < n; ++i) g_select_menu.set_choice(i, texts[i]);
  }

  FakeHost host;
  std::unique_ptr<GameScene> game;
};

TEST_F(GameScreen, StartsWithEveryFieldSet) {
  GameScene fresh(host);
  EXPECT_EQ(fresh.mode, 0);
  EXPECT_EQ(fresh.saved_mode, 0);
  EXPECT_EQ(fresh.saved_sub_state, 0);
  EXPECT_EQ(fresh.hovered, -1);
  EXPECT_EQ(fresh.keyboard, -1);
  EXPECT_EQ(fresh.previous_hovered, -1);
  EXPECT_EQ(fresh.glyph_delay, 0);
  EXPECT_EQ(fresh.box_sheet, nullptr);
}

TEST_F(GameScreen, SetModeTable) {
  struct Case {
    int mode, saved, v, mode_after, saved_after;
  } cases[] = {
      // A click pause is refused in Auto, Skip and the values between them.
      {M::Normal, 0, M::ClickPause, M::ClickPause, M::Normal},
      {M::Auto, 0, M::ClickPause, M::Auto, 0},
      {4, 0, M::ClickPause, 4, 0},
      {5, 0, M::ClickPause, 5, 0},
      {M::Skip, 0, M::ClickPause, M::Skip, 0},
      {M::KeyWaitMovie, 0, M::ClickPause, M::ClickPause, M::KeyWaitMovie},
      // Resuming restores the paused mode, and only from a pause.
      {M::ClickPause, M::Auto, M::ClickResume, M::Auto, M::Auto},
      {M::Normal, 7, M::ClickResume, M::Normal, 7},
      // Any other value during a pause restores the paused mode and is dropped.
      {M::ClickPause, M::Skip, M::Normal, M::Skip, M::Skip},
      {M::ClickPause, M::Normal, M::KeyWait, M::Normal, M::Normal},
      {M::ClickPause, M::Normal, M::Loaded, M::Normal, M::Normal},
      // Keep keeps; everything else is taken as it is.
      {M::Auto, 0, M::Keep, M::Auto, 0},
      {M::ClickPause, M::Normal, M::Keep, M::Normal, M::Normal},
      {M::Normal, 0, M::KeyWait, M::KeyWait, 0},
      {M::Skip, 3, M::Normal, M::Normal, 3},
      {0, 0, M::Loaded, M::Loaded, 0},
  };
  for (const Case& c : cases) {
    GameScene g(host);
    g.mode = c.mode;
    g.saved_mode = c.saved;
    g.set_mode(c.v);
    EXPECT_EQ(g.mode, c.mode_after) << c.mode << "," << c.saved << " <- " << c.v;
    EXPECT_EQ(g.saved_mode, c.saved_after) << c.mode << "," << c.saved << " <- " << c.v;
  }
}

// Every mode the screen can be in against every argument 1..18, as the interpreter and the message
// window give them; the pause is entered from Auto (3) where it can restore one.
TEST_F(GameScreen, SetModeFromEveryModeWithEveryArgument) {
  constexpr int P = M::ClickPause;
  struct Row {
    int mode, saved;
    int after[18];  // mode after set_mode(1), ..., set_mode(18)
  } rows[] = {
      {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 1, 1, 15, 16, 17, 18}},
      {2, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 2, 2, 15, 16, 17, 18}},
      {3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 3, 3, 3, 15, 16, 17, 18}},
      {4, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4, 4, 4, 15, 16, 17, 18}},
      {5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 5, 5, 5, 15, 16, 17, 18}},
      {6, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 6, 6, 15, 16, 17, 18}},
      {7, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 7, 7, 15, 16, 17, 18}},
      {8, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 8, 8, 15, 16, 17, 18}},
      {9, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 9, 9, 15, 16, 17, 18}},
      {11, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 11, 11, 15, 16, 17, 18}},
      {15, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 15, 15, 15, 16, 17, 18}},
      {16, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 16, 16, 15, 16, 17, 18}},
      {17, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 17, 17, 15, 16, 17, 18}},
      {18, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, P, 18, 18, 15, 16, 17, 18}},
      // In a pause every argument but a second pause ends it and is dropped.
      {P, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, P, 1, 1, 1, 1, 1, 1}},
      {P, 6, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, P, 6, 6, 6, 6, 6, 6}},
  };
  for (const Row& r : rows) {
    for (int v = 1; v <= 18; ++v) {
      GameScene g(host);
      g.sub_state = GameScene::kReading;
      g.mode = r.mode;
      g.saved_mode = r.saved;
      g.set_mode(v);
      EXPECT_EQ(g.mode, r.after[v - 1]) << "mode " << r.mode << " saved " << r.saved << " <- " << v;
      if (g.mode == P) {
        int paused = r.mode == P ? r.saved : r.mode;
        EXPECT_EQ(g.saved_mode, paused) << "mode " << r.mode << " <- " << v;
        g.set_mode(M::ClickResume);
        EXPECT_EQ(g.mode, paused);
      }
    }
  }
}

TEST_F(GameScreen, LoadKeepsAWaitTheFirstRunSet) {
  // The title runs the script before the first step; its opening key wait must survive the load.
  game->reset();
  game->set_mode(M::Normal);
  game->set_mode(M::KeyWait);   // the script's first yield
  game->set_mode(M::FromLoad);  // an entry value given after it
  pass();
  EXPECT_EQ(game->mode, M::KeyWait);
  EXPECT_EQ(game->sub_state, GameScene::kReading);
  EXPECT_EQ(host.runs, 0);
  press(65);
  pass();
  EXPECT_EQ(game->mode, M::Normal);
  EXPECT_EQ(host.runs, 1);

  // A wait set while reading is not one the next load keeps; without a wait since the reset the
  // load starts reading in Normal mode.
  game->set_mode(M::KeyWait);
  game->sub_state = GameScene::kLoad;  // as the title box leaves it
  game->set_mode(M::Normal);
  pass();
  EXPECT_EQ(game->mode, M::Normal);
  game->set_mode(M::KeyWait);
  game->reset();
  game->set_mode(M::FromReplay);
  pass();
  EXPECT_EQ(game->mode, M::Normal);
}

TEST_F(GameScreen, LoadRegistersTheButtonsAndLoadsTheSheetOnce) {
  enter();
  for (int id = 0; id < 9; ++id) {
    move_to(198 + 66 * id + 10, 460);
    EXPECT_EQ(g_input.hit_test(), id);
  }
  game->reset();
  enter();
  int sheets = 0;
  for (auto& n : host.loaded) sheets += n == "p_MsgBox20";
  EXPECT_EQ(sheets, 1);

  // During a replay the save and load buttons are not there.
  host.replay = 1;
  game->reset();
  enter();
  move_to(230, 466);
  EXPECT_EQ(g_input.hit_test(), -1);
  move_to(198 + 66 * 2 + 5, 460);
  EXPECT_EQ(g_input.hit_test(), 2);
}

TEST_F(GameScreen, GlyphTimerTakesTheMessagesDelayOrTheTextSpeed) {
  struct Case {
    int text_speed, glyph_delay;
    u32 due_after;  // ms; 0: revealed at once, no deadline set
  } cases[] = {{20, 0, 20}, {20, 35, 35}, {60, 0, 60}, {20, 1, 0}, {1, 0, 0}, {1, 35, 0}};
  for (const Case& c : cases) {
    g_settings.block.set_text_speed(c.text_speed);
    game->glyph_deadline = 0;
    game->set_glyph_delay(c.glyph_delay);
    int presents = host.presenter.count;
    game->arm_glyph_timer();
    if (c.due_after == 0) {
      EXPECT_EQ(game->glyph_deadline, 0u) << c.text_speed << " " << c.glyph_delay;
      EXPECT_EQ(host.presenter.count, presents + 1);  // the text rectangle, whole
      continue;
    }
    EXPECT_EQ(game->glyph_deadline, g_now + c.due_after);
    g_now += c.due_after - 1;
    EXPECT_FALSE(game->glyph_due());
    g_now += 1;
    EXPECT_TRUE(game->glyph_due());
  }
}

TEST_F(GameScreen, AmbientLoopsDuckWhileAVoicePlays) {
  using V = std::vector<std::pair<int, int>>;
  u8* b = g_settings.block.bytes;
  b[47] = 60;
  b[48] = 50;
  b[49] = 30;
  b[69] = 0;
  host.ambient = 1;
  host.voice = 1;
  game->duck_ambient();
  EXPECT_EQ(host.volumes, (V{{0x50000, 30}, {0x60000, 30}}));
  b[69] = 1;  // group 3 muted
  host.volumes.clear();
  game->duck_ambient();
  EXPECT_EQ(host.volumes, (V{{0x50000, 0}, {0x60000, 0}}));
  host.ambient = 0;  // only playing loops duck
  host.volumes.clear();
  game->duck_ambient();
  EXPECT_TRUE(host.volumes.empty());
  host.voice = 0;  // no voice: each loop its own group's level
  game->duck_ambient();
  EXPECT_EQ(host.volumes, (V{{0x50000, 60}, {0x60000, 50}}));
  b[69] = 0;
}

TEST_F(GameScreen, TimedWaitResumesAtItsDeadline) {
  enter();
  host.start_wait(500);
  u32 deadline = host.deadline;
  pass();  // reading sees the wait and hands over to the timed-wait state
  EXPECT_EQ(game->sub_state, GameScene::kTimedWait);
  while (g_now < deadline - 1) {
    pass(1);
    EXPECT_EQ(host.runs, 0) << g_now;
  }
  pass(1);
  EXPECT_EQ(host.runs, 0);
  pass(1);  // at the deadline
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(host.wait_flag, 0);
  EXPECT_EQ(game->sub_state, GameScene::kReading);
}

TEST_F(GameScreen, ZeroWaitInNormalGoesThroughTheWaitOnce) {
  enter();
  host.start_wait(0);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kTimedWait);
  pass();
  EXPECT_EQ(host.runs, 1);
  pass();
  pass();
  EXPECT_EQ(host.runs, 1);
}

TEST_F(GameScreen, ANewWaitFromTheResumedRunStaysInTheWait) {
  enter();
  host.start_wait(100);
  host.script = [&] { host.start_wait(200); };
  pass();
  g_now += 100;
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(game->sub_state, GameScene::kTimedWait);
}

TEST_F(GameScreen, LeavingAutoDoesNotRunAWaitAutoAlreadyEnded) {
  enter();
  game->set_mode(M::Auto);
  host.start_wait(0);  // an expired Sleep while in Auto
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kReading);
  // Auto's own timer runs the script once (2000 ms with the default wait).
  int runs_before = host.runs;
  for (int i = 0; i < 1100; ++i) pass();
  EXPECT_EQ(host.runs, runs_before + 1);
  // The player leaves Auto with A: the message on screen stays.
  host.script = nullptr;
  press(65);
  pass();
  EXPECT_EQ(game->mode, M::Normal);
  int after = host.runs;
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_EQ(host.runs, after);
}

TEST_F(GameScreen, AutoRunsTheScriptAfterTheAutoWait) {
  enter();
  g_settings.block.set_auto_wait(50);
  press(65);  // A: Auto; the message window says the message is complete
  pass();
  ASSERT_EQ(game->mode, M::Auto);
  u32 armed_at = g_now - 2;
  while (host.runs == 0 && g_now < armed_at + 5000) pass(1);
  EXPECT_EQ(host.runs, 1);
  EXPECT_GE(g_now - 1, armed_at + 2000);
  EXPECT_LE(g_now - 1, armed_at + 2003);

  // While the voice plays the timer waits, unless the master level is off.
  host.voice = 1;
  u32 t = g_now;
  while (g_now < t + 3000) pass(10);
  EXPECT_EQ(host.runs, 1);
  g_settings.block.bytes[37] = 0;
  pass(10);
  EXPECT_EQ(host.runs, 2);
  g_settings.block.bytes[37] = 100;
}

TEST_F(GameScreen, SkipStopsAtAnUnreadMessage) {
  enter();
  press(80);  // P
  pass();
  ASSERT_EQ(game->mode, M::Skip);
  pass();
  pass();
  EXPECT_EQ(host.runs, 2);  // one message per step
  host.unread = 1;
  pass();
  EXPECT_EQ(host.runs, 3);
  EXPECT_EQ(game->mode, M::Normal);
  pass();
  EXPECT_EQ(host.runs, 3);
}

TEST_F(GameScreen, SkipEndsOnAPendingCode) {
  enter();
  game->mode = M::Skip;
  g_input.repeat.start_time = 0;
  pass();
  EXPECT_EQ(game->mode, M::Skip);
  press(13);
  pass();
  EXPECT_EQ(game->mode, M::Normal);
}

TEST_F(GameScreen, MovieWaitsEndOnAnyCode) {
  for (int wait : {M::KeyWaitMovie, M::CutMovie}) {
    enter();
    host.runs = 0;
    host.movie = 1;
    game->set_mode(wait);
    pass();
    pass();
    EXPECT_EQ(host.runs, 0);
    EXPECT_EQ(game->mode, wait);
    press(277);  // even a drag
    pass();
    EXPECT_EQ(host.runs, 1);
    EXPECT_EQ(game->mode, M::Normal);
    EXPECT_EQ(host.movie, 0);
    // A movie that ended by itself ends the wait without input.
    game->set_mode(wait);
    pass();
    EXPECT_EQ(host.runs, 2);
  }
}

TEST_F(GameScreen, MovieWaitEndsOnAKeyWhileTheWindowIsInactive) {
  enter();
  host.movie = 1;
  game->set_mode(M::KeyWaitMovie);
  g_active = false;  // the code is pending though the screen would read none
  press(65);
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(game->mode, M::Normal);
}

TEST_F(GameScreen, ClickPauseInput) {
  RecordingScene config;
  host.table[7] = &config;
  struct Case {
    int code;
    int mode_after;
    int scene_after;
  } cases[] = {
      {0, M::ClickPause, 3}, {1, M::Normal, 3},      {13, M::Normal, 3},
      {80, M::Skip, 3},      {67, M::ClickPause, 7}, {70, M::ClickPause, 3},  // F: only the display mode
  };
  for (const Case& c : cases) {
    host.current = 3;
    enter();
    game->set_mode(M::ClickPause);
    if (c.code) press(c.code);
    pass();
    EXPECT_EQ(game->mode, c.mode_after) << c.code;
    EXPECT_EQ(host.current, c.scene_after) << c.code;
    EXPECT_EQ(host.runs, 0) << c.code;  // leaving the pause does not run the script by itself
  }
  host.table[7] = nullptr;
}

TEST_F(GameScreen, KeyWaitEndsOnAnyCode) {
  enter();
  game->set_mode(M::KeyWait);
  pass();
  EXPECT_EQ(host.runs, 0);
  press(2);
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(game->mode, M::Normal);
}

TEST_F(GameScreen, TrainerWithoutItsScreenComesBackAtOnce) {
  enter();
  game->set_mode(M::Trainer);
  pass();
  EXPECT_EQ(host.current, 3);
  EXPECT_TRUE(host.scenes_set.empty());
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(game->mode, M::Normal);

  RecordingScene trainer;
  host.table[10] = &trainer;
  game->set_mode(M::Trainer);
  pass();
  EXPECT_EQ(host.current, 10);
  EXPECT_EQ(trainer.modes, std::vector<int>{3});
  EXPECT_EQ(game->mode, M::TrainerReturn);
  host.table[10] = nullptr;
}

TEST_F(GameScreen, ClickAdvancesAndHiddenWindowComesBackFirst) {
  enter();
  move_to(400, 300);
  pass();
  press(1);
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(host.voice_stops, 1);

  press(2);  // hide
  pass();
  EXPECT_EQ(g_message_window.visible, 0);
  press(1);  // only shows it again
  pass();
  EXPECT_EQ(g_message_window.visible, 1);
  EXPECT_EQ(host.runs, 1);
  press(1);
  pass();
  EXPECT_EQ(host.runs, 2);

  host.movie = 1;  // right click while a movie plays does not hide
  press(2);
  pass();
  EXPECT_EQ(g_message_window.visible, 1);
}

TEST_F(GameScreen, CtrlSkipsOneMessagePerPress) {
  enter();
  press(17);
  pass();
  press(17);
  pass();
  EXPECT_EQ(host.runs, 2);
  EXPECT_EQ(g_input.code, 0);
}

TEST_F(GameScreen, BacklogOpensOnlyOverAShownWindow) {
  enter();
  g_message_window.visible = 0;
  press(38);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kReading);
  g_message_window.visible = 1;
  press(38);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kBacklogOpen);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kBacklogView);
}

TEST_F(GameScreen, BacklogScrollsWithinItsEntriesAndCloses) {
  enter();
  for (const char* text : {"a", "b", "c", "d", "e"}) g_message_window.push_backlog(nullptr, nullptr, text);
  press(38);
  pass();
  pass();
  ASSERT_EQ(game->sub_state, GameScene::kBacklogView);
  EXPECT_EQ(g_message_window.backlog_count, 5);
  for (int i = 0; i < 5; ++i) {
    press(38);
    pass();
  }
  EXPECT_EQ(g_message_window.backlog_top, 2);  // rows show entries 2, 3, 4
  press(40);
  pass();
  EXPECT_EQ(g_message_window.backlog_top, 1);
  press(39);  // Right arrow closes
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kRegions);
}

TEST_F(GameScreen, QuitBoxArrowsAndAnswers) {
  enter();
  press(27);
  pass();
  ASSERT_EQ(game->sub_state, GameScene::kQuitBox);
  move_to(320, 310);  // yes is the only region besides no
  EXPECT_EQ(g_input.hit_test(), 20);
  move_to(430, 310);
  EXPECT_EQ(g_input.hit_test(), 21);
  move_to(0, 0);
  g_input.hit_test();
  press(39);
  pass();
  EXPECT_EQ(game->hovered, 20);
  press(39);
  pass();
  EXPECT_EQ(game->hovered, 21);
  press(13);  // no: back to reading
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kRegions);
  EXPECT_EQ(host.current, 3);

  press(27);
  pass();
  press(37);
  pass();
  press(13);
  pass();
  EXPECT_EQ(host.current, 12);
}

TEST_F(GameScreen, BoxDrawsOverTheDarkenedScreenAndHighlights) {
  enter();
  RasterSurface* screen = host.screen();
  screen->fill_rect(0xC0C0C0, nullptr);
  press(27);
  pass();
  EXPECT_EQ(pixel(screen, 10, 10), (0xC0u * 0x88u >> 8) * 0x010101u);
  EXPECT_EQ(pixel(screen, 288 + 5, 264 + 5), word(kStripColour));
  press(37);
  pass();
  EXPECT_EQ(pixel(screen, 312, 309), word(kYesLit));
  press(37);
  pass();
  EXPECT_EQ(pixel(screen, 420, 309), word(kNoLit));
  EXPECT_NE(pixel(screen, 312, 309), word(kYesLit));
}

TEST_F(GameScreen, ClickThatComesWithAMoveActsOnTheBox) {
  enter();
  press(27);
  pass();
  move_to(440, 320);  // onto no, and the click in the same pass
  press(1);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kRegions);
}

TEST_F(GameScreen, TitleBoxYesGoesToTheTitleOrTheGallery) {
  for (int replay : {0, 1}) {
    host.replay = replay;
    host.current = 3;
    enter();
    press(81);  // Q
    pass();
    ASSERT_EQ(game->sub_state, GameScene::kTitleBox);
    move_to(320, 310);
    pass();
    press(1);
    pass();
    EXPECT_EQ(host.current, replay ? 5 : 1);
    EXPECT_EQ(game->sub_state, GameScene::kLoad);
  }
}

TEST_F(GameScreen, HandOffsGiveTheReturnSceneAndThePage) {
  RecordingScene config, saveload;
  host.table[7] = &config;
  host.table[8] = &saveload;
  struct Case {
    int key, scene;
    int page;
  } cases[] = {{67, 7, 0}, {86, 7, 1}, {83, 8, 0}, {76, 8, 1}};
  for (const Case& c : cases) {
    host.current = 3;
    config.modes.clear();
    config.pages.clear();
    saveload.modes.clear();
    saveload.pages.clear();
    enter();
    press(c.key);
    pass();
    RecordingScene& s = c.scene == 7 ? config : saveload;
    EXPECT_EQ(host.current, c.scene) << c.key;
    EXPECT_EQ(s.modes, std::vector<int>{3}) << c.key;
    EXPECT_EQ(s.pages, std::vector<int>{c.page}) << c.key;
    EXPECT_EQ(game->sub_state, GameScene::kRegions);
    EXPECT_EQ(g_input.code, 0);
  }
  // During a replay saving and loading do nothing but clear the code.
  host.replay = 1;
  for (int key : {83, 76}) {
    host.current = 3;
    enter();
    press(key);
    pass();
    EXPECT_EQ(host.current, 3);
    EXPECT_EQ(g_input.code, 0);
  }
  host.table[7] = host.table[8] = nullptr;
}

TEST_F(GameScreen, AutoEscAdvancesInsteadOfQuitting) {
  enter();
  game->mode = M::Auto;
  press(27);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kReading);
  EXPECT_EQ(game->mode, M::Normal);
  EXPECT_EQ(host.runs, 1);
}

TEST_F(GameScreen, ChoiceKeyboardNavigation) {
  struct Case {
    int count;
    int start;  // keyboard selection before the key
    int key;
    int after;
  } cases[] = {
      {2, -1, 38, 1}, {2, 0, 38, 1}, {2, 1, 38, 0}, {2, 1, 40, 0}, {2, -1, 40, 0}, {3, 2, 40, 0},
      {3, 0, 38, 2},  {3, 1, 40, 2}, {4, 3, 40, 0}, {4, 0, 38, 3}, {4, 2, 38, 1},
  };
  for (const Case& c : cases) {
    enter();
    open_choices(c.count);
    game->keyboard = c.start;
    press(c.key);
    game->choice_input();
    EXPECT_EQ(game->keyboard, c.after) << c.count << " " << c.start << " " << c.key;
    EXPECT_EQ(game->hovered, 12 + c.after);
    g_select_menu.close();
  }
}

TEST_F(GameScreen, HoveredChoiceThenDownSelectsTheNext) {
  enter();
  open_choices(3);
  game->sub_state = GameScene::kRegions;
  pass();
  move_to(400, 220);  // choice 2 of three
  pass();
  EXPECT_EQ(game->hovered, 13);
  press(40);
  pass();
  EXPECT_EQ(game->keyboard, 2);
  press(13);
  pass();
  EXPECT_EQ(host.cases, std::vector<int>{3});
  EXPECT_FALSE(g_select_menu.active);
}

TEST_F(GameScreen, ClickOffTheChoicesLeavesNoKeyboardSelection) {
  enter();
  open_choices(2);
  game->sub_state = GameScene::kRegions;
  pass();
  move_to(20, 20);
  pass();
  press(1);
  pass();
  EXPECT_EQ(game->keyboard, -1);
  press(40);
  pass();
  EXPECT_EQ(game->keyboard, 0);
  EXPECT_EQ(game->hovered, 12);
}

TEST_F(GameScreen, ClickOnTheSecondPlateTakesCaseTwo) {
  enter();
  open_choices(2);
  game->sub_state = GameScene::kRegions;
  game->mode = M::Skip;
  pass();
  move_to(403, 320);
  pass();
  press(1);
  int runs = host.runs;
  pass();
  EXPECT_EQ(host.cases, std::vector<int>{2});
  EXPECT_EQ(host.runs, runs + 1);
  EXPECT_EQ(game->mode, M::Normal);  // skip does not go on behind the choice
  EXPECT_EQ(g_input.code, 0);

  // With skip-after-choice it does.
  g_settings.block.set_skip_after_choice(1);
  open_choices(2);
  game->mode = M::Skip;
  game->sub_state = GameScene::kRegions;
  pass();
  move_to(403, 150);
  pass();
  press(1);
  pass();
  EXPECT_EQ(host.cases.back(), 1);
  EXPECT_EQ(game->mode, M::Skip);
}

TEST_F(GameScreen, TakingAChoiceTakesItsPlatesOffTheScreen) {
  enter();
  host.screen()->fill_rect(0x306090, nullptr);
  open_choices(3);
  game->sub_state = GameScene::kRegions;
  pass();
  move_to(403, 220);
  pass();
  // The plates are on the screen while the menu is open.
  ASSERT_NE(pixel(host.screen(), 600, 125), word(0x306090));
  ASSERT_NE(pixel(host.screen(), 600, 225), word(0x306090));
  press(1);
  pass();
  ASSERT_EQ(host.cases, std::vector<int>{2});
  // Behind the choice the screen shows the picture it was offered over, every plate gone.
  for (int y : {100, 125, 225, 325, 443}) EXPECT_EQ(pixel(host.screen(), 600, y), word(0x306090)) << y;
}

TEST_F(GameScreen, ChoiceUnderAHiddenWindowCanStillBeTaken) {
  enter();
  open_choices(2);
  g_message_window.visible = 0;
  game->sub_state = GameScene::kRegions;
  pass();
  move_to(403, 320);
  pass();
  press(1);
  pass();
  EXPECT_EQ(g_message_window.visible, 1);
  EXPECT_TRUE(host.cases.empty());
  press(1);
  pass();
  EXPECT_EQ(host.cases, std::vector<int>{2});
}

TEST_F(GameScreen, DisplayModeKeysAreNotConsumed) {
  enter();
  press(70);
  pass();
  EXPECT_EQ(g_settings.block.fullscreen(), 1);
  EXPECT_EQ(host.fullscreen_calls, 1);
  EXPECT_EQ(g_input.code, 70);
  press(87);
  pass();
  EXPECT_EQ(g_settings.block.fullscreen(), 0);
}

TEST_F(GameScreen, EventWaitEndsOnAClickOnARegion) {
  enter();
  game->set_mode(M::EventWait);
  pass();
  EXPECT_EQ(game->sub_state, GameScene::kEventWaitState);
  g_input.set_region(40, 100, 100, 50, 50);
  move_to(120, 120);
  press(1);
  pass();
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(game->mode, M::Normal);
}

}  // namespace
