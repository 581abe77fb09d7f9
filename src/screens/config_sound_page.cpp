// The sound page of the configuration screen: the current level group's sliders and mutes, the
// nine looping test sounds, the presets, storing the user's preset (which saves the settings at
// once) and the reset of the levels.
#include <cstring>

#include "core/input.h"
#include "core/rect.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "screens/config_scene.h"
#include "screens/screen_host.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kEnterEffect = 20;
constexpr int kTestTrack = 99;

// One sound group of the page, by test number k.
struct Group {
  // This is 51 + k in each row of the table, so subtracting 51 from a slider id gives its row.
  int slider;
  int level;  // offset in the level group (sound_level::*)
  int mute;
  int channel;  // 0: the music channel
  int kind;     // 0 music, 1 effect, 2 ambient, 3 voice, 4 second voice
  const char* sound;
  // The mute icon has no y of its own: it shares test_y, so a group's two icons stand on one line.
  int test_x, test_y, mute_x;
};
// Row order matters: the test id 72 + k, the mute id 63 + k and the icon pictures, 16 pixels apart
// on the sheet, are all found from the row number.
constexpr Group kGroupTable[ConfigScene::kGroups] = {
    {51, 2, 3, 0, 0, "", 219, 217, 315},
    {52, 8, 9, 0x40000, 1, "mx_se", 219, 287, 315},
    {53, 12, 32, 0x70000, 2, "mx_wbgv", 219, 357, 315},
    {54, 13, 33, 0x80000, 2, "mx_lse", 219, 427, 315},
    {55, 14, 34, 0xB0000, 2, "mx_lse_h", 219, 497, 315},
    {56, 4, 5, 0x10000, 3, "w123456a", 559, 173, 655},
    {57, 10, 30, 0x50000, 2, "mx_bgv_k", 559, 233, 655},
    {58, 6, 7, 0x500000, 4, "w123456b", 559, 329, 655},
    {59, 11, 31, 0x60000, 2, "mx_bgv_s", 559, 389, 655},
};
constexpr int kEffectsChannelA = 0x30000;
constexpr int kMasterLevel = 0, kMasterMuteByte = 1;

int slider_x(int slider) { return slider <= 55 ? 101 : 441; }
// The left column is evenly spaced, so slider 53 sits at 172 + 210 = 382. The right column has
// uneven gaps and needs its own list.
int slider_y(int slider) {
  constexpr int right[4] = {198, 258, 354, 414};
  return slider <= 55 ? 172 + 70 * (slider - 50) : right[slider - 56];
}
// The master slider has no table row and must be picked out first; 50 - 51 would index before the
// table.
int slider_level_offset(int slider) {
  return slider == ConfigScene::kMasterSlider ? kMasterLevel : kGroupTable[slider - 51].level;
}
// Valid for 51..59 only; after_level returns for the master slider before calling it.
int group_of_slider(int slider) { return slider - 51; }
void region(int id, int x, int y, int w, int h) { (void)g_input.set_region(id, x, y, w, h); }

constexpr Rect kKnob{744, 600, 751, 619};
constexpr Rect kKnobLit{744, 619, 751, 638};
}  // namespace

// The vertical test comes first, so a point above the track gives 100 even if it is also left of
// it. For slider 51 the track starts at 101: x = 229 gives 128 / 256 * 100 = 50, x = 356 gives 99
// and x = 357 gives 100.
int ConfigScene::level_at(int slider, int x, int y) {
  const int start = slider_x(slider), top = slider_y(slider);
  if (y < top || y > top + 19) return 100;
  if (x < start) return 0;
  if (x > start + 255) return 100;
  return static_cast<int>((x - start) / 256.0 * 100);
}

// With set_volume 0 this starts the group's sound; with any other value it only sends the stored
// level to the channel. Switching a test on or off later uses the volume alone and does not start
// the sound again.
void ConfigScene::sound_test(int id, int set_volume) {
  const int k = id - kFirstTest;
  if (k < 0 || k >= kGroups) return;
  const Group& g = kGroupTable[k];
  if (set_volume == 0) {
    switch (g.kind) {
      case 0: host_.play_bgm(kTestTrack, 1); break;
      case 1: host_.play_se(g.sound, 1); break;
      case 2: host_.play_ambient(g.sound, g.channel); break;
      case 3: host_.play_voice(g.sound); break;
      default: host_.play_test_voice(g.sound); break;
    }
    return;
  }
  // The music handle is asked from the host at each call, because the table's 0 only marks the row
  // and is not a channel to pass on.
  const int channel = g.kind == 0 ? host_.bgm_handle() : g.channel;
  // A voice test names its voice, so that the voice group's own mute applies to it.
  host_.set_channel_volume(channel, g_settings_block.level(g.level), g.kind >= 3 ? g.sound : nullptr);
}

