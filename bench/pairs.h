// Side-by-side pairs: each pair times one engine operation and the closest reference outside the
// engine (memcpy, pixman, FreeType, libpng) on the same buffers, registered as
// pair/<name>/engine and pair/<name>/reference and run with random interleaving (bench/pairs.sh),
// so both sides see the same machine load. <name> is operation:reference:content.
//
// A pair whose reference computes the same pixels says how far apart the two outputs may lie
// (the rounding the two operations allow); tests/bench checks each such pair once. A pair whose
// reference does other work (a copy for an operation nothing outside computes) is for time only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pairs {

struct Pair {
  std::string name;
  std::function<void()> engine;
  std::function<void()> reference;
  // Runs each side once from the same start and returns the largest difference of their outputs
  // (a channel value, or -1 when the outputs differ in size or kind); null for a time-only pair.
  std::function<int()> compare;
  int tolerance = 0;  // the largest difference compare may return
};

// Every pair, built on first use (buffers included).
const std::vector<Pair>& all();

// The pairs of each family, in raster_pairs.cpp, glyph_pairs.cpp, decode_pairs.cpp and
// vorbis_pairs.cpp.
void add_raster_pairs(std::vector<Pair>& out);
void add_glyph_pairs(std::vector<Pair>& out);
void add_decode_pairs(std::vector<Pair>& out);
void add_vorbis_pairs(std::vector<Pair>& out);

}  // namespace pairs
