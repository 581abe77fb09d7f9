#include "scenario/command_table.h"

#include <string>
#include <unordered_map>

#include "scenario/scenario.h"

namespace {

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

// Matching order matters only where spellings could collide; each spelling is unique here.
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
    {{"FlagAdd"}, 0x19, "fd", nullptr},
    {{"FlagSub"}, 0x1A, "fd", nullptr},
    {{"FlagSet"}, 0x1E, "fd", nullptr},
    {{"FlagCheck"}, 0x24, "codL", nullptr},
    {{"FlagCheckGosub", "FlagCheckG"}, 0x2A, "codL", nullptr},
    {{"F2FCheck"}, 0x37, "popL", nullptr},
    {{"StringSet"}, 0x1F, "Vt", nullptr},
    {{"CgFull", "CF"}, 0x46, "i", nullptr},
    {{"Effect", "EF"}, 0x4D, "b", w_effect},
    {{"CModeFlash"}, 0x4E, "ddddddd", nullptr},
    {{"EffectShake", "EFS"}, 0x50, "wwww", nullptr},
    {{"EffectPattern", "EFP"}, 0x51, "i", nullptr},
    {{"SoundEffectPlay", "SEP", "WavePlayDirect", "WPD"}, 0x5D, "s", nullptr},
    {{"PlayCutMovie"}, 0x6F, "wwwwwt", nullptr},
    {{"ReleaseMovie"}, 0x73, "", nullptr},
    {{"Movie", "MV"}, -1, "t", w_movie},
    {{"TextOut"}, 0x8E, "ddddS", nullptr},
    {{"TextDrawFlag"}, 0x92, "vvdd", nullptr},
    {{"RecE"}, 0x04, "x", nullptr},
};

constexpr int kClassicCount = static_cast<int>(sizeof kClassic / sizeof kClassic[0]);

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

const std::unordered_map<std::string, const CommandRow*>& classic_index() {
  static const std::unordered_map<std::string, const CommandRow*> index = [] {
    std::unordered_map<std::string, const CommandRow*> m;
    std::string key;
    for (const CommandRow& row : kClassic)
      for (const char* sp : row.spellings)
        if (sp && ascii_key(sp, &key)) m.emplace(key, &row);  // the first row wins
    return m;
  }();
  return index;
}

}  // namespace

namespace commands {

const CommandRow* classic_rows(int* count) {
  if (count) *count = kClassicCount;
  return kClassic;
}

const CommandRow* find_classic(const char* token) {
  std::string key;
  if (!token || !ascii_key(token, &key)) return nullptr;
  const auto& index = classic_index();
  auto it = index.find(key);
  return it == index.end() ? nullptr : it->second;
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

}  // namespace commands
