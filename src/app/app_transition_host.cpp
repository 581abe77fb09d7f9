/*
 * Connects the transition engine to g_app and the platform layer; out_of_memory shows its box
 * first, because exit_process ends the program.
 */
#include "app/app_transition_host.h"

#include "app/application.h"
#include "platform/desktop.h"
#include "platform/system.h"

void AppTransitionHost::feed_bgm() { g_app.feed_bgm(); }

int AppTransitionHost::load_image(Surface* surface, const char* name) {
  return g_app.load_image(surface, name);
}

void AppTransitionHost::out_of_memory() {
  plat::message_box(app_text::kOutOfMemory, g_app.title.c_str(), plat::BoxIcon::Warning);
  plat::exit_process(0);
}
