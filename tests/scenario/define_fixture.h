// Shared helpers of the define-data tests: a folder that is the current folder, a Scenario with a
// recording host, an overlay that records the animation starts, builders of plain define images
// and a fingerprint of every table (to show that a refused record changed nothing).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/scrambler.h"
#include "graphics/game_overlay.h"
#include "scenario/define_data.h"
#include "scenario_fixture.h"

namespace deftest {

using scetest::Bytes;
using scetest::sj;

struct OverlayCall {
  std::string what;  // "stop_mouth", "mouth", "group_mouth", "stop_full", "full"
  int slot;
  std::string name;
  RasterSurface* surface;
  int x;
  std::string group;
  bool operator==(const OverlayCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const OverlayCall& c) {
  return os << c.what << "(" << c.slot << ", " << c.name << ", " << c.surface << ", " << c.x
            << ", " << c.group << ")";
}

class RecordingOverlay : public GameOverlay {
 public:
  void stop_mouth_anims() override { calls.push_back({"stop_mouth", 0, "", nullptr, 0, ""}); }
  void start_mouth_anim(int slot, const char* name, RasterSurface* s, int x) override {
    calls.push_back({"mouth", slot, name, s, x, ""});
  }
  void start_group_mouth_anim(int slot, const char* name, RasterSurface* s, int x,
                              const char* group) override {
    calls.push_back({"group_mouth", slot, name, s, x, group});
  }
  void stop_full_anims() override { calls.push_back({"stop_full", 0, "", nullptr, 0, ""}); }
  void start_full_anim(int slot, const char* name, RasterSurface* s, int x) override {
    calls.push_back({"full", slot, name, s, x, ""});
  }
  std::vector<OverlayCall> calls;
};

// A plain define image, record by record.
struct Image {
  Bytes b;
  Image& u32(::u32 v) {
    scetest::le32(&b, v);
    return *this;
  }
  Image& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return *this;
  }
  Image& raw(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Image& fill(size_t n, u8 v) {
    b.insert(b.end(), n, v);
    return *this;
  }
  // A 512-byte part record; name and group are written as given (without a NUL when they fill
  // their field), the rest of each field zero.
  Image& rec(const std::string& name, const std::string& group, std::vector<i32> params = {},
             i32 group_index = 0) {
    Bytes r(512, 0);
    std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 260));
    std::memcpy(r.data() + 260, group.data(), std::min<size_t>(group.size(), 200));
    for (size_t i = 0; i < params.size() && i < 12; ++i)
      for (int k = 0; k < 4; ++k)
        r[460 + 4 * i + k] = static_cast<u8>(static_cast<::u32>(params[i]) >> (8 * k));
    for (int k = 0; k < 4; ++k) r[508 + k] = static_cast<u8>(static_cast<::u32>(group_index) >> (8 * k));
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  Image& add(const Image& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
};

inline std::string field_text(const char* p, size_t size) {
  const void* nul = std::memchr(p, 0, size);
  EXPECT_NE(nul, nullptr) << "a text field without its NUL";
  return std::string(p, nul ? static_cast<const char*>(nul) - p : size);
}

inline std::string record_bytes(const AnimePartRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Every table, through the public view, as one text: equal fingerprints, equal tables.
inline std::string fingerprint(const DefineData& d) {
  std::string s;
  auto num = [&s](long long v) { s += std::to_string(v) + ","; };
  auto txt = [&s](const char* t) {
    s += t;
    s += '|';
  };
  num(d.cg_name_count());
  for (int i = 0; i < DefineData::kCgNames; ++i) txt(d.cg_name(i).c_str());
  num(d.mepachi_count());
  num(d.kuti_count());
  num(d.full_count());
  for (int i = 0; i < DefineData::kRecords; ++i)
    s += record_bytes(d.mepachi(i)) + record_bytes(d.kuti(i)) + record_bytes(d.full(i));
  num(d.current_kuti_group());
  num(d.current_full_group());
  for (int g = 0; g < DefineData::kKutiGroups; ++g) {
    txt(d.kuti_group_name(g));
    num(d.kuti_member_count(g));
    for (int m = 0; m < d.kuti_member_count(g); ++m) txt(d.kuti_member(g, m));
  }
  for (int g = 0; g < DefineData::kFullGroups; ++g) {
    txt(d.full_group_name(g));
    num(d.full_member_count(g));
    for (int m = 0; m < d.full_member_count(g); ++m) txt(d.full_member(g, m));
  }
  for (int i = 0; i < 3; ++i) num(d.mepachi_time()[i]);
  num(d.debug_cg_list());
  num(d.language());
  num(d.memory_text_count());
  for (int n = 0; n < DefineData::kMemoryTexts; ++n) {
    txt(d.memory_text(0, n));
    txt(d.memory_text(1, n));
  }
  for (int n = 0; n < DefineData::kSystemMessages; ++n) txt(d.system_message(n));
  for (int n = 0; n < DefineData::kFlowEntries; ++n) {
    const FlowPoint& f = d.flow_point(n);
    num(f.a);
    num(f.b);
    num(f.c);
    num(f.kind);
    num(f.set);
    const FlowText& t = d.flow_text(n);
    txt(field_text(t.t1, sizeof t.t1).c_str());
    txt(field_text(t.t2, sizeof t.t2).c_str());
    txt(field_text(t.t3, sizeof t.t3).c_str());
  }
  return s;
}

// The current folder with a define data object wired to a recording scenario host and overlay.
class DefineFolder : public scetest::ScenarioFolder {
 protected:
  void SetUp() override {
    ScenarioFolder::SetUp();
    define_ = std::make_unique<DefineData>(scenario_.get(), &overlay_);
  }
  void TearDown() override {
    define_.reset();
    ScenarioFolder::TearDown();
  }

  void write_text(const std::string& source) {
    scetest::write_file(root_ / "rusk_define.txt", source);
  }
  // Compiles the text (CP932 bytes) through a compiling launch that ends after the define file.
  int compile_define(const std::string& source) {
    write_text(source);
    return define_->load("rusk_define", DefineData::kLaunchCompileDefine);
  }
  // The plain image of the written "rusk_define.dat" (empty when it is missing or bad).
  Bytes written_image() const {
    MemoryFile file, plain;
    if (file.load_file("rusk_define.dat", 0) != status::kOk) return {};
    BufferScrambler s;
    if (s.unscramble_buffer(&file, &plain) != status::kOk || !plain.data()) return {};
    return Bytes(plain.data(), plain.data() + plain.buffer_size());
  }
  // Writes a plain image as a scrambled "rusk_define.dat".
  void write_image(const Bytes& plain_bytes) {
    MemoryFile plain, out;
    if (!plain_bytes.empty()) {
      ASSERT_EQ(plain.alloc(static_cast<u32>(plain_bytes.size())), status::kOk);
      std::memcpy(plain.data(), plain_bytes.data(), plain_bytes.size());
    }
    BufferScrambler s;
    ASSERT_EQ(s.scramble_buffer(&plain, &out), status::kOk);
    ASSERT_EQ(out.save_file("rusk_define.dat", 0), status::kOk);
  }
  void parse(const Image& im) {
    define_->parse_bytes(im.b.data(), static_cast<u32>(im.b.size()));
  }

  RecordingOverlay overlay_;
  std::unique_ptr<DefineData> define_;
};

}  // namespace deftest
