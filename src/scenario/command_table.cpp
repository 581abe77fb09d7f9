#include "scenario/command_table.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "scenario/compile_texts.h"
#include "scenario/opcodes.h"
#include "scenario/compiler.h"

namespace {

constexpr int kCharacterSlotsCleared = 10;  // CgMidClearAll and CgFullMidClear clear slots 0 to 9
constexpr int kScriptBackgroundSlots = 5;   // the script set's CgBg clears slots 0 to 4
// FlagAdd .. FlagSet and their flag-to-flag forms F2FAdd .. F2FSet stand in the same order.
constexpr int kFlagToFlagShift = code(Op::kF2FAdd) - code(Op::kFlagAdd);
static_assert(code(Op::kFlagSet) + kFlagToFlagShift == code(Op::kF2FSet));
// FlagCheck and F2FCheck take their conditions in the same order.
constexpr int kCheckFlagToFlagShift = code(Op::kF2FCheckEq) - code(Op::kFlagCheckEq);
static_assert(code(Op::kFlagCheckGe) + kCheckFlagToFlagShift == code(Op::kF2FCheckGe));

int w_enter_script_mode(ScenarioCompiler& s, const CommandRow&) { return s.compile_orsolo_script(); }
int w_compile_level(ScenarioCompiler& s, const CommandRow&) { return s.compile_compile_level(); }
int w_alias(ScenarioCompiler& s, const CommandRow&) { return s.compile_alias(); }
int w_label(ScenarioCompiler& s, const CommandRow&) { return s.compile_label(); }
int w_if(ScenarioCompiler& s, const CommandRow&) { return s.compile_if(); }
int w_else(ScenarioCompiler& s, const CommandRow&) { return s.compile_else(); }
int w_endif(ScenarioCompiler& s, const CommandRow&) { return s.compile_endif(); }
int w_select(ScenarioCompiler& s, const CommandRow&) { return s.compile_select(); }
int w_case(ScenarioCompiler& s, const CommandRow&) { return s.compile_case(); }
int w_break(ScenarioCompiler& s, const CommandRow&) { return s.compile_break(false); }
int w_continue(ScenarioCompiler& s, const CommandRow&) { return s.compile_break(true); }
int w_endselect(ScenarioCompiler& s, const CommandRow&) { return s.compile_endselect(); }
int w_effect(ScenarioCompiler& s, const CommandRow&) { return s.compile_effect(); }
int w_movie(ScenarioCompiler& s, const CommandRow&) { return s.compile_movie(); }

void clear_character_slots(ScenarioCompiler& s, int slots = kCharacterSlotsCleared) {
  for (int slot = 0; slot < slots; ++slot) {
    s.emit_opcode(byte_of(Op::kCgMidClear));
    s.put_u8(static_cast<u8>(slot));
  }
}

int w_clear_all(ScenarioCompiler& s, const CommandRow&) {
  clear_character_slots(s);
  return 1;
}

// The slots are cleared first, then the background is read and set, as one command.
int w_full_mid_clear(ScenarioCompiler& s, const CommandRow&) {
  clear_character_slots(s);
  s.emit_opcode(byte_of(Op::kCgFull));
  std::string name;
  if (!s.operand_token(&name)) return 0;
  return s.add_text(name, 1);
}

// The fixed forms of ColorMode: the mode is part of the keyword; the light and dark forms read
// their colour, the others write black.
template <u32 Mode, bool ReadsColour>
int w_color_mode(ScenarioCompiler& s, const CommandRow& row) {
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
int read_operands(ScenarioCompiler& s, std::string (&t)[N]) {
  for (std::string& one : t)
    if (!s.operand_token(&one)) return 0;
  return 1;
}

// CgBg image: the five character slots of the script set are cleared, then the background set.
int w_cg_bg(ScenarioCompiler& s, const CommandRow&) {
  clear_character_slots(s, kScriptBackgroundSlots);
  s.emit_opcode(byte_of(Op::kCgFull));
  std::string name;
  if (!s.operand_token(&name)) return 0;
  return s.add_text(name, 1);
}

// CgMidAuto image slot, written as slot, image.
int w_script_cg_mid_auto(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t[2];
  if (!read_operands(s, t)) return 0;
  s.put_number(t[1], 1);
  return s.add_text(t[0], 1);
}

// CgMid image slot x y, written as slot, x, y, image.
int w_script_cg_mid(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t[4];
  if (!read_operands(s, t)) return 0;
  s.put_number(t[1], 1);
  s.put_number(t[2], 4);
  s.put_number(t[3], 4);
  return s.add_text(t[0], 1);
}

// ReturnTitle: Program kind 0, the way back to the title (kind 1 would restart the scenario).
int w_return_title(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  s.put_u32(0);
  s.put_u32(0);
  return 1;
}

// Wait n: as Sleep, without the number line.
int w_wait(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t;
  if (!s.operand_token(&t)) return 0;
  s.put_number(t, 2, false);
  return 1;
}

// FlagStand, FlagInc, FlagDec, FlagClear: the row's flag instruction with a fixed value.
template <u32 Value>
int w_flag_fixed_value(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string t;
  if (!s.operand_token(&t)) return 0;
  if (!s.put_operand(t, 1, false)) return 0;
  s.put_u32(Value);
  return 1;
}

// FlagSet, FlagAdd, FlagSub A B: the flag-to-flag form when B is a flag.
int w_flag_value_or_flag(ScenarioCompiler& s, const CommandRow& row) {
  std::string t[2];
  if (!read_operands(s, t)) return 0;
  bool flag_b = ScenarioCompiler::is_flag_operand(s.resolve_alias(t[1].c_str()), 0) != 0;
  s.emit_opcode(static_cast<u8>(row.opcode + (flag_b ? kFlagToFlagShift : 0)));
  if (!s.put_operand(t[0], 1, false)) return 0;
  return s.put_operand(t[1], 0);
}

// JP, JPZ, JZ, JNZ, JMI, JMZ A B label: jump when the row's condition holds; the flag-to-flag
// form, which reads local and system flags only, when B is a flag.
int w_conditional_jump(ScenarioCompiler& s, const CommandRow& row) {
  std::string t[3];
  if (!read_operands(s, t)) return 0;
  bool flag_b = ScenarioCompiler::is_flag_operand(s.resolve_alias(t[1].c_str()), 0) != 0;
  s.emit_opcode(static_cast<u8>(row.opcode + (flag_b ? kCheckFlagToFlagShift : 0)));
  if (!s.put_operand(t[0], 1, !flag_b) || !s.put_operand(t[1], 0)) return 0;
  return s.add_jump_ref(t[2]);
}

int w_if_script(ScenarioCompiler& s, const CommandRow&) { return s.compile_if_script(); }
int w_select_script(ScenarioCompiler& s, const CommandRow&) { return s.compile_select_script(); }
int w_effect_script(ScenarioCompiler& s, const CommandRow&) { return s.compile_effect_script(); }

// ColorFill r g b: the fill of the classic form, at once and without a transition.
int w_color_fill(ScenarioCompiler& s, const CommandRow& row) {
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
int w_cg_mid_center(ScenarioCompiler& s, const CommandRow& row) {
  std::string slot, x;
  if (!s.operand_token(&slot)) return 0;
  ScriptTextReader& src = s.source();
  u32 back = src.tell();
  int back_line = src.line();
  ScenarioCompiler::TokenRead st = s.next_token(&x);
  if (st == ScenarioCompiler::TokenRead::kOverflow) return 0;
  if (st != ScenarioCompiler::TokenRead::kToken || !ScenarioCompiler::is_number_token(x)) {
    src.seek(back);
    src.set_line(back_line);
    s.emit_opcode(byte_of(Op::kCgMidClear));
    s.put_number(slot, 1);
    return 1;
  }
  s.emit_opcode(static_cast<u8>(row.opcode));
  s.put_number(slot, 1);
  s.put_number(x, 4);
  return 1;
}

// SaveStatus title: the memo is one full-width blank.
int w_save_status(ScenarioCompiler& s, const CommandRow& row) {
  s.emit_opcode(static_cast<u8>(row.opcode));
  std::string title;
  if (!s.operand_token(&title)) return 0;
  if (!s.add_text(title, 0)) return 0;
  return s.add_text(sce_text::kFullWidthBlank, 0);
}

// Flag is refused with its explanation, and the program ends after the compile.
int w_flag_keyword(ScenarioCompiler& s, const CommandRow&) {
  s.compile_log(sce_text::kFlagKeyword);
  s.fail_compile_and_exit();
  return 0;
}

// Commands the script set names but does not compile: the note, and the classic set takes the
// token (FlagMul, FlagDiv and FlagExc compile there; the other spellings become message lines).
template <const char* Note>
int w_not_in_script_set(ScenarioCompiler& s, const CommandRow&) {
  s.compile_log(Note);
  return 0;
}

// Table order is the matching order; no spelling appears twice, so it decides nothing among
// these rows. A row of several spellings lists the long form first.
const CommandRow kClassic[] = {
    {{"OrsoloScript"}, -1, "", w_enter_script_mode},
    {{"CompileLevel"}, -1, "", w_compile_level},
    {{"Alias"}, -1, "", w_alias},
    {{"Label", "$"}, -1, "", w_label},
    {{"Goto", "g"}, code(Op::kGoto), "L", nullptr},
    {{"Gosub", "gs"}, code(Op::kGosub), "L", nullptr},
    {{"Return"}, code(Op::kReturn), "", nullptr},
    {{"SkipStop"}, code(Op::kSkipStop), "", nullptr},
    {{"Program"}, code(Op::kProgram), "dd", nullptr},
    {{"if"}, -1, "", w_if},
    {{"else"}, -1, "", w_else},
    {{"endif"}, -1, "", w_endif},
    {{"Select"}, -1, "", w_select},
    {{"case"}, -1, "", w_case},
    {{"break"}, -1, "", w_break},
    {{"continue"}, -1, "", w_continue},
    {{"endselect"}, -1, "", w_endselect},
    {{"SelectPrint", "SP"}, code(Op::kSelectPrint), "C", nullptr},
    {{"SelectDefault", "SD"}, code(Op::kCaseMarker), "b", nullptr},
    {{"KeyWait"}, code(Op::kKeyWait), "", nullptr},
    {{"KeyWaitMovie"}, code(Op::kKeyWaitMovie), "", nullptr},
    {{"Sleep"}, code(Op::kSleep), "w", nullptr},
    {{"Trainer"}, code(Op::kTrainer), "", nullptr},
    {{"MacroEntry", "MEnt"}, code(Op::kMacroEntry), "", nullptr},
    {{"SaveStatus", "SS"}, code(Op::kSaveStatus), "tt", nullptr},
    {{"AutoSave", "AS"}, code(Op::kAutoSave), "w", nullptr},
    {{"FlagAdd"}, code(Op::kFlagAdd), "fd", nullptr},
    {{"FlagSub"}, code(Op::kFlagSub), "fd", nullptr},
    {{"FlagMul"}, code(Op::kFlagMul), "fd", nullptr},
    {{"FlagDiv"}, code(Op::kFlagDiv), "fd", nullptr},
    {{"FlagExc"}, code(Op::kFlagExc), "fd", nullptr},
    {{"FlagSet"}, code(Op::kFlagSet), "fd", nullptr},
    {{"FlagRand"}, code(Op::kFlagRand), "fdd", nullptr},
    {{"FlagCg"}, code(Op::kFlagCg), "b", nullptr},
    {{"FlagCheck"}, code(Op::kFlagCheckEq), "codL", nullptr},
    {{"FlagCheckGosub", "FlagCheckG"}, code(Op::kFlagCheckGosubEq), "codL", nullptr},
    // The flag-to-flag instructions read both operands as flags at run time.
    {{"F2FAdd"}, code(Op::kF2FAdd), "ff", nullptr},
    {{"F2FSub"}, code(Op::kF2FSub), "ff", nullptr},
    {{"F2FMul"}, code(Op::kF2FMul), "ff", nullptr},
    {{"F2FDiv"}, code(Op::kF2FDiv), "ff", nullptr},
    {{"F2FExc"}, code(Op::kF2FExc), "ff", nullptr},
    {{"F2FSet"}, code(Op::kF2FSet), "ff", nullptr},
    {{"F2FRand"}, code(Op::kF2FRand), "fdf", nullptr},
    {{"F2FCheck"}, code(Op::kF2FCheckEq), "popL", nullptr},
    {{"StringSet"}, code(Op::kStringSet), "Vt", nullptr},
    {{"S2SConnect", "S2SC"}, code(Op::kS2SConnect), "VV", nullptr},
    {{"S2TextConnect", "S2TC"}, code(Op::kS2TextConnect), "Vt", nullptr},
    {{"TimeGet", "timeGetTime"}, code(Op::kTimeGet), "f", nullptr},
    {{"SaveGetDate"}, code(Op::kSaveGetDate), "Vd", nullptr},
    {{"SaveGetTitle"}, code(Op::kSaveGetTitle), "Vd", nullptr},
    {{"SaveGetMemo"}, code(Op::kSaveGetMemo), "Vd", nullptr},
    {{"SkipGet"}, code(Op::kSkipGet), "f", nullptr},
    {{"CtrlGet"}, code(Op::kCtrlGet), "f", nullptr},
    {{"CgFull", "CF"}, code(Op::kCgFull), "i", nullptr},
    {{"CgFullMidClear", "CFMC"}, -1, "i", w_full_mid_clear},
    {{"CgFullClear", "CFC"}, code(Op::kCgFullClear), "", nullptr},
    {{"CgMid", "CM"}, code(Op::kCgMid), "bdi", nullptr},
    {{"CgMidAuto", "CMA"}, code(Op::kCgMidAuto), "bi", nullptr},
    {{"CgMidMove", "CMM"}, code(Op::kCgMidMove), "bd", nullptr},
    {{"CgMidXY", "CMXY"}, code(Op::kCgMidXY), "bdd", nullptr},
    {{"CgMidClear", "CMC"}, code(Op::kCgMidClear), "b", nullptr},
    {{"CgMidClearAll", "CMCA"}, -1, "", w_clear_all},
    {{"Effect", "EF"}, code(Op::kEffect), "b", w_effect},
    {{"CModeFlash"}, code(Op::kCModeFlash), "ddddddd", nullptr},
    {{"EffectFlash", "EFF"}, code(Op::kEffectFlash), "w", nullptr},
    {{"EffectShake", "EFS"}, code(Op::kEffectShake), "wwww", nullptr},
    {{"EffectPattern", "EFP"}, code(Op::kEffectPattern), "i", nullptr},
    {{"EffectScroll", "EFSCR"}, code(Op::kEffectScroll), "bi", nullptr},
    {{"EffectEnv", "EFE"}, code(Op::kEffectEnv), "b", nullptr},
    {{"EffectEnvStop", "EFES"}, code(Op::kEffectEnvStop), "", nullptr},
    {{"EffectEnvStopNoCreate", "EFESNC"}, code(Op::kEffectEnvStopNoCreate), "", nullptr},
    {{"ColorFill", "CFill"}, code(Op::kColorFill), "bbbww", nullptr},
    {{"ColorMode", "CMode"}, code(Op::kColorMode), "dbbb", nullptr},
    {{"ColorModeLight", "CModeLight"}, code(Op::kColorMode), "dbbb", w_color_mode<2, true>},
    {{"ColorModeDark", "CModeDark"}, code(Op::kColorMode), "dbbb", w_color_mode<1, true>},
    {{"ColorModeSepia", "CModeSepia"}, code(Op::kColorMode), "dbbb", w_color_mode<3, false>},
    {{"ColorModeMono", "CModeMono"}, code(Op::kColorMode), "dbbb", w_color_mode<4, false>},
    {{"ColorModeNone", "CModeNone"}, code(Op::kColorMode), "dbbb", w_color_mode<0, false>},
    {{"EffectEnvLoadAlpha", "EFELA"}, code(Op::kEffectEnvLoadAlpha), "t", nullptr},
    {{"MusicPlay", "MP"}, code(Op::kMusicPlay), "b", nullptr},
    {{"MusicStop", "MS", "MM"}, code(Op::kMusicStop), "", nullptr},
    {{"MusicStopFade", "MSF"}, code(Op::kMusicStopFade), "w", nullptr},
    {{"SoundEffectPlay", "SEP", "WavePlayDirect", "WPD"}, code(Op::kSoundEffectPlay), "s", nullptr},
    {{"SoundEffectPlayLoop", "SEPL", "WavePlayLoop", "WPL"}, code(Op::kSoundEffectPlayLoop), "s", nullptr},
    {{"SoundEffectPlayLoopStop", "SEPLS", "WaveStop", "WS"}, code(Op::kSoundEffectPlayLoopStop), "", nullptr},
    {{"SoundEffectPlayLoopABCD", "SEPLAD"}, code(Op::kSoundEffectPlayLoopABCD), "ws", nullptr},
    {{"SoundEffectPlayLoopStopABCD", "SEPLSAD"}, code(Op::kSoundEffectPlayLoopStopABCD), "w", nullptr},
    {{"SoundEffectPlayLoopStopABCDALL", "SEPLSADALL"},
     code(Op::kSoundEffectPlayLoopStopABCDALL),
     "",
     nullptr},
    {{"SoundEffectPitch", "SEPITCH", "SETPITCH"}, code(Op::kSoundEffectPitch), "d", nullptr},
    {{"SoundEffectPitchDefault", "SEPITCHD", "SETPITCHD"}, code(Op::kSoundEffectPitchDefault), "d", nullptr},
    {{"AnimeFullOn"}, code(Op::kAnimeFullOn), "", nullptr},
    {{"AnimeFullOff"}, code(Op::kAnimeFullOff), "", nullptr},
    {{"AnimeMepachiOn"}, code(Op::kAnimeMepachiOn), "", nullptr},
    {{"AnimeMepachiOff"}, code(Op::kAnimeMepachiOff), "", nullptr},
    {{"AnimeKutiOn"}, code(Op::kAnimeKutiOn), "", nullptr},
    {{"AnimeKutiOff"}, code(Op::kAnimeKutiOff), "", nullptr},
    {{"FontSize"}, code(Op::kFontSize), "b", nullptr},
    {{"FontChange"}, code(Op::kFontChange), "t", nullptr},
    {{"FontSetName"}, code(Op::kFontSetName), "t", nullptr},
    {{"FontReset"}, code(Op::kFontReset), "", nullptr},
    {{"PlayCutMovie"}, code(Op::kPlayCutMovie), "wwwwwt", nullptr},
    {{"PlayCutMovieLoop"}, code(Op::kPlayCutMovieLoop), "wwwwwt", nullptr},
    {{"PlayMovieRateSet"}, code(Op::kPlayMovieRateSet), "wd", nullptr},
    {{"PlayMoviePause"}, code(Op::kPlayMoviePause), "w", nullptr},
    {{"ReleaseMovie"}, code(Op::kReleaseMovie), "", nullptr},
    {{"Movie", "MV"}, -1, "t", w_movie},
    {{"AntiAliasSet"}, code(Op::kAntiAliasSet), "b", nullptr},
    {{"MessageWindowSet"}, code(Op::kMessageWindowSet), "b", nullptr},
    {{"SetMepachiTime", "SMTIME"}, code(Op::kSetMepachiTime), "ddd", nullptr},
    {{"EventInit"}, code(Op::kEventInit), "", nullptr},
    {{"EventSet"}, code(Op::kEventSet), "dddddd", nullptr},
    {{"EventStart"}, code(Op::kEventStart), "", nullptr},
    {{"TextInit"}, code(Op::kTextInit), "dd", nullptr},
    {{"TextOutSet"}, code(Op::kTextOutSet), "dddd", nullptr},
    {{"TextOut"}, code(Op::kTextOut), "ddddS", nullptr},
    {{"TextOutDefault", "TOD"}, code(Op::kTextOutDefault), "t", nullptr},
    {{"TextDraw"}, code(Op::kTextDraw), "dddd", nullptr},
    {{"TextDrawDefault", "TDD"}, code(Op::kTextDrawDefault), "", nullptr},
    {{"TextDrawFlag"}, code(Op::kTextDrawFlag), "vvdd", nullptr},
    {{"CgLoad"}, code(Op::kCgLoad), "dt", nullptr},
    {{"CgDrawInit"}, code(Op::kCgDrawInit), "", nullptr},
    {{"CgInitRect"}, code(Op::kCgInitRect), "vvvv", nullptr},
    {{"CgDraw"}, code(Op::kCgDraw), "b", nullptr},
    {{"CgShow"}, code(Op::kCgShow), "vvvv", nullptr},
    {{"CgDrawKey"}, code(Op::kCgDrawKey), "dvvvvvv", nullptr},
    {{"CgDrawColorDodge", "CgDrawCD"}, code(Op::kCgDrawColorDodge), "dvvvvvv", nullptr},
    {{"CgDrawBlendPattern", "CgDrawBP"}, code(Op::kCgDrawBlendPattern), "ddddddddd", nullptr},
    {{"VideoStart", "VS", "RecS"}, code(Op::kVideoStart), "b", nullptr},
    {{"VideoStartAnime", "VSA"}, code(Op::kVideoStartAnime), "b", nullptr},
    {{"VideoEnd", "VE"}, code(Op::kVideoEnd), "", nullptr},
    {{"RecE"}, code(Op::kVideoEnd), "x", nullptr},
};

constexpr int kClassicCount = static_cast<int>(sizeof kClassic / sizeof kClassic[0]);

// The script-mode set. Where a row writes one of two opcodes by its operands, it names the
// value form; the flag-to-flag form is a fixed distance from it.
const CommandRow kScript[] = {
    {{"CgBg", "CB"}, -1, "i", w_cg_bg},
    {{"CgMidAuto", "CMA"}, code(Op::kScriptCgMidAuto), "bi", w_script_cg_mid_auto},
    {{"V"}, code(Op::kEffect), "b", w_effect_script},
    {{"CgMid", "CM"}, code(Op::kScriptCgMid), "bddi", w_script_cg_mid},
    {{"ReturnTitle", "RT"}, code(Op::kProgram), "dd", w_return_title},
    {{"CgMidDelete", "CMD"}, code(Op::kCgMidClear), "b", nullptr},
    {{"RecordStart", "RecS"}, code(Op::kVideoStart), "b", nullptr},
    {{"Wait", "W"}, code(Op::kSleep), "w", w_wait},
    {{"FlagStand", "FS"}, code(Op::kFlagSet), "fd", w_flag_fixed_value<1>},
    {{"FlagSet", "FSet"}, code(Op::kFlagSet), "fd", w_flag_value_or_flag},
    {{"FlagAdd", "FAdd"}, code(Op::kFlagAdd), "fd", w_flag_value_or_flag},
    {{"FlagSub", "FSub"}, code(Op::kFlagSub), "fd", w_flag_value_or_flag},
    {{"FlagInc", "FInc"}, code(Op::kFlagAdd), "fd", w_flag_fixed_value<1>},
    {{"FlagDec", "FDec"}, code(Op::kFlagSub), "fd", w_flag_fixed_value<1>},
    {{"FlagClear", "FC"}, code(Op::kFlagSet), "fd", w_flag_fixed_value<0>},
    {{"if"}, -1, "", w_if_script},
    {{"else"}, -1, "", w_else},
    {{"endif"}, -1, "", w_endif},
    {{"Select"}, -1, "", w_select_script},
    {{"case"}, -1, "", w_case},
    {{"break"}, -1, "", w_break},
    {{"continue"}, -1, "", w_continue},
    {{"endselect"}, -1, "", w_endselect},
    // Taken when A > B, A >= B, A = B, A != B, A < B, A <= B.
    {{"JP"}, code(Op::kFlagCheckGt), "cdL", w_conditional_jump},
    {{"JPZ"}, code(Op::kFlagCheckGe), "cdL", w_conditional_jump},
    {{"JZ"}, code(Op::kFlagCheckEq), "cdL", w_conditional_jump},
    {{"JNZ"}, code(Op::kFlagCheckNe), "cdL", w_conditional_jump},
    {{"JMI"}, code(Op::kFlagCheckLt), "cdL", w_conditional_jump},
    {{"JMZ"}, code(Op::kFlagCheckLe), "cdL", w_conditional_jump},
    {{"ColorFill", "CFill", "CFDark"}, code(Op::kColorFill), "bbbww", w_color_fill},
    {{"CgMidCenter", "CMC"}, code(Op::kCgMidMove), "bd", w_cg_mid_center},
    {{"CgMidCenterCancel", "CMCC"}, code(Op::kCgMidClear), "b", nullptr},
    {{"RecordEnd", "RecE"}, code(Op::kVideoEnd), "x", nullptr},
    {{"SaveStatus", "SS"}, code(Op::kSaveStatus), "tt", w_save_status},
    {{"SkipStop", "SkSt"}, code(Op::kSkipStop), "", nullptr},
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
  Op opcode;
  const char* operands;
};
const ExtraInstruction kExtra[] = {
    {Op::kEndMarker, ""},             // end of the code
    {Op::kMessageVoiceName, "sttd"},  // voice, speaker, text, message number
    {Op::kMessageName, "ttd"},        // speaker, text, message number
    {Op::kMessageVoice, "std"},       // voice, text, message number
    {Op::kMessage, "td"},             // text, message number
    {Op::kRunTimeAlias, "tt"},        // alias name, value
    {Op::kSelectTwin, "C"},           // as 0xC8
};

// Spellings are ASCII; a key folds ASCII letters. A token holding any other byte matches nothing.
bool ascii_key(const char* s, std::string* key) {
  // Callers reuse one string, so it is emptied first. After a failure it holds only the part
  // before the bad byte and must not be used.
  key->clear();
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    // Giving up at the first such byte keeps two-byte characters out: the second byte of 83 41 has
    // the value of 'A', and folding it would make another character.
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

// The flag is kept apart from the text because an empty text is a real answer: Return (0x0D) is
// known and has no operands.
struct OpcodeShapes {
  std::string shape[256];
  bool known[256] = {};
};

void add_shape(OpcodeShapes* t, int opcode, const char* letters) {
  // Rows may share an opcode, as the six ColorMode rows share 0x57. Their letters must agree,
  // since those of the later rows are ignored.
  if (opcode < 0 || opcode > 255 || t->known[opcode]) return;  // the first row wins
  std::string s;
  // The letters o and x take no bytes in the code, so they are left out: "codL" is stored as
  // "cdL", 3 + 4 + 4 = 11 bytes.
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
    for (const ExtraInstruction& e : kExtra) add_shape(&t, code(e.opcode), e.operands);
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
    case 'w':
    case 'V': return 2;
    case 'd':
    case 't':
    case 'i':
    case 's':
    case 'L': return 4;
    case 'c':
    case 'p': return 3;
    case 'o':
    case 'x': return 0;
    default: return -1;  // v, f, S: 3 or 5 by the kind byte; C: by its count
  }
}

// The text belongs to the static table, so the pointer stays valid; null means an unknown opcode,
// "" one without operands.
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
      case 'f': n = 3; break;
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
