// The define compiler: exact record bytes for every command, the number forms, and the refusals
// of commands that do not fit their tables (compile.log lines, no record written).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "define_fixture.h"

namespace deftest {
namespace {

// Gives a braced list a type so that it can be passed on as record parameters. An empty list
// stands for parameters that are all zero, as in the case "smpc e 0 0 0 0 0 0".
std::vector<i32> P(std::initializer_list<i32> v) { return std::vector<i32>(v); }

// Expected bytes of one alias: the tag 13, then a 50-byte field with the name from byte 0 and the
// value from byte 40, the rest zero. For "h" and "g1" only bytes 0, 40 and 41 are set. The
// replacements overwrite in place only while the name stays within 40 bytes and the value within
// 10; longer ones would shift or lengthen the field.
Image alias_record(const std::string& name, const std::string& value) {
  Image im;
  im.u32(13);
  std::string f(50, '\0');
  f.replace(0, name.size(), name);
  f.replace(40, value.size(), value);
  return im.raw(f);
}

// The expected image holds the plain records, as written_image() gives them, not the scrambled
// bytes of the file.
struct GoldenCase {
  const char* label;
  std::string source;
  Image expected;
};

class DefineGolden : public DefineFolder {};

TEST_F(DefineGolden, EveryCommandWritesItsRecordExactly) {
  // Each record opens with its tag. Parameters are not stored in source order: an eye or lip
  // command "1 2 3 4 5 6" becomes 1 2 3 4 0 0 5 6. A full animation also moves its tenth operand
  // ahead of the seventh, giving 1 2 3 4 0 0 5 6 10 7 8 9, and the alpha form puts operands 11 and
  // 12 in the two zero places. The second case expects CG index 0 again after the first has used
  // it, so numbering must start afresh with each compile.
  const std::vector<GoldenCase> cases = {
      {"first CG name", "FCGNS Ayu01", Image().u32(2).u32(0).text("Ayu01")},
      {"CG names count up in source order", "FlagCGNameSet a fcgns b",
       Image().u32(2).u32(0).text("a").u32(2).u32(1).text("b")},
      {"eye blink", "SMPC eye 1 2 3 4 5 6",
       Image().u32(3).rec("eye", "", P({1, 2, 3, 4, 0, 0, 5, 6}))},
      {"a shorter name after a longer one leaves zero padding",
       "SetMepachi LongerName 9 9 9 9 9 9 smpc e 0 0 0 0 0 0",
       Image()
           .u32(3)
           .rec("LongerName", "", P({9, 9, 9, 9, 0, 0, 9, 9}))
           .u32(3)
           .rec("e", "", P({}))},
      {"blink timing", "SMTIME 100 200 300", Image().u32(4).u32(100).u32(200).u32(300)},
      {"debug CG list", "DCL", Image().u32(5)},
      {"lip flap before any group takes group 0's empty name", "SKA m 1 2 3 4 5 6",
       Image().u32(6).rec("m", "", P({1, 2, 3, 4, 0, 0, 5, 6}))},
      {"lip flap takes its group's name", "SKG 2 Ayu SetKutiAnime m 1 2 3 4 5 6",
       Image().u32(7).u32(2).text("Ayu").u32(6).rec("m", "Ayu", P({1, 2, 3, 4, 0, 0, 5, 6}))},
      {"full animation: group name, parameter order, group index written 0",
       "SFG 3 Town SFA 1 2 3 4 5 6 7 8 9 10",
       Image().u32(8).u32(3).text("Town").u32(9).rec(
           "Town", "", P({1, 2, 3, 4, 0, 0, 5, 6, 10, 7, 8, 9}))},
      {"full animation with alpha", "SetFullGroup 0 T SetFullAnimeAlpha 1 2 3 4 5 6 7 8 9 10 11 12",
       Image().u32(8).u32(0).text("T").u32(9).rec(
           "T", "", P({1, 2, 3, 4, 11, 12, 5, 6, 10, 7, 8, 9}))},
      {"two full animations of one group", "SFG 1 a SFA 1 1 1 1 1 1 1 1 1 1 SFA 2 2 2 2 2 2 2 2 2 2",
       Image()
           .u32(8)
           .u32(1)
           .text("a")
           .u32(9)
           .rec("a", "", P({1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1}))
           .u32(9)
           .rec("a", "", P({2, 2, 2, 2, 0, 0, 2, 2, 2, 2, 2, 2}))},
      {"language", "SetLanguage 2", Image().u32(10).u32(2)},
      {"flow point", "FlowXYSet 4 10 20 1", Image().u32(11).u32(4).u32(10).u32(20).u32(1)},
      {"flow texts", "FlowTextSet 4 a \"b c\" d",
       Image().u32(12).u32(4).text("a").text("b c").text("d")},
      {"aliases, the second zero-padded behind a shorter name", "Alias hero_love g12 Alias h g1",
       alias_record("hero_love", "g12").add(alias_record("h", "g1"))},
      {"memory texts in CP932", "MemoryText 3 " + sj("思い出") + " " + sj("回想"),
       Image().u32(14).u32(3).text(sj("思い出")).text(sj("回想"))},
      {"system message keeps @g until it is read", "SystemMessage 7 a@gb",
       Image().u32(16).u32(7).text("a@gb")},
      {"system parts write no record", "SystemPartsFile frame", Image()},
      {"keywords in any case; other tokens and comments skipped",
       "junk tokens // FCGNS x\n /* SMTIME 1 2 3 */ setlanguage 1 sMpC e 0 0 0 0 0 0",
       Image().u32(10).u32(1).u32(3).rec("e", "", P({}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(compile_define(c.source), 0);  // launch 4 ends after compiling
    EXPECT_EQ(written_image(), c.expected.b);
    EXPECT_FALSE(has_log());
  }
}

TEST_F(DefineGolden, NumbersUseTheUnsignedScriptForms) {
  // A character that is no digit of the base counts as a zero digit: "12a" is 120 and "0X1G" is 1
  // * 16 + 0 = 16. Two further binary spellings exist: in "OOX" the O is 1 and the X is 0, giving
  // 110 = 6, and in "*-*" the star is 1 and the dash 0, giving 101 = 5. Values wrap at 32 bits, so
  // 4294967297 = 2^32 + 1 leaves 1.
  const std::vector<std::pair<std::string, u32>> cases = {
      {"31", 31},   {"0x1f", 31}, {"0X1G", 16}, {"12a", 120},        {"-5", 0},
      {"0b101", 5}, {"OOX", 6},   {"*-*", 5},   {"4294967297", 1},   {"\"\"", 0},
      {"", 0},  // the end of the text: no operand at all
  };
  for (const auto& [token, value] : cases) {
    SCOPED_TRACE(token);
    compile_define("SetLanguage " + token);
    EXPECT_EQ(written_image(), Image().u32(10).u32(value).b);
  }
}

TEST_F(DefineGolden, TheFileIsScrambledAndTheSameSourceGivesTheSameBytes) {
  const std::string src = "FCGNS a SMPC e 1 2 3 4 5 6 Alias x g1 SKG 0 G SKA k 0 0 0 0 0 0";
  compile_define(src);
  Bytes first = scetest::read_file(root_ / "rusk_define.dat");
  // Asserted because the checks below index into the file.
  ASSERT_GE(first.size(), 20u);
  EXPECT_EQ(first[0], 0x17);  // the scramble tag
  EXPECT_EQ(first[3], 0x8c);
  // The two compiles are compared by their unscrambled records, not by the raw file.
  Bytes plain1 = written_image();
  compile_define(src);
  EXPECT_EQ(written_image(), plain1);
}

// A source with commands over a limit or exactly on it, the log it must leave and the records that
// still get written. An empty log_lines means no log file may exist at all.
struct RefusalCase {
  const char* label;
  std::string source;
  std::vector<std::string> log_lines;  // UTF-8, converted at test time
  Image expected;
};

// Repeats a unit, not a byte: 200 times the CP932 あ is 400 bytes, which matters for limits that
// are counted in bytes.
std::string rep(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// n commands built from a pattern in which '#' stands for the running number.
std::string many(const std::string& pattern, int n, int first = 0) {
  std::string s;
  for (int i = first; i < first + n; ++i) {
    std::string c = pattern;
    // Replaces until no '#' is left, so a pattern may use the number twice, as "Alias a# g#" does.
    // It ends because the digits put in never contain a '#'.
    for (size_t p; (p = c.find('#')) != std::string::npos;) c.replace(p, 1, std::to_string(i));
    // The blank keeps neighbouring commands apart. No line end is added, which is why the reports
    // expect Line:1 even for the 601st command.
    s += c + " ";
  }
  return s;
}

TEST_F(DefineGolden, CommandsThatDoNotFitAreReportedAndWriteNothing) {
  const std::string x80 = rep("x", 80), x79 = rep("x", 79), y299 = rep("y", 299),
                    z80 = rep("z", 80);
  const std::string head30 = rep("x", 30);
  Image six_hundred, three_hundred_eyes, fifty_lips, kuti300, full300;
  for (int i = 0; i < 600; ++i) six_hundred.u32(2).u32(i).text("c" + std::to_string(i));
  for (int i = 0; i < 300; ++i) three_hundred_eyes.u32(3).rec("e" + std::to_string(i), "");
  fifty_lips.u32(7).u32(0).text("A");
  for (int i = 0; i < 50; ++i) fifty_lips.u32(6).rec("m" + std::to_string(i), "A");
  std::string kuti_src, full_src;
  // Twenty groups of 16 make 320 lip flaps. No group comes near its own limit of 50, so only the
  // total of 300 can refuse them. Since 300 = 18 * 16 + 12, group 18 keeps k288 to k299 and loses
  // its last four, while group 19 still writes its group record but has no members.
  for (int g = 0; g < 20; ++g) {
    kuti300.u32(7).u32(g).text("G" + std::to_string(g));
    kuti_src += "SKG " + std::to_string(g) + " G" + std::to_string(g) + " ";
    for (int m = 0; m < 16; ++m) {
      int n = g * 16 + m;
      kuti_src += "SKA k" + std::to_string(n) + " 0 0 0 0 0 0 ";
      if (n < 300) kuti300.u32(6).rec("k" + std::to_string(n), "G" + std::to_string(g));
    }
  }
  // Seven groups of 50 make 350 animations. The first six fill the table of 300, so F6 gets a
  // group record and nothing behind it.
  for (int g = 0; g < 7; ++g) {
    full300.u32(8).u32(g).text("F" + std::to_string(g));
    full_src += "SFG " + std::to_string(g) + " F" + std::to_string(g) + " ";
    for (int m = 0; m < 50; ++m) {
      full_src += "SFA 0 0 0 0 0 0 0 0 0 0 ";
      if (g * 50 + m < 300) full300.u32(9).rec("F" + std::to_string(g), "");
    }
  }

  Image two_hundred_one_aliases;
  for (int i = 0; i < 201; ++i)
    two_hundred_one_aliases.add(alias_record("a" + std::to_string(i), "g" + std::to_string(i)));
  std::vector<std::string> kuti_lines;
  // One report for each refused lip flap, k300 to k319, in source order.
  for (int n = 300; n < 320; ++n)
    kuti_lines.push_back("「SKA」の登録数が限界(300個)に達したため、「k" + std::to_string(n) +
                         "」は登録されませんでした。(Line:1)");

  // Limits are tried from both sides where it matters: 79 bytes pass as a first flow text and 80
  // do not. A refused group command also clears the current group, so the member after it is
  // refused with a second line; SFA has no name operand, so that report quotes an empty name.
  // Reports quote at most 30 bytes and never half a character: "x" and 14 あ make 29 bytes, and a
  // fifteenth would end at 31.
  const std::vector<RefusalCase> cases = {
      {"lip group number",
       "SKG 20 X SKA m 1 2 3 4 5 6",
       {"「SKG」の番号「20」が範囲外(0-19)のため、登録されませんでした。(Line:1)",
        "「SKA」のグループが登録されていないため、「m」は登録されませんでした。(Line:1)"},
       Image()},
      {"a refused group leaves no group current, also after a good one",
       "SKG 1 Ok SKG 25 Bad\nSKA m 0 0 0 0 0 0",
       {"「SKG」の番号「25」が範囲外(0-19)のため、登録されませんでした。(Line:1)",
        "「SKA」のグループが登録されていないため、「m」は登録されませんでした。(Line:2)"},
       Image().u32(7).u32(1).text("Ok")},
      {"full group number",
       "SFG 500 X SFA 1 2 3 4 5 6 7 8 9 10",
       {"「SFG」の番号「500」が範囲外(0-499)のため、登録されませんでした。(Line:1)",
        "「SFA」のグループが登録されていないため、「」は登録されませんでした。(Line:1)"},
       Image()},
      {"flow point number",
       "FlowXYSet 500 1 2 3 FlowXYSet 499 1 2 3",
       {"「FlowXYSet」の番号「500」が範囲外(0-499)のため、登録されませんでした。(Line:1)"},
       Image().u32(11).u32(499).u32(1).u32(2).u32(3)},
      {"memory text number", "MemoryText 100 a b",
       {"「MemoryText」の番号「100」が範囲外(0-99)のため、登録されませんでした。(Line:1)"}, Image()},
      {"system message number", "SystemMessage 10 a",
       {"「SystemMessage」の番号「10」が範囲外(0-9)のため、登録されませんでした。(Line:1)"},
       Image()},
      {"flow text number", "FlowTextSet 500 a b c",
       {"「FlowTextSet」の番号「500」が範囲外(0-499)のため、登録されませんでした。(Line:1)"},
       Image()},
      {"flow text one byte too long",
       "FlowTextSet 1 " + x80 + " b c",
       {"「FlowTextSet」の文字列「" + head30 + "」が長すぎる(79バイトまで)ため、登録されませんでした。(Line:1)"},
       Image()},
      {"flow texts at their longest",
       "FlowTextSet 1 " + x79 + " " + y299 + " " + z80,
       {},
       Image().u32(12).u32(1).text(x79).text(y299).text(z80)},
      {"system message too long", "SystemMessage 0 " + rep("s", 270),
       {"「SystemMessage」の文字列「" + rep("s", 30) + "」が長すぎる(269バイトまで)ため、登録されませんでした。(Line:1)"},
       Image()},
      {"system message at its longest", "SystemMessage 0 " + rep("s", 269), {},
       Image().u32(16).u32(0).text(rep("s", 269))},
      {"a quoted Japanese text is cut on a character boundary in the report",
       "SystemMessage 1 x" + rep(sj("あ"), 200),
       {"「SystemMessage」の文字列「x" + rep("あ", 14) + "」が長すぎる(269バイトまで)ため、登録されませんでした。(Line:1)"},
       Image()},
      {"memory text too long", "MemoryText 0 a " + rep("m", 400),
       {"「MemoryText」の文字列「" + rep("m", 30) + "」が長すぎる(399バイトまで)ため、登録されませんでした。(Line:1)"},
       Image()},
      {"part name too long", "SMPC " + rep("n", 260) + " 1 2 3 4 5 6",
       {"「SMPC」の文字列「" + rep("n", 30) + "」が長すぎる(259バイトまで)ため、登録されませんでした。(Line:1)"},
       Image()},
      {"CG name too long", "FCGNS " + rep("c", 260) + " FCGNS ok",
       {"「FCGNS」の文字列「" + rep("c", 30) + "」が長すぎる(259バイトまで)ため、登録されませんでした。(Line:1)"},
       Image().u32(2).u32(0).text("ok")},
      {"lip group name too long", "SKG 0 " + rep("g", 120) + " SKA m 0 0 0 0 0 0",
       {"「SKG」の文字列「" + rep("g", 30) + "」が長すぎる(119バイトまで)ため、登録されませんでした。(Line:1)",
        "「SKA」のグループが登録されていないため、「m」は登録されませんでした。(Line:1)"},
       Image()},
      {"alias name too long", "Alias " + rep("a", 40) + " g1 Alias b " + rep("1", 10),
       {"WARNING : Alias「" + rep("a", 40) + "」の名前(39バイトまで)か値(9バイトまで)が長すぎるため、登録されませんでした。(Line:1)",
        "WARNING : Alias「b」の名前(39バイトまで)か値(9バイトまで)が長すぎるため、登録されませんでした。(Line:1)"},
       Image()},
      {"the 601st CG name", many("FCGNS c#", 601),
       {"「FCGNS」の登録数が限界(600個)に達したため、「c600」は登録されませんでした。(Line:1)"},
       six_hundred},
      {"the 301st eye blink", many("SMPC e# 0 0 0 0 0 0", 301),
       {"「SMPC」の登録数が限界(300個)に達したため、「e300」は登録されませんでした。(Line:1)"},
       three_hundred_eyes},
      {"the 51st member of a lip group", "SKG 0 A " + many("SKA m# 0 0 0 0 0 0", 51),
       {"グループ「A」の部品数が限界(50個)に達したため、「m50」は登録されませんでした。(Line:1)"},
       fifty_lips},
      {"the 301st lip flap", kuti_src, kuti_lines, kuti300},
      {"the 201st alias: its record is written, the scenario's table refuses it",
       many("Alias a# g#", 201),
       {"WARNING : Aliasの登録数が限界(200個)に達したため、「a200」は登録されませんでした。(Line:1)"},
       two_hundred_one_aliases},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The log has to go before each case, or lines from the case before would be compared as well.
    std::filesystem::remove(root_ / "compile.log");
    // A new scenario starts with an empty alias table; otherwise aliases of earlier cases would
    // count towards the limit of 200. It is made before the DefineData, which is given a pointer
    // to it.
    scenario_ = std::make_unique<Scenario>();
    scenario_->set_host(&host_);
    define_ = std::make_unique<DefineData>(scenario_.get(), &overlay_);
    compile_define(c.source);
    EXPECT_EQ(written_image(), c.expected.b);
    if (c.log_lines.empty()) {
      EXPECT_FALSE(has_log());
    } else {
      std::vector<std::string> lines;
      for (const auto& l : c.log_lines) lines.push_back(sj(l));
      // The line ends of the last line are part of the expected text (the log is left open).
      std::string want = expected_log(lines, false);
      // Comparing the beginning and the length separately tells a wrong line from surplus lines
      // behind the right ones.
      EXPECT_EQ(log_text().substr(0, want.size()), want);
      EXPECT_EQ(log_text().size(), want.size());
    }
  }

  // Full animations: seven groups of fifty, the table holds 300.
  std::filesystem::remove(root_ / "compile.log");
  // The scenario of the last case is kept here. Its alias table is full, but this source defines
  // no alias.
  define_ = std::make_unique<DefineData>(scenario_.get(), &overlay_);
  compile_define(full_src);
  Bytes got = written_image();
  Image want;
  for (int g = 0; g < 7; ++g) {
    want.u32(8).u32(g).text("F" + std::to_string(g));
    // The second condition ends the members at 300, so the seventh group contributes only its own
    // record.
    for (int m = 0; m < 50 && g * 50 + m < 300; ++m) want.u32(9).rec("F" + std::to_string(g), "");
  }
  EXPECT_EQ(got, want.b);
  // Fifty animations are refused, so the log is searched for the message instead of being compared
  // whole. With no name operand of its own, the command is reported under its group's name, F6.
  EXPECT_NE(log_text().find(sj("「SFA」の登録数が限界(300個)に達したため、「F6」は登録されませんでした。")),
            std::string::npos);
}

TEST_F(DefineGolden, SystemPartsStopAtTheirTable) {
  compile_define(many("SystemPartsFile p#", 99));
  // The table holds "." and ".." besides the names from the source, so 98 of the 99 commands fit,
  // p0 to p97, and p98 is refused.
  EXPECT_EQ(define_->system_part_count(), 100);
  // The capital letter is deliberate: lookup ignores case. The later "p" shows that it still needs
  // the whole name, not a prefix.
  EXPECT_EQ(define_->is_system_part("P97"), 1);
  EXPECT_EQ(define_->is_system_part("p98"), 0);
  EXPECT_EQ(define_->is_system_part("."), 1);
  EXPECT_EQ(define_->is_system_part(".."), 1);
  EXPECT_EQ(define_->is_system_part("p"), 0);
  EXPECT_NE(log_text().find(sj("「SystemPartsFile」の登録数が限界(100個)に達したため、「p98」は登録されませんでした。(Line:1)")),
            std::string::npos);
}

TEST_F(DefineGolden, AnOpenQuoteOverrunningTheTokenBoundFailsTheCompile) {
  write_text("FCGNS a SystemMessage 0 \"" + rep("q", 1200));
  // load() is called directly with the compile-and-play launch because the launch used by
  // compile_define returns 0 even after a good compile, so its result could not show a failure.
  EXPECT_EQ(define_->load("rusk_define", DefineData::kLaunchCompileAndPlay), 0);
  // The valid FCGNS in front of the open quote must not leave a partial file behind.
  EXPECT_FALSE(std::filesystem::exists(root_ / "rusk_define.dat"));
  // The bytes 0x81 and 'u' (0x75) form the CP932 opening bracket 「. The escape ends before the 'u'
  // because that is no hex digit.
  std::string line = "\x81u " + rep("q", 30) +
                     sj(" 」を検索してください。　--- ") + "\"" +
                     sj("を囲み忘れている可能性があります。バッファオーバーフローのため強制終了します。 ---");
  EXPECT_EQ(log_text(), expected_log({line}, false));
}

TEST_F(DefineGolden, AliasesGoToTheScenarioWithItsWarnings) {
  compile_define("Alias love g12 Alias like g12 Alias love g13");
  const AliasTable& t = scenario_->aliases();
  // A repeated flag or a repeated name only draws a warning; all three definitions are stored.
  ASSERT_EQ(t.count(), 3);
  EXPECT_STREQ(scenario_->resolve_alias("LOVE"), "g12");  // the first definition wins
  EXPECT_STREQ(scenario_->resolve_alias("like"), "g12");
  // The scenario's own warnings, which carry the scenario reader's line.
  std::string text = log_text();
  EXPECT_NE(text.find(sj("WARNING : 別名で同一のフラグ「g12」")), std::string::npos);
  EXPECT_NE(text.find(sj("WARNING : 同一のAlias名「love」")), std::string::npos);
}

TEST_F(DefineGolden, AFileThatCannotBeWrittenFailsTheLoad) {
  // A directory under the output's name keeps the file from being created. The entry inside it
  // matters as well: a plain remove fails on a directory that is not empty, so the obstacle cannot
  // be cleared that way.
  std::filesystem::create_directory(root_ / "rusk_define.dat");
  std::filesystem::create_directory(root_ / "rusk_define.dat" / "keep");
  write_text("FCGNS a");
  // The source itself compiles, so the 0 comes from the failed write. As with the open quote, this
  // launch is needed for 0 to mean failure.
  EXPECT_EQ(define_->load("rusk_define", DefineData::kLaunchCompileAndPlay), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "rusk_define.dat"));
}

}  // namespace
}  // namespace deftest
