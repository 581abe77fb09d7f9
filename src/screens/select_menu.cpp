#include "screens/select_menu.h"

#include <cstring>

#include "core/heap.h"
#include "core/input.h"
#include "core/system_texts.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/desktop.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "screens/screen_host.h"
#include "text/message_window.h"

// A raster operation fails only for a surface without pixels, which it leaves as it was: the menu
// draws on regardless (a missing "p_select" was told when it was loaded).
namespace {
constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kPlateWidth = 584;    // drawn plates
constexpr int kBlendedWidth = 586;  // the plate blended into the background
constexpr int kPlateHeight = 56;
constexpr int kNormalPlateY = 0, kNormalMaskY = 112;
constexpr int kHoveredPlateY = 56, kHoveredMaskY = 168;
constexpr int kBlendedPlateY = 168, kBlendedMaskY = 224;
constexpr int kPlateAbove = 19;   // plate top above the text top
constexpr int kRegionAbove = 10;  // region top above the text top
constexpr u32 kCoverageClear = 0xFF000000;
constexpr u32 kShadowColour = 0xFF444444;
constexpr u32 kTextColour = 0xFFFFFF;
constexpr u32 kKeyColour = 0xFF00FF;  // the typesetter's background, keyed out
}  // namespace

SelectMenu::~SelectMenu() { close(); }

void SelectMenu::set_host(ScreenHost* host) { host_ = host; }

const ChoiceEntry& SelectMenu::choice(int i) const {
  static const ChoiceEntry kNone;
  return i >= 0 && i < kMaxChoices ? choices_[i] : kNone;
}

int SelectMenu::choice_y(int count, int i) {
  switch (count) {
    case 1: return 240;
    case 2: return 140 + 170 * i;
    case 3: return 120 + 100 * i;
    case 4: return 90 + 90 * i;
    // Five and six in the band of the designed layouts, every plate above the message window.
    case 5: return 70 + 70 * i;
    default: return 75 + 60 * i;
  }
}

void SelectMenu::open(Surface* background, const Rect* area, int count) {
  if (!background || !area || count <= 0) return;
  ScreenHost& host = host_ ? *host_ : quiet_screen_host();
  DisplayDevice* display = host.display();
  if (!display) return;
  if (count > kMaxChoices) count = kMaxChoices;
  area_ = *area;
  int w = area_.width() > 0 ? area_.width() : 1;
  int h = area_.height() > 0 ? area_.height() : 1;

  (void)writer_.release();
  // A writer without a surface draws nothing later (draw_text refuses); the menu still opens.
  (void)writer_.create(display, w, h);
  if (writer_.default_style(&normal_) != status::kOk) return;
  FontStyle& f = normal_.font_style;
  f.font.height = kTextHeight;
  f.font.width = kTextWidth;
  f.double_strike = 1;
  f.shadow = 1;
  f.text_colour = kTextColour;
  f.shadow_colour = 0;
  plat::logfont_set_face(&f.font, g_message_window.fonts[0].c_str());
  (void)writer_.set_style(&normal_);
  if (!coverage_)
    coverage_ = display->create_raster_surface(surface_kind::kDib);
  else
    coverage_->release();
  if (coverage_ && coverage_->create(w, h) == status::kOk)
    (void)coverage_->fill_rect(kCoverageClear, nullptr);
  if (!colour_)
    colour_ = display->create_raster_surface(surface_kind::kHeap);
  else
    colour_->release();
  if (colour_) (void)colour_->create(w, h);  // without pixels the text has no colour: nothing is drawn
  if (!plates_) {
    plates_ = display->create_raster_surface(surface_kind::kHeap);
    if (plates_) host.load_image(plates_, "p_select");
  }
  hovered_ = normal_;
  hovered_.font_style.text_colour = kTextColour;
  release_fonts();
  normal_font_ = plat::font_create(&normal_.font_style.font);
  hovered_font_ = plat::font_create(&hovered_.font_style.font);
  Rect whole{0, 0, kScreenWidth, kScreenHeight};
  for (RasterSurface** copy : {&background_, &under_}) {
    if (!*copy) *copy = display->create_raster_surface(surface_kind::kHeap);
    if (*copy && (*copy)->create(kScreenWidth, kScreenHeight) == status::kOk)
      (void)(*copy)->blit(0, 0, background, &whole);
  }
  count_ = count;
  active = 1;
  for (int i = 0; i < kMaxChoices; ++i) g_input.regions[kFirstRegion + i].active = 0;
}

