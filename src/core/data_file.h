// The steps the settings file and the save file share: they are written scrambled and atomically
// with one backup generation, and a file that cannot be read is kept aside (renamed, never
// overwritten) so that the user or support can still look at it after the program went on with
// fresh data.
#pragma once
#include "core/scrambler.h"
#include "core/string.h"
#include "core/types.h"

// Scrambles n plain bytes and writes them to path through MemoryFile::save_file (a temporary file
// renamed over the old one). The file it replaces is kept first as path + ".bak" (one generation:
// an older ".bak" is replaced), so a damaged file can be restored by hand. kOk, or the status of
// the step that failed (the old file is then as it was).
[[nodiscard]] StatusCode save_scrambled_file(BufferScrambler& scrambler, const void* plain, u32 n,
                                             const char* path);

// The size of an existing file; the status of opening or sizing it when that fails.
[[nodiscard]] StatusCode probe_file_size(const char* path, u32* size);

// Renames `path` to the first free name of path + ".bad", ".bad2" ... ".bad99" and puts that name
// in *kept. 1 when the file was moved; 0 when every name is taken or the rename failed.
int keep_file_aside(const String& path, String* kept);

// Keeps the unreadable file at `path` aside and builds the message telling so into *message:
// `unreadable`, then either `kept_as` and the kept name, or `not_kept`, each on a line of its own.
// 1 when the file was kept aside.
int keep_unreadable_file(const String& path, const char* unreadable, const char* kept_as,
                         const char* not_kept, String* message);
