// Checks of compiled output for the compiler tests: a decoder written from the operand forms,
// which walks the instructions of a code run by the command description's shapes and lists where
// the line map must have its records, and exact comparisons of the tables and the line map.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scenario/command_table.h"
#include "scenario/compiled_scenario.h"
#include "scenario_fixture.h"

namespace scetest {

// A decoder written from the operand forms: the instructions of a code run (offset 12 on, end
// marker included) by the table's operand shapes, and the offsets just behind every opcode,
// kind byte and choice count, which are where the line map must have its records.
struct Walk {
  bool ok = true;
  std::string error;
  std::vector<u32> marks;
  std::vector<u8> opcodes;
};

inline Walk walk_code(const Bytes& code) {
  Walk w;
  u32 at = 0, size = static_cast<u32>(code.size());
  auto fail = [&](const std::string& why) {
    w.ok = false;
    w.error = why + " at code offset " + std::to_string(compiled::kCodeStart + at);
    return w;
  };
  while (at < size) {
    u8 op = code[at];
    const char* shape = commands::code_operands(op);
    if (!shape) return fail("no instruction " + std::to_string(op));
    w.opcodes.push_back(op);
    w.marks.push_back(compiled::kCodeStart + at + 1);
    i32 told = commands::operand_bytes(op, code.data() + at + 1, size - at - 1);
    u32 p = at + 1;
    for (const char* k = shape; *k; ++k) {
      u32 n = 0;
      bool marked = true;
      u8 kind = p < size ? code[p] : 0;
      switch (*k) {
        case 'b':
          n = 1;
          marked = false;
          break;
        case 'w':
        case 'V':
          n = 2;
          marked = false;
          break;
        case 'd':
        case 't':
        case 'i':
        case 's':
        case 'L':
          n = 4;
          marked = false;
          break;
        case 'f':
        case 'c':
        case 'p':
          n = 3;
          break;
        case 'v':
          n = (kind == '=' || kind == '>') ? 3 : 5;
          break;
        case 'S':
          n = kind == 'C' ? 3 : 5;
          break;
        case 'C':
          n = 1 + 4u * kind;
          break;
        default:
          return fail(std::string("operand letter ") + *k);
      }
      if (marked) w.marks.push_back(compiled::kCodeStart + p + 1);
      p += n;
    }
    if (p > size) return fail("operands past the end");
    if (told != static_cast<i32>(p - at - 1)) return fail("operand_bytes disagrees");
    at = p;
  }
  if (w.opcodes.empty() || w.opcodes.back() != compiled::kEndMarker) return fail("no end marker");
  return w;
}

// The offsets the line map records, in order.
inline std::vector<u32> map_offsets(const Bytes& map) {
  std::vector<u32> v;
  for (const LineMapRecord& r : compiled::parse_line_map(map.data(), static_cast<u32>(map.size())))
    v.push_back(r.offset);
  return v;
}

// The line map's records, exactly: (offset, line) pairs.
inline void expect_line_map(const Bytes& map, const std::vector<std::pair<u32, i32>>& want) {
  auto recs = compiled::parse_line_map(map.data(), static_cast<u32>(map.size()));
  ASSERT_EQ(recs.size(), want.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].offset, want[i].first) << "record " << i;
    EXPECT_EQ(recs[i].line, want[i].second) << "record " << i;
  }
}

// The text pool (given in UTF-8) and the label table (in definition order) of an image, exactly.
inline void expect_tables(const Bytes& image, const std::vector<const char*>& texts,
                          const std::vector<std::pair<const char*, u32>>& labels) {
  compiled::ParsedImage parsed;
  ASSERT_EQ(compiled::parse_image(image.data(), static_cast<u32>(image.size()), &parsed), status::kOk);
  std::vector<std::string> want;
  for (const char* t : texts) want.push_back(sj(t));
  EXPECT_EQ(parsed.texts, want);
  ASSERT_EQ(parsed.labels.size(), labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(parsed.labels[i].name, labels[i].first);
    EXPECT_EQ(parsed.labels[i].offset, labels[i].second);
  }
}

}  // namespace scetest
