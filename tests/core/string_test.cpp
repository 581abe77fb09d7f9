#include "core/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"

namespace {

// Restores the shared capacity base and step (and the allocation seam) after every test.
class StringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = String::default_capacity();
    step_ = String::capacity_step();
  }
  void TearDown() override {
    heap::fail_nth_allocation(0);
    String s;
    s.set_default_capacity(base_);
    s.set_capacity_step(step_);
  }

 private:
  int base_ = 0;
  int step_ = 0;
};

std::string bytes_of(const String& s) {
  return s.c_str() ? std::string(s.c_str(), static_cast<std::size_t>(s.length())) : std::string();
}

// The invariant every operation but fill keeps.
void expect_invariant(const String& s) {
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_LT(s.length(), s.capacity());
  EXPECT_EQ(s.c_str()[s.length()], '\0');
  EXPECT_EQ(std::strlen(s.c_str()), static_cast<std::size_t>(s.length()));
}

TEST_F(StringTest, ReserveFollowsTheCapacityRule) {
  struct Case {
    int base, step, need, capacity;
  };
  const Case cases[] = {
      {16, 16, 0, 16},  {16, 16, 1, 32},  {16, 16, 15, 32}, {16, 16, 16, 32}, {16, 16, 31, 32},
      {16, 16, 32, 48}, {16, 16, 47, 48}, {16, 16, 48, 64}, {16, 16, 63, 64}, {16, 16, 64, 80},
      // Other shared values: the division truncates toward zero for a need below the base.
      {10, 8, 0, 10},   {10, 8, 3, 18},   {10, 8, 17, 18},  {10, 8, 18, 26},  {1, 1, 5, 6},
  };
  for (const Case& c : cases) {
    String setter;
    setter.set_default_capacity(c.base);
    setter.set_capacity_step(c.step);
    String s(0);
    s.reserve(c.need);
    EXPECT_EQ(s.capacity(), c.capacity) << "base " << c.base << " step " << c.step << " need " << c.need;
    expect_invariant(s);
  }
}

TEST_F(StringTest, CapacityOfConstructedAndAssignedStrings) {
  String d;
  EXPECT_EQ(d.capacity(), 16);
  EXPECT_EQ(d.length(), 0);
  ASSERT_NE(d.c_str(), nullptr);
  EXPECT_STREQ(d.c_str(), "");

  struct Case {
    int assigned_length, capacity;
  };
  for (const Case& c : {Case{15, 16}, Case{16, 32}, Case{31, 48}, Case{32, 48}, Case{100, 112}}) {
    String s;
    const std::string text(static_cast<std::size_t>(c.assigned_length), 'x');
    s.assign(text.c_str());
    EXPECT_EQ(s.capacity(), c.capacity) << c.assigned_length;
    EXPECT_EQ(bytes_of(s), text);
    expect_invariant(s);
  }

  EXPECT_EQ(String("abc", 0).capacity(), 32);
  EXPECT_EQ(String("abc", 40).capacity(), 41);
  EXPECT_EQ(String("abcdef", 2).capacity(), 7);  // never below the text's own length + 1
  EXPECT_STREQ(String("abc", 40).c_str(), "abc");
  EXPECT_EQ(String(0).capacity(), 16);
  EXPECT_EQ(String(5).capacity(), 5);
  EXPECT_STREQ(String(5).c_str(), "");
  // A capacity below 1 still leaves room for the NUL.
  String tiny(-3);
  EXPECT_EQ(tiny.capacity(), 1);
  expect_invariant(tiny);
}

TEST_F(StringTest, SharedCapacityValuesIgnoreNonPositiveArguments) {
  String s;
  s.set_default_capacity(0);
  s.set_capacity_step(-1);
  EXPECT_EQ(String::default_capacity(), 16);
  EXPECT_EQ(String::capacity_step(), 16);
  s.set_default_capacity(24);
  s.set_capacity_step(8);
  EXPECT_EQ(String().capacity(), 24);
  EXPECT_EQ(String("abc", 0).capacity(), 16);  // 24 + 8 * ((4 - 24) / 8 + 1): below the base
}

