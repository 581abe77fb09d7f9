#include "app/scene_factory.h"

// The screens are added here as they are built; an index without one stays empty, and the scene
// driver then steps nothing for it.
Scene* make_scene(int /*index*/) { return nullptr; }
