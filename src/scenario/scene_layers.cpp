// The scene layers of the Scenario: the background, the 20 character slots and the draw surfaces,
// their composition onto the scene surface, the colour modes and fill, the rebuilding of the
// scene after a load, and the script's event regions.
//
// Layer records of the game state (what a save keeps of the scene): record n belongs to
// character slot n and holds kind n while the slot shows a character; record 0 also holds the
// colour fill (kind 12), so a ColorFill and a character in slot 0 share it and the later of the
// two is what a load brings back. Names in the records are cut to 19 bytes.
#include <cstring>

#include "core/input.h"
#include "core/settings.h"
#include "core/string.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "scenario/define_data.h"
#include "scenario/game_state.h"
#include "scenario/scenario.h"
#include "scenario/scene_host.h"

namespace {

// The centre of each slot for place_character_auto (slot 2 is the middle of the scene).
constexpr int kAutoCentre[10] = {175, 287, 400, 512, 625, 200, 327, 466, 600, 700};
constexpr int kAutoCentreOther = 600;
constexpr u8 kFillKind = 12;
constexpr int kFillSteps = 16;  // the timed colour fill shows the 16 dither levels in turn

bool has_pixels(const Surface* s) { return s && s->pixel_type() != pixel_type::kNone; }

const Rect kWholeScene{0, 0, Scenario::kSceneWidth, Scenario::kSceneHeight};

QuietSceneHost& quiet_scene_host() {
  static QuietSceneHost host;
  return host;
}

}  // namespace

void Scenario::set_scene_host(SceneHost* host) { scene_host_ = host ? host : &quiet_scene_host(); }

int Scenario::create_layers() {
  DisplayDevice* d = scene_host_->display();
  if (!d || scene_surface) return 1;
  layer_device_ = d;
  auto make = [d](bool sized) {
    RasterSurface* s = d->create_raster_surface(surface_kind::kHeap);
    if (s && sized) (void)s->create(kSceneWidth, kSceneHeight);  // unsized surfaces draw nothing
    return s;
  };
  scene_surface = make(true);
  scene_backup = make(true);
  background_surface = make(false);
  for (auto*& s : character_images) s = make(false);
  for (auto*& s : draw_surfaces) s = make(false);
  return scene_surface && has_pixels(scene_surface) ? 1 : 0;
}

void Scenario::release_layers() {
  // The surfaces belong to the device that made them: they are handed back only while that device
  // is still the display's (at shutdown the device deletes whatever it still holds).
  DisplayDevice* d = scene_host_->display();
  const bool give_back = d && d == layer_device_;
  auto drop = [&](RasterSurface*& s) {
    if (s && give_back) (void)d->destroy_surface(s);
    s = nullptr;
  };
  drop(scene_surface);
  drop(scene_backup);
  drop(background_surface);
  for (auto*& s : character_images) drop(s);
  for (auto*& s : draw_surfaces) drop(s);
  layer_device_ = nullptr;
}

void Scenario::release_character(int n) {
  if (character_images[n]) (void)character_images[n]->release();
}

void Scenario::clear_character_slots() {
  for (int n = 0; n < kCharacterSlots; ++n) {
    character_slots[n] = CharacterSlot{};
    release_character(n);
  }
}

void Scenario::set_background(const char* name) {
  if (!name) return;
  if (background_surface) (void)background_surface->release();
  copy_text_field(background_name, sizeof background_name, name);
  if (!scene_host_->load_image(background_surface, background_name)) return;
  const int cg = g_define_data.find_cg_index(background_name);
  if (cg >= 0 && g_settings_block.cg_seen(cg) == 0) {
    g_settings_block.set_cg_seen(cg, 1);
    scene_host_->save_settings();
  }
  clear_character_slots();
  scene_host_->stop_blink_anim(-1);
  GameState& gs = g_game_state;
  for (int i = 0; i < GameState::kLayerCount; ++i) {
    gs.layer_kind[i] = 0;
    std::memset(gs.layer_name[i], 0, GameState::kLayerNameSize);
    gs.layer_x[i] = 0;
  }
}

