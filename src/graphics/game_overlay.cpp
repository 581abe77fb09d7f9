/*
 * Draws the moving pieces that stand over the composed scene, straight onto the display's screen
 * surface: a click-wait cursor, a quick save/load notice, volume bars, eye blinks, mouths and
 * longer looping animations. The host supplies the display, the picture records, the clock and the
 * colour mode, and load_parts has to run first to make the cursor image, the save-unders and the
 * scratch surface. The start methods fill a slot from a record, and the draw methods compare the
 * host's clock with the slot's stored times and move it on. Cursor, notice, bars and blinks copy
 * the screen before they draw, so that they can be taken off again; mouths and full animations
 * just draw their next frame over the last. Blinks, mouths and full animations report what they
 * touched through add_dirty, as does taking down the notice or the bars.
 */
#include "graphics/game_overlay.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/text.h"

// Drawing results are not tested (the (void) calls): the raster operations clip to their surfaces
// and an unsized or unlockable surface draws nothing, which is all an effect could do about it.

u32 OverlayHost::now() { return plat::time_ms(); }
int OverlayHost::random() { return plat::random_next(); }
void OverlayHost::set_timer(u32 id, u32 period_ms) { plat::set_timer(id, period_ms); }
void OverlayHost::kill_timer(u32 id) { plat::kill_timer(id); }

namespace {

// The host in force while none is set. Its lookups fail and its display is null, so the overlay's
// methods fall through their own checks and draw nothing, and host_ itself needs no null test.
class QuietOverlayHost : public OverlayHost {
 public:
  DisplayDevice* display() override { return nullptr; }
  int load_image(Surface*, const char*) override { return 0; }
  bool find_mepachi(const char*, OverlayPart*) override { return false; }
  bool find_kuti(const char*, OverlayPart*) override { return false; }
  bool find_kuti_in_group(const char*, const char*, OverlayPart*) override { return false; }
  bool find_full_anime(int, const char*, OverlayPart*) override { return false; }
  i32* mepachi_time() override { return nullptr; }
  // Mode 0 with colour 0 means no filter: apply_mode does nothing for it and frame_in_mode returns
  // null.
  int colour_mode(u32* colour) override {
    *colour = 0;
    return 0;
  }
  bool full_anims_on() override { return false; }
  RasterSurface* composed_scene() override { return nullptr; }
  bool save_stamp(int, SaveStamp*) override { return false; }
  bool message_window_visible() override { return false; }
  Rect message_window_rect() override { return Rect{0, 444, 800, 600}; }
  bool create_notice_writer() override { return false; }
  Surface* draw_notice_text(const char*) override { return nullptr; }
  void release_notice_writer() override {}
};

// The longest wait the wrapping ms clock can tell from a time gone by.
constexpr i64 kMaxWait = 0x7FFFFFFF;

// The sign of the distance between two times of the wrapping ms clock.
inline i32 after(u32 a, u32 b) { return static_cast<i32>(a - b); }

void add_dirty(const Rect& r) { g_dirty_rects.add(ScreenRect{r.left, r.top, r.right, r.bottom}); }

}  // namespace

// One object, made on first use and shared by the overlays; it has no state, so sharing it does no
// harm.
OverlayHost* quiet_overlay_host() {
  static QuietOverlayHost host;
  return &host;
}

GameOverlay::GameOverlay() : host_(quiet_overlay_host()) {}

// Reaches the display through host_, so the host and its display must still exist when the overlay
// is destroyed.
GameOverlay::~GameOverlay() { release_parts(); }

// The host is not owned. Surfaces are handed back through the host that is set when release_parts
// runs, not the one they were made with.
void GameOverlay::set_host(OverlayHost* host) { host_ = host ? host : quiet_overlay_host(); }

// Asked for anew on each call, since the device may gain or lose its screen surface; callers must
// expect null.
RasterSurface* GameOverlay::screen() const {
  DisplayDevice* d = host_->display();
  return d ? d->screen_surface() : nullptr;
}

