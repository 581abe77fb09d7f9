// compile.log: its frame lines, every message with its exact text and line suffix, and what the
// compile does after each (goes on, fails, or must end the program).
#include <gtest/gtest.h>

#include "scenario_fixture.h"

namespace scetest {
namespace {

// One row of the log table. Empty lines with closed false stands for "no compile.log at all",
// which is what a clean compile leaves, so closed false does not by itself mean failure. Result
// and closed vary independently: missing_label runs to its end and still returns 0.
struct LogCase {
  const char* name;
  std::string source;               // CP932
  std::vector<std::string> lines;   // CP932
  int result;
  bool closed;  // the end line is written only when the compile ran to its end
};
// Test names and failure messages show the case by its name, not as a dump of its bytes.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// Joins the start of a "please search for" message: the opening bracket is added here, so
// tail_utf8 has to begin with the closing one. The token goes in unconverted and must already be
// CP932; only the bracket and the tail pass through sj.
std::string search(const std::string& token, const char* tail_utf8) {
  return sj("「") + token + sj(tail_utf8);
}

// Puts each if on its own line, so the n-th if stands on line n and the endifs fill lines n+1 to
// 2n. With n = 20 the refused if is therefore the one reported as Line:20.
std::string nested_ifs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "if f1 = 1\n";
  for (int i = 0; i < n; ++i) s += "endif\n";
  return s;
}

std::vector<LogCase> log_cases() {
  // Both shared tails end in Line:1, so they only fit rows whose offending token is on the first
  // source line. Rows that begin with a newline spell out their own suffix.
  const char* flag_tail = "」を検索してください。　--- フラグの指定に誤りがあります。 ---(Line:1)";
  const char* need_flag =
      "」を検索してください。　--- フラグを指定する所に、フラグ以外が使用されている可能性があります。 ---(Line:1)";
  return {
      {"missing_label", "Goto Start\nLabel start", {sj("飛び先ラベル「Start」が発見できませんでした。")}, 0, true},
      {"number_warning", "Sleep 0x10",
       {search("0x10", "」を検索してください。　--- 数値を指定する所に、それ以外の文字が使用されている可能性があります。 ---(Line:1)")},
       1, true},
      {"unknown_operator_if", "if f1 =< 2 endif",
       {search("=<", "」を検索してください。　--- 比較演算子に誤りがあります。 ---(Line:1)")}, 0, false},
      {"unknown_operator_flagcheck", "\nFlagCheck f1 => 2 L Label L",
       {search("=>", "」を検索してください。　--- 比較演算子に誤りがあります。 ---(Line:2)")}, 0, false},
      {"value_flag_800", "FlagAdd g800 1",
       {sj("フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)"),
        search("g800", flag_tail)},
       0, false},
      {"value_flag_799_ok", "FlagSet f799 1", {}, 1, false},
      {"number_as_flag", "FlagAdd 5 1", {search("5", need_flag)}, 0, false},
      {"number_as_compare_flag", "FlagCheck 5 = 1 L Label L", {search("5", need_flag)}, 0, false},
      {"compare_flag_900", "FlagCheck c900 = 1 L Label L",
       {sj("フラグ番号「900」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)")}, 0, false},
      {"number_as_pair_flag", "F2FCheck f1 = 5 L Label L", {search("5", need_flag)}, 0, false},
      {"cg_flag_where_number_is_read", "if f1 == c3 endif",
       {search("c3", "」を検索してください。　--- 数値を指定する所に、CGフラグまたは回想フラグが使用されています。 ---(Line:1)")},
       0, false},
      {"if_flag_800", "if f800 == 1 endif",
       {sj("フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)"),
        search("f800", flag_tail)},
       0, false},
      {"stray_endif", sj("「a」") + "\nendif", {sj("「if」に対応しない「endif」があります。(Line:2)")}, 0, false},
      {"stray_else", "else", {sj("「if」に対応しない「else」があります。(Line:1)")}, 0, false},
      {"nineteen_nested_ifs", nested_ifs(19), {}, 1, false},
      {"twenty_nested_ifs", nested_ifs(20), {sj("「if」の入れ子が深すぎます。入れ子は19段までです。(Line:20)")}, 0, false},
      {"select_without_endselect", sj("「a」") + "\nSelect\ncase x\n" + sj("「b」"),
       {sj("「endselect」が存在しないため、「select」の終了が判別できません。(Line:2)")}, 0, false},
      {"if_without_endif", "\n\nif f1 = 1\n" + sj("「a」") + "\n",
       {sj("「endif」が存在しないため、「if」の終了が判別できません。(Line:3)")}, 0, false},
      {"break_before_any_select", "break", {sj("「break」に対応する「Select」がありません。(Line:1)")}, 0, false},
      {"continue_before_any_select", "\ncontinue", {sj("「continue」に対応する「Select」がありません。(Line:2)")}, 0, false},
      {"endselect_before_any_select", "ENDSELECT", {sj("「ENDSELECT」に対応する「Select」がありません。(Line:1)")}, 0, false},
      {"empty_label_name", "Label \"\"", {sj("ラベル名が空です。(Line:1)")}, 0, false},
      {"select_print_seven", "SP a b c d e f g end", {}, 1, false},
      {"select_print_eight", "SP a b c d e f g h end",
       {search("h", "」が意味のある情報かわかりませんが、できるなら検索してみてください。　--- 選択肢(SP命令)で end を入れ忘れている可能性があります。 ---(Line:1)")},
       0, false},
      {"string_variable_refused", "StringSet x1 abc",
       {search("x1", "」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。 ---(Line:1)")}, 0, false},
      {"string_literal_reads_as_flag_900", "TextOut 1 2 3 4 x900",
       {sj("フラグ番号「900」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)")}, 0, false},
      {"missing_operand", sj("「a」") + " Goto", {sj("「Goto」命令の引数が足りません。(Line:1)")}, 0, false},
      {"image_missing", "CgFull bg01", {sj("画像ファイル「bg01」は存在しません。(Line:1)")}, 1, true},
      {"sound_missing", "\nSEP se01", {sj("wavファイル「se01」は存在しません。(Line:2)")}, 1, true},
      {"effect_pattern_is_an_image", "Effect 94", {sj("画像ファイル「pef_clo」は存在しません。(Line:1)")}, 1, true},
      {"level_1_checks_nothing", "CompileLevel 1 CgFull bg01 SEP se01", {}, 1, false},
      {"alias_same_flag", "Alias a g10\nAlias b G10",
       {sj("WARNING : 別名で同一のフラグ「G10」が、Alias命令で登録されています。通常に動作しますが、特殊な場合を除き、混乱を招くおそれがありますので、やらないほうが無難です。(Line:2)")},
       1, true},
      {"alias_same_name", "Alias hero g1 Alias HERO g2",
       {sj("WARNING : 同一のAlias名「HERO」が登録されています。通常に動作しますが、先に登録した方が優先されます。同一名の２回目以降は検索されることがないので、やる意味がありません。(Line:1)")},
       1, true},
      {"alias_too_long", "Alias " + std::string(60, 'n') + " g1",
       {sj("WARNING : Alias「") + std::string(60, 'n') +
        sj("」の名前(39バイトまで)か値(9バイトまで)が長すぎるため、登録されませんでした。(Line:1)")},
       1, true},
  };
}

// ScenarioFolder already serves TEST_F and so brings the gtest Test base. Only the parameter
// interface is added here, since TestWithParam would bring in that base a second time.
class CompileLogTable : public ScenarioFolder, public ::testing::WithParamInterface<LogCase> {};

TEST_P(CompileLogTable, ExactLog) {
  const LogCase& c = GetParam();
  EXPECT_EQ(compile(c.source), c.result);
  // Holds for the failing rows too: an ordinary compile error returns 0 without asking for the
  // program to end. Sources that do ask for it have their own tests below.
  EXPECT_FALSE(scenario_->compile_must_exit());
  if (c.lines.empty() && !c.closed) {
    EXPECT_FALSE(has_log()) << log_text();
  } else {
    // Compares the entire log, frame lines included, so an extra, missing or reordered message
    // fails the row.
    EXPECT_EQ(log_text(), expected_log(c.lines, c.closed));
  }
}

// The row name becomes part of the test name, so gtest needs it to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, CompileLogTable, ::testing::ValuesIn(log_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The label differs from the jump target only in case, which is enough to leave the jump
// unresolved. The result is 0, yet both output files are written, so a 0 alone does not tell
// whether output exists.
TEST_F(ScenarioFolder, MissingLabelStillWritesBothFiles) {
  EXPECT_EQ(compile("Goto Start\nLabel start"), 0);
  EXPECT_TRUE(fs::exists(root_ / "rusk_sce.dat"));
  EXPECT_TRUE(fs::exists(root_ / "modebug.bin"));
}

TEST_F(ScenarioFolder, FailedCompileWritesNoFiles) {
  EXPECT_EQ(compile("FlagAdd g900 1"), 0);
  EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
  EXPECT_FALSE(fs::exists(root_ / "modebug.bin"));
}

// The source compiles without messages and so writes no log of its own; the file can only be gone
// because the compile deleted it.
TEST_F(ScenarioFolder, StaleLogIsDeletedWhenTheCompileStarts) {
  write_file(root_ / "compile.log", std::string("old"));
  EXPECT_EQ(compile(sj("「a」")), 1);
  EXPECT_FALSE(has_log());
}

TEST_F(ScenarioFolder, OverlongTokenEndsTheProgram) {
  std::string token = sj("「") + std::string(1200, 'a');  // a text whose closing quote was forgotten
  EXPECT_EQ(compile(sj("「ok」 ") + token), 0);
  EXPECT_TRUE(scenario_->compile_must_exit());
  // The message quotes the first 30 bytes of the token: the two-byte opening bracket and 28
  // letters.
  std::string line = sj("「 ") + token.substr(0, 30) +
                     sj(" 」を検索してください。　--- \"を囲み忘れている可能性があります。バッファオーバーフローのため強制終了します。 ---");
  EXPECT_EQ(log_text(), expected_log({line}, false));
  EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
}

TEST_F(ScenarioFolder, OverlongTokenIsCutOnACharacterBoundary) {
  std::string token = "a";
  for (int i = 0; i < 600; ++i) token += sj("あ");  // "a" then two-byte characters: byte 30 splits one
  EXPECT_EQ(compile(token), 0);
  // The first 30 bytes would be the "a", 14 whole characters and the lead byte of the 15th. That
  // half is dropped, leaving 1 + 14 * 2 = 29 bytes.
  std::string line = sj("「 ") + token.substr(0, 29) +
                     sj(" 」を検索してください。　--- \"を囲み忘れている可能性があります。バッファオーバーフローのため強制終了します。 ---");
  EXPECT_EQ(log_text(), expected_log({line}, false));
}

// The accepted length runs first, so the exit flag is seen false before the 1000-byte token raises
// it.
TEST_F(ScenarioFolder, TokenBoundIs999Bytes) {
  EXPECT_EQ(compile("CompileLevel 1 " + std::string(999, 'a')), 1);
  EXPECT_FALSE(scenario_->compile_must_exit());
  EXPECT_EQ(compile("CompileLevel 1 " + std::string(1000, 'a')), 0);
  EXPECT_TRUE(scenario_->compile_must_exit());
}

// The bound also applies to a token read as the operand of a command, not just to one that starts
// an instruction.
TEST_F(ScenarioFolder, OverlongOperandTokenIsBoundedToo) {
  EXPECT_EQ(compile("Goto " + std::string(5000, 'L')), 0);
  EXPECT_TRUE(scenario_->compile_must_exit());
}

// Name and extension both differ in case from what the script or the usual spelling gives. The
// files hold a single byte, so the check looks for presence and not for a valid image or sound.
TEST_F(ScenarioFolder, ExistenceChecksResolveWithoutRegardToCase) {
  write_file(root_ / "cg" / "BG01.KZX", std::string("x"));
  write_file(root_ / "voice" / "Se01.Wav", std::string("x"));
  EXPECT_EQ(compile("CgFull bg01 SEP se01"), 1);
  EXPECT_FALSE(has_log()) << log_text();
}

// Just two of the entries are reported, and the result stays 1. USED matches used.kzx despite its
// case, w0001001 counts as a use of the voice file, and the pack file and the subfolder are passed
// over.
TEST_F(ScenarioFolder, UnreferencedFilesAreReported) {
  write_file(root_ / "cg" / "used.kzx", std::string("x"));
  write_file(root_ / "cg" / "unused.bmp", std::string("x"));
  write_file(root_ / "cg" / "p_menu.kzx", std::string("x"));
  write_file(root_ / "voice" / "w0001001.eog", std::string("x"));
  write_file(root_ / "voice" / "w9.wav", std::string("x"));
  write_file(root_ / "voice" / "rusk_wave.pck", std::string("x"));
  fs::create_directory(root_ / "cg" / "sub");
  // Names listed here are exempt from the unused report although no script line mentions them.
  host_.system_parts = {"p_menu"};
  EXPECT_EQ(compile("CgFull USED w0001001" + sj("「a」")), 1);
  EXPECT_EQ(log_text(), expected_log({sj("画像ファイル「unused」は、スクリプト内で使用されていません。"),
                                      sj("wavファイル「w9」は、スクリプト内で使用されていません。")}));
}

// A pack entry does not satisfy the existence check, so w0001001 is still logged as missing from
// the folder. The same mention does count as a use of the entry, which leaves only se02 in the
// PACK report.
TEST_F(ScenarioFolder, UnreferencedPackEntriesAreReported) {
  host_.pack = {"w0001001.eog", "se02.eog"};
  EXPECT_EQ(compile("w0001001" + sj("「a」")), 1);
  EXPECT_EQ(log_text(),
            expected_log({sj("wavファイル「w0001001」は存在しません。(Line:1)"),
                          sj("PACK. wavファイル「se02」は、スクリプト内で使用されていません。")}));
}

TEST_F(ScenarioFolder, MissingFoldersShowBoxesAndSkipTheirReports) {
  // fs::remove deletes a directory only while it is empty, so nothing may be written into these
  // folders before this point.
  fs::remove(root_ / "cg");
  fs::remove(root_ / "voice");
  EXPECT_EQ(compile(sj("「a」")), 1);
  ASSERT_EQ(host_.boxes.size(), 2u);
  EXPECT_EQ(host_.boxes[0].first, sj("CGフォルダが存在しない"));
  EXPECT_EQ(host_.boxes[0].second, sj("VELMORA　Ver.1.01"));
  EXPECT_EQ(host_.boxes[1].first, sj("voiceフォルダが存在しない"));
  EXPECT_FALSE(has_log());
}

// 999 labels fit and the 1000th is refused with a message box. Unlike the text table limit, this
// fails the compile without ending the program.
TEST_F(ScenarioFolder, LabelTableLimit) {
  std::string src = "CompileLevel 1\n";
  for (int i = 0; i < 999; ++i) src += "Label l" + std::to_string(i) + "\n";
  EXPECT_EQ(compile(src), 1);
  src += "Label last\n";
  // Discards whatever the passing compile may have recorded, so the single box counted below
  // belongs to the refused one.
  host_.boxes.clear();
  EXPECT_EQ(compile(src), 0);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].first,
            sj("登録できるラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。"));
  EXPECT_EQ(host_.boxes[0].second, sj("スクリプトメッセージ"));
  EXPECT_FALSE(scenario_->compile_must_exit());
}

