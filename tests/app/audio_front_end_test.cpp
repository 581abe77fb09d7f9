// The game's audio front end: the level rules as tables, the lookup chain on a real folder and
// pack, and the music state machine on the offline mixer with a clock and timers of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_interpreter_host.h"
#include "app/application.h"
#include "app/audio_levels.h"
#include "core/byte_fixtures.h"
#include "core/settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "sound/sound_fixtures.h"
#include "sound/sound_test_support.h"
#include "sound/stream_channel.h"

namespace sf = sound_fixtures;
using byte_fixtures::TempFolder;
using sf::Bytes;

namespace {

// A level group with everything at `all` and no mute.
std::vector<u8> group(u8 all = 100) {
  std::vector<u8> g(sound_level::kGroupSize, 0);
  for (int i : {sound_level::kMaster, sound_level::kMusic, sound_level::kVoiceA, sound_level::kVoiceB,
                sound_level::kEffects})
    g[static_cast<size_t>(i)] = all;
  for (int i = 0; i < 5; ++i) g[static_cast<size_t>(sound_level::kAmbient1 + i)] = all;
  return g;
}

TEST(AudioLevels, VolumeMappingTable) {
  struct Row {
    const char* name;
    u32 handle;
    int level;
    const char* voice;
    std::vector<std::pair<int, u8>> set;  // group bytes changed
    int expected;
  };
  const u32 bgm = 0x1C0000;
  const std::vector<Row> rows = {
      {"effect 80", 0x30000, 80, nullptr, {}, -1000},
      {"master 50 halves 80", 0x30000, 80, nullptr, {{sound_level::kMaster, 50}}, -3000},
      {"effect mute", 0x30000, 80, nullptr, {{sound_level::kEffectsMute, 1}}, -9999},
      {"master mute", 0x40000, 80, nullptr, {{sound_level::kMasterMute, 1}}, -9999},
      {"level 0", 0x30000, 0, nullptr, {}, -9999},
      {"level 1", 0x30000, 1, nullptr, {}, -4950},
      {"level 1 master 99 truncates to 0", 0x30000, 1, nullptr, {{sound_level::kMaster, 99}}, -9999},
      {"level 33 master 33", 0x30000, 33, nullptr, {{sound_level::kMaster, 33}}, -4500},
      {"level 100", 0x30000, 100, nullptr, {}, 0},
      {"level 120 (clamped by the manager)", 0x30000, 120, nullptr, {}, 1000},
      {"voice A muted", 0x10000, 100, "abcdefga", {{sound_level::kVoiceAMute, 1}}, -9999},
      {"voice B at 60", 0x10000, 60, "abcdefgb", {{sound_level::kVoiceB, 60}}, -2000},
      {"short name: no voice mute",
       0x10000,
       100,
       "abc",
       {{sound_level::kVoiceAMute, 1}, {sound_level::kVoiceBMute, 1}},
       0},
      {"test voice by name", 0x500000, 100, "abcdefgb", {{sound_level::kVoiceBMute, 1}}, -9999},
      {"music mute", bgm, 100, nullptr, {{sound_level::kMusicMute, 1}}, -9999},
      {"ambient 2 mute", 0x60000, 100, nullptr, {{sound_level::kAmbientMute1 + 1, 1}}, -9999},
      {"ambient 4 group (0x90000)", 0x90000, 100, nullptr, {{sound_level::kAmbientMute1 + 3, 1}}, -9999},
      {"ambient 5 group (0x100000)", 0x100000, 100, nullptr, {{sound_level::kAmbientMute1 + 4, 1}}, -9999},
      {"unknown handle: no mute", 0x200000, 100, nullptr, {{sound_level::kMusicMute, 1}}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<u8> g = group();
    for (auto [at, v] : r.set) g[static_cast<size_t>(at)] = v;
    const int mute = audio_levels::channel_mute(r.handle, r.voice, bgm, g.data());
    EXPECT_EQ(audio_levels::attenuation(r.level, mute, g.data()), r.expected);
  }
  std::vector<u8> g = group();
  g[sound_level::kAmbient1 + 3] = 40;
  EXPECT_EQ(audio_levels::ambient_level(0xA0000, g.data()), 40);
  EXPECT_EQ(audio_levels::ambient_level(0x30000, g.data()), 100);
}

TEST(AudioLevels, VoiceAllowedTable) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, u8>> set;
    bool allowed;
    int level;
  };
  const std::vector<Row> rows = {
      {"abcdefga", {{sound_level::kVoiceA, 0}}, false, 0},
      {"abcdefga", {{sound_level::kVoiceAMute, 1}}, false, 100},
      {"abcdefga", {{sound_level::kVoiceB, 0}}, true, 100},
      {"abcdefgb", {{sound_level::kVoiceB, 0}}, false, 0},
      {"abcdefgA", {{sound_level::kVoiceB, 70}}, true, 70},  // only a lower-case 'a' is group A
      {"w123456a", {{sound_level::kVoiceA, 0}}, true, 0},    // fixed names always play
      {"mx_lse_h", {{sound_level::kVoiceBMute, 1}}, true, 100},
      {"abc", {{sound_level::kVoiceA, 0}, {sound_level::kVoiceB, 0}}, true, 100},
      {"abcdefghi", {{sound_level::kVoiceA, 0}, {sound_level::kVoiceB, 0}}, true, 100},
  };
  for (const Row& r : rows) {
    std::vector<u8> g = group();
    for (auto [at, v] : r.set) g[static_cast<size_t>(at)] = v;
    EXPECT_EQ(audio_levels::voice_allowed(r.name, g.data()), r.allowed) << r.name;
    EXPECT_EQ(audio_levels::voice_level(r.name, g.data()), r.level) << r.name;
  }
}

