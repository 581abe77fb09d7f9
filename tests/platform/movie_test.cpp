// The FFmpeg movie service on the movie fixtures (support/movie_fixtures.h). Inline decoding on a
// fake clock and a manual mixer makes every step exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "platform/system.h"
#include "support/movie_fixtures.h"

namespace fs = std::filesystem;

namespace {

// A reference, not a copy: adding to g_now moves the fake clock itself.
std::uint32_t& g_now = movie_fixtures::now;

using movie_fixtures::frame_at;
const movie_fixtures::Files& fixtures() { return movie_fixtures::files(); }

// Each test has two sources of time, the fake clock in g_now and the sound pulled from a manual
// device, and neither moves unless the test moves it. A movie with sound follows the sound, one
// without follows the clock. TearDown closes the movie before the device it plays on, and brings
// the real clock back last.
class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures().made) << "the ffmpeg program could not make the movie fixtures";
    movie_fixtures::use_fake_clock();
    plat::AudioDeviceConfig c;
    c.output = plat::AudioOutput::kManual;
    ASSERT_EQ(device_.open(c), plat::AudioResult::kOk);
  }
  void TearDown() override {
    movie_.close();
    device_.close();
    movie_fixtures::use_real_clock();
  }

  // Moves the clock and pulls the mixer for the same time.
  std::vector<std::int16_t> play_ms(std::uint32_t ms) {
    // 44.1 frames fall in a millisecond, so each step renders the difference of two rounded-down
    // positions: 44 frames for the first nine steps, 441 - 396 = 45 for the tenth. The steps add
    // up to exactly the buffer's size, with no drift over long stretches. The doubled offsets are
    // for the two channels.
    std::vector<std::int16_t> out(static_cast<size_t>(ms) * 441 / 10 * 2);
    for (std::uint32_t i = 0; i < ms; ++i) {
      device_.render(out.data() + static_cast<size_t>(i) * 441 / 10 * 2, (i + 1) * 441 / 10 - i * 441 / 10);
      ++g_now;
    }
    return out;
  }

  // The screen (filled with a known colour) as it would be shown now.
  std::vector<std::uint32_t> screen() {
    // Advancing comes first, as it brings up the picture due now; compositing then draws it over
    // the ground.
    plat::movie_overlays_advance();
    std::vector<std::uint32_t> s(800 * 600, kGround);
    plat::movie_overlays_composite(s.data(), 800, 600);
    return s;
  }

  // Looks at pixel (130, 80), which lies inside the rectangle most tests use, x 100 to 163 and y
  // 50 to 97. Bare ground there reads as -1.
  int shown_frame() { return frame_at(screen()[static_cast<size_t>(80) * 800 + 130]); }

  // Takes the waiting event off the movie, so a second call returns false until another completion
  // arrives. A wrong code fails the test but still counts as an event.
  bool complete() {
    int code = 0;
    if (!movie_.get_event(&code)) return false;
    EXPECT_EQ(code, plat::kMovieEventComplete);
    return true;
  }

  static constexpr std::uint32_t kGround = 0x00112233;
  plat::AudioDevice device_;
  plat::Movie movie_;
};

using movie_fixtures::pitch;

