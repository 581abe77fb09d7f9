// Software mixer, sound buffers and the device with its null and manual outputs. The sound-card
// output comes from the backend through AudioOutputHooks; everything here is plain C++.
#include "platform/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

namespace {

// Copied into each device as it opens, so a later change reaches only devices opened afterwards;
// an open device closes with the same hooks that opened its card.
AudioOutputHooks g_output_hooks;

// Frames summed per pass; bounds the 32-bit scratch no matter how many frames a pull asks for.
constexpr std::uint32_t kChunkFrames = 1024;
// 1.0 in 16.16 fixed point. Gains never exceed it, so a voice can be weakened but not amplified.
constexpr std::int32_t kUnityGain = 65536;

// Converts hundredths of a decibel of attenuation into a 16.16 gain: 0 gives 65536, 600 (6 dB)
// gives 32846, 2000 (20 dB) gives 6554. The cut at 10000 matters because the formula would round
// to 1 there instead of true silence.
std::int32_t gain_q16(std::int32_t attenuation) {
  if (attenuation >= 10000) return 0;
  if (attenuation <= 0) return kUnityGain;
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, -attenuation / 2000.0)));
}

// Sample memory, held through a shared_ptr by a buffer and its duplicates. Bytes written through
// one of them are heard in all, and the memory goes with the last holder.
struct SoundData {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint32_t size = 0;
};

// Per-device constants of the kernels. inverse = ceil(2^56 / rate): (r * inverse) >> 40 equals
// floor(65536 * r / rate) for every r < rate <= 192000 (the error stays below 2^-22 < 1 / rate).
struct MixConstants {
  std::uint32_t rate = 44100;
  std::uint64_t inverse = 0;
};

}  // namespace

// Playback state of one buffer. The SoundBuffer owns it while the mixer keeps a raw pointer to it.
// Data, format, flags and frames are fixed once the voice is registered and are read without the
// lock; the other fields are read and changed under the mixer's lock.
struct SoundBuffer::State {
  std::shared_ptr<SoundData> data;
  WaveFormat format;
  std::uint32_t flags = 0;
  std::uint32_t frames = 0;  // whole frames in the buffer; a partial trailing frame is never played
  bool playing = false;
  bool looping = false;
  // The exact position is index + remainder / output rate frames; index < frames.
  std::uint32_t index = 0;
  // Counts in units of 1 / output rate, so positions are exact and never drift. A 22050 Hz buffer
  // on a 44100 Hz device goes 0, 22050, then 0 with index one higher.
  std::uint32_t remainder = 0;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::uint32_t frequency = 0;
  std::int32_t gain_left = kUnityGain;
  std::int32_t gain_right = kUnityGain;
  // While set, the mixer appends the source bytes it passes to consumed, in play order and across
  // loop wraps.
  bool recording = false;
  std::vector<std::uint8_t> consumed;
};

// Shared by the device, its buffers and its source links through shared_ptr, so the lock outlives
// a closed device for as long as one of them remains. The lock guards both lists, the scratch sums
// and the changing part of each voice.
struct AudioMixer {
  std::mutex lock;
  MixConstants constants;
  std::uint32_t period_frames = 512;
  // Not owned. An entry has to leave this list under the lock before its State is deleted, which
  // ~SoundBuffer does.
  std::vector<SoundBuffer::State*> voices;
  std::vector<MixerSource*> sources;
  std::vector<std::int32_t> sum;  // 2 * kChunkFrames

  void mix(std::int16_t* out, std::uint32_t frames);

  // Volume is zero or negative, so its negation is the attenuation; pan adds attenuation to the
  // opposite side only. Volume -600 with pan 1000 weakens left by 1600 and right by 600. The
  // caller holds the lock, unless the voice is not registered yet.
  void update_gains(SoundBuffer::State& s) {
    s.gain_left = gain_q16(-s.volume + (s.pan > 0 ? s.pan : 0));
    s.gain_right = gain_q16(-s.volume + (s.pan < 0 ? -s.pan : 0));
  }
};

