// The screen factory: which screen class stands at each index of the scene table.
#pragma once
#include "core/scene.h"

// Builds the screen of a table index on the heap; null for an index that holds no screen (and for
// a screen that could not be made). Owned by the caller.
Scene* make_scene(int index);
