// The streaming channel on the offline mixer: the test advances time by pulling the mix in 60 ms
// steps and feeds the stream after each, as the music timer's message would; every byte the mixer
// takes from the ring is recorded and compared with the decoded file. The clock and the timers are
// the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/byte_fixtures.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_manager.h"
#include "sound/stream_channel.h"
#include "sound_fixtures.h"
#include "sound_test_support.h"

namespace sf = sound_fixtures;
using byte_fixtures::TempFolder;
using sf::Bytes;

namespace {

using Fake = sound_test::FakeClockAndTimers;

struct StreamRig {
  Fake services{5000};
  TempFolder folder;
  SoundManager manager;
  SoundHandle handle = 0;
  Bytes consumed;

  StreamRig() {
    manager.set_output(plat::AudioOutput::kManual);
    EXPECT_EQ(manager.init(1, nullptr, 0, 100, 2, 2, 44100, 16), 0);
  }
  std::string file(const std::string& name, const Bytes& bytes) {
    sf::write_file(folder.file(name).string(), bytes);
    return folder.engine(name);
  }
  StreamChannel* open(const std::string& path) {
    const int ch = manager.new_stream(path.c_str());
    EXPECT_GE(ch, 27);
    handle = manager.create_buffer(ch);
    auto* s = static_cast<StreamChannel*>(manager.channel(ch));
    if (s && s->copy_buffer(0)) s->copy_buffer(0)->record_consumed(true);
    return s;
  }
  StreamChannel* stream() const {
    return static_cast<StreamChannel*>(manager.channel(static_cast<int>(handle >> 16)));
  }
  void collect() {
    plat::SoundBuffer* ring = stream() ? stream()->copy_buffer(0) : nullptr;
    if (!ring) return;
    u32 n = 0;
    auto bytes = ring->take_consumed(&n);
    consumed.insert(consumed.end(), bytes.get(), bytes.get() + n);
  }
  // Mixes `ms` milliseconds in 60 ms steps, feeding after each unless `feed` is false.
  void pump(u32 ms, bool feed = true) {
    std::vector<std::int16_t> out(2 * 2646);
    for (u32 t = 0; t < ms; t += 60) {
      manager.audio_device().render(out.data(), 2646);
      Fake::now += 60;
      collect();
      if (feed) manager.stream_tick(handle);
    }
  }
};

// The index of the first byte of `got` that differs from `lap` repeated without a gap, or -1.
long first_difference_from_laps(const Bytes& got, const Bytes& lap) {
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != lap[i % lap.size()]) return static_cast<long>(i);
  return -1;
}

bool all_zero(const Bytes& b, std::size_t from) {
  for (std::size_t i = from; i < b.size(); ++i)
    if (b[i] != 0) return false;
  return true;
}

// The index of the first differing byte, or -1.
long first_difference(const Bytes& got, const Bytes& want) {
  const std::size_t n = std::min(got.size(), want.size());
  for (std::size_t i = 0; i < n; ++i)
    if (got[i] != want[i]) return static_cast<long>(i);
  return got.size() < want.size() ? static_cast<long>(n) : -1;
}

TEST(StreamGeometry, SegmentsAreWholeFramesAndTheRingSixteenOfThem) {
  struct Row {
    u32 rate, channels, bits, segment;
  } rows[] = {
      {44100, 2, 16, 44100}, {22050, 1, 16, 11024}, {11025, 1, 8, 2756}, {22050, 1, 8, 5512},
      {11025, 1, 16, 5512},  {48000, 2, 16, 48000}, {8000, 1, 8, 2000},
  };
  for (const Row& r : rows) {
    const u32 align = r.channels * r.bits / 8;
    const u32 seg = StreamChannel::segment_for(align * r.rate, align);
    EXPECT_EQ(seg, r.segment) << r.rate << "/" << r.channels << "/" << r.bits;
    EXPECT_EQ(seg % align, 0u);
  }
  EXPECT_EQ(StreamChannel::segment_for(0, 4), 0u);
}

