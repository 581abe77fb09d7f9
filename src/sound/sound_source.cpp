/*
 * Finds a sound by name and turns it into PCM, either whole in memory or as an open stream source.
 * The whole-sound path gets all the bytes through read_whole, parses or decodes them, and leaves
 * the samples in pcm_ with format_ and kind_ describing them. The stream path keeps file_ open on
 * a window from source_start_ to source_end_, so a pack entry and a loose file read alike.
 * set_pack has to come before a load for pack entries to be found; without it names go straight to
 * disk.
 */
#include "sound/sound_source.h"

#include <cstdlib>
#include <cstring>

#include "sound/ogg_headers.h"

namespace {

u32 le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
bool tag_is(const u8* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Appends the interleaved 16-bit values as little-endian bytes.
u32 append_pcm16(PcmData* pcm, const i16* values, int count) {
  // Sized for one conversion, so count must not exceed kConvertValues. Splitting by hand gives the
  // same byte order on any host: -2 becomes 0xFFFE and is stored as FE FF.
  u8 bytes[VorbisStream::kConvertValues * 2];
  for (int i = 0; i < count; ++i) {
    const u16 v = static_cast<u16>(values[i]);
    bytes[2 * i] = static_cast<u8>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<u8>(v >> 8);
  }
  return pcm->append(bytes, static_cast<u32>(count) * 2);
}

}  // namespace

// --- SoundFile ---------------------------------------------------------------------------------

StatusCode SoundFile::open(const char* path) {
  close();
  if (open_read(path) != status::kOk) return status::kOpenFailed;
  return status::kOk;
}

// --- PcmData -----------------------------------------------------------------------------------

PcmData::~PcmData() { free(); }

void PcmData::free() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = limit_ = 0;
  out_of_memory_ = false;
}

bool PcmData::reserve(u32 n) {
  if (n <= capacity_) return true;
  // On failure realloc leaves the old block alone and data_ still points at it, so the bytes held
  // so far survive and append can retry with less.
  void* p = std::realloc(data_, n);
  if (!p) return false;
  data_ = static_cast<u8*>(p);
  capacity_ = n;
  return true;
}

bool PcmData::start(u32 limit, u32 expect) {
  free();
  limit_ = limit;
  // Halving settles for less when memory is short: 40 MB is tried, then 20, then 10. If that
  // reaches 0, a single byte is tried at the end; a limit of 0 needs no memory and succeeds.
  if (expect > limit) expect = limit;
  while (expect > 0 && !reserve(expect)) expect /= 2;
  return limit == 0 || capacity_ > 0 || reserve(1);
}

u32 PcmData::append(const u8* src, u32 n) {
  if (out_of_memory_ || size_ >= limit_) return 0;
  // After this clamp size_ + n is at most limit_, so the 32-bit sums below cannot wrap.
  if (n > limit_ - size_) n = limit_ - size_;
  if (size_ + n > capacity_) {
    // Doubling keeps the number of copies low, with 64 KB as the least step and the limit as the
    // ceiling. With 100000 bytes reserved, 99000 used and 4000 arriving, 200000 is asked for; if
    // that fails, the exact 103000 is tried before giving up.
    u64 want = static_cast<u64>(capacity_) * 2;
    if (want < static_cast<u64>(size_) + n) want = static_cast<u64>(size_) + n;
    if (want < 65536) want = 65536;
    if (want > limit_) want = limit_;
    if (!reserve(static_cast<u32>(want)) && !reserve(size_ + n)) {
      out_of_memory_ = true;
      return 0;
    }
  }
  std::memcpy(data_ + size_, src, n);
  size_ += n;
  return n;
}

bool PcmData::assign_zero(u32 n) {
  free();
  if (n == 0) return true;
  data_ = static_cast<u8*>(std::calloc(n, 1));
  if (!data_) return false;
  size_ = capacity_ = limit_ = n;
  return true;
}

// --- SoundSource: bookkeeping ------------------------------------------------------------------

SoundSource::SoundSource() = default;

SoundSource::~SoundSource() { close_source(); }

void SoundSource::data_hook(u8*, u32) {}

void SoundSource::set_next(const char*, int, int) {}

void SoundSource::reset() {
  close();
  loaded_ = 1;
  copy_count_ = -1;
  next_copy_ = 0;
  length_ms_ = position_ms_ = 0;
  kind_ = kNone;
  format_ = plat::WaveFormat{};
  declared_pcm_size_ = 0;
  data_start_ = 0;
  streaming_ = 0;
  pack_entry_ = PackEntry{};
}

