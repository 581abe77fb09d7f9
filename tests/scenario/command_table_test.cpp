/*
 * Walks the command table and feeds each row's spellings back through commands::find_classic,
 * which must return the address of the very row they came from. The walk also checks the row
 * contents: a first spelling, a writer or a non-negative opcode, and known operand letters.
 * Separate tests cover inputs that must match nothing and the operand_size result per letter.
 */
#include "scenario/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

TEST(CommandTable, RowsAreWellFormedAndEverySpellingFindsItsRow) {
  int n = 0;
  const CommandRow* rows = commands::classic_rows(&n);
  ASSERT_GT(n, 0);
  std::set<std::string> seen;
  for (int i = 0; i < n; ++i) {
    const CommandRow& r = rows[i];
    ASSERT_NE(r.spellings[0], nullptr) << i;
    EXPECT_TRUE(r.writer || r.opcode >= 0) << r.spellings[0];
    EXPECT_LE(r.opcode, 0xFF) << r.spellings[0];
    for (const char* p = r.operands; *p; ++p)
      EXPECT_NE(std::strchr("bwdtisvfcpSVLoxC", *p), nullptr) << r.spellings[0] << " '" << *p << "'";
    for (const char* sp : r.spellings) {
      if (!sp) break;
      std::string lower, upper;
      for (const char* c = sp; *c; ++c) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      }
      // The set lives across rows and holds lowercased text, so two spellings that differ only in
      // case collide here; a lookup that ignores case could reach just one of their rows.
      EXPECT_TRUE(seen.insert(lower).second) << "spelling twice: " << sp;
      EXPECT_EQ(commands::find_classic(sp), &r) << sp;
      EXPECT_EQ(commands::find_classic(lower.c_str()), &r) << sp;
      EXPECT_EQ(commands::find_classic(upper.c_str()), &r) << sp;
    }
  }
}

TEST(CommandTable, MessagesAndNearMissesMatchNoRow) {
  // A match needs the whole string: "Got" stops short of Goto, while "Goto2" and "Label " run past
  // a spelling.
  for (const char* t : {"", "Goto2", "Got", "\x82\xa0", "g\x82\xa0", "Label ", "w0001001"})
    EXPECT_EQ(commands::find_classic(t), nullptr) << t;
  EXPECT_EQ(commands::find_classic(nullptr), nullptr);
}

TEST(CommandTable, OperandSizes) {
  const std::pair<char, int> sizes[] = {{'b', 1}, {'w', 2}, {'d', 4}, {'t', 4}, {'i', 4}, {'s', 4},
                                        {'c', 3}, {'p', 3}, {'V', 2}, {'L', 4}, {'o', 0}, {'x', 0},
                                        {'v', -1}, {'f', -1}, {'S', -1}, {'C', -1}};
  for (const auto& [letter, size] : sizes) EXPECT_EQ(commands::operand_size(letter), size) << letter;
}

}  // namespace
