/*
 * Plays a sound while it is being read, by keeping a ring buffer of the audio device filled ahead
 * of the play position. open_stream finds the format, create_buffer sizes the ring from it, and a
 * play call fills the whole ring and starts the timer, so they must run in that order. From then
 * on tick moves the fade and refills at most one segment. WAVE bytes go from the source straight
 * into the ring, while Ogg is decoded into staging_ring_ first, with the surplus kept in carry_.
 * stop can hand over to a queued next sound.
 */
#include "sound/stream_channel.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/system.h"

StreamChannel::StreamChannel() { streaming_ = 1; }

StreamChannel::~StreamChannel() { timer_.stop(); }

u32 StreamChannel::segment_for(u32 avg_bytes, u32 block_align) {
  if (avg_bytes == 0 || block_align == 0) return 0;
  // The ring holds about four seconds of sound, 705600 bytes at 176400 a second, shared out over
  // kSegments. Rounding down to whole frames keeps each segment boundary between two frames.
  u32 segment = static_cast<u32>(static_cast<u64>(avg_bytes) * 4 / kSegments);
  segment -= segment % block_align;
  return segment;
}

void StreamChannel::close() {
  timer_.stop();
  if (ring()) ring()->stop();
  staging_ring_.reset();
  SoundChannel::close();
}

void StreamChannel::set_next(const char* path, int volume, int loop) {
  next_path_[0] = 0;
  if (path) {
    std::strncpy(next_path_, path, sizeof(next_path_) - 1);
    // strncpy adds no NUL when the path fills the slot, so a longer path is cut and ended here.
    next_path_[sizeof(next_path_) - 1] = 0;
  }
  next_volume_ = volume;
  next_loop_ = loop;
}

void StreamChannel::clear_fade() {
  fade_mode_ = kNoFade;
  fade_seconds_ = 0;
  last_tick_ = 0;
  accumulated_ms_ = 0;
  step_ms_ = 0;
  start_volume_ = 0;
}

void StreamChannel::reset_stream_fields() {
  write_cursor_ = segment_ = ring_ = loop_offset_ = checkpoint_ = 0;
  position_base_ = skip_bytes_ = 0;
  skip_to_loop_ = false;
  play_mode_ = kNotStarted;
  fade_volume_ = 0;
  clear_fade();
  carry_count_ = 0;
  staging_ring_.reset();
  staging_fill_ = 0;
  staging_full_ = false;
  end_flag_ = false;
  tail_counter_ = 0;
  segments_played_ = 0;
  bytes_this_pass_ = 0;
}

// --- opening -----------------------------------------------------------------------------------

int StreamChannel::open_stream(const char* path) {
  close();
  loaded_ = 1;
  streaming_ = 1;
  copy_count_ = 1;
  next_copy_ = 0;
  kind_ = kNone;
  declared_pcm_size_ = 0;
  if (read_wave_header(path) != 1 && read_sound_header(path) != 1) return 0;
  make_copy_table(1);
  // 1764000 bytes at 176400 a second give 10000 ms. A sound of undeclared size gets 0, which
  // update_position takes as an unknown length and does not clamp to.
  length_ms_ =
      format_.avg_bytes_per_sec
          ? static_cast<int>(static_cast<double>(declared_pcm_size_) / format_.avg_bytes_per_sec * 1000.0)
          : 0;
  return 1;
}

int StreamChannel::create_buffer(plat::AudioDevice* device) {
  device_ = device;
  if (table_size_ == 0 || !device) return next_copy_;
  segment_ = segment_for(format_.avg_bytes_per_sec, format_.block_align);
  ring_ = segment_ * kSegments;
  if (ring_ < plat::kBufferMinBytes) {
    // With ring_ at 0, first_fill and feed both refuse to work, so the stream stays silent.
    segment_ = ring_ = 0;
    return 0;
  }
  plat::BufferDesc desc;
  desc.flags = kRingFlags;
  desc.bytes = ring_;
  desc.format = &format_;
  if (device->create_buffer(desc, &copies_[0]) == plat::AudioResult::kOk) copies_[0]->set_position(0);
  return 0;
}

