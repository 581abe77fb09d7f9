// The application's sound and movie front end. The sound device is not built yet: no voice pack is
// opened, no music, voice, effect, ambient loop or movie plays, and every call returns at once.
#include "core/application.h"

void Application::open_voice_pack() { no_voice_pack = 1; }
void Application::start_silent_bgm() {}
void Application::start_pending_bgm() {}
void Application::stop_bgm() {}
void Application::stop_second_music() {}
void Application::feed_bgm() {}
void Application::stop_all_movies(int) {}
void Application::release_movies() {}
