// A text backend with fixed metrics, for tests of text layout, typesetting and reveal: exact and
// independent of the installed fonts. Install it with ScopedTextBackend (text_backend.h).
//
// Metrics of a font of cell height h (a height of 0 counts as 16, a negative one as its size):
//  - half-width characters (single bytes) advance by the width when it is set, else by h / 2;
//    two-byte characters by twice the width, else by h; bold adds 1 to every advance;
//  - control bytes (below 0x20, and 0x7F) advance by 0; spaces (0x20, 0x8140) are blank;
//  - every other glyph is a box of level 64 as wide as its advance, from the cell top to the
//    baseline, with A = C = 0;
//  - ascent = h - h / 8, descent = h / 8.
// Every text-out call is recorded.
#pragma once
#include <string>
#include <vector>

#include "platform/text_backend.h"

namespace plat {

class FakeTextBackend final : public TextBackend {
 public:
  FakeTextBackend();
  std::vector<std::string> families() override { return families_; }
  std::shared_ptr<SizedFont> open(const LogFont& lf) override;
  void record_text_out(const TextOutRecord& r) override { calls_.push_back(r); }

  void set_families(std::vector<std::string> names) { families_ = std::move(names); }
  const std::vector<TextOutRecord>& text_out_calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }

 private:
  std::vector<std::string> families_;
  std::vector<TextOutRecord> calls_;
};

}  // namespace plat