// --- starting ----------------------------------------------------------------------------------

int StreamChannel::restore_lost() {
  u32 status = 0;
  if (!ring() || ring()->get_status(&status) != plat::AudioResult::kOk) return 0;
  return 1;  // memory buffers are never lost
}

int StreamChannel::first_fill() {
  if (!ring_ || !ring()) return 0;
  void* p = nullptr;
  u32 n = 0;
  if (ring()->lock(0, ring_, &p, &n, nullptr, nullptr, plat::lock_flags::kEntireBuffer) !=
      plat::AudioResult::kOk)
    return 0;
  if (kind_ == kOgg) {
    // Allocated on first use, as its size is known only once create_buffer has set ring_. The ring
    // is locked by now, so each way out from here has to unlock it.
    if (!staging_ring_) staging_ring_.reset(new (std::nothrow) u8[ring_]);
    if (!staging_ring_) {
      ring()->unlock(p, n, nullptr, 0);
      return 0;
    }
    staging_fill_ = 0;
    staging_full_ = false;
    if (!end_flag_) decode_vorbis_stream(n);
  }
  const int filled = fill_segment(static_cast<u8*>(p), n);
  ring()->unlock(p, n, nullptr, 0);
  if (!filled) return 0;
  write_cursor_ = 0;
  return 1;
}

void StreamChannel::play(int copy) {
  if (copy != 0 || !ring()) return;
  play_mode_ = kOnce;
  if (!restore_lost() || !first_fill()) return;  // nothing could be filled: the stream stays silent
  ring()->play(true);
  timer_.start(kTimerMs, window_, 1, nullptr, nullptr);
}

void StreamChannel::play_loop(int copy, int loop_offset) {
  if (copy != 0 || !ring()) return;
  u32 offset = loop_offset > 0 ? static_cast<u32>(loop_offset) : 0;
  if (format_.block_align) offset -= offset % format_.block_align;
  loop_offset_ = inside_data(offset) ? offset : 0;
  start_volume_ = 0;
  // Set before first_fill, because filling already reads it: a track shorter than the ring wraps
  // to its loop point within this first fill.
  play_mode_ = kLooping;
  if (!restore_lost() || !first_fill()) return;
  ring()->play(true);
  timer_.start(kTimerMs, window_, 1, nullptr, nullptr);
}

void StreamChannel::play_loop_from(int copy, int ms) {
  const int offset = kind_ == kOgg ? loop_offset_ogg(ms) : loop_offset_wave(ms);
  play_loop(copy, offset);
}

u32 StreamChannel::loop_bytes_for(int ms) const {
  if (ms <= 0) return 0;
  u32 d = 0;
  switch (format_.samples_per_sec) {
    case 11025: d = 40; break;
    case 22050: d = 20; break;
    case 44100: d = 10; break;
    default: return 0;
  }
  // 441 / d is the number of frames per millisecond: 44.1 at d = 10. In 16-bit stereo, 3 ms give
  // 529, rounded down to 528. Other rates answered 0 above, so their loop starts at the beginning.
  u64 v = static_cast<u64>(format_.bits_per_sample / 8) * format_.channels * static_cast<u64>(ms) * 441 / d;
  // Whole frames: a loop point inside a frame would swap the channels or the bytes of a sample.
  if (format_.block_align) v -= v % format_.block_align;
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v);
}

bool StreamChannel::inside_data(u32 bytes) const {
  if (kind_ == kOgg && declared_pcm_size_ == 0) return true;  // untagged: no size to check against
  return bytes < declared_pcm_size_;
}

int StreamChannel::loop_offset_wave(int ms) {
  const u32 v = loop_bytes_for(ms);
  loop_offset_ = inside_data(v) ? v : 0;
  return static_cast<int>(loop_offset_);
}

int StreamChannel::loop_offset_ogg(int ms) { return loop_offset_wave(ms); }