TEST_F(MovieTest, PlaysInItsRectangleOnTheSoundClockAndCompletesOnce) {
  ASSERT_EQ(movie_.open(fixtures().tone.c_str(), &device_), plat::MovieResult::kOk);
  EXPECT_TRUE(movie_.has_video());
  EXPECT_TRUE(movie_.has_audio());
  EXPECT_NEAR(static_cast<double>(movie_.duration()) / plat::kMovieUnitsPerSecond, 1.0, 0.1);
  movie_.set_rect(100, 50, 64, 48);
  movie_.set_visible(true);
  ASSERT_EQ(movie_.pause(), plat::MovieResult::kOk);
  EXPECT_EQ(shown_frame(), 0);  // cued
  ASSERT_EQ(movie_.run(), plat::MovieResult::kOk);
  std::vector<std::int16_t> sound = play_ms(500);
  // At 40 ms a picture, 500 ms is 12.5 pictures, so number 12 is up. The check falls near the
  // middle of a picture, so a few milliseconds either way do not change it.
  std::vector<std::uint32_t> s = screen();
  EXPECT_EQ(frame_at(s[static_cast<size_t>(80) * 800 + 130]), 12);
  EXPECT_EQ(frame_at(s[static_cast<size_t>(50) * 800 + 100]), 12);  // top left corner of the rectangle
  EXPECT_EQ(frame_at(s[static_cast<size_t>(97) * 800 + 163]), 12);  // bottom right corner
  EXPECT_EQ(s[static_cast<size_t>(49) * 800 + 100], kGround);       // just outside
  EXPECT_EQ(s[static_cast<size_t>(80) * 800 + 164], kGround);
  EXPECT_EQ(s[0], kGround);
  EXPECT_NEAR(pitch(sound, 4410, 13230), 440.0, 10.0);
  EXPECT_FALSE(complete());
  play_ms(450);
  EXPECT_FALSE(complete());
  play_ms(150);
  EXPECT_TRUE(complete());
  EXPECT_FALSE(complete());
  play_ms(500);
  EXPECT_FALSE(complete());
  EXPECT_EQ(shown_frame(), 24);  // the last picture stays
}

// No sound is rendered here: moving g_now alone drives the movie. 300 / 40 = 7.5 shows picture 7,
// then 990 ms is still short of the end and 1010 is past it. get_event notices the end without the
// overlays being advanced.
TEST_F(MovieTest, WithoutSoundTheWallClockTimesThePictures) {
  ASSERT_EQ(movie_.open(fixtures().mute.c_str(), &device_), plat::MovieResult::kOk);
  EXPECT_FALSE(movie_.has_audio());
  EXPECT_EQ(movie_.set_volume(-100), plat::MovieResult::kNoAudio);
  movie_.set_rect(100, 50, 64, 48);
  movie_.set_visible(true);
  movie_.run();
  g_now += 300;
  EXPECT_EQ(shown_frame(), 7);
  g_now += 690;
  EXPECT_FALSE(complete());
  g_now += 20;
  EXPECT_TRUE(complete());
}

TEST_F(MovieTest, PauseHoldsThePictureAndTheSound) {
  ASSERT_EQ(movie_.open(fixtures().tone.c_str(), &device_), plat::MovieResult::kOk);
  movie_.set_rect(100, 50, 64, 48);
  movie_.set_visible(true);
  movie_.run();
  play_ms(300);
  EXPECT_EQ(shown_frame(), 7);
  movie_.pause();
  std::vector<std::int16_t> quiet = play_ms(400);
  EXPECT_EQ(shown_frame(), 7);
  // ASSERT stops at the first sample that is not zero; 400 ms hold 35280 samples, and EXPECT could
  // report each one.
  for (std::int16_t v : quiet) ASSERT_EQ(v, 0);
  EXPECT_FALSE(complete());
  movie_.run();
  // 300 ms before the pause and 200 after it make 500, hence picture 12. Had the 400 ms of pause
  // counted, the movie would be at 900 ms and picture 22.
  play_ms(200);
  EXPECT_EQ(shown_frame(), 12);
}