// Leaves the stored level and test_on alone, so a later sound_test(id, 1) brings the group back at
// its level.
void ConfigScene::silence_test(int id) {
  const int k = id - kFirstTest;
  if (k < 0 || k >= kGroups) return;
  const Group& g = kGroupTable[k];
  host_.set_channel_volume(g.kind == 0 ? host_.bgm_handle() : g.channel, 0, nullptr);
}

void ConfigScene::reload_copies() {
  // Bytes of the settings file: anything but 0 counts as muted.
  master_mute_copy = g_settings_block.level(kMasterMuteByte) != 0 ? 1 : 0;
  // The 0 or 1 is written back so that copy and settings agree. Toggles compute 1 - copy and
  // drawing compares with 1, so a raw byte of 5 would toggle to -4.
  g_settings_block.set_level(kMasterMuteByte, static_cast<u8>(master_mute_copy));
  for (int k = 0; k < kGroups; ++k) {
    mute_copies[k] = g_settings_block.level(kGroupTable[k].mute) != 0 ? 1 : 0;
    g_settings_block.set_level(kGroupTable[k].mute, static_cast<u8>(mute_copies[k]));
    test_on[k] = 0;
  }
  // Clearing test_on does not change what is heard; the volumes have to be set to 0 as well.
  for (int id = kFirstTest; id < kFirstTest + kGroups; ++id) silence_test(id);
}

void ConfigScene::register_sound_regions() {
  g_input.deactivate_all();
  region(kSystemTab, 467, 6, 192, 30);
  region(kReturn, 671, 6, 112, 30);
  region(kReset, 556, 47, 152, 41);
  region(kMasterMute, 315, 147, 16, 16);
  for (int s = kMasterSlider; s <= 59; ++s) region(s, slider_x(s), slider_y(s), 256, 19);
  for (int k = 0; k < kGroups; ++k) {
    region(kFirstTest + k, kGroupTable[k].test_x, kGroupTable[k].test_y, 16, 16);
    region(kFirstMute + k, kGroupTable[k].mute_x, kGroupTable[k].test_y, 16, 16);
  }
  // The five buttons touch: they start at 405, 445, 485, 525 and 565, and the last ends at 605,
  // where the store button begins.
  for (int j = 0; j < 5; ++j) region(kFirstPreset + j, 405 + 40 * j, 485, 40, 30);
  region(kStore, 605, 485, 72, 30);
}

// Starts all nine tests silently, the music last, then turns up those that are on and not muted.
// test_on is not cleared here, so a test still marked as on is heard again.
void ConfigScene::build_sound_page() {
  host_.stop_bgm();
  if (RasterSurface* w = work.get()) (void)w->fill_rect(0, nullptr);
  (void)g_transition.run(work.get(), kEnterEffect, nullptr, nullptr, nullptr);
  for (int id = kFirstTest + 1; id < kFirstTest + kGroups; ++id) {
    sound_test(id, 0);
    silence_test(id);
  }
  for (int k = 1; k < kGroups; ++k) {
    if (test_on[k] && mute_copies[k] != 1) sound_test(kFirstTest + k, 1);
  }
  sound_test(kFirstTest, 0);
  silence_test(kFirstTest);
  if (test_on[0] && mute_copies[0] != 1) sound_test(kFirstTest, 1);
  show_sound_page();
}

// Shows the page without starting any sound, so it can run on its own while the tests are already
// playing.
void ConfigScene::show_sound_page() {
  sub_state = kSoundPage;
  register_sound_regions();
  copy_page(work.get(), sound_sheet.get());
  draw_sound_page(work.get(), -1);
  (void)g_transition.run(work.get(), kEnterEffect, nullptr, nullptr, nullptr);
  // The finished page was needed in work only for the transition. It goes back to the bare sheet
  // because set_level copies the track from work to wipe the old knob.
  copy_page(work.get(), sound_sheet.get());
  hover.reset();
  g_input.consume();
}

