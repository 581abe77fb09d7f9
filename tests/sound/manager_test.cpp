// The sound manager and its static channels on a manual (offline) output: handles and the channel
// table, guards and clamps, the copies, name lookup through the voice pack and loose files, and
// what the mixer really plays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_fixtures.h"
#include "core/pack_archive.h"
#include "sound/sound_manager.h"
#include "sound_fixtures.h"
#include "sound_test_support.h"

namespace sf = sound_fixtures;
using byte_fixtures::TempFolder;
using sf::Bytes;

namespace {

// The device is opened at this rate and most test waves use it too, so one second of sound is
// 44100 output frames in the counts below.
constexpr int kRate = 44100;

// A started manager with a temporary folder for its files. The folder is declared before the
// manager, so it is destroyed after it and the files outlive the manager that loaded them.
struct Rig {
  TempFolder folder;
  SoundManager manager;
  std::string pack;

  // A voice pack with the given entries (empty: no pack path at all).
  explicit Rig(const std::vector<std::pair<std::string, Bytes>>& entries = {}) {
    // The pack has to be on disk before init, which is given its path. With no entries init gets a
    // null path, and names can then be found as loose files alone.
    if (!entries.empty()) {
      pack = folder.engine("rusk_wave.pck");
      EXPECT_TRUE(sound_test::write_pack(pack, entries));
    }
    // The manual output is chosen before init, so time passes for the sounds when render() is
    // called and not by a real clock. Play states and cursors therefore stay put between two
    // renders.
    manager.set_output(plat::AudioOutput::kManual);
    // The third argument asks for 3D, the fourth is the size of the channel table (valid channels
    // are 0 to 99), and the last three are output channels, rate and bits.
    EXPECT_EQ(manager.init(1, pack.empty() ? nullptr : pack.c_str(), 0, 100, 2, 2, kRate, 16), 0);
  }
  // The bytes are written through the folder's own path, while the name handed back is the
  // engine's form of it, which is what the manager is given.
  std::string file(const std::string& name, const Bytes& bytes) {
    sf::write_file(folder.file(name).string(), bytes);
    return folder.engine(name);
  }
  // Mixes `frames` output frames and answers them.
  std::vector<std::int16_t> render(std::uint32_t frames) {
    // The output is stereo, so each frame takes two samples: 100 frames need 200 values.
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
    EXPECT_EQ(manager.audio_device().render(out.data(), frames), plat::AudioResult::kOk);
    return out;
  }
};

// Two channels of 16 bits make 4 bytes a frame, or 176400 bytes for each second.
Bytes stereo_tone(double seconds) { return sf::tone_pcm(2, kRate, 16, seconds); }

TEST(SoundManagerTable, HandlesAndCreateBuffer) {
  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.1)));
  const std::string no_data =
      rig.file("nodata.wav", sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, kRate, 16))}));
  int ch = -1, copy = -1;
  // A handle keeps the channel in its high 16 bits and the copy in its low 16: 0x500000 is 0x50 <<
  // 16, so channel 80, copy 0.
  SoundManager::split_handle(0x500000, &ch, &copy);
  EXPECT_EQ(ch, 80);
  EXPECT_EQ(copy, 0);
  SoundManager::split_handle(0x1B0003, &ch, &copy);
  EXPECT_EQ(ch, 27);
  EXPECT_EQ(copy, 3);

  EXPECT_EQ(rig.manager.new_channel(good.c_str(), 1), 27);
  // Channel 27 is 0x1B, and its first prepared copy is 0, which gives 0x1B0000.
  EXPECT_EQ(rig.manager.create_buffer(27), 0x1B0000u);
  EXPECT_EQ(rig.manager.new_channel(no_data.c_str(), 1), 28);  // the channel exists, without a sound
  // Here the channel is valid but has no sound, so the copy part reads 0xFFFF (-1 in 16 bits).
  // That differs from the plain 0 answered for a channel that does not exist.
  EXPECT_EQ(rig.manager.create_buffer(28), 0x1CFFFFu);
  EXPECT_EQ(rig.manager.create_buffer(-1), 0u);
  EXPECT_EQ(rig.manager.create_buffer(29), 0u);   // empty entry
  EXPECT_EQ(rig.manager.create_buffer(100), 0u);  // past the table
  // A channel takes 1 to 10 copies. The counts just outside that range are refused before a
  // channel is taken.
  for (int bad : {0, 11, -3}) EXPECT_EQ(rig.manager.new_channel(good.c_str(), bad), -1) << bad;
}

