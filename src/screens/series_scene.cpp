#include "screens/series_scene.h"

#include "core/input.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "platform/desktop.h"
#include "screens/screen_host.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kArrowFirst = 37, kArrowLast = 40;
constexpr int kEnterEffect = 20;
constexpr int kReturnX = 671, kReturnY = 6;
constexpr Rect kReturnHover{112, 630, 224, 660}, kReturnHoverDetail{112, 660, 224, 690};
constexpr int kRowX = 278, kRowY = 112, kRowStep = 48, kRowW = 464, kRowH = 44;
constexpr int kButtonX = 404, kButtonStep = 122, kButtonY = 539, kButtonW = 120, kButtonH = 35;
constexpr Rect kTitlePage{0, 0, 800, 600}, kDetailPage1{0, 705, 800, 1305}, kDetailPage2{0, 1305, 800, 1905};
}  // namespace

const char* const SeriesScene::kTitleParts[kRows] = {"p_series_corbel", "p_series_plinth", "p_series_quoin",
                                                     "p_series_gusset", "p_series_lintel", "p_series_marrow"};

SeriesScene::~SeriesScene() = default;

void SeriesScene::release() {
  for (ScreenSheet* s : {&title_sheet, &top_sheet, &work, &description_sheet}) s->release(host_);
}

void SeriesScene::register_top_regions() {
  g_input.deactivate_all();
  (void)g_input.set_region(kReturn, kReturnX, kReturnY, kReturnHover.width(), kReturnHover.height());
  for (int k = 0; k < kRows; ++k)
    (void)g_input.set_region(kFirstRow + k, kRowX, kRowY + kRowStep * k, kRowW, kRowH);
}

void SeriesScene::register_title_regions() {
  g_input.deactivate_all();
  (void)g_input.set_region(kReturn, kReturnX, kReturnY, kReturnHover.width(), kReturnHover.height());
  for (int b = 0; b < 3; ++b)
    (void)g_input.set_region(kDetail1 + b, kButtonX + kButtonStep * b, kButtonY, kButtonW, kButtonH);
}

void SeriesScene::stop_sounds() {
  host_.stop_se_a();
  host_.stop_se_b();
  host_.stop_voice();
  host_.clear_pending_bgm();
}

void SeriesScene::show_top() {
  RasterSurface* w = work.get();
  copy_page(w, top_sheet.get());
  draw(w, -1);
  (void)g_transition.run(w, kEnterEffect, nullptr, nullptr, nullptr);
  copy_page(w, top_sheet.get());
  if (w) {
    g_overlay.save_under_volume_bars(w);
    g_overlay.save_under_quick_notice(w);
  }
}

void SeriesScene::show_title_sheet(const Rect& page) {
  RasterSurface* w = work.get();
  copy_sprite(w, title_sheet.get(), page, 0, 0);
  (void)g_transition.run(w, kEnterEffect, nullptr, nullptr, nullptr);
  copy_sprite(w, title_sheet.get(), page, 0, 0);
}

int SeriesScene::step() {
  switch (sub_state) {
    case kEnter:
      g_input.consume();
      if (!work.made()) {
        work.make(host_, 800, 600);
        top_sheet.load(host_, "p_series");
        description_sheet.load(host_, "p_seriesB");
      }
      show_top();
      host_.set_replay_mode(0);
      register_top_regions();
      hover.reset();
      detail = 0;
      sub_state = kTop;
      stop_sounds();
      host_.fade_out_bgm(3);
      break;
    case kBackToTop:
      hover.reset();
      g_input.consume();
      show_top();
      sub_state = kTop;
      stop_sounds();
      host_.stop_bgm();
      host_.set_replay_mode(0);
      register_top_regions();
      detail = 0;
      break;
    default: {
      const int before = sub_state;
      handle_input();
      if (sub_state == before) draw(host_.screen(), hover.hovered);
      break;
    }
  }
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
  return 0;
}

void SeriesScene::leave() {
  host_.set_scene(scene_index::kTitle);
  host_.stop_bgm();
  g_input.consume();
}

void SeriesScene::handle_input() {
  g_input.tick();
  const bool moved = g_input.cursor_moved() != 0;
  if (moved) hover.hovered = hover.keyboard = g_input.hit_test();
  const int code = g_input.get_code();
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    click();
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    detail = 0;
    if (on_title_page())
      sub_state = kBackToTop;
    else
      leave();
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    // No key moves the selection: the arrows show the last hovered control again.
    hover.previous = hover.keyboard;
    hover.hovered = hover.keyboard;
  } else if (!display_mode_key(host_, code) && !moved && hover.keyboard < 0) {
    hover.hovered = hover.keyboard = g_input.hit_test();
  }
}

void SeriesScene::click() {
  const int id = hover.hovered;
  if (id == kReturn) {
    detail = 0;
    if (on_title_page())
      sub_state = kBackToTop;
    else
      leave();
  } else if (id >= kFirstRow && id < kFirstRow + kRows && sub_state == kTop) {
    title_sheet.load(host_, kTitleParts[id - kFirstRow]);
    sub_state = kFirstTitle + id - kFirstRow;
    register_title_regions();
    show_title_sheet(kTitlePage);
    detail = 0;
    // The row's id would otherwise act again on the title page while the cursor stays still.
    hover.reset();
  } else if ((id == kDetail1 || id == kDetail2) && on_title_page()) {
    show_title_sheet(id == kDetail1 ? kDetailPage1 : kDetailPage2);
    detail = id == kDetail1 ? 1 : 2;
  } else if (id == kWebPage && on_title_page()) {
    // The browser's answer is not waited for, and the page stays as it is.
    (void)(open_web_page ? open_web_page : plat::open_url)(web_page_address);
  }
}

void SeriesScene::draw(RasterSurface* target, int hovered_id) {
  if (!target) return;
  RasterSurface* w = work.get();
  if (target != w) copy_page(target, w);
  if (!on_title_page()) {
    RasterSurface* top = top_sheet.get();
    if (hovered_id >= kFirstRow && hovered_id < kFirstRow + kRows) {
      const int k = hovered_id - kFirstRow;
      copy_sprite(target, top, Rect{464, 660 + 44 * k, 928, 704 + 44 * k}, kRowX, kRowY + kRowStep * k);
      copy_sprite(target, top, Rect{200 * k, 924, 200 * k + 200, 1206}, 59, 115);
      copy_sprite(target, description_sheet.get(), Rect{0, 140 + 140 * k, 720, 280 + 140 * k}, 60, 414);
    } else if (hovered_id == kReturn) {
      copy_sprite(target, top, kReturnHover, kReturnX, kReturnY);
    }
    return;
  }
  RasterSurface* sheet = title_sheet.get();
  if (hovered_id == kReturn) {
    copy_sprite(target, sheet, detail == 0 ? kReturnHover : kReturnHoverDetail, kReturnX, kReturnY);
  } else if (hovered_id >= kDetail1 && hovered_id <= kWebPage) {
    const int b = hovered_id - kDetail1;
    const int left = detail == 0 ? 344 : 704;
    copy_sprite(target, sheet, Rect{left, 600 + 35 * b, left + 120, 635 + 35 * b}, kButtonX + kButtonStep * b,
                kButtonY);
  }
}
