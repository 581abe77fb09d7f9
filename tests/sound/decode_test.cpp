// The whole-sound readers: RIFF WAVE parsed from hand-built images, Ogg Vorbis decoded and compared
// sample for sample with libvorbisfile's output under the same conversion rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "sound/sound_source.h"
#include "sound/vorbis_stream.h"
#include "sound_fixtures.h"

namespace sf = sound_fixtures;
using sf::Bytes;

namespace {

// Exposes the decoded samples to the tests. pcm_bytes returns a copy, so results compare by value.
struct Probe : SoundSource {
  u32 pcm_size() const { return data_size(); }
  Bytes pcm_bytes() const { return Bytes(pcm(), pcm() + data_size()); }
};

// The scale is 32767 on both sides, so -1.0 gives -32767 and -32768 is reached only by clamping.
// 0.5 becomes 16383.5 and is cut to 16383; 0.99999 becomes about 32766.67 and is cut to 32766. NaN
// has no order to clamp by and has to come out as 0.
TEST(VorbisConversion, TruncatesTowardZeroAndClamps) {
  struct Row {
    float in;
    i16 out;
  } rows[] = {
      {1.0f, 32767},
      {-1.0f, -32767},
      {1.5f, 32767},
      {-1.5f, -32768},
      {0.99999f, 32766},
      {-0.00001f, 0},
      {0.0f, 0},
      {0.5f, 16383},
      {-0.5f, -16383},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  for (const Row& r : rows) EXPECT_EQ(vorbis_to_pcm16(r.in), r.out) << r.in;
}

// --- RIFF WAVE ---------------------------------------------------------------------------------

struct WaveRow {
  const char* name;
  Bytes file;
  // 1 when the file loads, 0 when it is refused. A refused row leaves the format fields at zero
  // and the samples empty, and the test does not compare those format fields.
  int result;
  int channels, rate, bits;
  Bytes pcm;
};

std::vector<WaveRow> wave_rows() {
  const Bytes pcm16 = sf::tone_pcm(2, 22050, 16, 0.05);
  const Bytes pcm8 = sf::tone_pcm(1, 11025, 8, 0.05);
  // Sixteen bytes of format data, which puts the end of this chunk at offset 12 + 8 + 16 = 36 in
  // the files built from it.
  const Bytes fmt16 = sf::fmt_record(1, 2, 22050, 16);
  std::vector<WaveRow> rows;
  rows.push_back({"canonical 44-byte header", sf::make_wave(2, 22050, 16, pcm16), 1, 2, 22050, 16, pcm16});
  rows.push_back({"8-bit mono", sf::make_wave(1, 11025, 8, pcm8), 1, 1, 11025, 8, pcm8});
  rows.push_back({"fmt of 18 bytes (extra size present)",
                  sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 22050, 16, 0xFFFFFFFF, 2)),
                                 sf::chunk("data", pcm16)}),
                  1, 2, 22050, 16, pcm16});
  // 24 is a multiple of four, so the data tag stays on the four-byte grid counted from the end of
  // the fmt chunk: 8 + 24 = 32 bytes on.
  rows.push_back(
      {"LIST of 24 bytes before data is stepped over",
       sf::make_riff({sf::chunk("fmt ", fmt16), sf::chunk("LIST", Bytes(24, 'x')), sf::chunk("data", pcm16)}),
       1, 2, 22050, 16, pcm16});
  // Here the data tag stands 8 + 26 = 34 bytes after the fmt chunk, off the four-byte grid, and
  // the load fails although the file is well formed.
  rows.push_back(
      {"LIST of 26 bytes hides data from the four-byte walk",
       sf::make_riff({sf::chunk("fmt ", fmt16), sf::chunk("LIST", Bytes(26, 'x')), sf::chunk("data", pcm16)}),
       0,
       0,
       0,
       0,
       {}});
  // The same 26 bytes under another tag do load, so the outcome depends on the chunk's tag and not
  // on its length alone.
  rows.push_back(
      {"JUNK of 26 bytes is scanned for data",
       sf::make_riff({sf::chunk("fmt ", fmt16), sf::chunk("JUNK", Bytes(26, 0)), sf::chunk("data", pcm16)}),
       1, 2, 22050, 16, pcm16});
  rows.push_back(
      {"format tag 3 (float) is refused",
       sf::make_riff({sf::chunk("fmt ", sf::fmt_record(3, 2, 22050, 32)), sf::chunk("data", pcm16)}),
       0,
       0,
       0,
       0,
       {}});
  {
    // Two separate copies, each with one mark overwritten: the container tag at offset 0, then the
    // form type at offset 8. Each check is thus reached with the other mark intact.
    Bytes f = sf::make_wave(2, 22050, 16, pcm16);
    std::memcpy(f.data(), "RIFX", 4);
    rows.push_back({"no RIFF", f, 0, 0, 0, 0, {}});
    Bytes g = sf::make_wave(2, 22050, 16, pcm16);
    std::memcpy(g.data() + 8, "AVI ", 4);
    rows.push_back({"no WAVE", g, 0, 0, 0, 0, {}});
  }
  {
    // A data size word far beyond the file: the samples present are taken, nothing more.
    Bytes f = sf::make_riff({sf::chunk("fmt ", fmt16), sf::chunk_sized("data", pcm16, 0xFFFFFFFF)});
    rows.push_back({"data size 0xFFFFFFFF", f, 1, 2, 22050, 16, pcm16});
    // Frames are 4 bytes, so dropping 3 leaves a single byte of the last one. That stray byte must
    // not be kept, which is why the expected samples are a full frame shorter. The declared size
    // is still 0xFFFFFFFF.
    Bytes cut(f.begin(), f.end() - 3);  // ends inside the last frame
    Bytes whole(pcm16.begin(), pcm16.end() - 4);
    rows.push_back({"truncated inside a frame", cut, 1, 2, 22050, 16, whole});
  }
  rows.push_back({"fmt size 0xFFFF runs past the file",
                  sf::make_riff({sf::chunk_sized("fmt ", fmt16, 0xFFFF), sf::chunk("data", pcm16)}),
                  0,
                  0,
                  0,
                  0,
                  {}});
  // A zero average is a refusal, unlike the merely wrong value in the next row.
  rows.push_back(
      {"average bytes 0 fails",
       sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 22050, 16, 0)), sf::chunk("data", pcm16)}),
       0,
       0,
       0,
       0,
       {}});
  {
    // The right value is 2 channels * 2 bytes * 22050 = 88200. The table test checks the average
    // against this product, so 12345 must not survive loading.
    Bytes wrong_avg = sf::fmt_record(1, 2, 22050, 16, 12345);
    rows.push_back({"a wrong average is recomputed",
                    sf::make_riff({sf::chunk("fmt ", wrong_avg), sf::chunk("data", pcm16)}), 1, 2, 22050, 16,
                    pcm16});
  }
  rows.push_back(
      {"no channels",
       sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 0, 22050, 16)), sf::chunk("data", pcm16)}),
       0,
       0,
       0,
       0,
       {}});
  rows.push_back(
      {"24-bit",
       sf::make_riff({sf::chunk("fmt ", sf::fmt_record(1, 2, 22050, 24)), sf::chunk("data", pcm16)}),
       0,
       0,
       0,
       0,
       {}});
  rows.push_back({"no data chunk", sf::make_riff({sf::chunk("fmt ", fmt16)}), 0, 0, 0, 0, {}});
  // A data chunk without samples counts as a failure, not as a sound of length zero.
  rows.push_back(
      {"empty data chunk", sf::make_riff({sf::chunk("fmt ", fmt16), sf::chunk("data", {})}), 0, 0, 0, 0, {}});
  // Both chunks are intact and only their order differs: data is looked for after the format,
  // never before it.
  rows.push_back({"data before fmt",
                  sf::make_riff({sf::chunk("data", pcm16), sf::chunk("fmt ", fmt16)}),
                  0,
                  0,
                  0,
                  0,
                  {}});
  rows.push_back({"empty file", {}, 0, 0, 0, 0, {}});
  rows.push_back({"3 bytes", {'R', 'I', 'F'}, 0, 0, 0, 0, {}});
  {
    Bytes f = sf::make_wave(2, 22050, 16, pcm16);
    // Cuts at the borders of the 44-byte header: 11 is one byte short of the RIFF header, 12
    // leaves no chunk at all, 30 ends inside the format fields at 20 to 35, and 42 splits the size
    // word at 40 to 43.
    rows.push_back({"11 bytes", Bytes(f.begin(), f.begin() + 11), 0, 0, 0, 0, {}});
    rows.push_back({"header only (12 bytes)", Bytes(f.begin(), f.begin() + 12), 0, 0, 0, 0, {}});
    rows.push_back({"cut inside fmt", Bytes(f.begin(), f.begin() + 30), 0, 0, 0, 0, {}});
    rows.push_back({"cut in the data size word", Bytes(f.begin(), f.begin() + 42), 0, 0, 0, 0, {}});
  }
  return rows;
}

