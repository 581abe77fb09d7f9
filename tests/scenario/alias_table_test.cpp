/*
 * Pins down how alias names are stored, looked up and listed. The first tests use a bare
 * AliasTable: add reports whether a pair was taken, and resolve gives the stored value or hands
 * the text back. The ScenarioFolder tests go through a Scenario, whose alias list is appended to
 * alias_name.log and whose compiler fills the table from Alias lines. Order matters throughout,
 * because the earliest definition of a name is the one found and the table takes no more than 200
 * entries.
 */
#include "scenario/alias_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scenario_fixture.h"

namespace scetest {
namespace {

TEST(AliasTable, FirstDefinitionWinsAndNamesIgnoreCase) {
  AliasTable t;
  EXPECT_EQ(t.add("Hero", "g12"), AliasAdd::Added);
  // A repeated name is not refused: it takes a slot of its own, hence the count of 2, but the
  // lookup still stops at the first pair.
  EXPECT_EQ(t.add("HERO", "g13"), AliasAdd::Added);
  EXPECT_STREQ(t.resolve("hero"), "g12");
  EXPECT_STREQ(t.resolve("HeRo"), "g12");
  EXPECT_EQ(t.count(), 2);
}

TEST(AliasTable, UnknownTextResolvesToItself) {
  AliasTable t;
  const char* text = "f5";
  // Pointers are compared here, not text: an unknown name comes back as the caller's own pointer,
  // and null comes back as null.
  EXPECT_EQ(t.resolve(text), text);
  t.add("a", "g1");
  EXPECT_EQ(t.resolve(text), text);
  EXPECT_EQ(t.resolve(nullptr), nullptr);
}

TEST(AliasTable, TrailBytesAreNotFolded) {
  AliasTable t;
  const std::string taro = "\x91\xBE\x98\x59";  // 太郎: 0x59 is a trail byte
  // The last bytes, 0x59 and 0x79, are the ASCII codes of Y and y. Folding byte by byte would make
  // these two different characters equal.
  const std::string other = "\x91\xBE\x98\x79";
  t.add(taro.c_str(), "g1");
  EXPECT_STREQ(t.resolve(taro.c_str()), "g1");
  EXPECT_EQ(t.resolve(other.c_str()), other.c_str());
}

TEST(AliasTable, LimitsOfNameValueAndCount) {
  AliasTable t;
  std::string name39(39, 'n'), name40(40, 'n'), name60(60, 'x');
  // The longest pair that fits: 39 bytes of name and 9 of value. One byte more in either is
  // refused whole, not cut short.
  EXPECT_EQ(t.add(name39.c_str(), "123456789"), AliasAdd::Added);
  EXPECT_EQ(t.add(name40.c_str(), "g1"), AliasAdd::TooLong);
  EXPECT_EQ(t.add(name60.c_str(), "g1"), AliasAdd::TooLong);
  EXPECT_EQ(t.add("v", "1234567890"), AliasAdd::TooLong);
  ASSERT_EQ(t.count(), 1);
  // Nothing spilled: the stored pair is intact and terminated.
  EXPECT_EQ(std::string(t.entry(0).name), name39);
  EXPECT_EQ(std::string(t.entry(0).value), "123456789");
  EXPECT_EQ(t.resolve(name60.c_str()), name60.c_str());

  // One slot is already taken, so the loop starts at 1 and adds a1 to a199, which fills the table
  // exactly.
  for (int i = 1; i < AliasTable::kCapacity; ++i)
    ASSERT_EQ(t.add(("a" + std::to_string(i)).c_str(), "g1"), AliasAdd::Added);
  EXPECT_EQ(t.count(), 200);
  EXPECT_EQ(t.add("late", "g2"), AliasAdd::TableFull);
  EXPECT_EQ(t.count(), 200);
  EXPECT_STREQ(t.resolve("a199"), "g1");
}

TEST_F(ScenarioFolder, AliasLogOfAnEmptyTableHoldsTheHeaderOnly) {
  scenario_->write_alias_log();
  Bytes b = read_file(root_ / "alias_name.log");
  EXPECT_EQ(std::string(b.begin(), b.end()), "\r\n" + sj("*** alias できる文字列リスト ***") + "\r\n\r\n\r\n");
}

TEST_F(ScenarioFolder, AliasLogListsNamesAndAppends) {
  scenario_->add_alias("hero", "g1");
  scenario_->add_alias(sj("太郎").c_str(), "s2");
  scenario_->write_alias_log();
  scenario_->write_alias_log();
  std::string one = "\r\n" + sj("*** alias できる文字列リスト ***") + "\r\n\r\n\r\nhero\r\n" + sj("太郎") + "\r\n";
  Bytes b = read_file(root_ / "alias_name.log");
  EXPECT_EQ(std::string(b.begin(), b.end()), one + one);
  // The compile log is not disturbed by the alias log sharing the writer.
  scenario_->check_flag_number(900);
  EXPECT_TRUE(has_log());
  b = read_file(root_ / "alias_name.log");
  EXPECT_EQ(std::string(b.begin(), b.end()), one + one);
}

// A scenario that keeps naming a missing alias (a loop) asks for the list again and again: it is
// written three times a run, then one line says so and the file grows no more.
TEST_F(ScenarioFolder, AliasLogIsWrittenThreeTimesARunAndThenSaysSo) {
  scenario_->add_alias("hero", "g1");
  for (int i = 0; i < 1000; ++i) scenario_->write_alias_log();
  std::string one = "\r\n" + sj("*** alias できる文字列リスト ***") + "\r\n\r\n\r\nhero\r\n";
  Bytes b = read_file(root_ / "alias_name.log");
  EXPECT_EQ(std::string(b.begin(), b.end()),
            one + one + one + "(the alias list was written 3 times: later lists in this run are not written)\r\n");
}

TEST_F(ScenarioFolder, AliasesSurviveRelease) {
  scenario_->add_alias("hero", "g1");
  scenario_->release();
  EXPECT_STREQ(scenario_->resolve_alias("hero"), "g1");
}

TEST_F(ScenarioFolder, FullAliasTableWarnsInsteadOfDroppingSilently) {
  std::string src;
  for (int i = 0; i < 200; ++i) src += "Alias a" + std::to_string(i) + " " + std::to_string(i) + "\n";
  src += "Alias late g5\n";
  EXPECT_EQ(compile(src), 1);
  EXPECT_EQ(log_text(), expected_log({sj("WARNING : Aliasの登録数が限界(200個)に達したため、「late」は登録されませんでした。(Line:201)")}));
  EXPECT_EQ(scenario_->aliases().count(), 200);
}

}  // namespace
}  // namespace scetest