// --- feeding -----------------------------------------------------------------------------------

void StreamChannel::tick() {
  fade_step();
  feed();
}

int StreamChannel::need_refill() {
  u32 play = 0;
  if (!ring() || ring()->get_position(&play, nullptr) != plat::AudioResult::kOk) return -1;
  // Bytes played since the checkpoint, across the ring's end if needed: with a ring of 1000,
  // checkpoint 900 and play position 50, it is 150.
  const u32 distance = play >= checkpoint_ ? play - checkpoint_ : ring_ - checkpoint_ + play;
  if (distance < segment_) return 0;
  // Moving the checkpoint by one segment and counting that segment together keeps
  // update_position's sum unchanged. One call grants one segment, so after a late tick the
  // following ticks catch up.
  checkpoint_ = (checkpoint_ + segment_) % ring_;
  ++segments_played_;
  return 1;
}

void StreamChannel::feed() {
  if (table_size_ == 0 || !ring_ || !ring()) return;
  // The lowest volume ends the stream. stop also starts a queued sound; a loop with nothing queued
  // is set back to its loop point instead.
  if (get_volume(0) <= plat::kVolumeMin) {
    timer_.stop();
    ring()->stop();
    if (next_path_[0] || play_mode_ == kOnce)
      stop(0);
    else
      rewind();
    clear_fade();
    return;
  }
  update_position(0);
  if (need_refill() != 1) return;
  void* p = nullptr;
  u32 n = 0;
  // The segment written is the one playback has just left: write_cursor_ starts at 0 and the first
  // refill comes once a whole segment has played.
  if (ring()->lock(write_cursor_, segment_, &p, &n, nullptr, nullptr, 0) != plat::AudioResult::kOk) return;
  if (kind_ == kOgg && !staging_full_ && !end_flag_) decode_vorbis_stream(n);
  const int filled = fill_segment(static_cast<u8*>(p), n);
  ring()->unlock(p, n, nullptr, 0);
  if (filled != 2) write_cursor_ = (write_cursor_ + n) % ring_;  // 2: rewound, the cursor is 0 again
}

bool StreamChannel::tail_rule() {
  // Counted from the fill that reached the end, the 18th stops the stream: by then the ring has
  // played the last segment holding sound.
  if (tail_counter_ > 16) {
    timer_.stop();
    if (ring()) ring()->stop();
    rewind();
    return true;
  }
  ++tail_counter_;
  return false;
}

int StreamChannel::fill_segment(u8* dest, u32 len) {
  std::memset(dest, 0, len);
  if (kind_ == kOgg) {
    const u32 n = staging_fill_ < len ? staging_fill_ : len;
    if (n && staging_ring_) std::memcpy(dest, staging_ring_.get(), n);
    staging_full_ = false;
    staging_fill_ = 0;
    if (end_flag_) {
      staging_full_ = true;
      if (tail_rule()) return 2;
    }
    return 1;
  }
  if (kind_ != kWave) return 1;
  const u32 data_start = data_start_;
  const u32 data_end = data_start_ + declared_pcm_size_;
  const u32 loop_start = data_start + loop_offset_;
  u32 done = 0;
  if (!end_flag_) {
    // The data's own bytes only; in a loop its start follows its end without a gap, as often as
    // the segment needs (a short track can repeat inside one fill).
    while (done < len) {
      // With data ending at 1000, a loop start of 600, position 900 and 400 bytes wanted, this
      // copies 100, seeks to 600 and copies 300 more.
      u32 pos = source_position();
      if (pos >= data_end) {
        // A loop start at or past the end has nothing to read, and the break keeps this loop from
        // turning forever.
        if (play_mode_ != kLooping || loop_start >= data_end) break;
        source_seek(loop_start);
        pos = loop_start;
      }
      const u32 want = len - done < data_end - pos ? len - done : data_end - pos;
      const u32 got = source_read(dest + done, want);
      if (got == 0) break;
      done += got;
    }
    if (source_position() < data_end || play_mode_ == kLooping) return 1;
    end_flag_ = true;
  }
  if (play_mode_ == kOnce && tail_rule()) return 2;
  return 1;
}

