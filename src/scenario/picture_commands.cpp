// The picture, effect, colour, animation-switch and text-drawing instructions, the event table
// and the save caption and auto-save: what each does in normal mode (a scan only reads their
// operands). Every slot, record, draw-surface and variable number from the code is checked
// against its table; an instruction naming one outside does nothing.
#include <cstring>

#include "core/settings.h"
#include "core/string.h"
#include "graphics/raster_surface.h"
#include "scenario/game_state.h"
#include "scenario/interpreter_host.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "scenario/scene_host.h"

namespace {

// Stored in layer_kind[0] by kColorFill, where record_layer would store the slot number.
constexpr u8 kFillKind = 12;
constexpr int kSkipFlashMs = 10;  // flashes shrink to this in skip mode
// Kind byte of an 'S' operand whose value is a string variable number; with another kind the value
// is a text index.
constexpr u8 kStringVarKind = 'C';

// Operand values are held unsigned; this reads the same 32 bits as signed, so 0xFFFFFFF6 becomes
// -10. Coordinates need it to lie left of or above the origin.
i32 as_i32(const Operand& o) { return static_cast<i32>(o.value); }

// The layer record of slot n := a character of that slot.
void record_layer(int n, const char* name, i32 x, i32 y) {
  // n is not checked here; callers must have passed the slot check first.
  GameState& gs = g_game_state;
  gs.layer_kind[n] = static_cast<u8>(n);
  copy_text_field(gs.layer_name[n], GameState::kLayerNameSize, name);
  gs.layer_x[n] = x;
  gs.layer_y[n] = y;
}

}  // namespace

// Yields an operand's number, reading the variable when the kind byte is '=' or '>' and taking the
// value itself otherwise. False means the variable number failed its check; *out is then unset and
// must not be used.
bool Scenario::operand_value(const Operand& o, i32* out) {
  if (o.kind == '=' || o.kind == '>') {
    if (!check_flag_number(o.value)) return false;
    *out = flag_value(o.kind, o.value);
    // In debug mode 1 the viewer is notified although the variable is only read here.
    if (debug_mode_ == 1) interp_host_->flag_changed(o.kind, static_cast<int>(o.value));
    return true;
  }
  *out = as_i32(o);
  return true;
}

// Fills in the number last, so callers set the effect's values or rule name beforehand. Skip mode
// mostly passes number 0 instead of the instruction's own.
void Scenario::run_effect(int number, SceneEffect* effect) {
  effect->number = number;
  scene_host_->run_transition(scene_surface, *effect);
}

