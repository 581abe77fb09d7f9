#include "scenario/command_table.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "scenario/compile_texts.h"
#include "scenario/scenario.h"

namespace {

constexpr u8 kOpCgFull = 0x46;
constexpr u8 kOpCgMidClear = 0x4C;
constexpr u8 kOpCgMidMove = 0x4A;
constexpr int kCharacterSlotsCleared = 10;  // CgMidClearAll and CgFullMidClear clear slots 0 to 9
constexpr int kScriptBackgroundSlots = 5;   // the script set's CgBg clears slots 0 to 4
// FlagAdd 0x19 .. FlagSet 0x1E and their flag-to-flag forms F2FAdd 0x30 .. F2FSet 0x35.
constexpr int kFlagToFlagShift = 0x30 - 0x19;
// FlagCheck 0x24 .. 0x29 and their flag-to-flag forms F2FCheck 0x37 .. 0x3C, condition by condition.
constexpr int kCheckFlagToFlagShift = 0x37 - 0x24;

int w_orsolo(Scenario& s, const CommandRow&) { return s.compile_orsolo_script(); }
int w_compile_level(Scenario& s, const CommandRow&) { return s.compile_compile_level(); }
int w_alias(Scenario& s, const CommandRow&) { return s.compile_alias(); }
int w_label(Scenario& s, const CommandRow&) { return s.compile_label(); }
int w_if(Scenario& s, const CommandRow&) { return s.compile_if(); }
int w_else(Scenario& s, const CommandRow&) { return s.compile_else(); }
int w_endif(Scenario& s, const CommandRow&) { return s.compile_endif(); }
int w_select(Scenario& s, const CommandRow&) { return s.compile_select(); }
int w_case(Scenario& s, const CommandRow&) { return s.compile_case(); }
int w_break(Scenario& s, const CommandRow&) { return s.compile_break(false); }
int w_continue(Scenario& s, const CommandRow&) { return s.compile_break(true); }
int w_endselect(Scenario& s, const CommandRow&) { return s.compile_endselect(); }
int w_effect(Scenario& s, const CommandRow&) { return s.compile_effect(); }
int w_movie(Scenario& s, const CommandRow&) { return s.compile_movie(); }

void clear_character_slots(Scenario& s, int slots = kCharacterSlotsCleared) {
  for (int slot = 0; slot < slots; ++slot) {
    s.emit_opcode(kOpCgMidClear);
    s.put_u8(static_cast<u8>(slot));
  }
}

int w_clear_all(Scenario& s, const CommandRow&) {
  clear_character_slots(s);
  return 1;
}

// The slots are cleared first, then the background is read and set, as one command.
int w_full_mid_clear(Scenario& s, const CommandRow&) {
  clear_character_slots(s);
  s.emit_opcode(kOpCgFull);
  std::string name;
  if (!s.operand_token(&name)) return 0;
  return s.add_text(name, 1);
}

// The fixed forms of ColorMode: the mode is part of the keyword; the light and dark forms read
// their colour, the others write black.
template <u32 Mode, bool ReadsColour>
int w_color_mode(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  s.put_u32(Mode);
  for (int i = 0; i < 3; ++i) {
    if (!ReadsColour) {
      s.put_u8(0);
      continue;
    }
    std::string t;
    if (!s.operand_token(&t)) return 0;
    s.put_number(t, 1);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Writers of the script-mode rows. Their operands are read in source order and written in code
// order; a failure marks the compile failed (the caller never hands such a token on). As in the
// classic rows, a fixed opcode is written before the operands are read, so that its line-map
// record names the keyword's line; an opcode chosen by an operand follows the reading.

// Reads n operand tokens; 0 (the compile failed) when the source ends first.
template <size_t N>
int read_operands(Scenario& s, std::string (&t)[N]) {
  for (std::string& one : t)
    if (!s.operand_token(&one)) return 0;
  return 1;
}

// CgBg image: the five character slots of the script set are cleared, then the background set.
int w_cg_bg(Scenario& s, const CommandRow&) {
  clear_character_slots(s, kScriptBackgroundSlots);
  s.emit_opcode(kOpCgFull);
  std::string name;
  if (!s.operand_token(&name)) return 0;
  return s.add_text(name, 1);
}

// CgMidAuto image slot: slot, image.
int w_mid_auto(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t[2];
  if (!read_operands(s, t)) return 0;
  s.put_number(t[1], 1);
  return s.add_text(t[0], 1);
}

// CgMid image slot x y: slot, x, y, image.
int w_mid(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t[4];
  if (!read_operands(s, t)) return 0;
  s.put_number(t[1], 1);
  s.put_number(t[2], 4);
  s.put_number(t[3], 4);
  return s.add_text(t[0], 1);
}

// ReturnTitle: Program kind 0, the way back to the title (kind 1 would restart the scenario).
int w_return_title(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  s.put_u32(0);
  s.put_u32(0);
  return 1;
}

// Wait n: as Sleep, without the number line.
int w_wait(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t;
  if (!s.operand_token(&t)) return 0;
  s.put_number(t, 2, false);
  return 1;
}

// FlagStand, FlagInc, FlagDec, FlagClear: the row's flag instruction with a fixed value.
template <u32 Value>
int w_flag_fixed(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t;
  if (!s.operand_token(&t)) return 0;
  if (!s.put_operand(t, 1, false)) return 0;
  s.put_u32(Value);
  return 1;
}

// FlagSet, FlagAdd, FlagSub A B: the flag-to-flag form when B is a flag.
int w_flag_pair(Scenario& s, const CommandRow& row) {
  std::string t[2];
  if (!read_operands(s, t)) return 0;
  bool flag_b = Scenario::is_flag_operand(s.resolve_alias(t[1].c_str()), 0) != 0;
  s.emit_opcode(static_cast<u8>(row.opcode + (flag_b ? kFlagToFlagShift : 0)));
  if (!s.put_operand(t[0], 1, false)) return 0;
  return s.put_operand(t[1], 0);
}

// JP, JPZ, JZ, JNZ, JMI, JMZ A B label: jump when the row's condition holds; the flag-to-flag
// form, which reads local and system flags only, when B is a flag.
int w_jump(Scenario& s, const CommandRow& row) {
  std::string t[3];
  if (!read_operands(s, t)) return 0;
  bool flag_b = Scenario::is_flag_operand(s.resolve_alias(t[1].c_str()), 0) != 0;
  s.emit_opcode(static_cast<u8>(row.opcode + (flag_b ? kCheckFlagToFlagShift : 0)));
  if (!s.put_operand(t[0], 1, !flag_b) || !s.put_operand(t[1], 0)) return 0;
  return s.add_jump_ref(t[2]);
}

int w_if_script(Scenario& s, const CommandRow&) { return s.compile_if_script(); }
int w_select_script(Scenario& s, const CommandRow&) { return s.compile_select_script(); }
int w_effect_script(Scenario& s, const CommandRow&) { return s.compile_effect_script(); }

// ColorFill r g b: the fill of the classic form, at once and without a transition.
int w_color_fill(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t[3];
  if (!read_operands(s, t)) return 0;
  for (const std::string& c : t) s.put_number(c, 1);
  s.put_u16(0);
  s.put_u16(0);
  return 1;
}

// CgMidCenter slot x: the character of the slot moves to x (CgMidMove). Followed by anything
// but a number, "CMC slot" is the classic CgMidClear of the slot, which it shadows; the token
// behind stays for the next command.
int w_mid_center(Scenario& s, const CommandRow& row) {
  std::string slot, x;
  if (!s.operand_token(&slot)) return 0;
  ScriptTextReader& src = s.source();
  u32 back = src.tell();
  int back_line = src.line();
  Scenario::TokenRead st = s.next_token(&x);
  if (st == Scenario::TokenRead::kOverflow) return 0;
  if (st != Scenario::TokenRead::kToken || !Scenario::is_number_token(x)) {
    src.seek(back);
    src.set_line(back_line);
    s.emit_opcode(kOpCgMidClear);
    s.put_number(slot, 1);
    return 1;
  }
  s.emit_opcode(static_cast<u8>(row.opcode));
  s.put_number(slot, 1);
  s.put_number(x, 4);
  return 1;
}

// SaveStatus title: the memo is one full-width blank.
int w_save_status(Scenario& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string title;
  if (!s.operand_token(&title)) return 0;
  if (!s.add_text(title, 0)) return 0;
  return s.add_text(sce_text::kFullWidthBlank, 0);
}

// Flag is refused with its explanation, and the program ends after the compile.
int w_flag_keyword(Scenario& s, const CommandRow&) {
  s.compile_log(sce_text::kFlagKeyword);
  s.fail_compile_and_exit();
  return 0;
}

// Commands the script set names but does not compile: the note, and the classic set takes the
// token (FlagMul, FlagDiv and FlagExc compile there; the other spellings become message lines).
template <const char* Note>
int w_not_in_script_set(Scenario& s, const CommandRow&) {
  s.compile_log(Note);
  return 0;
}

// Table order is the matching order; no spelling appears twice, so it decides nothing among
// these rows. A row of several spellings lists the long form first.
const CommandRow kClassic[] = {
    {{"OrsoloScript"}, -1, "", w_orsolo},
    {{"CompileLevel"}, -1, "", w_compile_level},
    {{"Alias"}, -1, "", w_alias},
    {{"Label", "$"}, -1, "", w_label},
    {{"Goto", "g"}, 0x0B, "L", nullptr},
    {{"Gosub", "gs"}, 0x0C, "L", nullptr},
    {{"Return"}, 0x0D, "", nullptr},
    {{"SkipStop"}, 0x0E, "", nullptr},
    {{"Program"}, 0xF0, "dd", nullptr},
    {{"if"}, -1, "", w_if},
    {{"else"}, -1, "", w_else},
    {{"endif"}, -1, "", w_endif},
    {{"Select"}, -1, "", w_select},
    {{"case"}, -1, "", w_case},
    {{"break"}, -1, "", w_break},
    {{"continue"}, -1, "", w_continue},
    {{"endselect"}, -1, "", w_endselect},
    {{"SelectPrint", "SP"}, 0xC8, "C", nullptr},
    {{"SelectDefault", "SD"}, 0xC9, "b", nullptr},
    {{"KeyWait"}, 0xB8, "", nullptr},
    {{"KeyWaitMovie"}, 0xB7, "", nullptr},
    {{"Sleep"}, 0x64, "w", nullptr},
    {{"Trainer"}, 0xB5, "", nullptr},
    {{"MacroEntry", "MEnt"}, 0xA0, "", nullptr},
    {{"SaveStatus", "SS"}, 0x14, "tt", nullptr},
    {{"AutoSave", "AS"}, 0x15, "w", nullptr},
    {{"FlagAdd"}, 0x19, "fd", nullptr},
    {{"FlagSub"}, 0x1A, "fd", nullptr},
    {{"FlagMul"}, 0x1B, "fd", nullptr},
    {{"FlagDiv"}, 0x1C, "fd", nullptr},
    {{"FlagExc"}, 0x1D, "fd", nullptr},
    {{"FlagSet"}, 0x1E, "fd", nullptr},
    {{"FlagRand"}, 0x22, "fdd", nullptr},
    {{"FlagCg"}, 0x23, "b", nullptr},
    {{"FlagCheck"}, 0x24, "codL", nullptr},
    {{"FlagCheckGosub", "FlagCheckG"}, 0x2A, "codL", nullptr},
    // The flag-to-flag instructions read both operands as flags at run time.
    {{"F2FAdd"}, 0x30, "ff", nullptr},
    {{"F2FSub"}, 0x31, "ff", nullptr},
    {{"F2FMul"}, 0x32, "ff", nullptr},
    {{"F2FDiv"}, 0x33, "ff", nullptr},
    {{"F2FExc"}, 0x34, "ff", nullptr},
    {{"F2FSet"}, 0x35, "ff", nullptr},
    {{"F2FRand"}, 0x36, "fdf", nullptr},
    {{"F2FCheck"}, 0x37, "popL", nullptr},
    {{"StringSet"}, 0x1F, "Vt", nullptr},
    {{"S2SConnect", "S2SC"}, 0x20, "VV", nullptr},
    {{"S2TextConnect", "S2TC"}, 0x21, "Vt", nullptr},
    {{"TimeGet", "timeGetTime"}, 0x7B, "f", nullptr},
    {{"SaveGetDate"}, 0x9B, "Vd", nullptr},
    {{"SaveGetTitle"}, 0x9C, "Vd", nullptr},
    {{"SaveGetMemo"}, 0x9D, "Vd", nullptr},
    {{"SkipGet"}, 0x9E, "f", nullptr},
    {{"CtrlGet"}, 0x9F, "f", nullptr},
    {{"CgFull", "CF"}, 0x46, "i", nullptr},
    {{"CgFullMidClear", "CFMC"}, -1, "i", w_full_mid_clear},
    {{"CgFullClear", "CFC"}, 0x47, "", nullptr},
    {{"CgMid", "CM"}, 0x48, "bdi", nullptr},
    {{"CgMidAuto", "CMA"}, 0x49, "bi", nullptr},
    {{"CgMidMove", "CMM"}, 0x4A, "bd", nullptr},
    {{"CgMidXY", "CMXY"}, 0x4B, "bdd", nullptr},
    {{"CgMidClear", "CMC"}, 0x4C, "b", nullptr},
    {{"CgMidClearAll", "CMCA"}, -1, "", w_clear_all},
    {{"Effect", "EF"}, 0x4D, "b", w_effect},
    {{"CModeFlash"}, 0x4E, "ddddddd", nullptr},
    {{"EffectFlash", "EFF"}, 0x4F, "w", nullptr},
    {{"EffectShake", "EFS"}, 0x50, "wwww", nullptr},
    {{"EffectPattern", "EFP"}, 0x51, "i", nullptr},
    {{"EffectScroll", "EFSCR"}, 0x52, "bi", nullptr},
    {{"EffectEnv", "EFE"}, 0x53, "b", nullptr},
    {{"EffectEnvStop", "EFES"}, 0x54, "", nullptr},
    {{"EffectEnvStopNoCreate", "EFESNC"}, 0x55, "", nullptr},
    {{"ColorFill", "CFill"}, 0x56, "bbbww", nullptr},
    {{"ColorMode", "CMode"}, 0x57, "dbbb", nullptr},
    {{"ColorModeLight", "CModeLight"}, 0x57, "dbbb", w_color_mode<2, true>},
    {{"ColorModeDark", "CModeDark"}, 0x57, "dbbb", w_color_mode<1, true>},
    {{"ColorModeSepia", "CModeSepia"}, 0x57, "dbbb", w_color_mode<3, false>},
    {{"ColorModeMono", "CModeMono"}, 0x57, "dbbb", w_color_mode<4, false>},
    {{"ColorModeNone", "CModeNone"}, 0x57, "dbbb", w_color_mode<0, false>},
    {{"EffectEnvLoadAlpha", "EFELA"}, 0x58, "t", nullptr},
    {{"MusicPlay", "MP"}, 0x5A, "b", nullptr},
    {{"MusicStop", "MS", "MM"}, 0x5B, "", nullptr},
    {{"MusicStopFade", "MSF"}, 0x5C, "w", nullptr},
    {{"SoundEffectPlay", "SEP", "WavePlayDirect", "WPD"}, 0x5D, "s", nullptr},
    {{"SoundEffectPlayLoop", "SEPL", "WavePlayLoop", "WPL"}, 0x5E, "s", nullptr},
    {{"SoundEffectPlayLoopStop", "SEPLS", "WaveStop", "WS"}, 0x5F, "", nullptr},
    {{"SoundEffectPlayLoopABCD", "SEPLAD"}, 0x60, "ws", nullptr},
    {{"SoundEffectPlayLoopStopABCD", "SEPLSAD"}, 0x61, "w", nullptr},
    {{"SoundEffectPlayLoopStopABCDALL", "SEPLSADALL"}, 0x7C, "", nullptr},
    {{"SoundEffectPitch", "SEPITCH", "SETPITCH"}, 0x62, "d", nullptr},
    {{"SoundEffectPitchDefault", "SEPITCHD", "SETPITCHD"}, 0x63, "d", nullptr},
    {{"AnimeFullOn"}, 0x65, "", nullptr},
    {{"AnimeFullOff"}, 0x66, "", nullptr},
    {{"AnimeMepachiOn"}, 0x67, "", nullptr},
    {{"AnimeMepachiOff"}, 0x68, "", nullptr},
    {{"AnimeKutiOn"}, 0x69, "", nullptr},
    {{"AnimeKutiOff"}, 0x6A, "", nullptr},
    {{"FontSize"}, 0x6B, "b", nullptr},
    {{"FontChange"}, 0x6C, "t", nullptr},
    {{"FontSetName"}, 0x6D, "t", nullptr},
    {{"FontReset"}, 0x6E, "", nullptr},
    {{"PlayCutMovie"}, 0x6F, "wwwwwt", nullptr},
    {{"PlayCutMovieLoop"}, 0x70, "wwwwwt", nullptr},
    {{"PlayMovieRateSet"}, 0x71, "wd", nullptr},
    {{"PlayMoviePause"}, 0x72, "w", nullptr},
    {{"ReleaseMovie"}, 0x73, "", nullptr},
    {{"Movie", "MV"}, -1, "t", w_movie},
    {{"AntiAliasSet"}, 0x76, "b", nullptr},
    {{"MessageWindowSet"}, 0x77, "b", nullptr},
    {{"SetMepachiTime", "SMTIME"}, 0x78, "ddd", nullptr},
    {{"EventInit"}, 0x79, "", nullptr},
    {{"EventSet"}, 0x7A, "dddddd", nullptr},
    {{"EventStart"}, 0xB6, "", nullptr},
    {{"TextInit"}, 0x8C, "dd", nullptr},
    {{"TextOutSet"}, 0x8D, "dddd", nullptr},
    {{"TextOut"}, 0x8E, "ddddS", nullptr},
    {{"TextOutDefault", "TOD"}, 0x8F, "t", nullptr},
    {{"TextDraw"}, 0x90, "dddd", nullptr},
    {{"TextDrawDefault", "TDD"}, 0x91, "", nullptr},
    {{"TextDrawFlag"}, 0x92, "vvdd", nullptr},
    {{"CgLoad"}, 0x93, "dt", nullptr},
    {{"CgDrawInit"}, 0x94, "", nullptr},
    {{"CgInitRect"}, 0x95, "vvvv", nullptr},
    {{"CgDraw"}, 0x96, "b", nullptr},
    {{"CgShow"}, 0x97, "vvvv", nullptr},
    {{"CgDrawKey"}, 0x98, "dvvvvvv", nullptr},
    {{"CgDrawColorDodge", "CgDrawCD"}, 0x99, "dvvvvvv", nullptr},
    {{"CgDrawBlendPattern", "CgDrawBP"}, 0x9A, "ddddddddd", nullptr},
    {{"VideoStart", "VS", "RecS"}, 0x02, "b", nullptr},
    {{"VideoStartAnime", "VSA"}, 0x03, "b", nullptr},
    {{"VideoEnd", "VE"}, 0x04, "", nullptr},
    {{"RecE"}, 0x04, "x", nullptr},
};

constexpr int kClassicCount = static_cast<int>(sizeof kClassic / sizeof kClassic[0]);

// The script-mode set. Where a row writes one of two opcodes by its operands, it names the
// value form; the flag-to-flag form is a fixed distance from it.
const CommandRow kScript[] = {
    {{"CgBg", "CB"}, -1, "i", w_cg_bg},
    {{"CgMidAuto", "CMA"}, 0x82, "bi", w_mid_auto},
    {{"V"}, 0x4D, "b", w_effect_script},
    {{"CgMid", "CM"}, 0x83, "bddi", w_mid},
    {{"ReturnTitle", "RT"}, 0xF0, "dd", w_return_title},
    {{"CgMidDelete", "CMD"}, 0x4C, "b", nullptr},
    {{"RecordStart", "RecS"}, 0x02, "b", nullptr},
    {{"Wait", "W"}, 0x64, "w", w_wait},
    {{"FlagStand", "FS"}, 0x1E, "fd", w_flag_fixed<1>},
    {{"FlagSet", "FSet"}, 0x1E, "fd", w_flag_pair},
    {{"FlagAdd", "FAdd"}, 0x19, "fd", w_flag_pair},
    {{"FlagSub", "FSub"}, 0x1A, "fd", w_flag_pair},
    {{"FlagInc", "FInc"}, 0x19, "fd", w_flag_fixed<1>},
    {{"FlagDec", "FDec"}, 0x1A, "fd", w_flag_fixed<1>},
    {{"FlagClear", "FC"}, 0x1E, "fd", w_flag_fixed<0>},
    {{"if"}, -1, "", w_if_script},
    {{"else"}, -1, "", w_else},
    {{"endif"}, -1, "", w_endif},
    {{"Select"}, -1, "", w_select_script},
    {{"case"}, -1, "", w_case},
    {{"break"}, -1, "", w_break},
    {{"continue"}, -1, "", w_continue},
    {{"endselect"}, -1, "", w_endselect},
    // Taken when A > B, A >= B, A = B, A != B, A < B, A <= B.
    {{"JP"}, 0x27, "cdL", w_jump},
    {{"JPZ"}, 0x29, "cdL", w_jump},
    {{"JZ"}, 0x24, "cdL", w_jump},
    {{"JNZ"}, 0x25, "cdL", w_jump},
    {{"JMI"}, 0x26, "cdL", w_jump},
    {{"JMZ"}, 0x28, "cdL", w_jump},
    {{"ColorFill", "CFill", "CFDark"}, 0x56, "bbbww", w_color_fill},
    {{"CgMidCenter", "CMC"}, kOpCgMidMove, "bd", w_mid_center},
    {{"CgMidCenterCancel", "CMCC"}, kOpCgMidClear, "b", nullptr},
    {{"RecordEnd", "RecE"}, 0x04, "x", nullptr},
    {{"SaveStatus", "SS"}, 0x14, "tt", w_save_status},
    {{"SkipStop", "SkSt"}, 0x0E, "", nullptr},
    {{"Flag"}, -1, "", w_flag_keyword},
    {{"FlagMul", "FMul"}, -1, "", w_not_in_script_set<sce_text::kFlagMulNote>},
    {{"FlagDiv", "FDiv"}, -1, "", w_not_in_script_set<sce_text::kFlagDivNote>},
    {{"FlagExc", "FExc"}, -1, "", w_not_in_script_set<sce_text::kFlagExcNote>},
    {{"FlagRnd", "FRnd"}, -1, "", w_not_in_script_set<sce_text::kFlagRndNote>},
    {{"JSP", "JSPZ", "JSZ", "JSNZ", "JSMI", "JSME"}, -1, "", w_not_in_script_set<sce_text::kJumpSubNote>},
};

constexpr int kScriptCount = static_cast<int>(sizeof kScript / sizeof kScript[0]);

// Instructions that no keyword row writes as such: the end marker, the message lines (the
// "any other token" row) and instructions of the interpreter the compiler never writes (the
// run-time alias, the choice twin).
struct ExtraInstruction {
  u8 opcode;
  const char* operands;
};
const ExtraInstruction kExtra[] = {
    {0x01, ""},      // end of the code
    {0xE6, "sttd"},  // voice, speaker, text, message number
    {0xE7, "ttd"},   // speaker, text, message number
    {0xE8, "std"},   // voice, text, message number
    {0xE9, "td"},    // text, message number
    {0x3F, "tt"},    // alias name, value
    {0xB4, "C"},     // as 0xC8
};

// Spellings are ASCII; a key folds ASCII letters. A token holding any other byte matches nothing.
bool ascii_key(const char* s, std::string* key) {
  key->clear();
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c >= 0x80) return false;
    key->push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  return true;
}

using SpellingIndex = std::unordered_map<std::string, const CommandRow*>;

template <size_t N>
SpellingIndex index_of(const CommandRow (&rows)[N]) {
  SpellingIndex m;
  std::string key;
  for (const CommandRow& row : rows)
    for (const char* sp : row.spellings)
      if (sp && ascii_key(sp, &key)) m.emplace(key, &row);  // the first row wins
  return m;
}

const CommandRow* find_in(const SpellingIndex& index, const char* token) {
  std::string key;
  if (!token || !ascii_key(token, &key)) return nullptr;
  auto it = index.find(key);
  return it == index.end() ? nullptr : it->second;
}

struct OpcodeShapes {
  std::string shape[256];
  bool known[256] = {};
};

void add_shape(OpcodeShapes* t, int opcode, const char* letters) {
  if (opcode < 0 || opcode > 255 || t->known[opcode]) return;  // the first row wins
  std::string s;
  for (const char* p = letters ? letters : ""; *p; ++p)
    if (*p != 'o' && *p != 'x') s.push_back(*p);
  t->known[opcode] = true;
  t->shape[opcode] = std::move(s);
}

const OpcodeShapes& opcode_shapes() {
  static const OpcodeShapes table = [] {
    OpcodeShapes t;
    for (const CommandRow& row : kClassic) {
      if (row.opcode < 0) continue;
      bool by_operator = row.operands && std::strchr(row.operands, 'o');
      int span = by_operator ? 6 : 1;  // base + operator index 0..5
      for (int i = 0; i < span; ++i) add_shape(&t, row.opcode + i, row.operands);
    }
    for (const CommandRow& row : kScript) add_shape(&t, row.opcode, row.operands);
    for (const ExtraInstruction& e : kExtra) add_shape(&t, e.opcode, e.operands);
    return t;
  }();
  return table;
}

}  // namespace

namespace commands {

const CommandRow* classic_rows(int* count) {
  if (count) *count = kClassicCount;
  return kClassic;
}

const CommandRow* find_classic(const char* token) {
  static const SpellingIndex index = index_of(kClassic);
  return find_in(index, token);
}

const CommandRow* script_rows(int* count) {
  if (count) *count = kScriptCount;
  return kScript;
}

const CommandRow* find_script(const char* token) {
  static const SpellingIndex index = index_of(kScript);
  return find_in(index, token);
}

int operand_size(char letter) {
  switch (letter) {
    case 'b': return 1;
    case 'w': case 'V': return 2;
    case 'd': case 't': case 'i': case 's': case 'L': return 4;
    case 'c': case 'p': return 3;
    case 'o': case 'x': return 0;
    default: return -1;  // v, f, S: 3 or 5 by the kind byte; C: by its count
  }
}

const char* code_operands(u8 opcode) {
  const OpcodeShapes& t = opcode_shapes();
  return t.known[opcode] ? t.shape[opcode].c_str() : nullptr;
}

i32 operand_bytes(u8 opcode, const u8* code, u32 size) {
  const char* shape = code_operands(opcode);
  if (!shape || (!code && size)) return -1;
  u32 at = 0;
  for (const char* p = shape; *p; ++p) {
    u32 n;
    switch (*p) {
      case 'v':
      case 'S': {
        if (at >= size) return -1;
        u8 kind = code[at];
        bool short_form = *p == 'v' ? (kind == '=' || kind == '>') : kind == 'C';
        n = short_form ? 3 : 5;
        break;
      }
      case 'f':
        n = 3;
        break;
      case 'C':
        if (at >= size) return -1;
        n = 1 + 4u * code[at];
        break;
      default: {
        int k = operand_size(*p);
        if (k < 0) return -1;
        n = static_cast<u32>(k);
        break;
      }
    }
    if (n > size - at) return -1;
    at += n;
  }
  return static_cast<i32>(at);
}

}  // namespace commands