// --- the application object on a folder of its own ----------------------------------------------

using Fake = sound_test::FakeClockAndTimers;

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = std::make_unique<Fake>(7000);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_.file("voice"));
    std::filesystem::create_directories(folder_.file("bgm"));
    std::filesystem::current_path(folder_.path());
    const std::vector<u8> g = group();
    std::memcpy(g_settings_block.levels(), g.data(), g.size());
    g_settings_block.set_bgm_disabled(0);
    std::memset(g_app.sound_names, 0, sizeof(g_app.sound_names));
    std::string base = folder_.engine("");
    if (base.back() != '\\') base += '\\';
    g_app.base_folder.assign(base.c_str());
    std::strcpy(g_app.voice_pack_name, "rusk_wave.pck");
    g_app.no_voice_pack = 0;
    g_app.bgm_handle = 0;
    g_app.second_music_handle = 0;
    g_app.pending_bgm_track = -1;
    g_app.pending_frequency = -1;
    g_game_state.bgm_track = 0;
  }
  void TearDown() override {
    g_app.sound_manager.release();
    g_app.bgm_handle = 0;
    g_app.base_folder.assign("");
    std::filesystem::current_path(old_cwd_);
    fake_.reset();
  }
  // The sound device on the offline output with the pack (when written) of voice/rusk_wave.pck.
  void start(const std::vector<std::pair<std::string, Bytes>>& pack_entries = {}) {
    if (!pack_entries.empty()) {
      ASSERT_TRUE(sound_test::write_pack(folder_.engine("voice\\rusk_wave.pck"), pack_entries));
    }
    g_app.sound_manager.release();
    g_app.sound_manager.set_output(plat::AudioOutput::kManual);
    g_app.open_voice_pack();
    ASSERT_EQ(g_app.sound_manager.is_initialised(), 1);
  }
  void put(const std::string& relative, const Bytes& bytes) {
    sf::write_file(folder_.file(relative).string(), bytes);
  }
  // Mixes and feeds the music for `ms` milliseconds in 60 ms steps, then lets the scene driver's
  // pending-track check run.
  void pump(u32 ms) {
    std::vector<std::int16_t> out(2 * 2646);
    for (u32 t = 0; t < ms; t += 60) {
      g_app.sound_manager.audio_device().render(out.data(), 2646);
      Fake::now += 60;
      g_app.feed_bgm();
      g_app.start_pending_bgm();
    }
  }
  int used_channels() const {
    int n = 0;
    for (int i = 0; i < g_app.sound_manager.channel_count(); ++i) n += g_app.sound_manager.channel(i) ? 1 : 0;
    return n;
  }
  bool music_playing() const {
    return g_app.sound_manager.is_playing(static_cast<u32>(g_app.bgm_handle)) == 1;
  }
  // The sample rate of the music stream tells the tracks apart (track n plays at 8000 + 1000 n).
  int music_track() const {
    SoundChannel* c = g_app.sound_manager.channel(static_cast<int>(static_cast<u32>(g_app.bgm_handle) >> 16));
    return c ? static_cast<int>(c->format().samples_per_sec - 8000) / 1000 : -1;
  }
  void put_tracks(std::initializer_list<int> tracks, double seconds = 6.0) {
    for (int t : tracks) {
      char name[16];
      std::snprintf(name, sizeof(name), "bgm/%02d.wav", t);
      const int rate = 8000 + 1000 * t;
      put(name, sf::make_wave(1, rate, 16, sf::tone_pcm(1, rate, 16, seconds, {200.0 + t})));
    }
  }

  std::unique_ptr<Fake> fake_;
  TempFolder folder_;
  std::filesystem::path old_cwd_;
};