void Scenario::clear_background() {
  GameState& gs = g_game_state;
  std::memset(gs.background_name, 0, sizeof gs.background_name);
  gs.background_is_fill = 0;
  // The name goes too, so that the next composition starts no full animation of the old picture.
  std::memset(background_name, 0, sizeof background_name);
  if (background_surface) (void)background_surface->release();
  scene_host_->stop_full_anims();
}

void Scenario::place_character(int n, int centre_x, const char* name) {
  if (n < 0 || n >= kCharacterSlots || !name || !*name) return;
  RasterSurface* image = character_images[n];
  release_character(n);
  if (!scene_host_->load_image(image, name)) return;
  CharacterSlot& slot = character_slots[n];
  const int w = image ? image->width() : 0;
  const int h = image ? image->height() : 0;
  // The picture holds the colour half and its mask side by side: the colour half is centred.
  slot.left_x = centre_x - (w / 2) / 2;
  if (const AnimePartRecord* blink = g_define_data.find_mepachi(name))
    slot.top_y = kSceneHeight - blink->params[1];
  else
    slot.top_y = h <= kSceneHeight ? kSceneHeight - h : 0;
  copy_text_field(slot.image_name, sizeof slot.image_name, name);
}

int Scenario::place_character_auto(int n, const char* name) {
  if (n < 0 || n >= kCharacterSlots || !name) return 0;
  scene_host_->stop_mouth_anims();
  place_character(n, 0, name);
  CharacterSlot& slot = character_slots[n];
  if (!slot.image_name[0]) return 0;
  const int w = character_images[n] ? character_images[n]->width() / 2 : 0;
  if (w > kSceneWidth)
    slot.left_x = 0;
  else if (n == 2)
    slot.left_x = (kSceneWidth - w) / 2;
  else
    slot.left_x = (n < 10 ? kAutoCentre[n] : kAutoCentreOther) - w / 2;
  return slot.left_x;
}

void Scenario::draw_character(int n, int x) {
  if (n < 0 || n >= kCharacterSlots) return;
  RasterSurface* image = character_images[n];
  if (!has_pixels(image) || !scene_surface) return;
  const CharacterSlot& slot = character_slots[n];
  const int half = image->width() / 2;
  const int skip = x < 0 ? -x : 0;  // columns left of the scene's edge
  const Rect src{skip, 0, half, image->height()};
  (void)scene_surface->blit_mask_alpha(x < 0 ? 0 : x, slot.top_y, image, &src, image, half + skip, 0);
  scene_host_->start_blink_anim(n, slot.image_name, image, x);
}

void Scenario::compose_layers() {
  if (!scene_surface) return;
  g_define_data.start_full_group(background_name, background_surface);
  // Without a background picture the scene starts from black, never from the last picture.
  if (has_pixels(background_surface))
    (void)scene_surface->blit(0, 0, background_surface, nullptr);
  else
    (void)scene_surface->fill_rect(0, nullptr);
}

void Scenario::compose_scene() {
  compose_layers();
  for (int n = 0; n < kCharacterSlots; ++n) draw_character(n, character_slots[n].left_x);
}

void Scenario::show_scene(int effect) {
  const GameState& gs = g_game_state;
  compose_scene();
  apply_color_mode(scene_surface, gs.color_mode, gs.color_red, gs.color_green, gs.color_blue);
  SceneEffect e;
  run_effect(effect, &e);
  scene_to_backup();
  refresh_display(nullptr);
}

void Scenario::apply_color_mode(RasterSurface* surface, int mode, int r, int g, int b) {
  if (!surface) return;
  const u32 c =
      static_cast<u32>(r & 0xFF) | static_cast<u32>(g & 0xFF) << 8 | static_cast<u32>(b & 0xFF) << 16;
  switch (mode) {
    case 1: (void)surface->mul_colour(c, nullptr); break;
    case 2: (void)surface->screen_colour(c, nullptr); break;
    case 3: (void)surface->sepia(nullptr); break;
    case 4: (void)surface->grey_weighted(nullptr); break;
    default: break;
  }
}

