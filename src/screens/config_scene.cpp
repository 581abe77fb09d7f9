/*
 * Runs the settings screen, a system page and a sound page with their confirmation boxes, as a
 * state machine on sub_state that presents the display after every step. Input handlers write
 * straight into g_settings_block, and the drawing methods read the values back from it, so a
 * change shows on the next redraw and there is no separate apply step. load_parts() has to run
 * before anything is drawn, as the methods share its sheets, text mask and sample style. Entering
 * sets the game's music track aside and stops its sounds; leave() puts them back.
 */
#include "screens/config_scene.h"

#include <cstring>

#include "core/input.h"
#include "core/rect.h"
#include "core/settings.h"
#include "core/system_texts.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"
#include "screens/screen_host.h"
#include "text/font_list.h"
#include "text/message_window.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kPageUp = 33, kPageDown = 34, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kEnterEffect = 20;
constexpr u32 kMaskClear = 0xFF000000;
// The test handles run from 0x50000 to 0xF0000 in steps of 0x10000. leave() uses the same
// numbering to restart the game's ambient loops.
constexpr int kAmbientFirst = 0x50000, kAmbientStep = 0x10000, kTestHandles = 11;

// The option buttons: region, hover sprite top, selected sprite top (x 136 and 272, 136 x 35).
struct Option {
  int id, x, y, sprite_y;
};
// Ids do not follow the screen order: in the two lower rows the left button has the odd id, 5 or
// 7. Drawing and clicks therefore go by id and not by table index.
constexpr Option kOptions[] = {{0, 71, 138, 742}, {1, 222, 138, 777}, {2, 71, 196, 812}, {3, 222, 196, 847},
                               {5, 71, 282, 882}, {4, 222, 282, 917}, {7, 71, 340, 952}, {6, 222, 340, 987}};
constexpr int kOptionW = 136, kOptionH = 35, kHoverX = 136, kSelectedX = 272;

struct Button {
  int id;
  Rect region;
  Rect sprite;
  int sprite_x;  // where the sprite goes (the defaults sprite sits one pixel left of its region)
};
constexpr Button kButtons[] = {
    {ConfigScene::kReturn, {671, 6, 783, 36}, {112, 630, 224, 660}, 671},
    {ConfigScene::kSoundTab, {467, 6, 659, 36}, {192, 600, 384, 630}, 467},
    {ConfigScene::kDefaults, {391, 47, 543, 88}, {152, 660, 304, 701}, 390},
    {ConfigScene::kInitialise, {556, 47, 708, 88}, {152, 701, 304, 741}, 556},
    {ConfigScene::kFontUp, {691, 317, 723, 349}, {488, 660, 520, 692}, 691},
    {ConfigScene::kFontDown, {691, 385, 723, 417}, {488, 692, 520, 724}, 691},
};

// The sliders: region (x, y, 256 x 19) and the area restored under the knob.
constexpr Rect kTextSpeedTrack{432, 141, 794, 160};
constexpr Rect kAutoWaitTrack{432, 183, 794, 202};
constexpr Rect kOpacityTrack{101, 418, 357, 437};
// The knob is 7 x 19, and its mask lies directly to the right of both versions, at x 751.
constexpr Rect kKnob{744, 600, 751, 619};
constexpr Rect kKnobLit{744, 619, 751, 638};

constexpr int kFontRowX = 408, kFontRowY = 319, kFontRowPitch = 19, kFontRowW = 280;
constexpr u32 kFontRowLit = 0x5723A7;

int font_count() { return g_installed_font_count < 0 ? 0 : g_installed_font_count; }

// A face of at most size - 1 bytes, never a half character at the cut.
void copy_face(char* out, int size, const char* face) {
  int n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(face ? face : "");
  while (p[n] && n < size - 1) {
    // A lead byte just before the terminator counts as a single byte, so the loop cannot step over
    // the end of the string.
    const int len = is_sjis_lead(p[n]) && p[n + 1] ? 2 : 1;
    // With size 5 and a name of one single-byte and two double-byte characters, n reaches 3; the
    // last character would need 5 bytes where 4 are allowed, so it is dropped whole.
    if (n + len > size - 1) break;
    n += len;
  }
  std::memcpy(out, p, static_cast<std::size_t>(n));
  out[n] = '\0';
}

