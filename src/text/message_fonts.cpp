// The message window's fonts: the installed faces, the message font list, the window font and the
// layout font, and "fonttype.txt".
#include <cstring>
#include <string>

#include "core/log_file.h"
#include "core/text_reader.h"
#include "graphics/raster_surface.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "text/font_list.h"
#include "text/message_window.h"

namespace {
constexpr std::uint32_t kRasterFontType = 1;
constexpr std::uint32_t kDeviceFontType = 2;
constexpr u32 kFaceTokenMax = 999;
}  // namespace

int font_enum_proc(const plat::LogFont* lf, std::uint32_t font_type, void*) {
  if (g_installed_font_count >= kMaxInstalledFonts) return 0;
  if (font_type == kRasterFontType || font_type == kDeviceFontType) return 1;
  if (!lf) return 1;
  const char* face = lf->face_name;
  if (face[0] == '@' || face[0] == '$' || face[0] == '&') return 1;
  if (plat::compare_nocase(face, "Symbol") == 0) return 1;
  g_installed_fonts[g_installed_font_count].assign(face);
  ++g_installed_font_count;
  return 1;
}

void collect_installed_fonts() {
  g_installed_font_count = 0;
  plat::enum_font_families(font_enum_proc, nullptr);
}

void MessageWindow::reset_font() {
  window_font = plat::LogFont{};
  window_font.height = text_size;
  window_font.width = text_size >> 1;
  window_font.weight = plat::kWeightNormal;
  window_font.charset = plat::kJapaneseCharset;
  const int n = (current_font >= 0 && current_font < kFontSlots) ? current_font : 0;
  plat::logfont_set_face(&window_font, fonts[n].c_str());
}

void MessageWindow::set_face(const char* face) { plat::logfont_set_face(&window_font, face); }

void MessageWindow::select_font(int n) {
  if (n >= 0 && n < font_count) plat::logfont_set_face(&window_font, fonts[n].c_str());
}

void MessageWindow::add_font(const char* face) {
  if (font_count >= kFontSlots) return;
  if (face && is_font_installed(face))
    fonts[font_count].assign(face);
  else
    fonts[font_count].assign(fonts[0].c_str());
  ++font_count;
}

int MessageWindow::is_font_installed(const char* face) const {
  if (!face) return 0;
  for (int i = 0; i < g_installed_font_count; ++i)
    if (g_installed_fonts[i].compare_nocase_text(face) == 0) return 1;
  return 0;
}

void MessageWindow::set_default_font(const char* face) {
  if (!face || !is_font_installed(face)) return;
  fonts[0].assign(face);
  select_font(0);
}

void MessageWindow::fill_logfont(plat::LogFont* out) const {
  if (!out) return;
  *out = window_font;
  out->height = text_size;
  out->width = text_size / 2;
  out->italic = italic_;
  out->weight = (host_->text_antialias() == 1 && bold_ == 1) ? plat::kWeightBold : plat::kWeightNormal;
  const int n = (current_font >= 0 && current_font < kFontSlots) ? current_font : 0;
  plat::logfont_set_face(out, fonts[n].c_str());
}

plat::DeviceContext* MessageWindow::measure_dc() {
  if (layer_ && layer_->get_dc()) return layer_->get_dc();
  if (!measuring_dc_) measuring_dc_ = plat::dc_create_measuring();
  return measuring_dc_;
}

void MessageWindow::select_font_dc(const plat::LogFont* lf) {
  layout_dc_ = measure_dc();
  layout_font_ = lf ? plat::font_create(lf) : nullptr;
  previous_font_ = plat::dc_select_font(layout_dc_, layout_font_);
}

void MessageWindow::release_font() {
  if (layout_dc_) plat::dc_select_font(layout_dc_, previous_font_);
  if (layout_font_) plat::font_destroy(layout_font_);
  layout_font_ = nullptr;
  previous_font_ = nullptr;
}

void MessageWindow::recreate_font(const plat::LogFont* lf) {
  release_font();
  select_font_dc(lf);
}

void MessageWindow::read_font_settings() {
  ScriptTextReader reader;
  const std::string path = host_->base_folder() + "fonttype.txt";
  if (reader.load(path.c_str()) != status::kOk) return;
  apply_font_settings(&reader);
}

void MessageWindow::apply_font_settings(ScriptTextReader* reader_in) {
  ScriptTextReader& reader = *reader_in;
  char face[kFaceTokenMax + 1] = {};
  if (reader.next_token_bounded(face, kFaceTokenMax) == status::kOk && face[0] && is_font_installed(face))
    fonts[0].assign(face);
  if ((reader.parse_int() & 0xFF) == 1) host_->set_text_antialias(1);
  const int size = reader.parse_int() & 0xFF;
  base_text_size = text_size = size ? size : kDefaultTextSize;
  if ((reader.parse_int() & 0xFF) == 1) {
    // Rewritten from scratch, in the current folder.
    plat::file_delete("fontlist.log");
    LogFile log;
    log.set_path("fontlist.log");
    for (int i = 0; i < g_installed_font_count; ++i) log.log_line(g_installed_fonts[i].c_str(), 1);
  }
}
