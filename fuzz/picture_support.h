// What the picture fuzz targets share: display devices made without a window, to decode into.
#pragma once
#include "graphics/display_device.h"

namespace fuzz_support {

// Initialises a device for an 8x8 screen of the given colour depth; the device is returned.
inline DisplayDevice* started_device(DisplayDevice* d, int depth) {
  DisplayDescriptor desc;
  desc.size = kDisplayDescriptorSize;
  desc.width = 8;
  desc.height = 8;
  desc.depth = depth;
  (void)d->init(&desc);
  return d;
}

}  // namespace fuzz_support
