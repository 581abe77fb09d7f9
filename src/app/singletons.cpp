// Every long-lived object of the program, defined here in its construction order (static objects of
// one translation unit are built in the order of their definitions and destroyed in reverse).
#include "app/app_interpreter_host.h"
#include "app/app_message_window_host.h"
#include "app/app_overlay_host.h"
#include "app/app_save_host.h"
#include "app/app_scenario_host.h"
#include "app/app_scene_host.h"
#include "app/app_screen_host.h"
#include "app/app_transition_host.h"
#include "app/application.h"
#include "core/input.h"
#include "core/settings.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/transition.h"
#include "scenario/define_data.h"
#include "scenario/flag_window.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "screens/select_menu.h"
#include "text/font_list.h"
#include "text/message_window.h"

String g_installed_fonts[kMaxInstalledFonts];
int g_installed_font_count = 0;
Application g_app;
InputManager g_input;
TransitionEffect g_transition;
SystemSettings g_settings;
SettingsBlock& g_settings_block = g_settings.block;
DirtyRectList g_dirty_rects;
// The hosts outlive the objects that call them until their own destruction.
AppSaveHost g_save_host;
AppInterpreterHost g_interpreter_host;
AppScenarioHost g_scenario_host;
AppMessageWindowHost g_message_window_host;
AppScreenHost g_screen_host;
AppTransitionHost g_transition_host;
AppOverlayHost g_overlay_host;
AppSceneHost g_scene_host;
SaveData g_save_data;
GameState& g_game_state = g_save_data.current;
Scenario g_scenario;
MessageWindow g_message_window;
DefineData g_define_data;
GameOverlay g_overlay;
ParticleEffects g_effects;
SelectMenu g_select_menu;
FlagWindow g_flag_window;

// The save data, the interpreter and the scene layers, the message window, the transition engine,
// the overlay and the particle effects call the program through hosts of their own; they get the
// program's as soon as they exist, before anything can run.
namespace {
struct InstallHosts {
  InstallHosts() {
    g_save_data.set_host(&g_save_host);
    g_scenario.set_interpreter_host(&g_interpreter_host);
    g_scenario.set_scene_host(&g_scene_host);
    g_message_window.set_host(&g_message_window_host);
    g_select_menu.set_host(&g_screen_host);
    g_transition.set_host(&g_transition_host);
    g_overlay.set_host(&g_overlay_host);
    g_effects.set_host(&g_overlay_host);
  }
} g_install_hosts;
}  // namespace
