// The application's sound and movie front end. The sound device is not built yet: no voice pack is
// opened, no music, voice, effect, ambient loop or movie plays, and every call returns at once.
#include "app/application.h"

void Application::open_voice_pack() { no_voice_pack = 1; }
void Application::start_silent_bgm() {}
void Application::start_pending_bgm() {}
void Application::stop_bgm() {}
void Application::fade_out_bgm(int) {}
void Application::play_voice(const char*) {}
void Application::stop_voice() {}
void Application::play_bgm(int, int) {}
void Application::play_se(const char*, int) {}
void Application::stop_se_a() {}
void Application::stop_se_b() {}
void Application::play_ambient(const char*, int) {}
void Application::stop_channel(int) {}
void Application::stop_second_music() {}
void Application::feed_bgm() {}
