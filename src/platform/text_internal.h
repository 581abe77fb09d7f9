// Private to the platform's text service: the layout of a device context and of a font object, and
// the lock that serialises the service.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/text_backend.h"

namespace plat {

struct DeviceContext {
  PixelTarget target;  // pixels null for a measuring context
  Font* font = nullptr;
  std::uint32_t text_colour = 0x000000;
  std::uint32_t bk_colour = 0xFFFFFF;
  int bk_mode = kBkOpaque;
  std::uint32_t align = 0;
};

struct Font {
  LogFont lf{};
  std::shared_ptr<SizedFont> sized;
  TextBackend* backend = nullptr;  // the backend that made it
  int selections = 0;              // device contexts it is selected into
};

std::recursive_mutex& text_lock();

// Shift-JIS lead bytes as the engine's text code splits characters (0xFD..0xFF included, so that
// measuring and drawing agree on every byte sequence).
constexpr bool text_is_lead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// How a face name a LogFont carries matches a family name (both CP932): 2 equal without regard to
// case; 1 the face fills the field (30 or 31 bytes, the cut never splitting a character) and begins
// the longer name; 0 no match.
int face_name_match(std::string_view name, std::string_view face);

}  // namespace plat