// The scale runs backwards, with the maximum at the left end: for max 200, x 435 gives 200 and x
// 563 gives 100.
int slider_value(int x, int max) {
  // Floating point, truncated toward zero; the knob's far end gives 0, which counts as 1.
  const int v = static_cast<int>((1.0 - (x - 435) / 256.0) * max);
  return v <= 0 ? 1 : v;
}
}  // namespace

ConfigScene::~ConfigScene() = default;

// Returns -1 off the track; a hit is at least 1, because slider_value() never gives 0.
int ConfigScene::text_speed_at(int x, int y) {
  if (x < 435 || x > 690 || y < 141 || y > 160) return -1;
  return slider_value(x, 200);
}

int ConfigScene::auto_wait_at(int x, int y) {
  if (x < 435 || x > 690 || y < 183 || y > 202) return -1;
  return slider_value(x, 50);
}

// Here 0 is a real value, the left end of the track, so callers have to test for >= 0 and not for
// > 0.
int ConfigScene::opacity_at(int x, int y) {
  if (x < 101 || x > 356 || y < 418 || y > 437) return -1;
  return x - 101;
}

int ConfigScene::text_speed_knob(int v) {
  // Gives the knob's left edge, three pixels left of the matching cursor position: 100 gives 560,
  // whose middle column 563 reads back as 100. The value 1 is set to the far end, where the
  // formula would stop at 686.
  return v == 1 ? 688 : static_cast<int>(432 + 256.0 * (200 - v) / 200);
}
int ConfigScene::auto_wait_knob(int v) {
  return v == 1 ? 688 : static_cast<int>(432 + 256.0 * (50 - v) / 50);
}

// Wraps in both directions: with 4 faces, top 2 and r -5 give -3, which becomes 1. With fewer
// faces than rows the list repeats, and with none the result is -1.
int ConfigScene::font_index(int top, int r, int count) {
  if (count <= 0) return -1;
  const int i = (top + r) % count;
  return i < 0 ? i + count : i;
}

void ConfigScene::load_parts() {
  // leave() keeps the surfaces, so a later call finds them made and returns here.
  if (work.made()) return;
  DisplayDevice* display = host_.display();
  work.make(host_, 800, 600);
  colour_surface.make(host_, 600, 80);
  // The mask receives the glyphs through a device context, while colour_surface of the same size
  // supplies the solid colour blitted through it.
  if (display && !text_mask) {
    text_mask = display->create_raster_surface(surface_kind::kDib);
    if (text_mask && text_mask->create(600, 80) == status::kOk)
      (void)text_mask->fill_rect(kMaskClear, nullptr);
  }
  page_sheet.load(host_, "p_config");
  sound_sheet.load(host_, "p_config2");
  help_sheet.load(host_, "p_config2b");
  window_sheet.load(host_, "p_message");
  box_sheet.load(host_, "p_MsgBox20");
  if (sample_writer.create(display, 640, 120) == status::kOk &&
      sample_writer.default_style(&sample_style) == status::kOk) {
    // This font is also the template that draw_face() and draw_sample() copy before setting their
    // own size and face.
    sample_style.font_style.font.height = 18;
    sample_style.font_style.font.width = 9;
    plat::logfont_set_face(&sample_style.font_style.font, g_settings_block.font_name());
    sample_style.font_style.shadow = 1;
    sample_style.font_style.double_strike = 0;
    sample_style.font_style.text_colour = 0xFFFFFF;
    sample_style.font_style.shadow_colour = 0;
    (void)sample_writer.set_style(&sample_style);
  }
}

// These channels also carry the game's own ambient loops and looping sound effect, which is why
// leave() has to start them again afterwards.
void ConfigScene::stop_tests() {
  host_.stop_voice();
  host_.stop_test_voice();
  host_.stop_se_b();
  for (int i = 0; i < kTestHandles; ++i) host_.stop_channel(kAmbientFirst + kAmbientStep * i);
}

