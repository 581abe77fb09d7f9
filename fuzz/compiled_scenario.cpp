// The plain compiled-scenario image parser on arbitrary bytes: every table and string must be
// checked against the bytes really held.
#include <cstddef>
#include <cstdint>

#include "scenario/compiled_scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  compiled::ParsedImage parsed;
  if (compiled::parse_image(data, static_cast<u32>(size), &parsed) == status::kOk) {
    // Whatever was accepted lies inside the image.
    for (const auto& t : parsed.texts)
      if (t.size() > size) __builtin_trap();
    if (parsed.text_pool >= size || parsed.label_table >= parsed.text_pool) __builtin_trap();
  }
  compiled::parse_line_map(data, static_cast<u32>(size));
  return 0;
}