TEST(SoundManagerTable, FirstFreeChannelSkipsTheTestVoice) {
  Rig rig;
  const std::string good =
      rig.file("good.wav", sf::make_wave(1, 22050, 16, sf::tone_pcm(1, 22050, 16, 0.05)));
  EXPECT_EQ(rig.manager.first_free_channel(), 27);
  std::vector<int> got;
  // Channels 27 to 99 are 73 entries, and 80 is left out, so exactly 72 calls fill the table. The
  // next request has to answer -1.
  for (int i = 0; i < 72; ++i) got.push_back(rig.manager.new_channel(good.c_str(), 1));
  EXPECT_EQ(got.front(), 27);
  EXPECT_EQ(got.back(), 99);
  EXPECT_EQ(std::count(got.begin(), got.end(), 80), 0);
  EXPECT_EQ(rig.manager.channel(80), nullptr);
  EXPECT_EQ(rig.manager.first_free_channel(), -1);
  EXPECT_EQ(rig.manager.new_channel(good.c_str(), 1), -1);
  // The handle is built by hand as channel 27, copy 0. Deleting empties the entry, and the search
  // from the bottom finds it again while the others stay taken.
  rig.manager.delete_channel(27u << 16);
  EXPECT_EQ(rig.manager.channel(27), nullptr);
  EXPECT_EQ(rig.manager.first_free_channel(), 27);
  // Channels below 27 are never handed out, even when free.
  EXPECT_EQ(rig.manager.load(0x10000, good.c_str()), 1);
  // Channel 1 was filled by a direct load through its handle, which may use the low channels.
  // Freeing it must not draw the search below 27.
  rig.manager.delete_channel(0x10000);
  EXPECT_EQ(rig.manager.first_free_channel(), 27);
}

TEST(SoundManagerTable, ClampsAndNeutralAnswers) {
  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.2)));
  // load answers 1 for success and 0 for failure, unlike init, where 0 is success. The voice
  // handle belongs to channel 1, which the next line relies on.
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, good.c_str()), 1);
  // Pan is read back from the buffer itself, so the checks see the value that reached the mixer's
  // side.
  plat::SoundBuffer* b = rig.manager.channel(1)->copy_buffer(0);
  ASSERT_NE(b, nullptr);
  struct Row {
    int set;
    int expect;
  };
  // Volume runs from -10000 (silent) to 0 (full). 500 is cut to 0 and -20000 to -10000, while
  // -2500 passes unchanged.
  for (Row r : {Row{500, 0}, Row{-20000, -10000}, Row{-2500, -2500}}) {
    rig.manager.set_volume(sound_handle::kVoice, r.set);
    EXPECT_EQ(rig.manager.get_volume(sound_handle::kVoice), r.expect) << r.set;
  }
  // Pan runs from -10000 (left) to 10000 (right), with 0 in the middle, so unlike volume it keeps
  // positive values.
  for (Row r : {Row{20000, 10000}, Row{-20000, -10000}, Row{300, 300}}) {
    rig.manager.set_pan(sound_handle::kVoice, r.set);
    i32 pan = 0;
    b->get_pan(&pan);
    EXPECT_EQ(pan, r.expect) << r.set;
  }
  // The pan stands at 300 from the last row, so reading -10000 afterwards shows that this call
  // moved it.
  rig.manager.pan_left(sound_handle::kVoice);
  i32 pan = 0;
  b->get_pan(&pan);
  EXPECT_EQ(pan, -10000);
  // Pitch stays the sound's own: the buffers have no frequency control.
  rig.manager.apply_frequency(sound_handle::kVoice, 50);
  // Neither pitch call returns a result to check, so the buffer is asked directly below, and it
  // must refuse the control.
  rig.manager.set_frequency(sound_handle::kVoice, 30000);
  EXPECT_EQ(b->set_frequency(30000), plat::AudioResult::kControlUnavailable);
  // No effects, no 3D.
  EXPECT_EQ(rig.manager.effect_echo(sound_handle::kVoice, nullptr), 0);
  EXPECT_EQ(rig.manager.effect_reverb(sound_handle::kVoice, nullptr, 1), 0);
  EXPECT_EQ(rig.manager.init_listener(), 0);

  // Empty and out-of-table handles: neutral answers, nothing made.
  for (SoundHandle h : {0x20000u, 0x640000u, 0xFFFF0000u}) {
    // The three handles are channel 2, inside the table but empty; channel 100, the first past its
    // end; and 0xFFFF in the channel part, far outside it.
    SCOPED_TRACE(h);
    // The neutral volume is silence. An answer of 0 would mean full volume.
    EXPECT_EQ(rig.manager.get_volume(h), -10000);
    EXPECT_EQ(rig.manager.is_playing(h), 0);
    EXPECT_EQ(rig.manager.length_ms(h), 0);
    EXPECT_EQ(rig.manager.data_size(h), 0u);
    EXPECT_EQ(rig.manager.sample_value(h, 0), 0.0);
    // These calls return nothing to compare. They must simply come back, and the check after the
    // loop shows that channel 2 was not created along the way.
    rig.manager.play(h);
    rig.manager.set_volume(h, -100);
    rig.manager.fade_out(h, 1);
    rig.manager.stream_tick(h);
    rig.manager.delete_channel(h);
  }
  // load can create a channel in an empty entry, but 0x640000 is channel 100 of a table of 100, so
  // it must fail.
  EXPECT_EQ(rig.manager.load(0x640000, good.c_str()), 0);
  EXPECT_EQ(rig.manager.channel(2), nullptr);
}

