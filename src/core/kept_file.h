// Keeping an unreadable data file aside: it is renamed, never overwritten, so that the user (or
// support) can still look at it after the program went on with fresh data.
#pragma once
#include "core/string.h"

// Renames `path` to the first free name of path + ".bad", ".bad2" ... ".bad99" and puts that name
// in *kept. 1 when the file was moved; 0 when every name is taken or the rename failed.
int keep_file_aside(const String& path, String* kept);
