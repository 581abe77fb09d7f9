/*
 * Serves the scenario's lookups from g_app and the define data, and owns two separate means of
 * drawing text: a painter for the progress line and a writer for the script. The writer is rebuilt
 * by setup_text_writer and given up by release_layers. Its style is kept beside it as a member.
 */
#include "app/app_scenario_host.h"

#include <cstring>

#include "app/application.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "scenario/define_data.h"
#include "text/message_window.h"

std::string AppScenarioHost::base_folder() const {
  const char* b = g_app.base_folder.c_str();
  return b ? std::string(b) : std::string();
}

const char* AppScenarioHost::title() const {
  const char* t = g_app.title.c_str();
  return (t && *t) ? t : app_text::kTitle;
}

int AppScenarioHost::image_exists(const char* name) { return g_app.image_exists(name); }

int AppScenarioHost::voice_exists(const char* name) { return g_app.voice_exists(name); }

bool AppScenarioHost::no_voice_pack() const { return g_app.no_voice_pack != 0; }

void AppScenarioHost::voice_pack_names(std::vector<std::string>* names) {
  // The caller's list is replaced, not extended. Entries without a name are left out, so a
  // position in the list need not equal the entry's number in the pack.
  names->clear();
  const PackArchive& pack = g_app.sound_manager.voice_pack;
  for (int i = 0; i < pack.count(); ++i)
    if (const char* n = pack.entry_name(i)) names->push_back(n);
}

int AppScenarioHost::is_system_part(const char* name) { return g_define_data.is_system_part(name); }

void AppScenarioHost::draw_progress(const char* text) {
  RasterSurface* screen = g_app.screen;
  // Progress is optional: without a screen, a text or a display the call does nothing.
  if (!screen || !text || !g_app.display) return;
  FontStyle* style = progress_painter_.style();
  style->text_colour = 0x000000;
  style->double_strike = 0;
  // Each line covers the last: its cells are filled first, as an opaque text out would.
  const int cell = style->font.width;
  // Width is counted in bytes, so a two-byte character takes two cells: 12 bytes at a cell width
  // of 8 fill 96 pixels.
  const Rect cells{0, 0, static_cast<int>(std::strlen(text)) * cell, style->font.height};
  (void)screen->fill_rect(0xFFFFFF, &cells);
  progress_painter_.draw_text_on_surface(screen, 0, 0, text);
  g_app.display->present(&cells);
}

// Can be called again, as the old writer is released first. Returns 0 when the default style
// cannot be had, before any font field is changed.
int AppScenarioHost::setup_text_writer() {
  text_writer.release();
  text_writer.create(g_app.display, 200, 200);
  if (text_writer.default_style(&text_style) != status::kOk) return 0;
  plat::LogFont& lf = text_style.font_style.font;
  lf.height = 20;
  lf.width = 10;
  // The face is read at this moment; a later change of the window's font needs another setup to
  // reach the writer.
  plat::logfont_set_face(&lf, g_message_window.fonts[0].c_str());
  text_style.font_style.text_colour = 0xFFFFFF;
  text_style.font_style.shadow_colour = 0x000000;
  text_style.font_style.shadow = 1;
  text_style.font_style.double_strike = 1;
  // Comes after the field changes so that the writer is given the finished style.
  text_writer.set_style(&text_style);
  return 1;
}

void AppScenarioHost::release_layers() {
  DefaultScenarioHost::release_layers();
  text_writer.release();
}