namespace {

template <int Bits>
inline std::int32_t sample_at(const std::uint8_t* p) {
  // Both depths come out on the signed 16-bit scale: unsigned bytes 0, 128 and 255 become -32768,
  // 0 and 32512.
  if constexpr (Bits == 8) {
    return (static_cast<std::int32_t>(p[0]) - 128) * 256;
  } else {
    // Joins two little-endian bytes, so p needs no alignment; the last cast restores the sign (FF
    // FF becomes -1).
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
}

// Logs count frames starting at first, which must be below s.frames. The loop wraps as often as
// needed: with 10 frames, first 8 and count 5, it copies frames 8-9 and then 0-2.
void record_frames(SoundBuffer::State& s, std::uint32_t first, std::uint64_t count) {
  const std::uint32_t align = s.format.block_align;
  const std::uint8_t* base = s.data->bytes.get();
  while (count > 0) {
    const std::uint64_t run = std::min<std::uint64_t>(count, s.frames - first);
    s.consumed.insert(s.consumed.end(), base + static_cast<std::size_t>(first) * align,
                      base + static_cast<std::size_t>(first + run) * align);
    count -= run;
    first = 0;
  }
}

// Adds `frames` output frames of one playing buffer into sum (interleaved left, right) and moves its
// position; a one-shot buffer that reaches its end stops there with its position back at 0.
template <int Bits, int Channels>
void mix_voice(SoundBuffer::State& s, const MixConstants& k, std::int32_t* sum, std::uint32_t frames) {
  constexpr int kBytes = Bits / 8;
  constexpr int kAlign = kBytes * Channels;
  const std::uint8_t* base = s.data->bytes.get();
  const std::uint32_t total = s.frames;
  const std::int32_t gl = s.gain_left;
  const std::int32_t gr = s.gain_right;
  // The step per output frame is split into whole source frames and a remainder. 48000 Hz on a
  // 44100 Hz device gives whole 1 and part 3900, so one extra frame is skipped each time the
  // remainder passes 44100.
  const std::uint32_t whole = s.frequency / k.rate;
  const std::uint32_t part = s.frequency % k.rate;
  std::uint32_t i = s.index;
  std::uint32_t r = s.remainder;
  for (std::uint32_t n = 0; n < frames; ++n) {
    const std::uint8_t* p0 = base + static_cast<std::size_t>(i) * kAlign;
    std::int32_t left = sample_at<Bits>(p0);
    std::int32_t right = Channels == 2 ? sample_at<Bits>(p0 + kBytes) : left;
    // With no remainder the position lies exactly on a frame and one read is enough; a buffer at
    // the device's own rate never interpolates.
    if (r != 0) {
      // Fraction of the way to the next frame, 0 to 65535: r 11025 at rate 44100 gives 16384, a
      // quarter. The product stays near 2^56 at most, because r is below the rate.
      const std::int64_t f = static_cast<std::int64_t>((static_cast<std::uint64_t>(r) * k.inverse) >> 40);
      std::uint32_t j = i + 1;
      // Past the last frame a looping voice interpolates towards frame 0; a one-shot voice uses
      // the last frame again, so it holds its value and reads nothing beyond the buffer.
      if (j == total) j = s.looping ? 0 : i;
      const std::uint8_t* p1 = base + static_cast<std::size_t>(j) * kAlign;
      const std::int32_t left1 = sample_at<Bits>(p1);
      const std::int32_t right1 = Channels == 2 ? sample_at<Bits>(p1 + kBytes) : left1;
      // The product is 64-bit because f is: a difference of up to 65535 times a fraction of up to
      // 65535 does not fit in 32 signed bits.
      left += static_cast<std::int32_t>(((left1 - left) * f) >> 16);
      right += static_cast<std::int32_t>(((right1 - right) * f) >> 16);
    }
    sum[2 * n] += static_cast<std::int32_t>((static_cast<std::int64_t>(left) * gl) >> 16);
    sum[2 * n + 1] += static_cast<std::int32_t>((static_cast<std::int64_t>(right) * gr) >> 16);
    std::uint32_t advance = whole;
    r += part;
    // Both r and part are below the rate, so their sum is below twice the rate and a single
    // subtraction suffices.
    if (r >= k.rate) {
      r -= k.rate;
      ++advance;
    }
    // Logs frames the position moves past, not frames read, so a source frame held over several
    // output frames is logged once. A one-shot voice is capped at the frames it has left.
    if (s.recording) record_frames(s, i, s.looping ? advance : std::min(advance, total - i));
    std::uint64_t next = static_cast<std::uint64_t>(i) + advance;
    if (next >= total) {
      // The end of a one-shot voice writes the state directly and returns, since the stores after
      // the loop would put the old position back. The rest of this pass gets nothing from the
      // voice.
      if (!s.looping) {
        s.playing = false;
        s.index = 0;
        s.remainder = 0;
        return;
      }
      // A modulo rather than a subtraction, because one step can exceed a very short loop: 2
      // frames with an advance of 5 wrap more than once.
      next %= total;
    }
    i = static_cast<std::uint32_t>(next);
  }
  s.index = i;
  s.remainder = r;
}

using VoiceKernel = void (*)(SoundBuffer::State&, const MixConstants&, std::int32_t*, std::uint32_t);

// validate() admits only 8 or 16 bits and 1 or 2 channels, so two tests cover every format.
// Choosing the kernel here keeps format tests out of the per-sample loop.
VoiceKernel kernel_for(const WaveFormat& f) {
  if (f.bits_per_sample == 8) return f.channels == 1 ? mix_voice<8, 1> : mix_voice<8, 2>;
  return f.channels == 1 ? mix_voice<16, 1> : mix_voice<16, 2>;
}

}  // namespace

// Fills out with interleaved stereo. The lock is held for the whole request, not per chunk, so a
// control call on a buffer takes effect between two pulls and waits while one runs.
void AudioMixer::mix(std::int16_t* out, std::uint32_t frames) {
  std::lock_guard<std::mutex> guard(lock);
  while (frames > 0) {
    const std::uint32_t n = std::min(frames, kChunkFrames);
    std::fill(sum.begin(), sum.begin() + 2 * n, 0);
    for (SoundBuffer::State* v : voices) {
      // Checked again for each chunk, so a one-shot voice that ended in an earlier chunk adds
      // nothing more.
      if (v->playing) kernel_for(v->format)(*v, constants, sum.data(), n);
    }
    // Called with the mixer's lock held, and the mutex is not recursive: a source must not call
    // buffer or attach functions of this mixer from mix_into.
    for (MixerSource* s : sources) s->mix_into(sum.data(), n);
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
      // Clipping waits until everything is summed, so opposite signals can cancel first: 30000 +
      // 30000 - 40000 gives an intact 20000, while 30000 + 30000 alone becomes 32767.
      out[k] = static_cast<std::int16_t>(std::clamp(sum[k], -32768, 32767));
    }
    out += 2 * n;
    frames -= n;
  }
}

