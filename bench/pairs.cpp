// The list of pairs.
#include "pairs.h"

namespace pairs {

const std::vector<Pair>& all() {
  static const std::vector<Pair> list = [] {
    std::vector<Pair> out;
    add_raster_pairs(out);
    add_glyph_pairs(out);
    add_decode_pairs(out);
    add_vorbis_pairs(out);
    return out;
  }();
  return list;
}

}  // namespace pairs
