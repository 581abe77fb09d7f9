#include "pairs.h"
namespace pairs {
void add_glyph_pairs(std::vector<Pair>&) {}
}
