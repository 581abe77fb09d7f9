// Fuzz target for the BMP reader: any bytes decoded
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DisplayDevice* device32 = fuzz_support::started_device(new DisplayDevice32, 24);
  static DisplayDevice* device16 = fuzz_support::started_device(new DisplayDevice16, 16);
  if (size == 0 || size > 0xFFFFFF) return 0;
  MemoryFile stream;
  if (stream.alloc(static_cast<u32>(size)) != status::kOk) return 0;
  std::memcpy(stream.data(), data, size);
  for (DisplayDevice* device : {device32, device16}) {
    Surface* surface = device->create_surface(surface_kind::kHeap);
    if (!surface) continue;
    BmpCodec codec;
    (void)codec.decode(surface, &stream);
    device->destroy_surface(surface);
  }
  return 0;
}