int ConfigScene::step() {
  switch (sub_state) {
    case kLoad:
      load_parts();
      chosen_face[0] = '\0';
      // The mute copies are taken once; this screen keeps them in step from then on.
      master_mute_copy = g_settings_block.level(sound_level::kMasterMute) != 0 ? 1 : 0;
      for (int k = 0; k < kGroups; ++k) test_on[k] = 0;
      reload_copies();
      [[fallthrough]];
    case kEnter:
      // The track is saved on entry only. The boxes return to kBuild and not to kEnter, as a
      // second pass here would save the 0 written below and lose the game's track.
      saved_bgm_track = g_game_state.bgm_track;
      g_game_state.bgm_track = 0;
      [[fallthrough]];
    case kBuild:
      stop_tests();
      font_changed = 0;
      // start_page works once: it is cleared after the build, so a later kBuild opens the system
      // page.
      if (start_page == 1) {
        build_sound_page();
      } else {
        build_page();
      }
      start_page = 0;
      hover.reset();
      g_input.consume();
      break;
    case kSystemPage:
      handle_input();
      // Drawn only if the input left the page active; otherwise this would paint over a box that
      // has just opened or a scene that has just been left.
      if (sub_state == kSystemPage) draw_page(host_.screen(), hover.hovered, false);
      break;
    case kSoundPage:
      sound_page_input();
      if (sub_state == kSoundPage) draw_sound_page(host_.screen(), hover.hovered);
      break;
    case kDefaultsBox:
    case kInitialiseBox:
    case kResetBox: box_input(); break;
    case kSoundDrag:
      if (g_input.code == input_code::kLeftButton || g_input.code == input_code::kLeftDrag) {
        (void)g_input.hit_test();
        // hit_test() has just refreshed last_cursor, so the level follows the live cursor until
        // another code ends the drag.
        set_level(hover.hovered, g_input.last_cursor_x, g_input.last_cursor_y, true);
      } else {
        sub_state = kSoundPage;
      }
      break;
    case kDrag:
      // The raw pending code: a tick would hold the button's code off and end the drag.
      if (g_input.code == input_code::kLeftButton || g_input.code == input_code::kLeftDrag) {
        drag_slider(hover.hovered);
      } else {
        sub_state = kSystemPage;
      }
      break;
    default: break;
  }
  present();
  return 0;
}

void ConfigScene::present() {
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
}

void ConfigScene::register_regions() {
  // The slider regions start three pixels right of the knob's leftmost position (435 against 432),
  // so that the middle of the 7-pixel knob falls on the cursor.
  g_input.deactivate_all();
  for (const Option& o : kOptions) (void)g_input.set_region(o.id, o.x, o.y, kOptionW, kOptionH);
  (void)g_input.set_region(kTextSpeed, 435, 141, 256, 19);
  (void)g_input.set_region(kAutoWait, 435, 183, 256, 19);
  (void)g_input.set_region(kOpacity, 101, 418, 256, 19);
  for (const Button& b : kButtons) {
    (void)g_input.set_region(b.id, b.region.left, b.region.top, b.region.width(), b.region.height());
  }
  for (int r = 0; r < kFontRows; ++r) {
    (void)g_input.set_region(kFirstFontRow + r, kFontRowX, kFontRowY + kFontRowPitch * r, kFontRowW,
                             kFontRowPitch);
  }
}

void ConfigScene::build_page() {
  register_regions();
  copy_page(work.get(), page_sheet.get());
  const int count = font_count();
  // Scrolls the list so that the current face is on its first row. If that face is not installed,
  // font_top keeps its value.
  for (int i = 0; i < count; ++i) {
    if (g_installed_fonts[i].compare_nocase_text(g_settings_block.font_name()) == 0) {
      font_top = i;
      break;
    }
  }
  RasterSurface* w = work.get();
  draw_options(w, -1);
  draw_face(w, g_settings_block.font_name(), 22, 11, 410, 263, Rect{0, 0, 310, 30});
  draw_knobs(w, -1);
  draw_font_list(w);
  draw_sample(w, true);
  (void)g_transition.run(w, kEnterEffect, nullptr, nullptr, nullptr);
  // drag_slider() repairs the track from the work surface, so the knobs drawn for the transition
  // must not stay on it.
  copy_page(w, page_sheet.get());
  hover.reset();
  sub_state = kSystemPage;
  // No real level is -1, so the next draw_page() paints the sample on the screen even though it
  // was just drawn on the work surface.
  shown_level = -1;
}

