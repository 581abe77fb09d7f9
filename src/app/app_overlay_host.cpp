/*
 * Gives the overlay its data by looking it up in the define data, the game state, the save slots
 * and the message window at the moment of each call. Lookups that can fail return false and leave
 * the caller's output untouched, so that output may be read only after true.
 */
#include "app/app_overlay_host.h"

#include <algorithm>
#include <iterator>

#include "app/application.h"
#include "scenario/define_data.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "text/message_window.h"

namespace {

// Turns a record pointer into the overlay's own copy of the parameters; a null record is how the
// define data's lookups report "not found" here.
bool copy_part(const AnimePartRecord* record, OverlayPart* out) {
  if (!record) return false;
  std::copy(std::begin(record->params), std::end(record->params), out->params);
  return true;
}

}  // namespace

DisplayDevice* AppOverlayHost::display() { return g_app.display; }

int AppOverlayHost::load_image(Surface* surface, const char* name) { return g_app.load_image(surface, name); }

bool AppOverlayHost::find_mepachi(const char* name, OverlayPart* out) {
  return copy_part(g_define_data.find_mepachi(name), out);
}
bool AppOverlayHost::find_kuti(const char* name, OverlayPart* out) {
  return copy_part(g_define_data.find_kuti(name), out);
}
bool AppOverlayHost::find_kuti_in_group(const char* name, const char* group, OverlayPart* out) {
  return copy_part(g_define_data.find_kuti_in_group(name, group), out);
}
bool AppOverlayHost::find_full_anime(int index, const char* name, OverlayPart* out) {
  return copy_part(g_define_data.find_full_anime(index, name), out);
}

// Hands on the define data's own pointer, not a copy of the values.
i32* AppOverlayHost::mepachi_time() { return g_define_data.mepachi_time(); }

// Packs the three components with red in the lowest byte: red 0x11, green 0x22 and blue 0x33 give
// 0x332211. The mode is returned separately, and the colour is written whatever the mode is.
int AppOverlayHost::colour_mode(u32* colour) {
  *colour = static_cast<u32>(g_game_state.color_red) | static_cast<u32>(g_game_state.color_green) << 8 |
            static_cast<u32>(g_game_state.color_blue) << 16;
  return g_game_state.color_mode;
}

bool AppOverlayHost::full_anims_on() { return g_game_state.full_anim_on != 0; }

RasterSurface* AppOverlayHost::composed_scene() { return g_scenario.scene_backup; }

bool AppOverlayHost::save_stamp(int slot, SaveStamp* out) {
  // The range test must come before the slot is indexed; both a negative number and kSlotCount
  // itself are refused.
  if (slot < 0 || slot >= SaveData::kSlotCount) return false;
  const GameState& s = g_save_data.slots[slot];
  // Only the exact value 1 marks a used slot; with any other value no stamp is given.
  if (s.in_use != 1) return false;
  *out = SaveStamp{s.save_year, s.save_month, s.save_day, s.save_hour, s.save_minute};
  return true;
}

bool AppOverlayHost::message_window_visible() { return g_message_window.visible != 0; }

Rect AppOverlayHost::message_window_rect() { return g_message_window.window_rect; }

// False here and the null surface below tell the caller that no notice text is available.
bool AppOverlayHost::create_notice_writer() { return false; }
Surface* AppOverlayHost::draw_notice_text(const char*) { return nullptr; }
void AppOverlayHost::release_notice_writer() {}