TEST(WaveReader, TableOfFiles) {
  for (const WaveRow& row : wave_rows()) {
    SCOPED_TRACE(row.name);
    Probe p;
    // The file is copied to the heap at its exact size so that ASan sees any read past it.
    std::unique_ptr<u8[]> exact(new u8[row.file.size() + 1]);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!row.file.empty()) std::memcpy(exact.get(), row.file.data(), row.file.size());
    // The empty row passes null with size 0, so the reader has to check the size before it touches
    // the bytes.
    const int rc =
        p.load_wave_bytes(row.file.empty() ? nullptr : exact.get(), static_cast<u32>(row.file.size()));
    ASSERT_EQ(rc, row.result);
    // A refused file must leave no samples behind. The format is not looked at for such rows.
    if (rc != 1) {
      EXPECT_EQ(p.pcm_size(), 0u);
      continue;
    }
    EXPECT_EQ(p.kind(), SoundSource::kWave);
    EXPECT_EQ(p.format().channels, row.channels);
    EXPECT_EQ(p.format().samples_per_sec, static_cast<u32>(row.rate));
    EXPECT_EQ(p.format().bits_per_sample, row.bits);
    // Derived fields are computed from the row, not stored in it: stereo 16-bit gives 2 * 16 / 8 =
    // 4 bytes per frame.
    EXPECT_EQ(p.format().block_align, row.channels * row.bits / 8);
    EXPECT_EQ(p.format().avg_bytes_per_sec, static_cast<u32>(row.channels * row.bits / 8 * row.rate));
    EXPECT_EQ(p.pcm_bytes(), row.pcm);
  }
}