TEST_F(StringTest, AppendGrowsInStepsOfTheCapacityStep) {
  String s;
  std::vector<int> seen;
  for (int i = 0; i < 40; ++i) {
    s.append("a");
    if (seen.empty() || seen.back() != s.capacity()) seen.push_back(s.capacity());
    expect_invariant(s);
  }
  EXPECT_EQ(seen, (std::vector<int>{16, 32, 48}));
  EXPECT_EQ(bytes_of(s), std::string(40, 'a'));
}

TEST_F(StringTest, ShiftJisCutsNeverSplitACharacterTheLookBackCanSee) {
  // 41 82 A0 82 A0 is "A" followed by two hiragana; 88 9F 88 9F is two kanji whose second bytes
  // lie in the lead range, where the two-byte look-back misjudges the cut.
  const std::string a_and_two = "\x41\x82\xA0\x82\xA0";
  const std::string two_kanji = "\x88\x9F\x88\x9F";
  struct Case {
    std::string text;
    char op;  // 't' truncate, 'k' keep_last
    int arg;
    std::string expected;
  };
  const Case cases[] = {
      {a_and_two, 't', 3, "\x41\x82\xA0"},
      {a_and_two, 't', 2, "\x41"},
      {a_and_two, 't', 4, "\x41\x82\xA0"},
      {a_and_two, 't', 1, "\x41"},
      {a_and_two, 't', 0, ""},
      {a_and_two, 't', 5, a_and_two},   // not below the length: unchanged
      {a_and_two, 't', -1, a_and_two},  // negative: unchanged
      {"\x82\xA0", 't', 1, ""},         // a cut after a lead byte at the start moves to 0
      {two_kanji, 't', 3, "\x88\x9F\x88"},  // the accepted misjudgement: cut inside the character
      {a_and_two, 'k', 3, "\x82\xA0"},
      {a_and_two, 'k', 2, "\x82\xA0"},
      {a_and_two, 'k', 4, "\x82\xA0\x82\xA0"},
      {a_and_two, 'k', 0, ""},
      {a_and_two, 'k', 5, a_and_two},
      {a_and_two, 'k', -1, a_and_two},
      // Malformed text ending in a lone lead byte: keeping 0 bytes must not keep -1 of them.
      {"\x41\x88", 'k', 0, ""},
      {"\x41\x88", 'k', 1, "\x88"},
  };
  for (const Case& c : cases) {
    String s(c.text.c_str(), 0);
    if (c.op == 't') {
      s.truncate(c.arg);
    } else {
      s.keep_last(c.arg);
    }
    EXPECT_EQ(bytes_of(s), c.expected) << c.op << "(" << c.arg << ") on " << testing::PrintToString(c.text);
    expect_invariant(s);
  }
}

TEST_F(StringTest, SplitsDoubleByteLooksBackTwoBytes) {
  String s("\x41\x82\xA0\x88\x9F\x88\x9F", 0);
  struct Case {
    int pos, splits;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 0}, Case{4, 1}, Case{5, 0},
                        Case{6, 0} /* misjudged */, Case{7, 0}, Case{32, 0}, Case{-1, 0}}) {
    EXPECT_EQ(s.splits_double_byte(c.pos), c.splits) << c.pos;
  }
  String lead_first("\x82\xA0", 0);
  EXPECT_EQ(lead_first.splits_double_byte(1), 1);
}

