// Fuzz target for the ".kzx" container reader (and the BMP reader behind it): any bytes decoded
// into a 32-bit and a 16-bit surface must give a status, never a read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/file.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/surface.h"
#include "picture_support.h"

namespace {

// The IHDR chunk's CRC computed afresh, so that mutated header fields reach the size and layout
// checks instead of stopping at the CRC.
void mend_ihdr_crc(u8* c, size_t size) {
  if (size < 21 || std::memcmp(c, "KZHX", 4) != 0) return;
  u8 typed[17] = {'I', 'H', 'D', 'R'};
  std::memcpy(typed + 4, c + 4, 13);
  u32 crc = 0xFFFFFFFFu;
  for (u8 b : typed) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) c[17 + i] = static_cast<u8>(crc >> (24 - 8 * i));
}

void decode_everywhere(DisplayDevice* device32, DisplayDevice* device16, MemoryFile& stream) {
  for (DisplayDevice* device : {device32, device16}) {
    Surface* surface = device->create_surface(surface_kind::kHeap);
    if (!surface) continue;
    KzxCodec codec;
    (void)codec.decode(surface, &stream);
    device->destroy_surface(surface);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DisplayDevice* device32 = fuzz_support::started_device(new DisplayDevice32, 24);
  static DisplayDevice* device16 = fuzz_support::started_device(new DisplayDevice16, 16);
  if (size == 0 || size > 0xFFFFFF) return 0;
  MemoryFile stream;
  if (stream.alloc(static_cast<u32>(size)) != status::kOk) return 0;
  std::memcpy(stream.data(), data, size);
  decode_everywhere(device32, device16, stream);
  mend_ihdr_crc(stream.data(), size);
  if (std::memcmp(stream.data(), data, size) != 0) decode_everywhere(device32, device16, stream);
  return 0;
}
