// The interpreter on arbitrary code bytes, in normal mode and in scan mode, with a bounded number
// of steps: no read outside the code, and every scan to a case marker ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compile_support.h"
#include "scenario/compiled_scenario.h"
#include "scenario/game_state.h"
#include "scenario/interpreter_host.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"

namespace {

// Answers from the input's last byte; records nothing.
class FuzzInterpHost : public InterpreterHost {
 public:
  void set_scene_mode(int) override {}
  int current_scene_mode() override { return seed & 7; }
  void set_scene(int) override {}
  void set_ending_mode(int) override {}
  void reset_current_scene() override {}
  void fade_out_bgm(int) override {}
  void consume_input() override {}
  int input_code() override { return seed & 31; }
  u32 now_ms() override { return 1000u + seed; }
  int random() override { return (seed * 1103) & 0x7FFF; }
  void start_wait(u32) override {}
  void message_box(const char*) override {}
  void forget_wait_cursor() override {}
  void save_settings() override {}
  void flag_changed(int, int) override {}
  void show_source_line(int, const char*) override {}
  void message_line(u8, const char*, const char*, const char* text) override {
    if (!text) __builtin_trap();
  }
  void open_select(int count, const char* const* texts) override {
    for (int i = 0; i < count; ++i)
      if (!texts[i]) __builtin_trap();
  }
  void command(u8, const Operands& ops, int) override {
    if (ops.count < 0 || ops.count > Operands::kMax) __builtin_trap();
  }
  u32 seed = 0;
};

void le32(std::vector<u8>* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  fuzz_support::enter_scratch_folder("interpreter");
  static fuzz_support::QuietHost host;
  static FuzzInterpHost interp;
  static Scenario s;
  s.set_host(&host);
  s.set_interpreter_host(&interp);
  interp.seed = data[size - 1];

  // The bytes are the code; a few texts follow, one of them a string-variable reference.
  std::vector<u8> im;
  u32 L = 12 + static_cast<u32>(size) + 1;
  le32(&im, L);
  le32(&im, L + 1);
  le32(&im, 0);
  im.insert(im.end(), data, data + size);
  im.push_back(compiled::kEndMarker);
  im.push_back(0);
  for (const char* t : {"text", "@s7", "@{x}", ""}) {
    im.insert(im.end(), t, t + std::strlen(t));
    im.push_back(0);
  }
  im.push_back(0);
  BinaryBuffer& code = s.code();
  if (code.alloc(static_cast<u32>(im.size())) != status::kOk) return 0;
  std::memcpy(code.data(), im.data(), im.size());
  if (!s.load_tables()) __builtin_trap();

  std::memset(&g_game_state, 0, sizeof g_game_state);
  g_game_state.call_depth = data[0] % 12;  // also a depth from elsewhere
  s.set_replay_mode(data[0] & 1);
  const u32 end = s.code_end();

  for (int mode = 0; mode < 2; ++mode) {
    s.restart();
    for (int i = 0; i < 1500; ++i) {
      s.step(mode);
      if (s.position() > end) __builtin_trap();
      if (g_game_state.call_depth > 11) __builtin_trap();
      if (g_game_state.system_flag_log_count < 0 ||
          g_game_state.system_flag_log_count > GameState::kFlagLogSize)
        __builtin_trap();
    }
  }
  // A scan for a case always ends, behind its marker or at the end of the code.
  s.restart();
  s.run_to_case(data[size - 1]);
  if (s.position() > end) __builtin_trap();
  return 0;
}