// May be called again: surfaces that exist are kept and missing ones are tried once more. The
// result speaks for the notice writer alone (1 when it was created), not for the surfaces.
int GameOverlay::load_parts() {
  blink_timing = host_->mepachi_time();
  if (DisplayDevice* d = host_->display()) {
    if (!cursor_image) {
      cursor_image = d->create_surface(surface_kind::kHeap);
      // A surface without its picture is given back at once, so a non-null cursor_image means
      // there is something to draw.
      if (cursor_image && !host_->load_image(cursor_image, "anime_cursor")) {
        d->destroy_surface(cursor_image);
        cursor_image = nullptr;
      }
    }
    auto make = [d](RasterSurface** s, int w, int h) {
      if (*s) return;
      *s = d->create_raster_surface(surface_kind::kHeap);
      if (*s) (void)(*s)->create(w, h);  // unsized, the save-under holds nothing
    };
    make(&cursor_under, 16, 17);
    make(&bars_under, 656, 64);
    make(&notice_under, 656, 64);
    // Left unsized here; frame_in_mode sizes it to the frame it has to hold.
    if (!scratch_) scratch_ = d->create_raster_surface(surface_kind::kHeap);
  }
  host_->release_notice_writer();
  return host_->create_notice_writer() ? 1 : 0;
}

void GameOverlay::release_parts() {
  // The notice's save-under is left to the device, which destroys it when it shuts down.
  destroy_surfaces(host_->display(), cursor_image, cursor_under, bar_image, bars_under, scratch_);
  for (RasterSurface*& under : blink_under_) destroy_surfaces(host_->display(), under);
  for (RasterSurface*& drawn : blink_drawn_) destroy_surfaces(host_->display(), drawn);
  // Empty rectangles keep a later open_eyes from pasting out of surfaces that are gone.
  for (Rect& r : blink_shown_) r = Rect{};
  host_->release_notice_writer();
}

// --- click-wait cursor ----------------------------------------------------------------------------

void GameOverlay::set_cursor_pos(int x, int y) {
  cursor_x = x;
  cursor_y = y;
}

// Must run after set_cursor_pos and before the first draw, because it saves the screen as it is
// without the cursor. Drawing and hiding paste that copy at the current position, so the position
// must not change while the cursor is up.
void GameOverlay::show_wait_cursor(RasterSurface* target) {
  if (!target) target = screen();
  cursor_deadline = host_->now() + 400;
  cursor_frame = 0;
  cursor_shown = 1;
  const Rect under{cursor_x, cursor_y, cursor_x + 16, cursor_y + 17};
  if (cursor_under && target) (void)cursor_under->blit(0, 0, target, &under);
  cursor_frame_base = 0;
}

void GameOverlay::draw_wait_cursor() {
  RasterSurface* s = screen();
  if (!host_->message_window_visible() || !cursor_shown || !cursor_image || !s) return;
  const u32 now = host_->now();
  // Normally the deadline moves on by 400 from itself, which keeps the beat steady: deadline 1000
  // seen at 1010 becomes 1400. When the call comes more than 400 ms late it restarts from now
  // (seen at 1500 it becomes 1900), so missed flips are not made up in a burst.
  if (after(now, cursor_deadline) >= 0) {
    cursor_frame = (cursor_frame + 1) % 2;
    cursor_deadline = after(now, cursor_deadline) > 400 ? now + 400 : cursor_deadline + 400;
  }
  const Rect top{0, 0, 16, 16};
  // The background goes back first: the frame is blended through its mask, and blending over the
  // previous frame would leave traces of it.
  if (cursor_under) (void)s->blit(cursor_x, cursor_y, cursor_under, &top);
  const int f = cursor_frame;
  // The strip holds two 16-pixel frames followed by their two masks: frame 1 is read from x 16 and
  // its mask from x 48.
  const Rect frame{16 * f, 0, 16 * f + 16, 16};
  (void)s->blit_mask_alpha(cursor_x, cursor_y, cursor_image, &frame, cursor_image, 16 * f + 32, 0);
}

void GameOverlay::hide_wait_cursor(RasterSurface* target) {
  if (!target) target = screen();
  const Rect top{0, 0, 16, 16};
  if (target && cursor_under) (void)target->blit(cursor_x, cursor_y, cursor_under, &top);
  cursor_shown = 0;
}

// --- quick notice and volume bars -------------------------------------------------------------------

void GameOverlay::save_under_quick_notice(RasterSurface* s) {
  // The same rectangle that hide_quick_notice pastes back. Capture before the notice is drawn, or
  // the notice itself is saved.
  const Rect r{10, 10, 410, 32};
  if (notice_under && s) (void)notice_under->blit(0, 0, s, &r);
}

