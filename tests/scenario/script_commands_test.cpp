// The script-mode command set: its table, one golden compile per row and designator form, the
// conditions of the jumps and of the script if, the shadowing of classic spellings, the refusals
// with their exact log lines, the notes of the commands it hands back, and compiled script-mode
// code run in the interpreter.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "code_walk.h"
#include "interp_fixture.h"
#include "scenario/command_table.h"
#include "scenario/compiled_scenario.h"
#include "scenario_fixture.h"

namespace scetest {
namespace {

using Calls = std::vector<std::string>;

// Every case compiles behind this prefix, on the same source line.
constexpr char kScriptPrefix[] = "CompileLevel 1 OrsoloScript ";

// The cast to unsigned char is needed because toupper and tolower are undefined for negative
// arguments, and the bytes of Japanese text are negative wherever char is signed. The caller's
// string is left alone; an empty one gives an empty result.
std::string folded(const char* s, bool up) {
  std::string r;
  for (; *s; ++s)
    r += static_cast<char>(up ? std::toupper(static_cast<unsigned char>(*s))
                              : std::tolower(static_cast<unsigned char>(*s)));
  return r;
}

// Uniqueness is tested on the lower-case form because look-up ignores case: rows spelled CM and cm
// would both claim the same token. The look-up is compared by address, so find_script has to
// return a pointer into the very table that script_rows hands out.
TEST(ScriptCommandTable, SeventyOneSpellingsEachFindingItsRow) {
  int n = 0;
  const CommandRow* rows = commands::script_rows(&n);
  std::set<std::string> seen;
  for (int i = 0; i < n; ++i) {
    const CommandRow& r = rows[i];
    ASSERT_NE(r.spellings[0], nullptr) << i;
    // A negative opcode means the row has no fixed one; such a row needs a writer, as nothing else
    // in it could say what to emit.
    EXPECT_TRUE(r.writer || r.opcode >= 0) << r.spellings[0];
    for (const char* sp : r.spellings) {
      if (!sp) break;
      EXPECT_TRUE(seen.insert(folded(sp, false)).second) << "spelling twice: " << sp;
      for (const std::string& form : {std::string(sp), folded(sp, false), folded(sp, true)})
        EXPECT_EQ(commands::find_script(form.c_str()), &r) << form;
    }
    // A row's opcode has the row's shape in the one description the interpreter decodes by.
    if (r.opcode >= 0) {
      // The letters o and x of a row have no counterpart in the decoded shape and are dropped
      // before the comparison. The rest must describe the bytes that are written: 0x82 leaves
      // "bi", a byte and a four-byte index, as in 82 02 00000000.
      std::string shape;
      for (const char* p = r.operands; *p; ++p)
        if (*p != 'o' && *p != 'x') shape.push_back(*p);
      // This must stop the test, since the next line would compare a std::string with a null
      // pointer.
      ASSERT_NE(commands::code_operands(static_cast<u8>(r.opcode)), nullptr) << r.spellings[0];
      EXPECT_EQ(commands::code_operands(static_cast<u8>(r.opcode)), shape) << r.spellings[0];
    }
  }
  // The number counts spellings, not rows: CgMid and CM add two. A new command or a new alias
  // changes it.
  EXPECT_EQ(seen.size(), 71u);
  // Only whole words match. V is a command and Vx is not, CMC and CMCC are and CMCA is not. Goto
  // belongs to the classic set, which script mode still reaches for words that have no row here.
  for (const char* t : {"Goto", "CMCA", "Vx", "JS", "FlagRand", "w0001001", "\x82\xa0", ""})
    EXPECT_EQ(commands::find_script(t), nullptr) << t;
  EXPECT_EQ(commands::find_script(nullptr), nullptr);
  EXPECT_STREQ(commands::code_operands(0x82), "bi");
  // With one byte for b and four each for d and i, a CgMid instruction takes 1+1+4+4+4 = 14 bytes
  // including its opcode.
  EXPECT_STREQ(commands::code_operands(0x83), "bddi");
}

// The classic spellings that script mode compiles by its own rows.
TEST(ScriptCommandTable, ShadowedClassicSpellings) {
  int n = 0;
  const CommandRow* rows = commands::script_rows(&n);
  std::set<std::string> shadowed;
  // Unused spelling slots are null and are skipped. The sets are compared whole, so a new script
  // spelling that the classic set also knows fails this test until it is listed.
  for (int i = 0; i < n; ++i)
    for (const char* sp : rows[i].spellings)
      if (sp && commands::find_classic(sp)) shadowed.insert(sp);
  // FlagMul, FlagDiv and FlagExc are listed although script mode only logs a note for them and
  // lets the classic set compile them. Their short forms FMul, FDiv and FExc are absent because
  // the classic set does not know them.
  const std::set<std::string> expected = {
      "CgMidAuto", "CMA",   "CgMid",      "CM",   "RecS",     "FlagSet",  "FlagAdd",   "FlagSub",   "if",
      "else",      "endif", "Select",     "case", "break",    "continue", "endselect", "ColorFill", "CFill",
      "CMC",       "RecE",  "SaveStatus", "SS",   "SkipStop", "FlagMul",  "FlagDiv",   "FlagExc"};
  EXPECT_EQ(shadowed, expected);
}

// One row is one compile of a short source. The code, the text table and the labels are compared
// in full for every row, and the line numbers only where a map is given.
struct ScriptGolden {
  const char* name;
  const char* source;                               // UTF-8, behind kScriptPrefix
  // Numbers are little-endian, so 400 as four bytes reads 90010000. Jump targets are absolute and
  // include the 12 bytes in front of the code: the first instruction is at 0C000000.
  const char* code;                                 // hex from offset 12, end marker included
  // The position in this list is the index the code refers to. Select collects the texts of its
  // cases before anything in its body is compiled, so in select_declared_count A and B get 0 and
  // 1, and the first message gets 2.
  std::vector<const char*> texts;                   // UTF-8
  // Blocks define labels of their own. For an if, _SYSLABEL_00000 is the start of the else part
  // and appears only when there is one, and _SYSLABEL_00001 is the end. For a Select they are its
  // start, where continue goes, and its end, where break goes.
  std::vector<std::pair<const char*, u32>> labels;  // definition order
  // A pair is an offset and a line. The offset is one past the marked byte, so the opcode at 12 is
  // recorded as 13. The line is the source line counted from 1, less 2: the first line gives -1,
  // the second 0.
  std::vector<std::pair<u32, i32>> map;             // empty: only checked against the walk
};

// To work out a target, add up the sizes from 12. In if_to_value the jump has opcode 1, kind 1,
// flag number 2, value 4 and target 4, which ends at 24; the message adds 9 and ends at 33. That
// is the 21000000 in the jump and the label's 33. With a flag as B, the four value bytes become a
// kind byte and a two-byte number, so the jump is one byte shorter, as jp (24) and jp_flag (23)
// show.
const ScriptGolden kGoldens[] = {
    {"cg_bg",
     "CB bg",
     "4C 00 4C 01 4C 02 4C 03 4C 04 46 00000000 01",
     {"bg"},
     {},
     {{13, -1}, {15, -1}, {17, -1}, {19, -1}, {21, -1}, {23, -1}, {28, -1}}},
    {"cg_bg_long", "CgBg bg", "4C 00 4C 01 4C 02 4C 03 4C 04 46 00000000 01", {"bg"}, {}, {}},
    {"mid_auto", "CMA ch 2", "82 02 00000000 01", {"ch"}, {}, {{13, -1}, {19, -1}}},
    {"mid_auto_long", "CgMidAuto ch 9", "82 09 00000000 01", {"ch"}, {}, {}},
    {"v_plain", "V 5", "4D 05 01", {}, {}, {}},
    {"v_15", "V 15", "4F 2000 4D 17 01", {}, {}, {{13, -1}, {16, -1}, {18, -1}}},
    {"v_19", "V 19", "4D 15 01", {}, {}, {}},
    {"v_20", "V 20", "50 0000 1E00 5000 9001 01", {}, {}, {}},
    {"v_21", "V 21", "50 1E00 0000 5000 9001 01", {}, {}, {}},
    {"v_90_has_no_macro", "V 90", "4D 5A 01", {}, {}, {}},
    {"mid", "CM ch 1 400 50", "83 01 90010000 32000000 00000000 01", {"ch"}, {}, {}},
    {"mid_long", "CgMid ch 1 400 50", "83 01 90010000 32000000 00000000 01", {"ch"}, {}, {}},
    {"return_title_is_program_0", "RT", "F0 00000000 00000000 01", {}, {}, {}},
    {"return_title_long", "ReturnTitle", "F0 00000000 00000000 01", {}, {}, {}},
    {"mid_delete", "CMD 3", "4C 03 01", {}, {}, {}},
    {"mid_delete_long", "CgMidDelete 3", "4C 03 01", {}, {}, {}},
    {"record_start", "RecS 4", "02 04 01", {}, {}, {}},
    {"record_start_long", "RecordStart 4", "02 04 01", {}, {}, {}},
    {"wait", "W 500", "64 F401 01", {}, {}, {}},
    {"wait_long", "Wait 500", "64 F401 01", {}, {}, {}},
    {"voice_line_is_no_wait",
     "W 5 w0001001「a」",
     "64 0500 E8 00000000 01000000 00000000 01",
     {"w0001001", "「a」"},
     {},
     {}},
    {"flag_stand", "FS f3", "1E 3D 0300 01000000 01", {}, {}, {{13, -1}, {14, -1}, {21, -1}}},
    {"flag_stand_long", "FlagStand f3", "1E 3D 0300 01000000 01", {}, {}, {}},
    {"flag_set_value", "FSet f3 7", "1E 3D 0300 07000000 01", {}, {}, {}},
    {"flag_set_flag", "FlagSet f3 g4", "35 3D 0300 3E 0400 01", {}, {}, {{13, -1}, {14, -1}, {17, -1}, {20, -1}}},
    {"flag_add_value", "FAdd g1 2", "19 3E 0100 02000000 01", {}, {}, {}},
    {"flag_add_flag", "FlagAdd f1 f2", "30 3D 0100 3D 0200 01", {}, {}, {}},
    {"flag_sub_value", "FSub f1 3", "1A 3D 0100 03000000 01", {}, {}, {}},
    {"flag_sub_flag", "FlagSub f1 g9", "31 3D 0100 3E 0900 01", {}, {}, {}},
    {"flag_inc", "FInc g5", "19 3E 0500 01000000 01", {}, {}, {}},
    {"flag_inc_long", "FlagInc g5", "19 3E 0500 01000000 01", {}, {}, {}},
    {"flag_dec", "FDec f5", "1A 3D 0500 01000000 01", {}, {}, {}},
    {"flag_dec_long", "FlagDec f5", "1A 3D 0500 01000000 01", {}, {}, {}},
    {"flag_clear", "FC f5", "1E 3D 0500 00000000 01", {}, {}, {}},
    {"flag_clear_long", "FlagClear f5", "1E 3D 0500 00000000 01", {}, {}, {}},
    {"if_to_value",
     "if (f1 == 2) 「x」 endif",
     "25 3D 0100 02000000 21000000 E9 00000000 00000000 01",
     {"「x」"},
     {{"_SYSLABEL_00001", 33}},
     {}},
    {"if_else_to_flag",
     "if (f1 != g2)\n「x」\nelse\n「y」\nendif",
     "37 3D 0100 3E 0200 25000000 E9 00000000 00000000 0B 2E000000 E9 01000000 01000000 01",
     {"「x」", "「y」"},
     {{"_SYSLABEL_00000", 37}, {"_SYSLABEL_00001", 46}},
     {{13, -1}, {14, -1}, {17, -1}, {24, 0}, {33, 1}, {38, 2}, {47, 3}}},
    {"if_less", "if (f1 < 3) endif", "29 3D 0100 03000000 18000000 01", {}, {{"_SYSLABEL_00001", 24}}, {}},
    {"if_cg_seen_to_value", "IF (c4 >= 1) ENDIF", "26 41 0400 01000000 18000000 01", {}, {{"_SYSLABEL_00001", 24}}, {}},
    {"select_declared_count",
     "Select (2)\ncase A\n「a」\nbreak\ncase B\n「b」\nbreak\nendselect",
     "C8 02 00000000 01000000 C9 01 E9 02000000 00000000 0B 36000000 "
     "C9 02 E9 03000000 01000000 0B 36000000 01",
     {"A", "B", "「a」", "「b」"},
     {{"_SYSLABEL_00000", 12}, {"_SYSLABEL_00001", 54}},
     {}},
    {"select_continue",
     "Select (1) case x continue endselect",
     "C8 01 00000000 C9 01 0B 0C000000 01",
     {"x"},
     {{"_SYSLABEL_00000", 12}, {"_SYSLABEL_00001", 25}},
     {}},
    {"jp", "JP f1 10 L1 Label L1", "27 3D 0100 0A000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"jp_flag", "JP f1 g2 L1 Label L1", "3A 3D 0100 3E 0200 17000000 01", {}, {{"L1", 23}}, {}},
    {"jz_cg_seen", "JZ c1 1 L1 Label L1", "24 41 0100 01000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"jnz_recollection", "JNZ v2 3 L1 Label L1", "25 42 0200 03000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"color_fill", "CFill 10 20 30", "56 0A 14 1E 0000 0000 01", {}, {}, {}},
    {"color_fill_long", "ColorFill 10 20 30", "56 0A 14 1E 0000 0000 01", {}, {}, {}},
    {"color_fill_dark", "CFDark 10 20 30", "56 0A 14 1E 0000 0000 01", {}, {}, {}},
    {"mid_center_moves", "CMC 1 400", "4A 01 90010000 01", {}, {}, {}},
    {"mid_center_long", "CgMidCenter 1 400", "4A 01 90010000 01", {}, {}, {}},
    {"mid_center_one_number_clears",
     "CMC 3\n「a」",
     "4C 03 E9 00000000 00000000 01",
     {"「a」"},
     {},
     {{13, -1}, {15, 0}, {24, 0}}},
    {"mid_center_last_token_clears", "CMC 3", "4C 03 01", {}, {}, {}},
    {"mid_center_cancel", "CMCC 2", "4C 02 01", {}, {}, {}},
    {"mid_center_cancel_long", "CgMidCenterCancel 2", "4C 02 01", {}, {}, {}},
    {"record_end", "RecE 7", "04 01", {}, {}, {}},
    {"record_end_long", "RecordEnd 7", "04 01", {}, {}, {}},
    {"save_status", "SS t", "14 00000000 01000000 01", {"t", "　"}, {}, {}},
    {"save_status_long", "SaveStatus t", "14 00000000 01000000 01", {"t", "　"}, {}, {}},
    {"skip_stop", "SkSt", "0E 01", {}, {}, {}},
    {"skip_stop_long", "SkipStop", "0E 01", {}, {}, {}},
    // Designator forms, in flag position (FS) and value position (the B of FSet).
    {"system_flag", "FS g12", "1E 3E 0C00 01000000 01", {}, {}, {}},
    {"system_flag_bracket", "FS g[12]", "1E 3E 0C00 01000000 01", {}, {}, {}},
    {"system_flag_word", "FS global[12]", "1E 3E 0C00 01000000 01", {}, {}, {}},
    {"local_flag_bracket", "FS f[3]", "1E 3D 0300 01000000 01", {}, {}, {}},
    {"local_flag_word", "FS flag[3]", "1E 3D 0300 01000000 01", {}, {}, {}},
    {"plain_number_is_local_flag", "FS 7", "1E 3D 0700 01000000 01", {}, {}, {}},
    {"upper_case_is_no_designator", "FS G5", "1E 3D 0000 01000000 01", {}, {}, {}},
    {"upper_case_value_is_0", "FSet f1 G5", "1E 3D 0100 00000000 01", {}, {}, {}},
    {"negative_value", "FSet f1 -3", "1E 3D 0100 FDFFFFFF 01", {}, {}, {}},
    {"flag_value_bracket", "FSet f1 g[4]", "35 3D 0100 3E 0400 01", {}, {}, {}},
    {"cg_seen_bracket", "JZ c[5] 1 L1 Label L1", "24 41 0500 01000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"cg_seen_word", "JZ clcg[5] 1 L1 Label L1", "24 41 0500 01000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"recollection_word", "JZ vlog[7] 1 L1 Label L1", "24 42 0700 01000000 18000000 01", {}, {{"L1", 24}}, {}},
    {"bracket_without_close", "FS g[12", "1E 3E 0C00 01000000 01", {}, {}, {}},
    {"word_form_shorter_than_its_place", "FS gl", "1E 3E 0000 01000000 01", {}, {}, {}},
    {"bracket_longer_than_twenty", "FS g[000000000000000000000000012]", "1E 3E 0C00 01000000 01", {}, {}, {}},
    // The line map of commands spread over lines: a fixed opcode has the keyword's line, one
    // chosen by its operands the line of the operand that chose it.
    {"lines_of_spread_commands",
     "CMA\nch\n2\nFSet\nf1\ng2\nW\n5",
     "82 02 00000000 35 3D 0100 3E 0200 64 0500 01",
     {"ch"},
     {},
     {{13, -1}, {19, 4}, {20, 4}, {23, 4}, {26, 5}, {29, 6}}},
    {"alias_to_designator", "Alias hero f[7] FS HERO", "1E 3D 0700 01000000 01", {}, {}, {}},
};

// GoogleTest builds a new fixture object for each row, so script mode or an alias set by one row
// cannot reach the next.
class ScriptGoldenCompile : public ScenarioFolder, public ::testing::WithParamInterface<ScriptGolden> {};

TEST_P(ScriptGoldenCompile, ExactImageAndLineMap) {
  const ScriptGolden& g = GetParam();
  // A failed compile ends the case here, because there would be no fresh code to compare and the
  // log says more than a byte difference.
  ASSERT_EQ(compile(kScriptPrefix + sj(g.source)), 1) << log_text();
  EXPECT_FALSE(has_log()) << log_text();
  Bytes c = code();
  EXPECT_EQ(c, from_hex(g.code));

  expect_tables(image(), g.texts, g.labels);

  // Every opcode and kind byte has its line-map record, and the code decodes by the shapes.
  Walk w = walk_code(c);
  // The marks of a walk that broke off would be incomplete, so the comparison with the line map
  // makes sense only after a full decode.
  ASSERT_TRUE(w.ok) << w.error;
  Bytes map = scenario_->compiled_line_map();
  // This holds for rows without a map too. For "FS f3" the bytes 1E, 3D and the end marker lie at
  // 12, 13 and 20, so the map must have exactly the offsets 13, 14 and 21.
  EXPECT_EQ(map_offsets(map), w.marks);
  if (!g.map.empty()) expect_line_map(map, g.map);
}

// The row's name becomes part of the test's name, so it has to be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ScriptGoldenCompile, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests of this class compile many sources within one fixture object, which is why they go
// through compile_new and not through compile directly.
class ScriptCommands : public ScenarioFolder {
 protected:
  // Script mode, aliases and block labels stay in the Scenario: each case starts from a new one.
  int compile_new(const std::string& source) {
    scenario_ = std::make_unique<Scenario>();
    // The host belongs to the Scenario just replaced, so it has to be set again before the new one
    // compiles.
    scenario_->set_host(&host_);
    return compile(source);
  }
  int compile_script(const std::string& utf8) { return compile_new(kScriptPrefix + sj(utf8)); }
};

// The opcode for a flag B is the one for a value B plus 0x13: JP is 0x27 and 0x3A.
struct JumpCase {
  const char* keyword;
  u8 to_value;
  u8 to_flag;
};

// The six conditions with a value and with a flag B, and the inverse opcodes of the script if.
TEST_F(ScriptCommands, EveryCondition) {
  // Read together with the if table below, the conditions are: JP jumps when A > B, JPZ when A >=
  // B, JZ when equal, JNZ when not equal, JMI when A < B and JMZ when A <= B.
  const JumpCase jumps[] = {{"JP", 0x27, 0x3A},  {"JPZ", 0x29, 0x3C}, {"JZ", 0x24, 0x37},
                            {"JNZ", 0x25, 0x38}, {"JMI", 0x26, 0x39}, {"JMZ", 0x28, 0x3B}};
  for (const JumpCase& j : jumps) {
    std::string k = j.keyword;
    ASSERT_EQ(compile_script(k + " g1 2 L Label L"), 1) << k << log_text();
    // The leading 00 is a placeholder for the opcode. The target is the label right behind the
    // jump: 12 + 1+1+2+4+4 = 24 = 0x18. With a flag B it is 12 + 1+3+3+4 = 23 = 0x17.
    Bytes to_value = from_hex("00 3E 0100 02000000 18000000 01");
    to_value[0] = j.to_value;
    EXPECT_EQ(code(), to_value) << k;
    ASSERT_EQ(compile_script(k + " f1 g2 L Label L"), 1) << k << log_text();
    Bytes to_flag = from_hex("00 3D 0100 3E 0200 17000000 01");
    to_flag[0] = j.to_flag;
    EXPECT_EQ(code(), to_flag) << k;
  }
  // An if compiles to the jump that leaves the block when its condition is false, so "==" uses the
  // opcode of JNZ and "<" that of JPZ. The pairs hold the value form and then the flag form.
  const std::pair<const char*, std::pair<u8, u8>> ifs[] = {{"==", {0x25, 0x38}}, {"!=", {0x24, 0x37}},
                                                           {"<", {0x29, 0x3C}},  {">", {0x28, 0x3B}},
                                                           {"<=", {0x27, 0x3A}}, {">=", {0x26, 0x39}}};
  for (const auto& [op, opcodes] : ifs) {
    std::string o = op;
    ASSERT_EQ(compile_script("if (f1 " + o + " 2) endif"), 1) << o << log_text();
    // The if writes nothing in front of its jump, so the first code byte is the opcode under test.
    EXPECT_EQ(code()[0], opcodes.first) << o;
    ASSERT_EQ(compile_script("if (f1 " + o + " f2) endif"), 1) << o << log_text();
    EXPECT_EQ(code()[0], opcodes.second) << o;
  }
}

// CMC is CgMidClear in the classic set; in script mode it moves a character when a number
// follows it, and stays CgMidClear otherwise.
TEST_F(ScriptCommands, CgMidCenterShadowsCgMidClear) {
  // The same words "CMC 3 1" stand before and after the switch to script mode. The classic set
  // clears character 3 and takes the 1 as a message line (4C 03, E9); script mode reads both
  // numbers (4A 03 01000000). "CMC 2" is followed by Goto, not by a number, so it clears again.
  // Goto's target is 12+2+9+6+2+5 = 36 = 0x24.
  ASSERT_EQ(compile_new("CompileLevel 1 CMC 3 1 OrsoloScript CMC 3 1 CMC 2 Goto x Label x"), 1) << log_text();
  EXPECT_EQ(code(), from_hex("4C 03 E9 00000000 00000000 4A 03 01000000 4C 02 0B 24000000 01"));
  EXPECT_EQ(scenario_->compiler().texts(), (std::vector<std::string>{"1"}));
}

// Used where only f and g flags are accepted: as the target of a flag command, and as A of a
// comparison when B is a flag. Against a plain value, c and v are allowed as A, as the goldens
// jz_cg_seen and jnz_recollection show.
const char kNeedLocal[] =
    "」を検索してください。　--- "
    "ローカルフラグかシステムフラグを指定する所に、CGフラグまたは回想フラグが使用されています。 ---(Line:1)";
// Used for the value position, the B of FSet or of a comparison: a number, an f flag or a g flag
// may stand there, but not c or v.
const char kNeedNumber[] =
    "」を検索してください。　--- 数値を指定する所に、CGフラグまたは回想フラグが使用されています。 ---(Line:1)";
const char kBadFlag[] = "」を検索してください。　--- フラグの指定に誤りがあります。 ---(Line:1)";
const char kBadParen[] = "」を検索してください。　--- 「if」の条件は「(」と「)」で囲んでください。 ---(Line:1)";

// The tails begin with the closing quotation mark, so only the opening one and the token are
// added. Each tail ends in Line:1 because the sources in the table below are a single line, prefix
// included.
std::string quoted_line(const char* token, const char* tail) { return std::string("「") + token + tail; }

// A refused operand, a missing operand and a block without its end fail the compile with their
// lines, once each: the token is never handed to the classic set after its operands were read.
TEST_F(ScriptCommands, RefusalsFailTheCompileWithTheirLines) {
  const std::string flag800 = "フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)";
  // 4294967308 is 2^32 + 12. Cut to 32 bits it would pass as the valid flag 12; instead the number
  // is held at 2147483647 and refused by the range check.
  const std::string flag_max =
      "フラグ番号「2147483647」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)";
  // The lines are listed in the order in which they are logged. A flag number out of range gives
  // two, first the range and then the token as it was written. The last field chooses between the
  // script prefix and a source that brings its own classic header.
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> lines;
    bool script;
  } cases[] = {
      {"cg_seen_as_local_flag", "FSet c1 5", {quoted_line("c1", kNeedLocal)}, true},
      {"recollection_as_local_flag", "FS v3", {quoted_line("v3", kNeedLocal)}, true},
      {"cg_seen_as_value", "FSet f1 c2", {quoted_line("c2", kNeedNumber)}, true},
      {"recollection_in_flag_jump", "JP v1 f2 L Label L", {quoted_line("v1", kNeedLocal)}, true},
      {"recollection_as_jump_value", "JP f1 v2 L Label L", {quoted_line("v2", kNeedNumber)}, true},
      {"cg_seen_in_flag_if", "if (c1 == f2) endif", {quoted_line("c1", kNeedLocal)}, true},
      {"recollection_as_if_value", "if (f1 == v2) endif", {quoted_line("v2", kNeedNumber)}, true},
      {"classic_if_cg_seen_to_flag", "CompileLevel 1 if c1 == f2 endif", {quoted_line("c1", kNeedLocal)}, false},
      {"flag_800", "FS g800", {flag800, quoted_line("g800", kBadFlag)}, true},
      {"plain_local_800", "FSet 800 1", {flag800, quoted_line("800", kBadFlag)}, true},
      {"bracket_number_does_not_wrap", "FS g[4294967308]", {flag_max, quoted_line("g[4294967308]", kBadFlag)}, true},
      {"single_equals",
       "if (f1 = 2) endif",
       {quoted_line("=", "」を検索してください。　--- 比較演算子に誤りがあります。 ---(Line:1)")},
       true},
      {"if_without_parentheses", "if f1 == 2 endif", {quoted_line("f1", kBadParen)}, true},
      {"if_without_closing_parenthesis", "if (f1 == 2 endif", {quoted_line("2", kBadParen)}, true},
      {"if_without_endif", "if (f1 == 2)", {"「endif」が存在しないため、「if」の終了が判別できません。(Line:1)"}, true},
      {"missing_operand", "CM ch 1", {"「CM」命令の引数が足りません。(Line:1)"}, true},
      {"select_without_endselect",
       "Select (1) case a",
       {"「endselect」が存在しないため、「select」の終了が判別できません。(Line:1)"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.script ? compile_script(c.source) : compile_new(sj(c.source)), 0);
    std::vector<std::string> lines;
    for (const std::string& l : c.lines) lines.push_back(sj(l));
    // The whole log is compared, so a line logged twice fails here, and so does an extra one from
    // a token that was also offered to the classic set.
    EXPECT_EQ(log_text(), expected_log(lines, false));
    // Every case in the table is refused, so a data file found here could only come from a compile
    // that failed.
    EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
    // An ordinary refusal returns 0 and leaves this unset; the Flag command in the next test sets
    // it as well.
    EXPECT_FALSE(scenario_->compile_must_exit());
  }
}

TEST_F(ScriptCommands, FlagEndsTheProgramAfterItsExplanation) {
  // The valid FS in front does not save the compile, and the FS behind adds nothing to the log:
  // the explanation is its only entry.
  EXPECT_EQ(compile_script("FS f1 Flag FS f2"), 0);
  std::string line =
      sj("「Flag」命令は実装していません。\r\n「Alias」命令で置き換えをお願いします。　どうしても「Flag」命令が必要だと"
         "しても、"
         "「Alias」を使用してください\r\n\r\n予想でしかないですが、「Flag」命令で使用するフラグ番号を指定しない場合、ス"
         "クリプトでは、"
         "バグになり得る可能性が高いと思われるからです。\r\nそのため、コンパイル処理はここで終了します。");
  EXPECT_EQ(log_text(), expected_log({line}, false));
  EXPECT_TRUE(scenario_->compile_must_exit());
  EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
}

// The commands the script set names without compiling them: their note (no line number), then
// the classic set takes the token.
TEST_F(ScriptCommands, CommandsHandedToTheClassicSet) {
  const char* mul =
      "「FlagMul」「FMul」命令は実装していません。\r\n「FAdd」命令などで代用してください。どうしても必要ならプログラマ"
      "に連絡お願いします。";
  const char* div =
      "「FlagDiv」「FDiv」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラマ"
      "に連絡お願いします。";
  const char* exc =
      "「FlagExc」「FExc」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラマ"
      "に連絡お願いします。";
  const char* rnd = "「FlagRnd」「FRnd」命令は実装していません。\r\nどうしても必要ならプログラマに連絡お願いします。";
  const char* js =
      "「JS??"
      "」系の命令は実装していません。\r\n通常のジャンプ命令、IF等で代用お願いします。どうしても必要ならプログラマに連絡"
      "お願いします。";
  // The full spellings are classic commands and compile to their opcodes 1B, 1C and 1D. The other
  // words mean nothing to the classic set and become message lines, as do words behind them: "FMul
  // f1" gives two messages with the text indices 0 and 1. The lower-case rows check that case is
  // ignored here too.
  const struct {
    const char* source;
    const char* note;
    const char* code;
    std::vector<std::string> texts;
  } cases[] = {
      {"FlagMul f1 2", mul, "1B 3D 0100 02000000 01", {}},
      {"flagdiv f1 2", div, "1C 3D 0100 02000000 01", {}},
      {"FlagExc f1 2", exc, "1D 3D 0100 02000000 01", {}},
      {"FMul f1", mul, "E9 00000000 00000000 E9 01000000 01000000 01", {"FMul", "f1"}},
      {"FDiv", div, "E9 00000000 00000000 01", {"FDiv"}},
      {"FExc", exc, "E9 00000000 00000000 01", {"FExc"}},
      {"FlagRnd", rnd, "E9 00000000 00000000 01", {"FlagRnd"}},
      {"FRnd", rnd, "E9 00000000 00000000 01", {"FRnd"}},
      {"JSP", js, "E9 00000000 00000000 01", {"JSP"}},
      {"jsme", js, "E9 00000000 00000000 01", {"jsme"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_EQ(compile_script(c.source), 1) << log_text();
    // A note does not fail the compile, and it must appear exactly once for each use.
    EXPECT_EQ(log_text(), expected_log({sj(c.note)}));
    EXPECT_EQ(code(), from_hex(c.code));
    EXPECT_EQ(scenario_->compiler().texts(), c.texts);
  }
}

const char kSelectWarning[] =
    "WARNING : Select文で、指定された選択肢の個数と、実際のcaseの数が一致していません。「Select」を検索して調査"
    "してください。「case」の数を基準にしたので、動作には影響有りません。";

// The byte behind C8 says how many four-byte text indices follow. It therefore has to be the
// counted number: with the declared 3 over two indices, the record would claim four bytes of the
// next instruction. A wrong count is only a warning and the compile succeeds.
TEST_F(ScriptCommands, SelectCountsItsCasesAndWarnsWhenTheDeclaredCountDiffers) {
  // Three declared, two counted: the count written is 2.
  ASSERT_EQ(compile_script("Select (3) case a case b endselect"), 1) << log_text();
  EXPECT_EQ(log_text(), expected_log({sj(kSelectWarning)}));
  EXPECT_EQ(code(), from_hex("C8 02 00000000 01000000 C9 01 C9 02 01"));
  // Any token but "(n)" declares 0; it is consumed all the same.
  ASSERT_EQ(compile_script("Select 2 case a endselect"), 1) << log_text();
  EXPECT_EQ(log_text(), expected_log({sj(kSelectWarning)}));
  EXPECT_EQ(code(), from_hex("C8 01 00000000 C9 01 01"));
  // Kept as designed: a case right behind Select is its count token, so that choice's text is
  // not counted and becomes a message line.
  ASSERT_EQ(compile_script("Select case a case b endselect"), 1) << log_text();
  EXPECT_EQ(log_text(), expected_log({sj(kSelectWarning)}));
  EXPECT_EQ(code(), from_hex("C8 01 00000000 E9 01000000 00000000 C9 01 01"));
  // The choice "b" comes first because Select gathers its case texts before the body is compiled,
  // although "a" stands earlier in the source.
  EXPECT_EQ(scenario_->compiler().texts(), (std::vector<std::string>{"b", "a"}));
}

// A scenario of every script-mode command: it compiles with only the notes of the commands it
// hands on, decodes by the shapes exactly as the line map marks it, writes every opcode of the
// set, and a scan in the interpreter walks it instruction by instruction to its end marker.
TEST_F(ScriptCommands, ScenarioOfEveryScriptCommand) {
  Bytes src = read_file(fs::path(TEST_FIXTURE_DIR) / "classic_commands" / "every_script_command.txt");
  ASSERT_FALSE(src.empty());
  // The file is passed on byte for byte and without the prefix, so it has to switch to script mode
  // itself.
  ASSERT_EQ(compile_new(std::string(src.begin(), src.end())), 1) << log_text();
  std::vector<std::string> notes;
  // The log is compared in order, so the fixture has to use the handed-on commands in the order of
  // these notes.
  for (const char* n :
       {"「FlagMul」「FMul」命令は実装していません。\r\n「FAdd」命令などで代用してください。どうしても必要ならプログラ"
        "マに連絡お願いします。",
        "「FlagDiv」「FDiv」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラ"
        "マに連絡お願いします。",
        "「FlagExc」「FExc」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラ"
        "マに連絡お願いします。",
        "「FlagRnd」「FRnd」命令は実装していません。\r\nどうしても必要ならプログラマに連絡お願いします。",
        "「JS??"
        "」系の命令は実装していません。\r\n通常のジャンプ命令、IF等で代用お願いします。どうしても必要ならプログラマに連"
        "絡お願いします。"})
    notes.push_back(sj(n));
  EXPECT_EQ(log_text(), expected_log(notes));

  Bytes c = code();
  Walk w = walk_code(c);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_EQ(map_offsets(scenario_->compiled_line_map()), w.marks);
  std::set<u8> seen(w.opcodes.begin(), w.opcodes.end());
  int n = 0;
  const CommandRow* rows = commands::script_rows(&n);
  // Rows with a negative opcode choose theirs in the writer and cannot be checked from the table;
  // the list below covers opcodes that come about that way.
  for (int i = 0; i < n; ++i)
    if (rows[i].opcode >= 0) {
      EXPECT_TRUE(seen.count(static_cast<u8>(rows[i].opcode))) << rows[i].spellings[0];
    }
  // The flag-to-flag forms, the classic commands handed on and the macros' instructions.
  for (u8 op : {0x35, 0x30, 0x31, 0x3C, 0x39, 0x1B, 0x1C, 0x1D, 0x4F, 0x50, 0xC9, 0x0B, 0xE9})
    EXPECT_TRUE(seen.count(op)) << int(op);

  Scenario& s = *scenario_;
  BinaryBuffer& loaded = s.code();
  Bytes im = image();
  // The buffer gets the complete image, header included, because the tables are found through it.
  // They can be loaded only once the bytes are in place.
  ASSERT_EQ(loaded.alloc(static_cast<u32>(im.size())), status::kOk);
  std::memcpy(loaded.data(), im.data(), im.size());
  ASSERT_EQ(s.load_tables(), 1);
  RecordingInterpHost rec;
  s.set_interpreter_host(&rec);
  s.restart();
  const u32 end = s.code_end();
  size_t steps = 0;
  // The step limit ends the loop even if the position never reaches the end marker, which is the
  // last byte of the code, at end - 1.
  while (s.position() < end - 1 && steps < w.opcodes.size()) {
    u32 before = s.position();
    s.step(1);
    // A scan passes over jumps without following them. A backward jump that was taken would fail
    // here, and a forward one would skip instructions and show up in the step count at the end.
    ASSERT_GT(s.position(), before);
    ++steps;
  }
  EXPECT_EQ(s.position(), end - 1);
  EXPECT_EQ(steps, w.opcodes.size() - 1);  // all but the end marker
}

// Compiled script-mode code in the interpreter.
class ScriptRunTest : public InterpTest {
 protected:
  void compile_and_load(const std::string& utf8) {
    ASSERT_EQ(compile(kScriptPrefix + sj(utf8)), 1) << log_text();
    EXPECT_FALSE(has_log()) << log_text();
    load(image());
  }
};

// The character commands carry operands: the instructions behind them run in order, even where
// an operand byte (400 as the slot byte is 0x90) is an opcode of its own.
TEST_F(ScriptRunTest, CharacterCommandsKeepTheInstructionsBehindThemInStep) {
  compile_and_load("CM img 400 0 0 CMA img2 3 FSet f1 5 「a」 RT");
  // The run returns at the message. FSet stands before it and has taken effect, while RT is not
  // reached until the second run.
  s().run(0);
  // Slot 144 (400 as a byte) is outside the 20 slots: that CgMid does nothing.
  EXPECT_EQ(rec_.calls, Calls({"stop_mouths", "load img2 missing", "message E9 - - " + sj("「a」")}));
  // The name is kept for slot 3 although its image could not be loaded.
  EXPECT_STREQ(g_game_state.layer_name[3], "img2");
  EXPECT_EQ(g_game_state.local_flags[1], 5);
  rec_.calls.clear();
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"fade 3", "reset", "consume", "scene 1"}));
}

TEST_F(ScriptRunTest, ConditionsJumpsAndMacrosRun) {
  // The loop counts f1 to 3: JMI goes back while f1 is below 3, so with 1 and 2, and falls through
  // with 3. The if then takes its first branch, and "other" must not show.
  compile_and_load(
      "FC f1\nLabel loop\nFInc f1\nJMI f1 3 loop\n"
      "if (f1 == 3)\n「three」\nelse\n「other」\nendif\n"
      "FSet g[2] f1\nJNZ g2 f[1] bad\nCMC 1 400\nV 20\nW 100\nRT\n"
      "Label bad\n「bad」\n");
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"message E9 - - " + sj("「three」")}));
  EXPECT_EQ(g_game_state.local_flags[1], 3);
  rec_.calls.clear();
  s().run(0);
  // FSet has copied 3 into g2, so JNZ finds both flags equal and does not go to "bad". The last
  // four numbers of the transition are the operands V 20 compiles to, 0000 1E00 5000 9001, which
  // are 0, 30, 80 and 400.
  EXPECT_EQ(rec_.calls, Calls({"save", "transition 70 0 30 80 400", "wait 1100"}));
  EXPECT_EQ(g_game_state.layer_x[1], 400);  // CgMidMove's record
  EXPECT_EQ(s().character_slots[1].left_x, 400);
  // The character '>' is 0x3E, the kind byte that marks a g flag in the code, so this reads g2.
  EXPECT_EQ(Scenario::flag_value('>', 2), 3);
  rec_.calls.clear();
  s().run(0);
  EXPECT_EQ(rec_.calls, Calls({"fade 3", "reset", "consume", "scene 1"}));
}

}  // namespace
}  // namespace scetest
