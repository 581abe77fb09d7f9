// kzx_convert: turns a PNG into an image part (".kzx") and a part (".kzx" or ".bmp") back into a
// PNG, through the engine's own codec. The picture keeps its colours and its alpha both ways:
// inside the part they are stored blue, green, red, alpha as the engine's surfaces hold them.
// The engine ignores the fourth byte of a game picture; a part whose fourth bytes are all 0 (as
// most game pictures are) becomes an opaque RGB PNG instead of an invisible one.
//
// Exit status 0 on success, 1 on a failure (what went wrong on stderr), 2 on bad usage.
#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/png_picture.h"
#include "graphics/surface.h"

namespace {

constexpr const char* kUsage =
    "usage: kzx_convert to-kzx <in.png> <out.kzx>\n"
    "       kzx_convert to-png <in.kzx|in.bmp> <out.png>\n"
    "Converts a PNG into a game picture (.kzx) and a game picture or BMP back into a PNG, with the\n"
    "engine's own codec. Colours and alpha are kept both ways; a picture whose alpha is 0\n"
    "everywhere (the engine ignores it) is written as an opaque RGB PNG.\n";

int usage(std::FILE* to, int code) {
  std::fputs(kUsage, to);
  return code;
}

// What a codec or file status means to the person who ran the tool. `reading_png`: the input was
// to be a PNG file.
const char* status_words(StatusCode st, bool reading_png) {
  switch (st) {
    case status::kOpenFailed: return "cannot open the file";
    case status::kIoFailed: return "cannot read or write the file";
    case status::kOutOfMemory: return "out of memory";
    case status::kEndOfData: return reading_png ? "damaged PNG file (it ends early)" : "damaged container (it ends early)";
    case status::kNotBmp: return "not a game picture (.kzx) or BMP file";
    case status::kBadBmpDepth: return "a BMP of a depth other than 16 or 24 bits";
    case status::kPngFailed: return reading_png ? "damaged PNG file" : "damaged container (its picture data does not decode)";
    case status::kUnsupportedPixelType: return "a picture layout the engine does not read";
    case status::kBadArgument: return "the picture is too large";
    default: return status_name(st);
  }
}

int fail(const char* what, const char* path, StatusCode st, bool reading_png = false) {
  std::fprintf(stderr, "kzx_convert: cannot %s %s: %s\n", what, path, status_words(st, reading_png));
  return 1;
}

bool starts_as_png(const char* path) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  DiskFile f;
  if (f.open_read(path) != status::kOk) return true;  // the reader reports the open failure
  unsigned char head[8] = {};
  const bool read = f.read(head, 8) == status::kOk;
  f.close();
  return read && std::memcmp(head, kSignature, 8) == 0;
}

// True when every pixel's fourth byte is 0.
bool alpha_all_zero(Surface* picture) {
  const auto* pixels = static_cast<const u8*>(picture->lock());
  if (!pixels) return false;
  bool zero = true;
  for (int y = 0; y < picture->height() && zero; ++y) {
    const u8* row = pixels + static_cast<std::size_t>(picture->pitch()) * 4 * static_cast<std::size_t>(y);
    for (int x = 0; x < picture->width() && zero; ++x) zero = row[4 * x + 3] == 0;
  }
  picture->unlock();
  return zero;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return usage(stdout, 0);
  if (argc != 4) return usage(stderr, 2);
  const char* mode = argv[1];
  const char* in = argv[2];
  const char* out = argv[3];
  const bool to_kzx = std::strcmp(mode, "to-kzx") == 0;
  if (!to_kzx && std::strcmp(mode, "to-png") != 0) return usage(stderr, 2);

  DisplayDevice32 device;
  DisplayDescriptor desc;
  desc.size = kDisplayDescriptorSize;
  desc.width = 1;
  desc.height = 1;
  desc.depth = 24;
  if (const StatusCode st = device.init(&desc); st != status::kOk) return fail("start", "the picture device", st);
  Surface* picture = device.create_surface(surface_kind::kHeap);
  if (!picture) return fail("make", "a surface", status::kOutOfMemory);

  KzxCodec codec;
  if (to_kzx) {
    if (!starts_as_png(in)) {
      std::fprintf(stderr, "kzx_convert: cannot read %s: not a PNG file\n", in);
      return 1;
    }
    if (const StatusCode st = load_png_picture(picture, in); st != status::kOk) return fail("read", in, st, true);
    if (const StatusCode st = codec.save_file(out, picture); st != status::kOk) return fail("write", out, st);
  } else {
    if (const StatusCode st = codec.load_file(picture, in); st != status::kOk) return fail("read", in, st);
    const bool opaque = alpha_all_zero(picture);
    if (const StatusCode st = save_png_picture(out, picture, opaque); st != status::kOk) return fail("write", out, st);
  }
  return 0;
}