void SoundSource::close() {
  vorbis_.clear();
  pcm_.free();
  close_source();
  staging_.free();
}

void SoundSource::set_pack(PackArchive* pack, const String* pack_path) {
  voice_pack_ = pack;
  pack_path_ = pack_path;
}

u32 SoundSource::data_size() const { return pcm_.size(); }

const u8* SoundSource::wave_image() {
  if (!pcm_.data() || pcm_.size() == 0) return nullptr;
  const u32 size = pcm_.size();
  if (size > kPcmLimit) return nullptr;
  // 46 is the 44-byte header plus two zero bytes behind the samples, which neither size field
  // counts: 1000 bytes of PCM give 1046 allocated, 1036 in the RIFF field and 1000 in the data
  // field.
  if (staging_.alloc(size + 46) != status::kOk) return nullptr;
  staging_.seek(0);
  staging_.put_raw("RIFF", 4);
  staging_.put_dword(size + 36);
  staging_.put_raw("WAVEfmt ", 8);
  staging_.put_dword(static_cast<u32>(16));
  staging_.put_word(format_.format_tag);
  staging_.put_word(format_.channels);
  staging_.put_dword(format_.samples_per_sec);
  staging_.put_dword(format_.avg_bytes_per_sec);
  staging_.put_word(format_.block_align);
  staging_.put_word(format_.bits_per_sample);
  staging_.put_raw("data", 4);
  staging_.put_dword(size);
  staging_.put_raw(pcm_.data(), size);
  staging_.put_word(static_cast<u16>(0));
  return staging_.data();
}

bool SoundSource::usable_format(plat::WaveFormat* f, bool check_avg_field) {
  if (f->format_tag != plat::kWaveFormatPcm) return false;
  if (f->channels == 0 || f->samples_per_sec == 0) return false;
  if (f->bits_per_sample != 8 && f->bits_per_sample != 16) return false;
  if (check_avg_field && f->avg_bytes_per_sec == 0) return false;
  // The two derived fields are recomputed: files written by careless tools carry wrong ones.
  f->block_align = static_cast<u16>(f->channels * f->bits_per_sample / 8);
  // 16-bit stereo at 44100 gives a block of 4 and 176400 bytes a second; the product is taken in
  // 64 bits because a large rate could exceed the 32-bit field.
  const u64 avg = static_cast<u64>(f->block_align) * f->samples_per_sec;
  if (avg > 0xFFFFFFFFu) return false;
  f->avg_bytes_per_sec = static_cast<u32>(avg);
  return true;
}

// --- whole-sound readers -----------------------------------------------------------------------

int SoundSource::read_pack_entry(const char* name, MemoryFile* out) {
  if (!voice_pack_ || !pack_path_ || !name || !out) return 0;
  PackEntry e{};
  if (voice_pack_->entry_info(name, &e) != status::kOk || e.size == 0) return 0;
  SoundFile f;
  if (f.open(pack_path_->c_str()) != status::kOk) return 0;
  u32 file_size = 0;
  // The offset is compared first so that the subtraction cannot wrap. In a file of 1000 bytes, an
  // entry at 900 of size 200 is refused, as 200 exceeds the 100 left.
  if (f.size_checked(&file_size) != status::kOk || e.offset > file_size || e.size > file_size - e.offset)
    return 0;
  if (out->alloc(e.size) != status::kOk) return 0;
  if (f.seek(e.offset) != status::kOk || f.read(out->data(), e.size) != status::kOk) {
    out->free();
    return 0;
  }
  return 1;
}

bool SoundSource::read_whole(const char* name, MemoryFile* out) {
  if (!name || !*name) return false;
  if (read_pack_entry(name, out)) return true;
  if (out->load_file(name, 0) != status::kOk) {
    out->free();
    return false;
  }
  return out->buffer_size() > 0;
}

int SoundSource::load_wave_file(const char* name) {
  MemoryFile whole;
  if (!read_whole(name, &whole)) return 0;
  return load_wave_bytes(whole.data(), whole.buffer_size());
}

int SoundSource::decode_vorbis_file(const char* name) {
  MemoryFile whole;
  if (!read_whole(name, &whole)) return 0;
  return decode_vorbis_bytes(whole.data(), whole.buffer_size());
}

