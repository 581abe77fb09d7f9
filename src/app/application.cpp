#include "app/application.h"

#include <cstring>
#include <string>

#include "app/scene_factory.h"
#include "core/heap.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/kzx_codec.h"
#include "graphics/raster_surface.h"
#include "graphics/surface.h"
#include "platform/desktop.h"
#include "platform/disc.h"
#include "platform/file.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scenario/scenario.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

void copy_name(char (&dst)[16], const char* src) {
  std::strncpy(dst, src, sizeof dst - 1);
  dst[sizeof dst - 1] = '\0';
}

}  // namespace

Application::Application() {
  // The constructor clears only what the design lists; the rest is zero from the member
  // initialisers above (the third work-surface pointer included).
  save_file_name[0] = '\0';
}

Application::~Application() { release(); }

int Application::init(int inst, int prev, const char* cmd, int show) {
  instance = inst;
  previous_instance = prev;
  show_command = show;

  const char* text = cmd ? cmd : "";
  size_t n = std::strlen(text) + 1;
  heap::release(command_line);
  command_line = static_cast<char*>(heap::alloc(n));
  if (!command_line) {
    plat::message_box(app_text::kOutOfMemory, app_text::kTitle, plat::BoxIcon::Warning);
    plat::exit_process(1);
  }
  std::memcpy(command_line, text, n);

  // The program's folder, as the system names it: '\' separators, ending in '\'. An empty folder
  // means the current one (start-up makes that the program's folder too).
  const std::string& folder = plat::executable_folder();
  if (!folder.empty()) {
    std::string base = folder;
    if (base.back() != '\\') base += '\\';
    base_folder.assign(base.c_str());
    // The program's file name: what follows the folder in the program's own path.
    const std::string& path = plat::executable_path();
    exe_name.assign(path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0
                        ? path.c_str() + folder.size() + 1
                        : "");
    disc_label.assign(app_text::kDiscLabel);
    copy_name(voice_pack_name, "rusk_wave.pck");
    copy_name(cg_pack_name, "rusk_gra.pck");
    title.assign(app_text::kTitle);
    copy_name(save_file_name, "rusk_save.sav");
  }

  for (int i = 0; i < scene_index::kCount; ++i) {
    delete scenes[i];
    scenes[i] = make_scene(i);
    if (scenes[i]) scenes[i]->reset();
  }
  current_scene = scene_index::kLogo;
  open_cg_pack();
  return 1;
}

void Application::release() {
  heap::release(command_line);
  command_line = nullptr;
  // Channels, stream timers and the audio device go before the platform does.
  sound_manager.release();
  if (display) {
    for (auto*& w : work_surfaces) {
      if (w) display->destroy_surface(w);
      w = nullptr;
    }
  }
  for (auto*& s : scenes) {
    delete s;
    s = nullptr;
  }
  delete display;
  display = nullptr;
  screen = nullptr;
}

int Application::set_scene(int n) {
  if (n < 0 || n > scene_index::kQuit) return 0;
  // The trace of the headless runs follows every change of screen.
  if (n != current_scene) plat::trace(std::string("scene ") + std::to_string(n));
  current_scene = n;
  return 1;
}

Scene* Application::get_scene(int i) const {
  if (i < 0 || i >= scene_index::kCount) return nullptr;
  return scenes[i];
}

int Application::run_scene() {
  for (;;) {
    int started = current_scene;
    Scene* s = get_scene(started);
    if (!s) return 0;
    // Each call goes to the screen current at that moment: a step that switched screens and
    // asked to go on steps the new one next.
    while (Scene* cur = get_scene(current_scene)) {
      if (!cur->step()) break;
    }
    start_pending_bgm();
    if (current_scene == started) return 1;
  }
}

int Application::current_scene_mode() const {
  Scene* s = get_scene(current_scene);
  return s ? s->get_mode() : 0;
}

void Application::reset_current_scene() {
  if (Scene* s = get_scene(current_scene)) s->reset();
}

void Application::reset_current_hover() {
  if (Scene* s = get_scene(current_scene)) s->reset_hover();
}

