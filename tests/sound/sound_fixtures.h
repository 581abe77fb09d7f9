// Sound fixtures made at test time: tones as PCM, RIFF WAVE images built chunk by chunk, Ogg
// Vorbis streams encoded with libvorbisenc, the "QBV" tag, and the reference decode of an Ogg
// stream by libvorbisfile with the engine's conversion rule applied independently.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../../tools/vorbis_encoder.h"

namespace sound_fixtures {

using Bytes = std::vector<std::uint8_t>;

// Appends the value low byte first, whatever the byte order of the host: 0x00000102 becomes 02 01
// 00 00.
inline void put32(Bytes* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(Bytes* b, std::uint16_t v) {
  b->push_back(static_cast<std::uint8_t>(v));
  b->push_back(static_cast<std::uint8_t>(v >> 8));
}
// The terminating zero is not copied, so a four-letter id takes exactly four bytes.
inline void put_text(Bytes* b, const char* t) { b->insert(b->end(), t, t + std::strlen(t)); }

// Interleaved samples of a sum of sines (amplitude 0.3 each), `bits` 8 (unsigned) or 16.
inline Bytes tone_pcm(int channels, int rate, int bits, double seconds,
                      std::initializer_list<double> hz = {440.0}) {
  // The frame count is cut to a whole number: 0.05 s at 22050 Hz is 1102.5, so 1102 frames.
  const int frames = static_cast<int>(rate * seconds);
  Bytes out;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double v = 0;
      int k = 0;
      // Channel c plays 10% higher per step, so 440 Hz becomes 484 Hz in channel 1 and swapped
      // channels show up. The growing k shifts each further sine by one radian, so they do not all
      // start at zero.
      for (double f : hz) v += 0.3 * std::sin(2 * M_PI * f * (1 + 0.1 * c) * i / rate + k++);
      // Four or more sines can add up past 1 (4 x 0.3 is 1.2), which would overflow the
      // conversions below.
      if (v > 1) v = 1;
      if (v < -1) v = -1;
      if (bits == 8) {
        // Unsigned 8-bit samples have their silence at 128, and the factor 127 keeps the result
        // within 1 to 255.
        out.push_back(static_cast<std::uint8_t>(128 + static_cast<int>(v * 127)));
      } else {
        put16(&out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32000)));
      }
    }
  }
  return out;
}

