// The typewriter reveal: the order of cells, the notices to the screens, both render paths' pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "message_test_support.h"
#include "platform/gdi.h"

namespace {

using message_test::MessageFixture;

// Steps the message window's reveal and checks what it tells the host and what it leaves on the
// screen. Most tests lay out a message, call restart_reveal to begin at its first cell and then
// reveal_step until it returns 0. The notice tests empty the host's list before they step, and the
// pixel tests blacken the screen first, so that what they find comes from the steps. The last test
// calls the grey text writer directly on a surface of its own.
class Reveal : public MessageFixture {
 protected:
  // Takes screen coordinates, so callers add the text rectangle's origin (20, 456) to a position
  // inside the window. The value is copied out before the unlock because the pointer is used only
  // while the surface is locked.
  u32 pixel(int x, int y) {
    RasterSurface* s = device.screen_surface();
    const auto* p = static_cast<const u32*>(s->lock());
    const u32 v = p[y * s->pitch() + x];
    s->unlock();
    return v;
  }
};

TEST_F(Reveal, NameCellsAtOnceThenOneCellAStep) {
  window->style = 0;
  show("Lirae", "ab@kwcd");  // 5 name cells, then a, b, c (after @kw), d
  window->restart_reveal(device.screen_surface());
  host.notices.clear();
  ASSERT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 1);
  // Six hops pass the five cells of the name and a, which leaves the cursor on b.
  EXPECT_EQ(window->reveal_cursor(), window->first_cell()->next->next->next->next->next->next)
      << "the five name cells and the first text cell were shown";
  // Six cells appeared but only one delay was sent: the name cells send none.
  ASSERT_EQ(host.of("delay").size(), 1u);
  EXPECT_TRUE(host.of("mode").empty());
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 1);  // b
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 1);  // c: the click pause
  ASSERT_EQ(host.of("mode").size(), 1u);
  EXPECT_EQ(host.of("mode")[0].a, 12);
  ASSERT_EQ(host.of("cursor").size(), 1u);
  // c is at window (20, 30), 10 wide, 20 high; the text rectangle starts at (20, 456).
  EXPECT_EQ(host.of("cursor")[0].a, 20 + 20 + 10);
  // The cursor goes to the right edge of the cell, x = 50, and 16 pixels above its bottom, y =
  // 490.
  EXPECT_EQ(host.of("cursor")[0].b, 456 + 30 + 20 - 16);
  EXPECT_EQ(host.of("cursor")[0].c, 1) << "the pause restarts the cursor's animation";
  // The step that shows the last cell already returns 0, so a loop that runs while the result is 1
  // still shows that cell.
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 0);  // d: complete
  ASSERT_EQ(host.of("mode").size(), 2u);
  EXPECT_EQ(host.of("mode")[1].a, 13);
  EXPECT_EQ(host.of("cursor")[1].a, 20 + 30 + 10);
  EXPECT_EQ(host.of("cursor")[1].c, 0);
  EXPECT_EQ(window->reveal_cursor(), nullptr);
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 0) << "nothing left";
  // One delay each for a, b, c and d; the extra call after the end adds none.
  EXPECT_EQ(host.of("delay").size(), 4u);
}

TEST_F(Reveal, DelaysPerCellAndNoNoticesFromBacklogRowsOrTheWholeRedraw) {
  window->style = 4;
  show(nullptr, "@ms0030a@ms0070b@kwc");
  window->restart_reveal(device.screen_surface());
  host.notices.clear();
  while (window->reveal_step(device.screen_surface(), 0, 0) == 1) {
  }
  const auto d = host.of("delay");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].a, 30);
  EXPECT_EQ(d[1].a, 70);
  // c has no @ms of its own and keeps the 70 set before b.
  EXPECT_EQ(d[2].a, 70);
  // A backlog row (entry 2 in the backlog colours) and the whole redraw (entry -1) tell nobody.
  for (int entry : {2, -1, 0}) {
    host.notices.clear();
    window->restart_reveal(device.screen_surface());
    // Entries 2 and 0 pass the backlog flag as 1 and entry -1 passes 0, so either the flag or the
    // negative entry is enough to silence the @kw pause and the end notice.
    const int backlog = entry == 0 ? 1 : (entry == 2 ? 1 : 0);
    while (window->reveal_step(device.screen_surface(), entry, backlog) == 1) {
    }
    EXPECT_TRUE(host.of("mode").empty()) << entry;
    EXPECT_TRUE(host.of("cursor").empty()) << entry;
  }
  // Only names: nothing to reveal after them, no notices.
  window->style = 4;
  window->push_backlog(nullptr, "Name", nullptr);
  window->show_message(0);
  window->restart_reveal(device.screen_surface());
  host.notices.clear();
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 0);
  EXPECT_TRUE(host.of("mode").empty());
  window->visible = 0;
  window->restart_reveal(device.screen_surface());
  EXPECT_EQ(window->reveal_step(device.screen_surface(), 0, 0), 0) << "a hidden window shows nothing";
}