TEST(StreamWave, OncePlaysTheDataThenSilenceThenStopsAndRewinds) {
  StreamRig rig;
  const Bytes pcm = sf::tone_pcm(2, 44100, 16, 5.0, {440, 660});
  // A LIST chunk behind the data must not be played.
  const Bytes file = sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 44100, 16)),
                                    sf::chunk("data", pcm), sf::chunk("LIST", Bytes(3000, 0x7F))});
  StreamChannel* s = rig.open(rig.file("once.wav", file));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ring_bytes(), 705600u);
  EXPECT_EQ(s->segment_bytes(), 44100u);
  EXPECT_EQ(rig.manager.length_ms(rig.handle), 5000);
  rig.manager.play(rig.handle);
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
  EXPECT_EQ(Fake::running, 1);
  EXPECT_EQ(Fake::last_period, 60u);
  rig.pump(1000);
  rig.pump(2000, false);  // the GUI thread is held up for 2 s: the ring's lead covers it
  rig.pump(2100);
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 1) << "still playing just after the last sample";
  rig.pump(900);
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
  EXPECT_EQ(Fake::running, 0);
  ASSERT_GE(rig.consumed.size(), pcm.size());
  EXPECT_EQ(first_difference(
                Bytes(rig.consumed.begin(), rig.consumed.begin() + static_cast<long>(pcm.size())), pcm),
            -1);
  EXPECT_TRUE(all_zero(rig.consumed, pcm.size()));
  // Stopped 17 fills after the one that reached the end (at 1 s: the first fill holds 16 of the
  // 20 segments), i.e. at 5.25 s, a quarter of a second after the last sample.
  EXPECT_GT(rig.consumed.size(), pcm.size());
  EXPECT_LT(rig.consumed.size(), pcm.size() + 176400u);

  // Rewound: a new start plays from the beginning.
  rig.consumed.clear();
  rig.manager.play(rig.handle);
  rig.pump(1200);
  EXPECT_EQ(first_difference(rig.consumed,
                             Bytes(pcm.begin(), pcm.begin() + static_cast<long>(rig.consumed.size()))),
            -1);
}

class StreamWaveLoop : public ::testing::TestWithParam<double> {};

// Three laps of the track are the data three times back to back, whatever its length.
TEST_P(StreamWaveLoop, LapsFollowEachOtherSampleForSample) {
  StreamRig rig;
  const Bytes pcm = sf::tone_pcm(2, 44100, 16, GetParam(), {523});
  StreamChannel* s = rig.open(rig.file("loop.wav", sf::make_wave(2, 44100, 16, pcm)));
  ASSERT_NE(s, nullptr);
  rig.manager.play_loop(rig.handle, 0);
  rig.pump(static_cast<u32>(GetParam() * 3000) + 200);
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
  ASSERT_GE(rig.consumed.size(), 3 * pcm.size());
  EXPECT_EQ(first_difference_from_laps(rig.consumed, pcm), -1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StreamWaveLoop, ::testing::Values(5.0, 2.5, 4.0, 0.2));

struct OggTrack {
  Bytes ogg;
  Bytes pcm;
};
OggTrack ogg_track(double seconds) {
  OggTrack t;
  t.ogg = sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, seconds, {330, 495}), 2, 44100);
  t.pcm = sf::reference_decode(t.ogg).pcm;
  return t;
}

TEST(StreamOgg, OncePlaysEverySampleThenSilence) {
  for (double seconds : {5.0, 3.0}) {
    SCOPED_TRACE(seconds);
    StreamRig rig;
    const OggTrack t = ogg_track(seconds);
    rig.open(rig.file("once.eog", sf::tag_qbv(t.ogg, static_cast<std::uint32_t>(t.pcm.size()))));
    rig.manager.play(rig.handle);
    rig.pump(static_cast<u32>(seconds * 1000) + 5000);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
    ASSERT_GE(rig.consumed.size(), t.pcm.size());
    EXPECT_EQ(first_difference(
                  Bytes(rig.consumed.begin(), rig.consumed.begin() + static_cast<long>(t.pcm.size())), t.pcm),
              -1);
    EXPECT_TRUE(all_zero(rig.consumed, t.pcm.size()));
  }
}

