// The codec the application loads picture parts and writes save thumbnails with: KzxCodec (the
// ".kzx" container, falling back to BMP), declared with its base classes in image_codec.h.
#pragma once
#include "graphics/image_codec.h"