TEST_F(MovieTest, RewindWhileRunningLoopsPictureSoundAndCompletion) {
  ASSERT_EQ(movie_.open(fixtures().tone.c_str(), &device_), plat::MovieResult::kOk);
  movie_.set_rect(100, 50, 64, 48);
  movie_.set_visible(true);
  movie_.run();
  // A pass runs until completion, then rewinds without calling run() again. The 200 ms played
  // after the rewind belong to the next pass, so its count starts there and the same bounds fit
  // all three. The limit of 2000 ends the loop if completion never comes.
  for (int pass = 0; pass < 3; ++pass) {
    int ms = pass == 0 ? 0 : 200;  // the later passes have played 200 ms below
    while (!complete() && ms < 2000) {
      play_ms(10);
      ms += 10;
    }
    EXPECT_GE(ms, 980) << "pass " << pass;
    EXPECT_LE(ms, 1100) << "pass " << pass;
    ASSERT_EQ(movie_.rewind(), plat::MovieResult::kOk);
    EXPECT_EQ(shown_frame(), 0) << "pass " << pass;
    std::vector<std::int16_t> sound = play_ms(200);
    // Skips the first 2205 frames (0.05 s) and measures 6615 (0.15 s), which reaches exactly the
    // end of the 200 ms rendered.
    EXPECT_NEAR(pitch(sound, 2205, 6615), 440.0, 15.0) << "pass " << pass;
    // The clock starts at the first sound decoded, which after a seek may be one sound frame
    // (26 ms) earlier than at the first start.
    int f = shown_frame();
    EXPECT_TRUE(f == 4 || f == 5) << "pass " << pass << ": frame " << f;
  }
}

TEST_F(MovieTest, RateScalesTheClockAndThePitch) {
  ASSERT_EQ(movie_.open(fixtures().tone.c_str(), &device_), plat::MovieResult::kOk);
  movie_.set_rect(100, 50, 64, 48);
  movie_.set_visible(true);
  EXPECT_EQ(movie_.set_rate(0), plat::MovieResult::kInvalidParam);
  EXPECT_EQ(movie_.set_rate(-1.5), plat::MovieResult::kInvalidParam);
  ASSERT_EQ(movie_.set_rate(1.5), plat::MovieResult::kOk);
  movie_.run();
  std::vector<std::int16_t> sound = play_ms(200);
  EXPECT_EQ(shown_frame(), 7);  // 0.3 s of movie in 0.2 s
  // The sound is sped up along with the pictures, not kept at its pitch: 440 * 1.5 = 660 Hz.
  EXPECT_NEAR(pitch(sound, 441, 6615), 660.0, 15.0);
}