int SoundSource::load_wave_bytes(const u8* data, u32 size) {
  if (!data || size < 12 || !tag_is(data, "RIFF") || !tag_is(data + 8, "WAVE")) return 0;
  plat::WaveFormat f{};
  bool have_format = false;
  u32 pos = 12;
  const u8* id = nullptr;
  // Advances by four bytes and not by the chunk's size, so an unknown chunk's size word and
  // contents are tested as ids in turn. With fewer than four bytes left id becomes null, which
  // ends the scan.
  auto next_id = [&]() {
    id = pos + 4 <= size ? data + pos : nullptr;
    pos = pos + 4 <= size ? pos + 4 : size;
  };
  // The data chunk's size word at `pos`; the samples follow, clamped to what the file holds.
  auto take_data = [&]() -> int {
    if (pos + 4 > size) return 0;
    u32 n = le32(data + pos);
    pos += 4;
    if (n > size - pos) n = size - pos;
    // have_format is still false when "data" stands before "fmt ", and such a sound is refused.
    if (!have_format || n == 0 || !usable_format(&f, true)) return 0;
    n -= n % f.block_align;  // whole frames only
    if (n == 0 || n > kPcmLimit) return 0;
    if (!pcm_.start(n, n) || pcm_.append(data + pos, n) != n) {
      pcm_.free();
      return 0;
    }
    format_ = f;
    kind_ = kWave;
    return 1;
  };
  next_id();
  while (id && pos < size) {
    if (tag_is(id, "fmt ")) {
      if (pos + 4 > size) break;
      const u32 n = le32(data + pos);
      pos += 4;
      // Zeros stand in for fields a short chunk lacks: with 12 bytes the bit depth stays 0 and
      // usable_format refuses it later.
      u8 record[16] = {};
      const u32 avail = size - pos;
      u32 take = n < 16 ? n : 16;
      if (take > avail) take = avail;
      std::memcpy(record, data + pos, take);
      pos = n > avail ? size : pos + n;
      f.format_tag = le16(record);
      if (f.format_tag != plat::kWaveFormatPcm) return 0;
      f.channels = le16(record + 2);
      f.samples_per_sec = le32(record + 4);
      f.avg_bytes_per_sec = le32(record + 8);
      f.block_align = le16(record + 12);
      f.bits_per_sample = le16(record + 14);
      have_format = true;
    }
    if (tag_is(id, "data")) return take_data();
    if (tag_is(id, "JUNK")) {
      // The byte scan finds the first "data" behind the junk, wherever it stands.
      for (u32 p = pos; p + 4 <= size; ++p) {
        if (tag_is(data + p, "data")) {
          pos = p + 4;
          return take_data();
        }
      }
      return 0;
    }
    next_id();
  }
  return 0;  // no "data" chunk: nothing to play
}

int SoundSource::decode_vorbis_bytes(const u8* data, u32 size) {
  if (!data || size < 4) return 0;
  u32 start = 0;
  bool tagged = false;
  u32 limit = kPcmLimit;
  u32 declared = 0;
  if (tag_is(data, "OggS")) {
    start = 0;
  } else if (std::memcmp(data, "QBV", 3) == 0 && size >= 8) {
    tagged = true;
    declared = le32(data + 4);
    // The tag can lower the limit but not raise it. A declared size of 0 passes: decoding then
    // succeeds with no PCM stored.
    if (declared < limit) limit = declared;
    start = find_tagged_ogg_start(data + 8, size - 8);
    if (start == 0) return 0;
  } else {
    return 0;
  }

  vorbis_.clear();
  OggChunks chunks(data + start, size - start);
  // Tagged data passes through the hook before the sync layer sees it.
  auto read = [&](u8* dst, u32 n) -> u32 {
    const u32 got = chunks.read(dst, n);
    if (tagged && got) data_hook(dst, got);
    return got;
  };
  int rc = read_vorbis_header_packets(&vorbis_, read, nullptr);
  if (rc != 1) {
    vorbis_.clear();
    return rc;
  }
  if (!vorbis_.synthesis_init()) {
    vorbis_.clear();
    return -1;
  }
  // Copied now, because the decoder is cleared before format_ is filled in.
  const int channels = vorbis_.channels();
  const long rate = vorbis_.rate();
  limit -= limit % static_cast<u32>(channels * 2);  // whole frames only
  // About ten times the compressed size is a fair first reservation for a Vorbis file.
  const u64 expect = static_cast<u64>(size) * 10;
  if (!pcm_.start(limit, expect > limit ? limit : static_cast<u32>(expect))) {
    vorbis_.clear();
    return -1;
  }

  i16 values[VorbisStream::kConvertValues];
  bool end = false;
  while (!end) {
    // Pages already buffered are used up before more bytes are written; 0 asks for bytes, while a
    // negative answer means bytes were skipped to regain sync and the loop simply asks again.
    const int page = vorbis_.page_out();
    if (page == 0) {
      u8 buf[kChunkBytes];
      const u32 got = chunks.read(buf, kChunkBytes);
      if (got == 0) break;
      vorbis_.write(buf, got);
      continue;
    }
    if (page < 0) continue;
    if (vorbis_.page_in() != 0) continue;
    int packet;
    // Each packet's samples are drained before the next packet is taken. Once the limit is reached
    // append takes nothing, yet decoding runs on to the end of the stream.
    while ((packet = vorbis_.packet_out()) != 0) {
      if (packet < 0) continue;
      if (vorbis_.synthesis_packet() != 0) continue;
      int samples;
      while ((samples = vorbis_.pcm_out(values)) > 0) append_pcm16(&pcm_, values, samples * channels);
    }
    if (vorbis_.page_eos()) end = true;
  }
  vorbis_.clear();

  format_ = plat::WaveFormat{};
  format_.format_tag = plat::kWaveFormatPcm;
  format_.channels = static_cast<u16>(channels);
  format_.samples_per_sec = static_cast<u32>(rate);
  format_.bits_per_sample = 16;
  format_.block_align = static_cast<u16>(channels * 2);
  format_.avg_bytes_per_sec = format_.block_align * format_.samples_per_sec;
  declared_pcm_size_ = tagged ? declared : pcm_.size();
  kind_ = kOgg;
  return 1;
}

