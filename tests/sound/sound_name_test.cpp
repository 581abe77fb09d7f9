// Names from the scenario before they become paths: bounded, relative, no ".." component.
#include <gtest/gtest.h>

#include <string>

#include "sound/sound_name.h"

namespace {

TEST(SoundName, TableOfNames) {
  struct Row {
    std::string name;
    bool allowed;
  } rows[] = {
      {"w001001a", true},
      {"se\\bell", true},
      {"a..b", true},
      {"...", true},
      {"..", false},
      {"..\\rusk_system.dat", false},
      {"voice/../../etc/passwd", false},
      {"a\\..", false},
      {"\\abs", false},
      {"/abs", false},
      {"c:\\x", false},
      {"C:x", false},
      // "ソ" is 83 5C: its second byte is no separator, so "ソ.." stays one component.
      {"\x83\x5C..", true},
      {"\x83\x5C\\..", false},
      {std::string(259, 'a'), true},
      {std::string(260, 'a'), false},
      {"", true},
  };
  for (const Row& r : rows) EXPECT_EQ(sound_name_allowed(r.name.c_str()), r.allowed) << r.name;
  EXPECT_FALSE(sound_name_allowed(nullptr));
}

}  // namespace