void ConfigScene::draw_sound_page(RasterSurface* target, int h) {
  RasterSurface* s = sound_sheet.get();
  if (!target || !s) return;
  // Wipes the icons, knobs and highlights of the last pass, so the steps below draw only what
  // differs from the sheet.
  copy_sprite(target, s, Rect{20, 0, 800, 580}, 20, 0);
  for (int k = 0; k < kGroups; ++k) {
    const Group& g = kGroupTable[k];
    if (mute_copies[k] == 1)
      copy_sprite(target, s, Rect{648, 616 + 16 * k, 664, 632 + 16 * k}, g.mute_x, g.test_y);
    if (test_on[k] == 1)
      copy_sprite(target, s, Rect{632, 616 + 16 * k, 648, 632 + 16 * k}, g.test_x, g.test_y);
  }
  if (master_mute_copy == 1) copy_sprite(target, s, Rect{648, 600, 664, 616}, 315, 147);
  if (h == kSystemTab) copy_sprite(target, s, Rect{192, 600, 384, 630}, 467, 6);
  if (h == kReturn) copy_sprite(target, s, Rect{112, 630, 224, 660}, 671, 6);
  for (int slider = kMasterSlider; slider <= 59; ++slider) {
    const int level = g_settings_block.level(slider_level_offset(slider));
    // 98 and 438 are the track starts 101 and 441 less 3, which centres the 7 pixel wide knob on
    // its value. Level 50 on the left gives 98 + 128 = 226, so the knob's middle is at 229, where
    // a click reads 50.
    const int x = (slider <= 55 ? 98 : 438) + 256 * level / 100;
    const bool lit = slider == h;
    (void)target->blit_mask_alpha(x, slider_y(slider), s, lit ? &kKnobLit : &kKnob, s, 751, 600);
  }
  if (h >= kFirstTest && h < kFirstTest + kGroups) {
    const int k = h - kFirstTest;
    copy_sprite(target, s, Rect{616, 616 + 16 * k, 632, 632 + 16 * k}, kGroupTable[k].test_x,
                kGroupTable[k].test_y);
  } else if (h >= kFirstMute && h < kFirstMute + kGroups) {
    const int k = h - kFirstMute;
    copy_sprite(target, s, Rect{664, 616 + 16 * k, 680, 632 + 16 * k}, kGroupTable[k].mute_x,
                kGroupTable[k].test_y);
  } else if (h == kMasterMute) {
    copy_sprite(target, s, Rect{664, 600, 680, 616}, 315, 147);
  } else if (h >= kFirstPreset && h < kFirstPreset + 5) {
    const int j = h - kFirstPreset;
    copy_sprite(target, s, Rect{496, 600 + 30 * j, 536, 630 + 30 * j}, 405 + 40 * j, 485);
  } else if (h == kStore) {
    copy_sprite(target, s, Rect{528, 750, 600, 780}, 605, 485);
  } else if (h == kReset) {
    copy_sprite(target, s, Rect{152, 660, 304, 701}, 556, 47);
  }
  // Help strips are 30 pixels high: 0..9 sliders, 10 mutes, 11 tests, 12..16 presets, 17 store, 18
  // reset. Preset 92 gives strip 14, rows 420 to 450. With -1 the sheet's own strip is shown.
  int strip = -1;
  if (h >= kMasterSlider && h <= 59)
    strip = h - kMasterSlider;
  else if (h == kMasterMute || (h >= kFirstMute && h < kFirstMute + kGroups))
    strip = 10;
  else if (h >= kFirstTest && h < kFirstTest + kGroups)
    strip = 11;
  else if (h >= kFirstPreset && h < kFirstPreset + 5)
    strip = 12 + h - kFirstPreset;
  else if (h == kStore)
    strip = 17;
  else if (h == kReset)
    strip = 18;
  if (strip >= 0) {
    copy_sprite(target, help_sheet.get(), Rect{0, 30 * strip, 696, 30 * strip + 30}, 57, 95);
  } else {
    copy_sprite(target, s, Rect{57, 95, 673, 125}, 57, 95);
  }
}

void ConfigScene::group_volume(int k) {
  const Group& g = kGroupTable[k];
  // Effects use two channels, and sound_test reaches only the one in the table, 0x40000, so the
  // other is set here.
  if (g.kind == 1) host_.set_channel_volume(kEffectsChannelA, g_settings_block.level(g.level), nullptr);
  sound_test(kFirstTest + k, 1);
}

void ConfigScene::after_level(int slider) {
  if (slider == kMasterSlider) {
    master_mute_copy = g_settings_block.level(kMasterMuteByte) != 0 ? 1 : 0;
    for (int k = 0; k < kGroups; ++k) {
      // Groups whose test is off are passed over, since sending them a level would make their
      // silenced sound audible.
      if (test_on[k]) group_volume(k);
    }
    return;
  }
  const int k = group_of_slider(slider);
  // For a muted group the new level is stored but not sent. Otherwise moving the slider also
  // switches the test on, so the change can be heard.
  if (mute_copies[k] == 0) {
    group_volume(k);
    test_on[k] = 1;
  }
}

