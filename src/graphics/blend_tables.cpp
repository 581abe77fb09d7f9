/*
 * Fills the shared 5-bit blend lookup tables on the first call and returns the same tables on
 * later ones.
 */
#include "graphics/blend_tables.h"

BlendTables g_blend_tables;
bool g_blend_tables_built = false;

const BlendTables& build_blend_tables() {
  if (g_blend_tables_built) return g_blend_tables;
  BlendTables& t = g_blend_tables;
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) {
      // The scaled term is at most 31 - a, so the sum never exceeds 31.
      t.screen[a][b] = static_cast<u8>(a + b * (31 - a) / 31);
      t.mul[a][b] = static_cast<u8>(a * b / 31);
      t.add[a][b] = static_cast<u8>(a + b < 31 ? a + b : 31);
      t.sub[a][b] = static_cast<u8>(a > b ? a - b : 0);
      for (int m = 0; m < 32; ++m) {
        t.mask_mul[a][b][m] = static_cast<u8>((a * b / 31) * (31 - m) / 31 + b * m / 31);
        t.alpha[a][b][m] = static_cast<u8>((a * (31 - m) + b * m) / 31);
      }
    }
  }
  g_blend_tables_built = true;
  return t;
}
