// The installed faces offered as message fonts (CP932), collected at start-up.
#pragma once
#include "core/string.h"
inline constexpr int kMaxInstalledFonts = 1000;
extern String g_installed_fonts[kMaxInstalledFonts];
extern int g_installed_font_count;