TEST(SoundManagerState, SecondInitChangesNothing) {
  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.1)));
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, good.c_str()), 1);
  // The arguments differ from the first call, and 3D is even asked for, which fails a first init.
  // The answer is still 0 because a running manager leaves them unread.
  EXPECT_EQ(rig.manager.init(2, "elsewhere.pck", 1, 10, 2, 2, 22050, 16), 0);
  EXPECT_EQ(rig.manager.channel_count(), 100);
  EXPECT_NE(rig.manager.channel(1), nullptr);
  EXPECT_EQ(rig.manager.audio_device().rate(), static_cast<u32>(kRate));
  // The rig was made without a pack, so the path must still be empty and not the new name.
  EXPECT_STREQ(rig.manager.pack_path().c_str(), "");
}

TEST(SoundManagerState, DisabledOrUninitialisedDoesNothing) {
  // This manager never had init called, so there is neither a device nor a channel table behind
  // the calls.
  SoundManager fresh;
  EXPECT_EQ(fresh.load(sound_handle::kVoice, "anything.wav"), 1);  // answers success, loads nothing
  fresh.play(sound_handle::kVoice);
  fresh.stop(sound_handle::kVoice);
  EXPECT_EQ(fresh.is_playing(sound_handle::kVoice), 0);
  EXPECT_EQ(fresh.new_channel("x.wav", 1), -1);
  EXPECT_EQ(fresh.create_buffer(1), 0u);

  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.5)));
  ASSERT_EQ(rig.manager.load(sound_handle::kEffectOnce, good.c_str()), 1);
  rig.manager.play(sound_handle::kEffectOnce);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectOnce), 1);
  rig.manager.set_disabled(1);  // stops everything
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectOnce), 0);
  rig.manager.play(sound_handle::kEffectOnce);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectOnce), 0);
  // While disabled, load reports success without looking for the file. It also leaves the present
  // sound alone, which the play after enabling depends on.
  EXPECT_EQ(rig.manager.load(sound_handle::kEffectOnce, "missing.wav"), 1);
  rig.manager.set_disabled(0);
  // The sound starts without a new load. Disabling stops the playback but keeps the channel and
  // its buffers.
  rig.manager.play(sound_handle::kEffectOnce);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectOnce), 1);
}

