// Arbitrary bytes as "fonttype.txt": the four tokens (face, anti-aliasing, size, font-list log)
// read into a message window. Runs in a scratch folder, where the font-list log may be written.
#include <cstddef>
#include <cstdint>

#include "scratch_folder.h"
#include "core/text_reader.h"
#include "platform/font_fake.h"
#include "text/font_list.h"
#include "text/message_window.h"

namespace {

class FuzzHost : public MessageWindowHost {
 public:
  int text_antialias() override { return antialias; }
  void set_text_antialias(int on) override { antialias = on; }
  int antialias = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::enter_scratch_folder("fonttype");  // removed when the run ends
  static plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  static bool listed = [] {
    collect_installed_fonts();
    return true;
  }();
  (void)listed;
  FuzzHost host;
  MessageWindow window;
  window.set_host(&host);
  ScriptTextReader reader;
  if (size > 0 && reader.set_text(data, static_cast<u32>(size)) != status::kOk) return 0;
  window.apply_font_settings(&reader);
  window.reset_font();
  if (window.base_text_size < 1 || window.base_text_size > 255) __builtin_trap();
  return 0;
}
