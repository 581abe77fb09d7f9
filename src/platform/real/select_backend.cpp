/*
 * Chooses between a headless run, configured from environment variables, and the SDL backend; a
 * script variable set to nothing counts as unset.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/real/audio_sdl.h"

namespace plat {

Backend* select_backend() {
  const char* script = std::getenv("VELMORA_HEADLESS");
  if (script && *script) {
    HeadlessOptions o;
    o.script_path = script;
    if (const char* t = std::getenv("VELMORA_TRACE")) o.trace_path = t;
    // Only the first character counts: "1" and "10" turn this on, "true" or an empty value turns
    // it off.
    if (const char* p = std::getenv("VELMORA_TRACE_PRESENTS")) o.trace_presents = *p == '1';
    if (const char* s = std::getenv("VELMORA_SCREENSHOTS")) o.screenshot_folder = s;
    if (const char* w = std::getenv("VELMORA_AUDIO_WAV")) o.audio_wav_path = w;
    return make_headless_backend(o);
  }
  use_sdl_audio_output();
  Backend* sdl = make_sdl_backend();
  // The null is still returned after the message, so the caller must check for it.
  if (!sdl) std::fprintf(stderr, "%s\n", kNoDisplaySentence);
  return sdl;
}

}  // namespace plat