// All the jumps name one label, so the limit counts references and not distinct targets: 1999
// pass, the 2000th fails.
TEST_F(ScenarioFolder, JumpReferenceLimit) {
  std::string src = "CompileLevel 1 Label x\n";
  for (int i = 0; i < 1999; ++i) src += "g x\n";
  EXPECT_EQ(compile(src), 1);
  EXPECT_EQ(compile(src + "g x\n"), 0);
  ASSERT_FALSE(host_.boxes.empty());
  EXPECT_EQ(host_.boxes.back().first,
            sj("登録できるジャンプラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。"));
}

// Every word is different, so the count holds whether or not equal texts would share an entry:
// 49999 fit and the 50000th ends the program.
TEST_F(ScenarioFolder, TextTableLimitEndsTheProgram) {
  std::string src = "CompileLevel 1\n";
  for (int i = 0; i < 49999; ++i) src += "t" + std::to_string(i) + "\n";
  EXPECT_EQ(compile(src), 1);
  EXPECT_EQ(compile(src + "last\n"), 0);
  EXPECT_TRUE(scenario_->compile_must_exit());
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].first,
            sj("登録できるテキスト数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。"));
}

}  // namespace
}  // namespace scetest

namespace {

using scetest::ScenarioFolder;
namespace fs = std::filesystem;

// The choice count of a Select is one byte: 255 cases compile, a 256th is refused instead of
// wrapping the count to 0 (which would run the choice texts as code).
TEST_F(ScenarioFolder, SelectTakesAtMost255Cases) {
  auto source = [](int cases) {
    std::string s = "Select\n";
    for (int i = 0; i < cases; ++i) s += "case c" + std::to_string(i) + "\n";
    return s + "endselect\n";
  };
  EXPECT_EQ(compile(source(255)), 1) << log_text();
  // Removes the output of the passing compile; otherwise the last check would find that file and
  // not show whether the refused compile wrote one.
  fs::remove(root_ / "rusk_sce.dat");
  EXPECT_EQ(compile(source(256)), 0);
  EXPECT_NE(log_text().find("Select \x82\xcc\x91I\x91\xf0\x8e\x88"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat"));
}

}  // namespace