// Runs one decoded instruction against the scene surfaces and mirrors its lasting results in
// g_game_state. Operand 0 is read as a slot before the switch, even for instructions where it
// means something else or is absent; that is harmless because Operands starts zeroed and only the
// slot cases use it.
void Scenario::run_picture(const Step& s) {
  GameState& gs = g_game_state;
  const Operands& o = s.ops;
  const bool skip = scene_host_->skip_mode() != 0;
  const int slot = static_cast<int>(o.op[0].value);
  // Compared unsigned, so a value such as 0xFFFFFFFF is rejected as too large instead of passing
  // as -1.
  const bool slot_ok = o.op[0].value < static_cast<u32>(kCharacterSlots);
  SceneEffect effect;
  switch (s.op) {
    case Op::kCgFull: {
      const char* name = resolve_string_arg(text_at(o.op[0].value));
      copy_text_field(gs.background_name, sizeof gs.background_name, name);
      gs.background_is_fill = 0;
      // Loads from the stored copy, so the name used for display and the name kept in the state
      // are the same even if the field cut it.
      set_background(gs.background_name);
      break;
    }
    case Op::kCgFullClear: clear_background(); break;
    case Op::kCgMid: {
      if (!slot_ok) break;
      const char* name = resolve_string_arg(text_at(o.op[2].value));
      place_character(slot, as_i32(o.op[1]), name);
      // The operand is a centre x, so the record takes the left and top from the slot after
      // placing.
      record_layer(slot, name, character_slots[slot].left_x, character_slots[slot].top_y);
      break;
    }
    case Op::kCgMidAuto: {
      if (!slot_ok) break;
      const char* name = resolve_string_arg(text_at(o.op[1].value));
      const int x = place_character_auto(slot, name);
      record_layer(slot, name, x, character_slots[slot].top_y);
      break;
    }
    case Op::kCgMidMove:
      if (!slot_ok) break;
      character_slots[slot].left_x = as_i32(o.op[1]);
      gs.layer_kind[slot] = static_cast<u8>(slot);
      // Only x moves: y comes from the slot, and the recorded name stays as it was.
      gs.layer_x[slot] = as_i32(o.op[1]);
      gs.layer_y[slot] = character_slots[slot].top_y;
      break;
    case Op::kCgMidXY: {
      if (!slot_ok) break;
      character_slots[slot].left_x = as_i32(o.op[1]);
      character_slots[slot].top_y = as_i32(o.op[2]);
      // The record keeps x less a quarter of the picture's width, as stored games have it: a
      // restored character stands that much further left.
      const int w = character_images[slot] ? character_images[slot]->width() : 0;
      gs.layer_kind[slot] = static_cast<u8>(slot);
      gs.layer_y[slot] = as_i32(o.op[2]);
      // With x 400 and a picture 300 wide the record gets 400 - 75 = 325, while the slot keeps
      // 400. Without a picture w is 0 and both agree.
      gs.layer_x[slot] = as_i32(o.op[1]) - (w / 2) / 2;
      break;
    }
    case Op::kCgMidClear:
      if (!slot_ok) break;
      character_slots[slot] = CharacterSlot{};
      scene_host_->stop_blink_anim(slot);
      release_character(slot);
      gs.layer_kind[slot] = 0;
      std::memset(gs.layer_name[slot], 0, GameState::kLayerNameSize);
      gs.layer_x[slot] = 0;
      break;
    case Op::kEffect: show_scene(skip ? 0 : static_cast<int>(o.op[0].value)); break;
    case Op::kCModeFlash:
      // The first six operands go to values[1] to values[6], because values[0] is reserved for the
      // duration, which the code gives as the seventh operand.
      for (int i = 0; i < 6; ++i) effect.values[i + 1] = as_i32(o.op[i]);
      effect.values[0] = skip ? kSkipFlashMs : as_i32(o.op[6]);
      run_effect(skip ? 0 : 72, &effect);
      break;
    case Op::kEffectFlash:
      effect.values[0] = skip ? kSkipFlashMs : as_i32(o.op[0]);
      // Unlike the colour flash above, this keeps its effect number in skip mode and only shortens
      // the duration.
      run_effect(71, &effect);
      break;
    case Op::kEffectShake:
      for (int i = 0; i < 4; ++i) effect.values[i] = as_i32(o.op[i]);
      run_effect(skip ? 0 : 70, &effect);
      break;
    case Op::kEffectPattern:
      compose_scene();
      // The rule name is used as the code holds it, without resolve_string_arg, unlike the picture
      // names.
      copy_text_field(effect.rule_name, sizeof effect.rule_name, text_at(o.op[0].value));
      run_effect(skip ? 0 : 50, &effect);
      refresh_display(nullptr);
      break;
    case Op::kEffectEnv:
      scene_host_->start_particles(static_cast<int>(o.op[0].value));
      gs.env_effect = as_i32(o.op[0]);
      break;
    case Op::kEffectEnvStop:
      scene_host_->stop_particles();
      gs.env_effect = 0;
      break;
    case Op::kEffectEnvStopNoCreate:
      scene_host_->stop_particle_spawning();
      // Both stop instructions record 0, although they call different host functions.
      gs.env_effect = 0;
      break;
    case Op::kColorFill: {
      // Only the low byte of each component counts, so 300 becomes 44.
      const int r = static_cast<int>(o.op[0].value & 0xFF), g = static_cast<int>(o.op[1].value & 0xFF),
                b = static_cast<int>(o.op[2].value & 0xFF);
      scene_host_->stop_full_anims();
      color_fill(r, g, b, static_cast<int>(o.op[3].value), static_cast<int>(o.op[4].value));
      // Record 0 is shared with character slot 0 (see scene_layers.cpp).
      gs.layer_kind[0] = kFillKind;
      std::memset(gs.layer_name[0], 0, GameState::kLayerNameSize);
      // The name field carries the three colour bytes here. A component of 0 is a NUL, so for a
      // fill the field must be read as bytes, not as text; layer_kind[0] tells which it is.
      gs.layer_name[0][0] = static_cast<char>(r);
      gs.layer_name[0][1] = static_cast<char>(g);
      gs.layer_name[0][2] = static_cast<char>(b);
      gs.background_is_fill = 1;
      break;
    }
    case Op::kColorMode:
      // Nothing is drawn yet: the mode and colour wait in the state until kCgShow or kCgDraw
      // applies them.
      gs.color_mode = as_i32(o.op[0]);
      gs.color_red = static_cast<u8>(o.op[1].value);
      gs.color_green = static_cast<u8>(o.op[2].value);
      gs.color_blue = static_cast<u8>(o.op[3].value);
      break;
    case Op::kEffectEnvLoadAlpha: scene_host_->set_particle_image(text_at(o.op[0].value)); break;
    case Op::kAnimeFullOn: gs.full_anim_on = 1; break;
    case Op::kAnimeFullOff: gs.full_anim_on = 0; break;
    // The blink and mouth switches live in the settings block, whereas the full animation switch
    // above belongs to the game state.
    case Op::kAnimeMepachiOn: g_settings_block.set_blink_anim_on(1); break;
    case Op::kAnimeMepachiOff: g_settings_block.set_blink_anim_on(0); break;
    case Op::kAnimeKutiOn: g_settings_block.set_mouth_anim_on(1); break;
    case Op::kAnimeKutiOff: g_settings_block.set_mouth_anim_on(0); break;
    case Op::kSetMepachiTime:
      scene_host_->set_blink_timing(as_i32(o.op[0]), as_i32(o.op[1]), as_i32(o.op[2]));
      break;
    case Op::kCgLoad: {
      const u32 n = o.op[0].value;
      if (n >= static_cast<u32>(GameState::kCgLoadCount)) break;
      copy_text_field(gs.cg_load_names[n], GameState::kNameSize, resolve_string_arg(text_at(o.op[1].value)));
      // The name has already been recorded, so it stays even when there is no surface or the load
      // fails.
      if (draw_surfaces[n]) (void)scene_host_->load_image(draw_surfaces[n], gs.cg_load_names[n]);
      break;
    }
    case Op::kCgDrawInit: compose_scene(); break;
    case Op::kCgInitRect:
    case Op::kCgShow: {
      i32 v[4];
      // A failed variable check returns from the method; a break would leave only this loop and go
      // on with unset values.
      for (int i = 0; i < 4; ++i)
        if (!operand_value(o.op[i], &v[i])) return;
      // Operands give position and size, Rect takes edges: 100, 50, 200, 80 becomes {100, 50, 300,
      // 130}.
      const Rect r{v[0], v[1], v[0] + v[2], v[1] + v[3]};
      if (s.op == Op::kCgInitRect) {
        // Copies the rectangle from the backup to the same place in the scene, undoing what was
        // drawn over it there.
        if (scene_surface && scene_backup) (void)scene_surface->blit(v[0], v[1], scene_backup, &r);
        break;
      }
      // Must come before the copy to the screen, so that the rectangle shown carries the colour
      // mode.
      apply_color_mode(scene_surface, gs.color_mode, gs.color_red, gs.color_green, gs.color_blue);
      RasterSurface* screen = scene_host_->screen();
      if (screen && scene_surface) (void)screen->blit(v[0], v[1], scene_surface, &r);
      scene_host_->present(r);
      break;
    }
    case Op::kCgDraw:
      apply_color_mode(scene_surface, gs.color_mode, gs.color_red, gs.color_green, gs.color_blue);
      run_effect(skip ? 0 : static_cast<int>(o.op[0].value), &effect);
      break;
    case Op::kCgDrawKey:
    case Op::kCgDrawColorDodge: {
      i32 v[6];
      // Operand 0 is the source surface, so the six values start at operand 1: target x and y,
      // source x and y, width, height.
      for (int i = 0; i < 6; ++i)
        if (!operand_value(o.op[i + 1], &v[i])) return;
      RasterSurface* source = get_surface(o.op[0].value);
      if (!source || !scene_surface) break;
      const Rect r{v[2], v[3], v[2] + v[4], v[3] + v[5]};
      if (s.op == Op::kCgDrawKey)
        (void)scene_surface->blit_key(v[0], v[1], source, &r, kKeyColour);
      else
        (void)scene_surface->colour_dodge(v[0], v[1], source, &r);
      break;
    }
    case Op::kCgDrawBlendPattern: {
      const u32 n = o.op[0].value;
      RasterSurface* source = get_surface(n);
      // n also indexes draw_surfaces directly in the blit below, so a source from get_surface is
      // not enough; the number itself must be within that table.
      if (!source || !scene_surface || n >= static_cast<u32>(kDrawSurfaces)) break;
      i32 v[8];
      // These operands have the letter 'd', which carries no kind byte, so they are plain numbers
      // and need no operand_value.
      for (int i = 0; i < 8; ++i) v[i] = as_i32(o.op[i + 1]);
      const Rect r{v[2], v[3], v[2] + v[4], v[3] + v[5]};
      (void)scene_surface->blit_mask_alpha(v[0], v[1], source, &r, draw_surfaces[n], v[6], v[7]);
      break;
    }
    case Op::kMessageWindowSet: set_window_style(static_cast<int>(o.op[0].value)); break;
    default: break;
  }
}