Bytes voice_wave(int channels) {
  return sf::make_wave(channels, 22050, 16, sf::tone_pcm(channels, 22050, 16, 0.3));
}

TEST_F(FrontEnd, LookupOrderOfTheTries) {
  start({{"v1.eog", voice_wave(1)}});
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "v1", false), 1);  // the pack entry
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "V1", false), 1);  // without regard to case
  put("v2.eog", voice_wave(2));                                       // a loose file in the current folder
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "v2", false), 1);
  put("voice/v3.eog", voice_wave(1));
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "v3", false), 2);
  put("voice/v4.wav", voice_wave(1));
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "v4", false), 3);
  put("amb.wav", voice_wave(2));
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "amb", false), 0);
  EXPECT_EQ(g_app.load_sound(0x60000, "amb", true), 4);
  // Names that may not become paths are not found.
  put("voice/secret.wav", voice_wave(1));
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "..\\voice\\v4", false), 0);
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, std::string(300, 'x').c_str(), false), 0);

  // A voice playing, then one that is nowhere: the channel is emptied and the voice stops.
  g_app.play_voice("v1");
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kVoice), 1);
  EXPECT_STREQ(g_app.sound_names[0], "v1");
  g_app.play_voice("nowhere");
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kVoice), 0);
}

TEST_F(FrontEnd, WithoutAPackVoicesAreLooseWaveFiles) {
  start();
  EXPECT_EQ(g_app.no_voice_pack, 1);
  put("voice/v1.wav", voice_wave(1));
  EXPECT_EQ(g_app.load_sound(sound_handle::kVoice, "v1", false), 1);
  EXPECT_EQ(g_app.voice_exists("v1"), 1);
  EXPECT_EQ(g_app.voice_exists("v9"), 0);
}

TEST_F(FrontEnd, VoicesEffectsAndAmbientAtTheirLevels) {
  start({{"abcdefga.eog", voice_wave(1)}, {"abcdefgb.eog", voice_wave(1)}, {"se.eog", voice_wave(2)}});
  u8* lv = g_settings_block.levels();
  lv[sound_level::kVoiceA] = 50;
  lv[sound_level::kEffects] = 80;
  lv[sound_level::kAmbient1 + 2] = 60;
  g_app.play_voice("abcdefga");
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kVoice), 1);
  EXPECT_EQ(g_app.sound_manager.get_volume(sound_handle::kVoice), -2500);
  // A voice whose group is off is not played and leaves the playing one alone.
  lv[sound_level::kVoiceB] = 0;
  g_app.play_voice("abcdefgb");
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kVoice), 1);
  EXPECT_STREQ(g_app.sound_names[0], "abcdefga");
  g_app.stop_voice();
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kVoice), 0);
  EXPECT_STREQ(g_app.sound_names[0], "");

  g_app.play_se("se", 1);
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kEffectLoop), 1);
  EXPECT_EQ(g_app.sound_manager.get_volume(sound_handle::kEffectLoop), -1000);
  EXPECT_STREQ(g_app.sound_names[2], "se");
  g_app.stop_se_b();
  EXPECT_EQ(g_app.sound_manager.is_playing(sound_handle::kEffectLoop), 0);

  g_app.play_ambient("se", 0x70000);
  EXPECT_EQ(g_app.sound_manager.is_playing(0x70000), 1);
  EXPECT_EQ(g_app.sound_manager.get_volume(0x70000), -2000);
  EXPECT_STREQ(g_app.sound_names[2], "se");  // channel 7's slot is 2
  g_app.stop_channel(0x70000);
  EXPECT_EQ(g_app.sound_manager.is_playing(0x70000), 0);
  g_app.play_ambient("se", 0x110000);  // not an ambient channel
  EXPECT_EQ(g_app.sound_manager.channel(17), nullptr);

  // The script's pitch is spent on the next start (and stays inaudible).
  g_app.pending_frequency = 30000;
  g_app.play_se("se", 0);
  EXPECT_EQ(g_app.pending_frequency, -1);
}

