#include "screens/screen_parts.h"

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "screens/screen_host.h"

namespace {
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kWheelForward = 275;
constexpr int kWheelBackward = 276;
}  // namespace

bool ScreenSheet::ensure(ScreenHost& host) {
  if (surface_) return true;
  DisplayDevice* display = host.display();
  if (!display) return false;
  surface_ = display->create_raster_surface(surface_kind::kHeap);
  return surface_ != nullptr;
}

int ScreenSheet::load(ScreenHost& host, const char* name) {
  if (!ensure(host)) return 0;
  return host.load_image(surface_, name);
}

int ScreenSheet::make(ScreenHost& host, int w, int h) {
  if (!ensure(host)) return 0;
  return surface_->create(w, h) == status::kOk ? 1 : 0;
}

void ScreenSheet::release(ScreenHost& host) {
  if (!surface_) return;
  if (DisplayDevice* display = host.display()) (void)display->destroy_surface(surface_);
  surface_ = nullptr;
}

void copy_page(RasterSurface* target, Surface* sheet) {
  copy_sprite(target, sheet, Rect{0, 0, 800, 600}, 0, 0);
}

void copy_sprite(RasterSurface* target, Surface* sheet, const Rect& src, int x, int y) {
  if (!target || !sheet) return;
  (void)target->blit(x, y, sheet, &src);
}

void draw_digits(RasterSurface* target, Surface* sheet, const DigitFont& font, int value, int count, int x,
                 int y, int advance) {
  if (!target || !sheet || count < 1 || count > 9) return;
  int v = value < 0 ? 0 : value;
  int digits[9] = {};
  for (int k = count - 1; k >= 0; --k) {
    digits[k] = v % 10;
    v /= 10;
  }
  for (int k = 0; k < count; ++k) {
    (void)target->blit_mask_alpha(x + advance * k, y, sheet, &font.patch, sheet,
                                  font.mask_x + font.cell_width * digits[k], font.mask_y);
  }
}

bool page_key(int code, int page_count, int* page) {
  if (!page || page_count < 1) return false;
  if (code == kPageUp || code == kWheelForward) {
    *page = (*page + page_count - 1) % page_count;
    return true;
  }
  if (code == kPageDown || code == kWheelBackward) {
    *page = (*page + 1) % page_count;
    return true;
  }
  return false;
}
