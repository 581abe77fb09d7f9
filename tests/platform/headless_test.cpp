/*
 * Plays input scripts through the headless backend and checks what comes out: window messages, the
 * trace, PNG screenshots, WAV captures and dialog dumps. A test usually passes its script to
 * start() and then turns a message loop. Time is virtual, so waits and sleeps move the clock by
 * exact amounts and events land on exact milliseconds. Output files are read back from the
 * fixture's folder, a WAV only after shutdown(). A script that does not parse yields no backend,
 * while a parsed event that cannot be carried out leaves a FAILED line in the trace.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/audio.h"
#include "platform/dialog.h"
#include "platform/headless_fixture.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/timer.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "support/movie_fixtures.h"

namespace fs = std::filesystem;

namespace {

using Headless = HeadlessTest;

struct Seen {
  std::uint32_t t, id;
  std::uintptr_t w;
  std::intptr_t l;
};

// Seven script events give eight messages: move, button down and button up make three, "key_down
// 65 2" makes three more, wheel and close one each. "focus off" adds none and shows only in
// window_active().
TEST_F(Headless, ScriptedEventsArriveAtTheirVirtualTimes) {
  ASSERT_NE(start("# a comment\n"
                  "100 move 10 20\n"
                  "150 button_down left 30 40\n"
                  "180 button_up left 30 40\n"
                  "200 key_down 65 2\n"
                  "250 wheel -120 5 6\n"
                  "300 focus off\n"
                  "5000 close\n"),
            nullptr);
  std::uint32_t t0 = plat::time_ms();
  std::vector<Seen> seen;
  plat::Message m;
  while (plat::get_message(&m) == 1) {
    seen.push_back({plat::time_ms() - t0, m.id, m.wparam, m.lparam});
    if (m.id == plat::msg::kClose) break;
  }
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0].t, 100u);
  EXPECT_EQ(seen[0].id, plat::msg::kMouseMove);
  EXPECT_EQ(plat::point_y(seen[0].l), 20);
  EXPECT_EQ(seen[1].id, plat::msg::kLButtonDown);
  EXPECT_EQ(seen[1].w & plat::kMouseLeftHeld, plat::kMouseLeftHeld);
  EXPECT_EQ(seen[2].id, plat::msg::kLButtonUp);
  EXPECT_EQ(seen[3].id, plat::msg::kKeyDown);  // the press and its two repeats
  EXPECT_EQ(seen[5].id, plat::msg::kKeyDown);
  EXPECT_EQ(seen[5].w, 65u);
  EXPECT_EQ(seen[6].id, plat::msg::kMouseWheel);
  EXPECT_EQ(plat::wheel_delta(seen[6].w), -120);
  EXPECT_EQ(seen[7].t, 5000u);  // nothing in between: the clock jumped
  EXPECT_FALSE(plat::window_active());
  int x = 0, y = 0;
  plat::cursor_position(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

// get_message waits in virtual time: it moves the clock to whatever is due first, a timer tick or
// a script event. Here that is the sleep to 250, the tick at 260, then the key at 300.
TEST_F(Headless, TimersSleepsAndTheEndOfTheScript) {
  ASSERT_NE(start("300 key_down 13\n"), nullptr);
  std::uint32_t t0 = plat::time_ms();
  plat::sleep_ms(250);
  EXPECT_EQ(plat::time_ms() - t0, 250u);
  plat::set_timer(0, 2);
  plat::Message m;
  ASSERT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, plat::msg::kTimer);
  EXPECT_EQ(plat::time_ms() - t0, 260u);  // a 2 ms timer runs at 10 ms
  // Left running, the timer would tick again before 300 and its messages would come ahead of the
  // key.
  plat::kill_timer(0);
  ASSERT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, plat::msg::kKeyDown);
  EXPECT_EQ(plat::time_ms() - t0, 300u);
  // The key was the last event of the script, so the backend adds a close of its own, still at
  // t=300. A message loop therefore ends even when the script has no close line.
  ASSERT_EQ(plat::get_message(&m), 1);  // nothing left: the window is closed
  EXPECT_EQ(m.id, plat::msg::kClose);
  EXPECT_NE(trace().find("t=300 script ended: close"), std::string::npos);
}

TEST_F(Headless, ScreenshotsPresentsAndBoxesAreRecorded) {
  ASSERT_NE(start("10 screenshot shot.png\n", true), nullptr);
  std::vector<std::uint32_t> px(800 * 600, 0x00FF0000u);  // red in B,G,R,X order is 00 00 FF
  plat::PixelTarget src{px.data(), 800, 600, 800 * 4, 32};
  // The target rectangle hangs over the window, with x from -10 to 890 in a width of 800. The
  // trace records the clipped part, 0,0,800,600.
  EXPECT_TRUE(plat::present(src, -10, 0, 900, 600));
  plat::message_box("\x89\xe6\x91\x9c", "SYSTEM", plat::BoxIcon::Warning);  // 画像
  // The box returns without the script answering it, and neither it nor the present moves the
  // clock, so this line is traced at t=0.
  plat::trace("scene 0 -> 1");
  plat::Message m;
  plat::sleep_ms(20);
  plat::peek_message(&m);
  std::string t = trace();
  EXPECT_NE(t.find("present 0,0,800,600 crc="), std::string::npos);
  EXPECT_NE(t.find("box [SYSTEM] \xE7\x94\xBB\xE5\x83\x8F"), std::string::npos);
  EXPECT_NE(t.find("t=0 scene 0 -> 1"), std::string::npos);
  EXPECT_NE(t.find("screenshot shot.png"), std::string::npos);
  std::ifstream png(dir_ + "/shot.png", std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Headless, BadScriptsAreRefusedWithTheirLine) {
  // In order: an unknown event, a time that is no number, a missing argument, an unknown button, a
  // time earlier than the line before, and an extra word. One bad line refuses the whole script,
  // even after a good one, as in the fifth.
  const char* bad[] = {"10 jump\n", "x key_down 65\n", "20 key_down\n", "30 button_down top 1 2\n",
                       "50 close\n40 close\n", "10 move 1 2 right\n"};
  for (const char* s : bad) {
    EXPECT_EQ(start(s), nullptr) << s;
  }
  plat::HeadlessOptions o;
  o.script_path = dir_ + "/missing.txt";
  EXPECT_EQ(plat::make_headless_backend(o), nullptr);
}

}  // namespace

namespace {

std::vector<std::uint32_t> g_ticks;

TEST_F(Headless, PeriodicTimersFollowTheVirtualClock) {
  ASSERT_NE(start("1000 close\n"), nullptr);
  g_ticks.clear();
  std::uint32_t t0 = plat::time_ms();
  // The callback only posts a message, and the loop notes the time when it takes that message out.
  // The two times agree because the virtual clock does not move in between.
  std::uint32_t id = plat::periodic_timer_start(
      60, [](void*) { plat::post_message(plat::msg::kApp + 1, 0, 0); }, nullptr);
  ASSERT_NE(id, 0u);
  plat::Message m;
  while (plat::get_message(&m) == 1 && m.id != plat::msg::kClose)
    if (m.id == plat::msg::kApp + 1) g_ticks.push_back(plat::time_ms() - t0);
  plat::periodic_timer_stop(id);
  ASSERT_EQ(g_ticks.size(), 16u);  // 60, 120, ... 960 before the close at 1000
  for (size_t i = 0; i < g_ticks.size(); ++i) EXPECT_EQ(g_ticks[i], 60u * (i + 1));
  plat::set_timer_hooks({});
}

TEST_F(Headless, TheMixIsPulledByTheVirtualClockIntoAWav) {
  std::ofstream(dir_ + "/input.txt") << "";
  plat::HeadlessOptions o;
  o.script_path = dir_ + "/input.txt";
  o.audio_wav_path = dir_ + "/out.wav";
  plat::Backend* b = plat::make_headless_backend(o);
  ASSERT_NE(b, nullptr);
  plat::set_backend(b);
  {
    plat::AudioDevice dev;
    ASSERT_EQ(dev.open(plat::AudioDeviceConfig{}), plat::AudioResult::kOk);
    EXPECT_STREQ(dev.output_name(), "headless");
    plat::WaveFormat f;
    f.format_tag = 1;
    f.channels = 2;
    f.samples_per_sec = 44100;
    f.bits_per_sample = 16;
    f.block_align = 4;
    f.avg_bytes_per_sec = 44100 * 4;
    plat::BufferDesc d;
    d.bytes = 4410 * 4;
    d.format = &f;
    std::unique_ptr<plat::SoundBuffer> buf;
    ASSERT_EQ(dev.create_buffer(d, &buf), plat::AudioResult::kOk);
    void* p = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(buf->lock(0, d.bytes, &p, &n, nullptr, nullptr, 0), plat::AudioResult::kOk);
    auto* s = static_cast<std::int16_t*>(p);
    for (std::uint32_t i = 0; i < n / 2; ++i) s[i] = 1000;
    buf->unlock(p, n, nullptr, 0);
    buf->play(true);
    plat::sleep_ms(250);  // a quarter second of virtual time
    dev.close();
  }
  b->shutdown();
  std::ifstream wav(dir_ + "/out.wav", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  // Also keeps the unsigned data.size() - 44 below from wrapping around on a file shorter than its
  // header.
  ASSERT_GE(data.size(), 44u);
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  EXPECT_EQ(data.size() - 44, 11025u * 4);  // 44100 frames a second, stereo 16-bit
  std::int16_t first = 0;
  std::memcpy(&first, data.data() + 44, 2);
  EXPECT_EQ(first, 1000);
  plat::set_audio_output_hooks({});
  plat::set_timer_hooks({});
}

// A movie on the headless backend: screenshots at given virtual times show the frame due then
// inside the rectangle and the presented picture around it; the captured sound holds the tone.
TEST_F(Headless, AMovieIsInTheScreenshotsAndItsSoundInTheCapture) {
  ASSERT_TRUE(movie_fixtures::files().made);
  plat::Backend* b = start("300 screenshot a.png\n600 screenshot b.png\n1500 close\n", false, "sound.wav");
  ASSERT_NE(b, nullptr);
  std::vector<std::uint32_t> ground(800 * 600, 0x00336699);
  plat::PixelTarget src{ground.data(), 800, 600, 800 * 4, 32};
  ASSERT_TRUE(plat::present(src, 0, 0, 800, 600));

  {
    plat::AudioDevice device;
    ASSERT_EQ(device.open(plat::AudioDeviceConfig{}), plat::AudioResult::kOk);
    EXPECT_STREQ(device.output_name(), "headless");
    plat::Movie movie;
    ASSERT_EQ(movie.open(movie_fixtures::files().tone.c_str(), &device), plat::MovieResult::kOk);
    movie.set_rect(200, 100, 320, 240);
    movie.set_visible(true);
    movie.pause();
    movie.run();
    plat::Message m;
    int completions = 0;
    std::uint32_t completed_at = 0;
    // With the queue empty, get_message would jump the clock straight to the screenshot at 300.
    // One posted message per turn keeps the clock to the 10 ms steps of the sleep, so the movie is
    // asked for its event at each step.
    plat::post_message(plat::msg::kApp, 0, 0);
    while (plat::get_message(&m) == 1 && m.id != plat::msg::kClose) {
      int code = 0;
      if (movie.get_event(&code)) {
        ++completions;
        completed_at = plat::time_ms();
      }
      plat::post_message(plat::msg::kApp, 0, 0);  // keeps the loop turning between the events
      plat::sleep_ms(10);
    }
    EXPECT_EQ(completions, 1);
    // completed_at is a plain clock reading, not a difference, so the bounds are a starting
    // reading of 1000 plus 1000 to 1100 ms of playing.
    EXPECT_GE(completed_at, 1000u + 1000u);
    EXPECT_LE(completed_at, 1000u + 1100u);
    b->shutdown();  // finishes the sound file
  }

  // Frame n is due 0.04 n s after the first (which the container stamps 11 ms after its start).
  for (const auto& [name, frame] : {std::pair<const char*, int>{"a.png", 7}, {"b.png", 14}}) {
    // At 300 ms, (300 - 11) / 40 = 7.2 gives frame 7; at 600 ms, 589 / 40 = 14.7 gives frame 14.
    SCOPED_TRACE(name);
    std::vector<std::uint32_t> shot = read_png(name);
    ASSERT_EQ(shot.size(), 800u * 600u);
    // The rectangle covers x 200 to 519 and y 100 to 339. Two opposite corners and the middle must
    // show the movie; the pixel above the top edge and the one past the right edge must show the
    // ground.
    EXPECT_EQ(movie_fixtures::frame_at(shot[static_cast<size_t>(100) * 800 + 200]), frame);
    EXPECT_EQ(movie_fixtures::frame_at(shot[static_cast<size_t>(339) * 800 + 519]), frame);
    EXPECT_EQ(movie_fixtures::frame_at(shot[static_cast<size_t>(220) * 800 + 360]), frame);
    EXPECT_EQ(shot[static_cast<size_t>(99) * 800 + 200], 0x336699u);
    EXPECT_EQ(shot[static_cast<size_t>(100) * 800 + 520], 0x336699u);
    EXPECT_EQ(shot[0], 0x336699u);
  }

  std::ifstream wav(dir_ + "/sound.wav", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u + 4u * 44100u);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  EXPECT_NEAR(movie_fixtures::pitch(samples, 8820, 22050), 440.0, 10.0);  // 0.2 s .. 0.7 s
}

// --- the program's dialogs ------------------------------------------------------------------

TEST_F(Headless, ScriptedInputReachesTheDialogAndItsFieldsAreWrittenOut) {
  // The first click hits the button, heard as command 13; the second puts the focus in the edit
  // field, where the typed text lands. No dialog has number 9: that event is traced as failed and
  // the script still goes on to the close at 80.
  plat::Backend* b = start("10 dialog_click 7 120 35\n"
                           "20 dialog_click 7 10 35\n"
                           "30 dialog_type 7 あ42\n"
                           "40 dialog_key 7 9 shift\n"
                           "50 dialog_fields 7 fields.txt\n"
                           "60 dialog_screenshot 7 dialog.png\n"
                           "70 dialog_click 9 1 1\n"
                           "80 dialog_close 7\n");
  ASSERT_NE(b, nullptr);
  dlgtest::Heard heard;
  dlgtest::TestDialog dialog(&heard, "\x83t\x83\x89\x83O");  // フラグ
  plat::Dialog* d = dialog.d;
  plat::dialog_show(d, true);
  plat::dialog_resize(d, 160, 100);

  plat::Message m;
  // The dialog events are handled inside get_message and never returned from it, so the body is
  // empty. The loop ends on the close that follows the last script event.
  while (plat::get_message(&m) == 1 && m.id != plat::msg::kClose) {
  }
  EXPECT_EQ(heard.events, (std::vector<std::string>{"command 13", "close"}));
  // Typed as UTF-8, held as CP932. The literal is split because the digits after \xA0 would
  // otherwise be read as part of the hex escape.
  EXPECT_EQ(plat::dialog_text(d, dlgtest::kEdit), "\x82\xA0" "42");
  EXPECT_TRUE(plat::message_queue().empty());  // nothing of it reached the main window
  // The two agree because nothing after t=50 alters a field, and the scripted close leaves the
  // dialog in existence.
  EXPECT_EQ(read_file("fields.txt"), plat::dialog_dump(d));
  EXPECT_NE(read_file("fields.txt").find("12\tedit\tshown\t-\tあ42\n"), std::string::npos);
  std::string png = read_file("dialog.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 160u);  // width, big-endian, low byte
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 100u);  // height
  std::string t = trace();
  EXPECT_NE(t.find("t=0 dialog 7 open フラグ 160x120\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=0 dialog 7 shown\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=0 dialog 7 size 160x100\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=70 dialog_click 9 FAILED: no such dialog\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=50 dialog_fields 7 fields.txt\n"), std::string::npos) << t;
}

// A missing coordinate, an unknown modifier, no text, no dialog number, no file name. These are
// refused when the script is read, whereas a number without a dialog only fails when its event
// comes due.
TEST_F(Headless, BadDialogEventsAreRefusedWithTheScript) {
  for (const char* line : {"10 dialog_click 7 1\n", "10 dialog_key 7 9 ctrl\n", "10 dialog_type 7\n",
                           "10 dialog_close\n", "10 dialog_fields 7\n"}) {
    EXPECT_EQ(start(line), nullptr) << line;
  }
}

}  // namespace
