// The 5-bit lookup tables of the 16-bit raster form, one byte per entry, every index 0 to 31.
// The first index is the destination (or the pixel), the second the source (or the colour), the
// third the mask or alpha weight. All divisions floor.
#pragma once

#include "core/types.h"

struct BlendTables {
  u8 mask_mul[32][32][32];  // floor(floor(d*s/31) * (31-m) / 31) + floor(s*m/31)
  u8 screen[32][32];        // p + floor(c * (31-p) / 31)
  u8 alpha[32][32][32];     // floor((d*(31-a) + s*a) / 31)
  u8 mul[32][32];           // floor(a*b / 31)
  u8 add[32][32];           // min(a+b, 31)
  u8 sub[32][32];           // max(a-b, 0)
};

// Filled once by the first 16-bit drawing surface (or the first 16-bit kernel that needs them),
// read-only afterwards; GUI thread only.
extern BlendTables g_blend_tables;
extern bool g_blend_tables_built;

// Fills g_blend_tables unless g_blend_tables_built says it is done; returns the tables.
const BlendTables& build_blend_tables();
