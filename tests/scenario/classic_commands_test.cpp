// The classic command table: every spelling to its opcode, one golden compile per operand shape,
// the rows that write several instructions, fixed operands or none, matching without regard to
// case, message lines, refused operands, and a scenario of every command whose code decodes by
// the table's operand shapes exactly as the line map marks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>

#include "code_walk.h"
#include "scenario/command_table.h"
#include "scenario/compiled_scenario.h"
#include "scenario_fixture.h"

namespace scetest {
namespace {

// Splits at whitespace. An empty string gives an empty list, which is how a row without opcodes is
// recognised later.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The command table as the language defines it, one entry per row; block words that need a
// surrounding block stand in their own entries, continuing the row before them. Opcodes are
// the first byte each spelling writes at `at` behind `before` (one per spelling when the row
// gives several), or none for the rows that write no code.
struct SpecRow {
  const char* spellings;
  const char* opcodes;   // hex; empty: no code of its own
  const char* operands;  // source operands behind the keyword
  const char* before = "";
  // Counted from the first code byte, so the 12-byte image header is not included. For else it is
  // 12, because the if before it takes one opcode byte, three for the flag, four for the number
  // and four for the jump target. For case it is 6: the opcode, a count byte and one four-byte
  // choice entry.
  u32 at = 0;
  bool continues = false;
};

// An opcode alone does not identify a row. The ColorMode rows share 57 and differ in the mode
// number behind it, and else, break and continue write the same 0B as Goto. An if writes the
// opposite comparison, since its jump is taken when the condition fails: if f1 = 1 gives 25, while
// FlagCheck f1 = 1 gives 24. A new keyword needs an entry here and new totals in the test that
// walks this table.
const SpecRow kSpec[] = {
    {"OrsoloScript", "", ""},
    {"CompileLevel", "", "1"},
    {"Alias", "", "a g1"},
    {"Label $", "", "L1"},
    {"Goto g", "0B", "x $ x"},
    {"Gosub gs", "0C", "x $ x"},
    {"Return", "0D", ""},
    {"SkipStop", "0E", ""},
    {"Program", "F0", "1 0"},
    {"if", "25", "f1 = 1 endif"},
    {"else", "0B", "endif", "if f1 = 1", 12, true},
    {"endif", "", "", "if f1 = 1", 12, true},
    {"Select", "C8", "case a endselect"},
    {"case", "C9", "a endselect", "Select", 6, true},
    {"break", "0B", "endselect", "Select case a", 8, true},
    {"continue", "0B", "endselect", "Select case a", 8, true},
    {"endselect", "", "", "Select case a", 8, true},
    {"SelectPrint SP", "C8", "a end"},
    {"SelectDefault SD", "C9", "1"},
    {"KeyWait", "B8", ""},
    {"KeyWaitMovie", "B7", ""},
    {"Sleep", "64", "1"},
    {"Trainer", "B5", ""},
    {"MacroEntry MEnt", "A0", ""},
    {"SaveStatus SS", "14", "t m"},
    {"AutoSave AS", "15", "1"},
    {"FlagAdd FlagSub FlagMul FlagDiv FlagExc FlagSet", "19 1A 1B 1C 1D 1E", "f1 2"},
    {"FlagRand", "22", "f1 1 2"},
    {"FlagCg", "23", "1"},
    {"FlagCheck", "24", "f1 = 1 x $ x"},
    {"FlagCheckGosub FlagCheckG", "2A", "f1 = 1 x $ x"},
    {"F2FAdd F2FSub F2FMul F2FDiv F2FExc F2FSet", "30 31 32 33 34 35", "f1 g2"},
    {"F2FRand", "36", "f1 1 f2"},
    {"F2FCheck", "37", "f1 = f2 x $ x"},
    {"StringSet", "1F", "s1 t"},
    {"S2SConnect S2SC", "20", "s1 s2"},
    {"S2TextConnect S2TC", "21", "s1 t"},
    {"TimeGet timeGetTime", "7B", "f1"},
    {"SaveGetDate SaveGetTitle SaveGetMemo", "9B 9C 9D", "s1 0"},
    {"SkipGet CtrlGet", "9E 9F", "f1"},
    {"CgFull CF", "46", "bg"},
    {"CgFullMidClear CFMC", "4C", "bg"},
    {"CgFullClear CFC", "47", ""},
    {"CgMid CM", "48", "1 2 ch"},
    {"CgMidAuto CMA", "49", "1 ch"},
    {"CgMidMove CMM", "4A", "1 2"},
    {"CgMidXY CMXY", "4B", "1 2 3"},
    {"CgMidClear CMC", "4C", "1"},
    {"CgMidClearAll CMCA", "4C", ""},
    {"Effect EF", "4D", "5"},
    {"CModeFlash", "4E", "1 2 3 4 5 6 7"},
    {"EffectFlash EFF", "4F", "1"},
    {"EffectShake EFS", "50", "1 2 3 4"},
    {"EffectPattern EFP", "51", "p"},
    {"EffectScroll EFSCR", "52", "1 p"},
    {"EffectEnv EFE", "53", "1"},
    {"EffectEnvStop EFES", "54", ""},
    {"EffectEnvStopNoCreate EFESNC", "55", ""},
    {"ColorFill CFill", "56", "1 2 3 4 5"},
    {"ColorMode CMode", "57", "1 2 3 4"},
    {"ColorModeLight CModeLight", "57", "1 2 3"},
    {"ColorModeDark CModeDark", "57", "1 2 3"},
    {"ColorModeSepia CModeSepia", "57", ""},
    {"ColorModeMono CModeMono", "57", ""},
    {"ColorModeNone CModeNone", "57", ""},
    {"EffectEnvLoadAlpha EFELA", "58", "a"},
    {"MusicPlay MP", "5A", "1"},
    {"MusicStop MS MM", "5B", ""},
    {"MusicStopFade MSF", "5C", "1"},
    {"SoundEffectPlay SEP WavePlayDirect WPD", "5D", "se"},
    {"SoundEffectPlayLoop SEPL WavePlayLoop WPL", "5E", "se"},
    {"SoundEffectPlayLoopStop SEPLS WaveStop WS", "5F", ""},
    {"SoundEffectPlayLoopABCD SEPLAD", "60", "1 se"},
    {"SoundEffectPlayLoopStopABCD SEPLSAD", "61", "1"},
    {"SoundEffectPlayLoopStopABCDALL SEPLSADALL", "7C", ""},
    {"SoundEffectPitch SEPITCH SETPITCH", "62", "1"},
    {"SoundEffectPitchDefault SEPITCHD SETPITCHD", "63", "1"},
    {"AnimeFullOn AnimeFullOff AnimeMepachiOn AnimeMepachiOff AnimeKutiOn AnimeKutiOff",
     "65 66 67 68 69 6A", ""},
    {"FontSize", "6B", "1"},
    {"FontChange", "6C", "f"},
    {"FontSetName", "6D", "f"},
    {"FontReset", "6E", ""},
    {"PlayCutMovie", "6F", "0 0 0 1 1 m"},
    {"PlayCutMovieLoop", "70", "0 0 0 1 1 m"},
    {"PlayMovieRateSet", "71", "0 10"},
    {"PlayMoviePause", "72", "0"},
    {"ReleaseMovie", "73", ""},
    {"Movie MV", "0E", "m"},
    {"AntiAliasSet", "76", "1"},
    {"MessageWindowSet", "77", "1"},
    {"SetMepachiTime SMTIME", "78", "1 2 3"},
    {"EventInit", "79", ""},
    {"EventSet", "7A", "1 2 3 4 5 6"},
    {"EventStart", "B6", ""},
    {"TextInit", "8C", "1 2"},
    {"TextOutSet", "8D", "1 2 3 4"},
    {"TextOut", "8E", "1 2 3 4 s1"},
    {"TextOutDefault TOD", "8F", "t"},
    {"TextDraw", "90", "1 2 3 4"},
    {"TextDrawDefault TDD", "91", ""},
    {"TextDrawFlag", "92", "f1 f2 3 4"},
    {"CgLoad", "93", "0 a"},
    {"CgDrawInit", "94", ""},
    {"CgInitRect", "95", "1 2 3 4"},
    {"CgDraw", "96", "1"},
    {"CgShow", "97", "1 2 3 4"},
    {"CgDrawKey", "98", "0 1 2 3 4 5 6"},
    {"CgDrawColorDodge CgDrawCD", "99", "0 1 2 3 4 5 6"},
    {"CgDrawBlendPattern CgDrawBP", "9A", "1 2 3 4 5 6 7 8 9"},
    {"VideoStart VS RecS", "02", "1"},
    {"VideoStartAnime VSA", "03", "1"},
    {"VideoEnd VE", "04", ""},
    {"RecE", "04", "1"},
};

// Adds compile helpers that start from a fresh Scenario, so that one test can run many sources
// without one affecting the next.
class ClassicCommands : public ScenarioFolder {
 protected:
  // A compile keeps its state (script mode, aliases, compile level, block labels) in the
  // Scenario: every case here starts from a new one.
  int compile_new(const std::string& source) {
    scenario_ = std::make_unique<Scenario>();
    // The host belongs to the fixture and outlives each Scenario, so every new one has to be
    // connected to it again.
    scenario_->set_host(&host_);
    return compile(source);
  }
  // With the existence checks off, so that operand names need no files.
  int compile_plain(const std::string& source) { return compile_new("CompileLevel 1\n" + source); }
};

// Checks the spec against the command table in both directions. Each spelling must be found and
// compile to its opcode, and at the end the set of spellings in the table must equal the set
// listed here, so an entry missing on either side fails.
TEST_F(ClassicCommands, EverySpellingCompilesToItsOpcode) {
  int rows = 0, spellings = 0;
  std::set<std::string> listed;
  for (const SpecRow& r : kSpec) {
    // An entry that continues a row belongs to the one before it: if, else and endif count as one
    // row but three spellings.
    if (!r.continues) ++rows;
    std::vector<std::string> sp = words(r.spellings);
    std::vector<std::string> ops = words(r.opcodes);
    // Either one opcode serves the whole row or there is one per spelling. Any other number would
    // make the index ops[i] below pick the wrong opcode or run past the end.
    ASSERT_TRUE(ops.empty() || ops.size() == 1 || ops.size() == sp.size()) << r.spellings;
    for (size_t i = 0; i < sp.size(); ++i) {
      ++spellings;
      listed.insert(sp[i]);
      const CommandRow* row = commands::find_classic(sp[i].c_str());
      ASSERT_NE(row, nullptr) << sp[i];
      // As written, in lower case and in upper case, a spelling must lead to the very same row
      // object, not just to an equal one.
      for (const std::string& form : {sp[i], lower(sp[i]), upper(sp[i])}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(commands::find_classic(form.c_str()), row);
        ASSERT_EQ(compile_plain(std::string(r.before) + " " + form + " " + r.operands), 1) << log_text();
        EXPECT_FALSE(has_log()) << log_text();
        Bytes c = code();
        // Guards the index that follows: a compile that wrote too little stops the test here
        // instead of reading past the vector.
        ASSERT_GT(c.size(), r.at);
        // A row without code of its own must leave the end marker where its opcode would have
        // stood. That shows it wrote nothing, for example at offset 12 for endif.
        u8 want = ops.empty() ? compiled::kEndMarker : from_hex(ops.size() == 1 ? ops[0] : ops[i])[0];
        EXPECT_EQ(c[r.at], want);
        // The walk decodes the code by operand shapes alone, without knowing the source. If a
        // shape and the bytes written disagree, the walk fails or its marks drift away from the
        // line map.
        Walk w = walk_code(c);
        EXPECT_TRUE(w.ok) << w.error;
        EXPECT_EQ(map_offsets(scenario_->compiled_line_map()), w.marks);
      }
    }
  }
  EXPECT_EQ(rows, 107);
  EXPECT_EQ(spellings, 198);

  // The table holds exactly these spellings.
  int count = 0;
  const CommandRow* table = commands::classic_rows(&count);
  std::set<std::string> in_table;
  for (int i = 0; i < count; ++i)
    for (const char* sp : table[i].spellings)
      if (sp) {
        // The insert reports false for a spelling that is already there, so a word claimed by two
        // rows, or twice by one, is caught.
        EXPECT_TRUE(in_table.insert(sp).second) << sp;
      }
  EXPECT_EQ(in_table, listed);
}

// Ties together two sources of operand shapes: the rows, which describe what the source holds, and
// code_operands, which describes what stands behind an opcode in the code. If they part, code is
// written in one form and decoded in another.
TEST(ClassicCommandShapes, OpcodeShapesAgreeAndCountTheEmittedBytes) {
  int count = 0;
  const CommandRow* table = commands::classic_rows(&count);
  for (int i = 0; i < count; ++i) {
    const CommandRow& r = table[i];
    if (r.opcode < 0) continue;
    // Every row that writes an opcode writes the shape the lookup gives for it.
    std::string shape;
    // Operands marked o and x are read from the source but take no bytes in the code, so they are
    // dropped before the comparison. The number behind RecE is such an operand, and so is a
    // comparison operator, which shows only in the choice of opcode.
    for (const char* p = r.operands; *p; ++p)
      if (*p != 'o' && *p != 'x') shape.push_back(*p);
    // Null means that no instruction begins with this byte. It has to be ruled out first, because
    // comparing a null pointer with a std::string is undefined.
    ASSERT_NE(commands::code_operands(static_cast<u8>(r.opcode)), nullptr) << r.spellings[0];
    EXPECT_EQ(commands::code_operands(static_cast<u8>(r.opcode)), shape) << r.spellings[0];
  }
  // The bytes that begin an instruction: 130 the classic rows write, the script-mode picture
  // forms 0x82 and 0x83, and two no keyword writes (the run-time alias 0x3F, the choice twin 0xB4).
  int known = 0;
  for (int op = 0; op < 256; ++op) known += commands::code_operands(static_cast<u8>(op)) != nullptr;
  EXPECT_EQ(known, 134);
  for (u8 op : {0x3F, 0xB4, 0x82, 0x83}) EXPECT_NE(commands::code_operands(op), nullptr);
  // Kind bytes never stand in opcode position.
  for (u8 op : {0x3D, 0x3E, 0x40, 0x41, 0x42, 0x43, 0x44}) EXPECT_EQ(commands::code_operands(op), nullptr);
  // A comparison family takes six opcodes in a row, and the operator picks the step from the
  // first: = adds 0, != adds 1 and < adds 2. The operands keep one shape across the family.
  for (int op = 0x24; op <= 0x29; ++op) EXPECT_STREQ(commands::code_operands(static_cast<u8>(op)), "cdL");
  for (int op = 0x2A; op <= 0x2F; ++op) EXPECT_STREQ(commands::code_operands(static_cast<u8>(op)), "cdL");
  for (int op = 0x37; op <= 0x3C; ++op) EXPECT_STREQ(commands::code_operands(static_cast<u8>(op)), "ppL");
  EXPECT_STREQ(commands::code_operands(0x04), "");  // RecE's number is not in the code
  EXPECT_STREQ(commands::code_operands(0xE6), "sttd");
}

struct LengthCase {
  const char* name;
  u8 opcode;
  const char* operands;  // hex of the bytes behind the opcode
  // The number of bytes the operands take, without the opcode, or -1 when the bytes are cut short
  // or the opcode begins no instruction.
  i32 length;
};

// Operand length can depend on the bytes themselves. A value is a kind byte followed by two bytes
// for 3D or 3E and four for 40, so the value_flag case gives 3 + 3 + 5 + 5 = 16. A flag operand
// takes three bytes whatever its kind byte says, as flag_always_three shows. Choices take one
// count byte and four bytes each: two choices give 9, while a count of 3 needs 13 and is refused
// when 9 are there.
TEST(ClassicCommandShapes, OperandBytesReadKindsAndCounts) {
  const LengthCase cases[] = {
      {"no_operands", 0x0D, "", 0},
      {"u16", 0x64, "F401", 2},
      {"u16_cut", 0x64, "F4", -1},
      {"value_flag", 0x97, "3D0100 3E0200 4001000000 4002000000", 16},
      {"value_immediate_cut", 0x97, "3D0100 3E0200 40010000", -1},
      {"flag_always_three", 0x7B, "400100", 3},
      {"string_variable_form", 0x8E, "01000000 02000000 03000000 04000000 430500", 19},
      {"string_text_form", 0x8E, "01000000 02000000 03000000 04000000 4400000000", 21},
      {"choice_count", 0xC8, "02 00000000 01000000", 9},
      {"choice_count_past_end", 0xC8, "03 00000000 01000000", -1},
      {"choice_count_missing", 0xC8, "", -1},
      {"message_voice_name", 0xE6, "00000000 01000000 02000000 00000000", 16},
      {"no_instruction", 0x59, "", -1},
      {"kind_byte_in_opcode_place", 0x3D, "0100", -1},
  };
  for (const LengthCase& c : cases) {
    Bytes b = from_hex(c.operands);
    // The size passed in is the limit of what may be read. With no bytes at all, an opcode without
    // operands gives 0, but one that needs a count gives -1.
    EXPECT_EQ(commands::operand_bytes(c.opcode, b.data(), static_cast<u32>(b.size())), c.length) << c.name;
  }
}

struct Golden {
  const char* name;
  const char* source;  // UTF-8, converted to CP932; compiled at compile level 1
  const char* code;    // hex of the code from offset 12, end marker included
  // The texts in the order of their numbers in the code, where a text operand is a four-byte index
  // into this list.
  std::vector<const char*> texts;
  // Pairs of image offset and line index. An offset is one past the byte it marks, so an opcode at
  // 12 is recorded as 13. Index 0 is the first line of the source above, because the CompileLevel
  // line put in front of it has index -1.
  std::vector<std::pair<u32, i32>> map;  // empty: the records only sit where the code says
};

// Numbers are little-endian and cut to their field: 300 is 0x12C and leaves 2C in one byte, and
// 70000 is 0x11170 and leaves 70 11 in two. A text used twice keeps its first index, as face does.
// Jump targets are offsets in the whole image, header included: in the target case two jumps of 5
// bytes follow the 12-byte header, so label x is at 22, or 0x16. In the last case CgMid takes 10
// bytes, which moves the next record from 13 to 23.
const Golden kGoldens[] = {
    {"u8_takes_the_low_bits", "MusicPlay 300", "5A 2C 01", {}, {{13, 0}, {15, 0}}},
    {"u16_takes_the_low_bits", "AutoSave 70000 MSF -1", "15 7011 5C FFFF 01", {}, {}},
    {"u32", "SoundEffectPitch 44100 SEPITCHD -2", "62 44AC0000 63 FEFFFFFF 01", {}, {}},
    {"text_image", "CgMidAuto 2 ch CMA 3 ch", "49 02 00000000 49 03 00000000 01", {"ch"}, {}},
    {"text_sound", "SEPLAD 3 se WPL se", "60 0300 00000000 5E 00000000 01", {"se"}, {}},
    {"plain_text_reused", "FontChange face FontSetName face EFELA snow",
     "6C 00000000 6D 00000000 58 01000000 01", {"face", "snow"}, {}},
    {"value_flags_and_numbers", "CgShow f1 g2 30 -4",
     "97 3D 0100 3E 0200 40 1E000000 40 FCFFFFFF 01", {},
     {{13, 0}, {14, 0}, {17, 0}, {20, 0}, {25, 0}, {30, 0}}},
    {"value_after_u32", "CgDrawKey 3 F1 G2 0 0 8 9",
     "98 03000000 3D 0100 3E 0200 40 00000000 40 00000000 40 08000000 40 09000000 01", {}, {}},
    {"flag_value", "F2FRand f1 5 g700 TimeGet G7",
     "36 3D 0100 05000000 3E BC02 7B 3E 0700 01", {}, {}},
    {"flag_through_alias", "Alias luck f9 SkipGet luck CtrlGet LUCK", "9E 3D 0900 9F 3D 0900 01", {}, {}},
    {"compare_flag_cg_and_recollection", "FlagCheckGosub c5 = 1 L FlagCheckG v7 != 0 L $ L",
     "2A 41 0500 01000000 24000000 2B 42 0700 00000000 24000000 01", {}, {}},
    {"pair_flag", "F2FCheck G1 < f2 L $ L", "39 3E 0100 3D 0200 17000000 01", {}, {}},
    {"string_variable_or_text", "Alias who s4 TextOut 1 2 3 4 who TextOut 1 2 3 4 hello",
     "8E 01000000 02000000 03000000 04000000 43 0400 "
     "8E 01000000 02000000 03000000 04000000 44 00000000 01",
     {"hello"}, {}},
    {"string_variables", "S2SC s1 S2 SaveGetMemo s3 7 SaveGetDate S120 99",
     "20 0100 0200 9D 0300 07000000 9B 7800 63000000 01", {}, {}},
    {"target", "gs x g x $ x", "0C 16000000 0B 16000000 01", {}, {}},
    {"fixed_sepia", "ColorModeSepia", "57 03000000 00 00 00 01", {}, {{13, 0}, {21, 0}}},
    {"fixed_mono_none", "CModeMono CModeNone", "57 04000000 000000 57 00000000 000000 01", {}, {}},
    {"fixed_light_dark", "ColorModeLight 10 20 30 CModeDark 1 2 300",
     "57 02000000 0A 14 1E 57 01000000 01 02 2C 01", {}, {}},
    {"color_mode_plain", "ColorMode 5 1 2 3", "57 05000000 01 02 03 01", {}, {}},
    {"full_mid_clear", "CFMC bg",
     "4C 00 4C 01 4C 02 4C 03 4C 04 4C 05 4C 06 4C 07 4C 08 4C 09 46 00000000 01", {"bg"},
     {{13, 0}, {15, 0}, {17, 0}, {19, 0}, {21, 0}, {23, 0}, {25, 0}, {27, 0}, {29, 0}, {31, 0},
      {33, 0}, {38, 0}}},
    {"mid_clear_all", "CgMidClearAll", "4C 00 4C 01 4C 02 4C 03 4C 04 4C 05 4C 06 4C 07 4C 08 4C 09 01",
     {}, {}},
    {"record_end_discards", "RecE 7 VE", "04 04 01", {}, {{13, 0}, {14, 0}, {15, 0}}},
    {"effect_scroll_as_written", "EFSCR 2 sc", "52 02 00000000 01", {"sc"}, {}},
    {"macro_entry", "MEnt", "A0 01", {}, {}},
    {"save_status", "SS title memo", "14 00000000 01000000 01", {"title", "memo"}, {}},
    {"color_fill", "CFill 1 2 3 500 20", "56 01 02 03 F401 1400 01", {}, {}},
    {"cut_movie_loop", "PlayCutMovieLoop 1 2 3 4 5 m", "70 0100 0200 0300 0400 0500 00000000 01", {"m"}, {}},
    {"blend_pattern", "CgDrawBP 1 2 3 4 5 6 7 8 9",
     "9A 01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000 01", {}, {}},
    {"lines_of_a_spread_command", "CgMid\n1\n2\nch\nKeyWait", "48 01 02000000 00000000 B8 01", {"ch"},
     {{13, 0}, {23, 4}, {24, 4}}},
};

// GoogleTest finds this overload by argument-dependent lookup. Without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class CommandGolden : public ClassicCommands, public ::testing::WithParamInterface<Golden> {};

// Checks one golden in three steps: the code bytes, the texts read back from the complete image,
// and the line map. The golden bytes alone would not show whether the operand shapes and the map
// describe the same code, so the map is also compared with an independent walk.
TEST_P(CommandGolden, ExactImageAndLineMap) {
  const Golden& g = GetParam();
  ASSERT_EQ(compile_plain(sj(g.source)), 1) << log_text();
  EXPECT_FALSE(has_log()) << log_text();
  Bytes c = code();
  EXPECT_EQ(c, from_hex(g.code));

  compiled::ParsedImage parsed;
  Bytes im = image();
  ASSERT_EQ(compiled::parse_image(im.data(), static_cast<u32>(im.size()), &parsed), status::kOk);
  std::vector<std::string> want;
  // The compiler was given CP932, so it stores its texts in that encoding and the expected ones
  // are converted the same way.
  for (const char* t : g.texts) want.push_back(sj(t));
  EXPECT_EQ(parsed.texts, want);

  Bytes map = scenario_->compiled_line_map();
  Walk w = walk_code(c);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_EQ(map_offsets(map), w.marks);
  // The offsets were already compared with the walk for every case; line indexes are compared only
  // where the golden lists them.
  if (!g.map.empty()) expect_line_map(map, g.map);
}

// The case name becomes part of the test name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, CommandGolden, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole image and line-map file of a row that writes several instructions from one keyword.
TEST_F(ClassicCommands, FullMidClearImageAndLineMapFileAreExact) {
  // Everything stands on the first line of the source here, so the records hold FFFFFFFF, which is
  // -1, where the goldens have 0. The ten clears take two bytes each from offset 12, which gives
  // the records 0D, 0F and so on up to 1F, followed by 21 for the picture and 26 for the end
  // marker.
  ASSERT_EQ(compile_new("CompileLevel 1 CFMC bg"), 1) << log_text();
  EXPECT_EQ(read_file(root_ / "modebug.bin"),
            from_hex("0D000000 FFFFFFFF 0F000000 FFFFFFFF 11000000 FFFFFFFF 13000000 FFFFFFFF "
                     "15000000 FFFFFFFF 17000000 FFFFFFFF 19000000 FFFFFFFF 1B000000 FFFFFFFF "
                     "1D000000 FFFFFFFF 1F000000 FFFFFFFF 21000000 FFFFFFFF 26000000 FFFFFFFF"));
  // The header's first number, 0x26, is where the code ends: 12 header bytes, 20 for the clears, 5
  // for the picture and 1 for the end marker make 38. The second, 0x27, is where the text bg
  // begins.
  EXPECT_EQ(image(), from_hex("26000000 27000000 00000000 "
                              "4C00 4C01 4C02 4C03 4C04 4C05 4C06 4C07 4C08 4C09 46 00000000 01 "
                              "00 626700 00"));
}

struct MatchCase {
  const char* token;  // and its operands
  const char* code;
};

// A token has to match a spelling from its first to its last character. Several spellings begin
// with another one, such as EffectEnvStopNoCreate and EffectEnvStop, and a lookup by prefix would
// give 54 where 55 is due.
TEST_F(ClassicCommands, WholeTokensMatchWithoutRegardToCase) {
  const MatchCase cases[] = {
      {"cgmidclearall", "4C00 4C01 4C02 4C03 4C04 4C05 4C06 4C07 4C08 4C09 01"},
      {"CGMIDCLEAR 3", "4C 03 01"},
      {"cgMid 1 2 c", "48 01 02000000 00000000 01"},
      {"EFFECTENVSTOPNOCREATE", "55 01"},
      {"effectenvstop", "54 01"},
      {"SoundEffectPlayLoopStopABCDall", "7C 01"},
      {"soundeffectplayloopstopabcd 2", "61 0200 01"},
      {"TIMEGETTIME f1 timeget f2", "7B 3D0100 7B 3D0200 01"},
      {"mm Ms", "5B 5B 01"},
      {"G x GS x $ x", "0B 16000000 0C 16000000 01"},
      {"cmodesepia", "57 03000000 000000 01"},
      // A prefix or an extension of a spelling is no keyword: a message line.
      {"CgMidC", "E9 00000000 00000000 01"},
      {"CgMidClearAlll", "E9 00000000 00000000 01"},
      {"Gotox", "E9 00000000 00000000 01"},
      {"ColorModeSepiaX", "E9 00000000 00000000 01"},
  };
  for (const MatchCase& c : cases) {
    ASSERT_EQ(compile_plain(c.token), 1) << c.token << "\n" << log_text();
    EXPECT_EQ(code(), from_hex(c.code)) << c.token;
  }
}

TEST_F(ClassicCommands, AnyOtherTokenIsAMessageLine) {
  // Two-byte characters never fold: a full-width spelling is text.
  ASSERT_EQ(compile_plain(sj("ＧＯＴＯ") + " Gotox " + sj("太郎「Sleep」")), 1) << log_text();
  // The last number of each message counts the messages from 0, and the ones before it are text
  // indexes. The third message has two texts, name and speech, so it uses indexes 2 and 3 but is
  // still message 2. Sleep is part of a longer token there and does not become a command.
  EXPECT_EQ(code(), from_hex("E9 00000000 00000000 E9 01000000 01000000 E7 02000000 03000000 02000000 01"));
  EXPECT_EQ(scenario_->compiler().texts(),
            (std::vector<std::string>{sj("ＧＯＴＯ"), "Gotox", sj("太郎"), sj("「Sleep」")}));
}

TEST_F(ClassicCommands, RowsThatWriteNoCode) {
  ASSERT_EQ(compile("CompileLevel 2 Alias hero f3 Label top $ next FlagSet HERO 1 OrsoloScript"), 1)
      << log_text();
  // Only FlagSet leaves code. HERO is resolved through the alias to f3, so the flag is written as
  // 3D 0300.
  EXPECT_EQ(code(), from_hex("1E 3D 0300 01000000 01"));
  EXPECT_EQ(scenario_->compile_level(), 2);
  EXPECT_EQ(scenario_->script_mode(), 1);
  EXPECT_STREQ(scenario_->resolve_alias("HERO"), "f3");
  EXPECT_EQ(scenario_->compiler().label_names(), (std::vector<std::string>{"top", "next"}));
  // Both labels have offset 12 because nothing was written ahead of them. The $ is a second
  // spelling of Label.
  EXPECT_EQ(scenario_->compiler().label_offsets(), (std::vector<u32>{12, 12}));
}

// A missing picture or sound is logged with its line, yet the compile succeeds. The two names that
// have files leave no entry, and neither does the name given to CgLoad, although it has no file.
TEST_F(ClassicCommands, CompileLevelTwoChecksImagesAndSoundsOfTheRows) {
  write_file(root_ / "cg" / "here.kzx", std::string());
  write_file(root_ / "voice" / "here_se.wav", std::string());
  ASSERT_EQ(compile("CompileLevel 2\nCFMC here\nCMA 1 gone\nSEPLAD 1 here_se\nEFSCR 1 gone2\nWPD lost\n"
                    "CgLoad 1 plain"),
            1);
  EXPECT_EQ(log_text(), expected_log({sj("画像ファイル「gone」は存在しません。(Line:3)"),
                                      sj("画像ファイル「gone2」は存在しません。(Line:5)"),
                                      sj("wavファイル「lost」は存在しません。(Line:6)")}));
}

struct RefusedCase {
  const char* name;
  const char* source;
  const char* line;  // UTF-8
};

// Two kinds of refusal: the source ends before an operand is complete, or a token stands where a
// flag or a string variable is required. Both make compile return 0 with a single error line in
// the log.
TEST_F(ClassicCommands, OperandsThatCannotBeReadFailTheCompile) {
  const char* need_flag =
      "」を検索してください。　--- フラグを指定する所に、フラグ以外が使用されている可能性があります。 ---(Line:1)";
  const std::string strvar = "」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。 ---(Line:1)";
  const RefusedCase cases[] = {
      {"end_of_text_u32", "CgMid 1 2", "「CgMid」命令の引数が足りません。(Line:1)"},
      {"end_of_text_fixed_colour", "ColorModeLight 1 2", "「ColorModeLight」命令の引数が足りません。(Line:1)"},
      {"end_of_text_full_mid_clear", "cfmc", "「cfmc」命令の引数が足りません。(Line:1)"},
      {"end_of_text_discard", "\nRecE", "「RecE」命令の引数が足りません。(Line:2)"},
      {"end_of_text_operator", "FlagCheckG f1", "「FlagCheckG」命令の引数が足りません。(Line:1)"},
      {"end_of_text_choices", "SP a b", "「SP」命令の引数が足りません。(Line:1)"},
  };
  for (const RefusedCase& c : cases) {
    EXPECT_EQ(compile_new(c.source), 0) << c.name;
    EXPECT_EQ(log_text(), expected_log({sj(c.line)}, false)) << c.name;
    // No compile in this test succeeds, so the file cannot be left over from an earlier case. If
    // it is there, the failed compile wrote it.
    EXPECT_FALSE(fs::exists(root_ / "rusk_sce.dat")) << c.name;
  }
  // Here the operand is present but of the wrong sort. The log names the offending token rather
  // than the command, for example 7 in F2FAdd f1 7, where the second operand must be a flag too.
  const std::pair<const char*, std::string> bad[] = {
      {"S2SC s1 x2", sj("「x2") + sj(strvar)},
      {"SaveGetTitle 4 0", sj("「4") + sj(strvar)},
      {"F2FAdd f1 7", sj("「7") + sj(need_flag)},
      {"TimeGet 5", sj("「5") + sj(need_flag)},
      {"FlagRand 3 1 2", sj("「3") + sj(need_flag)},
      {"FlagCheckGosub 5 = 1 L $ L", sj("「5") + sj(need_flag)},
  };
  for (const auto& [source, line] : bad) {
    EXPECT_EQ(compile_new(source), 0) << source;
    EXPECT_EQ(log_text(), expected_log({line}, false)) << source;
  }
}

// A scenario of every classic command at the default compile level, with exactly the pictures
// and sounds it names on disk: nothing is missing and nothing is unused, so a text written with
// the wrong kind (image, sound, plain) would show in the log.
TEST_F(ClassicCommands, ScenarioOfEveryCommand) {
  // Empty files are enough, because compiling depends on whether a picture or sound exists and not
  // on what it holds.
  for (const char* name : {"bg_room", "bg_street", "ch_girl", "ch_boy", "pef_rule", "pef_scroll"})
    write_file(root_ / "cg" / (std::string(name) + ".kzx"), std::string());
  for (const char* name : {"se_door", "se_rain", "se_wind", "w0001001", "w0001002"})
    write_file(root_ / "voice" / (std::string(name) + ".wav"), std::string());
  Bytes src = read_file(fs::path(TEST_FIXTURE_DIR) / "classic_commands" / "every_command.txt");
  ASSERT_FALSE(src.empty());
  ASSERT_EQ(compile(std::string(src.begin(), src.end())), 1) << log_text();
  EXPECT_FALSE(has_log()) << log_text();
  // The host collects message boxes, so an empty list shows that the compile raised none.
  EXPECT_TRUE(host_.boxes.empty());

  Bytes c = code();
  Walk w = walk_code(c);
  ASSERT_TRUE(w.ok) << w.error;
  // One line-map record for every opcode, kind byte and choice count, at those very offsets.
  EXPECT_EQ(map_offsets(read_file(root_ / "modebug.bin")), w.marks);

  // Every keyword row is there: each opcode of the table appears, and the four message lines.
  std::set<u8> seen(w.opcodes.begin(), w.opcodes.end());
  int count = 0;
  const CommandRow* table = commands::classic_rows(&count);
  // Rows with an operator operand are left out, because the operator moves the opcode away from
  // the one in the row and the scenario need not use that exact one.
  for (int i = 0; i < count; ++i)
    if (table[i].opcode >= 0 && !std::strchr(table[i].operands, 'o')) {
      EXPECT_TRUE(seen.count(static_cast<u8>(table[i].opcode))) << table[i].spellings[0];
    }
  // The opcodes the loop above does not vouch for: the four message forms and some comparisons,
  // written as the first opcode of their family plus the step for the operator. 0x24 + 1, for
  // instance, is also what an if with = writes. The failure text casts op to int because a u8
  // would be printed as a character.
  for (u8 op : {0xE6, 0xE7, 0xE8, 0xE9, 0x24 + 5, 0x2A + 3, 0x37, 0x24 + 1})
    EXPECT_TRUE(seen.count(op)) << int(op);
  EXPECT_EQ(scenario_->script_mode(), 1);
}

}  // namespace
}  // namespace scetest