// The header size is kept apart from the data, so a chunk can claim more or fewer bytes than it
// carries.
struct Chunk {
  std::string id;
  Bytes data;
  std::uint32_t size_field;  // what the header says (usually data.size())
};
inline Chunk chunk(const char* id, Bytes data) {
  // The size is taken before the move, because the vector given away can no longer be asked for
  // it.
  const auto n = static_cast<std::uint32_t>(data.size());
  return Chunk{id, std::move(data), n};
}
inline Chunk chunk_sized(const char* id, Bytes data, std::uint32_t size_field) {
  return Chunk{id, std::move(data), size_field};
}
inline Bytes fmt_record(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                        std::uint32_t avg_override = 0xFFFFFFFF, std::uint16_t extra = 0) {
  Bytes b;
  // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz the average below becomes
  // 176400 bytes a second.
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  put16(&b, tag);
  put16(&b, channels);
  put32(&b, rate);
  // 0xFFFFFFFF means no override, so that one value cannot itself be written as the average.
  put32(&b, avg_override == 0xFFFFFFFF ? align * rate : avg_override);
  put16(&b, align);
  put16(&b, bits);
  // Zero bytes after the 16-byte record make a longer fmt chunk, and chunk() counts them in its
  // size.
  for (std::uint16_t i = 0; i < extra; ++i) b.push_back(0);
  return b;
}
// "RIFF", size, "WAVE", the chunks exactly as given (no pad bytes added).
inline Bytes make_riff(const std::vector<Chunk>& chunks) {
  // The body is built first because the RIFF size covers "WAVE" and the chunks, but not the eight
  // bytes of "RIFF" and the size itself.
  Bytes body;
  put_text(&body, "WAVE");
  for (const Chunk& c : chunks) {
    put_text(&body, c.id.c_str());
    put32(&body, c.size_field);
    body.insert(body.end(), c.data.begin(), c.data.end());
  }
  Bytes out;
  put_text(&out, "RIFF");
  put32(&out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// Tag 1 is plain PCM. With n bytes of samples the RIFF size is 4 + 24 + 8 + n, so 36 + n.
inline Bytes make_wave(int channels, int rate, int bits, const Bytes& pcm) {
  return make_riff(
      {chunk("fmt ", fmt_record(1, static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate),
                                static_cast<std::uint16_t>(bits))),
       chunk("data", pcm)});
}

// Encodes 16-bit interleaved little-endian PCM as Ogg Vorbis (VBR at `quality`, -0.1..1).
inline Bytes encode_vorbis(const Bytes& pcm16, int channels, int rate, float quality = 0.3f,
                           int serial = 1234) {
  // An odd last byte makes no full sample and is dropped by the division.
  std::vector<std::int16_t> samples(pcm16.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(pcm16[2 * i] | (pcm16[2 * i + 1] << 8));
  Bytes out;
  // The encoder takes frames, not single samples, hence the division by the channels. A failed
  // encode gives empty bytes and no partial stream.
  if (!vorbis_encoder::encode(samples.data(), samples.size() / static_cast<std::size_t>(channels), channels,
                              rate, quality, serial, &out))
    out.clear();
  return out;
}

// "QBV", the fourth byte, the u32 size, the Ogg data.
inline Bytes tag_qbv(const Bytes& ogg, std::uint32_t pcm_size, std::uint8_t fourth = ' ') {
  Bytes out;
  put_text(&out, "QBV");
  out.push_back(fourth);
  // The size is stored as given and not checked against the Ogg data, so the caller has to pass
  // the decoded byte count when the two should agree.
  put32(&out, pcm_size);
  out.insert(out.end(), ogg.begin(), ogg.end());
  return out;
}

// The engine's rule computed independently: x 32767 in double, truncated, clamped.
inline std::int16_t reference_pcm16(float v) {
  // NaN has to go first: it passes both comparisons below unchanged, and converting it to an
  // integer is undefined.
  if (std::isnan(v)) return 0;
  // 0.5 gives 16383.5 and truncates to 16383. -1.0 gives -32767, so -32768 is reached only by
  // input below -1.
  double s = static_cast<double>(v) * 32767.0;
  s = std::trunc(s);
  if (s > 32767) s = 32767;
  if (s < -32768) s = -32768;
  return static_cast<std::int16_t>(s);
}

// A read position over borrowed bytes. The vector must outlive it.
struct MemoryOgg {
  const Bytes* data;
  std::size_t pos = 0;
};
inline std::size_t mem_read(void* dst, std::size_t size, std::size_t n, void* src) {
  auto* m = static_cast<MemoryOgg*>(src);
  std::size_t want = size * n;
  std::size_t left = m->data->size() - m->pos;
  // Near the end the read is shortened, and at the end it returns 0, which libvorbisfile takes as
  // end of file.
  if (want > left) want = left;
  std::memcpy(dst, m->data->data() + m->pos, want);
  m->pos += want;
  return size ? want / size : 0;
}
inline int mem_seek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<MemoryOgg*>(src);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                          : static_cast<ogg_int64_t>(m->data->size());
  ogg_int64_t p = base + off;
  // The position just past the last byte is allowed, since libvorbisfile seeks there to learn the
  // length. A refused seek leaves the position as it was.
  if (p < 0 || p > static_cast<ogg_int64_t>(m->data->size())) return -1;
  m->pos = static_cast<std::size_t>(p);
  return 0;
}
inline long mem_tell(void* src) { return static_cast<long>(static_cast<MemoryOgg*>(src)->pos); }

struct Reference {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  Bytes pcm;  // 16-bit little-endian, interleaved
};
// libvorbisfile's decode of a plain Ogg stream (no tag), converted by reference_pcm16.
inline Reference reference_decode(const Bytes& ogg) {
  Reference r;
  MemoryOgg m{&ogg};
  OggVorbis_File vf;
  // The close callback is null because the bytes belong to the caller and there is nothing to
  // close.
  ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
  // On failure ok stays false and the PCM empty. A file that did not open needs no ov_clear.
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return r;
  vorbis_info* vi = ov_info(&vf, -1);
  r.channels = vi->channels;
  r.rate = vi->rate;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    // A hole is a gap in the data, reported as a negative number. It must be tested before the end
    // check, which would otherwise stop the decode there.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    // libvorbisfile gives one array per channel, so the frame loop is the outer one to make the
    // samples interleaved.
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < r.channels; ++c)
        put16(&r.pcm, static_cast<std::uint16_t>(reference_pcm16(pcm[c][i])));
  }
  ov_clear(&vf);
  r.ok = true;
  return r;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
inline Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& path, const Bytes& b) {
  // Binary mode keeps line-end bytes unchanged, and an existing file is replaced in full.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace sound_fixtures