TEST(StreamOgg, LoopRepeatsTheWholeStreamWithoutLosingItsTail) {
  for (bool tagged : {false, true}) {
    SCOPED_TRACE(tagged);
    StreamRig rig;
    const OggTrack t = ogg_track(2.0);
    rig.open(
        rig.file("loop.eog", tagged ? sf::tag_qbv(t.ogg, static_cast<std::uint32_t>(t.pcm.size())) : t.ogg));
    EXPECT_EQ(rig.manager.length_ms(rig.handle), tagged ? static_cast<int>(t.pcm.size() * 1000 / 176400) : 0);
    rig.manager.play_loop(rig.handle, 0);
    rig.pump(6600);
    ASSERT_GE(rig.consumed.size(), 3 * t.pcm.size());
    EXPECT_EQ(first_difference_from_laps(rig.consumed, t.pcm), -1);
  }
}

TEST(StreamOgg, HeadersOnlyLoopEndsInsteadOfSpinning) {
  StreamRig rig;
  const OggTrack t = ogg_track(1.0);
  // Keep the header pages only (identification page of 58 bytes and the comment/setup page).
  std::size_t end = 58;
  end += 27 + t.ogg[58 + 26];
  std::size_t body = 0;
  for (std::size_t i = 0; i < t.ogg[58 + 26]; ++i) body += t.ogg[58 + 27 + i];
  end += body;
  rig.open(rig.file("headers.eog", Bytes(t.ogg.begin(), t.ogg.begin() + static_cast<long>(end))));
  rig.manager.play_loop(rig.handle, 0);
  rig.pump(6000);
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
  EXPECT_TRUE(all_zero(rig.consumed, 0));
}

// The three kinds of stream a track can be, with the PCM a player should hear from each.
enum class Kind { kWave, kOggTagged, kOggUntagged };
struct Track {
  Bytes file;
  Bytes pcm;
};
Track track_of(Kind kind, double seconds) {
  if (kind == Kind::kWave) {
    const Bytes pcm = sf::tone_pcm(2, 44100, 16, seconds, {392, 587});
    return {sf::make_wave(2, 44100, 16, pcm), pcm};
  }
  const OggTrack t = ogg_track(seconds);
  return {kind == Kind::kOggTagged ? sf::tag_qbv(t.ogg, static_cast<std::uint32_t>(t.pcm.size())) : t.ogg,
          t.pcm};
}
const char* kind_name(Kind k) {
  return k == Kind::kWave ? "wave" : k == Kind::kOggTagged ? "tagged ogg" : "untagged ogg";
}

// `got` is `pcm` once, then its part from `loop` on again and again.
long first_difference_from_loop(const Bytes& got, const Bytes& pcm, std::size_t loop) {
  const std::size_t lap = pcm.size() - loop;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::uint8_t want = i < pcm.size() ? pcm[i] : pcm[loop + (i - pcm.size()) % lap];
    if (got[i] != want) return static_cast<long>(i);
  }
  return -1;
}

// Runs check(kind, rig, track, stream) once for each kind, on a fresh rig with the track open.
template <class Check>
void for_each_kind(double seconds, Check check) {
  for (Kind kind : {Kind::kWave, Kind::kOggTagged, Kind::kOggUntagged}) {
    SCOPED_TRACE(kind_name(kind));
    StreamRig rig;
    const Track t = track_of(kind, seconds);
    StreamChannel* s = rig.open(rig.file("track.snd", t.file));
    ASSERT_NE(s, nullptr);
    check(kind, rig, t, s);
  }
}

