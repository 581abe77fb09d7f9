// Shared helpers of the scenario tests: a fresh folder that is also the current folder (the
// compiler writes under bare names there), a host that records boxes and progress lines, and
// byte helpers. Japanese texts are written in UTF-8 here and converted to CP932 at test time.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/scrambler.h"
#include "core/types.h"
#include "platform/text.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"

namespace scetest {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

inline std::string sj(const std::string& utf8) { return plat::utf8_to_cp932(utf8); }

inline Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline void write_file(const fs::path& p, const Bytes& data) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Bytes from hex digits; anything else (blanks) is skipped.
inline Bytes from_hex(const std::string& h) {
  Bytes b;
  int hi = -1;
  for (char c : h) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    if (d < 0) continue;
    if (hi < 0) {
      hi = d;
    } else {
      b.push_back(static_cast<u8>(hi * 16 + d));
      hi = -1;
    }
  }
  return b;
}

// Little-endian builders for expected bytes.
inline void le32(Bytes* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<u8>(v >> (8 * i)));
}
inline void le16(Bytes* b, u16 v) {
  b->push_back(static_cast<u8>(v));
  b->push_back(static_cast<u8>(v >> 8));
}

class RecordingHost : public DefaultScenarioHost {
 public:
  void message_box(const char* text, const char* caption, plat::BoxIcon) override {
    boxes.push_back({text, caption});
  }
  void draw_progress(const char* text) override { progress.push_back(text); }
  int is_system_part(const char* name) override {
    for (const auto& p : system_parts)
      if (p == name) return 1;
    return 0;
  }
  bool no_voice_pack() const override { return pack.empty(); }
  void voice_pack_names(std::vector<std::string>* names) override { *names = pack; }

  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::string> progress;
  std::vector<std::string> system_parts;
  std::vector<std::string> pack;
};

// A temporary base folder with empty cg/ and voice/ folders, made the current folder.
class ScenarioFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char tmpl[] = "/tmp/scenario-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ / "cg");
    fs::create_directory(root_ / "voice");
    fs::current_path(root_);
    scenario_ = std::make_unique<Scenario>();
    scenario_->set_host(&host_);
  }
  void TearDown() override {
    scenario_.reset();
    fs::current_path(old_);
    fs::remove_all(root_);
  }

  // Compiles the source text (CP932 bytes) as "rusk_sce.txt"; the compile's result.
  int compile(const std::string& source) {
    write_file(root_ / "rusk_sce.txt", source);
    EXPECT_EQ(scenario_->source().load("rusk_sce.txt"), status::kOk);
    return scenario_->compile();
  }
  Bytes image() const { return scenario_->compiled_image(); }
  Bytes code() const {
    Bytes im = image();
    if (im.size() < 12) return {};
    u32 L = static_cast<u32>(im[0]) | im[1] << 8 | im[2] << 16 | static_cast<u32>(im[3]) << 24;
    return Bytes(im.begin() + 12, im.begin() + L);
  }
  std::string log_text() const {
    Bytes b = read_file(root_ / "compile.log");
    return std::string(b.begin(), b.end());
  }
  bool has_log() const { return fs::exists(root_ / "compile.log"); }
  // The whole compile.log a compile writes for these message lines (CP932, CRLF).
  static std::string expected_log(const std::vector<std::string>& lines, bool closed = true) {
    std::string s = "\r\n" + sj("*** スクリプトコンパイル　エラー記録 開始 ***") + "\r\n\r\n\r\n";
    for (const auto& l : lines) s += l + "\r\n";
    if (closed) s += "\r\n\r\n" + sj("*** スクリプトコンパイル　エラー記録 終了 ***") + "\r\n";
    return s;
  }

  fs::path old_, root_;
  RecordingHost host_;
  std::unique_ptr<Scenario> scenario_;
};

}  // namespace scetest
