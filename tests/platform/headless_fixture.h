// A test on the headless backend: a scratch folder for the input script, the trace and the
// screenshots; start() installs a backend reading the script and opens the window; everything the
// backend hooked (clock, timers, audio output, window procedure, the queue) is put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "platform/timer.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/headless-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::message_queue().clear();
  }
  void TearDown() override {
    plat::set_backend(nullptr);
    plat::set_clock_hooks({});
    plat::set_timer_hooks({});
    plat::set_audio_output_hooks({});
    plat::set_window_proc(nullptr);
    plat::set_movie_decoding(plat::MovieDecoding::kThreads);
    plat::message_queue().clear();
    std::filesystem::remove_all(dir_);
  }
  plat::Backend* start(const std::string& script, bool presents = false, const std::string& wav = "") {
    std::ofstream(dir_ + "/input.txt") << script;
    plat::HeadlessOptions o;
    o.script_path = dir_ + "/input.txt";
    o.trace_path = dir_ + "/trace.txt";
    o.trace_presents = presents;
    o.screenshot_folder = dir_;
    if (!wav.empty()) o.audio_wav_path = dir_ + "/" + wav;
    plat::Backend* b = plat::make_headless_backend(o);
    if (b) {
      plat::set_backend(b);
      plat::window_create("VELMORA\x81\x40Ver.1.01", 800, 600);
    }
    return b;
  }
  std::string trace() { return read_file("trace.txt"); }
  // A file the backend wrote into the test's folder.
  std::string read_file(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The PNG's pixels as B, G, R, X words (what the engine presents).
  std::vector<std::uint32_t> read_png(const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> out;
    if (!png_image_begin_read_from_file(&image, (dir_ + "/" + name).c_str())) return out;
    image.format = PNG_FORMAT_BGRA;
    out.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
    for (std::uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  std::string dir_;
};