void ConfigScene::draw_options(RasterSurface* target, int hovered_id) {
  const SettingsBlock& b = g_settings_block;
  // One id per row, taken from the settings. Any effect level other than 0 selects option 3, and
  // the skip-after-choice row has its "on" button (6) at the right.
  const int chosen[4] = {b.fullscreen() == 1 ? 0 : 1, b.effect_level() == 0 ? 2 : 3,
                         b.skip_unread() == 1 ? 5 : 4, b.skip_after_choice() == 1 ? 6 : 7};
  for (const Option& o : kOptions) {
    const bool selected = o.id == chosen[0] || o.id == chosen[1] || o.id == chosen[2] || o.id == chosen[3];
    // Hover wins over selection. A button that is neither gets no sprite, so the page picture
    // beneath shows its plain state.
    if (o.id == hovered_id) {
      copy_sprite(target, page_sheet.get(),
                  Rect{kHoverX, o.sprite_y, kHoverX + kOptionW, o.sprite_y + kOptionH}, o.x, o.y);
    } else if (selected) {
      copy_sprite(target, page_sheet.get(),
                  Rect{kSelectedX, o.sprite_y, kSelectedX + kOptionW, o.sprite_y + kOptionH}, o.x, o.y);
    }
  }
}

void ConfigScene::draw_knobs(RasterSurface* target, int highlighted) {
  RasterSurface* s = page_sheet.get();
  if (!target || !s) return;
  const SettingsBlock& b = g_settings_block;
  // Level + 98 puts the middle of the opacity knob at 101 for level 0 and at 356 for level 255,
  // the two ends that opacity_at() accepts.
  const int xs[3] = {text_speed_knob(b.text_speed()), auto_wait_knob(b.auto_wait()),
                     b.colour(colour_index::kWindow).level + 98};
  const int ys[3] = {141, 183, 418};
  const int ids[3] = {kTextSpeed, kAutoWait, kOpacity};
  for (int k = 0; k < 3; ++k) {
    const bool lit = ids[k] == highlighted;
    (void)target->blit_mask_alpha(xs[k], ys[k], s, lit ? &kKnobLit : &kKnob, s, 751, lit ? 619 : 600);
  }
}

// Draws the face name in its own font: the glyphs go into text_mask, white fills colour_surface,
// and the white is blitted to the target through the mask. The mask is cleared afterwards, or this
// name would show through the next one.
void ConfigScene::draw_face(RasterSurface* target, const char* face, int height, int width, int x, int y,
                            const Rect& src) {
  RasterSurface* colour = colour_surface.get();
  if (!target || !text_mask || !colour || !face) return;
  plat::LogFont lf = sample_style.font_style.font;
  lf.height = height;
  lf.width = width;
  plat::logfont_set_face(&lf, face);
  plat::Font* font = plat::font_create(&lf);
  plat::DeviceContext* dc = text_mask->get_dc();
  plat::Font* before = dc && font ? plat::dc_select_font(dc, font) : nullptr;
  if (dc && font) g_message_window.draw_text_aa(dc, 0, 0, face, text_mask);
  (void)colour->fill_rect(0xFFFFFF, nullptr);
  (void)target->blit_mask_alpha(x, y, colour, &src, text_mask, src.left, src.top);
  (void)text_mask->fill_rect(kMaskClear, nullptr);
  // The former font is selected again before the new one is destroyed, since a GDI font must not
  // be deleted while a device context still holds it.
  if (dc && font) plat::dc_select_font(dc, before);
  if (font) plat::font_destroy(font);
}

void ConfigScene::draw_font_list(RasterSurface* target) {
  const int count = font_count();
  if (count <= 0) return;  // no face installed: the list stays empty and its controls do nothing
  for (int r = 0; r < kFontRows; ++r) {
    const int i = font_index(font_top, r, count);
    draw_face(target, g_installed_fonts[i].c_str(), 18, 9, 413, kFontRowY + kFontRowPitch * r,
              Rect{0, 0, 274, 20});
  }
}