TEST_F(FrontEnd, MusicStateMachine) {
  put_tracks({0, 3, 4, 5});
  start();
  // Nothing plays yet; a missing track changes nothing.
  g_app.play_bgm(9, 1);
  EXPECT_EQ(g_app.bgm_handle, 0);

  g_app.play_bgm(3, 1);
  ASSERT_TRUE(music_playing());
  EXPECT_EQ(g_game_state.bgm_track, 3);
  EXPECT_EQ(music_track(), 3);
  const u32 first = static_cast<u32>(g_app.bgm_handle);
  g_app.play_bgm(3, 1);  // already current: nothing
  EXPECT_EQ(static_cast<u32>(g_app.bgm_handle), first);
  g_app.play_bgm(9, 1);  // missing: the music goes on
  EXPECT_TRUE(music_playing());

  // A new track over playing music: pending, a 3 s fade, then the new one at the music level.
  g_settings_block.levels()[sound_level::kMusic] = 90;
  g_app.play_bgm(4, 1);
  EXPECT_EQ(g_app.pending_bgm_track, 4);
  EXPECT_EQ(g_game_state.bgm_track, 3);
  EXPECT_EQ(g_app.sound_manager.fade_state(first), StreamChannel::kFadeOut);
  pump(2880);
  EXPECT_EQ(music_track(), 3);
  EXPECT_TRUE(music_playing());
  pump(180);
  EXPECT_EQ(music_track(), 4);
  EXPECT_TRUE(music_playing());
  EXPECT_EQ(g_game_state.bgm_track, 4);
  EXPECT_EQ(g_app.pending_bgm_track, -1);
  EXPECT_EQ(g_app.sound_manager.get_volume(static_cast<u32>(g_app.bgm_handle)), -500);
  EXPECT_EQ(used_channels(), 1);

  // The music room: a 1 s fade first, then the new track; the 3 s fade is not asked for again.
  g_app.fade_out_bgm(1);
  g_app.play_bgm(5, 1);
  pump(1020);
  EXPECT_EQ(music_track(), 5);

  // Track 0 (the silent track, whose file is there) stops the music; so does it with the music
  // switched off, which starts nothing.
  g_app.play_bgm(0, 1);
  EXPECT_FALSE(music_playing());
  EXPECT_EQ(g_game_state.bgm_track, 0);
  g_settings_block.set_bgm_disabled(1);
  g_app.play_bgm(4, 1);
  EXPECT_FALSE(music_playing());
  g_settings_block.set_bgm_disabled(0);

  // A pending track whose file went missing is dropped.
  g_app.play_bgm(3, 1);
  g_app.play_bgm(4, 1);
  std::filesystem::remove(folder_.file("bgm/04.wav"));
  pump(3300);
  EXPECT_FALSE(music_playing());
  EXPECT_EQ(g_app.pending_bgm_track, -1);
}

TEST_F(FrontEnd, OnceTrackOverPlayingMusicStartsOnceAfterTheFade) {
  put_tracks({3});
  put_tracks({5}, 1.0);
  start();
  g_app.play_bgm(3, 1);
  g_app.play_bgm(5, 0);
  EXPECT_EQ(g_app.pending_bgm_track, 5);
  EXPECT_EQ(g_app.pending_bgm_loop, 0);
  pump(3100);
  EXPECT_EQ(music_track(), 5);
  EXPECT_TRUE(music_playing());
  pump(6000);
  EXPECT_FALSE(music_playing());  // played once and ended
}

