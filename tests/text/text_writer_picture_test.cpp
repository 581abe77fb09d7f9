// A paragraph typeset on the installed faces (IPAGothic behind "ＭＳ ゴシック"), with drop shadow
// and double strike, compared with its golden picture (see golden_picture.h).
#include <gtest/gtest.h>

#include "golden_picture.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "text/text_writer.h"

namespace {

// 「吾輩は猫である。名前は無い。」 (the first 。 hangs at the line end) @Cff8040 どこで生れたか頓と
// 見当がつかぬ。 then a Latin sentence without shadow or double strike, wrapped by words.
const char kParagraph[] =
    "\x81\x75\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x96\xb3"
    "\x82\xa2\x81\x42\x81\x76"
    "@Cff8040"
    "\x82\xc7\x82\xb1\x82\xc5\x90\xb6\x82\xea\x82\xbd\x82\xa9\x93\xda\x82\xc6\x8c\xa9\x93\x96\x82\xaa\x82\xc2"
    "\x82\xa9\x82\xca\x81\x42"
    "@N@R@ASE@ABEThe quick brown fox jumps over the @AUlazy@AUE dog.";

TEST(TextWriterPicture, ParagraphWithShadowAndDoubleStrike) {
  DisplayDevice32 device;
  TextWriter writer;
  ASSERT_EQ(writer.create(&device, 320, 150), status::kOk);
  TextStyle style{};
  ASSERT_EQ(writer.default_style(&style), status::kOk);
  style.font_style.font.height = 20;
  style.font_style.font.width = 10;
  style.font_style.shadow = 1;
  style.font_style.double_strike = 1;
  style.font_style.shadow_colour = 0x444444;
  style.pen_x = 0;
  style.pen_y = 4;
  style.left_margin = 6;
  ASSERT_EQ(writer.set_style(&style), status::kOk);
  ASSERT_EQ(writer.draw_text(kParagraph), status::kOk);

  RasterSurface* s = writer.surface();
  golden::Picture pic;
  pic.width = s->width();
  pic.height = s->height();
  const auto* px = static_cast<const u32*>(s->lock());
  ASSERT_NE(px, nullptr);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(px[y * s->pitch() + x]);
  s->unlock();
  for (u32 v : pic.pixels) ASSERT_EQ(v >> 24, 0u) << "text out writes the fourth byte as 0";
  golden::compare_with_golden(pic, "text/typeset_paragraph.png");
}

}  // namespace
