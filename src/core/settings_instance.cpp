// The settings singleton. It moves to the file that defines every singleton in construction order
// (after g_transition, before g_dirty_rects); g_settings_block moves with it.
#include "core/settings.h"

SystemSettings g_settings;
SettingsBlock& g_settings_block = g_settings.block;
