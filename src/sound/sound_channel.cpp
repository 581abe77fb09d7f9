/*
 * Holds one sound as PCM in memory and plays it through a table of device buffers, its copies.
 * After attach(), load() decodes the file and sizes the table; create_buffer() then fills the next
 * copy and answers its number, which the play, volume, pan and effect calls take. These go through
 * copy_buffer(), so a number without a buffer does nothing or gives a default. The readers at the
 * end parse the header of a wave or Ogg source for streaming and leave the format and the data
 * position in the members.
 */
#include "sound/sound_channel.h"

#include <cstring>

#include "core/system_texts.h"
#include "platform/desktop.h"
#include "sound/ogg_headers.h"

namespace {

// Null stands for a result without a name here; create_buffer() then shows just the general
// message.
const char* lock_error_name(plat::AudioResult r) {
  switch (r) {
    case plat::AudioResult::kInvalidParam: return "DSERR_INVALIDPARAM";
    case plat::AudioResult::kInvalidCall: return "DSERR_INVALIDCALL";
    default: return nullptr;
  }
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

SoundChannel::~SoundChannel() { release_copies(); }

// Stops each buffer before letting it go. With the table size at 0, copy_buffer() answers null for
// any number until a new table is made.
void SoundChannel::release_copies() {
  for (auto& c : copies_) {
    if (c) c->stop();
    c.reset();
  }
  table_size_ = 0;
}

// The old copies go even when the count is refused. No buffer is made here: the entries stay null
// until create_buffer() reaches them.
bool SoundChannel::make_copy_table(int count) {
  release_copies();
  if (count < 1 || count > kMaxCopies) return false;
  table_size_ = count;
  return true;
}

void SoundChannel::close() {
  release_copies();
  SoundSource::close();
}

// Null also for a number inside the table whose buffer has not been created yet.
plat::SoundBuffer* SoundChannel::copy_buffer(int copy) const {
  if (copy < 0 || copy >= table_size_) return nullptr;
  return copies_[copy].get();
}

void SoundChannel::attach(PackArchive* pack, const String* pack_path, int three_d, int window) {
  set_pack(pack, pack_path);
  three_d_ = three_d;
  window_ = window;
  params_3d_.size = 64;
}

// A count outside 1..kMaxCopies returns before anything changes. Otherwise the file is tried as a
// wave first and as Vorbis second; if both fail the table is left empty, which makes
// create_buffer() answer -1.
void SoundChannel::load(const char* name, int count) {
  if (count < 1 || count > kMaxCopies) return;
  copy_count_ = count;
  loaded_ = 1;
  if (load_wave_file(name) != 1 && decode_vorbis_file(name) != 1) {
    release_copies();
    return;
  }
  if (pcm_.size() == 0 || !make_copy_table(count)) {
    release_copies();
    return;
  }
  next_copy_ = 0;
  // Computed in double, as size * 1000 would overflow 32 bits from about 4.3 million bytes on. For
  // example 352800 bytes at 176400 bytes per second give 2000 ms.
  length_ms_ = static_cast<int>(static_cast<double>(pcm_.size()) / format_.avg_bytes_per_sec * 1000.0);
}

int SoundChannel::open_stream(const char*) { return 0; }

// Makes a zero-filled sound with one copy. The buffer has a fixed size, so its length depends on
// the format: 88200 bytes last 1000 ms in 44100 Hz 16-bit mono and 500 ms in stereo.
void SoundChannel::make_blank(int channels, int rate, int bits) {
  close();
  kind_ = kWave;
  format_ = plat::WaveFormat{};
  format_.format_tag = plat::kWaveFormatPcm;
  format_.channels = static_cast<u16>(channels);
  format_.samples_per_sec = static_cast<u32>(rate);
  format_.bits_per_sample = static_cast<u16>(bits);
  format_.block_align = static_cast<u16>(channels * bits / 8);
  format_.avg_bytes_per_sec = static_cast<u32>(format_.block_align) * format_.samples_per_sec;
  constexpr u32 kBlankBytes = 88200;
  // On failure the table is still empty from close(), so no buffer can be created from this
  // channel.
  if (!pcm_.assign_zero(kBlankBytes)) return;
  wave_image();
  copy_count_ = 1;
  next_copy_ = 0;
  make_copy_table(1);
  length_ms_ = format_.avg_bytes_per_sec
                   ? static_cast<int>(static_cast<double>(kBlankBytes) / format_.avg_bytes_per_sec * 1000.0)
                   : 0;
}

// Hands out the copies in turn, so one sound can overlap itself: with a table of 3 the answers run
// 0, 1, 2, 0. The caller keeps the number to control that copy. After a failure the answer is -1
// and the turn does not move on.
int SoundChannel::create_buffer(plat::AudioDevice* device) {
  const int p = next_copy_;
  if (table_size_ == 0 || p >= table_size_ || !device) return -1;
  // A copy's buffer is made on its first turn; later turns refill the one that is there.
  if (!copies_[p]) {
    plat::BufferDesc desc;
    desc.flags = kStaticBufferFlags;
    if (three_d_) {
      // 3D buffers, with an effect chain for sounds of 300 ms or more; the platform has neither
      // and refuses the buffer.
      desc.flags =
          plat::buffer_caps::kGlobalFocus | plat::buffer_caps::kCtrlVolume | plat::buffer_caps::kCtrl3D;
      if (length_ms_ >= 300) desc.flags |= plat::buffer_caps::kCtrlFx;
    }
    desc.bytes = pcm_.size();
    desc.format = &format_;
    // Left null on failure, so the next call tries to create it again.
    if (device->create_buffer(desc, &copies_[p]) != plat::AudioResult::kOk) copies_[p].reset();
  }
  plat::SoundBuffer* b = copies_[p].get();
  if (!b) return -1;
  // A copy used before may still stand at its old position and volume.
  b->set_position(0);
  b->set_volume(0);
  void* dst = nullptr;
  u32 n = 0;
  const plat::AudioResult r =
      b->lock(0, pcm_.size(), &dst, &n, nullptr, nullptr, plat::lock_flags::kEntireBuffer);
  if (r != plat::AudioResult::kOk) {
    plat::message_box(sound_text::kLockFailed, "", plat::BoxIcon::None);
    if (const char* name = lock_error_name(r)) plat::message_box(name, "", plat::BoxIcon::None);
    return -1;
  }
  // The smaller of the locked size and the PCM size is copied, so neither block is overrun.
  std::memcpy(dst, pcm_.data(), n < pcm_.size() ? n : pcm_.size());
  b->unlock(dst, n, nullptr, 0);
  next_copy_ = static_cast<u16>(p + 1 >= table_size_ ? 0 : p + 1);
  return p;
}

void SoundChannel::apply_frequency(int copy, int hz) { set_frequency(copy, hz); }
void SoundChannel::set_frequency(int copy, int hz) {
  // Clamped while still signed: a shift from 200 Hz by -500 gives -300 and ends at 100, where a
  // direct conversion to unsigned would give a huge rate.
  if (plat::SoundBuffer* b = copy_buffer(copy)) b->set_frequency(static_cast<u32>(clamp(hz, 100, 100000)));
}
// Reads the present rate from the buffer and goes through set_frequency(), which applies the
// limits. If the rate cannot be read nothing changes; shift_pan() and shift_volume() work the same
// way.
void SoundChannel::shift_frequency(int copy, int delta) {
  plat::SoundBuffer* b = copy_buffer(copy);
  u32 hz = 0;
  if (!b || b->get_frequency(&hz) != plat::AudioResult::kOk) return;
  set_frequency(copy, static_cast<int>(hz) + delta);
}

void SoundChannel::apply_pan(int copy, int pan) { set_pan(copy, pan); }
void SoundChannel::set_pan(int copy, int pan) {
  if (plat::SoundBuffer* b = copy_buffer(copy)) b->set_pan(clamp(pan, plat::kPanLeft, plat::kPanRight));
}
void SoundChannel::shift_pan(int copy, int delta) {
  plat::SoundBuffer* b = copy_buffer(copy);
  i32 pan = 0;
  if (!b || b->get_pan(&pan) != plat::AudioResult::kOk) return;
  set_pan(copy, pan + delta);
}
void SoundChannel::pan_left(int copy) { set_pan(copy, plat::kPanLeft); }
void SoundChannel::pan_right(int copy) { set_pan(copy, plat::kPanRight); }

void SoundChannel::apply_volume(int copy, int volume) { set_volume(copy, volume); }
void SoundChannel::set_volume(int copy, int volume) {
  if (plat::SoundBuffer* b = copy_buffer(copy))
    b->set_volume(clamp(volume, plat::kVolumeMin, plat::kVolumeMax));
}
void SoundChannel::shift_volume(int copy, int delta) {
  plat::SoundBuffer* b = copy_buffer(copy);
  i32 v = 0;
  if (!b || b->get_volume(&v) != plat::AudioResult::kOk) return;
  set_volume(copy, v + delta);
}
// A missing copy or a failed query reads as the lowest volume.
int SoundChannel::get_volume(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  i32 v = plat::kVolumeMin;
  if (!b || b->get_volume(&v) != plat::AudioResult::kOk) return plat::kVolumeMin;
  return v;
}

void SoundChannel::play(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  if (!b) return;
  // Read before the start, so position_ms_ tells where this playback begins. play() itself does
  // not rewind.
  update_position(copy);
  b->play(false);
}
void SoundChannel::play_loop(int copy, int) {
  if (plat::SoundBuffer* b = copy_buffer(copy)) b->play(true);
}
void SoundChannel::play_loop_from(int copy, int) { play_loop(copy, 0); }
// The time is ignored: the sound stops at once.
void SoundChannel::fade_out(int copy, int) { stop(copy); }
void SoundChannel::fade_in(int, int) {}
void SoundChannel::stop(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  if (!b) return;
  // Rewound as well as stopped, so that the next play() starts from the beginning.
  b->set_position(0);
  b->stop();
}
void SoundChannel::seek(int, int) {}

// position_ms_ is one value for the whole channel, that of the copy measured last; when the query
// fails it keeps its old value. The product is taken in 64 bits: cursor 44100 at 88200 bytes per
// second gives 500 ms.
void SoundChannel::update_position(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  u32 cursor = 0;
  if (!b || format_.avg_bytes_per_sec == 0 || b->get_position(&cursor, nullptr) != plat::AudioResult::kOk)
    return;
  position_ms_ = static_cast<int>(static_cast<u64>(cursor) * 1000 / format_.avg_bytes_per_sec);
}

// The eight effect_ methods come here through effect(). They ignore their parameters and report
// whether the buffer accepts an effect; a streaming channel is refused outright.
plat::SoundBuffer* SoundChannel::enable_fx(int copy) {
  if (streaming_) return nullptr;
  plat::SoundBuffer* b = copy_buffer(copy);
  if (!b || b->set_effects(1) != plat::AudioResult::kOk) return nullptr;
  return b;
}

int SoundChannel::effect(int copy) { return enable_fx(copy) ? 1 : 0; }
void SoundChannel::clear_effects(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  if (!b) return;
  // Stopped but not rewound, unlike stop(), and not started again afterwards.
  b->stop();
  b->set_effects(0);
}
int SoundChannel::effect_echo(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_chorus(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_compressor(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_distortion(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_flanger(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_gargle(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_param_eq(int copy, const void*) { return effect(copy); }
int SoundChannel::effect_reverb(int copy, const void*, int) { return effect(copy); }

// Keeps the vectors in the channel without passing them to a buffer. A null pointer leaves the
// former value in place.
void SoundChannel::set_3d_position(int, const SoundVector* position, const SoundVector* velocity) {
  if (!three_d_) return;
  if (position) params_3d_.position = *position;
  if (velocity) params_3d_.velocity = *velocity;
}

int SoundChannel::is_playing(int copy) {
  plat::SoundBuffer* b = copy_buffer(copy);
  u32 st = 0;
  if (!b || b->get_status(&st) != plat::AudioResult::kOk) return 0;
  return (st & plat::buffer_status::kPlaying) ? 1 : 0;
}
int SoundChannel::length_ms(int) const { return length_ms_; }
int SoundChannel::position_ms() const { return position_ms_; }
int SoundChannel::copy_count() const { return copy_count_; }

double SoundChannel::sample_value(u32 byte_offset) const {
  // The size is tested for 2 first, because size - 2 is unsigned and would wrap for a shorter
  // sound.
  if (!pcm_.data() || pcm_.size() < 2 || byte_offset > pcm_.size() - 2) return 0.0;
  const u8* p = pcm_.data() + byte_offset;
  const i16 s = static_cast<i16>(p[0] | (p[1] << 8));
  // The sign is turned over: the bytes 00 40 are 16384 and give -0.5. Zero is handled apart so
  // that the result is not -0.0.
  return s == 0 ? 0.0 : -static_cast<double>(s) / 32768.0;
}

void SoundChannel::stop_buffer() {}
void SoundChannel::play_buffer(int) {}

// --- streaming readers -------------------------------------------------------------------------

int SoundChannel::read_wave_header(const char* name) {
  // On success the source stays open and stands at the first sample; the failures after this line
  // close it again.
  if (!open_source(name)) return 0;
  u8 head[12];
  if (source_read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    close_source();
    return 0;
  }
  plat::WaveFormat f{};
  bool have_format = false, have_data = false;
  u32 offset = 12;
  u32 pcm_size = 0;
  // offset keeps step with the reads, so at the data chunk it is the place of the samples. In a
  // plain file it goes from 12 to 16 after the format id, 36 after the record, 40 after the data
  // id and 44 after its size.
  while (!source_at_end()) {
    u8 id[4];
    if (source_read(id, 4) != 4) break;
    offset += 4;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      u8 word[4];
      if (source_read(word, 4) != 4) break;
      const u32 t = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<u32>(word[3]) << 24);
      u8 record[16] = {};
      // A record shorter than 16 bytes leaves the remaining fields at zero.
      source_read(record, t < 16 ? t : 16);
      if (t > 16) {
        // Steps over what a longer record holds beyond 16 bytes: with offset 16 and a size of 18
        // the end is 38. The sum is made in 64 bits and held to the file size, so a damaged size
        // cannot wrap around.
        const u64 end = static_cast<u64>(offset) + 4 + t;
        source_seek(end > source_size() ? source_size() : static_cast<u32>(end));
      }
      offset = source_position();
      f.format_tag = static_cast<u16>(record[0] | (record[1] << 8));
      if (f.format_tag != plat::kWaveFormatPcm) {
        close_source();
        return 0;
      }
      f.channels = static_cast<u16>(record[2] | (record[3] << 8));
      f.samples_per_sec =
          record[4] | (record[5] << 8) | (record[6] << 16) | (static_cast<u32>(record[7]) << 24);
      f.avg_bytes_per_sec =
          record[8] | (record[9] << 8) | (record[10] << 16) | (static_cast<u32>(record[11]) << 24);
      f.block_align = static_cast<u16>(record[12] | (record[13] << 8));
      f.bits_per_sample = static_cast<u16>(record[14] | (record[15] << 8));
      have_format = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      u8 word[4];
      if (source_read(word, 4) != 4) break;
      pcm_size = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<u32>(word[3]) << 24);
      offset += 4;
      have_data = true;
      break;
    }
  }
  if (!have_format || !have_data || !usable_format(&f, true)) {
    close_source();
    return 0;
  }
  // The samples end where the file does, and on a whole frame.
  const u32 avail = source_size() > offset ? source_size() - offset : 0;
  if (pcm_size > avail) pcm_size = avail;
  // With frames of 4 bytes, 1003 bytes become 1000.
  pcm_size -= pcm_size % f.block_align;
  if (pcm_size == 0) {
    close_source();
    return 0;
  }
  // The members are written after the last check, so a refused file leaves the former format and
  // data position untouched.
  format_ = f;
  declared_pcm_size_ = pcm_size;
  data_start_ = offset;
  source_seek(offset);
  kind_ = kWave;
  return 1;
}

// Accepts a bare Ogg file or one behind a QBV tag, which carries a little-endian size in its bytes
// 4..7. The fourth byte of the tag is not compared.
int SoundChannel::read_sound_header(const char* name) {
  if (!open_source(name)) return 0;
  u8 head[8];
  if (source_read(head, 4) != 4) {
    close_source();
    return 0;
  }
  if (std::memcmp(head, "OggS", 4) == 0) {
    ogg_data_start_ = 0;
  } else if (std::memcmp(head, "QBV", 3) == 0 && source_read(head + 4, 4) == 4) {
    declared_pcm_size_ = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<u32>(head[7]) << 24);
    // The Ogg data stands at offset 8; a damaged tag is searched behind, a bounded distance.
    constexpr u32 kSearch = 65536;
    u8* window = new (std::nothrow) u8[kSearch];
    if (!window) {
      close_source();
      return 0;
    }
    const u32 got = source_read(window, kSearch);
    const u32 start = find_tagged_ogg_start(window, got);
    delete[] window;
    // The answer is used as a file position as it stands, and 0 means that no Ogg data was found.
    if (start == 0) {
      close_source();
      return 0;
    }
    ogg_data_start_ = static_cast<i32>(start);
  } else {
    close_source();
    return 0;
  }
  // The checks above have read past the start of the Ogg data, so the source goes back to it
  // before the headers are parsed.
  source_seek(static_cast<u32>(ogg_data_start_));
  u32 bytes = 0;
  if (read_vorbis_headers(&bytes) != 1 || !vorbis_.synthesis_init()) {
    vorbis_.clear();
    close_source();
    return 0;
  }
  const int channels = vorbis_.channels();
  format_ = plat::WaveFormat{};
  format_.format_tag = plat::kWaveFormatPcm;
  format_.channels = static_cast<u16>(channels);
  format_.samples_per_sec = static_cast<u32>(vorbis_.rate());
  // The samples are described as 16-bit, so a frame is two bytes per channel: stereo at 44100 Hz
  // gives 4-byte frames and 176400 bytes per second.
  format_.bits_per_sample = 16;
  format_.block_align = static_cast<u16>(channels * 2);
  format_.avg_bytes_per_sec = format_.block_align * format_.samples_per_sec;
  // This is where reading goes on, not the first audio byte: the headers were read in whole
  // chunks, and what followed them is already in the sync layer.
  data_start_ = source_position();
  kind_ = kOgg;
  return 1;
}

// Wraps the source so that data_hook() gets each chunk, in place, before the Vorbis sync layer
// does. An empty read at the end of the data skips the hook.
int SoundChannel::read_vorbis_headers(u32* bytes_read) {
  auto read = [this](u8* dst, u32 n) -> u32 {
    const u32 got = source_read(dst, n);
    if (got) data_hook(dst, got);
    return got;
  };
  return read_vorbis_header_packets(&vorbis_, read, bytes_read);
}
