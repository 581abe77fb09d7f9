// Fixtures shared by the surface and display-device tests: a memory source that fails on demand and
// a presenter that records what it is given.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/surface.h"

namespace surface_test {

// While alive, surface memory requests go through here: they fail for every request when
// `fail_all`, or for a request of exactly `fail_bytes`; each request size is recorded.
class MemoryFailure {
 public:
  MemoryFailure() {
    active() = this;
    SurfaceMemory m;
    m.allocate = &allocate;
    set_surface_memory(m);
  }
  ~MemoryFailure() {
    set_surface_memory(SurfaceMemory{});
    active() = nullptr;
  }
  MemoryFailure(const MemoryFailure&) = delete;
  MemoryFailure& operator=(const MemoryFailure&) = delete;

  bool fail_all = false;
  std::size_t fail_bytes = 0;
  std::vector<std::size_t> requests;

 private:
  static MemoryFailure*& active() {
    static MemoryFailure* current = nullptr;
    return current;
  }
  static void* allocate(std::size_t bytes) {
    MemoryFailure* self = active();
    self->requests.push_back(bytes);
    if (self->fail_all || (self->fail_bytes != 0 && bytes == self->fail_bytes)) return nullptr;
    return std::calloc(bytes, 1);
  }
};

struct PresentCall {
  const void* pixels = nullptr;
  int pitch_bytes = 0;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  Rect rect;
  std::vector<u32> rect_pixels32;  // the presented rectangle row by row, for 32-bit pictures
};

class RecordingPresenter : public Presenter {
 public:
  bool present(const void* pixels, int pitch_bytes, int width, int height, int bits_per_pixel,
               const Rect& rect) override {
    PresentCall call{pixels, pitch_bytes, width, height, bits_per_pixel, rect, {}};
    if (bits_per_pixel == 32) {
      const auto* bytes = static_cast<const unsigned char*>(pixels);
      for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
          u32 word;
          std::memcpy(&word, bytes + static_cast<std::size_t>(y) * pitch_bytes + x * 4u, 4);
          call.rect_pixels32.push_back(word);
        }
      }
    }
    calls.push_back(call);
    return answer;
  }
  bool answer = true;
  std::vector<PresentCall> calls;
};

inline DisplayDescriptor descriptor(int width, int height, int depth, u32 window = 1) {
  DisplayDescriptor d;
  d.size = kDisplayDescriptorSize;
  d.width = width;
  d.height = height;
  d.depth = depth;
  d.window = window;
  return d;
}

}  // namespace surface_test