// A track with a loop point plays its start once, then laps from the loop point on, sample for
// sample; the position follows the laps.
TEST(StreamLoopPoint, LapsResumeAtTheLoopPoint) {
  for_each_kind(2.0, [](Kind kind, StreamRig& rig, const Track& t, StreamChannel* s) {
    rig.manager.play_loop_from(rig.handle, 753);  // 33207.3 frames: whole frames, 132828 bytes
    EXPECT_EQ(s->loop_offset(), 132828u);
    EXPECT_EQ(s->play_mode(), StreamChannel::kLooping);
    rig.pump(7000);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
    ASSERT_GE(rig.consumed.size(), t.pcm.size() + 3 * (t.pcm.size() - 132828));
    EXPECT_EQ(first_difference_from_loop(rig.consumed, t.pcm, 132828), -1);
    if (kind != Kind::kOggUntagged) {
      const int pos = rig.manager.position_ms(rig.handle);
      EXPECT_GE(pos, 753);
      EXPECT_LT(pos, rig.manager.length_ms(rig.handle));
    }
    // Stopped by a volume of -10000 and started again: a rewound loop begins at its loop point.
    rig.manager.set_volume(rig.handle, -10000);
    rig.pump(60);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
    rig.manager.set_volume(rig.handle, 0);
    rig.consumed.clear();
    rig.manager.play_loop(rig.handle, 132828);
    rig.pump(600);
    ASSERT_GT(rig.consumed.size(), 0u);
    EXPECT_EQ(first_difference(rig.consumed,
                               Bytes(t.pcm.begin() + 132828,
                                     t.pcm.begin() + 132828 + static_cast<long>(rig.consumed.size()))),
              -1);
  });
}

TEST(StreamLoopPoint, PointsOutsideTheDataLoopFromTheStart) {
  for_each_kind(1.5, [](Kind kind, StreamRig& rig, const Track& t, StreamChannel* s) {
    // A stated size refuses the point at once; an untagged stream finds out when it gets there.
    EXPECT_EQ(kind == Kind::kOggUntagged ? s->loop_offset_ogg(4000) : s->loop_offset_wave(4000),
              kind == Kind::kOggUntagged ? 705600 : 0);
    EXPECT_EQ(s->loop_offset_wave(-20), 0);
    rig.manager.play_loop_from(rig.handle, 4000);
    rig.pump(5000);
    EXPECT_EQ(s->loop_offset(), 0u);
    ASSERT_GE(rig.consumed.size(), 3 * t.pcm.size());
    EXPECT_EQ(first_difference_from_laps(rig.consumed, t.pcm), -1);
  });
  // Other rates have no loop points; an odd byte offset is taken down to whole frames.
  StreamRig rig;
  StreamChannel* odd =
      rig.open(rig.file("p.wav", sf::make_wave(2, 32000, 16, sf::tone_pcm(2, 32000, 16, 2.0))));
  EXPECT_EQ(odd->loop_offset_ogg(1000), 0);
  odd->play_loop(0, 4003);
  EXPECT_EQ(odd->loop_offset(), 4000u);
}

// A seek moves what is heard next to the target, playing or stopped; a target past a stated end
// changes nothing.
TEST(StreamSeek, PlaysOnFromTheTarget) {
  for_each_kind(6.0, [](Kind kind, StreamRig& rig, const Track& t, StreamChannel*) {
    auto heard_from = [&](const Bytes& got, std::size_t from) {
      const std::size_t n = std::min(got.size(), t.pcm.size() - from);
      return first_difference(
          Bytes(got.begin(), got.begin() + static_cast<long>(n)),
          Bytes(t.pcm.begin() + static_cast<long>(from), t.pcm.begin() + static_cast<long>(from + n)));
    };
    rig.manager.play(rig.handle);
    rig.pump(600);
    rig.consumed.clear();
    rig.manager.seek(rig.handle, 3500);  // 617400 bytes
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
    rig.pump(1500);
    ASSERT_GT(rig.consumed.size(), 176400u);
    EXPECT_EQ(heard_from(rig.consumed, 617400), -1);
    if (kind != Kind::kOggUntagged) {
      EXPECT_GE(rig.manager.position_ms(rig.handle), 4900);
      EXPECT_LE(rig.manager.position_ms(rig.handle), 5100);
      // Past the end: nothing changes.
      rig.consumed.clear();
      rig.manager.seek(rig.handle, 9000);
      rig.pump(300);
      EXPECT_EQ(heard_from(rig.consumed, 617400 + 1500 * 1764 / 10), -1);
    }

    // Stopped, moved back, played: it starts at the target.
    rig.manager.stop(rig.handle);
    rig.manager.seek(rig.handle, 500);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
    rig.consumed.clear();
    rig.manager.play(rig.handle);
    rig.pump(1200);
    ASSERT_GT(rig.consumed.size(), 0u);
    EXPECT_EQ(heard_from(rig.consumed, 88200), -1);
  });
}

