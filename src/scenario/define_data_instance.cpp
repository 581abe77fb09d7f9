// The define data instance and the two objects it works with, until they join the other
// long-lived objects in one translation unit.
#include "graphics/game_overlay.h"
#include "scenario/define_data.h"
#include "scenario/scenario.h"

Scenario g_scenario;
GameOverlay g_overlay;
DefineData g_define_data;