// ---- SoundBuffer ------------------------------------------------------------------------------

SoundBuffer::~SoundBuffer() {
  // Both pointers are set only at the end of a successful creation, so a half-made buffer skips
  // this. Unlisting under the lock waits for a running mix to finish, after which the state can be
  // deleted.
  if (state_ && mixer_) {
    std::lock_guard<std::mutex> guard(mixer_->lock);
    auto& v = mixer_->voices;
    v.erase(std::remove(v.begin(), v.end(), state_), v.end());
  }
  delete state_;
}

// Hands out pointers straight into the sample memory and holds no mutex afterwards. A region that
// runs past the end is split: size 1000, offset 800 and 300 bytes give 200 bytes at 800 and 100
// bytes at 0.
AudioResult SoundBuffer::lock(std::uint32_t offset, std::uint32_t bytes, void** first,
                              std::uint32_t* first_bytes, void** second, std::uint32_t* second_bytes,
                              std::uint32_t flags) {
  if (!first || !first_bytes) return AudioResult::kInvalidParam;
  *first = nullptr;
  *first_bytes = 0;
  if (second) *second = nullptr;
  if (second_bytes) *second_bytes = 0;
  const std::uint32_t size = state_->data->size;
  if (flags & ~(lock_flags::kFromWriteCursor | lock_flags::kEntireBuffer)) return AudioResult::kInvalidParam;
  // The write cursor decides the offset even when kEntireBuffer is also given; the two together
  // cover the whole buffer, starting at the cursor and wrapping.
  if (flags & lock_flags::kFromWriteCursor) {
    get_position(nullptr, &offset);
  } else if (flags & lock_flags::kEntireBuffer) {
    offset = 0;
  }
  if (flags & lock_flags::kEntireBuffer) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return AudioResult::kInvalidParam;
  std::uint8_t* base = state_->data->bytes.get();
  const std::uint32_t head = std::min(bytes, size - offset);
  *first = base + offset;
  *first_bytes = head;
  // A caller that passes no second pointer or size gets only the part up to the end of the buffer,
  // and first_bytes tells how much that is.
  if (bytes > head && second && second_bytes) {
    *second = base;
    *second_bytes = bytes - head;
  }
  return AudioResult::kOk;
}

