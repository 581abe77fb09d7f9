/*
 * Maps an opcode byte to the letters of the operands that follow it in the code. A list of opcode
 * ranges is merged with the command descriptions into a 256-entry table on the first lookup, and
 * shape_of then only indexes that table. built_in_shape goes past the merged table and searches
 * the list itself, so the two sources can be compared. code_letters uses neither; it filters the
 * operand string its caller passes in.
 */
#include "scenario/operand_shapes.h"

#include <cstring>

#include "scenario/command_table.h"
#include "scenario/opcodes.h"

namespace {

// One shape shared by every opcode from first to last, both ends included; a row for a single
// opcode repeats it. Ranges depend on the numeric order of the Op values, so a new opcode numbered
// between two ends silently takes on that row's shape.
struct ShapeRow {
  int first;
  int last;
  const char* letters;
};

// The opcodes the interpreter handles, with the shape each has in the code. The command
// description (commands::code_operands) decides the shape; these letters stand in only where it
// knows no instruction for the opcode, and tests hold the two equal.
constexpr ShapeRow kBuiltIn[] = {
    {code(Op::kVideoStart), code(Op::kVideoStartAnime), "b"},  // scene
    {code(Op::kVideoEnd), code(Op::kVideoEnd), ""},
    {code(Op::kGoto), code(Op::kGosub), "L"},
    {code(Op::kReturn), code(Op::kSkipStop), ""},
    {code(Op::kSaveStatus), code(Op::kSaveStatus), "tt"},  // title, memo
    {code(Op::kAutoSave), code(Op::kAutoSave), "w"},       // slot
    {code(Op::kFlagAdd), code(Op::kFlagSet), "fd"},
    {code(Op::kStringSet), code(Op::kStringSet), "Vt"},
    {code(Op::kS2SConnect), code(Op::kS2SConnect), "VV"},
    {code(Op::kS2TextConnect), code(Op::kS2TextConnect), "Vt"},
    {code(Op::kFlagRand), code(Op::kFlagRand), "fdd"},  // flag, minimum, maximum
    {code(Op::kFlagCg), code(Op::kFlagCg), "b"},
    {code(Op::kFlagCheckEq), code(Op::kFlagCheckGosubGe), "cdL"},  // FlagCheck, FlagCheckGosub
    {code(Op::kF2FAdd), code(Op::kF2FSet), "ff"},
    {code(Op::kF2FRand), code(Op::kF2FRand), "fdf"},           // flag, minimum, flag
    {code(Op::kF2FCheckEq), code(Op::kF2FCheckGe), "ppL"},     // F2FCheck
    {code(Op::kRunTimeAlias), code(Op::kRunTimeAlias), "tt"},  // run-time alias: name, value
    {code(Op::kCgFull), code(Op::kCgFull), "i"},
    {code(Op::kCgFullClear), code(Op::kCgFullClear), ""},
    {code(Op::kCgMid), code(Op::kCgMid), "bdi"},         // slot, centre x, image
    {code(Op::kCgMidAuto), code(Op::kCgMidAuto), "bi"},  // slot, image
    {code(Op::kCgMidMove), code(Op::kCgMidMove), "bd"},
    {code(Op::kCgMidXY), code(Op::kCgMidXY), "bdd"},
    {code(Op::kCgMidClear), code(Op::kCgMidClear), "b"},
    {code(Op::kEffect), code(Op::kEffect), "b"},
    {code(Op::kCModeFlash), code(Op::kCModeFlash), "ddddddd"},
    {code(Op::kEffectFlash), code(Op::kEffectFlash), "w"},
    {code(Op::kEffectShake), code(Op::kEffectShake), "wwww"},
    {code(Op::kEffectPattern), code(Op::kEffectPattern), "i"},
    {code(Op::kEffectScroll), code(Op::kEffectScroll), "bi"},
    {code(Op::kEffectEnv), code(Op::kEffectEnv), "b"},
    {code(Op::kEffectEnvStop), code(Op::kEffectEnvStopNoCreate), ""},
    {code(Op::kColorFill), code(Op::kColorFill), "bbbww"},
    {code(Op::kColorMode), code(Op::kColorMode), "dbbb"},  // mode, red, green, blue
    {code(Op::kEffectEnvLoadAlpha), code(Op::kEffectEnvLoadAlpha), "t"},
    {code(Op::kMusicPlay), code(Op::kMusicPlay), "b"},
    {code(Op::kMusicStop), code(Op::kMusicStop), ""},
    {code(Op::kMusicStopFade), code(Op::kMusicStopFade), "w"},
    {code(Op::kSoundEffectPlay), code(Op::kSoundEffectPlayLoop), "s"},
    {code(Op::kSoundEffectPlayLoopStop), code(Op::kSoundEffectPlayLoopStop), ""},
    {code(Op::kSoundEffectPlayLoopABCD), code(Op::kSoundEffectPlayLoopABCD), "ws"},
    {code(Op::kSoundEffectPlayLoopStopABCD), code(Op::kSoundEffectPlayLoopStopABCD), "w"},
    {code(Op::kSoundEffectPitch), code(Op::kSoundEffectPitchDefault), "d"},
    {code(Op::kSleep), code(Op::kSleep), "w"},
    {code(Op::kAnimeFullOn), code(Op::kAnimeKutiOff), ""},  // animation switches
    {code(Op::kFontSize), code(Op::kFontSize), "b"},
    {code(Op::kFontChange), code(Op::kFontSetName), "t"},
    {code(Op::kFontReset), code(Op::kFontReset), ""},
    {code(Op::kPlayCutMovie), code(Op::kPlayCutMovieLoop), "wwwwwt"},
    {code(Op::kPlayMovieRateSet), code(Op::kPlayMovieRateSet), "wd"},
    {code(Op::kPlayMoviePause), code(Op::kPlayMoviePause), "w"},
    {code(Op::kReleaseMovie), code(Op::kReleaseMovie), ""},
    {code(Op::kAntiAliasSet), code(Op::kMessageWindowSet), "b"},
    {code(Op::kSetMepachiTime), code(Op::kSetMepachiTime), "ddd"},
    {code(Op::kEventInit), code(Op::kEventInit), ""},
    {code(Op::kEventSet), code(Op::kEventSet), "dddddd"},
    {code(Op::kTimeGet), code(Op::kTimeGet), "f"},
    {code(Op::kSoundEffectPlayLoopStopABCDALL), code(Op::kSoundEffectPlayLoopStopABCDALL), ""},
    {code(Op::kScriptCgMidAuto), code(Op::kScriptCgMidAuto), "bi"},  // script-mode CgMidAuto
    {code(Op::kScriptCgMid), code(Op::kScriptCgMid), "bddi"},        // script-mode CgMid: slot, x, y, image
    {code(Op::kTextInit), code(Op::kTextInit), "dd"},
    {code(Op::kTextOutSet), code(Op::kTextOutSet), "dddd"},
    {code(Op::kTextOut), code(Op::kTextOut), "ddddS"},
    {code(Op::kTextOutDefault), code(Op::kTextOutDefault), "t"},
    {code(Op::kTextDraw), code(Op::kTextDraw), "dddd"},
    {code(Op::kTextDrawDefault), code(Op::kTextDrawDefault), ""},
    {code(Op::kTextDrawFlag), code(Op::kTextDrawFlag), "vvdd"},
    {code(Op::kCgLoad), code(Op::kCgLoad), "dt"},
    {code(Op::kCgDrawInit), code(Op::kCgDrawInit), ""},
    {code(Op::kCgInitRect), code(Op::kCgInitRect), "vvvv"},
    {code(Op::kCgDraw), code(Op::kCgDraw), "b"},
    {code(Op::kCgShow), code(Op::kCgShow), "vvvv"},
    {code(Op::kCgDrawKey), code(Op::kCgDrawColorDodge), "dvvvvvv"},
    {code(Op::kCgDrawBlendPattern), code(Op::kCgDrawBlendPattern), "ddddddddd"},
    {code(Op::kSaveGetDate), code(Op::kSaveGetMemo), "Vd"},
    {code(Op::kSkipGet), code(Op::kCtrlGet), "f"},
    {code(Op::kSelectTwin), code(Op::kSelectTwin), "C"},  // the choice menu's twin
    {code(Op::kTrainer), code(Op::kKeyWait), ""},
    {code(Op::kSelectPrint), code(Op::kSelectPrint), "C"},  // Select, SelectPrint
    {code(Op::kCaseMarker), code(Op::kCaseMarker), "b"},    // case marker
    {code(Op::kMessageVoiceName), code(Op::kMessageVoiceName),
     "sttd"},                                                   // message line: voice, name, text, number
    {code(Op::kMessageName), code(Op::kMessageName), "ttd"},    // name, text, number
    {code(Op::kMessageVoice), code(Op::kMessageVoice), "std"},  // voice, text, number
    {code(Op::kMessage), code(Op::kMessage), "td"},             // text, number
    {code(Op::kProgram), code(Op::kProgram), "dd"},             // kind, unused value
};

// Counts the terminating NUL, so a stored shape has at most 15 letters. The longest row above,
// kCgDrawBlendPattern, needs 9.
constexpr int kMaxLetters = 16;

// The letters alone cannot tell an opcode without operands from an unknown one, since both are
// empty strings; handled keeps them apart.
struct ShapeTable {
  char letters[256][kMaxLetters] = {};
  bool handled[256] = {};
};

// Replaces whatever the opcode held before. The range check is needed because op is an int taken
// from a row, not a byte.
void put(ShapeTable* t, int op, const char* letters) {
  if (op < 0 || op > 255) return;
  // strncpy fills the rest of the field with zeros but writes no NUL when the source has 15
  // letters or more, hence the explicit terminator after it. A longer shape is cut to its first 15
  // letters.
  std::strncpy(t->letters[op], letters, kMaxLetters - 1);
  t->letters[op][kMaxLetters - 1] = '\0';
  t->handled[op] = true;
}

// Only opcodes covered by a row are visited, so a command description alone does not make an
// opcode handled. Rows must not overlap: here a later row would win, while built_in_shape stops at
// the first match.
ShapeTable build() {
  ShapeTable t;
  for (const ShapeRow& r : kBuiltIn)
    for (int op = r.first; op <= r.last; ++op) {
      // The command description gives the encoding; this table only fills what it lacks.
      const char* described = commands::code_operands(static_cast<u8>(op));
      // Only a null description falls back to the row. An empty description is a real answer,
      // meaning no operands, and replaces the row's letters.
      put(&t, op, described ? described : r.letters);
    }
  return t;
}

// The static local is built on the first call, not at program start, and lives until exit, so
// pointers into it stay valid for callers.
const ShapeTable& table() {
  static const ShapeTable t = build();
  return t;
}

}  // namespace

namespace shapes {

const char* shape_of(u8 opcode) {
  const ShapeTable& t = table();
  // Callers must test for null before reading the letters: "" means the opcode stands alone but is
  // handled, null means it has no handler.
  return t.handled[opcode] ? t.letters[opcode] : nullptr;
}

// A linear search that returns the row's own literal, uncut and without consulting the command
// descriptions.
const char* built_in_shape(u8 opcode) {
  for (const ShapeRow& r : kBuiltIn)
    if (opcode >= r.first && opcode <= r.last) return r.letters;
  return nullptr;
}

// A null row counts as empty. For example "bxdo" with cap 16 gives "bd" and returns 2; "bdi" with
// cap 3 also gives "bd" and 2, so a cut result is not reported.
int code_letters(const char* row_operands, char* out, int cap) {
  int n = 0;
  // The test on n + 1 keeps one place free for the NUL. Skipped letters take no room, so they do
  // not count towards cap.
  for (const char* p = row_operands ? row_operands : ""; *p && n + 1 < cap; ++p)
    if (*p != 'o' && *p != 'x') out[n++] = *p;
  // With a cap of 0 the loop has not run either, so out is never touched.
  if (cap > 0) out[n] = '\0';
  return n;
}

}  // namespace shapes