// --- the Ogg decoder ---------------------------------------------------------------------------

int StreamChannel::next_page() {
  if (kind_ != kOgg) return -1;
  const int r = vorbis_.page_out();
  if (r == 1) vorbis_.page_in();
  return r;
}

int StreamChannel::read_chunk() {
  u8 buf[kChunkBytes];
  const u32 got = source_read(buf, kChunkBytes);
  if (got == 0) return 0;
  data_hook(buf, got);
  vorbis_.write(buf, got);
  return 1;
}

bool StreamChannel::restart_decoder() {
  if (kind_ != kOgg) return false;
  // Clearing drops the headers too, and Vorbis audio cannot be decoded without them, so they are
  // read again from the start of the Ogg data. A position inside the sound is then reached by
  // decoding and dropping skip_bytes_.
  vorbis_.clear();
  source_seek(static_cast<u32>(ogg_data_start_));
  u32 bytes = 0;
  if (read_vorbis_headers(&bytes) != 1 || !vorbis_.synthesis_init()) {
    vorbis_.clear();
    return false;
  }
  return true;
}

void StreamChannel::end_of_data() {
  end_flag_ = true;
  staging_full_ = true;
}

void StreamChannel::decode_vorbis_stream(u32 want) {
  if (!format_.channels || !staging_ring_) return;
  if (want > ring_) want = ring_;
  u8* staging = staging_ring_.get();
  // Samples left over from the last call come first. If they do not all fit, staging is full and
  // the loop below is not entered, so that loop starts with an empty carry_.
  if (carry_count_) {
    const u32 room = want - staging_fill_;
    const u32 n = carry_count_ < room ? carry_count_ : room;
    std::memcpy(staging + staging_fill_, carry_, n);
    staging_fill_ += n;
    std::memmove(carry_, carry_ + n, carry_count_ - n);
    carry_count_ -= n;
  }
  const u32 channels = format_.channels;
  i16 values[VorbisStream::kConvertValues];
  u8 bytes[VorbisStream::kConvertValues * 2];
  while (staging_fill_ < want) {
    // Samples the decoder still holds come first: a new packet is refused while they are unread.
    const int samples = vorbis_.pcm_out(values);
    if (samples > 0) {
      u32 n = static_cast<u32>(samples) * channels * 2;
      bytes_this_pass_ += n;
      // Bytes in front of a loop point or a seek target are decoded and dropped.
      const u32 drop = skip_bytes_ < n ? skip_bytes_ : n;
      skip_bytes_ -= drop;
      n -= drop;
      const i16* kept = values + drop / 2;
      for (u32 i = 0; i < n / 2; ++i) {
        const u16 v = static_cast<u16>(kept[i]);
        bytes[2 * i] = static_cast<u8>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<u8>(v >> 8);
      }
      const u32 room = want - staging_fill_;
      const u32 fit = n < room ? n : room;
      std::memcpy(staging + staging_fill_, bytes, fit);
      staging_fill_ += fit;
      // With room for 100 bytes of 400, the other 300 wait in carry_ for the next call; dropping
      // them would leave a gap in the sound.
      if (fit < n) {
        std::memcpy(carry_ + carry_count_, bytes + fit, n - fit);
        carry_count_ += n - fit;
      }
      continue;
    }
    const int packet = vorbis_.packet_out();
    if (packet > 0) {
      vorbis_.synthesis_packet();
      continue;
    }
    if (packet < 0) continue;
    if (next_page() != 0) continue;
    if (read_chunk()) continue;
    // The data is exhausted and nothing is pending. A loop point the data never reached lies
    // past its end (an untagged stream states no size): the loop then starts at the beginning.
    if (skip_bytes_ > 0 && skip_to_loop_) loop_offset_ = 0;
    skip_bytes_ = 0;
    // A loop starts again at its loop point, unless the pass gave no sound at all (then it would
    // only spin) or the headers cannot be read again.
    if (play_mode_ == kLooping && bytes_this_pass_ > 0 && position_source(loop_offset_, true)) {
      bytes_this_pass_ = 0;
      continue;
    }
    std::memset(staging + staging_fill_, 0, want - staging_fill_);
    staging_fill_ = want;
    end_of_data();
    return;
  }
  staging_full_ = true;
}