int Application::init_display(int win, int width, int height) {
  if (!win || width < 1 || height < 1) return 0;
  window = win;
  int depth = plat::desktop_display_mode().bits_per_pixel;
  if (!display) {
    DisplayDescriptor d;
    d.size = kDisplayDescriptorSize;
    d.width = width;
    d.height = height;
    d.window = static_cast<u32>(win);
    if (depth > 16) {
      screen_depth = 24;
      d.depth = 24;
      display = new (std::nothrow) DisplayDevice32;
      if (display) (void)display->init(&d);  // a device that failed has no screen surface
      text_antialias = 1;
    } else {
      screen_depth = 16;
      d.depth = 16;
      display = new (std::nothrow) DisplayDevice16;
      if (display) (void)display->init(&d);
      text_antialias = 0;
      plat::message_box(app_text::kNeedsFullColour, title.c_str(), plat::BoxIcon::Warning);
      plat::exit_process(1);
    }
    if (!display) {
      plat::message_box(app_text::kOutOfMemory, app_text::kTitle, plat::BoxIcon::Warning);
      plat::exit_process(1);
    }
  }
  screen = display->screen_surface();
  screen_rect = Rect{0, 0, width, height};
  if (!work_surfaces[0]) {
    for (int i = 0; i < kWorkSurfaces; ++i) {
      RasterSurface* w = display->create_raster_surface(surface_kind::kHeap);
      if (w) (void)w->create(kScreenWidth, kScreenHeight);  // an unsized surface draws nothing
      work_surfaces[i] = w;
    }
    for (int i = 1; i < kWorkSurfaces; ++i)
      if (work_surfaces[i]) (void)work_surfaces[i]->fill_rect(0, nullptr);
  }
  return 1;
}

int Application::load_image(Surface* surface, const char* name) {
  if (!surface || !name) return 0;
  surface->release();
  KzxCodec codec;
  std::string path = std::string(cg_folder.c_str() ? cg_folder.c_str() : "") + name;
  if (codec.load_file(surface, (path + ".kzx").c_str()) == status::kOk) return 1;
  if (codec.load_file(surface, (path + ".bmp").c_str()) == status::kOk) return 1;
  std::string text = std::string(app_text::kMissingImageHead) + name + app_text::kMissingImageTail;
  plat::message_box(text.c_str(), title.c_str(), plat::BoxIcon::Warning);
  return 0;
}

int Application::image_exists(const char* name) const {
  if (!name) return 0;
  std::string path = std::string(cg_folder.c_str() ? cg_folder.c_str() : "") + name;
  return (plat::file_exists(path + ".bmp") || plat::file_exists(path + ".kzx")) ? 1 : 0;
}

char Application::find_data_disc() const {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (plat::drive_type(letter) != plat::DriveType::CdRom) continue;
    std::string label;
    if (plat::volume_label(letter, &label) && plat::compare_nocase(label.c_str(), disc_label.c_str()) == 0)
      return letter;
  }
  return 0;
}

void Application::open_cg_pack() {
  // The base folder ends in '\' and "\cg\" is appended as it stands; the doubled separator is
  // collapsed by the file service.
  std::string local = std::string(base_folder.c_str() ? base_folder.c_str() : "") + "\\cg\\";
  std::string path = local + cg_pack_name;
  if (!plat::file_exists(path)) {
    char letter = find_data_disc();
    path = letter ? std::string(1, letter) + ":\\setup\\cg\\" + cg_pack_name : std::string();
  }
  loose_images = 1;
  cg_folder.assign(local.c_str());
  if (!path.empty()) (void)cg_pack.open(path.c_str());  // its directory is read but never used
}

void Application::center_window() { plat::window_center(); }

void Application::save_screen() {
  // The overlay's notices come down first, so that the copy holds the scene alone.
  g_overlay.hide_volume_bars();
  g_overlay.hide_quick_notice();
  if (screen && work_surfaces[0]) {
    Rect whole{0, 0, kScreenWidth, kScreenHeight};
    (void)work_surfaces[0]->blit(0, 0, screen, &whole);
  }
}

RasterSurface* Application::compose_message_screen() {
  // The reading screen rebuilt behind the save/load, configuration and game screens: the scene
  // with the window frame, then on work surface 0 the window with the whole current message and
  // the wait cursor.
  RasterSurface* work = work_surfaces[0];
  RasterSurface* scene = g_scenario.scene_surface;
  g_message_window.draw_frame(scene);
  const Rect window = g_message_window.window_rect;
  if (g_select_menu.active == 1) {
    // The choice being offered: the window under the menu's own copy of the screen, then the
    // choices over it.
    RasterSurface* menu = g_select_menu.background();
    if (menu && scene) (void)menu->blit(window.left, window.top, scene, &window);
    (void)g_message_window.show_message(0);
    g_message_window.restart_reveal(menu);
    if (work && menu) {
      (void)work->blit(0, 0, menu, nullptr);
      g_select_menu.draw_with_background(work, -1);
    }
    return work;
  }
  if (!work) return work;
  if (scene) (void)work->blit(window.left, window.top, scene, &window);
  (void)g_message_window.show_message(0);
  g_message_window.restart_reveal(work);
  while (g_message_window.reveal_step(work, -1, 0) == 1) {
  }
  g_overlay.show_wait_cursor(work);
  return work;
}