// Text output takes two steps: the kTextOut forms copy text onto the screen surface, and the
// kTextDraw forms present a rectangle of it. The default forms of both share text_out_rect, which
// kTextOutSet must have set for them.
void Scenario::run_text_command(const Step& s) {
  const Operands& o = s.ops;
  switch (s.op) {
    case Op::kTextInit: scene_host_->text_init(as_i32(o.op[0]), as_i32(o.op[1])); break;
    case Op::kTextOutSet:
      text_out_rect = TextOutRect{as_i32(o.op[0]), as_i32(o.op[1]), as_i32(o.op[2]), as_i32(o.op[3])};
      break;
    case Op::kTextOut:
    case Op::kTextOutDefault: {
      TextOutRect r = text_out_rect;
      const char* text;
      if (s.op == Op::kTextOut) {
        // The instruction's own rectangle serves this one call; text_out_rect is left alone for
        // later default calls.
        r = TextOutRect{as_i32(o.op[0]), as_i32(o.op[1]), as_i32(o.op[2]), as_i32(o.op[3])};
        const Operand& t = o.op[4];
        // A string variable's content is drawn as it stands, without resolve_string_arg. A number
        // past the table gives empty text, and the drawing steps still run.
        if (t.kind == kStringVarKind)
          text =
              t.value < static_cast<u32>(GameState::kStringVarCount) ? g_game_state.string_vars[t.value] : "";
        else
          text = resolve_string_arg(text_at(t.value));
      } else {
        text = resolve_string_arg(text_at(o.op[0].value));
      }
      RasterSurface* drawn = scene_host_->text_draw(text);
      RasterSurface* screen = scene_host_->screen();
      // Takes the top-left part of the drawn text: a rectangle at 40, 300 sized 200 by 24 copies
      // {0, 0, 200, 24} to that point, so longer text is cut off.
      const Rect src{0, 0, r.width, r.height};
      if (drawn && screen) (void)screen->blit_key(r.x, r.y, drawn, &src, kKeyColour);
      break;
    }
    case Op::kTextDraw:
      // Position and size become edges: 10, 20, 100, 30 presents {10, 20, 110, 50}.
      scene_host_->present(Rect{as_i32(o.op[0]), as_i32(o.op[1]), as_i32(o.op[0]) + as_i32(o.op[2]),
                                as_i32(o.op[1]) + as_i32(o.op[3])});
      break;
    case Op::kTextDrawDefault:
      scene_host_->present(Rect{text_out_rect.x, text_out_rect.y, text_out_rect.x + text_out_rect.width,
                                text_out_rect.y + text_out_rect.height});
      break;
    case Op::kTextDrawFlag: {
      // Only the position can come from variables; width and height are plain numbers. If x fails
      // its check, y is not looked up.
      i32 x, y;
      // A flag that fails its check presents nothing (the operands are read all the same).
      if (!operand_value(o.op[0], &x) || !operand_value(o.op[1], &y)) break;
      scene_host_->present(Rect{x, y, x + as_i32(o.op[2]), y + as_i32(o.op[3])});
      break;
    }
    default: break;
  }
}

