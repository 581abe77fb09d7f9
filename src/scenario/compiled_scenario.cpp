#include "scenario/compiled_scenario.h"

#include <cstring>

namespace compiled {

StatusCode parse_image(const u8* data, u32 size, ParsedImage* out) {
  if (!data || !out) return status::kMissingArgument;
  *out = ParsedImage{};
  if (size < kCodeStart + 3) return status::kBadRecordSize;  // header, end marker, two NULs
  u32 L = read_le32(data), T = read_le32(data + 4);
  // Code holds at least the end marker; the label table at least its closing NUL; the pool at
  // least its closing NUL.
  if (L <= kCodeStart || L >= size || T <= L || T >= size) return status::kBadRecordSize;
  if (data[L - 1] != kEndMarker) return status::kBadRecordSize;

  out->label_table = L;
  out->text_pool = T;

  u32 p = L;
  for (;;) {
    if (p >= T) return status::kEndOfData;
    const u8* s = data + p;
    const void* nul = std::memchr(s, 0, T - p);
    if (!nul) return status::kEndOfData;
    u32 len = static_cast<u32>(static_cast<const u8*>(nul) - s);
    if (len == 0) {
      ++p;
      break;
    }
    if (len > kMaxStringBytes) return status::kBadArgument;
    if (out->labels.size() >= static_cast<size_t>(kMaxLabels)) return status::kBadArgument;
    u32 q = p + len + 1;
    if (T - q < 4) return status::kEndOfData;
    out->labels.push_back({std::string(reinterpret_cast<const char*>(s), len), read_le32(data + q)});
    p = q + 4;
  }
  // The label table must end exactly where the pool starts.
  if (p != T) return status::kBadRecordSize;

  // Pool: [T, size - 1) is a run of NUL-terminated texts; data[size - 1] is the closing NUL.
  if (data[size - 1] != 0) return status::kEndOfData;
  u32 end = size - 1;
  p = T;
  while (p < end) {
    const u8* s = data + p;
    const void* nul = std::memchr(s, 0, end - p);
    if (!nul) return status::kEndOfData;
    u32 len = static_cast<u32>(static_cast<const u8*>(nul) - s);
    if (len > kMaxStringBytes) return status::kBadArgument;
    if (out->texts.size() >= static_cast<size_t>(kMaxTexts)) return status::kBadArgument;
    out->texts.emplace_back(reinterpret_cast<const char*>(s), len);
    p += len + 1;
  }
  return status::kOk;
}

std::vector<LineMapRecord> parse_line_map(const u8* data, u32 size) {
  std::vector<LineMapRecord> records;
  if (!data) return records;
  records.reserve(size / 8);
  for (u32 p = 0; size - p >= 8; p += 8)
    records.push_back({read_le32(data + p), static_cast<i32>(read_le32(data + p + 4))});
  return records;
}

}  // namespace compiled