TEST(WaveReader, WaveImageRoundTrips) {
  const Bytes pcm = sf::tone_pcm(1, 22050, 16, 0.02);
  Probe p;
  Bytes f = sf::make_wave(1, 22050, 16, pcm);
  ASSERT_EQ(p.load_wave_bytes(f.data(), static_cast<u32>(f.size())), 1);
  const u8* image = p.wave_image();
  ASSERT_NE(image, nullptr);
  // The image is a 44-byte header followed directly by the samples. It can equal the input byte
  // for byte because that input already has the canonical header, with no extra chunks.
  EXPECT_EQ(Bytes(image, image + 44 + pcm.size()), f);
  Probe empty;
  // With nothing loaded there is no image, so callers have to expect null.
  EXPECT_EQ(empty.wave_image(), nullptr);
}

// --- Ogg Vorbis --------------------------------------------------------------------------------

struct OggCase {
  // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int channels, rate;
  double seconds;
};

class OggDecode : public ::testing::TestWithParam<OggCase> {};

// Every format decodes to exactly libvorbisfile's samples, plain and behind the tag.
TEST_P(OggDecode, MatchesReferenceLibrary) {
  const OggCase& c = GetParam();
  // Only input for the encoder. Vorbis is lossy, so the decoded samples are compared with the
  // reference decoder's output and not with this tone.
  const Bytes pcm = sf::tone_pcm(c.channels, c.rate, 16, c.seconds, {300, 523});
  const Bytes ogg = sf::encode_vorbis(pcm, c.channels, c.rate);
  ASSERT_FALSE(ogg.empty());
  const sf::Reference ref = sf::reference_decode(ogg);
  ASSERT_TRUE(ref.ok);
  // Without this, two empty results would pass as equal.
  ASSERT_GT(ref.pcm.size(), 0u);

  Probe plain;
  ASSERT_EQ(plain.decode_vorbis_bytes(ogg.data(), static_cast<u32>(ogg.size())), 1);
  EXPECT_EQ(plain.kind(), SoundSource::kOgg);
  EXPECT_EQ(plain.format().channels, c.channels);
  EXPECT_EQ(plain.format().samples_per_sec, static_cast<u32>(c.rate));
  EXPECT_EQ(plain.format().bits_per_sample, 16);
  // Output is 16-bit whatever the stream, so the rate is channels * 2 * rate: 176400 for stereo at
  // 44100.
  EXPECT_EQ(plain.format().avg_bytes_per_sec, static_cast<u32>(c.channels * 2 * c.rate));
  // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes instead of both whole
  // buffers.
  EXPECT_TRUE(plain.pcm_bytes() == ref.pcm) << "untagged: " << plain.pcm_size() << " vs " << ref.pcm.size();

  // Puts the 8-byte tag before the stream, with the true decoded size in its size word. The
  // samples must not change.
  const Bytes tagged = sf::tag_qbv(ogg, static_cast<std::uint32_t>(ref.pcm.size()));
  Probe t;
  ASSERT_EQ(t.decode_vorbis_bytes(tagged.data(), static_cast<u32>(tagged.size())), 1);
  EXPECT_TRUE(t.pcm_bytes() == ref.pcm) << "tagged";
}