TEST_F(Reveal, TextOutPathKeysTheLayerAndBacklogRowsAreCyan) {
  window->style = 4;
  RasterSurface* screen = device.screen_surface();
  for (int entry : {0, 1}) {
    screen->fill_rect(0x000000, nullptr);
    window->push_backlog(nullptr, nullptr, "@ccff0000W");  // red W
    // The newer message moves the W from entry 0 to entry 1.
    if (entry == 1) window->push_backlog(nullptr, nullptr, "x");
    ASSERT_EQ(window->show_message(entry), 1);
    window->restart_reveal(screen);
    screen->fill_rect(0x000000, nullptr);
    // The entry number doubles as the backlog flag: 0 is the live message, 1 a backlog row, whose
    // cyan overrides the red markup.
    while (window->reveal_step(screen, entry, entry) == 1) {
    }
    // The fake W is a box from the cell top to the baseline (ascent 18): at window (0, 4).
    EXPECT_EQ(pixel(20 + 4, 456 + 4 + 8), entry == 0 ? 0xFF0000u : 0x00FFFFu) << entry;
    // Row 19 of the cell lies below the 18 rows of the box, so no glyph covers it.
    EXPECT_EQ(pixel(20 + 4, 456 + 4 + 19), 0u) << "the layer's magenta is keyed out";
  }
}

TEST_F(Reveal, AntiAliasedPathBlendsTheColoursThroughTheCoverage) {
  host.antialias = 1;
  // SetUp has already run init with antialias 0, so it runs again now that the host's value has
  // changed.
  window->init();
  window->style = 4;
  RasterSurface* screen = device.screen_surface();
  g_settings_block.set_colour(colour_index::kText, ColourRecord{255, 255, 255, 255});
  // A black shadow on a black screen leaves no trace, so the lit pixels come from the text colour.
  g_settings_block.set_colour(colour_index::kTextShadow, ColourRecord{255, 0, 0, 0});
  show(nullptr, "W@cc00ff00W");
  window->restart_reveal(screen);
  screen->fill_rect(0x000000, nullptr);
  while (window->reveal_step(screen, 0, 0) == 1) {
  }
  // Full coverage (level 64 -> 255) at level 255 on black: (255 * 255) >> 8 = 254.
  EXPECT_EQ(pixel(20 + 4, 456 + 4 + 8), 0xFEFEFEu);
  // The second W starts 10 pixels in, so 14 is 4 pixels inside it. Its green also comes out as
  // 254, not 255.
  EXPECT_EQ(pixel(20 + 14, 456 + 4 + 8), 0x00FE00u) << "a markup colour shows in this path too";
  EXPECT_EQ(pixel(20 + 4, 456 + 4 + 30), 0u);
  // A size larger than the colour surfaces is not cut.
  show(nullptr, "@wh99@ww");
  window->restart_reveal(screen);
  screen->fill_rect(0x000000, nullptr);
  while (window->reveal_step(screen, 0, 0) == 1) {
  }
  EXPECT_GE(window->text_colour_surface()->height(), 99);
  const GlyphCell* c = window->first_cell();
  ASSERT_TRUE(c && c->valid);
  // This point is 80 rows down a cell 99 high, so it stays black if the glyph is cut off above it.
  EXPECT_EQ(pixel(20 + c->window_x + 40, 456 + c->window_y + 80), 0xFEFEFEu);
  g_settings.set_defaults();
}

TEST_F(Reveal, GreyCoverageWriterSkipsBlanksAndStopsAtALoneLeadByte) {
  RasterSurface* s = device.create_raster_surface(surface_kind::kDib);
  ASSERT_EQ(s->create(64, 32), status::kOk);
  s->fill_rect(0, nullptr);
  plat::LogFont lf{};
  lf.height = 20;
  lf.width = 10;
  plat::Font* f = plat::font_create(&lf);
  plat::DeviceContext* dc = s->get_dc();
  plat::dc_select_font(dc, f);
  // The pen starts at 2, the space moves it to 12, and W fills columns 12 to 21. The lone lead
  // byte at the end must add nothing.
  window->draw_text_aa(dc, 2, 0, " W\x82", s);
  const auto* p = static_cast<const u32*>(s->lock());
  int written = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const u32 v = p[y * s->pitch() + x];
      if (v) {
        ++written;
        EXPECT_EQ(v, 0xFFFFFFFFu);
        EXPECT_GE(x, 12) << "the space wrote nothing and advanced 10";
        EXPECT_LT(x, 22);
      }
    }
  s->unlock();
  // The box is 10 wide and 18 high, 180 pixels; a larger count would mean that the space or the
  // lone byte had drawn something.
  EXPECT_EQ(written, 10 * 18);
  // The font is selected out before it is destroyed, so the context is not left holding a
  // destroyed font.
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(f);
}

}  // namespace
