/*
 * Screens a name before it is used as a path: name_allowed measures it, then walks its components,
 * and sound_name_allowed reports a refusal.
 */
#include "sound/sound_name.h"

#include <string>

#include "platform/system.h"

namespace {

bool name_allowed(const char* name) {
  u32 n = 0;
  while (name[n] && n <= kSoundNameMax) ++n;
  if (n > kSoundNameMax) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (n >= 2 && name[1] == ':') return false;
  u32 start = 0;
  // Runs to i == n so the terminating NUL closes the last component: in "a\.." it starts at 2 and
  // ends at 4, hence refused.
  for (u32 i = 0; i <= n; ++i) {
    const u8 c = static_cast<u8>(name[i]);
    if (i < n && is_sjis_lead(c) && i + 1 < n) {
      ++i;  // the trail byte may look like '\'
      continue;
    }
    if (i == n || c == '\\' || c == '/') {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

bool sound_name_allowed(const char* name) {
  if (!name) return false;
  if (name_allowed(name)) return true;
  std::string line = "sound name refused (absolute, \"..\" or too long): ";
  line.append(name, 0, 80);
  plat::debug_output(line.c_str());
  return false;
}
