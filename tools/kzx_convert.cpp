// kzx_convert: turns a PNG into an image part (".kzx") and a part (".kzx" or ".bmp") back into a
// PNG, through the engine's own codec. The picture keeps its colours and its alpha both ways:
// inside the part they are stored blue, green, red, alpha as the engine's surfaces hold them.
//
//   kzx_convert to-kzx <in.png> <out.kzx>
//   kzx_convert to-png <in.kzx|in.bmp> <out.png>
//
// Exit status 0 on success, 1 on a failure (with the codec status on stderr), 2 on bad usage.
#include <cstdio>
#include <cstring>

#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/png_picture.h"
#include "graphics/surface.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kzx_convert to-kzx <in.png> <out.kzx>\n"
               "       kzx_convert to-png <in.kzx|in.bmp> <out.png>\n");
  return 2;
}

int fail(const char* what, const char* path, StatusCode st) {
  std::fprintf(stderr, "kzx_convert: %s %s: %s\n", what, path, status_name(st));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const char* mode = argv[1];
  const char* in = argv[2];
  const char* out = argv[3];
  const bool to_kzx = std::strcmp(mode, "to-kzx") == 0;
  if (!to_kzx && std::strcmp(mode, "to-png") != 0) return usage();

  DisplayDevice32 device;
  DisplayDescriptor desc;
  desc.size = kDisplayDescriptorSize;
  desc.width = 1;
  desc.height = 1;
  desc.depth = 24;
  if (const StatusCode st = device.init(&desc); st != status::kOk) return fail("start", "device", st);
  Surface* picture = device.create_surface(surface_kind::kHeap);
  if (!picture) return fail("make", "surface", status::kOutOfMemory);

  KzxCodec codec;
  if (to_kzx) {
    if (const StatusCode st = load_png_picture(picture, in); st != status::kOk) return fail("read", in, st);
    if (const StatusCode st = codec.save_file(out, picture); st != status::kOk) return fail("write", out, st);
  } else {
    if (const StatusCode st = codec.load_file(picture, in); st != status::kOk) return fail("read", in, st);
    if (const StatusCode st = save_png_picture(out, picture); st != status::kOk) return fail("write", out, st);
  }
  return 0;
}