// Returns 1 when the notice was up and its slot has a stamp, also on the call that ends it; 0
// otherwise.
int GameOverlay::draw_quick_notice() {
  SaveStamp stamp;
  if (!notice_shown || notice_slot < 0 || notice_slot > 99 || !host_->save_stamp(notice_slot, &stamp))
    return 0;
  char text[80];
  // Slots are shown counted from 89: slot 90 reads as 1, slot 99 as 10.
  std::snprintf(text, sizeof text, "%s%d : %04d/%02d/%02d %02d:%02d",
                notice_is_save == 1 ? "Quick Save " : "Quick Load ", notice_slot - 89, stamp.year,
                stamp.month, stamp.day, stamp.hour, stamp.minute);
  Surface* written = host_->draw_notice_text(text);
  RasterSurface* s = screen();
  const Rect r{0, 0, 400, 22};
  if (written && s) (void)s->blit_key(10, 10, written, &r, kNoticeKey);
  // Past the deadline the notice just drawn is taken off again in the same call, which also marks
  // its area dirty.
  if (after(host_->now(), notice_deadline) > 0) hide_quick_notice();
  return 1;
}

// The save-unders are pasted back only while their notice is up: they hold whatever the screen
// showed at their last capture, which is stale once the scene has changed.
void GameOverlay::hide_quick_notice() {
  if (!notice_shown) return;
  notice_shown = 0;
  RasterSurface* s = screen();
  const Rect r{0, 0, 400, 22};
  if (s && notice_under) (void)s->blit(10, 10, notice_under, &r);
  add_dirty(Rect{10, 10, 410, 32});
}

void GameOverlay::save_under_volume_bars(RasterSurface* s) {
  const Rect r{144, 10, 656, 74};
  if (bars_under && s) (void)bars_under->blit(0, 0, s, &r);
}

void GameOverlay::draw_volume_bars() {
  RasterSurface* s = screen();
  if (!bars_shown || !bar_image || !s) return;
  const u8* levels = g_settings.block.levels();
  // Levels are percentages of a 400-pixel bar: level 75 gives 300 pixels.
  const int top_w = static_cast<int>(levels[sound_level::kVoiceA] / 100.0 * 400.0);
  const int bottom_w = static_cast<int>(levels[sound_level::kMusic] / 100.0 * 400.0);
  const Rect labels{0, 0, 112, 64};
  (void)s->blit_key(144, 10, bar_image, &labels, kNoticeKey);
  const struct { int y, w; } bars[] = {{10, top_w}, {42, bottom_w}};
  for (const auto& b : bars) {
    // The picture has the labels in its left 112 columns, the full bar at the top right and the
    // empty bar below it. A level of 75 takes columns 112 to 412 of the full bar, drawn at x 256,
    // and columns 412 to 512 of the empty one, drawn at x 556, so the two pieces always make up
    // 400 pixels.
    const Rect filled{112, 0, 112 + b.w, 32}, empty{112 + b.w, 32, 512, 64};
    (void)s->blit_key(256, b.y, bar_image, &filled, kNoticeKey);
    (void)s->blit_key(256 + b.w, b.y, bar_image, &empty, kNoticeKey);
  }
  if (after(host_->now(), bars_deadline) > 0) hide_volume_bars();
}

// Also reached from stop_blink_anim(-1), so it has to be harmless when no bars are up.
void GameOverlay::hide_volume_bars() {
  if (!bars_shown) return;
  bars_shown = 0;
  RasterSurface* s = screen();
  const Rect r{0, 0, 512, 64};
  if (s && bars_under) (void)s->blit(144, 10, bars_under, &r);
  add_dirty(Rect{144, 10, 656, 74});
}

// --- placement --------------------------------------------------------------------------------------

void GameOverlay::place(AnimSlot* slot, const OverlayPart& part, RasterSurface* surface, int x, bool masked) {
  // Words 0 to 3 are the frame's rectangle in the picture, 6 and 7 its offset. A masked part uses
  // that offset twice, on the screen and inside the mask half: in a picture 800 wide, word 6 = 120
  // puts the mask at x 520 and the part at x + 120.
  const i32* p = part.params;
  slot->surface = surface;
  slot->frame_x = p[0];
  slot->frame_y = p[1];
  slot->frame_w = p[2];
  slot->frame_h = p[3];
  slot->x = x + p[6];
  if (masked) {
    // The mask half of a character picture is its right half.
    slot->mask_x = (surface ? surface->width() / 2 : 0) + p[6];
    slot->mask_y = p[7];
    slot->y = 600 - p[1] + p[7];
  } else {
    slot->mask_x = 0;
    slot->mask_y = 0;
    slot->y = p[7];
  }
  // Drops any state of the slot's previous user, so closed eyes must be opened before this runs.
  slot->frame = 0;
}

