// Golden compiles: small sources to exact code bytes, label tables, text pools and line maps.
#include <gtest/gtest.h>

#include "code_walk.h"
#include "scenario/compiled_scenario.h"
#include "scenario_fixture.h"

namespace scetest {
namespace {

// One row of the table: a source and everything its compile must produce. All offsets count from
// the start of the image, so 12 is the first code byte. Numbers in the code are little-endian: in
// labels_forward_and_back the Goto takes bytes 12 to 16 and the message 17 to 25, so End lies at
// 26 and the jump operand reads 1A000000.
struct Golden {
  const char* name;
  const char* source;  // UTF-8; converted to CP932
  const char* code;    // hex of the code from offset 12, end marker included
  // The pool in index order. Operands refer to it by position and an equal text is stored once: in
  // message_counter the third message has text 0 again but message number 2. In select_block the
  // case texts come before the messages of the bodies.
  std::vector<const char*> texts;                     // UTF-8
  // The order is that of the definitions, not of the numbers in generated names: in if_nested the
  // inner endif defines _SYSLABEL_00003 before the outer else defines _SYSLABEL_00000.
  std::vector<std::pair<const char*, u32>> labels;    // definition order
  // Pairs of code offset and line. The record of an opcode holds the offset just behind it, and
  // the line is the count of line breaks read so far minus one, so a source without a break gives
  // -1. The select is an exception: its second record, at 14, already carries the line of
  // endselect, 6.
  std::vector<std::pair<u32, i32>> map;               // empty: not checked
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Golden.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

// Rows that start with CompileLevel 1 switch off the checks for files on disk, which the test
// folder does not have; the command itself adds no code. Operand widths differ by command: in
// operand_shapes, SD keeps only the low byte of 300 (2C), Sleep -1 takes two bytes (FFFF) and
// Program takes four for each number.
const Golden kGoldens[] = {
    {"bare_message", "「あ」", "E9 00000000 00000000 01", {"「あ」"}, {}, {{13, -1}, {22, -1}}},
    {"bare_message_crlf", "「あ」\r\n", "E9 00000000 00000000 01", {"「あ」"}, {}, {{13, -1}, {22, 0}}},
    {"speaker", "太郎「あ」", "E7 00000000 01000000 00000000 01", {"太郎", "「あ」"}, {}, {}},
    {"speaker_paren", "太郎（考え）", "E7 00000000 01000000 00000000 01", {"太郎", "（考え）"}, {}, {}},
    {"voice_only", "CompileLevel 1 w0001001「あ」", "E8 00000000 01000000 00000000 01", {"w0001001", "「あ」"}, {}, {}},
    {"voice_and_speaker", "CompileLevel 1 w0001001太郎「あ」", "E6 00000000 01000000 02000000 00000000 01",
     {"w0001001", "太郎", "「あ」"}, {}, {}},
    {"no_speaker_mark", "@!太郎「あ」", "E9 00000000 00000000 01", {"太郎「あ」"}, {}, {}},
    {"voice_then_no_speaker", "CompileLevel 1 w0001001@!太郎「あ」", "E8 00000000 01000000 00000000 01",
     {"w0001001", "太郎「あ」"}, {}, {}},
    {"message_counter", "「a」 「b」 「a」",
     "E9 00000000 00000000 E9 01000000 01000000 E9 00000000 02000000 01", {"「a」", "「b」"}, {}, {}},
    {"case_sensitive_reuse", "「a」 「A」", "E9 00000000 00000000 E9 01000000 01000000 01",
     {"「a」", "「A」"}, {}, {}},
    {"quoted_text_with_blank", "\"「a b」\"", "E9 00000000 00000000 01", {"「a b」"}, {}, {}},
    {"short_w_token_is_a_message", "wabc", "E9 00000000 00000000 01", {"wabc"}, {}, {}},
    {"voice_alone_empty_text", "CompileLevel 1 w0001001", "E8 00000000 01000000 00000000 01", {"w0001001", ""}, {}, {}},
    {"trail_byte_is_no_bracket", "＝u「a」", "E7 00000000 01000000 00000000 01", {"＝u", "「a」"}, {}, {}},
    {"voice_cut_never_splits_a_character", "wあいうえ「a」", "E7 00000000 01000000 00000000 01",
     {"wあいうえ", "「a」"}, {}, {}},
    {"operand_shapes",
     "CompileLevel 1 SD 300 Sleep -1 Program 2 16 StringSet s3 abc SEP se TextDrawFlag f1 g2 3 4 "
     "TextDrawFlag 7 -8 0 0",
     "C9 2C 64 FFFF F0 02000000 10000000 1F 0300 00000000 5D 01000000 "
     "92 3D 0100 3E 0200 03000000 04000000 92 40 07000000 40 F8FFFFFF 00000000 00000000 01",
     {"abc", "se"}, {}, {}},
    {"labels_forward_and_back",
     "Label Top\nGoto End\n「a」\nLabel End\ng Top",
     "0B 1A000000 E9 00000000 00000000 0B 0C000000 01", {"「a」"}, {{"Top", 12}, {"End", 26}},
     {{13, 0}, {18, 1}, {27, 3}, {32, 3}}},
    {"keywords_any_case", "GOTO x goto x G x $ x", "0B 1B000000 0B 1B000000 0B 1B000000 01", {},
     {{"x", 27}}, {}},
    {"gosub_return", "gs Sub\nReturn\nLabel Sub", "0C 12000000 0D 01", {}, {{"Sub", 18}}, {}},
    {"flag_add", "FlagAdd g12 5", "19 3E 0C00 05000000 01", {}, {}, {{13, -1}, {14, -1}, {21, -1}}},
    {"sleep", "Sleep 500", "64 F401 01", {}, {}, {}},
    {"flag_check", "FlagCheck f3 >= 10 Label1\nLabel Label1", "29 3D 0300 0A000000 18000000 01", {},
     {{"Label1", 24}}, {}},
    {"select_block",
     "Select\ncase \"A\"\n「a」\nbreak\ncase \"B\"\n「b」\nbreak\nendselect",
     "C8 02 00000000 01000000 C9 01 E9 02000000 00000000 0B 36000000 "
     "C9 02 E9 03000000 01000000 0B 36000000 01",
     {"A", "B", "「a」", "「b」"}, {{"_SYSLABEL_00000", 12}, {"_SYSLABEL_00001", 54}},
     {{13, -1}, {14, 6}, {23, 0}, {25, 1}, {34, 2}, {39, 3}, {41, 4}, {50, 5}, {55, 6}}},
    {"select_continue", "Select case x continue endselect",
     "C8 01 00000000 C9 01 0B 0C000000 01", {"x"}, {{"_SYSLABEL_00000", 12}, {"_SYSLABEL_00001", 25}},
     {}},
    {"select_words_any_case", "Select CASE x ENDSELECT", "C8 01 00000000 C9 01 01", {"x"},
     {{"_SYSLABEL_00000", 12}, {"_SYSLABEL_00001", 20}}, {}},
    {"select_print", "SP a b c end SD 2", "C8 03 00000000 01000000 02000000 C9 02 01", {"a", "b", "c"}, {},
     {{13, -1}, {14, -1}, {27, -1}, {29, -1}}},
    {"if_else_endif", "if f1 == 2\n「x」\nelse\n「y」\nendif",
     "25 3D 0100 02000000 26000000 E9 00000000 00000000 0B 2F000000 E9 01000000 01000000 01",
     {"「x」", "「y」"}, {{"_SYSLABEL_00000", 38}, {"_SYSLABEL_00001", 47}}, {}},
    {"if_without_else", "if f1 != g2 「x」 endif", "37 3D 0100 3E 0200 20000000 E9 00000000 00000000 01",
     {"「x」"}, {{"_SYSLABEL_00001", 32}}, {}},
    {"if_nested", "if f1 = 1 if f2 = 2 endif ELSE endif",
     "25 3D 0100 01000000 29000000 25 3D 0200 02000000 24000000 0B 29000000 01", {},
     {{"_SYSLABEL_00003", 36}, {"_SYSLABEL_00000", 41}, {"_SYSLABEL_00001", 41}}, {}},
    {"if_bracket_designator", "if g[12] < 3 endif", "29 3E 0C00 03000000 18000000 01", {},
     {{"_SYSLABEL_00001", 24}}, {}},
    {"effect_90", "Effect 90",
     "4E 00000000 00000000 00000000 DC000000 DC000000 DC000000 C8000000 4D 17 01", {}, {}, {}},
    {"effect_346_is_90", "EF 346",
     "4E 00000000 00000000 00000000 DC000000 DC000000 DC000000 C8000000 4D 17 01", {}, {}, {}},
    {"effect_91", "Effect 91", "50 0000 1E00 5000 9001 01", {}, {}, {}},
    {"effect_92", "Effect 92", "50 1E00 0000 5000 9001 01", {}, {}, {}},
    {"effect_93", "Effect 93",
     "4E 00000000 00000000 00000000 DC000000 DC000000 DC000000 0A000000 4D 15 01", {}, {}, {}},
    {"effect_94", "CompileLevel 1 Effect 94", "51 00000000 01", {"pef_clo"}, {}, {}},
    {"effect_95", "CompileLevel 1 Effect 95", "51 00000000 01", {"pef_cir"}, {}, {}},
    {"effect_plain", "EF 5", "4D 05 01", {}, {}, {}},
    {"movie", "Movie m", "0E 6F 0000 0000 0000 2003 5802 00000000 B7 73 01", {"m"}, {},
     {{13, -1}, {14, -1}, {29, -1}, {30, -1}, {31, -1}}},
    {"movie_short_form", "MV op.mpg", "0E 6F 0000 0000 0000 2003 5802 00000000 B7 73 01", {"op.mpg"}, {}, {}},
    {"text_reused_across_kinds", "「x」 CgFull 「x」", "E9 00000000 00000000 46 00000000 01", {"「x」"}, {}, {}},
    {"alias_resolves_operand", "Alias love g12 FlagAdd LOVE 1", "19 3E 0C00 01000000 01", {}, {}, {}},
    {"string_operand", "TextOut 1 2 3 4 s5 TextOut 1 2 3 4 abc",
     "8E 01000000 02000000 03000000 04000000 43 0500 "
     "8E 01000000 02000000 03000000 04000000 44 00000000 01",
     {"abc"}, {}, {}},
    {"record_end_discards", "RecE 7", "04 01", {}, {}, {}},
    {"comments_skipped", "// note\n/* a\nb */ 「a」", "E9 00000000 00000000 01", {"「a」"}, {},
     {{13, 1}, {22, 1}}},
};

// Joins the scenario folder fixture with the table, so each row runs as a test of its own with a
// fresh fixture.
class GoldenCompile : public ScenarioFolder, public ::testing::WithParamInterface<Golden> {};

TEST_P(GoldenCompile, ExactBytes) {
  const Golden& g = GetParam();
  // Stops the row on failure, since the checks below read the image of this compile. The log text
  // is printed to show the reason.
  ASSERT_EQ(compile(sj(g.source)), 1) << log_text();
  // The log is checked apart from the result, so a row that compiles but leaves log text fails
  // too.
  EXPECT_FALSE(has_log()) << log_text();
  EXPECT_EQ(code(), from_hex(g.code));

  expect_tables(image(), g.texts, g.labels);
  // An empty map means "not checked", so a row cannot demand that the line map be empty.
  if (!g.map.empty()) expect_line_map(scenario_->compiled_line_map(), g.map);
}

// The row name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GoldenCompile, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole 31-byte image of the one-message scenario, header and tables included.
TEST_F(ScenarioFolder, OneMessageImageIsExact) {
  ASSERT_EQ(compile(sj("「あ」")), 1);
  // The first word, 22, is the offset just past the end marker (12 header bytes, 9 for the
  // message, 1 for the marker); the second, 23, is where the texts start. The single zero at 22 is
  // the empty label table, and the last zero closes the text pool after the text's own NUL.
  EXPECT_EQ(image(), from_hex("16000000 17000000 00000000 E9 00000000 00000000 01 00 8175 82A0 8176 00 00"));
  // The file holds the same pairs as the line map, eight bytes each: offsets 13 and 22, both with
  // line -1.
  EXPECT_EQ(read_file(root_ / "modebug.bin"), from_hex("0D000000 FFFFFFFF 16000000 FFFFFFFF"));
}

// The opcodes expected for one operator: an if against a number, an if against another flag, and
// FlagCheck.
struct OperatorCase {
  const char* op;
  u8 to_value;
  u8 to_flag;
  u8 check;  // FlagCheck base 0x24 + index
};

TEST_F(ScenarioFolder, EveryComparisonOperator) {
  // An if jumps over its body when the condition fails, so it is compiled to the opposite
  // comparison: "if ==" gives 0x25, the opcode FlagCheck uses for "!=". FlagCheck jumps when the
  // condition holds and keeps its own operator. In each row the flag form lies 0x13 above the
  // number form.
  const OperatorCase cases[] = {{"=", 0x25, 0x38, 0x24},  {"==", 0x25, 0x38, 0x24}, {"!=", 0x24, 0x37, 0x25},
                                {"<", 0x29, 0x3C, 0x26},  {">", 0x28, 0x3B, 0x27},  {"<=", 0x27, 0x3A, 0x28},
                                {">=", 0x26, 0x39, 0x29}};
  for (const auto& c : cases) {
    std::string op = c.op;
    ASSERT_EQ(compile("if f1 " + op + " 2 endif"), 1) << op;
    EXPECT_EQ(code()[0], c.to_value) << op;
    ASSERT_EQ(compile("if f1 " + op + " f2 endif"), 1) << op;
    EXPECT_EQ(code()[0], c.to_flag) << op;
    ASSERT_EQ(compile("FlagCheck c1 " + op + " 2 L Label L"), 1) << op;
    // The command is 1 + 1 + 2 + 4 + 4 = 12 bytes long, so label L falls at 12 + 12 = 24, on the
    // end marker.
    EXPECT_EQ(code(), (Bytes{c.check, 'A', 1, 0, 2, 0, 0, 0, 24, 0, 0, 0, 1})) << op;
  }
}

// This depends on the clock: at one line per 50 ms, the limit of 100 lines leaves the compile
// about five seconds.
TEST_F(ScenarioFolder, ProgressLineDrawnWithoutFloodingTheWindow) {
  std::string src;
  for (int i = 0; i < 2000; ++i) src += "Sleep 1\n";
  ASSERT_EQ(compile(src), 1);
  // Guards the index 0 below, which would be out of range on an empty list.
  ASSERT_FALSE(host_.progress.empty());
  EXPECT_EQ(host_.progress[0], sj("処理済みの行：1"));
  // Throttled to one line per 50 ms: a fast compile draws a handful, not one per token.
  EXPECT_LT(host_.progress.size(), 100u);
}

TEST_F(ScenarioFolder, LargeScenarioGrowsTheBuffers) {
  // About 3.6 MB of code and 2.4 MB of line map: past the old fixed 3 MB buffers.
  std::string src;
  for (int i = 0; i < 300000; ++i) src += "CModeFlash 1 2 3 4 5 6 7\n";
  // Put in front after the loop, so the number of commands that make code stays at 300000.
  src = "CompileLevel 1\n" + src;
  ASSERT_EQ(compile(src), 1);
  // Each command is an opcode and seven four-byte numbers, 29 bytes. The three single bytes are
  // the end marker, the empty label table and the end of the empty text pool, 8700015 bytes in
  // all.
  EXPECT_EQ(image().size(), 12u + 300000u * 29u + 1u + 1u + 1u);
  // One eight-byte record for each command and one for the end marker.
  EXPECT_EQ(scenario_->compiled_line_map().size(), 8u * 300001u);
  EXPECT_EQ(read_file(root_ / "modebug.bin").size(), 8u * 300001u);
}

}  // namespace
}  // namespace scetest
