// Fuzzes the reader of the compiled define file on plain (unscrambled) bytes: whatever the data,
// every count stays inside its table, every text stays terminated inside its field, the lookups
// and animation starts run over what was read, and reading the same bytes again gives the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/game_overlay.h"
#include "scenario/define_data.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"

namespace {

class QuietHost : public DefaultScenarioHost {
 public:
  void message_box(const char*, const char*, plat::BoxIcon) override {}
};

bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void check(const DefineData& d) {
  if (d.cg_name_count() < 0 || d.cg_name_count() > DefineData::kCgNames) __builtin_trap();
  if (d.mepachi_count() < 0 || d.mepachi_count() > DefineData::kRecords) __builtin_trap();
  if (d.kuti_count() < 0 || d.kuti_count() > DefineData::kRecords) __builtin_trap();
  if (d.full_count() < 0 || d.full_count() > DefineData::kRecords) __builtin_trap();
  if (d.memory_text_count() < 0 || d.memory_text_count() > DefineData::kMemoryTexts)
    __builtin_trap();
  for (int i = 0; i < DefineData::kRecords; ++i) {
    for (const AnimePartRecord* r : {&d.mepachi(i), &d.kuti(i), &d.full(i)})
      if (!terminated(r->name, sizeof r->name) || !terminated(r->group_name, sizeof r->group_name))
        __builtin_trap();
  }
  for (int i = 0; i < DefineData::kCgNames; ++i)
    if (d.cg_name(i).length() >= DefineData::kNameSize) __builtin_trap();
  int members = 0;
  for (int g = 0; g < DefineData::kKutiGroups; ++g) {
    if (d.kuti_member_count(g) > DefineData::kGroupMembers) __builtin_trap();
    if (!terminated(d.kuti_group_name(g), DefineData::kKutiGroupNameSize)) __builtin_trap();
    members += d.kuti_member_count(g);
  }
  if (members != d.kuti_count()) __builtin_trap();
  members = 0;
  for (int g = 0; g < DefineData::kFullGroups; ++g) {
    if (d.full_member_count(g) > DefineData::kGroupMembers) __builtin_trap();
    if (!terminated(d.full_group_name(g), DefineData::kNameSize)) __builtin_trap();
    members += d.full_member_count(g);
  }
  if (members != d.full_count()) __builtin_trap();
  for (int n = 0; n < DefineData::kMemoryTexts; ++n)
    if (!terminated(d.memory_text(0, n), DefineData::kMemoryTextSize) ||
        !terminated(d.memory_text(1, n), DefineData::kMemoryTextSize))
      __builtin_trap();
  for (int n = 0; n < DefineData::kSystemMessages; ++n)
    if (!terminated(d.system_message(n), DefineData::kSystemMessageSize)) __builtin_trap();
  for (int n = 0; n < DefineData::kFlowEntries; ++n) {
    const FlowText& t = d.flow_text(n);
    if (!terminated(t.t1, sizeof t.t1) || !terminated(t.t2, sizeof t.t2) ||
        !terminated(t.t3, sizeof t.t3))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // One object for all runs (it is large); every parse starts from empty tables. The alias table
  // of the scenario fills up over the runs, which only makes later adds refuse.
  static QuietHost host;
  static GameOverlay overlay;
  static Scenario* scenario = [] {
    Scenario* s = new Scenario();
    s->set_host(&host);
    return s;
  }();
  static DefineData* d = new DefineData(scenario, &overlay);

  d->parse_bytes(data, static_cast<u32>(size));
  check(*d);
  if (scenario->aliases().count() > AliasTable::kCapacity) __builtin_trap();

  for (int i = 0; i < d->kuti_count(); ++i) {
    const AnimePartRecord& r = d->kuti(i);
    if (d->find_kuti(r.name) == nullptr && r.name[0]) __builtin_trap();
    d->find_kuti_in_group(r.name, r.group_name);
    d->start_kuti_for_speaker(r.group_name);
  }
  for (int i = 0; i < d->full_count(); ++i) {
    const AnimePartRecord& r = d->full(i);
    if (r.name[0] && d->find_full_anime(r.group_index, r.name) == nullptr) __builtin_trap();
    d->start_full_group(r.name, nullptr);
  }
  for (int i = 0; i < d->mepachi_count(); ++i) d->find_mepachi(d->mepachi(i).name);
  for (int i = 0; i < DefineData::kCgNames; i += 37) d->find_cg_index(d->cg_name(i).c_str());

  const int refused = d->refused_records();
  d->parse_bytes(data, static_cast<u32>(size));
  if (d->refused_records() != refused) __builtin_trap();
  return 0;
}
