/*
 * Lets the player save to, load from and delete the slots of g_save_data, one page of rows at a
 * time. step enters through loading and a transition, then sends each pass to page_input or, while
 * a question is open, to box_input. Both end in slot_action, box_yes or leave, which do the work.
 * write_thumbnail is the common way back to the page, even when no thumbnail is written. The slot
 * acted on comes from page and selected together, so selected must stay set until the action is
 * done. page_surface holds the bare page between draws, and draw_page builds rows and highlights
 * over it.
 */
#include "screens/save_load_scene.h"

#include <cstring>
#include <string>

#include "core/input.h"
#include "core/rect.h"
#include "core/types.h"
#include "graphics/display_device.h"
#include "graphics/kzx_codec.h"
#include "graphics/raster_surface.h"
#include "graphics/thumbnail.h"
#include "graphics/transition.h"
#include "scenario/save_data.h"
#include "core/system_texts.h"
#include "screens/game_scene.h"
#include "screens/screen_host.h"
#include "screens/select_menu.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kArrowFirst = 37, kArrowLast = 40;
constexpr int kEnterEffect = 20;
constexpr int kCutEffect = 0;
constexpr int kSkipMoviesFlag = 10;  // system flag: 1 plays no scene movie

// Rows: 50 px apart from y 95.
constexpr int kRowTop = 95, kRowPitch = 50;
constexpr int kRowLeft = 10, kRowWidth = 128, kRowHeight = 50;
constexpr int kDeleteLeft = 15, kDeleteTop = 130, kDeleteWidth = 72, kDeleteHeight = 11;
constexpr int kPageLeft = 140, kPageTop = 59, kPageWidth = 40, kPageHeight = 30;
constexpr Rect kTabRegion{499, 6, 659, 36};
constexpr Rect kDeleteAllRegion{556, 47, 708, 88};
constexpr Rect kReturnRegion{671, 6, 783, 36};

// Sprites of the sheet.
constexpr int kCurrentPageX = 536, kPageHoverX = 496, kPageSpriteY = 600;
constexpr int kRowLitX = 704, kRowLitY = 600;
constexpr Rect kDeleteLit{72, 701, 144, 712};
constexpr Rect kTabLit{160, 600, 320, 630};
constexpr Rect kDeleteAllLit{152, 660, 304, 701};
constexpr Rect kReturnLit{112, 630, 224, 660};
constexpr Rect kCommentFrame{0, 1580, 600, 1696};
constexpr int kCommentMaskY = 1696;
constexpr int kCommentFrameX = 167, kCommentFrameY = 447;
constexpr int kCommentX = 191, kCommentY = 494;
constexpr int kThumbX = 147, kThumbY = 98;

constexpr DigitFont kSlotDigits{Rect{0, 754, 10, 767}, 0, 712, 10};
constexpr DigitFont kDateDigits{Rect{0, 754, 8, 767}, 0, 725, 8};
constexpr DigitFont kLargeDigits{Rect{0, 754, 12, 770}, 0, 738, 12};

void set_region(int id, int x, int y, int w, int h) { (void)g_input.set_region(id, x, y, w, h); }
void set_region(int id, const Rect& r) { set_region(id, r.left, r.top, r.width(), r.height()); }
}  // namespace

SaveLoadScene::~SaveLoadScene() = default;

void SaveLoadScene::release() {
  for (ScreenSheet* s : {&page_surface, &sheet, &thumbnail, &box_sheet, &work}) s->release(host_);
  (void)comment_writer.release();
}

void SaveLoadScene::comment_text(const char* comment, char* out) {
  // Copies the five characters without their terminator; the last line of the function ends the
  // string. A null comment therefore gives just this prefix.
  std::memcpy(out, "@s018", 5);
  int n = 0;
  if (comment) {
    const auto* p = reinterpret_cast<const unsigned char*>(comment);
    while (p[n] && n < kCommentShown) {
      // A lead byte right before the terminator counts as a single byte, so the scan cannot step
      // over the end of the string.
      const int len = is_sjis_lead(p[n]) && p[n + 1] ? 2 : 1;
      // With 119 one-byte characters followed by a two-byte one, 119 + 2 exceeds 120, so the copy
      // stops at 119 bytes.
      if (n + len > kCommentShown) break;
      n += len;
    }
    std::memcpy(out + 5, comment, static_cast<std::size_t>(n));
  }
  out[5 + n] = '\0';
}

