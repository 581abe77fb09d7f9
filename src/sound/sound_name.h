// Sound names that arrive from outside (the scenario, saves, settings) before they become paths.
#pragma once
#include "core/types.h"

// Bytes a sound name may have: the name slots hold 260 bytes with the terminating NUL.
inline constexpr u32 kSoundNameMax = 259;

// True for a name that may be looked up: not null, at most kSoundNameMax bytes, not absolute (no
// leading '\' or '/', no drive "x:"), and without a ".." component ('\' and '/' both separate;
// the second byte of a Shift-JIS character is never a separator). A refused name is reported once
// on the debug output and is to be treated as not found.
bool sound_name_allowed(const char* name);