// Reference volumes of the cosine fade (k steps taken) from three start volumes.
TEST(StreamFade, CosineStepsAndTheStopAtEightyNine) {
  struct Row {
    int start;
    u32 k;
    int volume;
    bool playing;
  } rows[] = {
      {0, 1, -1, true},          {0, 10, -151, true},      {0, 45, -2927, true},
      {0, 60, -4998, true},      {0, 88, -9648, true},     {0, 89, -9822, false},
      {-2500, 10, -2613, true},  {-2500, 88, -9736, true}, {-2500, 89, -9866, false},
      {-1000, 89, -9840, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.start) + " k " + std::to_string(r.k));
    StreamRig rig;
    rig.open(rig.file("f.wav", sf::make_wave(2, 44100, 16, sf::tone_pcm(2, 44100, 16, 6.0))));
    rig.manager.set_volume(rig.handle, r.start);
    rig.manager.play_loop(rig.handle, 0);
    rig.manager.fade_out(rig.handle, 3);  // step 33 ms
    EXPECT_EQ(rig.manager.fade_state(rig.handle), StreamChannel::kFadeOut);
    Fake::now += r.k * 33;
    rig.stream()->fade_step();
    EXPECT_EQ(rig.manager.is_playing(rig.handle), r.playing ? 1 : 0);
    if (r.playing) {
      EXPECT_EQ(rig.manager.get_volume(rig.handle), r.volume);
    } else {
      EXPECT_EQ(rig.manager.fade_state(rig.handle), 0);
    }
  }
}

TEST(StreamFade, TimelineSecondFadeIgnoredAndZeroSeconds) {
  StreamRig rig;
  rig.open(rig.file("f.wav", sf::make_wave(2, 44100, 16, sf::tone_pcm(2, 44100, 16, 6.0))));
  rig.manager.play_loop(rig.handle, 0);
  rig.manager.fade_out(rig.handle, 3);
  for (u32 t = 0; t < 2904; t += 12) {
    Fake::now += 12;
    rig.stream()->fade_step();
  }
  Fake::now += 2904 - 2892;
  rig.stream()->fade_step();
  rig.manager.fade_out(rig.handle, 1);  // ignored: a fade runs
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 1) << "at 2904 ms";
  Fake::now += 33;
  rig.stream()->fade_step();
  EXPECT_EQ(rig.manager.is_playing(rig.handle), 0) << "at 2937 ms";
  EXPECT_EQ(Fake::running, 0);

  StreamRig zero;
  zero.open(zero.file("f.wav", sf::make_wave(2, 44100, 16, sf::tone_pcm(2, 44100, 16, 1.0))));
  zero.manager.play_loop(zero.handle, 0);
  zero.manager.fade_out(zero.handle, 0);
  zero.manager.stream_tick(zero.handle);
  EXPECT_EQ(zero.manager.is_playing(zero.handle), 0);
  // A stopped fade does not come back when the stream is played again.
  zero.manager.set_volume(zero.handle, 0);
  zero.manager.play_loop(zero.handle, 0);
  Fake::now += 500;
  zero.manager.stream_tick(zero.handle);
  EXPECT_EQ(zero.manager.is_playing(zero.handle), 1);
  EXPECT_EQ(zero.manager.get_volume(zero.handle), 0);
}