void SelectMenu::set_choice(int i, const char* text) {
  if (!text || i < 0 || i >= count_ || i >= kMaxChoices) return;
  ChoiceEntry& c = choices_[i];
  c.y = choice_y(count_, i);
  int length = static_cast<int>(std::strlen(text));
  c.x = (kScreenWidth - kTextWidth * length) / 2;
  char* copy = heap::copy_text(text);
  if (!copy) {
    plat::message_box(app_text::kOutOfMemory, app_text::kTitle, plat::BoxIcon::Warning);
    plat::exit_process(0);
  }
  heap::release(c.text);
  c.text = copy;
  g_input.set_region(kFirstRegion + i, kPlateX, c.y - kRegionAbove, kRegionWidth, kRegionHeight);
  if (background_ && plates_) {
    Rect plate{0, kBlendedPlateY, kBlendedWidth, kBlendedPlateY + kPlateHeight};
    (void)background_->blit_mask_alpha(kPlateX, c.y - kPlateAbove, plates_, &plate, plates_, 0,
                                       kBlendedMaskY);
  }
}

void SelectMenu::register_regions() {
  for (int i = 0; i < count_ && i < kMaxChoices; ++i) {
    g_input.set_region(kFirstRegion + i, kPlateX, choices_[i].y - kRegionAbove, kRegionWidth, kRegionHeight);
  }
}

void SelectMenu::draw_with_background(RasterSurface* target, int hovered_region) {
  if (!target || !background_ || count_ <= 0) return;
  Rect above{0, 0, kScreenWidth, kMenuBottom};
  (void)target->blit(0, 0, background_, &above);
  draw_choices(target, hovered_region, true);
}

void SelectMenu::put_back(RasterSurface* target) {
  if (!target || !under_ || !active) return;
  Rect above{0, 0, kScreenWidth, kMenuBottom};
  (void)target->blit(0, 0, under_, &above);
}

void SelectMenu::draw(RasterSurface* target, int hovered_region) {
  if (!target || count_ <= 0) return;
  draw_choices(target, hovered_region, false);
}

void SelectMenu::draw_choices(RasterSurface* target, int hovered_region, bool highlight) {
  ScreenHost& host = host_ ? *host_ : quiet_screen_host();
  Rect line{0, 0, area_.width(), kTextHeight};
  for (int i = 0; i < count_ && i < kMaxChoices; ++i) {
    const ChoiceEntry& c = choices_[i];
    if (!c.text) continue;
    bool lit = hovered_region == kFirstRegion + i;
    if (host.text_antialias() != 1) {
      // The typesetter's text keyed onto the target; the plates blended into the background are
      // all there is of them, so the hovered choice looks like the others.
      (void)writer_.set_style(lit ? &hovered_ : &normal_);
      if (writer_.draw_text(c.text) == status::kOk && writer_.surface())
        (void)target->blit_key(c.x, c.y, writer_.surface(), &line, kKeyColour);
      continue;
    }
    lit = lit && highlight;  // without the background (the save screen) every plate is the normal one
    if (plates_) {
      int plate_y = lit ? kHoveredPlateY : kNormalPlateY;
      Rect plate{0, plate_y, kPlateWidth, plate_y + kPlateHeight};
      (void)target->blit_mask_alpha(kPlateX, c.y - kPlateAbove, plates_, &plate, plates_, 0,
                                    lit ? kHoveredMaskY : kNormalMaskY);
    }
    if (!coverage_ || !colour_) continue;
    const TextStyle& style = lit ? hovered_ : normal_;
    plat::DeviceContext* dc = coverage_->get_dc();
    plat::Font* before = dc ? plat::dc_select_font(dc, lit ? hovered_font_ : normal_font_) : nullptr;
    g_message_window.draw_text_aa(dc, 0, 0, c.text, coverage_);
    (void)colour_->fill_rect(kShadowColour, nullptr);
    (void)target->blit_mask_alpha(c.x + 1, c.y + 1, colour_, &line, coverage_, 0, 0);
    (void)colour_->fill_rect(style.font_style.text_colour, nullptr);
    (void)target->blit_mask_alpha(c.x, c.y, colour_, &line, coverage_, 0, 0);
    (void)coverage_->fill_rect(kCoverageClear, nullptr);
    if (dc) plat::dc_select_font(dc, before);
  }
}

void SelectMenu::release_fonts() {
  for (plat::Font** f : {&normal_font_, &hovered_font_}) {
    if (*f) plat::font_destroy(*f);
    *f = nullptr;
  }
}

void SelectMenu::give_back(RasterSurface** s) {
  if (!*s) return;
  ScreenHost& host = host_ ? *host_ : quiet_screen_host();
  if (DisplayDevice* display = host.display()) display->destroy_surface(*s);
  *s = nullptr;
}

void SelectMenu::close() {
  for (ChoiceEntry& c : choices_) {
    heap::release(c.text);
    c.text = nullptr;
  }
  give_back(&background_);
  give_back(&under_);
  give_back(&coverage_);
  give_back(&colour_);
  give_back(&plates_);
  release_fonts();
  (void)writer_.release();
  active = 0;
  for (int i = 0; i < kMaxChoices; ++i) g_input.regions[kFirstRegion + i].active = 0;
}