void ConfigScene::draw_sample(RasterSurface* target, bool force) {
  const int level = g_settings_block.colour(colour_index::kWindow).level;
  // The sample is costly to compose and lies outside the area draw_page() repaints, so it is
  // redrawn only when forced or when the window level or the font has changed.
  if (!force && shown_level == level && !font_changed) return;
  shown_level = level;
  font_changed = 0;
  RasterSurface* page = page_sheet.get();
  RasterSurface* sheet = window_sheet.get();
  if (!target || !page) return;
  copy_sprite(target, page, Rect{0, 444, 800, 600}, 0, 444);
  if (sheet) {
    // Two scratch areas of the sheet, each 156 high like the frame. Grey at the window level (128
    // gives 0x808080) is put through the sheet's mask into lower, which then serves as the mask
    // for a black body. The order matters, because body holds the grey first and the black
    // afterwards.
    const Rect body{0, 604, 800, 760}, lower{0, 760, 800, 916};
    const u32 grey = static_cast<u32>(level) * 0x010101u;
    (void)sheet->fill_rect(grey, &body);
    (void)sheet->fill_rect(0, &lower);
    (void)sheet->blit_mask_alpha(0, 760, sheet, &body, sheet, 0, 448);
    const Rect frame{0, 136, 800, 292};
    (void)target->blit_mask_alpha(0, 444, sheet, &frame, sheet, 0, 292);
    (void)sheet->fill_rect(0, &body);
    (void)target->blit_mask_alpha(0, 444, sheet, &body, sheet, 0, 760);
  }
  RasterSurface* colour = colour_surface.get();
  if (host_.text_antialias() == 1) {
    if (!text_mask || !colour) return;
    plat::LogFont lf = sample_style.font_style.font;
    lf.height = 20;
    lf.width = 10;
    plat::logfont_set_face(&lf, g_settings_block.font_name());
    plat::Font* font = plat::font_create(&lf);
    plat::DeviceContext* dc = text_mask->get_dc();
    plat::Font* before = dc && font ? plat::dc_select_font(dc, font) : nullptr;
    const ColourRecord text = g_settings_block.colour(colour_index::kText);
    const ColourRecord shadow = g_settings_block.colour(colour_index::kTextShadow);
    const Rect src{0, 0, 600, 40};
    const char* lines[2] = {config_text::kSampleSpeaker, config_text::kSampleLine};
    const int ys[2] = {458, 488};
    // Each line is blitted twice through the same mask, first the shadow one pixel right and down,
    // then the text over it, each at the opacity of its own colour record. The mask is emptied
    // before the next line.
    for (int k = 0; k < 2; ++k) {
      if (dc && font) g_message_window.draw_text_aa(dc, 0, 0, lines[k], text_mask);
      (void)colour->fill_rect(
          static_cast<u32>(shadow.red) | shadow.green << 8 | static_cast<u32>(shadow.blue) << 16, nullptr);
      (void)target->blit_mask_alpha_opacity(21, ys[k] + 1, colour, &src, text_mask, 0, 0,
                                            shadow.level / 255.0f);
      (void)colour->fill_rect(
          static_cast<u32>(text.red) | text.green << 8 | static_cast<u32>(text.blue) << 16, nullptr);
      (void)target->blit_mask_alpha_opacity(20, ys[k], colour, &src, text_mask, 0, 0, text.level / 255.0f);
      (void)text_mask->fill_rect(0, nullptr);
    }
    (void)text_mask->fill_rect(kMaskClear, nullptr);
    if (dc && font) plat::dc_select_font(dc, before);
    if (font) plat::font_destroy(font);
  } else if (sample_writer.surface()) {
    sample_style.font_style.shadow = 1;
    (void)sample_writer.set_style(&sample_style);
    (void)sample_writer.draw_text(config_text::kSampleText);
    const Rect src{0, 0, 640, 20};
    (void)target->blit_key(420, 460, sample_writer.surface(), &src, 0xFF00FF);
    sample_style.font_style.shadow = 0;
  }
}

void ConfigScene::draw_page(RasterSurface* target, int hovered_id, bool force) {
  RasterSurface* page = page_sheet.get();
  if (!target || !page) return;
  // Only the part above y 444 is restored here; the sample below it keeps its pixels until
  // draw_sample() decides to repaint.
  copy_sprite(target, page, Rect{20, 0, 800, 444}, 20, 0);
  const int row = hovered_id - kFirstFontRow;
  // The row highlight goes down before draw_font_list(), so the face name is drawn on top of it.
  if (row >= 0 && row < kFontRows && font_count() > 0) {
    const Rect lit{412, kFontRowY + kFontRowPitch * row, 684, 338 + kFontRowPitch * row};
    (void)target->fill_rect(kFontRowLit, &lit);
  }
  for (const Button& b : kButtons) {
    if (b.id == hovered_id) copy_sprite(target, page, b.sprite, b.sprite_x, b.region.top);
  }
  draw_options(target, hovered_id);
  draw_face(target, g_settings_block.font_name(), 22, 11, 410, 263, Rect{0, 0, 310, 30});
  draw_knobs(target,
             hovered_id == kTextSpeed || hovered_id == kAutoWait || hovered_id == kOpacity ? hovered_id : -1);
  draw_font_list(target);
  draw_sample(target, force);
}