TEST_F(FrontEnd, ManyTrackChangesKeepOneMusicChannel) {
  // Untagged Ogg tracks have a length of 0, which once kept their channels for ever.
  for (int t = 1; t <= 5; ++t) {
    char name[16];
    std::snprintf(name, sizeof(name), "bgm/%02d.eog", t);
    put(name, sf::encode_vorbis(sf::tone_pcm(1, 8000 + 1000 * t, 16, 1.0), 1, 8000 + 1000 * t, 0.0f));
  }
  start();
  for (int i = 0; i < 100; ++i) {
    g_app.stop_bgm();
    g_app.play_bgm(1 + i % 5, 1);
    ASSERT_TRUE(music_playing()) << i;
  }
  EXPECT_EQ(g_app.sound_manager.length_ms(static_cast<u32>(g_app.bgm_handle)), 0);
  EXPECT_EQ(used_channels(), 1);
  EXPECT_EQ(g_app.sound_manager.channel(80), nullptr);
}

TEST_F(FrontEnd, SilentTrackKeepsItsStreamAtMinusTenThousand) {
  put("bgm/00.wav", sf::make_wave(2, 44100, 16, Bytes(176400 * 6, 0)));
  start();
  g_app.start_silent_bgm();
  const u32 silent = static_cast<u32>(g_app.second_music_handle);
  EXPECT_EQ(silent >> 16, 27u);
  EXPECT_EQ(g_app.sound_manager.is_playing(silent), 1);
  EXPECT_EQ(g_app.sound_manager.get_volume(silent), -10000);
  // The logo screen asks again: the test is on the music handle, so a second stream starts.
  g_app.start_silent_bgm();
  EXPECT_EQ(static_cast<u32>(g_app.second_music_handle) >> 16, 28u);
  pump(5000);  // never fed: both keep running
  EXPECT_EQ(g_app.sound_manager.is_playing(silent), 1);
  g_app.stop_second_music();
  EXPECT_EQ(g_app.sound_manager.is_playing(static_cast<u32>(g_app.second_music_handle)), 0);
}

}  // namespace

namespace {

Operands ops_of(std::initializer_list<u32> values) {
  Operands ops;
  for (u32 v : values) ops.op[ops.count++].value = v;
  return ops;
}

TEST_F(FrontEnd, ScriptSoundInstructions) {
  put_tracks({3});
  start();
  // MusicPlay loops the track; MusicStopFade fades over whole seconds, at least one.
  ASSERT_TRUE(perform_sound_command(static_cast<u8>(Op::kMusicPlay), ops_of({3})));
  EXPECT_TRUE(music_playing());
  EXPECT_EQ(g_game_state.bgm_track, 3);
  ASSERT_TRUE(perform_sound_command(static_cast<u8>(Op::kMusicStopFade), ops_of({700})));
  pump(960);
  EXPECT_TRUE(music_playing());
  pump(120);
  EXPECT_FALSE(music_playing()) << "a fade of less than a second lasts one second";
  // The pitch presets and the plain pitch.
  struct Row {
    Op op;
    u32 value;
    int pending;
  } rows[] = {{Op::kSoundEffectPitchDefault, 0, 30000},
              {Op::kSoundEffectPitchDefault, 4, 100000},
              {Op::kSoundEffectPitchDefault, 5, -1},
              {Op::kSoundEffectPitch, 22050, 22050}};
  for (const Row& r : rows) {
    ASSERT_TRUE(perform_sound_command(static_cast<u8>(r.op), ops_of({r.value})));
    EXPECT_EQ(g_app.pending_frequency, r.pending) << r.value;
  }
  // An ambient channel outside 1..12 changes nothing; the stop of all clears every name.
  std::strcpy(g_game_state.ambient_names[0], "amb");
  ASSERT_TRUE(perform_sound_command(static_cast<u8>(Op::kSoundEffectPlayLoopStopABCD), ops_of({13})));
  EXPECT_STREQ(g_game_state.ambient_names[0], "amb");
  ASSERT_TRUE(perform_sound_command(static_cast<u8>(Op::kSoundEffectPlayLoopStopABCDALL), ops_of({})));
  EXPECT_STREQ(g_game_state.ambient_names[0], "");
  EXPECT_FALSE(perform_sound_command(static_cast<u8>(Op::kPlayCutMovie), ops_of({})));
}

}  // namespace