// A fade-in rises from silence to the volume the stream had, along the sine of the steps, and
// leaves the stream playing; one of 0 seconds is at its volume at the first tick.
TEST(StreamFade, FadeInRisesToTheVolumeItHad) {
  struct Row {
    int seconds;
    u32 ms;
    int volume;
    int fade;
  } rows[] = {
      {3, 0, -9999, StreamChannel::kFadeIn},    {3, 33, -9846, StreamChannel::kFadeIn},
      {3, 1485, -3778, StreamChannel::kFadeIn}, {3, 2937, -1201, StreamChannel::kFadeIn},
      {3, 2970, -1200, StreamChannel::kNoFade}, {0, 0, -1200, StreamChannel::kNoFade},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.seconds) + " s at " + std::to_string(r.ms));
    StreamRig rig;
    rig.open(rig.file("f.wav", sf::make_wave(2, 44100, 16, sf::tone_pcm(2, 44100, 16, 6.0))));
    rig.manager.set_volume(rig.handle, -1200);
    rig.manager.play_loop(rig.handle, 0);
    rig.manager.fade_in(rig.handle, r.seconds);
    EXPECT_EQ(rig.manager.get_volume(rig.handle), -9999);
    Fake::now += r.ms;
    rig.manager.stream_tick(rig.handle);
    EXPECT_EQ(rig.manager.get_volume(rig.handle), r.volume);
    EXPECT_EQ(rig.manager.fade_state(rig.handle), r.fade);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
  }
}

TEST(StreamEnd, MinusTenThousandAtAFeed) {
  const Bytes pcm = sf::tone_pcm(2, 44100, 16, 6.0, {700});
  {
    // Once: stops where it is; a new start goes on from where decoding stood.
    StreamRig rig;
    rig.open(rig.file("a.wav", sf::make_wave(2, 44100, 16, pcm)));
    rig.manager.play(rig.handle);
    rig.pump(1000);
    rig.manager.set_volume(rig.handle, -10000);
    rig.pump(60);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
    EXPECT_EQ(Fake::running, 0);
    rig.manager.set_volume(rig.handle, 0);
    rig.consumed.clear();
    rig.manager.play(rig.handle);
    rig.pump(120);
    ASSERT_GT(rig.consumed.size(), 0u);
    EXPECT_NE(first_difference(rig.consumed, pcm), -1) << "started from the beginning";
  }
  {
    // Looping: rewound, the volume kept.
    StreamRig rig;
    rig.open(rig.file("b.wav", sf::make_wave(2, 44100, 16, pcm)));
    rig.manager.play_loop(rig.handle, 0);
    rig.pump(1000);
    rig.manager.set_volume(rig.handle, -10000);
    rig.pump(60);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 0);
    EXPECT_EQ(rig.manager.get_volume(rig.handle), -10000);
    rig.manager.set_volume(rig.handle, 0);
    rig.consumed.clear();
    rig.manager.play_loop(rig.handle, 0);
    rig.pump(600);
    EXPECT_EQ(first_difference(rig.consumed,
                               Bytes(pcm.begin(), pcm.begin() + static_cast<long>(rig.consumed.size()))),
              -1);
  }
  {
    // With a next file: the next file starts at the next volume.
    StreamRig rig;
    const Bytes other = sf::tone_pcm(1, 22050, 16, 2.0, {300});
    const std::string next = rig.file("next.wav", sf::make_wave(1, 22050, 16, other));
    rig.open(rig.file("c.wav", sf::make_wave(2, 44100, 16, pcm)));
    rig.manager.play_loop(rig.handle, 0);
    rig.manager.set_next_stream(rig.handle, next.c_str(), -1200, 1);
    rig.pump(300);
    rig.manager.set_volume(rig.handle, -10000);
    rig.pump(60);
    EXPECT_EQ(rig.manager.is_playing(rig.handle), 1);
    EXPECT_EQ(rig.manager.get_volume(rig.handle), -1200);
    EXPECT_EQ(rig.stream()->format().samples_per_sec, 22050u);
    EXPECT_EQ(Fake::running, 1);
  }
}

