// Movie playback in slots inside the main window. Not built yet: no movie plays.
#pragma once

class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
};