// The samples were written in place, so nothing is copied; the call checks that the regions lie
// within this buffer and synchronises with the mixer.
AudioResult SoundBuffer::unlock(void* first, std::uint32_t first_bytes, void* second,
                                std::uint32_t second_bytes) {
  const std::uint8_t* base = state_->data->bytes.get();
  const std::uint32_t size = state_->data->size;
  auto inside = [&](const void* p, std::uint32_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    // The pointer is tested against both ends before the subtraction, so the remaining length
    // cannot be negative. A pointer at the very end passes only with zero bytes.
    return b >= base && b <= base + size && n <= static_cast<std::uint32_t>(base + size - b);
  };
  if (!first || !inside(first, first_bytes)) return AudioResult::kInvalidParam;
  if (second && !inside(second, second_bytes)) return AudioResult::kInvalidParam;
  // Taking the mixer's lock orders the caller's writes before the mixer's next read.
  mixer_->lock.lock();
  mixer_->lock.unlock();
  return AudioResult::kOk;
}

// Continues from the current position without rewinding. On a voice that is already playing it
// changes only the looping flag.
AudioResult SoundBuffer::play(bool looping) {
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->looping = looping;
  state_->playing = true;
  return AudioResult::kOk;
}

// Keeps index and remainder, so a later play() resumes at the exact point.
AudioResult SoundBuffer::stop() {
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->playing = false;
  return AudioResult::kOk;
}

// Takes a byte offset and rounds it down to a whole frame: offset 10 with 4-byte frames is frame
// 2. The fractional position is dropped.
AudioResult SoundBuffer::set_position(std::uint32_t offset) {
  if (offset >= state_->data->size) return AudioResult::kInvalidParam;
  std::uint32_t frame = offset / state_->format.block_align;
  if (frame >= state_->frames) frame = 0;  // inside a partial trailing frame: treated as the end
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->index = frame;
  state_->remainder = 0;
  return AudioResult::kOk;
}

// Reports byte offsets. The write cursor runs ahead of the play cursor by what the mixer may read
// in its next period; on a stopped buffer the two are equal.
AudioResult SoundBuffer::get_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) const {
  const std::uint32_t align = state_->format.block_align;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  const std::uint32_t play = state_->index * align;
  if (play_cursor) *play_cursor = play;
  if (write_cursor) {
    std::uint64_t write = play;
    if (state_->playing) {
      // Frames one period may consume, rounded up, and one more read for interpolation.
      const std::uint64_t rate = mixer_->constants.rate;
      // 64-bit, as period times frequency can pass 32 bits. With 512 frames, 22050 Hz and a 44100
      // Hz device the lead is 256 + 1 = 257 frames, or 514 bytes for 16-bit mono.
      const std::uint64_t reach = static_cast<std::uint64_t>(mixer_->period_frames) * state_->frequency;
      const std::uint64_t lead = (reach + rate - 1) / rate + 1;
      write = (play + lead * align) % state_->data->size;
    }
    *write_cursor = static_cast<std::uint32_t>(write);
  }
  return AudioResult::kOk;
}

AudioResult SoundBuffer::get_status(std::uint32_t* status) const {
  if (!status) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  *status = 0;
  if (state_->playing) {
    *status |= buffer_status::kPlaying;
    // Looping is reported only together with playing; a stopped voice has status 0 even if it last
    // looped.
    if (state_->looping) *status |= buffer_status::kLooping;
  }
  return AudioResult::kOk;
}

// The samples live in ordinary heap memory that is never taken away, so there is nothing to bring
// back.
AudioResult SoundBuffer::restore() { return AudioResult::kOk; }

// The capability is tested before the value, so a buffer made without volume control reports
// kControlUnavailable even for a value out of range. The pan and frequency calls keep the same
// order.
AudioResult SoundBuffer::set_volume(std::int32_t volume) {
  if (!(state_->flags & buffer_caps::kCtrlVolume)) return AudioResult::kControlUnavailable;
  if (volume < kVolumeMin || volume > kVolumeMax) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->volume = volume;
  mixer_->update_gains(*state_);
  return AudioResult::kOk;
}

