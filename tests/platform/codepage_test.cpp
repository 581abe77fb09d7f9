#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

struct CodeCase {
  const char* name;
  std::string cp932;
  std::string utf8;
};

// The codes where Shift-JIS tables disagree; these are Microsoft's answers.
const CodeCase kDisputed[] = {
    {"81 5F fullwidth reverse solidus", "\x81\x5F", "\xEF\xBC\xBC"},  // U+FF3C
    {"81 60 wave dash is fullwidth tilde", "\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E
    {"81 61 parallel to", "\x81\x61", "\xE2\x88\xA5"},                // U+2225
    {"81 7C fullwidth hyphen-minus", "\x81\x7C", "\xEF\xBC\x8D"},     // U+FF0D
    {"81 91 fullwidth cent", "\x81\x91", "\xEF\xBF\xA0"},             // U+FFE0
    {"81 92 fullwidth pound", "\x81\x92", "\xEF\xBF\xA1"},            // U+FFE1
    {"87 40 NEC circled one", "\x87\x40", "\xE2\x91\xA0"},            // U+2460
    {"87 9C NEC union", "\x87\x9C", "\xE2\x88\xAA"},                  // U+222A
    {"FA 40 IBM small roman one", "\xFA\x40", "\xE2\x85\xB0"},        // U+2170
    {"FC 4B IBM last kanji", "\xFC\x4B", "\xE9\xBB\x91"},             // U+9ED1
    {"ASCII stays ASCII, 5C is backslash", "a\\b", "a\\b"},
    {"half-width katakana A6", "\xA6", "\xEF\xBD\xA6"},               // U+FF66
    {"lone lead byte at the end", "A\x82", "A\xEF\xBF\xBD"},
    {"lead byte before a non-trail byte", "\x82\x0A", "\xEF\xBF\xBD\x0A"},
};

TEST(CodePage, DisputedCodesFollowMicrosoftsTable) {
  for (const auto& c : kDisputed) {
    EXPECT_EQ(plat::cp932_to_utf8(c.cp932), c.utf8) << c.name;
  }
}

TEST(CodePage, ReverseMappingPicksMicrosoftsCodes) {
  for (const auto& c : kDisputed) {
    if (c.utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;
    if (c.cp932 == "\x87\x9C") continue;  // a duplicate of a JIS code: checked below
    EXPECT_EQ(plat::utf8_to_cp932(c.utf8), c.cp932) << c.name;
  }
  // Characters that the NEC rows repeat map back to their JIS codes.
  EXPECT_EQ(plat::utf8_to_cp932("\xE2\x88\xAA"), "\x81\xBE");  // U+222A union
  // A character with no CP932 form becomes one '?', whatever its UTF-8 length.
  EXPECT_EQ(plat::utf8_to_cp932("a\xF0\x9F\x98\x80" "b"), "a?b");  // U+1F600
}

TEST(CodePage, JapaneseTextRoundTrips) {
  const std::string sjis = "\x83\x41\x83\x61\x88\x9F\x81\x40\x82\xA0";  // アヂ亜　あ
  EXPECT_EQ(plat::utf8_to_cp932(plat::cp932_to_utf8(sjis)), sjis);
}

struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(CompareNocase, FoldsOnlySingleByteLetters) {
  const CompareCase cases[] = {
      {"abc", "ABC", 0},
      {"Rusk_Sce", "rusk_sce", 0},
      {"\x83\x41", "\x83\x61", -1},          // ア vs ヂ: the trail byte is no letter
      {"x\x83\x41y", "X\x83\x41Y", 0},       // letters around a two-byte character fold
      {"\x82\x60", "\x82\x81", -1},          // full-width Ａ and ａ stay different
      {"a", "b", -1},
      {"b", "A", 1},
      {"", "a", -1},
      {"ab", "a", 1},
  };
  for (const auto& c : cases) {
    int r = plat::compare_nocase(c.a, c.b);
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(plat::equal_nocase(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
  }
}

TEST(CompareNocase, NullOrdersFirstAndLimitCounts) {
  EXPECT_EQ(plat::compare_nocase(nullptr, nullptr), 0);
  EXPECT_LT(plat::compare_nocase(nullptr, ""), 0);
  EXPECT_GT(plat::compare_nocase("", nullptr), 0);
  EXPECT_EQ(plat::compare_nocase_n("abcX", "ABCy", 3), 0);
  EXPECT_NE(plat::compare_nocase_n("abcX", "ABCy", 4), 0);
}

}  // namespace