// Moves the top of the list and wraps at both ends; the chosen font does not change until a row is
// clicked.
void ConfigScene::scroll_fonts(int by) {
  if (font_count() <= 0) return;
  font_top = font_index(font_top, by, font_count());
}

void ConfigScene::pick_font(int row) {
  const int i = font_index(font_top, row, font_count());
  if (i < 0) return;
  // Makes the next draw_sample() repaint although the window level is unchanged. The message
  // window itself gets the font when the screen is left.
  font_changed = 1;
  copy_face(chosen_face, kFaceSize, g_installed_fonts[i].c_str());
  g_settings_block.set_font_name(chosen_face);
  plat::logfont_set_face(&sample_style.font_style.font, chosen_face);
  (void)sample_writer.set_style(&sample_style);
}

void ConfigScene::set_slider(int id, int x, int y) {
  SettingsBlock& b = g_settings_block;
  if (id == kTextSpeed) {
    const int v = text_speed_at(x, y);
    if (v > 0) b.set_text_speed(v);
  } else if (id == kAutoWait) {
    const int v = auto_wait_at(x, y);
    if (v > 0) b.set_auto_wait(v);
  } else if (id == kOpacity) {
    const int v = opacity_at(x, y);
    if (v >= 0) {
      // The whole record is read, changed and written back, so the other parts of the window
      // colour are kept.
      ColourRecord c = b.colour(colour_index::kWindow);
      c.level = static_cast<u8>(v);
      b.set_colour(colour_index::kWindow, c);
    }
  }
}

void ConfigScene::adjust_slider(int id, int by) {
  SettingsBlock& b = g_settings_block;
  if (id == kTextSpeed || id == kAutoWait) {
    const int max = id == kTextSpeed ? 200 : 50;
    // Subtracting turns the direction round: Left passes -1, so 100 becomes 101 and the knob moves
    // left, towards the maximum. The result is held to 1..max.
    int v = (id == kTextSpeed ? b.text_speed() : b.auto_wait()) - by;  // Left (-1) slows down
    if (v > max) v = max;
    if (v <= 0) v = 1;
    if (id == kTextSpeed)
      b.set_text_speed(v);
    else
      b.set_auto_wait(v);
  } else if (id == kOpacity) {
    ColourRecord c = b.colour(colour_index::kWindow);
    const int v = c.level + by;
    c.level = static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v);
    b.set_colour(colour_index::kWindow, c);
  }
}

// Runs on each step of a drag. draw_page() does not run in kDrag, so this method has to erase the
// old knob, store the value and draw the lit knob by itself.
void ConfigScene::drag_slider(int id) {
  RasterSurface* target = host_.screen();
  (void)g_input.hit_test();  // the live cursor, into last_cursor
  int x = g_input.last_cursor_x;
  // Despite its name, this is true for the opacity slider, whose track starts at 101; the other
  // two start at 435.
  const bool sound_track = id == kOpacity;
  const int start = sound_track ? 101 : 435;
  // The cursor may leave the track during a drag, so x is held to the track and d to 0..256.
  if (x < start) x = start;
  if (x > start + 256) x = start + 256;
  const int d = x - start;
  const Rect track = id == kTextSpeed ? kTextSpeedTrack : id == kAutoWait ? kAutoWaitTrack : kOpacityTrack;
  if (target) copy_sprite(target, work.get(), track, track.left, track.top);
  SettingsBlock& b = g_settings_block;
  if (id == kTextSpeed || id == kAutoWait) {
    const int max = id == kTextSpeed ? 200 : 50;
    // For max 200, d 64 gives 150; the right end, d 256, gives 0, which is raised to 1.
    int v = static_cast<int>((1.0 - d / 256.0) * max) & 0xFF;
    if (v == 0) v = 1;
    if (id == kTextSpeed)
      b.set_text_speed(v);
    else
      b.set_auto_wait(v);
  } else if (id == kOpacity) {
    ColourRecord c = b.colour(colour_index::kWindow);
    // d has 257 positions and a level only 256, so 1..256 map to 0..255 and position 0 also gives
    // 0.
    c.level = static_cast<u8>(d > 0 ? d - 1 : 0);
    b.set_colour(colour_index::kWindow, c);
    draw_sample(target, false);
  }
  RasterSurface* s = page_sheet.get();
  if (target && s) (void)target->blit_mask_alpha(x - 3, track.top, s, &kKnobLit, s, 751, 619);
}

