// The backends' side of the movie service: the pictures of the visible movies, to be drawn over
// the window's picture. GUI thread only.
#pragma once
#include <cstdint>

namespace plat {

struct MovieOverlay {
  const void* id;               // the movie; stable while it exists
  const std::uint32_t* pixels;  // B, G, R, X; width * height, rows packed
  int width, height;            // of the picture
  int x, y, w, h;               // where it goes, logical window coordinates
  std::uint64_t serial;         // changes whenever the picture does
  bool hides_cursor;            // the mouse cursor is hidden over the picture
};

// Brings every movie's shown picture up to its clock; true when any visible picture changed or a
// movie was shown, hidden, moved or closed since the last call.
bool movie_overlays_advance();
// True while a visible movie runs (its picture may change without a present).
bool movie_overlays_running();
// Calls fn for every visible movie that has a picture, in the order the players were made.
void movie_overlays_each(void (*fn)(const MovieOverlay& overlay, void* context), void* context);
// True when the logical point (x, y) lies on the picture of a visible movie that hides the cursor.
bool movie_overlays_hide_cursor_at(int x, int y);
// Draws every visible movie into an 800x600-style frame (nearest-pixel scaling, clipped).
void movie_overlays_composite(std::uint32_t* frame, int width, int height);

}  // namespace plat