AudioResult SoundBuffer::get_volume(std::int32_t* volume) const {
  if (!(state_->flags & buffer_caps::kCtrlVolume)) return AudioResult::kControlUnavailable;
  if (!volume) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  *volume = state_->volume;
  return AudioResult::kOk;
}

AudioResult SoundBuffer::set_pan(std::int32_t pan) {
  if (!(state_->flags & buffer_caps::kCtrlPan)) return AudioResult::kControlUnavailable;
  if (pan < kPanLeft || pan > kPanRight) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->pan = pan;
  // The gains are recomputed under the same lock as the new pan, so the mixer never sees a setting
  // with stale gains.
  mixer_->update_gains(*state_);
  return AudioResult::kOk;
}

AudioResult SoundBuffer::get_pan(std::int32_t* pan) const {
  if (!(state_->flags & buffer_caps::kCtrlPan)) return AudioResult::kControlUnavailable;
  if (!pan) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  *pan = state_->pan;
  return AudioResult::kOk;
}

AudioResult SoundBuffer::set_frequency(std::uint32_t hz) {
  if (!(state_->flags & buffer_caps::kCtrlFrequency)) return AudioResult::kControlUnavailable;
  // Replaced before the range test, so the special value itself need not lie within the range.
  if (hz == kFrequencyOriginal) hz = state_->format.samples_per_sec;
  if (hz < kFrequencyMin || hz > kFrequencyMax) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  // Can change during playback without a jump: the position's remainder is measured against the
  // output rate, not against this frequency.
  state_->frequency = hz;
  return AudioResult::kOk;
}

AudioResult SoundBuffer::get_frequency(std::uint32_t* hz) const {
  if (!(state_->flags & buffer_caps::kCtrlFrequency)) return AudioResult::kControlUnavailable;
  if (!hz) return AudioResult::kInvalidParam;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  *hz = state_->frequency;
  return AudioResult::kOk;
}

AudioResult SoundBuffer::set_effects(std::uint32_t) { return AudioResult::kControlUnavailable; }

std::uint32_t SoundBuffer::size() const { return state_->data->size; }
std::uint32_t SoundBuffer::flags() const { return state_->flags; }
const WaveFormat& SoundBuffer::format() const { return state_->format; }

// Switching off keeps what has been logged until take_consumed() fetches it.
void SoundBuffer::record_consumed(bool on) {
  std::lock_guard<std::mutex> guard(mixer_->lock);
  state_->recording = on;
}

// Returns a copy of the log and empties it, under one lock so that no frame is lost or repeated
// between two calls.
std::unique_ptr<std::uint8_t[]> SoundBuffer::take_consumed(std::uint32_t* bytes) {
  std::lock_guard<std::mutex> guard(mixer_->lock);
  const std::size_t n = state_->consumed.size();
  // Allocates at least one byte, so a null result means lack of memory and not an empty log. In
  // that case the log is kept for another try.
  std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[n ? n : 1]);
  if (!out) {
    if (bytes) *bytes = 0;
    return out;
  }
  if (n) std::memcpy(out.get(), state_->consumed.data(), n);
  state_->consumed.clear();
  if (bytes) *bytes = static_cast<std::uint32_t>(n);
  return out;
}

// ---- AudioDevice ------------------------------------------------------------------------------

struct AudioDevice::Impl {
  std::shared_ptr<AudioMixer> mixer;
  // The output really in use, which differs from the requested one when a sound card falls back to
  // the null output.
  AudioOutput output = AudioOutput::kManual;
  // Not owned. A name supplied by the backend must stay valid while the device is open.
  const char* name = "";
  // sound card
  AudioOutputHooks hooks;
  // Opaque handle from hooks.open; non-null exactly when a sound card is in use.
  void* card = nullptr;
  // null output
  std::thread null_thread;
  // Guards null_stop only. It is separate from the mixer's lock, so stopping the thread does not
  // depend on a mix in progress.
  std::mutex null_lock;
  std::condition_variable null_wake;
  bool null_stop = false;

  void run_null_output();
};

namespace {

// The pull callback given to the backend; context is the AudioMixer that open() passed along with
// it.
void pull_mixer(void* context, std::int16_t* out, std::uint32_t frames) {
  static_cast<AudioMixer*>(context)->mix(out, frames);
}

}  // namespace