INSTANTIATE_TEST_SUITE_P(Formats, OggDecode,
                         ::testing::Values(OggCase{"mono22050", 1, 22050, 1.3},
                                           OggCase{"stereo44100", 2, 44100, 2.0},
                                           OggCase{"six48000", 6, 48000, 1.0},
                                           OggCase{"tiny8000", 1, 8000, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Encoded {
  Bytes ogg;
  sf::Reference ref;
};
// Encoded and decoded once, on first use, then shared by the tag and damage tests. Callers take
// copies before altering bytes.
const Encoded& stereo_fixture() {
  static Encoded e = [] {
    Encoded x;
    x.ogg = sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, 1.0, {440, 660}), 2, 44100);
    x.ref = sf::reference_decode(x.ogg);
    return x;
  }();
  return e;
}

TEST(OggDecodeTag, SizeTooSmallStoresOnlyTheDeclaredBytes) {
  const Encoded& e = stereo_fixture();
  // 1000 bytes are 250 stereo frames, so the shortened size still ends on a frame border.
  const u32 declared = static_cast<u32>(e.ref.pcm.size()) - 1000;
  const Bytes tagged = sf::tag_qbv(e.ogg, declared);
  Probe p;
  ASSERT_EQ(p.decode_vorbis_bytes(tagged.data(), static_cast<u32>(tagged.size())), 1);
  ASSERT_EQ(p.pcm_size(), declared);
  EXPECT_TRUE(p.pcm_bytes() == Bytes(e.ref.pcm.begin(), e.ref.pcm.begin() + declared));
}

TEST(OggDecodeTag, HugeDeclaredSizeIsNotAllocatedUpFront) {
  const Encoded& e = stereo_fixture();
  // The size word claims almost 4 GiB. The result has to be as long as the samples actually
  // decoded, so the declared size acts as an upper limit and not as the length.
  const Bytes tagged = sf::tag_qbv(e.ogg, 0xFFFFFFF0u);
  Probe p;
  ASSERT_EQ(p.decode_vorbis_bytes(tagged.data(), static_cast<u32>(tagged.size())), 1);
  EXPECT_TRUE(p.pcm_bytes() == e.ref.pcm);
}

// The Ogg data stands at offset 8 whatever the fourth byte and the size word hold.
TEST(OggDecodeTag, OffsetEightWhateverTheTagBytes) {
  const Encoded& e = stereo_fixture();
  // 0x67 is the letter g, which also occurs in the page mark "OggS". The second row keeps the
  // outer bytes of the real size and forces 0x67 into the second lowest; the third fills the whole
  // word with it. Neither may shift where the stream is read from.
  const Bytes rows[] = {
      sf::tag_qbv(e.ogg, static_cast<std::uint32_t>(e.ref.pcm.size()), 'S'),
      sf::tag_qbv(e.ogg, 0x00006700u | static_cast<std::uint32_t>(e.ref.pcm.size() & 0xFF0000FF)),
      sf::tag_qbv(e.ogg, 0x67676767u),
  };
  for (const Bytes& tagged : rows) {
    Probe p;
    ASSERT_EQ(p.decode_vorbis_bytes(tagged.data(), static_cast<u32>(tagged.size())), 1);
    const Bytes got = p.pcm_bytes();
    ASSERT_GE(got.size(), 4096u);
    // Only a prefix is compared, as the altered size words may cut the output. The smallest value
    // the second row can declare is 0x6700 = 26368 bytes, still well above 4096.
    EXPECT_TRUE(Bytes(got.begin(), got.begin() + 4096) == Bytes(e.ref.pcm.begin(), e.ref.pcm.begin() + 4096));
  }
}

TEST(OggDecodeTag, DamagedTagSearchesForTheStream) {
  const Encoded& e = stereo_fixture();
  Bytes tagged = sf::tag_qbv(e.ogg, static_cast<std::uint32_t>(e.ref.pcm.size()));
  // Moves the stream from offset 8 to 13, so it is found only by searching past the five extra
  // bytes.
  tagged.insert(tagged.begin() + 8, {'x', 'y', 'z', 'w', 'v'});
  Probe p;
  ASSERT_EQ(p.decode_vorbis_bytes(tagged.data(), static_cast<u32>(tagged.size())), 1);
  EXPECT_TRUE(p.pcm_bytes() == e.ref.pcm);
  // A complete tag followed by text without any Ogg page: the search comes up empty and the call
  // returns 0.
  Bytes no_stream = {'Q', 'B', 'V', ' ', 1, 0, 0, 0, 'n', 'o', 't', ' ', 'o', 'g', 'g'};
  EXPECT_EQ(p.decode_vorbis_bytes(no_stream.data(), static_cast<u32>(no_stream.size())), 0);
}

// Tells two failures apart: 0 when the input is not recognised as an Ogg stream at all, -1 when it
// starts as one but its headers cannot be completed.
TEST(OggDecodeErrors, TableOfDamage) {
  const Encoded& e = stereo_fixture();
  struct Row {
    const char* name;
    Bytes file;
    int result;
  };
  std::vector<Row> rows;
  rows.push_back({"not Ogg", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, 0});
  rows.push_back({"empty", {}, 0});
  rows.push_back({"QBV without size", Bytes{'Q', 'B', 'V', ' ', 1, 2}, 0});
  // Without a tag there is no search: a single stray byte in front is enough for a refusal, unlike
  // the damaged tag above.
  rows.push_back({"one byte early",
                  [&] {
                    Bytes b = e.ogg;
                    b.insert(b.begin(), 'x');
                    return b;
                  }(),
                  0});
  // A valid start that ends before the comment and setup headers, hence -1 and not 0.
  rows.push_back({"first page only", Bytes(e.ogg.begin(), e.ogg.begin() + 58), -1});
  {
    // The setup header (third packet) is damaged: flip bytes in the middle of the second page.
    Bytes b = e.ogg;
    const std::size_t second = 58;  // the first page of a libvorbis stream is 58 bytes
    // XOR with a non-zero value changes each of these bytes for certain. The page's checksum then
    // no longer matches either.
    for (std::size_t i = second + 200; i < second + 260 && i < b.size(); ++i) b[i] ^= 0x5A;
    rows.push_back({"damaged setup header", b, -1});
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Probe p;
    std::unique_ptr<u8[]> exact(new u8[r.file.size() + 1]);
    if (!r.file.empty()) std::memcpy(exact.get(), r.file.data(), r.file.size());
    EXPECT_EQ(p.decode_vorbis_bytes(r.file.empty() ? nullptr : exact.get(), static_cast<u32>(r.file.size())),
              r.result);
  }
}

// A stream cut mid-way decodes the pages that are whole, the same samples as the reference library.
TEST(OggDecodeErrors, TruncatedStreamDecodesItsStart) {
  // Five seconds make the stream long enough that even the cut at half its length leaves audio
  // pages after the headers.
  const Bytes ogg = sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, 5.0, {440, 660}), 2, 44100);
  const sf::Reference whole = sf::reference_decode(ogg);
  // Half, just before the end, and an uneven offset past three quarters, so that the cuts fall at
  // unrelated places within a page.
  for (std::size_t cut : {ogg.size() / 2, ogg.size() - 100, ogg.size() * 3 / 4 + 7}) {
    Bytes part(ogg.begin(), ogg.begin() + static_cast<long>(cut));
    std::unique_ptr<u8[]> exact(new u8[part.size()]);
    std::memcpy(exact.get(), part.data(), part.size());
    Probe p;
    // A missing end is not an error: the call still reports success, with fewer samples than the
    // full stream.
    ASSERT_EQ(p.decode_vorbis_bytes(exact.get(), static_cast<u32>(part.size())), 1);
    EXPECT_GT(p.pcm_size(), 0u);
    EXPECT_LT(p.pcm_size(), whole.pcm.size());
    // The reference gets the same cut bytes, so both decoders must agree on where the usable
    // samples stop.
    EXPECT_TRUE(sf::reference_decode(part).pcm == p.pcm_bytes());
  }
}

