#include "platform/real/audio_sdl.h"

#include <SDL.h>

#include <cstdint>
#include <new>
#include <string>

#include "platform/audio.h"

namespace plat {

namespace {

struct SdlOutput {
  SDL_AudioDeviceID id = 0;
  void (*pull)(void* context, std::int16_t* out, std::uint32_t frames) = nullptr;
  void* context = nullptr;
  std::string name;
};

// Runs on SDL's audio thread. The device was opened without allowed changes, so SDL converts to
// the hardware format and the stream is always signed 16-bit stereo in native byte order.
void SDLCALL fill(void* userdata, Uint8* stream, int len) {
  auto* out = static_cast<SdlOutput*>(userdata);
  out->pull(out->context, reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(len) / 4);
}

void* open_sdl(std::uint32_t rate, std::uint32_t period_frames,
               void (*pull)(void* context, std::int16_t* out, std::uint32_t frames), void* context,
               const char** name) {
  auto* out = new (std::nothrow) SdlOutput;
  if (!out) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    delete out;
    return nullptr;
  }
  out->pull = pull;
  out->context = context;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(period_frames);
  want.callback = fill;
  want.userdata = out;
  SDL_AudioSpec have{};
  out->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete out;
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  out->name = std::string("sdl:") + (driver ? driver : "?");
  if (name) *name = out->name.c_str();
  SDL_PauseAudioDevice(out->id, 0);
  return out;
}

void close_sdl(void* handle) {
  auto* out = static_cast<SdlOutput*>(handle);
  if (!out) return;
  SDL_CloseAudioDevice(out->id);  // waits for a running callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete out;
}

}  // namespace

void use_sdl_audio_output() {
  AudioOutputHooks hooks;
  hooks.open = open_sdl;
  hooks.close = close_sdl;
  set_audio_output_hooks(hooks);
}

}  // namespace plat