void ConfigScene::click(int id) {
  SettingsBlock& b = g_settings_block;
  switch (id) {
    case 0:
      // The display mode is switched only on a real change, so clicking the button already
      // selected does nothing.
      if (b.fullscreen() != 1) {
        b.set_fullscreen(1);
        host_.enter_fullscreen();
        host_.center_window();
      }
      break;
    case 1:
      if (b.fullscreen() != 0) {
        b.set_fullscreen(0);
        host_.restore_display_mode();
        host_.center_window();
      }
      break;
    case 2: b.set_effect_level(0); break;
    case 3: b.set_effect_level(2); break;
    case 5: b.set_skip_unread(1); break;
    case 4: b.set_skip_unread(0); break;
    case 7: b.set_skip_after_choice(0); break;
    case 6: b.set_skip_after_choice(1); break;
    case kTextSpeed:
    case kAutoWait:
    case kOpacity:
      (void)g_input.hit_test();
      // If Enter is pressed while the cursor lies off the track, the position reads as -1 and the
      // value stays.
      set_slider(id, g_input.last_cursor_x, g_input.last_cursor_y);
      break;
    case kReturn:
      g_message_window.set_default_font(b.font_name());
      leave();
      break;
    case kDefaults: open_box(kDefaultsBox, kDefaultsQuestionY); break;
    case kInitialise: open_box(kInitialiseBox, kInitialiseQuestionY); break;
    case kFontUp: scroll_fonts(-5); break;
    case kFontDown: scroll_fonts(5); break;
    case kSoundTab: build_sound_page(); break;
    default:
      if (id >= kFirstFontRow && id < kFirstFontRow + kFontRows) pick_font(id - kFirstFontRow);
      break;
  }
}

void ConfigScene::handle_input() {
  bool moved = false;
  const int code = hover.begin_pass(g_input, &moved);
  const int h = hover.hovered;
  const bool on_slider = h == kTextSpeed || h == kAutoWait || h == kOpacity;
  // A drag needs movement with the button held on a slider. A press without movement goes on to
  // click(), which sets the value once.
  if (moved && on_slider && (code == input_code::kLeftButton || code == input_code::kLeftDrag)) {
    sub_state = kDrag;
    drag_slider(h);
    return;
  }
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    click(h);
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    g_message_window.set_default_font(g_settings_block.font_name());
    leave();
  } else if (code == kPageUp || code == kPageDown) {
    scroll_fonts(code == kPageUp ? -5 : 5);
    g_input.consume();
  } else if (code == input_code::kWheelForward || code == input_code::kWheelBackward) {
    scroll_fonts(code == input_code::kWheelForward ? -1 : 1);
    g_input.consume();
  } else if (code == kLeft || code == kRight) {
    if (on_slider) adjust_slider(h, code == kLeft ? -1 : 1);
  } else if (code == kUp || code == kDown) {
    // nothing
  } else if (code != 0 && !display_mode_key(host_, code) && !moved) {
    // A key with no use here gives the hover back to the cursor, unless the cursor has already
    // moved in this pass.
    hover.follow_cursor(g_input);
  }
}

// The sub-state tells box_input() which question is open. The hover is reset so that an id from
// the page behind is not taken for one of the box's buttons.
void ConfigScene::open_box(int sub, int strip_y) {
  sub_state = sub;
  box_.open(host_.screen(), box_sheet.get(), strip_y, g_input);
  g_input.consume();
  hover.reset();
}

