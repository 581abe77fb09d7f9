// The scenario compiler on arbitrary source text, checked against the command table: whatever a
// successful compile writes decodes, instruction by instruction, by the operand shapes of the
// table up to exactly its end marker, and every opcode has its line-map record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "scenario/command_table.h"
#include "scenario/compiled_scenario.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"
#include "compile_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::enter_scratch_folder("commands");
  {
    std::ofstream out("rusk_sce.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static fuzz_support::QuietHost host;
  Scenario s;
  s.set_host(&host);
  if (s.source().load("rusk_sce.txt") != status::kOk) return 0;
  if (!s.compile()) return 0;
  const auto& im = s.compiled_image();
  if (im.size() < compiled::kCodeStart) __builtin_trap();
  u32 end = compiled::read_le32(im.data());
  if (end < compiled::kCodeStart + 1 || end > im.size()) __builtin_trap();
  const auto& map = s.compiled_line_map();
  std::set<u32> marked;
  for (const LineMapRecord& r : compiled::parse_line_map(map.data(), static_cast<u32>(map.size())))
    marked.insert(r.offset);
  u32 at = compiled::kCodeStart;
  u8 last = 0;
  while (at < end) {
    last = im[at];
    i32 n = commands::operand_bytes(last, im.data() + at + 1, end - at - 1);
    if (n < 0) __builtin_trap();
    if (!marked.count(at + 1)) __builtin_trap();
    at += 1 + static_cast<u32>(n);
  }
  if (at != end || last != compiled::kEndMarker) __builtin_trap();
  return 0;
}
