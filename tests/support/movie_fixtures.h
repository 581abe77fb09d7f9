// Movie files made at test time by the ffmpeg program (a set-up package), once per test program,
// in a temporary folder. The pattern's frame n (25 per second, 64x48) is one flat colour:
// red = 10 n, green = 255 - 10 n, blue = 128, so a pixel tells which frame is shown.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <stdlib.h>

#include "platform/movie.h"
#include "platform/system.h"

namespace movie_fixtures {

struct Files {
  std::string dir;
  std::string tone;  // 1 s of pattern, MPEG-1, with a 440 Hz tone in MP2
  std::string mute;  // the same pattern without sound
  std::string tail;  // the pattern with 1.5 s of tone: the sound outlasts the pictures
  bool made = false;
};

inline bool run_ffmpeg(const std::string& args) {
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args;
  return std::system(cmd.c_str()) == 0;
}

// Frame number of a pattern pixel (B, G, R, X in a 32-bit word), or -1 for any other colour.
inline int frame_at(unsigned p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  const int n = (r + 5) / 10;
  if (std::abs(r - 10 * n) > 6 || std::abs(g - (255 - 10 * n)) > 6 || std::abs(b - 128) > 8) return -1;
  return n;
}

// Zero crossings per second of the left channel of stereo samples, over `frames` from `from`.
inline double pitch(const std::vector<std::int16_t>& s, size_t from, size_t frames) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + frames && i < s.size() / 2; ++i)
    if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0)) ++crossings;
  return crossings / 2.0 * 44100.0 / static_cast<double>(frames);
}

inline const Files& files() {
  static const Files f = [] {
    Files x;
    char tmpl[] = "/tmp/movie-fixtures-XXXXXX";
    if (!mkdtemp(tmpl)) return x;
    x.dir = tmpl;
    const std::string pattern =
        "-f lavfi -i \"color=c=black:s=64x48:r=25:d=1,format=rgb24,geq=r='N*10':g='255-N*10':b=128\" ";
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=";
    x.tone = x.dir + "/tone.mpg";
    x.mute = x.dir + "/mute.mpg";
    x.tail = x.dir + "/tail.mpg";
    x.made = run_ffmpeg(pattern + tone + "1 -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 192k -f mpeg " + x.tone) &&
             run_ffmpeg(pattern + "-c:v mpeg1video -q:v 2 -f mpeg " + x.mute) &&
             run_ffmpeg(pattern + tone + "1.5 -c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg " + x.tail);
    return x;
  }();
  return f;
}

// The fake clock of the exact tests: milliseconds that move only when a test moves them (or
// sleeps). Movies decode inline meanwhile.
inline std::uint32_t now = 1000;

inline void use_fake_clock() {
  plat::set_movie_decoding(plat::MovieDecoding::kInline);
  now = 1000;
  plat::ClockHooks hooks;
  hooks.now = [] { return now; };
  hooks.sleep = [](std::uint32_t ms) { now += ms; };
  plat::set_clock_hooks(hooks);
}

inline void use_real_clock() {
  plat::set_clock_hooks({});
  plat::set_movie_decoding(plat::MovieDecoding::kThreads);
}

}  // namespace movie_fixtures