// --- stopping ----------------------------------------------------------------------------------

void StreamChannel::reset_ring() {
  if (ring()) {
    ring()->stop();
    ring()->set_position(0);
  }
  segments_played_ = 0;
  staging_fill_ = 0;
  staging_full_ = false;
  carry_count_ = 0;
  end_flag_ = false;
  write_cursor_ = 0;
  checkpoint_ = 0;
  tail_counter_ = 0;
  bytes_this_pass_ = 0;
}

bool StreamChannel::position_source(u32 bytes, bool loop_point) {
  skip_bytes_ = 0;
  skip_to_loop_ = false;
  if (kind_ == kWave) {
    // WAVE can seek to the byte; Ogg restarts and sets skip_bytes_, so a far position costs
    // decoding everything before it.
    source_seek(data_start_ + bytes);
    return true;
  }
  if (kind_ != kOgg || !restart_decoder()) return false;
  skip_bytes_ = bytes;
  skip_to_loop_ = loop_point;
  return true;
}

void StreamChannel::rewind() {
  reset_ring();
  position_base_ = loop_offset_;
  if (!position_source(loop_offset_, true) && kind_ == kOgg) end_flag_ = true;
}

void StreamChannel::stop(int copy) {
  if (copy != 0 || table_size_ == 0) return;
  timer_.stop();
  if (ring()) ring()->stop();
  clear_fade();
  if (!next_path_[0]) return;
  // Copied out because open_stream is given this path after next_path_ has been emptied; emptying
  // it keeps the next stop from starting the same sound again.
  char next[sizeof(next_path_)];
  std::memcpy(next, next_path_, sizeof(next));
  const int volume = next_volume_;
  const int loop = next_loop_;
  next_path_[0] = 0;
  // Has to run before create_buffer, which sets ring_ and segment_ anew. The volume is set last,
  // on the new stream.
  reset_stream_fields();
  close();
  open_stream(next);
  create_buffer(device_);
  if (loop == 1)
    play_loop(0, 0);
  else
    play(0);
  set_volume(0, volume);
}

void StreamChannel::stop_buffer() {
  if (ring()) ring()->stop();
}

void StreamChannel::play_buffer(int) {
  if (ring()) ring()->play(true);
}

void StreamChannel::seek(int copy, int ms) {
  if (copy != 0 || table_size_ == 0 || !ring_ || !ring() || !format_.avg_bytes_per_sec) return;
  u64 target = ms > 0 ? static_cast<u64>(ms) * format_.avg_bytes_per_sec / 1000 : 0;
  if (format_.block_align) target -= target % format_.block_align;
  // A target past the declared end is ignored and the sound plays on. 1500 ms at 176400 bytes a
  // second is byte 264600.
  if (target > 0xFFFFFFFFu || !inside_data(static_cast<u32>(target))) return;
  const bool playing = is_playing(0) == 1;
  reset_ring();
  position_base_ = static_cast<u32>(target);
  if (!position_source(position_base_, false)) {
    end_flag_ = true;  // the headers are gone: the stream ends as its data would
    staging_full_ = true;
  }
  if (!playing) return;  // the next play fills the ring from here
  if (first_fill()) ring()->play(true);
}

// --- fades -------------------------------------------------------------------------------------