// --- eye blinks -------------------------------------------------------------------------------------

u32 GameOverlay::blink_delay() {
  // With a base of 3000 and a range of 2000 the wait is 3000 to 4999 ms for a non-negative random
  // number. A range of 0 skips the remainder, which would divide by zero. The sum is made in 64
  // bits and then cut to kMaxWait, since a longer wait would look to after() like a time gone by.
  if (!blink_timing) return 0;
  // Negative timing values count as 0: a wait must not wrap the ms clock.
  i64 delay = blink_timing[0] > 0 ? blink_timing[0] : 0;
  if (blink_timing[1] != 0) delay += host_->random() % blink_timing[1];
  return static_cast<u32>(delay > kMaxWait ? kMaxWait : delay);
}

void GameOverlay::start_blink_anim(int slot, const char* name, RasterSurface* surface, int x) {
  // A missing name leaves a running blink alone, while a name without a record, below, stops it.
  if (slot < 0 || slot >= kAnimSlots || !name || !name[0]) return;
  OverlayPart part;
  if (!host_->find_mepachi(name, &part)) {
    stop_blink_anim(slot);
    return;
  }
  AnimSlot& s = blink_slots[slot];
  // Before place(), which sets frame to 0: open_eyes would then take the eyes for open and leave
  // the closed ones on the screen.
  open_eyes(slot);
  place(&s, part, surface, x, true);
  std::snprintf(s.name, sizeof s.name, "%s", name);
  u32 delay = blink_delay();
  if (plat::compare_nocase(name, "s014") == 0) delay = 1;
  // Two timer ids belong to each slot, so slot 3 starts at kFirstBlinkTimer + 6. draw_blink_anims
  // goes by blink_next, not by the timer.
  host_->set_timer(kFirstBlinkTimer + 2 * static_cast<u32>(slot), delay);
  blink_next[slot] = host_->now() + delay;
  blink_active[slot] = 1;
}

void GameOverlay::stop_blink_anim(int slot) {
  // -1 stands for all slots and also takes down the volume bars; other values outside the range
  // are ignored.
  if (slot == -1) {
    for (int i = 0; i < kAnimSlots; ++i) {
      if (blink_active[i]) open_eyes(i);
      blink_active[i] = 0;
    }
    for (u32 id = kFirstBlinkTimer; id <= kLastBlinkTimer; ++id) host_->kill_timer(id);
    hide_volume_bars();
    return;
  }
  if (slot < 0 || slot >= kAnimSlots) return;
  if (blink_active[slot]) open_eyes(slot);
  blink_active[slot] = 0;
  host_->kill_timer(kFirstBlinkTimer + 2 * static_cast<u32>(slot));
  host_->kill_timer(kFirstBlinkTimer + 1 + 2 * static_cast<u32>(slot));
}

// Each slot swings between frame 0 (eyes open, blink_next is when they close) and frame 1 (closed,
// blink_next is when they open). A slot changes state at most once per call.
void GameOverlay::draw_blink_anims() {
  const u32 now = host_->now();
  for (int i = 0; i < kAnimSlots; ++i) {
    if (!blink_active[i] || after(now, blink_next[i]) < 0) continue;
    AnimSlot& b = blink_slots[i];
    if (b.frame == 0) {
      // Switched off, a due slot waits; it blinks as soon as blinks are on again.
      if (g_settings.block.blink_anim_on() == 0) continue;
      close_eyes(i);
      // Set even when close_eyes could draw nothing, so that the rhythm goes on; blink_shown_ is
      // empty then and open_eyes pastes nothing.
      b.frame = 1;
      const i32 frame_time = blink_timing && blink_timing[2] > 0 ? blink_timing[2] : 0;
      blink_next[i] = now + static_cast<u32>(frame_time);
    } else {
      // The setting is not asked here, so eyes that were closed when blinks were switched off
      // still open.
      open_eyes(i);
      blink_next[i] = now + blink_delay();
    }
  }
}