TEST(SoundChannelCopies, RotateOverTheTable) {
  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.1)));
  const int ch = rig.manager.new_channel(good.c_str(), 3);
  ASSERT_EQ(ch, 27);
  std::vector<SoundHandle> handles;
  // Four calls over three copies give 0, 1, 2 and then 0 again. The rotation now stands at copy 1,
  // so the later create_buffer must answer that one.
  for (int i = 0; i < 4; ++i) handles.push_back(rig.manager.create_buffer(ch));
  EXPECT_EQ(handles, (std::vector<SoundHandle>{0x1B0000, 0x1B0001, 0x1B0002, 0x1B0000}));
  // Each prepare rewinds and restores full volume.
  rig.manager.set_volume(0x1B0001, -3000);
  rig.manager.play(0x1B0001);
  // The manual output has to mix some frames before the cursor leaves 0, or the rewind below would
  // prove nothing.
  rig.render(1000);
  u32 cursor = 0;
  rig.manager.channel(ch)->copy_buffer(1)->get_position(&cursor, nullptr);
  EXPECT_GT(cursor, 0u);
  EXPECT_EQ(rig.manager.create_buffer(ch), 0x1B0001u);
  rig.manager.channel(ch)->copy_buffer(1)->get_position(&cursor, nullptr);
  EXPECT_EQ(cursor, 0u);
  // The copy was at -3000, so 0 here comes from being prepared again.
  EXPECT_EQ(rig.manager.get_volume(0x1B0001), 0);
  // A copy index past the table is no copy.
  EXPECT_EQ(rig.manager.get_volume(0x1B0005), -10000);

  // The most copies a channel holds: ten, then the first again; all ten play at once.
  const int full = rig.manager.new_channel(good.c_str(), 10);
  ASSERT_EQ(full, 28);
  // The eleventh turn (i is 10) wraps to copy 0, which is prepared and started a second time.
  for (u32 i = 0; i < 11; ++i) {
    const SoundHandle h = rig.manager.create_buffer(full);
    EXPECT_EQ(h, 0x1C0000u | (i % 10)) << i;
    rig.manager.play(h);
  }
  // Nothing is rendered after the plays, so the 0.1 second sounds cannot run out before this
  // check.
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(rig.manager.is_playing(0x1C0000u | i), 1) << i;
}

TEST(SoundChannelCopies, LoadWithTooManyCopiesKeepsTheOldSound) {
  Rig rig;
  const std::string a = rig.file("a.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.1)));
  // The second sound differs in channels, rate and length, so its data size could not be mistaken
  // for that of the first.
  const std::string b = rig.file("b.wav", sf::make_wave(1, 22050, 16, sf::tone_pcm(1, 22050, 16, 0.3)));
  const int ch = rig.manager.new_channel(a.c_str(), 2);
  SoundChannel* c = rig.manager.channel(ch);
  const u32 size = c->data_size();
  // Eleven is one over the limit. The refusal must come before the old sound is released, unlike a
  // load that fails on its file, which leaves the channel silent.
  c->load(b.c_str(), 11);
  EXPECT_EQ(c->data_size(), size);
  EXPECT_EQ(c->copy_count(), 2);
  // The answers 0 and 1 show that both old copies still work and that the refused load did not
  // disturb the rotation.
  EXPECT_EQ(c->create_buffer(&rig.manager.audio_device()), 0);
  EXPECT_EQ(c->create_buffer(&rig.manager.audio_device()), 1);
}

TEST(SoundChannelControls, FadeOutStopsAndShiftVolumeClamps) {
  Rig rig;
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(1.0)));
  ASSERT_EQ(rig.manager.load(sound_handle::kEffectLoop, good.c_str()), 1);
  rig.manager.play_loop(sound_handle::kEffectLoop, 0);
  // 4410 frames are a tenth of the one second sound, so the cursor is well away from 0 when the
  // fade begins.
  rig.render(4410);
  rig.manager.fade_out(sound_handle::kEffectLoop, 3);
  // No render lies between the fade and this check, so fade_out must have finished and stopped the
  // sound before returning.
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectLoop), 0);
  // Starting at 1 makes the check fail if get_position leaves the variable unwritten.
  u32 cursor = 1;
  rig.manager.channel(4)->copy_buffer(0)->get_position(&cursor, nullptr);
  EXPECT_EQ(cursor, 0u);
  rig.manager.set_volume(sound_handle::kEffectLoop, -9800);
  // -9800 less 500 would be -10300, which is cut to -10000. The next shift would reach 10000 and
  // is cut to 0.
  rig.manager.shift_volume(sound_handle::kEffectLoop, -500);
  EXPECT_EQ(rig.manager.get_volume(sound_handle::kEffectLoop), -10000);
  rig.manager.shift_volume(sound_handle::kEffectLoop, 20000);
  EXPECT_EQ(rig.manager.get_volume(sound_handle::kEffectLoop), 0);
}

