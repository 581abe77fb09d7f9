// The sound device with its table of channels. Not built yet: no device is opened and no sound
// plays; the application's sound front end reports every sound as not started.
#pragma once

class SoundManager {
 public:
  virtual ~SoundManager() = default;
};
