/*
 * Tries candidate names in order until neither a file nor a directory holds one, then makes a
 * single rename attempt; if that fails, no later name is tried.
 */
#include "core/kept_file.h"

#include <string>

#include "platform/file.h"

namespace {
constexpr char kKeptSuffix[] = ".bad";
constexpr int kKeptNames = 99;
}  // namespace

int keep_file_aside(const String& path, String* kept) {
  for (int i = 1; i <= kKeptNames; ++i) {
    kept->assign(path.c_str());
    kept->append(kKeptSuffix);
    if (i > 1) kept->append(std::to_string(i).c_str());
    if (kept->c_str() == nullptr) return 0;
    if (plat::file_exists(kept->c_str()) || plat::directory_exists(kept->c_str())) continue;
    return plat::file_replace(path.c_str(), kept->c_str()) ? 1 : 0;
  }
  return 0;
}