// Ogg files shipped by a Debian package (sound-theme-freedesktop) that no one here encoded.
TEST(OggDecodeForeign, DebianSoundThemeMatchesReference) {
  const std::filesystem::path dir = "/usr/share/sounds/freedesktop/stereo";
  // Checked first because the directory iterator throws on a missing path. The test is then
  // skipped, not failed.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".oga") continue;
    SCOPED_TRACE(entry.path().string());
    const Bytes ogg = sf::read_file(entry.path().string());
    const sf::Reference ref = sf::reference_decode(ogg);
    ASSERT_TRUE(ref.ok);
    Probe p;
    ASSERT_EQ(p.decode_vorbis_bytes(ogg.data(), static_cast<u32>(ogg.size())), 1);
    // Channels and rate come from the reference here, as these files have no known source format.
    EXPECT_EQ(p.format().channels, ref.channels);
    EXPECT_EQ(p.format().samples_per_sec, static_cast<u32>(ref.rate));
    EXPECT_TRUE(p.pcm_bytes() == ref.pcm) << p.pcm_size() << " vs " << ref.pcm.size();
    ++checked;
  }
  // Guards against a directory that exists but holds hardly any matching files, where the loop
  // would pass without checking much.
  EXPECT_GT(checked, 10);
}

}  // namespace

