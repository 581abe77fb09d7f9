// Drawing surfaces: surfaces that also carry the raster operations. The screen surface, the work
// surfaces and the surfaces of the screens, text layers and effects are drawing surfaces; plain
// surfaces (surface.h) only hold pictures.
//
// Class families: RasterSurface16 draws on RGB555 pixels, RasterSurface32 on 0xXXRRGGBB words; each
// comes with a heap-backed and a DIB-backed concrete class, made by the display device's
// create_raster_surface(kind).
#pragma once
#include "graphics/surface.h"

class RasterSurface : public Surface {
 public:
  // The drawing context holding the pixels (null for heap surfaces): the source of presentation.
  virtual plat::DeviceContext* blit_dc() { return get_dc(); }
  virtual void no_op() {}

 protected:
  RasterSurface(DisplayDevice* device, PixelStorage storage, PixelType type)
      : Surface(device, storage, type) {}
};

class RasterSurface16 : public RasterSurface {
 protected:
  RasterSurface16(DisplayDevice* device, PixelStorage storage)
      : RasterSurface(device, storage, pixel_type::kRgb555) {}
};

class RasterSurface32 : public RasterSurface {
 protected:
  RasterSurface32(DisplayDevice* device, PixelStorage storage)
      : RasterSurface(device, storage, pixel_type::kXrgb32) {}
};

class MemoryRasterSurface16 : public RasterSurface16 {
 public:
  explicit MemoryRasterSurface16(DisplayDevice* device) : RasterSurface16(device, PixelStorage::heap) {}
};
class DibRasterSurface16 : public RasterSurface16 {
 public:
  explicit DibRasterSurface16(DisplayDevice* device) : RasterSurface16(device, PixelStorage::dib) {}
};
class MemoryRasterSurface32 : public RasterSurface32 {
 public:
  explicit MemoryRasterSurface32(DisplayDevice* device) : RasterSurface32(device, PixelStorage::heap) {}
};
class DibRasterSurface32 : public RasterSurface32 {
 public:
  explicit DibRasterSurface32(DisplayDevice* device) : RasterSurface32(device, PixelStorage::dib) {}
};