TEST(StreamMisc, LoopOffsetsAndTimers) {
  StreamRig rig;
  StreamChannel* s =
      rig.open(rig.file("o.wav", sf::make_wave(2, 44100, 16, sf::tone_pcm(2, 44100, 16, 2.0))));
  EXPECT_EQ(s->loop_offset_wave(1000), 176400);
  EXPECT_EQ(s->loop_offset_wave(-5), 0);
  EXPECT_EQ(s->loop_offset_wave(2000), 0);  // at or past the data's end
  StreamChannel* odd =
      rig.open(rig.file("p.wav", sf::make_wave(2, 32000, 16, sf::tone_pcm(2, 32000, 16, 2.0))));
  EXPECT_EQ(odd->loop_offset_wave(1000), 0);

  // A playing stream's timer posts the feed message; deleting the channel stops it.
  s->play_loop(0, 0);
  EXPECT_EQ(Fake::running, 1);
  EXPECT_EQ(Fake::last_callback, &post_stream_tick);
  rig.manager.delete_channel(27u << 16);
  EXPECT_EQ(Fake::running, 0);
  {
    StreamChannel lone;
    lone.attach(nullptr, nullptr, 0, 0);
    ASSERT_EQ(lone.open_stream(rig.folder.engine("o.wav").c_str()), 1);
    lone.create_buffer(&rig.manager.audio_device());
    lone.play(0);
    EXPECT_EQ(Fake::running, 1);
  }
  EXPECT_EQ(Fake::running, 0) << "destroyed without close";

  // A stream that could not open keeps its channel and answers as an empty one.
  const int bad = rig.manager.new_stream(rig.folder.engine("missing.eog").c_str());
  EXPECT_GE(bad, 27);
  EXPECT_EQ(rig.manager.create_buffer(bad), static_cast<SoundHandle>(bad) << 16);
  rig.manager.play(static_cast<SoundHandle>(bad) << 16);
  EXPECT_EQ(rig.manager.is_playing(static_cast<SoundHandle>(bad) << 16), 0);
  EXPECT_EQ(rig.manager.length_ms(static_cast<SoundHandle>(bad) << 16), 0);
}

}  // namespace

namespace {

// At 11025 Hz mono 8-bit four seconds are not 16 whole segments; with whole-frame segments and a
// ring of exactly 16 of them, a minute of looping (15 laps of the ring) stays in step.
TEST(StreamWaveLowRate, LongLoopStaysInStep) {
  StreamRig rig;
  const Bytes pcm = sf::tone_pcm(1, 11025, 8, 3.3, {440});
  StreamChannel* s = rig.open(rig.file("low.wav", sf::make_wave(1, 11025, 8, pcm)));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->segment_bytes(), 2756u);
  EXPECT_EQ(s->ring_bytes(), 16u * 2756u);
  rig.manager.play_loop(rig.handle, 0);
  rig.pump(62000);
  ASSERT_GE(rig.consumed.size(), 11025u * 60);
  EXPECT_EQ(first_difference_from_laps(rig.consumed, pcm), -1);
}

}  // namespace

namespace {

// The timer on a real thread (bounds loose enough for a loaded machine): it ticks while running,
// never after stop, and the stream's own callback posts the feed message and nothing else.
TEST(MmTimerThread, TicksUntilStoppedAndPostsTheFeedMessage) {
  std::atomic<int> ticks{0};
  {
    MmTimer timer;
    timer.start(
        20, 7, 1, [](void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }, &ticks);
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(g_stream_notify_window.load(), 7);
    for (int i = 0; i < 200 && ticks.load() < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(ticks.load(), 3);
    timer.stop();
    EXPECT_FALSE(timer.running());
    const int at_stop = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ticks.load(), at_stop);
    timer.start(
        20, 7, 1, [](void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }, &ticks);
  }
  const int after_destruction = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ticks.load(), after_destruction) << "the destructor stops the timer";

  plat::message_queue().clear();
  post_stream_tick(nullptr);
  plat::Message m;
  ASSERT_TRUE(plat::message_queue().pop(&m, plat::time_ms()));
  EXPECT_EQ(m.id, kStreamFeedMessage);
  EXPECT_EQ(m.wparam, 0u);
  EXPECT_EQ(m.lparam, 0);
  plat::message_queue().clear();
}

}  // namespace