TEST(SoundChannelPlayback, OneShotEndsLoopKeepsGoing) {
  Rig rig;
  const std::string once = rig.file("once.wav", sf::make_wave(1, 22050, 16, sf::tone_pcm(1, 22050, 16, 1.0)));
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, once.c_str()), 1);
  ASSERT_EQ(rig.manager.load(sound_handle::kEffectLoop, once.c_str()), 1);
  EXPECT_EQ(rig.manager.length_ms(sound_handle::kVoice), 1000);
  rig.manager.play(sound_handle::kVoice);
  rig.manager.play_loop(sound_handle::kEffectLoop, 0);
  // The sound lasts 44100 output frames once converted to the device rate. 43588 frames end 512
  // before that, and the next 1024 end 512 after it, leaving room around the exact end.
  rig.render(kRate - 512);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kVoice), 1);
  rig.render(1024);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kVoice), 0);
  // About three seconds have now been mixed from a one second sound, so the loop must have wrapped
  // more than once.
  rig.render(2 * kRate);
  EXPECT_EQ(rig.manager.is_playing(sound_handle::kEffectLoop), 1);
}

// A sound at the output's format and full volume reaches the mix sample for sample.
TEST(SoundChannelPlayback, MixerPlaysTheDecodedSamples) {
  Rig rig;
  const Bytes pcm = stereo_tone(0.25);
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, pcm));
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, good.c_str()), 1);
  rig.manager.play(sound_handle::kVoice);
  const auto frames = static_cast<std::uint32_t>(pcm.size() / 4);
  // The 100 extra frames show that silence follows the last sample, with no repeat or leftover
  // data.
  const std::vector<std::int16_t> out = rig.render(frames + 100);
  for (std::uint32_t i = 0; i < 2 * frames; ++i) {
    // The wave bytes are little-endian, so the low byte comes first. The cast restores the sign.
    const auto want = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    ASSERT_EQ(out[i], want) << i;
  }
  for (std::size_t i = 2 * frames; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(SoundChannelLoad, LengthAndFailedLoads) {
  Rig rig;
  Bytes pcm = stereo_tone(1.5);
  // 66150 frames of 4 bytes make 264600 bytes, exactly 1500 ms at 176400 bytes a second.
  ASSERT_EQ(pcm.size(), 264600u);
  const std::string exact = rig.file("exact.wav", sf::make_wave(2, kRate, 16, pcm));
  // One byte less is just under 1500 ms, and the length is rounded down to 1499.
  pcm.pop_back();
  const std::string short_one = rig.file("short.wav", sf::make_wave(2, kRate, 16, pcm));
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, exact.c_str()), 1);
  EXPECT_EQ(rig.manager.length_ms(sound_handle::kVoice), 1500);
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, short_one.c_str()), 1);
  EXPECT_EQ(rig.manager.length_ms(sound_handle::kVoice), 1499);

  // A WAVE without samples, a six-channel sound no buffer takes and a missing name all fail,
  // and each failed load leaves the channel silent (the previous sound is gone).
  const std::string no_data =
      rig.file("nodata.wav", sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, kRate, 16))}));
  const std::string six = rig.file("six.wav", sf::make_wave(6, kRate, 16, sf::tone_pcm(6, kRate, 16, 0.1)));
  for (const std::string& name : {no_data, six, rig.folder.engine("missing.wav")}) {
    SCOPED_TRACE(name);
    // A good sound is loaded again in each round, so the silence afterwards is the work of the
    // failed load and not left from the round before.
    ASSERT_EQ(rig.manager.load(sound_handle::kVoice, exact.c_str()), 1);
    EXPECT_EQ(rig.manager.load(sound_handle::kVoice, name.c_str()), 0);
    EXPECT_EQ(rig.manager.get_volume(sound_handle::kVoice), -10000);
    // The six-channel file is exempt: its samples can be read although no buffer accepts the
    // format, so no size is demanded for it.
    EXPECT_EQ(rig.manager.data_size(sound_handle::kVoice) == 0 || name == six, true);
  }
}

