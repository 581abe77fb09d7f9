#include "pairs.h"
namespace pairs {
void add_decode_pairs(std::vector<Pair>&) {}
}
