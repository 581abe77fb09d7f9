// The stream header readers: where the samples of a WAVE file start, where a tagged Ogg stream
// starts and where header reading stops, for loose files and for entries inside the voice pack.
#include <gtest/gtest.h>

#include <cstring>

#include "core/byte_fixtures.h"
#include "sound/sound_channel.h"
#include "sound_fixtures.h"

namespace sf = sound_fixtures;
using byte_fixtures::TempFolder;
using sf::Bytes;

namespace {

// Adds no state, only views of the channel's inherited members, so the tests run the header
// readers exactly as SoundChannel has them.
struct StreamProbe : SoundChannel {
  u32 data_start() const { return data_start_; }
  u32 pcm_size() const { return declared_pcm_size_; }
  i32 ogg_start() const { return ogg_data_start_; }
  u32 position() const { return source_position(); }
};

TEST(StreamWaveHeader, DataStartAndSize) {
  TempFolder dir;
  const Bytes pcm = sf::tone_pcm(2, 44100, 16, 0.1);
  // Two extra bytes make the fmt body 18 long, so the samples start at 12 + 8 + 18 + 8 = 46
  // instead of 44.
  const Bytes fmt18 = sf::fmt_record(1, 2, 44100, 16, 0xFFFFFFFF, 2);
  struct Row {
    const char* name;
    Bytes file;
    // 1 when the header is accepted, 0 when it is refused; the two columns after it are compared
    // only for 1.
    int result;
    u32 data_start;
    // The size after clamping to what the file holds: a data chunk declaring 0xFFFFFFFF still
    // yields pcm.size().
    u32 pcm_size;
  } rows[] = {
      {"canonical", sf::make_wave(2, 44100, 16, pcm), 1, 44, static_cast<u32>(pcm.size())},
      {"fmt of 18", sf::make_riff({sf::chunk("fmt ", fmt18), sf::chunk("data", pcm)}), 1, 46,
       static_cast<u32>(pcm.size())},
      {"data size beyond the file",
       sf::make_riff(
           {sf::chunk("fmt ", sf::fmt_record(1, 2, 44100, 16)), sf::chunk_sized("data", pcm, 0xFFFFFFFF)}),
       1, 44, static_cast<u32>(pcm.size())},
      {"fmt size wraps the offset",
       sf::make_riff(
           {sf::chunk_sized("fmt ", sf::fmt_record(1, 2, 44100, 16), 0xFFFFFFF0), sf::chunk("data", pcm)}),
       0, 0, 0},
      {"no data", sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 44100, 16))}), 0, 0, 0},
      {"average 0",
       sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 44100, 16, 0)), sf::chunk("data", pcm)}), 0, 0,
       0},
      {"not RIFF", Bytes(64, 'x'), 0, 0, 0},
      {"empty", {}, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sf::write_file(dir.file("s.wav").string(), r.file);
    // A fresh probe for each row, so nothing an earlier header left behind can satisfy a later
    // one.
    StreamProbe p;
    ASSERT_EQ(p.read_wave_header(dir.engine("s.wav").c_str()), r.result);
    if (r.result != 1) continue;
    EXPECT_EQ(p.kind(), SoundSource::kWave);
    EXPECT_EQ(p.data_start(), r.data_start);
    EXPECT_EQ(p.pcm_size(), r.pcm_size);
    // The reader must leave the source on the first sample, so that the next read delivers sound
    // and not header bytes.
    EXPECT_EQ(p.position(), r.data_start);
  }
  StreamProbe missing;
  EXPECT_EQ(missing.read_wave_header(dir.engine("none.wav").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.wav")));  // never created by opening
}

TEST(StreamSoundHeader, PlainTaggedShortAndInsideThePack) {
  TempFolder dir;
  const Bytes ogg = sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, 2.0, {440}), 2, 44100);
  const Bytes tiny = sf::encode_vorbis(sf::tone_pcm(1, 8000, 16, 0.05), 1, 8000, -0.1f);
  // The check on the short stream below needs header reading to run into the end of the file, so
  // the file has to stay small.
  ASSERT_LT(tiny.size(), 8192u);

  sf::write_file(dir.file("plain.eog").string(), ogg);
  StreamProbe plain;
  ASSERT_EQ(plain.read_sound_header(dir.engine("plain.eog").c_str()), 1);
  EXPECT_EQ(plain.kind(), SoundSource::kOgg);
  EXPECT_EQ(plain.ogg_start(), 0);
  EXPECT_EQ(plain.format().channels, 2);
  EXPECT_EQ(plain.format().avg_bytes_per_sec, 176400u);
  // This is where header reading stopped, a whole number of 4096-byte blocks into the stream, not
  // the exact end of the headers.
  EXPECT_EQ(plain.data_start() % 4096, 0u);
  EXPECT_GT(plain.data_start(), 0u);

  sf::write_file(dir.file("tagged.eog").string(), sf::tag_qbv(ogg, 352800));
  StreamProbe tagged;
  ASSERT_EQ(tagged.read_sound_header(dir.engine("tagged.eog").c_str()), 1);
  EXPECT_EQ(tagged.ogg_start(), 8);
  EXPECT_EQ(tagged.pcm_size(), 352800u);
  // The blocks count from the first Ogg byte, so the 8-byte tag shifts the stop: 4096 would become
  // 4104.
  EXPECT_EQ(tagged.data_start(), plain.data_start() + 8);

  // A stream so short that the data ends right after the headers still opens.
  sf::write_file(dir.file("tiny.eog").string(), tiny);
  StreamProbe short_one;
  ASSERT_EQ(short_one.read_sound_header(dir.engine("tiny.eog").c_str()), 1);
  EXPECT_EQ(short_one.data_start(), tiny.size());

  // Inside the pack every position counts from the entry's start.
  PackArchive builder;
  ASSERT_EQ(builder.begin_build(2), status::kOk);
  MemoryFile first, second;
  // The padding entry puts the music at least 1000 bytes into the pack, so a position counted from
  // the pack's start would not match the loose file's.
  ASSERT_EQ(first.alloc(1000), status::kOk);
  std::memset(first.data(), 'z', 1000);
  const Bytes entry = sf::tag_qbv(ogg, 352800);
  ASSERT_EQ(second.alloc(static_cast<u32>(entry.size())), status::kOk);
  std::memcpy(second.data(), entry.data(), entry.size());
  ASSERT_EQ(builder.add_memory_entry("pad.bin", &first), status::kOk);
  ASSERT_EQ(builder.add_memory_entry("music.eog", &second), status::kOk);
  const std::string pack_path = dir.engine("p.pck");
  ASSERT_EQ(builder.write_all(pack_path.c_str()), status::kOk);
  PackArchive pack;
  ASSERT_EQ(pack.open(pack_path.c_str()), status::kOk);
  String path(pack_path.c_str(), 0);
  // Declared after the pack and the path whose addresses it is given, so it is destroyed before
  // them.
  StreamProbe packed;
  packed.attach(&pack, &path, 0, 0);
  // The entry was stored as "music.eog"; the lookup ignores case.
  ASSERT_EQ(packed.read_sound_header("MUSIC.EOG"), 1);
  EXPECT_EQ(packed.ogg_start(), 8);
  EXPECT_EQ(packed.data_start(), tagged.data_start());
  // The same probe, after a success, must still refuse an entry that holds no sound header.
  EXPECT_EQ(packed.read_sound_header("pad.bin"), 0);

  // Running out of data is accepted only once the headers are complete, which is what separates
  // this file from the tiny one.
  Bytes damaged = ogg;
  damaged.resize(200);  // inside the setup header
  sf::write_file(dir.file("cut.eog").string(), damaged);
  StreamProbe cut;
  EXPECT_EQ(cut.read_sound_header(dir.engine("cut.eog").c_str()), 0);
}

}  // namespace