TEST_F(StringTest, FindAndFindChar) {
  String s("abcabc", 0);
  struct Case {
    const char* needle;
    int pos, found;
  };
  const Case cases[] = {
      {"bc", 0, 1}, {"bc", 2, 4}, {"abc", 1, 3}, {"c", 5, 5},     {"", 0, -1},
      {"c", 6, -1}, {"x", 0, -1}, {"abcabcd", 0, -1}, {"bc", -1, -1}, {nullptr, 0, -1},
      {"bc", 32, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.find(c.needle, c.pos), c.found) << (c.needle ? c.needle : "(null)") << " at " << c.pos;
  }
  String other("ca", 0);
  EXPECT_EQ(s.find_string(other, 0), 2);
  EXPECT_EQ(s.find_string(String(nullptr, 0), 0), -1);

  // The scan is byte by byte: it also finds 0x40 as the second byte of the full-width space 81 40.
  String sjis("\x81\x40\x41\x40", 0);
  struct CharCase {
    u8 byte;
    int pos, found;
  };
  for (const CharCase& c : {CharCase{0x40, 0, 1}, CharCase{0x40, 2, 3}, CharCase{0x81, 0, 0},
                            CharCase{0x40, 4, -1}, CharCase{0x40, -1, -1},
                            CharCase{0x40, sjis.capacity(), -1}, CharCase{0x42, 0, -1}}) {
    EXPECT_EQ(sjis.find_char(c.byte, c.pos), c.found) << int(c.byte) << " at " << c.pos;
  }
}

TEST_F(StringTest, Mid) {
  struct Case {
    int pos, count;
    const char* expected;
  };
  const Case cases[] = {
      {-2, 5, "abc"},     {4, 10, "ef"},      {6, 1, ""},       {10, 2, ""},
      {1, 2, "bc"},       {0, 6, "abcdef"},   {0, 10, "abcdef"}, {5, 1, "f"},
      {2, 0, "abcdef"},   // a count of 0 or less changes nothing
      {-6, 3, "abcdef"},  // the negative position used up the count
      {3, -1, "abcdef"},
  };
  for (const Case& c : cases) {
    String s("abcdef", 0);
    s.mid(c.pos, c.count);
    EXPECT_STREQ(s.c_str(), c.expected) << "mid(" << c.pos << ", " << c.count << ")";
    expect_invariant(s);
  }
  // Both cuts keep characters whole: mid(2, 2) on 41 82 A0 82 A0 cuts at 3, then keeps 82 A0.
  String sjis("\x41\x82\xA0\x82\xA0", 0);
  sjis.mid(2, 2);
  EXPECT_EQ(bytes_of(sjis), "\x82\xA0");
}

TEST_F(StringTest, CharAt) {
  String s("ab", 0);
  EXPECT_EQ(s.char_at(0), 'a');
  EXPECT_EQ(s.char_at(1), 'b');
  EXPECT_EQ(s.char_at(2), 0);
  EXPECT_EQ(s.char_at(-1), 0);
  EXPECT_EQ(s.char_at(20), 0);
}

TEST_F(StringTest, AStringWithoutBufferDoesNothing) {
  String s(nullptr, 0);
  EXPECT_EQ(s.c_str(), nullptr);
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.capacity(), 0);
  s.append("abc");
  s.assign("abc");
  String other("xyz", 0);
  s.append_string(other);
  s.assign_string(other);
  s.truncate(0);
  s.keep_last(0);
  s.mid(0, 1);
  s.fill('x');
  EXPECT_EQ(s.c_str(), nullptr);
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.find("a", 0), -1);
  EXPECT_EQ(s.find_char('a', 0), -1);
  EXPECT_EQ(s.char_at(0), 0);
  EXPECT_EQ(s.splits_double_byte(1), 0);

  // Assigning or appending a string without buffer changes nothing either.
  String t("keep", 0);
  t.assign_string(s);
  t.append_string(s);
  t.assign(nullptr);
  t.append(nullptr);
  EXPECT_STREQ(t.c_str(), "keep");
}