void StreamChannel::fade_out(int copy, int seconds) {
  if (copy != 0 || !is_playing(0) || fade_mode_ == kFadeOut) return;
  fade_mode_ = kFadeOut;
  fade_seconds_ = seconds;
  // The fade is cut into 90 steps, one for each degree of a quarter wave: 3 seconds give 33 ms a
  // step.
  step_ms_ = seconds > 0 ? static_cast<u32>(seconds) * 1000 / 90 : 0;
  last_tick_ = plat::time_ms();
  if (last_tick_ == 0) last_tick_ = 1;  // 0 means "no fade"
  accumulated_ms_ = 0;
  start_volume_ = get_volume(0);
}

void StreamChannel::fade_in(int copy, int seconds) {
  if (copy != 0) return;
  fade_mode_ = kFadeIn;
  fade_seconds_ = seconds;
  step_ms_ = seconds > 0 ? static_cast<u32>(seconds) * 1000 / 90 : 0;
  last_tick_ = plat::time_ms();
  if (last_tick_ == 0) last_tick_ = 1;
  accumulated_ms_ = 0;
  start_volume_ = get_volume(0);  // the volume the fade rises to
  if (start_volume_ < kSilentVolume) start_volume_ = kSilentVolume;
  set_volume(0, kSilentVolume);
}

void StreamChannel::fade_step() {
  if (last_tick_ == 0) return;
  const u32 now = plat::time_ms();
  accumulated_ms_ += now - last_tick_;  // unsigned: wraps with the clock
  last_tick_ = now;
  // A fade of 0 seconds has no steps: it ends at its first tick.
  const u32 k = step_ms_ ? accumulated_ms_ / step_ms_ : 90;
  // 0.01745 is about one degree in radians. Rising to 0, step 45 gives sin 0.707 and a volume near
  // -2930; falling from 0, cos brings step 89 to about -9822, below the -9800 that ends the fade.
  const float angle = static_cast<float>(k) * 0.01745f;
  if (fade_mode_ == kFadeIn) {
    if (k >= 90) {
      fade_volume_ = start_volume_;
      set_volume(0, start_volume_);
      clear_fade();
      return;
    }
    // Never -10000, which would end the stream at the next feed.
    const float v = std::sin(angle) * static_cast<float>(start_volume_ + 10000) - 10000.0f;
    fade_volume_ = static_cast<int>(v) < kSilentVolume ? kSilentVolume : static_cast<int>(v);
    set_volume(0, fade_volume_);
    return;
  }
  const float v = std::cos(angle) * static_cast<float>(start_volume_ + 10000) - 10000.0f;
  fade_volume_ = static_cast<int>(v);
  set_volume(0, fade_volume_);
  if (get_volume(0) <= -9800 && fade_mode_ != kNoFade) {
    clear_fade();
    stop(0);
  }
}

void StreamChannel::update_position(int) {
  if (!ring() || !format_.avg_bytes_per_sec) return;
  u32 play = 0;
  if (ring()->get_position(&play, nullptr) != plat::AudioResult::kOk) return;
  const u32 since = play >= checkpoint_ ? play - checkpoint_ : ring_ - checkpoint_ + play;
  // position_base_ is where the last rewind or seek began; the whole segments played and the part
  // of the current one are added to it.
  const u64 bytes = position_base_ + static_cast<u64>(segments_played_) * segment_ + since;
  u64 ms = bytes * 1000 / format_.avg_bytes_per_sec;
  if (length_ms_ > 0 && ms >= static_cast<u64>(length_ms_)) {
    const u64 length = static_cast<u64>(length_ms_);
    // With a length of 10000 ms, a loop point at 4000 and 12500 ms played, the result is 4000 +
    // 2500 % 6000 = 6500. Testing loop_ms < length first keeps the divisor from being 0.
    const u64 loop_ms = static_cast<u64>(loop_offset_) * 1000 / format_.avg_bytes_per_sec;
    if (play_mode_ != kLooping)
      ms = length;
    else  // every lap after the first runs from the loop point to the end
      ms = loop_ms < length ? loop_ms + (ms - length) % (length - loop_ms) : 0;
  }
  position_ms_ = static_cast<int>(ms);
}