void Scenario::run_event_command(const Step& s) {
  if (s.op == Op::kEventInit) {
    // Old records stay in the array, but the count marks them as unused and later kEventSet
    // instructions overwrite them from the start.
    event_count_ = 0;
    return;
  }
  // A full table takes no more records.
  if (event_count_ >= kEventRecords) return;
  const Operands& o = s.ops;
  // The record goes in at the old count, which the check above has shown to be below
  // kEventRecords, so the array keeps the order of the instructions.
  events_[event_count_++] = EventRegionRecord{as_i32(o.op[0]), as_i32(o.op[1]), as_i32(o.op[2]),
                                              as_i32(o.op[3]), as_i32(o.op[4]), as_i32(o.op[5])};
}

// Every opcode other than kSaveStatus is taken as an auto-save, so callers must send only these
// two here.
void Scenario::run_save_command(const Step& s) {
  GameState& gs = g_game_state;
  if (s.op == Op::kSaveStatus) {
    // The captions as the code holds them (not resolved), cut to their fields.
    copy_text_field(gs.save_title, GameState::kTitleSize, text_at(s.ops.op[0].value));
    copy_text_field(gs.save_memo, GameState::kMemoSize, text_at(s.ops.op[1].value));
  } else {
    (void)g_save_data.save_slot(static_cast<int>(s.ops.op[0].value));
  }
}