int SaveLoadScene::date_digit_x(int x0, int k) {
  // Groups: year 0..3, month 4..5, day 6..7, hour 8..9, minute 10..11.
  const int gaps = k < 4 ? 0 : 1 + (k - 4) / 2;
  // The integer division pairs the digits after the year. From x0 = 15, the first month digit (k =
  // 4) has one gap and lands at 52; the last minute digit (k = 11) has four and lands at 123.
  return x0 + 8 * k + 5 * gaps;
}

void SaveLoadScene::load_tab_sheet() {
  sheet.load(host_, tab == kLoadTab ? "p_load" : "p_save");
  copy_page(page_surface.get(), sheet.get());
}

int SaveLoadScene::step() {
  switch (sub_state) {
    case kLoad:
      // These surfaces do not depend on the tab and are made once until release. The sheet does
      // depend on it, so load_tab_sheet runs on every kLoad pass.
      if (!page_surface.made()) {
        page_surface.make(host_, 800, 600);
        box_sheet.load(host_, "p_MsgBox20");
        thumbnail.make(host_, kThumbnailWidth, kThumbnailHeight);
        work.make(host_, 800, 600);
      }
      load_tab_sheet();
      make_comment_writer();
      [[fallthrough]];
    case kEnter:
      register_regions();
      hover.reset();
      selected = -1;
      // The rows are drawn into the page surface itself, so that the transition brings in the
      // finished page.
      draw_page(page_surface.get());
      (void)g_transition.run(page_surface.get(), kEnterEffect, nullptr, nullptr, nullptr);
      // Puts the bare page back. Otherwise the rows just drawn would stay in the background of
      // later draws and show through after a page change or a deletion.
      copy_page(page_surface.get(), sheet.get());
      sub_state = kPage;
      break;
    case kPage: page_input(); break;
    case kOverwriteBox:
    case kDeleteAllBox:
    case kDeleteBox: box_input(); break;
    default: break;
  }
  return 0;
}

void SaveLoadScene::register_regions() {
  // Also clears the answer regions of a box that was open, so this must come before the page's own
  // regions are set.
  g_input.deactivate_all();
  for (int i = 0; i < kRows; ++i) {
    // The delete button lies inside its row: for row 0 it covers y 130 to 141 of 95 to 145. A
    // point there belongs to both regions.
    set_region(kFirstDelete + i, kDeleteLeft, kDeleteTop + kRowPitch * i, kDeleteWidth, kDeleteHeight);
    set_region(kFirstRow + i, kRowLeft, kRowTop + kRowPitch * i, kRowWidth, kRowHeight);
  }
  for (int p = 0; p < kPages; ++p)
    set_region(kFirstPage + p, kPageLeft + kPageWidth * p, kPageTop, kPageWidth, kPageHeight);
  if (tab == kSaveTab) {
    set_region(kToLoadTab, kTabRegion);
  } else if (return_scene != scene_index::kTitle) {
    set_region(kToSaveTab, kTabRegion);
  }
  set_region(kDeleteAll, kDeleteAllRegion);
  set_region(kReturn, kReturnRegion);
}

