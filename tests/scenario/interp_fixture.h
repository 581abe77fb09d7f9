// Helpers of the interpreter tests: a host that records every call as a line of text, a builder of
// compiled images from hand-written code bytes, and a fixture that loads an image into a Scenario
// with a fresh game state and settings block.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "recording_scene_host.h"
#include "scenario/game_state.h"
#include "scenario/interpreter_host.h"
#include "scenario/opcodes.h"
#include "scenario/save_data.h"
#include "scenario_fixture.h"

namespace scetest {

// Commands go as text into one ordered list, so a test compares a whole run with a single vector.
// Queries answer from the fields below and leave no entry. Forgotten wait cursors are counted
// apart, because they come with the steps and would fill the list.
class RecordingInterpHost : public InterpreterHost {
 public:
  void set_scene_mode(int mode) override { add("mode " + std::to_string(mode)); }
  int current_scene_mode() override { return scene_mode; }
  void set_scene(int index) override { add("scene " + std::to_string(index)); }
  void set_ending_mode(int mode) override { add("ending " + std::to_string(mode)); }
  void reset_current_scene() override { add("reset"); }
  void fade_out_bgm(int seconds) override { add("fade " + std::to_string(seconds)); }
  void consume_input() override { add("consume"); }
  int input_code() override { return code; }
  u32 now_ms() override { return now; }
  int random() override {
    // An empty list would make the modulo divide by zero, so it yields 0. Otherwise the values
    // repeat in turn: with four of them the fifth draw gives the first again.
    if (rand_values.empty()) return 0;
    int v = rand_values[rand_next % rand_values.size()];
    ++rand_next;
    return v;
  }
  void start_wait(u32 deadline) override { add("wait " + std::to_string(deadline)); }
  void message_box(const char* text) override {
    boxes.push_back(text);
    add("box");
  }
  void forget_wait_cursor() override { ++forgets; }
  void save_settings() override { add("save"); }
  void flag_changed(int kind, int number) override {
    add(std::string("flag ") + static_cast<char>(kind) + std::to_string(number));
  }
  void show_source_line(int control, const char* text) override {
    source_lines.push_back(std::to_string(control) + ":" + text);
  }
  void message_line(u8 opcode, const char* voice, const char* name, const char* text) override {
    char op[8];
    std::snprintf(op, sizeof op, "%02X", opcode);
    // A null voice or name is shown as "-", which keeps the fields in place: opcode 0xE7 has no
    // voice and gives "message E7 - Taro hi".
    add(std::string("message ") + op + " " + (voice ? voice : "-") + " " + (name ? name : "-") + " " +
        text);
  }
  void open_select(int count, const char* const* texts) override {
    std::string s = "select " + std::to_string(count);
    for (int i = 0; i < count; ++i) s += std::string(i ? "|" : " ") + texts[i];
    add(s);
  }
  void command(u8 opcode, const Operands& ops, int scan) override {
    char op[8];
    std::snprintf(op, sizeof op, "%02X", opcode);
    std::string s = std::string(scan ? "scan-command " : "command ") + op;
    // Operands are listed by number, so a text operand appears as its index in the pool and not as
    // its characters.
    for (int i = 0; i < ops.count; ++i) s += " " + std::to_string(ops.op[i].value);
    add(s);
  }

  void add(std::string s) { calls.push_back(std::move(s)); }

  std::vector<std::string> calls;
  std::vector<std::string> boxes;
  std::vector<std::string> source_lines;
  int forgets = 0;
  int scene_mode = 1;
  int code = 0;
  u32 now = 1000;
  std::vector<int> rand_values;
  size_t rand_next = 0;
};

// Code bytes from offset 12, a text pool and labels; image() adds the end marker.
struct Code {
  Bytes b;
  std::vector<std::string> texts;

  // Offsets count from the start of the image, whose three 32-bit header words take 12 bytes. Jump
  // targets use this count, while hole() and patch() use plain indexes into `b`.
  u32 pos() const { return 12 + static_cast<u32>(b.size()); }
  Code& op(u8 v) { b.push_back(v); return *this; }
  Code& op(Op v) { return op(byte_of(v)); }
  Code& u8_(u8 v) { b.push_back(v); return *this; }
  Code& u16_(u16 v) { le16(&b, v); return *this; }
  Code& u32_(u32 v) { le32(&b, v); return *this; }
  Code& flag(u8 kind, u16 n) { b.push_back(kind); le16(&b, n); return *this; }
  Code& imm(u32 v) { b.push_back('@'); le32(&b, v); return *this; }
  Code& text(const std::string& t) {
    texts.push_back(t);
    return u32_(static_cast<u32>(texts.size() - 1));
  }
  // A u32 placeholder; patch(at, value) fills it once the target is known.
  u32 hole() { u32 at = static_cast<u32>(b.size()); le32(&b, 0); return at; }
  void patch(u32 at, u32 v) { for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i)); }
  Code& message(const std::string& t, u32 number) { return op(0xE9).text(t).u32_(number); }

  // Header words L and T are the offsets of the label part and the text pool. One key wait with
  // its end marker makes 2 code bytes, so L = 14 and T = 15. Without the marker the caller has to
  // take care of the last code byte.
  Bytes image(bool end_marker = true) const {
    Bytes code = b;
    if (end_marker) code.push_back(0x01);
    u32 L = 12 + static_cast<u32>(code.size());
    u32 T = L + 1;
    Bytes im;
    le32(&im, L);
    le32(&im, T);
    le32(&im, 0);
    im.insert(im.end(), code.begin(), code.end());
    im.push_back(0);  // no labels
    for (const auto& t : texts) {
      im.insert(im.end(), t.begin(), t.end());
      im.push_back(0);
    }
    im.push_back(0);
    return im;
  }
};

class InterpTest : public ScenarioFolder {
 protected:
  void SetUp() override {
    ScenarioFolder::SetUp();
    // The game state, settings block and save slots are globals that outlive a test, so a value
    // left by one test would show up in the next.
    std::memset(&g_game_state, 0, sizeof g_game_state);
    std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
    for (auto& slot : g_save_data.slots) std::memset(&slot, 0, sizeof slot);
    scenario_->set_interpreter_host(&rec_);
    scenario_->set_scene_host(&scene_rec_);
  }
  void TearDown() override {
    scenario_->set_scene_host(nullptr);
    ScenarioFolder::TearDown();
  }

  // Loads the image into the scenario and starts at the first instruction.
  void load(const Bytes& im) {
    BinaryBuffer& c = scenario_->code();
    ASSERT_EQ(c.alloc(static_cast<u32>(im.size())), status::kOk);
    std::memcpy(c.data(), im.data(), im.size());
    // The tables come from the bytes just copied, so this has to follow the memcpy.
    ASSERT_EQ(scenario_->load_tables(), 1);
    scenario_->restart();
  }
  void load(const Code& c) { load(c.image()); }

  Scenario& s() { return *scenario_; }
  // Declared above scene_rec_, which takes the address of `calls`: both hosts write into this one
  // list, so their calls stay in the order they happen.
  RecordingInterpHost rec_;
  // Without a display: the picture instructions' calls are recorded, nothing is drawn.
  RecordingSceneHost scene_rec_{&rec_.calls, false};
};

}  // namespace scetest