// Consumes the mix at the output rate as a sound card would, so cursors advance and one-shot
// buffers end in real time on a machine without audio. After a stall it catches up by at most a
// few periods instead of mixing a burst.
void AudioDevice::Impl::run_null_output() {
  using clock = std::chrono::steady_clock;
  const std::uint32_t period = mixer->period_frames;
  std::vector<std::int16_t> scratch(2 * static_cast<std::size_t>(period));
  const auto period_time = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(static_cast<double>(period) / mixer->constants.rate));
  constexpr int kMaxCatchUp = 4;
  auto next = clock::now() + period_time;
  std::unique_lock<std::mutex> guard(null_lock);
  while (!null_stop) {
    // The predicate handles spurious wake-ups: true means stop was requested, false means the
    // deadline has come.
    if (null_wake.wait_until(guard, next, [this] { return null_stop; })) break;
    // Released while mixing, so close() can set the flag at once; mix() takes its own lock.
    guard.unlock();
    int rounds = 0;
    const auto now = clock::now();
    while (next <= now && rounds < kMaxCatchUp) {
      mixer->mix(scratch.data(), period);
      next += period_time;
      ++rounds;
    }
    // Still late after four rounds, so the backlog is dropped. With 512 frames at 44100 Hz (11.6
    // ms), a 200 ms stall mixes four periods and then restarts the schedule from now.
    if (next <= now) next = now + period_time;
    guard.lock();
  }
}

void set_audio_output_hooks(const AudioOutputHooks& hooks) { g_output_hooks = hooks; }

const char* audio_result_text(AudioResult r) {
  switch (r) {
    case AudioResult::kOk: return "ok";
    case AudioResult::kInvalidParam: return "invalid parameter";
    case AudioResult::kBadFormat: return "unsupported wave format";
    case AudioResult::kControlUnavailable: return "control unavailable";
    case AudioResult::kInvalidCall: return "invalid call";
    case AudioResult::kOutOfMemory: return "out of memory";
    case AudioResult::kNoDriver: return "no audio output";
  }
  return "unknown";
}

AudioDevice::AudioDevice() = default;
AudioDevice::~AudioDevice() { close(); }

// Builds everything in a local Impl and sets impl_ last, so a failed open leaves the device closed
// and open() can be called again.
AudioResult AudioDevice::open(const AudioDeviceConfig& config) {
  if (impl_) return AudioResult::kInvalidCall;
  if (config.channels != 2 || config.bits != 16) return AudioResult::kBadFormat;
  if (config.rate < 8000 || config.rate > 192000) return AudioResult::kInvalidParam;
  if (config.period_frames < 64 || config.period_frames > 8192) return AudioResult::kInvalidParam;
  std::unique_ptr<Impl> impl(new (std::nothrow) Impl);
  AudioMixer* mixer = new (std::nothrow) AudioMixer;
  // Either allocation may have failed; the mixer is still a raw pointer here and has to be deleted
  // by hand.
  if (!impl || !mixer) {
    delete mixer;
    return AudioResult::kOutOfMemory;
  }
  impl->mixer.reset(mixer);
  mixer->constants.rate = config.rate;
  // Rounded up, as the kernels' shift needs. All mixer settings must be in place before an output
  // starts, because it may pull from its own thread at once.
  mixer->constants.inverse = ((std::uint64_t{1} << 56) + config.rate - 1) / config.rate;
  mixer->period_frames = config.period_frames;
  mixer->sum.assign(2 * kChunkFrames, 0);

  AudioOutput output = config.output;
  if (output == AudioOutput::kSoundCard) {
    impl->hooks = g_output_hooks;
    const char* name = nullptr;
    // Both hooks are required: a card that could not be closed again is not opened. Without hooks
    // or a card the null output takes over, so sounds still advance and end.
    if (impl->hooks.open && impl->hooks.close) {
      impl->card = impl->hooks.open(config.rate, config.period_frames, pull_mixer, mixer, &name);
    }
    if (impl->card) {
      impl->name = name ? name : "sound card";
    } else {
      output = AudioOutput::kNull;
    }
  }
  if (output == AudioOutput::kNull) {
    impl->name = "null";
    try {
      // The raw pointer stays valid after release(), which hands over the same object; close()
      // joins the thread before deleting it.
      impl->null_thread = std::thread([p = impl.get()] { p->run_null_output(); });
    } catch (const std::system_error&) {
      return AudioResult::kNoDriver;
    }
  } else if (output == AudioOutput::kManual) {
    impl->name = "manual";
  }
  impl->output = output;
  impl_ = impl.release();
  return AudioResult::kOk;
}