namespace {

// Whether two pixels of a surface of `bpp` bytes a pixel show the same colour (the fourth byte of
// a 32-bit pixel is no colour).
bool same_colour(const u8* a, const u8* b, int bpp) {
  if (bpp != 4) return std::memcmp(a, b, static_cast<size_t>(bpp)) == 0;
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Makes *s a surface of the display of at least w x h.
bool ensure_surface(DisplayDevice* d, RasterSurface** s, int w, int h) {
  if (!*s) *s = d->create_raster_surface(surface_kind::kHeap);
  if (!*s) return false;
  if ((*s)->width() >= w && (*s)->height() >= h) return true;
  // Neither side shrinks: a 100 x 20 surface asked for 80 x 30 becomes 100 x 30, so slots with
  // varying frames soon stop reallocating.
  return (*s)->create(std::max((*s)->width(), w), std::max((*s)->height(), h)) == status::kOk;
}

// A pixel row of a locked surface.
inline u8* row_at(void* pixels, const RasterSurface* s, int x, int y, int bpp) {
  // The pitch is counted in pixels here, hence the multiplication by bpp after x is added.
  return static_cast<u8*>(pixels) + (static_cast<std::ptrdiff_t>(y) * s->pitch() + x) * bpp;
}

// Calls f(pixel of s, pixel of a, pixel of k, bytes a pixel) for each pixel of r on s, with a read
// from (ax, ay) on and k from (0, 0) on. The three surfaces share one pixel type and cover the
// area. False when one could not be locked.
template <class F>
bool each_pixel(RasterSurface* s, const Rect& r, RasterSurface* a, int ax, int ay, RasterSurface* k, F f) {
  const int bpp = pixel_type::bytes_per_pixel(s->pixel_type());
  void* sp = s->lock();
  void* ap = a->lock();
  void* kp = k->lock();
  const bool locked = sp && ap && kp;
  if (locked && bpp > 0) {
    for (int y = 0; y < r.height(); ++y) {
      u8* on = row_at(sp, s, r.left, r.top + y, bpp);
      u8* from_a = row_at(ap, a, ax, ay + y, bpp);
      u8* from_k = row_at(kp, k, 0, y, bpp);
      for (int x = 0; x < r.width() * bpp; x += bpp) f(on + x, from_a + x, from_k + x, bpp);
    }
  }
  // Surfaces that did lock are unlocked even when another one failed, so no lock is left behind.
  if (sp) (void)s->unlock();
  if (ap) (void)a->unlock();
  if (kp) (void)k->unlock();
  return locked;
}

}  // namespace

void GameOverlay::close_eyes(int slot) {
  AnimSlot& b = blink_slots[slot];
  // Emptied first: on each early return below, open_eyes then knows that nothing was put on the
  // screen.
  blink_shown_[slot] = Rect{};
  RasterSurface* s = screen();
  DisplayDevice* d = host_->display();
  RasterSurface* scene = host_->composed_scene();
  if (!s || !d || !scene || !b.surface) return;
  // The frame cut to the screen and the scene. A frame 50 wide at x -10 gives columns 0 to 40.
  const Rect r{std::max(b.x, 0), std::max(b.y, 0), std::min({b.x + b.frame_w, s->width(), scene->width()}),
               std::min({b.y + b.frame_h, s->height(), scene->height()})};
  if (r.empty()) return;
  const int w = r.width(), h = r.height();
  RasterSurface*& under = blink_under_[slot];
  RasterSurface*& drawn = blink_drawn_[slot];
  if (!ensure_surface(d, &under, w, h) || !ensure_surface(d, &drawn, w, h)) return;
  const PixelType type = s->pixel_type();
  // each_pixel steps through all its surfaces with one pixel size, so differing types must not
  // reach it.
  if (under->pixel_type() != type || drawn->pixel_type() != type || scene->pixel_type() != type) return;
  (void)under->blit(0, 0, s, &r);
  (void)drawn->blit(0, 0, s, &r);
  // The closed eyes are a piece of the character picture and go on as the character itself does:
  // weighed by the character's mask, the scene left as it is where the mask is 0.
  const Rect src{b.frame_x, b.frame_y, b.frame_x + b.frame_w, b.frame_y + b.frame_h};
  RasterSurface* frame = b.surface;
  Rect from = src;
  // The filtered copy holds the frame's colours only, so the mask is still read from the character
  // picture.
  if (RasterSurface* moded = frame_in_mode(b.surface, src)) {
    frame = moded;
    from = Rect{0, 0, src.width(), src.height()};
  }
  // Where the uncut frame starts inside `drawn`: in the case of x -10 this is -10, and the blit
  // drops the first ten columns.
  const int dx = b.x - r.left, dy = b.y - r.top;
  if (b.mask_x != 0 || b.mask_y != 0)
    (void)drawn->blit_mask_alpha(dx, dy, frame, &from, b.surface, b.mask_x, b.mask_y);
  else
    (void)drawn->blit(dx, dy, frame, &from);
  // Onto the screen only where it shows the composed scene: whatever stands over the character
  // there (the message window, a choice, text) keeps its place. `drawn` then holds what the
  // screen shows.
  const bool done =
      each_pixel(s, r, scene, r.left, r.top, drawn, [](u8* on, u8* composed, u8* eyes, int bpp) {
        const size_t n = static_cast<size_t>(bpp);
        if (same_colour(on, composed, bpp))
          std::memcpy(on, eyes, n);
        else
          std::memcpy(eyes, on, n);
      });
  // On a failed lock nothing reached the screen, so blink_shown_ stays empty.
  if (!done) return;
  blink_shown_[slot] = r;
  add_dirty(r);
}

// Undoes close_eyes for the slot; does nothing when the eyes are open, so callers need not check.
void GameOverlay::open_eyes(int slot) {
  AnimSlot& b = blink_slots[slot];
  if (b.frame == 0) return;
  // Cleared before the checks below, so the slot counts as open even when nothing can be pasted
  // back.
  b.frame = 0;
  const Rect r = blink_shown_[slot];
  blink_shown_[slot] = Rect{};
  RasterSurface* s = screen();
  RasterSurface* under = blink_under_[slot];
  RasterSurface* drawn = blink_drawn_[slot];
  if (r.empty() || !s || !under || !drawn) return;
  const PixelType type = s->pixel_type();
  const int w = r.width(), h = r.height();
  // The screen may have been replaced or resized since the eyes closed; the saved rectangle must
  // still fit before pixels are addressed directly.
  if (under->pixel_type() != type || drawn->pixel_type() != type || r.left < 0 || r.top < 0 ||
      r.right > s->width() || r.bottom > s->height() || w > under->width() || h > under->height() ||
      w > drawn->width() || h > drawn->height())
    return;
  (void)each_pixel(s, r, under, 0, 0, drawn, [](u8* on, u8* was, u8* eyes, int bpp) {
    // Only pixels that still show what close_eyes left are put back. If text was written over the
    // eyes meanwhile, those pixels differ from `drawn` and are kept.
    if (same_colour(on, eyes, bpp)) std::memcpy(on, was, static_cast<size_t>(bpp));
  });
  add_dirty(r);
}

void GameOverlay::set_blink_timing(i32 base, i32 range, i32 third) {
  // Writes into the host's own timing record, fetched by load_parts. Waits already running keep
  // their end; new values count from the next blink_delay.
  if (!blink_timing) return;
  blink_timing[0] = base;
  blink_timing[1] = range;
  blink_timing[2] = third;
}

// --- mouths -----------------------------------------------------------------------------------------

void GameOverlay::start_mouth_anim(int slot, const char* name, RasterSurface* surface, int x) {
  if (slot < 0 || slot >= kAnimSlots || !name || !name[0]) return;
  OverlayPart part;
  if (!host_->find_kuti(name, &part)) {
    mouth_active[slot] = 0;
    return;
  }
  place(&mouth_slots[slot], part, surface, x, true);
  mouth_active[slot] = 1;
}

void GameOverlay::start_group_mouth_anim(int slot, const char* name, RasterSurface* surface, int x,
                                         const char* group) {
  // Differs from start_mouth_anim in that the part is placed without a mask: it is copied as a
  // full rectangle, at word 7 as its y.
  if (slot < 0 || slot >= kAnimSlots || !name || !name[0]) return;
  OverlayPart part;
  if (!host_->find_kuti_in_group(name, group ? group : "", &part)) {
    mouth_active[slot] = 0;
    return;
  }
  place(&mouth_slots[slot], part, surface, x, false);
  mouth_active[slot] = 1;
}

void GameOverlay::stop_mouth_anims() {
  // With mouths switched off nothing is drawn and the slots stay as they are.
  if (g_settings.block.mouth_anim_on() == 0) return;
  for (int i = 0; i < kAnimSlots; ++i) {
    if (!mouth_active[i]) continue;
    AnimSlot& m = mouth_slots[i];
    m.frame = 0;
    // The source is the first frame whatever the slot had reached, so the mouth is left in that
    // position.
    const Rect src{m.frame_x, m.frame_y, m.frame_x + m.frame_w, m.frame_y + m.frame_h};
    draw_part(m.surface, src, m.x, m.y, m.mask_x, m.mask_y);
    add_dirty(Rect{m.x, m.y, m.x + m.frame_w, m.y + m.frame_h});
  }
  for (int& a : mouth_active) a = 0;
}

// --- full animations --------------------------------------------------------------------------------

void GameOverlay::stop_full_anims() {
  // Only stops further drawing; the last frame stays on the screen until something else paints
  // there.
  for (int& a : full_active) a = 0;
}

void GameOverlay::start_full_anim(int slot, const char* name, RasterSurface* surface, int x) {
  if (slot < 0 || slot >= kFullSlots || !name || !name[0]) return;
  OverlayPart part;
  // An unknown name leaves the slot as it was, unlike blinks and mouths, which are stopped.
  if (!host_->find_full_anime(slot, name, &part)) return;
  const i32* p = part.params;
  FullAnimSlot& s = full_slots[slot];
  s.surface = surface;
  s.frame_x = p[0];
  s.frame_y = p[1];
  s.frame_w = p[2];
  s.frame_h = p[3];
  // Here the mask's place comes from the record itself (words 4 and 5), not from the right half of
  // the picture.
  s.mask_x = p[4];
  s.mask_y = p[5];
  s.x = x + p[6];
  s.y = 600 - p[1] + p[7];
  s.frame_count = p[8];
  s.frame_time = p[9];
  s.pause = p[10];
  s.pause_random = p[11];
  s.frame = 0;
  const u32 now = host_->now();
  full_next_frame[slot] = now + static_cast<u32>(p[9]);
  // A random first rest keeps slots started together from moving in step; a range of 0 means none
  // and avoids a division by zero.
  s.pause_end = now + (p[11] != 0 ? static_cast<u32>(host_->random() % p[11]) : 0u);
  full_active[slot] = 1;
}

void GameOverlay::draw_full_anims() {
  if (!host_->full_anims_on() || g_settings.block.full_anim_on() == 0) return;
  for (int i = 0; i < kFullSlots; ++i) {
    if (!full_active[i]) continue;
    FullAnimSlot& s = full_slots[i];
    // A record without frames would divide by zero: such a slot is never drawn.
    if (s.frame_count <= 0) continue;
    const u32 now = host_->now();
    if (after(now, s.pause_end) <= 0) continue;  // resting
    // At most one frame per call, timed from now: a late call slows the animation rather than
    // skipping frames.
    if (after(now, full_next_frame[i]) > 0) {
      ++s.frame;
      if (s.frame >= s.frame_count) {
        const u32 extra = s.pause_random != 0 ? static_cast<u32>(host_->random() % s.pause_random) : 0u;
        // After the last frame the slot rests. At now 1000 with pause 3000, extra 500 and frame
        // time 80, the rest ends at 4500 and frame 1 is due after 4580.
        s.pause_end = now + static_cast<u32>(s.pause) + extra;
        full_next_frame[i] = s.pause_end + static_cast<u32>(s.frame_time);
      } else {
        full_next_frame[i] = now + static_cast<u32>(s.frame_time);
      }
      // Wraps to 0 at the end of the run, and this same call still draws that first frame, which
      // then stands during the rest.
      s.frame %= s.frame_count;
    }
    // Frames lie below one another, and so do their masks: frame 2 of height 60 is read 120 rows
    // further down in both.
    const int dy = s.frame * s.frame_h;
    const Rect src{s.frame_x, s.frame_y + dy, s.frame_x + s.frame_w, s.frame_y + dy + s.frame_h};
    const bool masked = s.mask_x != 0 || s.mask_y != 0;
    // Without a mask both values must be 0; adding dy regardless would make draw_part see a mask
    // at (0, dy).
    draw_part(s.surface, src, s.x, s.y, masked ? s.mask_x : 0, masked ? s.mask_y + dy : 0);
    add_dirty(Rect{s.x, s.y, s.x + s.frame_w, s.y + s.frame_h});
  }
}

// --- colour mode ------------------------------------------------------------------------------------

namespace {

// The colour mode on a rectangle of a surface.
void apply_mode(RasterSurface* s, int mode, u32 colour, const Rect& r) {
  switch (mode) {
    case 1: (void)s->mul_colour(colour, &r); break;
    case 2: (void)s->screen_colour(colour, &r); break;
    case 3: (void)s->sepia(&r); break;
    case 4: (void)s->grey_weighted(&r); break;
    default: break;
  }
}

}  // namespace

// Filters what the screen already shows, in place, so a second call on the same area applies the
// mode twice.
void GameOverlay::blit_with_mode(const Rect& r) {
  RasterSurface* s = screen();
  if (!s) return;
  u32 colour = 0;
  const int mode = host_->colour_mode(&colour);
  apply_mode(s, mode, colour, r);
}

// Copies the frame into scratch_ and filters the copy, leaving the picture untouched for other
// modes. Null means the caller draws the picture as it is: no mode, no surface to work with, or
// pixels that are not 32-bit. The result is shared and lasts until the next call; `part` must not
// be null.
RasterSurface* GameOverlay::frame_in_mode(RasterSurface* part, const Rect& src) {
  RasterSurface* s = screen();
  u32 colour = 0;
  const int mode = host_->colour_mode(&colour);
  if (mode < 1 || mode > 4 || !s || !scratch_ || part->pixel_type() != pixel_type::kXrgb32 ||
      s->pixel_type() != pixel_type::kXrgb32)
    return nullptr;
  // The old contents are not needed, so the new size is simply that of the frame; a larger surface
  // is reused, and just its top left corner counts.
  if (scratch_->width() < src.width() || scratch_->height() < src.height())
    (void)scratch_->create(src.width(), src.height());
  const Rect whole{0, 0, src.width(), src.height()};
  (void)scratch_->blit(0, 0, part, &src);
  apply_mode(scratch_, mode, colour, whole);
  return scratch_;
}

void GameOverlay::draw_part(RasterSurface* part, const Rect& src, int x, int y, int mask_x, int mask_y) {
  RasterSurface* s = screen();
  if (!s || !part) return;
  // A mask at (0, 0) means no mask, since the frame's own colours could not be masked from there.
  const bool masked = mask_x != 0 || mask_y != 0;
  if (!frame_in_mode(part, src)) {
    if (masked)
      (void)s->blit_mask_mul(x, y, part, &src, part, mask_x, mask_y);
    else
      (void)s->blit(x, y, part, &src);
    return;
  }
  // The frame in the mode: a copy of its own pixels, filtered once.
  const Rect whole{0, 0, src.width(), src.height()};
  if (!masked) {
    (void)s->blit(x, y, scratch_, &whole);
    return;
  }
  // Through the mask, as blit_mask_mul draws: d s / 255 (255 - m) / 255 + s' m / 255 per channel,
  // where the part's own share (weighed by the mask) takes the frame in the mode, s'.
  int cx = x, cy = y, mx = mask_x, my = mask_y;
  Rect r = src;
  // Clipping may move the target, the frame and the mask and shrink r, so sizes and offsets are
  // read again afterwards.
  s->clip_blit3(&cx, &cy, part, &r, part, &mx, &my);
  const int w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return;
  auto* d = static_cast<u32*>(s->lock());
  const auto* p = static_cast<const u32*>(part->lock());
  const auto* q = static_cast<const u32*>(scratch_->lock());
  if (d && p && q) {
    for (int i = 0; i < h; ++i) {
      u32* drow = d + static_cast<std::ptrdiff_t>(cy + i) * s->pitch() + cx;
      const u32* srow = p + static_cast<std::ptrdiff_t>(r.top + i) * part->pitch() + r.left;
      const u32* mrow = p + static_cast<std::ptrdiff_t>(my + i) * part->pitch() + mx;
      // scratch_ starts at the frame's corner, not the picture's: if clipping moved r.left from
      // 200 to 210, the row is read from column 10.
      const u32* qrow =
          q + static_cast<std::ptrdiff_t>(r.top - src.top + i) * scratch_->pitch() + (r.left - src.left);
      for (int j = 0; j < w; ++j) {
        u32 out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          const u32 dc = (drow[j] >> sh) & 255, sc = (srow[j] >> sh) & 255, mc = (mrow[j] >> sh) & 255,
                    qc = (qrow[j] >> sh) & 255;
          // With screen 200, picture 128, mask 128 and filtered 90: 200 * 128 / 255 = 100, times
          // 127 / 255 = 49, plus 90 * 128 / 255 = 45, gives 94. The two shares are at most 255 - m
          // and m, so the sum stays within 255 and cannot spill into the next channel.
          out |= (dc * sc / 255 * (255 - mc) / 255 + qc * mc / 255) << sh;
        }
        drow[j] = out;
      }
    }
  }
  // As in each_pixel, each lock that succeeded is matched by an unlock, whether or not the loop
  // ran.
  if (d) (void)s->unlock();
  if (p) (void)part->unlock();
  if (q) (void)scratch_->unlock();
}