TEST_F(MovieTest, VolumeScalesTheSoundAndSilenceIsExact) {
  ASSERT_EQ(movie_.open(fixtures().tone.c_str(), &device_), plat::MovieResult::kOk);
  EXPECT_EQ(movie_.set_volume(1), plat::MovieResult::kInvalidParam);
  EXPECT_EQ(movie_.set_volume(-10001), plat::MovieResult::kInvalidParam);
  movie_.run();
  auto peak = [](const std::vector<std::int16_t>& s) {
    int p = 0;
    // Skips the first quarter, 25 ms of each 100 ms stretch, so that sound around the start or a
    // volume change does not set the peak.
    for (size_t i = s.size() / 4; i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  };
  int full = peak(play_ms(100));
  ASSERT_GT(full, 1000);
  // Volume counts in hundredths of a decibel from 0 down to -10000: -600 is -6 dB, a factor of
  // 10^(-6/20), or 0.501.
  ASSERT_EQ(movie_.set_volume(-600), plat::MovieResult::kOk);  // about half
  EXPECT_NEAR(peak(play_ms(100)), full / 2.0, full * 0.05);
  ASSERT_EQ(movie_.set_volume(-10000), plat::MovieResult::kOk);
  EXPECT_EQ(peak(play_ms(100)), 0);
}

TEST_F(MovieTest, SoundLongerThanThePicturesCompletesWhenTheSoundEnds) {
  ASSERT_EQ(movie_.open(fixtures().tail.c_str(), &device_), plat::MovieResult::kOk);
  movie_.run();
  play_ms(1200);
  EXPECT_FALSE(complete());
  play_ms(400);
  EXPECT_TRUE(complete());
}

// A sound stream that changes from mono 22050 Hz to stereo 48000 Hz midway (two MP2 streams one
// after the other): each part is resampled from its own format, and the whole plays to its end.
TEST_F(MovieTest, SoundThatChangesItsFormatMidwayPlaysThrough) {
  const std::string dir = fixtures().dir;
  ASSERT_TRUE(movie_fixtures::run_ffmpeg(
      "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5 -ac 1 -c:a mp2 " + dir + "/mono.mp2"));
  ASSERT_TRUE(movie_fixtures::run_ffmpeg(
      "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -ac 2 -c:a mp2 " + dir + "/stereo.mp2"));
  {
    // The inner scope closes the joined file, so all of its bytes are written out before open()
    // reads it.
    std::ofstream out(dir + "/both.mp2", std::ios::binary);
    for (const char* part : {"/mono.mp2", "/stereo.mp2"})
      out << std::ifstream(dir + part, std::ios::binary).rdbuf();
  }
  ASSERT_EQ(movie_.open((dir + "/both.mp2").c_str(), &device_), plat::MovieResult::kOk);
  EXPECT_FALSE(movie_.has_video());
  movie_.run();
  std::vector<std::int16_t> sound = play_ms(900);
  EXPECT_NEAR(pitch(sound, 4410, 13230), 440.0, 10.0);   // 0.1 .. 0.4 s
  // The stereo half. Read at the first half's rate, its tone would come out at 440 * 22050 /
  // 48000, about 202 Hz, far outside the tolerance.
  EXPECT_NEAR(pitch(sound, 26460, 13230), 440.0, 10.0);  // 0.6 .. 0.9 s
  int ms = 900;
  while (!complete() && ms < 2000) {
    play_ms(10);
    ms += 10;
  }
  EXPECT_LT(ms, 1200);
}

TEST_F(MovieTest, MissingDamagedAndTruncatedFiles) {
  // A failed open leaves the movie closed: run() reports kNotOpen, get_event() has nothing, and
  // the same object can be opened again, as the rest of the test does.
  EXPECT_EQ(movie_.open((fixtures().dir + "/none.mpg").c_str(), &device_), plat::MovieResult::kFileNotFound);
  EXPECT_FALSE(movie_.is_open());
  EXPECT_EQ(movie_.run(), plat::MovieResult::kNotOpen);
  int code = 0;
  EXPECT_FALSE(movie_.get_event(&code));

  std::string junk = fixtures().dir + "/junk.mpg";
  {
    std::ofstream out(junk, std::ios::binary);
    // A fixed pattern rather than random bytes, so the file is the same on every run; it repeats
    // after 256 bytes.
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
  }
  EXPECT_EQ(movie_.open(junk.c_str(), &device_), plat::MovieResult::kUnplayable);
  EXPECT_FALSE(movie_.is_open());
  std::ofstream(fixtures().dir + "/empty.mpg").close();
  EXPECT_EQ(movie_.open((fixtures().dir + "/empty.mpg").c_str(), &device_), plat::MovieResult::kUnplayable);

  // The first half of the file: what is there plays, and then it completes.
  std::string half = fixtures().dir + "/half.mpg";
  {
    std::ifstream in(fixtures().tone, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(half, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  ASSERT_EQ(movie_.open(half.c_str(), &device_), plat::MovieResult::kOk);
  movie_.set_visible(true);
  movie_.run();
  int ms = 0;
  while (!movie_.get_event(&code) && ms < 3000) {
    play_ms(10);
    ms += 10;
  }
  EXPECT_LT(ms, 1500);
}

// A picture is drawn only while the movie is open, visible and has a rectangle with some area.
// pause() cues picture 0 even while hidden, so it appears as soon as the movie is made visible.
TEST_F(MovieTest, HiddenOrClosedMoviesAreNotDrawn) {
  ASSERT_EQ(movie_.open(fixtures().mute.c_str(), nullptr), plat::MovieResult::kOk);
  movie_.set_rect(100, 50, 64, 48);
  movie_.pause();
  EXPECT_EQ(shown_frame(), -1);
  movie_.set_visible(true);
  EXPECT_EQ(shown_frame(), 0);
  movie_.set_rect(100, 50, 0, 48);
  EXPECT_EQ(shown_frame(), -1);
  movie_.set_rect(100, 50, 64, 48);
  movie_.close();
  EXPECT_EQ(shown_frame(), -1);
}

TEST_F(MovieTest, PicturesAreScaledToTheRectangle) {
  ASSERT_EQ(movie_.open(fixtures().mute.c_str(), nullptr), plat::MovieResult::kOk);
  movie_.set_rect(0, 0, 800, 600);
  movie_.set_visible(true);
  movie_.pause();
  std::vector<std::uint32_t> s = screen();
  EXPECT_EQ(frame_at(s[0]), 0);
  EXPECT_EQ(frame_at(s[static_cast<size_t>(599) * 800 + 799]), 0);
  EXPECT_EQ(frame_at(s[static_cast<size_t>(300) * 800 + 400]), 0);
  // The script's largest rectangle: the picture is made at the window's size and scaled.
  movie_.set_rect(0, 0, 65535, 65535);
  movie_.rewind();
  s = screen();
  EXPECT_EQ(frame_at(s[static_cast<size_t>(599) * 800 + 799]), 0);
}

// The decoder thread of the real backends: the picture keeps up with the real clock, completion
// arrives, and stop and close join the thread.
TEST(MovieThreads, PlaysToTheEndAndJoinsItsThread) {
  ASSERT_TRUE(fixtures().made);
  // Set explicitly because this test does without the MovieTest fixture; it runs on real time, so
  // its loops give up after 5000 ms.
  plat::set_movie_decoding(plat::MovieDecoding::kThreads);
  plat::AudioDevice device;
  plat::AudioDeviceConfig c;
  c.output = plat::AudioOutput::kNull;
  ASSERT_EQ(device.open(c), plat::AudioResult::kOk);
  // Declared after the device and so destroyed before it. That matters at the end of the test,
  // where the movie is still running and its thread must be joined while the device exists.
  plat::Movie movie;
  ASSERT_EQ(movie.open(fixtures().tone.c_str(), &device), plat::MovieResult::kOk);
  movie.set_rect(0, 0, 64, 48);
  movie.set_visible(true);
  movie.run();
  int code = 0;
  std::uint32_t start = plat::time_ms();
  bool done = false;
  while (!done && plat::time_ms() - start < 5000) {
    plat::movie_overlays_advance();
    done = movie.get_event(&code);
    plat::sleep_ms(5);
  }
  EXPECT_TRUE(done);
  EXPECT_GE(plat::time_ms() - start, 900u);
  movie.stop();
  movie.rewind();
  movie.run();
  plat::sleep_ms(100);
  movie.close();
  // A damaged file on the decoder thread: the part that decodes plays, then it completes.
  std::string cut = fixtures().dir + "/cut.mpg";
  {
    std::ifstream in(fixtures().tone, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Overwrites the stretch from a third to a half of the file, and the write below keeps only
    // two thirds. Of 300000 bytes, 100000 to 149999 are damaged and the last 100000 are missing.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i) bytes[i] = static_cast<char>(i * 31);
    std::ofstream(cut, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() * 2 / 3));
  }
  ASSERT_EQ(movie.open(cut.c_str(), &device), plat::MovieResult::kOk);
  movie.set_visible(true);
  movie.run();
  start = plat::time_ms();
  done = false;
  while (!done && plat::time_ms() - start < 5000) {
    plat::movie_overlays_advance();
    done = movie.get_event(&code);
    plat::sleep_ms(5);
  }
  EXPECT_TRUE(done);
  // Opened over the previous movie without a close() in between, so open() has to replace one that
  // has played to its end.
  ASSERT_EQ(movie.open(fixtures().mute.c_str(), &device), plat::MovieResult::kOk);
  movie.run();
  plat::sleep_ms(50);
  // Destroyed while running: the destructor joins.
}

}  // namespace
