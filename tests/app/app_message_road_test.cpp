// The road of one message line: the calls of each of the four message opcodes in their order,
// with a recording target in place of the overlay, the message window and the voice.
#include "app/app_message_road.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class RecordingRoad : public MessageRoadTarget {
 public:
  void stop_mouth_anims() override { add("stop_mouths"); }
  void push_backlog(const char* voice, const char* name, const char* text, char* out_name) override {
    add(std::string("backlog ") + (voice ? voice : "-") + " " + (name ? name : "-") + " " + text);
    // As the backlog does: the expanded name, empty for an aside.
    std::strcpy(out_name, name && text[0] != '(' ? "Lira" : "");
  }
  void show_message(int entry) override { add("show " + std::to_string(entry)); }
  void restart_reveal() override { add("reveal"); }
  void play_voice(const char* name) override { add(std::string("voice ") + name); }
  void stop_voice() override { add("stop_voice"); }
  void start_kuti_for_speaker(const char* speaker) override { add(std::string("kuti '") + speaker + "'"); }
  int skip_mode() override { return skip; }
  void add(std::string s) { calls.push_back(std::move(s)); }
  Calls calls;
  int skip = 0;
};

struct RoadCase {
  u8 opcode;
  const char* voice;
  const char* name;
  Calls calls;
};

TEST(MessageRoad, EachOpcodeInOrder) {
  const RoadCase cases[] = {
      {0xE6,
       "v1",
       "@s1",
       {"stop_mouths", "backlog v1 @s1 hi", "show 0", "reveal", "voice v1", "kuti 'Lira'"}},
      {0xE7,
       nullptr,
       "@s1",
       {"stop_mouths", "backlog - @s1 hi", "show 0", "reveal", "stop_voice", "kuti 'Lira'"}},
      {0xE8, "v1", nullptr, {"stop_mouths", "backlog v1 - hi", "show 0", "reveal", "voice v1"}},
      {0xE9, nullptr, nullptr, {"stop_mouths", "backlog - - hi", "show 0", "reveal", "stop_voice"}},
  };
  for (const RoadCase& c : cases) {
    RecordingRoad road;
    run_message_road(c.opcode, c.voice, c.name, "hi", road);
    EXPECT_EQ(road.calls, c.calls) << std::hex << int{c.opcode};
  }
}

TEST(MessageRoad, SkipModeLeavesOnlyTheVoiceOut) {
  RecordingRoad road;
  road.skip = 1;
  run_message_road(0xE6, "v1", "n", "hi", road);
  EXPECT_EQ(road.calls, Calls({"stop_mouths", "backlog v1 n hi", "show 0", "reveal", "kuti 'Lira'"}));
}

// An aside's expanded name is empty: the lip flap is asked for nobody.
TEST(MessageRoad, AnAsideStartsNoLipFlap) {
  RecordingRoad road;
  run_message_road(0xE7, nullptr, "n", "(aside)", road);
  EXPECT_EQ(road.calls.back(), "kuti ''");
}

}  // namespace
