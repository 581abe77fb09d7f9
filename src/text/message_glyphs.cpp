// Glyphs of the message window: measuring, drawing the runs into the text layer (bi-level text out,
// or grey coverage for the anti-aliased path) and the typewriter reveal onto the screen.
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/gdi.h"
#include "text/message_window.h"

namespace {

constexpr u32 kLayerKey = 0xFFFF00FF;     // the layer fill of the text-out path
constexpr u32 kBacklogText = 0xFFFF00;    // backlog rows of the text-out path: cyan
constexpr u32 kBacklogShadow = 0xFF0000;  // with a blue shadow

std::uint32_t code_of(const char* ch, int single_byte) {
  const auto* p = reinterpret_cast<const u8*>(ch);
  if (single_byte || !is_sjis_lead(p[0]) || p[1] == 0) return p[0];
  return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

}  // namespace

int MessageWindow::char_advance(plat::DeviceContext* dc, const char* ch, plat::AbcWidths* abc,
                                int* bitmap_size, int single_byte) {
  plat::AbcWidths local{};
  if (!abc) abc = &local;
  *abc = plat::AbcWidths{0, 0, 0};
  if (bitmap_size) *bitmap_size = 0;
  if (!ch) return 0;
  const std::uint32_t code = code_of(ch, single_byte);
  // A character the text service cannot measure counts as a blank of no width.
  if (!plat::get_char_abc_widths(dc, code, code, abc)) *abc = plat::AbcWidths{0, 0, 0};
  if (host_->text_antialias() == 1) {
    plat::GlyphMetrics gm{};
    const std::uint32_t size = plat::get_glyph_gray8(dc, code, &gm, 0, nullptr);
    if (size != plat::kGlyphError) {
      if (bitmap_size) *bitmap_size = static_cast<int>(size);
      if (gm.black_box_x > abc->b) return abc->a + gm.black_box_x + abc->c;
    }
  }
  return abc->a + abc->b + abc->c;
}

void MessageWindow::draw_text_aa(plat::DeviceContext* dc, int x, int y, const char* text,
                                 RasterSurface* surface) {
  if (!dc || !text || !surface || surface->pixel_type() != pixel_type::kXrgb32) return;
  plat::TextMetrics tm{};
  plat::get_text_metrics(dc, &tm);
  auto* pixels = static_cast<u32*>(surface->lock());
  if (!pixels) return;
  const int w = surface->width(), h = surface->height(), pitch = surface->pitch();
  std::vector<u8> bits;
  const auto* p = reinterpret_cast<const u8*>(text);
  for (std::size_t i = 0; p[i];) {
    int bytes = 1;
    if (is_sjis_lead(p[i])) {
      if (p[i + 1] == 0) break;  // a lead byte without its trail ends the text
      bytes = 2;
    }
    const char* ch = text + i;
    i += static_cast<std::size_t>(bytes);
    plat::AbcWidths abc{};
    int size = 0;
    const int advance = char_advance(dc, ch, &abc, &size, bytes == 1 ? 1 : 0);
    const std::uint32_t code = code_of(ch, bytes == 1 ? 1 : 0);
    plat::GlyphMetrics gm{};
    if (size == 0) {  // measured without the grey path: ask for the bitmap's size here
      const std::uint32_t need = plat::get_glyph_gray8(dc, code, &gm, 0, nullptr);
      size = need == plat::kGlyphError ? 0 : static_cast<int>(need);
    }
    bits.assign(static_cast<std::size_t>(size), 0);
    std::uint32_t got = plat::get_glyph_gray8(dc, code, &gm, static_cast<std::uint32_t>(size), bits.data());
    // A glyph the text service cannot give is a blank.
    if (got == plat::kGlyphError || size == 0 || (gm.black_box_x == 1 && gm.black_box_y == 1)) {
      x += abc.a + abc.b + abc.c;
      continue;
    }
    const int row_bytes = (gm.black_box_x + 3) & ~3;
    for (int row = 0; row < gm.black_box_y; ++row) {
      const int py = y + tm.ascent - gm.origin_y + row;
      if (py < 0 || py >= h) continue;
      if (static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(row_bytes) > bits.size()) break;
      for (int col = 0; col < gm.black_box_x; ++col) {
        const int v = bits[static_cast<std::size_t>(row) * row_bytes + col];
        const int px = x + abc.a + col;
        if (v == 0 || px < 0 || px >= w) continue;
        const u32 f = static_cast<u32>(v * 4 - 1) & 0xFF;
        pixels[static_cast<std::size_t>(py) * pitch + px] = 0xFF000000u | f * 0x010101u;
      }
    }
    x += advance;
  }
  surface->unlock();
}

void MessageWindow::render_runs(int entry) {
  if (!layer_) return;
  plat::DeviceContext* dc = layer_->get_dc();
  if (!dc) return;
  const bool aa = host_->text_antialias() == 1;
  for (TextRun* run = first_run_; run && run->valid; run = run->next) {
    plat::Font* font = plat::font_create(&run->font);
    plat::Font* previous = plat::dc_select_font(dc, font);
    if (aa) {
      draw_text_aa(dc, run->layer_x, run->layer_y, run->text, layer_);
    } else {
      plat::dc_set_bk_mode(dc, plat::kBkTransparent);
      plat::dc_set_text_align(dc, 0);
      const u32 text = entry <= 0 ? run->text_colour : kBacklogText;
      const u32 shadow = entry <= 0 ? run->shadow_colour : kBacklogShadow;
      const int len = static_cast<int>(std::strlen(run->text));
      const int x = run->layer_x, y = run->layer_y;
      plat::dc_set_text_colour(dc, shadow);
      plat::text_out(dc, x + 1, y + 1, run->text, len);
      if (run->bold) plat::text_out(dc, x + 2, y + 1, run->text, len);
      plat::dc_set_text_colour(dc, text);
      plat::text_out(dc, x, y, run->text, len);
      if (run->bold) plat::text_out(dc, x + 1, y, run->text, len);
    }
    plat::dc_select_font(dc, previous);
    if (font) plat::font_destroy(font);
  }
}

void MessageWindow::fill_colour(RasterSurface* s, u32 colour) {
  if (s) (void)s->fill_rect(colour, nullptr);
}

void MessageWindow::ensure_colour_surfaces(int width, int height) {
  // The colour surfaces are as large as the largest cell, so no glyph is cut.
  for (RasterSurface** s : {&text_colour_surface_, &shadow_colour_surface_}) {
    if (!*s) continue;
    if ((*s)->width() >= width && (*s)->height() >= height) continue;
    const int w = width > (*s)->width() ? width : (*s)->width();
    const int h = height > (*s)->height() ? height : (*s)->height();
    if ((*s)->create(w, h) == status::kOk)
      fill_colour(*s, *s == text_colour_surface_ ? filled_text_colour_ : filled_shadow_colour_);
  }
}

void MessageWindow::draw_cell(RasterSurface* target, const GlyphCell& cell, int entry) {
  if (!target || !layer_) return;
  const int x = text_rect.left + cell.window_x;
  const int y = text_rect.top + cell.window_y;
  if (host_->text_antialias() != 1) {
    const Rect r{cell.layer_x, cell.layer_y, cell.layer_x + cell.advance, cell.layer_y + cell.size};
    (void)target->blit_key(x, y, layer_, &r, kLayerKey);
    return;
  }
  if (cell.advance < 1 || cell.size < 1) return;
  const ColourRecord& text_rec =
      g_settings_block.colour(entry == 0 ? colour_index::kText : colour_index::kAltText);
  const ColourRecord& shadow_rec =
      g_settings_block.colour(entry == 0 ? colour_index::kTextShadow : colour_index::kAltTextShadow);
  ensure_colour_surfaces(cell.advance, cell.size);
  const Rect r{0, 0, cell.advance, cell.size};
  // A cell in the layout's default colour shows the settings' colour; a markup colour its own.
  const u32 shadow = cell.shadow_colour == kDefaultShadowColour ? filled_view_shadow_ : cell.shadow_colour;
  if (shadow != filled_shadow_colour_) {
    fill_colour(shadow_colour_surface_, shadow);
    filled_shadow_colour_ = shadow;
  }
  (void)target->blit_mask_alpha_opacity(x + 1, y + 1, shadow_colour_surface_, &r, layer_, cell.layer_x,
                                        cell.layer_y, static_cast<float>(shadow_rec.level / 255.0));
  const u32 text = cell.text_colour == kDefaultTextColour ? filled_view_text_ : cell.text_colour;
  if (text != filled_text_colour_) {
    fill_colour(text_colour_surface_, text);
    filled_text_colour_ = text;
  }
  (void)target->blit_mask_alpha_opacity(x, y, text_colour_surface_, &r, layer_, cell.layer_x, cell.layer_y,
                                        static_cast<float>(text_rec.level / 255.0));
}

int MessageWindow::reveal_step(Surface* target_surface, int entry, int backlog_colours) {
  if (!visible) return 0;
  const bool live = entry == 0 && backlog_colours == 0;  // only the live message notifies
  if (entry < 0) entry = shown_entry;
  auto* target = dynamic_cast<RasterSurface*>(target_surface);
  if (host_->text_antialias() == 1) {
    filled_view_text_ =
        colourref(g_settings_block.colour(backlog_colours ? colour_index::kAltText : colour_index::kText));
    filled_view_shadow_ = colourref(
        g_settings_block.colour(backlog_colours ? colour_index::kAltTextShadow : colour_index::kTextShadow));
    fill_colour(text_colour_surface_, filled_view_text_);
    fill_colour(shadow_colour_surface_, filled_view_shadow_);
    filled_text_colour_ = filled_view_text_;
    filled_shadow_colour_ = filled_view_shadow_;
  }
  while (cursor_ && cursor_->valid && cursor_->name_flag) {
    draw_cell(target, *cursor_, entry);
    cursor_ = (cursor_->next && cursor_->next->valid) ? cursor_->next : nullptr;
  }
  if (!cursor_ || !cursor_->valid) return 0;
  const GlyphCell& cell = *cursor_;
  draw_cell(target, cell, entry);
  if (!backlog_colours) host_->set_glyph_delay(cell.glyph_delay);
  const int cursor_x = text_rect.left + cell.window_x + cell.advance;
  const int cursor_y = text_rect.top + cell.window_y + cell.size - 16;
  if (live && cell.wait_kind == kWaitClick) {
    host_->set_scene_mode(kModeClickPause);
    host_->show_wait_cursor(cursor_x, cursor_y, true);
  }
  if (cell.next && cell.next->valid) {
    cursor_ = cell.next;
    return 1;
  }
  if (live) {
    host_->set_scene_mode(kModeComplete);
    host_->show_wait_cursor(cursor_x, cursor_y, false);
  }
  cursor_ = nullptr;
  return 0;
}