void Scenario::color_fill(int r, int g, int b, int duration_ms, int effect) {
  const u32 c =
      static_cast<u32>(r & 0xFF) | static_cast<u32>(g & 0xFF) << 8 | static_cast<u32>(b & 0xFF) << 16;
  if (scene_surface) (void)scene_surface->fill_rect(c, nullptr);
  if (background_surface && background_surface->create(kSceneWidth, kSceneHeight) == status::kOk)
    (void)background_surface->fill_rect(c, nullptr);
  SceneEffect cut;
  if (duration_ms <= 0) {
    cut.number = scene_host_->skip_mode() ? 0 : effect;
  } else {
    // The fill dissolves in over the screen in 16 dither steps; no input is read meanwhile.
    RasterSurface* screen = scene_host_->screen();
    for (int level = 0; level < kFillSteps; ++level) {
      if (screen && scene_surface) (void)screen->blit_pattern(0, 0, scene_surface, nullptr, level);
      scene_host_->present(kWholeScene);
      scene_host_->sleep(static_cast<u32>(duration_ms / kFillSteps));
    }
  }
  scene_host_->run_transition(scene_surface, cut);
  refresh_display(nullptr);
}

RasterSurface* Scenario::get_surface(u32 n) const {
  if (n == 0) return scene_surface;
  return n < static_cast<u32>(kDrawSurfaces) ? draw_surfaces[n] : nullptr;
}

void Scenario::set_window_style(int style) {
  if (style >= 0 && style <= 4) scene_host_->set_window_style(style);
  g_settings_block.set_window_style(style);
  scene_host_->draw_window_frame(scene_surface);
}

void Scenario::refresh_display(RasterSurface* surface) {
  scene_host_->draw_window_frame(surface);
  scene_host_->save_under_notices(surface ? surface : scene_host_->screen());
}

void Scenario::scene_to_backup() {
  if (scene_backup && scene_surface) (void)scene_backup->blit(0, 0, scene_surface, &kWholeScene);
}

int Scenario::restore_scene() {
  GameState& gs = g_game_state;
  clear_character_slots();
  scene_host_->stop_blink_anim(-1);
  scene_host_->stop_mouth_anims();

  // A background that is a colour fill is brought back by its record below, not by the picture
  // that was shown before the fill. A picture that does not load leaves the scene black, and the
  // rest of the scene is rebuilt all the same.
  if (background_surface) (void)background_surface->release();
  const char* name = gs.background_is_fill ? "" : gs.background_name;
  copy_text_field(background_name, sizeof background_name, name);
  if (background_name[0] && !scene_host_->load_image(background_surface, background_name))
    background_name[0] = '\0';
  compose_layers();

  for (int i = 0; i < GameState::kLayerCount; ++i) {
    const u8 kind = gs.layer_kind[i];
    if (kind == i) {
      char layer[GameState::kLayerNameSize + 1] = {};
      std::memcpy(layer, gs.layer_name[i], GameState::kLayerNameSize);
      place_character(i, gs.layer_x[i], layer);
      character_slots[i].left_x = gs.layer_x[i];
      character_slots[i].top_y = gs.layer_y[i];
    } else if (kind == kFillKind && i == 0) {
      const auto* rgb = reinterpret_cast<const u8*>(gs.layer_name[0]);
      color_fill(rgb[0], rgb[1], rgb[2], 0, 0);
    }
  }
  for (int n = 0; n < kCharacterSlots; ++n) draw_character(n, character_slots[n].left_x);
  apply_color_mode(scene_surface, gs.color_mode, gs.color_red, gs.color_green, gs.color_blue);
  // The loaded scene, before the message window's frame goes on it, is the scene shown from now.
  scene_to_backup();

  const int style = g_settings_block.window_style();
  if (style >= 0 && style <= 4) scene_host_->set_window_style(style);
  refresh_display(scene_surface);
  scene_host_->run_transition(scene_surface, SceneEffect{});

  // What the game state keeps besides the layers: the pictures of CgLoad and the particle effect.
  for (int n = 0; n < GameState::kCgLoadCount; ++n) {
    if (gs.cg_load_names[n][0] && draw_surfaces[n])
      (void)scene_host_->load_image(draw_surfaces[n], gs.cg_load_names[n]);
  }
  if (gs.env_effect != 0) scene_host_->start_particles(gs.env_effect);
  return 0;
}

void Scenario::register_event_regions() {
  g_input.deactivate_all();
  for (int i = 0; i < event_count_; ++i) {
    const EventRegionRecord& e = events_[i];
    (void)g_input.set_region(e.region_id, e.x, e.y, e.width, e.height);  // ids outside 0..549 are refused
  }
}