void SaveLoadScene::draw_page(RasterSurface* target) {
  RasterSurface* s = sheet.get();
  if (!target || !s) return;
  // The page surface cannot be its own background: a caller that passes it must have the bare page
  // in it beforehand.
  if (target != page_surface.get()) copy_sprite(target, page_surface.get(), Rect{0, 0, 800, 600}, 0, 0);
  const int h = hover.hovered;

  copy_sprite(target, s,
              Rect{kCurrentPageX, kPageSpriteY + kPageHeight * page, kCurrentPageX + kPageWidth,
                   kPageSpriteY + kPageHeight * (page + 1)},
              kPageLeft + kPageWidth * page, kPageTop);

  for (int i = 0; i < kRows; ++i) {
    const int row_y = kRowTop + kRowPitch * i;
    if (h == kFirstRow + i) {
      copy_sprite(
          target, s,
          Rect{kRowLitX, kRowLitY + kRowPitch * i, kRowLitX + kRowWidth, kRowLitY + kRowPitch * (i + 1)},
          kRowLeft, row_y);
    }
    // Slots count from 0 but are shown from 1: row 4 of page 2 is slot 24 and reads 25.
    draw_digits(target, s, kSlotDigits, page * kRows + i + 1, 3, 15, 100 + kRowPitch * i, 10);
    if (h == kFirstDelete + i) copy_sprite(target, s, kDeleteLit, kDeleteLeft, kDeleteTop + kRowPitch * i);

    const GameState& state = g_save_data.slots[page * kRows + i];
    if (state.in_use != 1) continue;
    const int values[5] = {state.save_year, state.save_month, state.save_day, state.save_hour,
                           state.save_minute};
    const int widths[5] = {4, 2, 2, 2, 2};
    // k is the index of a group's first digit: 0, 4, 6, 8, 10. It must advance before g does,
    // since it needs the width of the group just drawn.
    for (int g = 0, k = 0; g < 5; k += widths[g], ++g) {
      draw_digits(target, s, kDateDigits, values[g], widths[g], date_digit_x(15, k), 116 + kRowPitch * i, 8);
    }
  }

  // Negative for the delete buttons and beyond the rows for the page buttons, so the range test
  // must come before the slot is looked up.
  const int row = h - kFirstRow;
  if (row >= 0 && row < kRows && g_save_data.slots[page * kRows + row].in_use == 1) {
    const int n = page * kRows + row;
    String part;
    // load_image tells the user about a missing picture, so image_exists is asked first. A slot
    // without a thumbnail still gets its frame, number and comment.
    if (thumbnail_part_name(n, &part) && host_.image_exists(part.c_str()) && thumbnail.get() &&
        host_.load_image(thumbnail.get(), part.c_str())) {
      copy_sprite(target, thumbnail.get(), Rect{0, 0, kThumbnailWidth, kThumbnailHeight}, kThumbX, kThumbY);
    }
    (void)target->blit_mask_alpha(kCommentFrameX, kCommentFrameY, s, &kCommentFrame, s, 0, kCommentMaskY);
    draw_digits(target, s, kLargeDigits, n + 1, 3, 239, 468, 12);
    char text[6 + kCommentShown];
    comment_text(g_save_data.slots[n].save_comment, text);
    if (RasterSurface* written = write_comment(text)) {
      (void)target->blit_key(kCommentX, kCommentY, written, nullptr, 0xFF00FF);
    }
  }

  if (h >= kFirstPage && h < kFirstPage + kPages) {
    // With page ids starting at 30, 30 * h - 300 gives the sprite's top: id 30 gives 600 and id 33
    // gives 690. Changing kFirstPage or kPageSpriteY breaks this sum.
    copy_sprite(target, s,
                Rect{kPageHoverX, kPageHeight * h - 300, kPageHoverX + kPageWidth, kPageHeight * h - 270},
                kPageLeft + kPageWidth * (h - kFirstPage), kPageTop);
  } else if (h == kToLoadTab || h == kToSaveTab) {
    copy_sprite(target, s, kTabLit, kTabRegion.left, kTabRegion.top);
  } else if (h == kDeleteAll) {
    copy_sprite(target, s, kDeleteAllLit, kDeleteAllRegion.left, kDeleteAllRegion.top);
  } else if (h == kReturn) {
    copy_sprite(target, s, kReturnLit, kReturnRegion.left, kReturnRegion.top);
  }
}

void SaveLoadScene::make_comment_writer() {
  (void)comment_writer.release();
  // On failure the screen goes on without comments: write_comment returns null when there is no
  // surface, and draw_page then skips the text.
  if (comment_writer.create(host_.display(), kCommentWidth, kCommentHeight) != status::kOk) return;
  TextStyle style{};
  if (comment_writer.default_style(&style) != status::kOk) return;
  style.font_style.font.height = 20;
  style.font_style.font.width = 10;
  style.font_style.shadow = 1;
  style.font_style.double_strike = 0;
  style.font_style.text_colour = 0xFFFFFF;
  style.font_style.shadow_colour = 0x444444;
  (void)comment_writer.set_style(&style);
}

// The surface returned still belongs to the comment writer and is reused by the next call, so it
// must be blitted before then.
RasterSurface* SaveLoadScene::write_comment(const char* text) {
  if (!comment_writer.surface() || comment_writer.draw_text(text) != status::kOk) return nullptr;
  return comment_writer.surface();
}

void SaveLoadScene::present() {
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
}

void SaveLoadScene::redraw() {
  draw_page(host_.screen());
  present();
}

void SaveLoadScene::page_input() {
  g_input.tick();
  // A pass in which the cursor moved ends here without reading a code; clicks and keys are handled
  // in passes without movement.
  if (g_input.cursor_moved()) {
    const int before = hover.hovered;
    hover.hovered = g_input.hit_test();
    if (hover.hovered != before) redraw();
    return;
  }
  const int code = g_input.get_code();
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    action(hover.hovered);
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    leave(false);
  } else if (page_key(code, kPages, &page)) {
    // selected counts rows within a page, so keeping it would point at another slot once page has
    // changed.
    selected = -1;
    redraw();
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    redraw();
  } else if (code != 0 && !display_mode_key(host_, code)) {
    hover.hovered = g_input.hit_test();
  }
}

