// Each side-by-side pair of bench/pairs.h whose reference computes the same output: run once on
// both sides from the same start, the outputs agree within the pair's tolerance. A reference
// that silently computed another operation (a source without alpha where the operator reads it,
// a mask of another form) would time other work than the engine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "pairs.h"

namespace {

TEST(BenchPairs, EveryComparablePairAgreesWithinItsTolerance) {
  int compared = 0;
  for (const pairs::Pair& p : pairs::all()) {
    if (!p.compare) continue;
    const int diff = p.compare();
    EXPECT_GE(diff, 0) << p.name << ": the outputs differ in size or kind";
    EXPECT_LE(diff, p.tolerance) << p.name;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(BenchPairs, NamesAreUniqueAndHaveThreeParts) {
  std::set<std::string> seen;
  for (const pairs::Pair& p : pairs::all()) {
    EXPECT_TRUE(seen.insert(p.name).second) << p.name;
    EXPECT_EQ(std::count(p.name.begin(), p.name.end(), ':'), 2) << p.name;
    EXPECT_EQ(p.name.find('/'), std::string::npos) << p.name;
  }
}

}  // namespace
