// Loads a hand-built compiled image into g_scenario: code bytes from offset 12 (the end marker is
// added), no labels, and a text pool.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/opcodes.h"
#include "scenario/scenario.h"

namespace app_test {

inline void le32(std::vector<u8>* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<u8>(v >> (8 * i)));
}

inline void load_scenario(const std::vector<u8>& code, const std::vector<std::string>& texts) {
  std::vector<u8> im;
  const u32 labels = 12 + static_cast<u32>(code.size()) + 1;
  le32(&im, labels);
  le32(&im, labels + 1);
  le32(&im, 0);
  im.insert(im.end(), code.begin(), code.end());
  im.push_back(byte_of(Op::kEndMarker));
  im.push_back(0);  // no labels
  for (const std::string& t : texts) {
    im.insert(im.end(), t.begin(), t.end());
    im.push_back(0);
  }
  im.push_back(0);
  BinaryBuffer& c = g_scenario.code();
  ASSERT_EQ(c.alloc(static_cast<u32>(im.size())), status::kOk);
  std::memcpy(c.data(), im.data(), im.size());
  ASSERT_EQ(g_scenario.load_tables(), 1);
  g_scenario.restart();
}

}  // namespace app_test