// Names are tried as voice-pack entries first (without regard to case), then as files.
TEST(SoundLookup, PackEntryFirstThenLooseFile) {
  // The entries are mono at 22050 Hz and the loose file is stereo at 44100 Hz, so the channel
  // count alone tells which source a load used.
  const Bytes pack_pcm = sf::tone_pcm(1, 22050, 16, 0.2, {300});
  const Bytes loose_pcm = sf::tone_pcm(2, kRate, 16, 0.1, {900});
  const Bytes ogg = sf::encode_vorbis(pack_pcm, 1, 22050);
  // The expected size comes from an independent decode and also goes into the tag, so the tag and
  // the real sample data agree.
  const sf::Reference ref = sf::reference_decode(ogg);
  Rig rig({{"v1.eog", sf::tag_qbv(ogg, static_cast<std::uint32_t>(ref.pcm.size()))},
           {"Amb.wav", sf::make_wave(1, 22050, 16, pack_pcm)}});
  ASSERT_TRUE(rig.manager.voice_pack.count() == 2);

  struct Row {
    const char* name;
    int loaded;
    u32 size;
    u16 channels;
  } rows[] = {
      {"v1.eog", 1, static_cast<u32>(ref.pcm.size()), 1},
      {"V1.EOG", 1, static_cast<u32>(ref.pcm.size()), 1},
      {"amb.WAV", 1, static_cast<u32>(pack_pcm.size()), 1},
      {"nothing.eog", 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(rig.manager.load(sound_handle::kVoice, r.name), r.loaded);
    EXPECT_EQ(rig.manager.data_size(sound_handle::kVoice), r.size);
    // After a failed load there is no sound whose format could be compared.
    if (r.loaded) {
      EXPECT_EQ(rig.manager.channel(1)->format().channels, r.channels);
    }
  }
  // A loose file of the same name as an entry loses to the entry; a loose file alone is found.
  const std::string loose = rig.file("v1.eog", sf::make_wave(2, kRate, 16, loose_pcm));
  // The bare name matches the entry and gives mono. The full path below matches no entry, so the
  // file is opened, and its WAVE data loads in spite of the .eog name.
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, "v1.eog"), 1);
  EXPECT_EQ(rig.manager.channel(1)->format().channels, 1);
  ASSERT_EQ(rig.manager.load(sound_handle::kVoice, loose.c_str()), 1);
  EXPECT_EQ(rig.manager.channel(1)->format().channels, 2);
  EXPECT_EQ(rig.manager.data_size(sound_handle::kVoice), static_cast<u32>(loose_pcm.size()));
}

TEST(SoundLookup, UnreadablePackFallsBackToFiles) {
  // The rig serves for its folder here. A second manager is needed because the rig's own is
  // already initialised and would ignore another init.
  Rig rig;
  const std::string bad = rig.file("broken.pck", Bytes{1, 0, 0, 0, 9});
  SoundManager m;
  m.set_output(plat::AudioOutput::kManual);
  // A pack that cannot be read does not fail init. It leaves the voice pack with no entries, and
  // names go on to the files.
  ASSERT_EQ(m.init(1, bad.c_str(), 0, 100, 2, 2, kRate, 16), 0);
  EXPECT_EQ(m.voice_pack.count(), 0);
  const std::string good = rig.file("good.wav", sf::make_wave(2, kRate, 16, stereo_tone(0.1)));
  EXPECT_EQ(m.load(sound_handle::kVoice, good.c_str()), 1);
}

}  // namespace

namespace {

// The mixer offers no 3D processing: asking for it fails init (after its box), and the manager
// stays uninitialised, its gated operations doing nothing; a bad output format fails the same way.
TEST(SoundManagerState, ThreeDAndBadFormatsFailInit) {
  SoundManager three_d;
  three_d.set_output(plat::AudioOutput::kManual);
  EXPECT_EQ(three_d.init(1, nullptr, 1, 100, 2, 2, kRate, 16), sound_result::kFail);
  EXPECT_EQ(three_d.is_initialised(), 0);
  EXPECT_EQ(three_d.new_channel("x.wav", 1), -1);
  SoundManager mono;
  mono.set_output(plat::AudioOutput::kManual);
  // The sixth argument asks for one output channel instead of two, and everything else is as in
  // the rig.
  EXPECT_EQ(mono.init(1, nullptr, 0, 100, 2, 1, kRate, 16), sound_result::kFail);
  EXPECT_EQ(mono.is_initialised(), 0);
  SoundManager no_table;
  no_table.set_output(plat::AudioOutput::kManual);
  // A table of zero channels is refused. The same object is then used again, so this failure must
  // leave nothing behind that blocks a second init.
  EXPECT_EQ(no_table.init(1, nullptr, 0, 0, 2, 2, kRate, 16), sound_result::kFail);
  // A later init with good arguments succeeds.
  EXPECT_EQ(no_table.init(1, nullptr, 0, 100, 2, 2, kRate, 16), sound_result::kOk);
  EXPECT_EQ(no_table.is_initialised(), 1);
}

}  // namespace