TEST_F(StringTest, CompareWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"ABC", "abc", 0},
      {"abc", "abd", -1},
      {"abd", "ABC", 1},
      {"ab", "abc", -1},
      {"\x83\x41", "\x83\x61", -1},  // ア against ヂ: the trail byte is not folded
      {"\x83\x41" "A", "\x83\x41" "a", 0},
      {"\x83\x61", "\x83\x41", 1},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    String a(c.a, 0);
    String b(c.b, 0);
    EXPECT_EQ(sign(a.compare_nocase(b)), c.sign) << testing::PrintToString(std::string(c.a));
    EXPECT_EQ(sign(a.compare_nocase_text(c.b)), c.sign);
  }
  // A string without a buffer orders before every string that has one, the empty one included.
  String none(nullptr, 0);
  String empty("", 0);
  String also_none(nullptr, 0);
  EXPECT_LT(none.compare_nocase(empty), 0);
  EXPECT_GT(empty.compare_nocase(none), 0);
  EXPECT_LT(none.compare_nocase_text(""), 0);
  EXPECT_GT(empty.compare_nocase_text(nullptr), 0);
  EXPECT_EQ(none.compare_nocase(also_none), 0);
}

TEST_F(StringTest, AppendingOrAssigningFromItselfIsSafe) {
  // The appends reallocate: a copy read from the old buffer would be caught by the sanitizer.
  String s;
  s.assign("0123456789");
  ASSERT_EQ(s.capacity(), 16);
  s.append(s.c_str());
  EXPECT_STREQ(s.c_str(), "01234567890123456789");
  s.append(s.c_str() + 15);
  EXPECT_STREQ(s.c_str(), "0123456789012345678956789");
  s.append_string(s);
  EXPECT_EQ(bytes_of(s), "0123456789012345678956789" "0123456789012345678956789");
  expect_invariant(s);

  String t("abcdef", 0);
  t.assign(t.c_str() + 2);
  EXPECT_STREQ(t.c_str(), "cdef");
  t.assign_string(t);
  EXPECT_STREQ(t.c_str(), "cdef");
  t.assign(t.c_str());
  EXPECT_STREQ(t.c_str(), "cdef");
}

TEST_F(StringTest, FillWritesEveryPositionButTheLast) {
  String s("ab", 8);  // capacity 9
  s.fill('z');
  EXPECT_EQ(s.length(), 2);
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_EQ(std::string(s.c_str()), std::string(8, 'z'));
}

TEST_F(StringTest, ReallocateKeepsTheTextAndRoomForIt) {
  String s("abcdef", 0);
  s.reallocate(2);
  EXPECT_EQ(s.capacity(), 7);
  EXPECT_STREQ(s.c_str(), "abcdef");
  s.reallocate(100);
  EXPECT_EQ(s.capacity(), 100);
  EXPECT_STREQ(s.c_str(), "abcdef");
  expect_invariant(s);
}

TEST_F(StringTest, FailedAllocationsLeaveAStringWithoutBuffer) {
  heap::fail_nth_allocation(1);
  String d;
  EXPECT_EQ(d.c_str(), nullptr);
  EXPECT_EQ(d.capacity(), 16);  // the field still says the base
  EXPECT_EQ(d.length(), 0);
  d.append("abc");
  EXPECT_EQ(d.c_str(), nullptr);

  // A failed growth inside assign or append must not copy into the missing buffer.
  const std::string forty(40, 'q');
  String a("abc", 0);
  heap::fail_nth_allocation(1);
  a.assign(forty.c_str());
  EXPECT_EQ(a.c_str(), nullptr);
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a.capacity(), 0);

  String b("abc", 0);
  heap::fail_nth_allocation(1);
  b.append(forty.c_str());
  EXPECT_EQ(b.c_str(), nullptr);
  EXPECT_EQ(b.length(), 0);

  String c("abc", 0);
  String other(forty.c_str(), 0);
  heap::fail_nth_allocation(1);
  c.append_string(other);
  EXPECT_EQ(c.c_str(), nullptr);

  heap::fail_nth_allocation(1);
  String t("abc", 0);
  EXPECT_EQ(t.c_str(), nullptr);
  EXPECT_EQ(t.length(), 0);
}

}  // namespace
