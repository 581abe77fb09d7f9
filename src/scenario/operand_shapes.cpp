#include "scenario/operand_shapes.h"

#include <cstring>

#include "scenario/command_table.h"

namespace {

struct ShapeRow {
  int first;
  int last;
  const char* letters;
};

// The opcodes the interpreter handles, with the shape each has in the code. The command
// description (commands::code_operands) decides the shape; these letters stand in only where it
// knows no instruction for the opcode, and tests hold the two equal.
constexpr ShapeRow kBuiltIn[] = {
    {0x02, 0x03, "b"},        // VideoStart, VideoStartAnime: scene
    {0x04, 0x04, ""},         // VideoEnd
    {0x0B, 0x0C, "L"},        // Goto, Gosub
    {0x0D, 0x0E, ""},         // Return, SkipStop
    {0x14, 0x14, "tt"},       // SaveStatus: title, memo
    {0x15, 0x15, "w"},        // AutoSave: slot
    {0x19, 0x1E, "fd"},       // FlagAdd .. FlagSet
    {0x1F, 0x1F, "Vt"},       // StringSet
    {0x20, 0x20, "VV"},       // S2SConnect
    {0x21, 0x21, "Vt"},       // S2TextConnect
    {0x22, 0x22, "fdd"},      // FlagRand: flag, minimum, maximum
    {0x23, 0x23, "b"},        // FlagCg
    {0x24, 0x2F, "cdL"},      // FlagCheck, FlagCheckGosub
    {0x30, 0x35, "ff"},       // F2FAdd .. F2FSet
    {0x36, 0x36, "fdf"},      // F2FRand: flag, minimum, flag
    {0x37, 0x3C, "ppL"},      // F2FCheck
    {0x3F, 0x3F, "tt"},       // run-time alias: name, value
    {0x46, 0x46, "i"},        // CgFull
    {0x47, 0x47, ""},         // CgFullClear
    {0x48, 0x48, "bdi"},      // CgMid: slot, centre x, image
    {0x49, 0x49, "bi"},       // CgMidAuto: slot, image
    {0x4A, 0x4A, "bd"},       // CgMidMove
    {0x4B, 0x4B, "bdd"},      // CgMidXY
    {0x4C, 0x4C, "b"},        // CgMidClear
    {0x4D, 0x4D, "b"},        // Effect
    {0x4E, 0x4E, "ddddddd"},  // CModeFlash
    {0x4F, 0x4F, "w"},        // EffectFlash
    {0x50, 0x50, "wwww"},     // EffectShake
    {0x51, 0x51, "i"},        // EffectPattern
    {0x52, 0x52, "bi"},       // EffectScroll
    {0x53, 0x53, "b"},        // EffectEnv
    {0x54, 0x55, ""},         // EffectEnvStop, EffectEnvStopNoCreate
    {0x56, 0x56, "bbbww"},    // ColorFill
    {0x57, 0x57, "dbbb"},     // ColorMode: mode, red, green, blue
    {0x58, 0x58, "t"},        // EffectEnvLoadAlpha
    {0x5A, 0x5A, "b"},        // MusicPlay
    {0x5B, 0x5B, ""},         // MusicStop
    {0x5C, 0x5C, "w"},        // MusicStopFade
    {0x5D, 0x5E, "s"},        // SoundEffectPlay, SoundEffectPlayLoop
    {0x5F, 0x5F, ""},         // SoundEffectPlayLoopStop
    {0x60, 0x60, "ws"},       // SoundEffectPlayLoopABCD
    {0x61, 0x61, "w"},        // SoundEffectPlayLoopStopABCD
    {0x62, 0x63, "d"},        // SoundEffectPitch, SoundEffectPitchDefault
    {0x64, 0x64, "w"},        // Sleep
    {0x65, 0x6A, ""},         // animation switches
    {0x6B, 0x6B, "b"},        // FontSize
    {0x6C, 0x6D, "t"},        // FontChange, FontSetName
    {0x6E, 0x6E, ""},         // FontReset
    {0x6F, 0x70, "wwwwwt"},   // PlayCutMovie, PlayCutMovieLoop
    {0x71, 0x71, "wd"},       // PlayMovieRateSet
    {0x72, 0x72, "w"},        // PlayMoviePause
    {0x73, 0x73, ""},         // ReleaseMovie
    {0x76, 0x77, "b"},        // AntiAliasSet, MessageWindowSet
    {0x78, 0x78, "ddd"},      // SetMepachiTime
    {0x79, 0x79, ""},         // EventInit
    {0x7A, 0x7A, "dddddd"},   // EventSet
    {0x7B, 0x7B, "f"},        // TimeGet
    {0x7C, 0x7C, ""},         // SoundEffectPlayLoopStopABCDALL
    {0x82, 0x82, "bi"},       // script-mode CgMidAuto
    {0x83, 0x83, "bddi"},     // script-mode CgMid: slot, x, y, image
    {0x8C, 0x8C, "dd"},       // TextInit
    {0x8D, 0x8D, "dddd"},     // TextOutSet
    {0x8E, 0x8E, "ddddS"},    // TextOut
    {0x8F, 0x8F, "t"},        // TextOutDefault
    {0x90, 0x90, "dddd"},     // TextDraw
    {0x91, 0x91, ""},         // TextDrawDefault
    {0x92, 0x92, "vvdd"},     // TextDrawFlag
    {0x93, 0x93, "dt"},       // CgLoad
    {0x94, 0x94, ""},         // CgDrawInit
    {0x95, 0x95, "vvvv"},     // CgInitRect
    {0x96, 0x96, "b"},        // CgDraw
    {0x97, 0x97, "vvvv"},     // CgShow
    {0x98, 0x99, "dvvvvvv"},  // CgDrawKey, CgDrawColorDodge
    {0x9A, 0x9A, "ddddddddd"},  // CgDrawBlendPattern
    {0x9B, 0x9D, "Vd"},       // SaveGetDate, SaveGetTitle, SaveGetMemo
    {0x9E, 0x9F, "f"},        // SkipGet, CtrlGet
    {0xB4, 0xB4, "C"},        // the choice menu's twin
    {0xB5, 0xB8, ""},         // Trainer, EventStart, KeyWaitMovie, KeyWait
    {0xC8, 0xC8, "C"},        // Select, SelectPrint
    {0xC9, 0xC9, "b"},        // case marker
    {0xE6, 0xE6, "sttd"},     // message line: voice, name, text, number
    {0xE7, 0xE7, "ttd"},      // name, text, number
    {0xE8, 0xE8, "std"},      // voice, text, number
    {0xE9, 0xE9, "td"},       // text, number
    {0xF0, 0xF0, "dd"},       // Program: kind, unused value
};

constexpr int kMaxLetters = 16;

struct ShapeTable {
  char letters[256][kMaxLetters] = {};
  bool handled[256] = {};
};

void put(ShapeTable* t, int op, const char* letters) {
  if (op < 0 || op > 255) return;
  std::strncpy(t->letters[op], letters, kMaxLetters - 1);
  t->letters[op][kMaxLetters - 1] = '\0';
  t->handled[op] = true;
}

ShapeTable build() {
  ShapeTable t;
  for (const ShapeRow& r : kBuiltIn)
    for (int op = r.first; op <= r.last; ++op) {
      // The command description gives the encoding; this table only fills what it lacks.
      const char* described = commands::code_operands(static_cast<u8>(op));
      put(&t, op, described ? described : r.letters);
    }
  return t;
}

const ShapeTable& table() {
  static const ShapeTable t = build();
  return t;
}

}  // namespace

namespace shapes {

const char* shape_of(u8 opcode) {
  const ShapeTable& t = table();
  return t.handled[opcode] ? t.letters[opcode] : nullptr;
}

const char* built_in_shape(u8 opcode) {
  for (const ShapeRow& r : kBuiltIn)
    if (opcode >= r.first && opcode <= r.last) return r.letters;
  return nullptr;
}

int code_letters(const char* row_operands, char* out, int cap) {
  int n = 0;
  for (const char* p = row_operands ? row_operands : ""; *p && n + 1 < cap; ++p)
    if (*p != 'o' && *p != 'x') out[n++] = *p;
  if (cap > 0) out[n] = '\0';
  return n;
}

}  // namespace shapes