void SaveLoadScene::action(int id) {
  if (id >= kFirstRow && id < kFirstRow + kRows) {
    selected = id - kFirstRow;
    slot_action();
  } else if (id >= kFirstDelete && id < kFirstDelete + kRows) {
    // An empty row has nothing to delete, so the click is ignored and no box opens.
    if (g_save_data.slots[page * kRows + id - kFirstDelete].in_use == 1) {
      selected = id - kFirstDelete;
      open_box(kDeleteBox, kDeleteQuestionY);
    }
  } else if (id >= kFirstPage && id < kFirstPage + kPages) {
    page = id - kFirstPage;
    redraw();
  } else if (id == kToLoadTab) {
    tab = kLoadTab;
    sheet.load(host_, "p_load");
    redraw();
  } else if (id == kToSaveTab && return_scene != scene_index::kTitle) {
    tab = kSaveTab;
    sheet.load(host_, "p_save");
    redraw();
  } else if (id == kDeleteAll) {
    open_box(kDeleteAllBox, kDeleteAllQuestionY);
  } else if (id == kReturn) {
    leave(false);
  }
}

void SaveLoadScene::make_slot_thumbnail() {
  // The scene under the message window, with the choices over it while a choice is offered.
  RasterSurface* scene = host_.scene_surface();
  // The choices are drawn on a copy, because the scene surface belongs to the host and must stay
  // without them.
  RasterSurface* w = work.get();
  if (!scene || !w || !thumbnail.get()) return;
  (void)w->blit(0, 0, scene, nullptr);
  if (g_select_menu.active) g_select_menu.draw(w, -1);
  make_thumbnail(w, thumbnail.get(), kThumbnailWidth, kThumbnailHeight);
}

void SaveLoadScene::slot_action() {
  if (selected < 0) {
    leave(false);
    return;
  }
  const int n = slot();
  const bool used = g_save_data.slots[n].in_use == 1;
  if (!used && tab == kSaveTab) {
    const int saved = g_save_data.save_slot(n);
    // A save that failed left the slot as it was: its thumbnail stays as well.
    if (saved) make_slot_thumbnail();
    write_thumbnail(saved == 1 && host_.scene_surface() != nullptr);
  } else if (!used) {
    // Loading an empty slot changes nothing; this call only shows the page afresh and clears the
    // selection.
    write_thumbnail(false);
  } else if (tab == kLoadTab) {
    // The load makes this screen take "loaded" as its return scene: where it was opened from is
    // read before.
    const bool from_title = return_scene == scene_index::kTitle;
    const int r = g_save_data.load_slot(n);
    g_input.consume();
    if (r == -1) {  // nothing was loaded and nothing changed: stay on the page
      write_thumbnail(false);
      return;
    }
    if (r == 1) host_.redraw_message_window();
    // leave compares this with the first quick-save slot to decide whether the scene movie still
    // has to be started.
    loaded_slot = n;
    if (from_title) {
      // The game must be the current scene before reset_current_scene, which would otherwise act
      // on this screen. Its mode is set after the reset.
      host_.set_scene(scene_index::kGame);
      host_.reset_current_scene();
      if (Scene* game = host_.get_scene(scene_index::kGame)) game->set_mode(GameSceneMode::FromLoad);
      return_scene = scene_index::kGame;
      // leave(true) does not touch sub_state, so it is set here to have the next visit load its
      // parts again.
      sub_state = kLoad;
      hover.reset();
      leave(true);
      return;
    }
    // A choice the resumed run offers again stays open: the load closed the old menu before it ran.
    sub_state = kLoad;
    // Replaces the value the load put there. leave uses it both as the scene to switch to and as a
    // condition for the movie.
    return_scene = scene_index::kGame;
    leave(true);
  } else {
    open_box(kOverwriteBox, kOverwriteQuestionY);
  }
}

void SaveLoadScene::open_box(int sub, int strip_y) {
  sub_state = sub;
  box_.open(host_.screen(), box_sheet.get(), strip_y, g_input);
  // Uses up the click or key that opened the box, so that it cannot answer the question as well.
  g_input.consume();
  hover.reset();
  present();
}