// Does nothing on a closed device. The outputs end before impl_ is deleted, since the card's
// callback and the null thread use raw pointers; hooks.close must therefore return only once
// pulling has stopped.
void AudioDevice::close() {
  if (!impl_) return;
  if (impl_->card) impl_->hooks.close(impl_->card);
  if (impl_->null_thread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(impl_->null_lock);
      // Set under the lock, so the thread cannot miss the change between testing the flag and
      // going to sleep.
      impl_->null_stop = true;
    }
    impl_->null_wake.notify_all();
    impl_->null_thread.join();
  }
  // Buffers and links still alive keep the mixer through their own shared_ptr. Calls on them still
  // work, but no output advances them.
  delete impl_;
  impl_ = nullptr;
}

bool AudioDevice::is_open() const { return impl_ != nullptr; }
const char* AudioDevice::output_name() const { return impl_ ? impl_->name : ""; }
std::uint32_t AudioDevice::rate() const { return impl_ ? impl_->mixer->constants.rate : 0; }

namespace {

// The order of the tests decides which result a description with several problems gets.
AudioResult validate(const BufferDesc& desc) {
  using namespace buffer_caps;
  constexpr std::uint32_t kKnown = kPrimary | kStatic | kLocHardware | kLocSoftware | kCtrl3D |
                                   kCtrlFrequency | kCtrlPan | kCtrlVolume | kCtrlPositionNotify | kCtrlFx |
                                   kStickyFocus | kGlobalFocus | kGetCurrentPosition2 | kMute3DAtMaxDistance |
                                   kLocDefer;
  if (desc.flags & ~kKnown) return AudioResult::kInvalidParam;
  if (desc.flags & kPrimary) return AudioResult::kInvalidParam;
  // Contradictory placement is an invalid parameter, so it is tested before the next check, which
  // refuses hardware placement as unavailable.
  if ((desc.flags & kLocHardware) && (desc.flags & (kLocSoftware | kLocDefer))) {
    return AudioResult::kInvalidParam;
  }
  if (desc.flags & (kLocHardware | kCtrl3D | kMute3DAtMaxDistance | kCtrlPositionNotify | kCtrlFx)) {
    return AudioResult::kControlUnavailable;
  }
  if (desc.bytes < kBufferMinBytes || desc.bytes > kBufferMaxBytes) return AudioResult::kInvalidParam;
  const WaveFormat* f = desc.format;
  if (!f) return AudioResult::kInvalidParam;
  if (f->format_tag != kWaveFormatPcm) return AudioResult::kBadFormat;
  if (f->channels != 1 && f->channels != 2) return AudioResult::kBadFormat;
  if (f->bits_per_sample != 8 && f->bits_per_sample != 16) return AudioResult::kBadFormat;
  if (f->samples_per_sec < kFrequencyMin || f->samples_per_sec > kFrequencyMax) {
    return AudioResult::kInvalidParam;
  }
  // 16-bit stereo needs 2 * 16 / 8 = 4. With channels and bits already checked this also rules out
  // zero, by which create_buffer() later divides.
  if (f->block_align != f->channels * f->bits_per_sample / 8) return AudioResult::kInvalidParam;
  if (f->avg_bytes_per_sec != static_cast<std::uint32_t>(f->block_align) * f->samples_per_sec) {
    return AudioResult::kInvalidParam;
  }
  return AudioResult::kOk;
}

}  // namespace