void ConfigScene::box_input() {
  bool moved = false;
  const int before = hover.hovered;
  const int code = hover.begin_pass(g_input, &moved);
  if (moved && hover.hovered != before) box_.draw_hover(host_.screen(), box_sheet.get(), hover.hovered);
  SettingsBlock& b = g_settings_block;
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    // Tested before the general No branch: the reset box belongs to the sound page and returns
    // there directly, whereas kBuild would open the system page.
    if (sub_state == kResetBox && (hover.hovered == kYes || hover.hovered == kNo)) {
      if (hover.hovered == kYes) {
        g_settings.reset_levels();
        // The reset changes the stored levels, so the screen's own copies have to be read again
        // before the page is shown.
        reload_copies();
      }
      show_sound_page();
    } else if (hover.hovered == kNo) {
      sub_state = kBuild;
    } else if (hover.hovered == kYes && sub_state == kDefaultsBox) {
      // Kept from before the defaults are set, so that the window is centred again only if the
      // display mode has changed.
      const u8 was_fullscreen = b.fullscreen();
      g_settings.set_defaults();
      if (b.fullscreen() == 1) {
        host_.enter_fullscreen();
      } else {
        host_.restore_display_mode();
      }
      if (b.fullscreen() != was_fullscreen) host_.center_window();
      // The defaults may change the music level and the font, so both are passed on to the playing
      // channel and the sample style before the page is rebuilt.
      host_.set_channel_volume(host_.bgm_handle(), b.level(sound_level::kMusic), nullptr);
      plat::logfont_set_face(&sample_style.font_style.font, b.font_name());
      (void)sample_writer.set_style(&sample_style);
      sub_state = kBuild;
    } else if (hover.hovered == kYes && sub_state == kInitialiseBox) {
      // The save file is emptied at once; the flags reach the settings file with its next save.
      for (int n = 0; n < 800; ++n) (void)b.set_system_flag(n, 0);
      for (int n = 0; n < 600; ++n) (void)b.set_cg_seen(n, 0);
      for (int n = 0; n < 100; ++n) b.set_scene_reached(n, 0);
      for (int n = 0; n < 50000; ++n) (void)b.set_message_read(n, 0);
      // All slots are cleared in memory first, and the file is then written once.
      for (int n = 0; n < SaveData::kSlotCount; ++n) g_save_data.clear_slot(n);
      (void)g_save_data.write_file();
      sub_state = kBuild;
    }
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    // Back to the system page; from the reset box the music test stops with the others.
    if (sub_state == kResetBox) host_.stop_bgm_stream();
    sub_state = kBuild;
    hover.reset();
    g_input.consume();
  } else if (code >= kLeft && code <= kDown) {
    // Any of the four arrow keys asks the box for the next button, and the keyboard choice becomes
    // the hovered one.
    hover.keyboard = box_.next(hover.keyboard);
    hover.hovered = hover.keyboard;
    box_.draw_hover(host_.screen(), box_sheet.get(), hover.hovered);
  } else if (code == kPageUp || code == kPageDown || code == input_code::kWheelForward ||
             code == input_code::kWheelBackward) {
    box_.draw_hover(host_.screen(), box_sheet.get(), hover.hovered);
  } else {
    display_mode_key(host_, code);
  }
}

void ConfigScene::leave() {
  // Has to come first, as it would otherwise silence the loops restarted below.
  stop_tests();
  // The game's ambient loops and its looping sound effect, which the tests stopped, come back.
  for (int slot = 1; slot <= GameState::kAmbientChannels; ++slot) {
    const char* name = g_game_state.ambient_names[slot - 1];
    if (name[0] != '\0') host_.play_ambient(name, kAmbientFirst + kAmbientStep * (slot - 1));
  }
  if (g_game_state.loop_se_name[0] != '\0') host_.play_se(g_game_state.loop_se_name, 1);
  host_.stop_bgm();
  // Returning to the title or to scene 2 skips the music restart, the volume settings and the
  // closing transition.
  const bool to_game = return_scene != scene_index::kTitle && return_scene != 2;
  if (to_game) {
    if (saved_bgm_track > 0) host_.play_bgm(saved_bgm_track, 1);
    const int level = g_settings_block.level(sound_level::kMusic);
    host_.set_channel_volume(host_.bgm_handle(), level, nullptr);
    // Level 100 gives 0 and level 60 gives -2000. Level 0 gives -5000, which is below the limit
    // and is replaced by -9999.
    const int volume = (level - 100) * 50;
    host_.set_movie_volume(volume < -4999 ? -9999 : volume);
  }
  // Undoes the 0 written on entry, so the game state names its own track again.
  g_game_state.bgm_track = saved_bgm_track;
  // Font and text colours are passed on before compose_message_screen(), so the composed screen
  // can show the new settings.
  g_message_window.set_default_font(g_settings_block.font_name());
  g_message_window.apply_text_colours();
  // The window style the settings keep, which the message window may have lost meanwhile.
  host_.set_window_style(g_settings_block.window_style());
  host_.set_scene(return_scene);
  if (to_game) {
    if (RasterSurface* composed = host_.compose_message_screen()) {
      (void)g_transition.run(composed, kEnterEffect, nullptr, nullptr, nullptr);
    }
  }
  // The next visit starts at kEnter: it saves the music track afresh but skips kLoad, keeping the
  // sheets and the mute copies.
  sub_state = kEnter;
  hover.reset();
  g_input.consume();
}