u32 SoundSource::find_tagged_ogg_start(const u8* after_tag, u32 n) {
  // The result counts from the start of the sound, not from after_tag; as it is at least 8, 0 can
  // mean not found.
  for (u32 p = 0; p + 4 <= n; ++p)
    if (tag_is(after_tag + p, "OggS")) return 8 + p;
  return 0;
}

// --- the open source of a stream ---------------------------------------------------------------

int SoundSource::open_source(const char* name) {
  close_source();
  if (!name || !*name) return 0;
  file_ = new (std::nothrow) SoundFile;
  if (!file_) return 0;
  PackEntry e{};
  // An entry in the pack decides the matter: if the pack file then fails to open, there is no
  // second try on disk, unlike in read_whole.
  const bool in_pack =
      voice_pack_ && pack_path_ && voice_pack_->entry_info(name, &e) == status::kOk && e.size > 0;
  if (file_->open(in_pack ? pack_path_->c_str() : name) != status::kOk) {
    close_source();
    return 0;
  }
  u32 file_size = 0;
  if (file_->size_checked(&file_size) != status::kOk) {
    close_source();
    return 0;
  }
  if (in_pack) {
    if (e.offset > file_size || e.size > file_size - e.offset) {
      close_source();
      return 0;
    }
    pack_entry_ = e;
    source_start_ = e.offset;
    source_end_ = e.offset + e.size;
  } else {
    pack_entry_ = PackEntry{};
    source_start_ = 0;
    source_end_ = file_size;
  }
  source_seek(0);
  return 1;
}

void SoundSource::close_source() {
  if (file_) {
    file_->close();
    delete file_;
    file_ = nullptr;
  }
  source_start_ = source_end_ = 0;
  source_end_flag_ = false;
}

u32 SoundSource::source_read(u8* dst, u32 n) {
  if (!file_ || !file_->is_open()) {
    source_end_flag_ = true;
    return 0;
  }
  // Positions are absolute in the file, so reads stop at source_end_ even when the pack goes on.
  // The flag is raised by a call that gives no bytes, not by the one that reaches the end: with 10
  // bytes left, a request for 4096 gives 10, and the next gives 0 and sets it.
  const u32 pos = file_->position();
  const u32 avail = pos < source_end_ ? source_end_ - pos : 0;
  if (n > avail) n = avail;
  if (n == 0) {
    source_end_flag_ = true;
    return 0;
  }
  const u32 before = file_->position();
  (void)file_->read(dst, n);  // a short read shows in the position
  const u32 got = file_->position() - before;
  if (got == 0) source_end_flag_ = true;
  return got;
}

void SoundSource::source_seek(u32 offset) {
  source_end_flag_ = false;
  if (!file_) return;
  const u32 size = source_end_ - source_start_;
  if (offset > size) offset = size;
  file_->seek(source_start_ + offset);
}

u32 SoundSource::source_position() const {
  if (!file_) return 0;
  const u32 pos = file_->position();
  return pos > source_start_ ? pos - source_start_ : 0;
}
