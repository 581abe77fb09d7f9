// The plain compiled scenario image (what "rusk_sce.dat" holds after its scramble header) and the
// line map records of "modebug.bin". All numbers little-endian; code offsets count from the start
// of the image.
//
//   0   u32 L      offset of the label table
//   4   u32 T      offset of the text pool
//   8   u32 0      reserved
//   12  code       instructions back to back; the last byte is the end marker 0x01
//   L   labels     {name, NUL, u32 code offset} in definition order, then one NUL
//   T   texts      each NUL-terminated, in index order, then one NUL
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/types.h"

struct CompiledScenarioHeader {
  u32 label_table;
  u32 text_pool;
  u32 reserved;
};
static_assert(sizeof(CompiledScenarioHeader) == 12);
static_assert(offsetof(CompiledScenarioHeader, label_table) == 0);
static_assert(offsetof(CompiledScenarioHeader, text_pool) == 4);
static_assert(offsetof(CompiledScenarioHeader, reserved) == 8);

// One record of "modebug.bin": the code offset just behind a byte the compiler wrote, and the
// source reader's 0-based line at that moment minus 1.
struct LineMapRecord {
  u32 offset;
  i32 line;
};
static_assert(sizeof(LineMapRecord) == 8);
static_assert(offsetof(LineMapRecord, offset) == 0);
static_assert(offsetof(LineMapRecord, line) == 4);

namespace compiled {

inline constexpr u32 kCodeStart = 12;
inline constexpr u8 kEndMarker = 0x01;
inline constexpr int kMaxLabels = 1000;
inline constexpr int kMaxTexts = 50000;
inline constexpr u32 kMaxStringBytes = 32767;  // longest label name or text a loaded image may hold

struct ImageLabel {
  std::string name;
  u32 offset = 0;
};

struct ParsedImage {
  u32 label_table = 0;
  u32 text_pool = 0;
  std::vector<ImageLabel> labels;
  std::vector<std::string> texts;
};

// Checks the layout against the bytes really held and collects the label table and the text pool.
// kOk on success; kBadRecordSize for a size or offset that does not fit, kEndOfData for a table or string
// that runs past its region, kBadArgument for more labels or texts than the tables take or an over-long
// string. The text pool is read up to the final NUL, so an empty text is kept as an entry.
[[nodiscard]] StatusCode parse_image(const u8* data, u32 size, ParsedImage* out);

// Records of a line map file; a trailing partial record is ignored.
std::vector<LineMapRecord> parse_line_map(const u8* data, u32 size);

inline u32 read_le32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

}  // namespace compiled
