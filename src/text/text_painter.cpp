/*
 * Draws strings by layering plain text-out calls, with every setting read from one heap-held style
 * record. The setters only edit that record, so a change shows from the next draw on. Drawing on a
 * surface borrows its context, passes it to the context version and gives it back.
 */
#include "text/text_painter.h"

#include <cstring>

#include "graphics/surface.h"
#include "platform/gdi.h"

// The record is filled before any setter or draw can read it.
TextPainter::TextPainter() : style_(new FontStyle{}) { default_style(style_); }

TextPainter::~TextPainter() { delete style_; }

StatusCode TextPainter::draw_text(plat::DeviceContext* dc, int x, int y, const char* text) {
  if (!dc || !text) return status::kMissingArgument;
  const int len = static_cast<int>(std::strlen(text));
  plat::Font* font = plat::font_create(&style_->font);
  plat::Font* previous = plat::dc_select_font(dc, font);
  // Opaque cell backgrounds would paint over the shadow and the earlier strike.
  plat::dc_set_bk_mode(dc, plat::kBkTransparent);
  plat::dc_set_text_align(dc, plat::kAlignLeft | plat::kAlignTop);
  // Only the value 1 switches an effect on; any other counts as off.
  const bool doubled = style_->double_strike == 1;
  // The shadow goes down first so that the text covers it where they overlap.
  if (style_->shadow == 1) {
    plat::dc_set_text_colour(dc, style_->shadow_colour);
    plat::text_out(dc, x + 1, y + 1, text, len);
    if (doubled) plat::text_out(dc, x + 2, y + 1, text, len);
  }
  plat::dc_set_text_colour(dc, style_->text_colour);
  if (doubled) plat::text_out(dc, x + 1, y, text, len);
  plat::text_out(dc, x, y, text, len);
  // The font must be out of the context before it is destroyed.
  plat::dc_select_font(dc, previous);
  if (font) plat::font_destroy(font);
  return status::kOk;
}

StatusCode TextPainter::draw_text_on_surface(Surface* surface, int x, int y, const char* text) {
  if (!surface || !text) return status::kMissingArgument;
  plat::DeviceContext* dc = surface->get_dc();
  if (!dc) return status::kNoDc;
  const StatusCode drawn = draw_text(dc, x, y, text);
  // The context is released even when the draw failed, and the draw's error takes precedence over
  // the release status.
  const StatusCode released = surface->release_dc();
  return drawn != status::kOk ? drawn : released;
}

StatusCode TextPainter::default_style(FontStyle* out) {
  if (!out) return status::kMissingArgument;
  *out = FontStyle{};
  // set_style accepts only records with this size, so one filled here can be edited and passed
  // back.
  out->size = kFontStyleSize;
  plat::LogFont& lf = out->font;
  lf.height = 16;
  lf.width = 8;
  lf.weight = plat::kWeightNormal;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, kDefaultFaceName);
  out->text_colour = 0xFFFFFF;
  out->shadow_colour = 0x000000;
  out->shadow = 0;
  out->double_strike = 1;
  return status::kOk;
}

void TextPainter::reset() { default_style(style_); }

StatusCode TextPainter::set_style(const FontStyle* style) {
  if (!style) return status::kMissingArgument;
  if (style->size != kFontStyleSize) return status::kBadRecordSize;
  *style_ = *style;
  return status::kOk;
}

void TextPainter::set_height(int height) {
  // A height of 25 gives a width of 12. A height of 1 keeps the old width, since half of it would
  // be 0.
  if (height > 1) style_->font.width = height / 2;
  if (height > 0) style_->font.height = height;
}

void TextPainter::set_cell(int width, int height) {
  if (width > 0) style_->font.width = width;
  if (height > 0) style_->font.height = height;
}

void TextPainter::set_face(const char* name) { plat::logfont_set_face(&style_->font, name); }
void TextPainter::set_italic(u8 italic) { style_->font.italic = italic; }
void TextPainter::set_double_strike(u8 on) { style_->double_strike = on; }
void TextPainter::set_shadow(u8 on) { style_->shadow = on; }
void TextPainter::set_text_colour(u32 colour) { style_->text_colour = colour; }
void TextPainter::set_shadow_colour(u32 colour) { style_->shadow_colour = colour; }
FontStyle* TextPainter::style() { return style_; }
