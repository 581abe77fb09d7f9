// Sound-card output of the real backend: SDL audio, 16-bit stereo at the device's rate, the mixer
// pulled from SDL's audio callback thread.
#pragma once

namespace plat {

// Installs the SDL output as the sound-card output of AudioDevice (AudioOutput::kSoundCard). SDL
// chooses its driver as usual (SDL_AUDIODRIVER picks one, "dummy" and "disk" included); when no
// driver opens, devices fall back to the null output.
void use_sdl_audio_output();

}  // namespace plat
