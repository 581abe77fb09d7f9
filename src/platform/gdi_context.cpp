#include "platform/gdi.h"

#include <new>

namespace plat {

struct DeviceContext {
  PixelTarget target;
};

DeviceContext* dc_create(const PixelTarget& target) {
  if (!target.pixels || target.width < 1 || target.height < 1) return nullptr;
  if (target.bits_per_pixel != 32 && target.bits_per_pixel != 16) return nullptr;
  auto* dc = new (std::nothrow) DeviceContext;
  if (dc) dc->target = target;
  return dc;
}

void dc_destroy(DeviceContext* dc) { delete dc; }

}  // namespace plat