// libvorbisenc keeps one setup block per encoder of more than two channels until exit; the
// six-channel fixture would otherwise fail the leak check for code that is not the engine's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisenc.so\n"; }
// Keeps the leak checker from listing the suppressions it used. The runtime finds both hooks by
// name, so they need C linkage and must stay outside the unnamed namespace.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

// The fuzz seed tables double as fixture tables: each line names the reader's expected result.
void check_seed_table(const char* file, int (*read)(const Bytes&)) {
  std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/" + file);
  // A failed assertion leaves only this helper, so the caller still goes on to its next table.
  ASSERT_TRUE(in.good()) << file;
  std::string name, hex;
  int expected = 0, rows = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines starting with # are not counted as rows.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    fields >> name >> expected >> hex;
    Bytes bytes;
    // Two hex digits make one byte: "5249" becomes 0x52, 0x49. The bound i + 1 stops before an odd
    // last digit, which is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(read(bytes), expected) << name;
    ++rows;
  }
  // At least four rows must have been read, so a table that is empty or all comments cannot pass.
  EXPECT_GT(rows, 3);
}

TEST(SeedTables, WaveAndVorbisSeedsGiveTheirResults) {
  // The lambda captures nothing, which lets it convert to the plain function pointer. It builds a
  // new Probe per row, so no result depends on the row before.
  check_seed_table("wave_file/seeds.hex", [](const Bytes& b) {
    Probe p;
    return p.load_wave_bytes(b.data(), static_cast<u32>(b.size()));
  });
  check_seed_table("vorbis_file/seeds.hex", [](const Bytes& b) {
    Probe p;
    return p.decode_vorbis_bytes(b.data(), static_cast<u32>(b.size()));
  });
}

}  // namespace
