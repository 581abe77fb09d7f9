// The installed faces offered as message fonts (CP932), collected at start-up in the order the
// platform lists its families, at most 1000.
#pragma once
#include <cstdint>

#include "core/string.h"
#include "platform/font.h"

inline constexpr int kMaxInstalledFonts = 1000;
extern String g_installed_fonts[kMaxInstalledFonts];
extern int g_installed_font_count;

// The family-list callback: 0 (stop) once 1000 faces are held; raster (type 1) and device (type 2)
// fonts, vertical-writing twins ('@' first), '$' and '&' faces and "Symbol" in any case are
// skipped; every other face is stored. 1 to go on.
int font_enum_proc(const plat::LogFont* lf, std::uint32_t font_type, void* user);
// Empties the list and fills it from the platform's families.
void collect_installed_fonts();