void SaveLoadScene::box_input() {
  bool moved = false;
  const int before = hover.hovered;
  const int code = hover.begin_pass(g_input, &moved);
  if (moved) {
    if (hover.hovered != before) {
      box_.draw_hover(host_.screen(), box_sheet.get(), hover.hovered);
      present();
    }
    return;
  }
  // A click that hits neither answer leaves the box open, while the right button or Esc closes it
  // just as no does.
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    if (hover.hovered == kYes) {
      box_yes();
    } else if (hover.hovered == kNo) {
      write_thumbnail(false);
    }
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    write_thumbnail(false);
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    hover.keyboard = box_.next(hover.keyboard);
    // Enter acts on hovered, so the answer picked with the arrows has to be copied there.
    hover.hovered = hover.keyboard;
    box_.draw_hover(host_.screen(), box_sheet.get(), hover.hovered);
    present();
  } else {
    display_mode_key(host_, code);
  }
}

void SaveLoadScene::box_yes() {
  // Meaningful only with a row selected. For delete all, selected is normally -1, which would give
  // -1 on page 0; that case goes through every slot and does not use n.
  const int n = slot();
  switch (sub_state) {
    case kOverwriteBox: {
      const int saved = g_save_data.save_slot(n);
      if (saved) make_slot_thumbnail();
      write_thumbnail(saved == 1 && host_.scene_surface() != nullptr);
      break;
    }
    case kDeleteBox:
      // The slot is cleared in memory first and the file written afterwards, so the deletion is
      // stored. The thumbnail picture is not removed, but draw_page ignores it while the slot is
      // unused.
      g_save_data.clear_slot(n);
      (void)g_save_data.write_file();
      write_thumbnail(false);
      selected = -1;
      break;
    case kDeleteAllBox:
      for (int i = 0; i < SaveData::kSlotCount; ++i) g_save_data.clear_slot(i);
      (void)g_save_data.write_file();
      write_thumbnail(false);
      break;
    default: break;
  }
}

void SaveLoadScene::write_thumbnail(bool write) {
  // Runs before the page is drawn again, since draw_page may load another slot's picture into the
  // same thumbnail surface. A failed write is reported, but the saved slot stays.
  if (write && selected >= 0 && thumbnail.get()) {
    String part;
    if (thumbnail_part_name(slot(), &part)) {
      std::string path = std::string(host_.base_folder()) + "cg\\" + part.c_str() + ".kzx";
      KzxCodec codec;
      if (codec.save_file(path.c_str(), thumbnail.get()) != status::kOk)
        host_.message_box(screen_text::kThumbnailNotWritten);
    }
  }
  sub_state = kPage;
  register_regions();
  hover.reset();
  draw_page(page_surface.get());
  (void)g_transition.run(page_surface.get(), kCutEffect, nullptr, nullptr, nullptr);
  copy_page(page_surface.get(), sheet.get());
  // Cleared last, because slot() needed it for the thumbnail's name above.
  selected = -1;
}

void SaveLoadScene::leave(bool after_load) {
  // After a load from the title the game screen is current already.
  if (!(after_load && host_.current_scene() == scene_index::kGame)) host_.set_scene(return_scene);
  if (!after_load) {
    if (return_scene != scene_index::kTitle) {
      if (RasterSurface* composed = host_.compose_message_screen()) {
        (void)g_transition.run(composed, kEnterEffect, nullptr, nullptr, nullptr);
      }
    }
    sub_state = kLoad;
  }
  // The game's looping scene movie was ended when this screen opened; a load of a quick-save slot
  // has started it again already.
  const bool movie_restarted = after_load && loaded_slot >= SaveData::kFirstQuickSlot;
  // The movie starts only when the game is next, no quick-slot load has restarted it, the skip
  // flag is 0 and the game state names a movie. Leaving without a load has loaded_slot at -1, so
  // the second condition holds then.
  if (return_scene == scene_index::kGame && !movie_restarted && host_.system_flag(kSkipMoviesFlag) == 0 &&
      g_game_state.loop_movie_name[0] != '\0') {
    host_.set_window_style(1);
    host_.init_movies();
    const SavedRect& r = g_game_state.loop_movie_rect;
    host_.play_scene_movie(g_game_state.loop_movie_name, Rect{r.left, r.top, r.right, r.bottom}, 0);
  }
  loaded_slot = -1;
  hover.reset();
  // Keeps the click or key that closed this screen from acting on the next one.
  g_input.consume();
}
