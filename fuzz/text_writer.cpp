// Arbitrary bytes as a run of typesetter texts on one writer (so slot definitions of one text meet
// the references of the next): the first byte picks the flags and the surface size, the rest is cut
// at NUL bytes into texts, each held in an exact-size heap block. Every text must end, and no read
// may pass its NUL. The fixed-metric text backend keeps the run fast and independent of fonts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "graphics/display_device.h"
#include "platform/font_fake.h"
#include "text/text_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  DisplayDevice32 device;
  TextWriter writer;
  const std::uint8_t head = data[0];
  writer.set_flags(static_cast<u16>(((head & 1) ? TextWriter::kReserveForbidden : 0) |
                                    ((head & 2) ? TextWriter::kLatinWordWrap : 0)));
  if (writer.create(&device, 1 + (head >> 2) * 4, 1 + (head & 0x0C) * 4) != status::kOk) return 0;
  std::size_t start = 1;
  while (start < size) {
    std::size_t end = start;
    while (end < size && data[end] != 0) ++end;
    const std::size_t len = end - start;
    std::unique_ptr<char[]> text(new char[len + 1]);
    std::memcpy(text.get(), data + start, len);
    text[len] = '\0';
    writer.draw_text(text.get());
    fake.clear_calls();
    start = end + 1;
  }
  writer.release();
  return 0;
}