void ConfigScene::set_level(int slider, int x, int y, bool drag) {
  int level = 0;
  if (drag) {
    const int start = slider_x(slider);
    // The cursor may leave the track during a drag, so x is held to start..start + 256, which
    // gives levels from exactly 0 to exactly 100.
    if (x < start) x = start;
    if (x > start + 256) x = start + 256;
    const int d = x - start;
    const int top = slider_y(slider);
    RasterSurface* target = host_.screen();
    const Rect track = slider <= 55 ? Rect{97, top, 361, top + 19} : Rect{438, top, 701, top + 19};
    // Puts the bare track back over the old knob, so only this strip of the screen is redrawn
    // during a drag.
    if (target) copy_sprite(target, work.get(), track, track.left, top);
    level = static_cast<int>(d / 256.0 * 100);
    g_settings_block.set_level(slider_level_offset(slider), static_cast<u8>(level));
    RasterSurface* s = sound_sheet.get();
    if (target && s) (void)target->blit_mask_alpha(x - 3, top, s, &kKnobLit, s, 751, 619);
  } else {
    level = level_at(slider, x, y);
    g_settings_block.set_level(slider_level_offset(slider), static_cast<u8>(level));
    if (slider == 51) {
      // Level 50 gives -2500 and level 1 gives -4950; only level 0, at -5000, falls below the
      // limit and becomes -9999.
      const int v = (level - 100) * 50;
      host_.set_movie_volume(v < -4999 ? -9999 : v);
    }
  }
  // Must come after the level is stored, because the volumes are read back from the settings.
  after_level(slider);
}

void ConfigScene::sound_click(int id) {
  SettingsBlock& b = g_settings_block;
  if (id == kSystemTab) {
    host_.stop_bgm_stream();
    stop_tests();
    start_page = 0;
    sub_state = kBuild;
  } else if (id == kReturn) {
    leave();
  } else if (id >= kMasterSlider && id <= 59) {
    (void)g_input.hit_test();
    set_level(id, g_input.last_cursor_x, g_input.last_cursor_y, false);
  } else if (id == kMasterMute) {
    master_mute_copy = 1 - master_mute_copy;
    b.set_level(kMasterMuteByte, static_cast<u8>(master_mute_copy));
    for (int k = 0; k < kGroups; ++k) {
      // Muting updates all nine groups; unmuting updates only those whose test is on, so the
      // others stay silent.
      if (master_mute_copy == 1 || test_on[k]) sound_test(kFirstTest + k, 1);
    }
  } else if (id >= kFirstMute && id < kFirstMute + kGroups) {
    const int k = id - kFirstMute;
    mute_copies[k] = 1 - mute_copies[k];
    b.set_level(kGroupTable[k].mute, static_cast<u8>(mute_copies[k]));
    if (mute_copies[k] == 1) {
      silence_test(kFirstTest + k);
    } else if (test_on[k]) {
      sound_test(kFirstTest + k, 1);
    }
    hover.reset();
  } else if (id >= kFirstTest && id < kFirstTest + kGroups) {
    const int k = id - kFirstTest;
    test_on[k] = 1 - test_on[k];
    if (test_on[k] == 1) {
      sound_test(id, 1);
    } else {
      silence_test(id);
    }
    hover.reset();
  } else if (id >= kFirstPreset && id < kFirstPreset + 5) {
    g_settings.apply_preset(id - kFirstPreset);
    // The copies must follow the newly applied bytes. This also switches off and silences every
    // test.
    reload_copies();
  } else if (id == kStore) {
    // The current group becomes the user's preset (levels 0..20 and the bytes 30..40), and the
    // settings file is written at once.
    for (int o = 0; o <= 20; ++o) b.set_user_level(o, b.level(o));
    for (int o = 30; o <= 40; ++o) b.set_user_level(o, b.level(o));
    b.set_user_level(kMasterMuteByte, static_cast<u8>(master_mute_copy));
    (void)g_settings.save();
  } else if (id == kReset) {
    // Only opens the question; no level changes on this path.
    sub_state = kResetBox;
    box_.open(host_.screen(), box_sheet.get(), kResetQuestionY, g_input);
    g_input.consume();
    hover.reset();
  }
}

void ConfigScene::sound_page_input() {
  bool moved = false;
  const int code = hover.begin_pass(g_input, &moved);
  const int h = hover.hovered;
  const bool on_slider = h >= kMasterSlider && h <= 59;
  // Tested before the plain button branch, which would otherwise take the same code as a click.
  if (moved && on_slider && (code == input_code::kLeftButton || code == input_code::kLeftDrag)) {
    sub_state = kSoundDrag;
    (void)g_input.hit_test();
    set_level(h, g_input.last_cursor_x, g_input.last_cursor_y, true);
    return;
  }
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    // Enter acts on the hovered item like a click; an id that sound_click has no branch for does
    // nothing.
    sound_click(h);
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    leave();
  } else if (code == 38 || code == 40) {
    // nothing
  } else if (code != 0 && !display_mode_key(host_, code) && !moved) {
    hover.follow_cursor(g_input);
  }
}