// Empties *out first, so a buffer it held is destroyed even when the call then fails. The new
// buffer is stopped, silent and at position 0.
AudioResult AudioDevice::create_buffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) {
  if (!out) return AudioResult::kInvalidParam;
  out->reset();
  if (!impl_) return AudioResult::kInvalidCall;
  const AudioResult valid = validate(desc);
  if (valid != AudioResult::kOk) return valid;

  std::unique_ptr<SoundBuffer> buffer(new (std::nothrow) SoundBuffer);
  std::unique_ptr<SoundBuffer::State> state(new (std::nothrow) SoundBuffer::State);
  std::shared_ptr<SoundData> data(new (std::nothrow) SoundData);
  if (!buffer || !state || !data) return AudioResult::kOutOfMemory;
  data->bytes.reset(new (std::nothrow) std::uint8_t[desc.bytes]);
  if (!data->bytes) return AudioResult::kOutOfMemory;
  data->size = desc.bytes;
  // Silence: 8-bit samples are unsigned around 128.
  std::memset(data->bytes.get(), desc.format->bits_per_sample == 8 ? 0x80 : 0, desc.bytes);

  state->data = std::move(data);
  state->format = *desc.format;
  state->flags = desc.flags;
  // Rounded down: 10 bytes of 4-byte frames hold 2 playable frames.
  state->frames = desc.bytes / desc.format->block_align;
  state->frequency = desc.format->samples_per_sec;
  AudioMixer& mixer = *impl_->mixer;
  mixer.update_gains(*state);
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    // The state must be complete by now, as the mixer may visit it as soon as the lock is
    // released. Nothing from here to release() may fail, or the list would keep a pointer to a
    // deleted state.
    mixer.voices.push_back(state.get());
  }
  buffer->mixer_ = impl_->mixer;
  buffer->state_ = state.release();
  *out = std::move(buffer);
  return AudioResult::kOk;
}

// Makes a second voice over the same sample memory with its own position and settings. Volume, pan
// and frequency are copied; the duplicate starts stopped at position 0 and does not record.
AudioResult AudioDevice::duplicate_buffer(const SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) {
  if (!out) return AudioResult::kInvalidParam;
  out->reset();
  if (!impl_) return AudioResult::kInvalidCall;
  // Refuses a buffer of another device, and also one made before this device was closed and
  // reopened, since each open creates a new mixer.
  if (original.mixer_ != impl_->mixer) return AudioResult::kInvalidParam;
  std::unique_ptr<SoundBuffer> buffer(new (std::nothrow) SoundBuffer);
  std::unique_ptr<SoundBuffer::State> state(new (std::nothrow) SoundBuffer::State);
  if (!buffer || !state) return AudioResult::kOutOfMemory;
  AudioMixer& mixer = *impl_->mixer;
  {
    // Covers the copying as well as the registration, so volume, pan and gains are taken from the
    // original as a matching set.
    std::lock_guard<std::mutex> guard(mixer.lock);
    const SoundBuffer::State& from = *original.state_;
    state->data = from.data;
    state->format = from.format;
    state->flags = from.flags;
    state->frames = from.frames;
    state->volume = from.volume;
    state->pan = from.pan;
    state->frequency = from.frequency;
    state->gain_left = from.gain_left;
    state->gain_right = from.gain_right;
    mixer.voices.push_back(state.get());
  }
  buffer->mixer_ = impl_->mixer;
  buffer->state_ = state.release();
  *out = std::move(buffer);
  return AudioResult::kOk;
}

// Waits for a running mix before unlisting, so once the link is gone the source is no longer
// called and can be destroyed.
MixerSourceLink::~MixerSourceLink() {
  if (!mixer_) return;
  std::lock_guard<std::mutex> guard(mixer_->lock);
  auto& v = mixer_->sources;
  v.erase(std::remove(v.begin(), v.end(), source_), v.end());
}

// The source is not owned and must outlive its link.
AudioResult AudioDevice::attach_source(MixerSource* source, std::unique_ptr<MixerSourceLink>* out) {
  if (!out) return AudioResult::kInvalidParam;
  out->reset();
  if (!source) return AudioResult::kInvalidParam;
  if (!impl_) return AudioResult::kInvalidCall;
  std::unique_ptr<MixerSourceLink> link(new (std::nothrow) MixerSourceLink);
  if (!link) return AudioResult::kOutOfMemory;
  link->mixer_ = impl_->mixer;
  link->source_ = source;
  {
    std::lock_guard<std::mutex> guard(impl_->mixer->lock);
    // mix_into may be called from the output's thread from here on, even before this function
    // returns.
    impl_->mixer->sources.push_back(source);
  }
  *out = std::move(link);
  return AudioResult::kOk;
}

// Mixes on the caller's thread, and only for the manual output; the other outputs pull by
// themselves, and a second consumer would advance the voices too fast. A null out is accepted with
// zero frames.
AudioResult AudioDevice::render(std::int16_t* out, std::uint32_t frames) {
  if (!impl_ || impl_->output != AudioOutput::kManual) return AudioResult::kInvalidCall;
  if (!out && frames) return AudioResult::kInvalidParam;
  impl_->mixer->mix(out, frames);
  return AudioResult::kOk;
}

}  // namespace plat
