// Arbitrary bytes as a speaker name and a message text through the whole message road: expansion
// into the backlog, composition in the style the first byte picks, layout, run drawing and the
// reveal until it ends. Every text must end, no read may pass its NUL and no run may overflow.
// The fixed-metric text backend keeps the run fast and independent of fonts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/font_fake.h"
#include "scenario/game_state.h"
#include "text/message_window.h"

namespace {

class FuzzHost : public MessageWindowHost {
 public:
  DisplayDevice* display() override { return device; }
  RasterSurface* screen() override { return device->screen_surface(); }
  int text_antialias() override { return antialias; }
  DisplayDevice* device = nullptr;
  int antialias = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  static DisplayDevice32* device = [] {
    auto* d = new DisplayDevice32;
    DisplayDescriptor desc{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
    if (d->init(&desc) != status::kOk) std::abort();
    return d;
  }();
  FuzzHost host;
  host.device = device;
  host.antialias = data[0] & 1;
  MessageWindow window;
  window.set_host(&host);
  window.init();
  window.style = (data[0] >> 1) % 5;
  // String variable 1 holds a reference to itself, as a loaded save could.
  std::strcpy(g_game_state.string_vars[1], "@s001@n");
  // The name is the bytes up to the first NUL, the text the rest (each in its own exact block).
  const auto* body = reinterpret_cast<const char*>(data + 1);
  const std::size_t body_size = size - 1;
  const void* nul = std::memchr(body, 0, body_size);
  const std::size_t name_len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - body) : body_size;
  const std::size_t text_len = nul ? body_size - name_len - 1 : 0;
  std::unique_ptr<char[]> name(new char[name_len + 1]);
  std::memcpy(name.get(), body, name_len);
  name[name_len] = '\0';
  std::unique_ptr<char[]> text(new char[text_len + 1]);
  if (text_len) std::memcpy(text.get(), body + name_len + 1, text_len);
  text[text_len] = '\0';
  char out[MessageWindow::kOutNameSize];
  window.push_backlog(nullptr, (data[0] & 0x40) ? name.get() : nullptr, text.get(), out);
  window.set_current_entry(nullptr, nullptr, text.get());  // the raw text, codes unexpanded
  if (window.show_message(0) == 1) {
    window.restart_reveal(device->screen_surface());
    for (int n = 0; n < 100000 && window.reveal_step(device->screen_surface(), 0, 0) == 1; ++n) {
    }
  }
  window.release();
  fake.clear_calls();
  return 0;
}
