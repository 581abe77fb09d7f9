// Audio service: one output device and any number of sound buffers mixed into it in software.
//
// The device plays interleaved stereo signed 16-bit frames at its output rate (44100 Hz unless
// configured otherwise). Each SoundBuffer holds PCM in its own format (8-bit unsigned or 16-bit
// signed, mono or stereo, 100..200000 Hz) and is played once or looping from its play cursor.
//
// Mixing law (exact; the tests check it to the sample):
//   * Conversion: an 8-bit sample u becomes (u - 128) * 256; a mono frame feeds both sides.
//   * Resampling: a buffer's position moves by exactly frequency / output rate frames per output
//     frame (kept as a whole frame i plus a remainder r / rate, no rounding drift). The sample is
//     s_i + floor((s_{i+1} - s_i) * f / 65536) with f = floor(65536 * r / rate). s_{i+1} is frame
//     0 again for a looping buffer at its last frame, and s_i itself for a one-shot buffer at its
//     last frame. At the output rate r stays 0, so samples pass unchanged.
//   * Gain: attenuation A of a side in hundredths of a decibel is -volume plus, for the left side,
//     pan when pan > 0 and, for the right side, -pan when pan < 0. A >= 10000 is silence (gain 0);
//     otherwise g = round(65536 * 10^(-A / 2000)) and the side's sample is floor(s * g / 65536).
//     So volume 0 and pan 0 give the samples unchanged, -600 is about half amplitude, and -10000
//     (or pan +-10000 on the far side) is exactly 0.
//   * Sum: the playing buffers' samples are added in 32 bits, then clipped to -32768..32767.
//
// Cursors are byte offsets into a buffer. The play cursor is the first byte the mixer has not yet
// consumed (the frame at the integer part of the position); bytes before it may be rewritten by the
// caller while the buffer plays, bytes at and after it may still be read. The write cursor is where
// the caller may write without racing the mixer's next period: the play cursor plus the bytes the
// mixer consumes in one period and one frame of interpolation (modulo the buffer size); it equals
// the play cursor while the buffer is stopped.
//
// Threading: every call may come from any thread; state changes and cursor reads are serialised
// against the mixer (which runs on the output's thread) by one lock, so a call waits at most for one
// mixing pass (well under a millisecond). lock() hands out raw pointers into the buffer's memory and holds no
// lock: the caller writes only into a stopped buffer or behind the play cursor of a playing one, and unlock()
// publishes the writes to the mixer.
//
// Every operation answers kOk or the reason it was refused, and a refused call changes nothing.
// Nothing here shows a message; callers decide what to tell the user.
#pragma once
#include <cstdint>
#include <memory>

namespace plat {

enum class AudioResult {
  kOk = 0,
  kInvalidParam,        // argument out of range, inconsistent format fields, null pointer
  kBadFormat,           // a wave format this mixer does not play (tag, channels, bits)
  kControlUnavailable,  // the buffer was created without the control, or the control is not offered
  kInvalidCall,         // not allowed in this state (device closed, render on a device with a thread)
  kOutOfMemory,
  kNoDriver,  // no output could be opened at all
};
// "ok", "invalid parameter", ... for logs.
const char* audio_result_text(AudioResult r);

// PCM description, the fields of a wave file's "fmt " chunk (extra bytes: none).
struct WaveFormat {
  std::uint16_t format_tag = 0;         // 1 = PCM, the only tag accepted
  std::uint16_t channels = 0;           // 1 or 2
  std::uint32_t samples_per_sec = 0;    // 100..200000
  std::uint32_t avg_bytes_per_sec = 0;  // must equal block_align * samples_per_sec
  std::uint16_t block_align = 0;        // must equal channels * bits_per_sample / 8
  std::uint16_t bits_per_sample = 0;    // 8 (unsigned) or 16 (signed, little-endian)
};
inline constexpr std::uint16_t kWaveFormatPcm = 1;

// Buffer capability flags. The bit values are those buffer descriptions are conventionally written
// with, so a description given as a number (0x80C0, 0x180C8) keeps its meaning.
namespace buffer_caps {
inline constexpr std::uint32_t kPrimary = 0x1;               // refused: the device's output is set by open()
inline constexpr std::uint32_t kStatic = 0x2;                // accepted, no effect
inline constexpr std::uint32_t kLocHardware = 0x4;           // refused: there is no hardware mixing
inline constexpr std::uint32_t kLocSoftware = 0x8;           // accepted, no effect (all mixing is software)
inline constexpr std::uint32_t kCtrl3D = 0x10;               // refused: no 3D processing
inline constexpr std::uint32_t kCtrlFrequency = 0x20;        // set_frequency allowed
inline constexpr std::uint32_t kCtrlPan = 0x40;              // set_pan allowed
inline constexpr std::uint32_t kCtrlVolume = 0x80;           // set_volume allowed
inline constexpr std::uint32_t kCtrlPositionNotify = 0x100;  // refused: no position events
inline constexpr std::uint32_t kCtrlFx = 0x200;              // refused: no effects
inline constexpr std::uint32_t kStickyFocus = 0x4000;        // accepted, no effect
inline constexpr std::uint32_t kGlobalFocus = 0x8000;        // accepted, no effect (always audible)
inline constexpr std::uint32_t kGetCurrentPosition2 = 0x10000;  // accepted; the play cursor is always exact
inline constexpr std::uint32_t kMute3DAtMaxDistance = 0x20000;  // refused with kCtrl3D's reason
inline constexpr std::uint32_t kLocDefer = 0x40000;             // accepted, no effect
}  // namespace buffer_caps

// Lock flags.
namespace lock_flags {
inline constexpr std::uint32_t kFromWriteCursor = 0x1;  // the offset argument is replaced by the write cursor
inline constexpr std::uint32_t kEntireBuffer = 0x2;     // offset 0 (unless kFromWriteCursor), the whole size
}  // namespace lock_flags

// Status bits.
namespace buffer_status {
inline constexpr std::uint32_t kPlaying = 0x1;
inline constexpr std::uint32_t kBufferLost = 0x2;  // never set: memory buffers cannot be lost
inline constexpr std::uint32_t kLooping = 0x4;
}  // namespace buffer_status

inline constexpr std::uint32_t kBufferMinBytes = 4;
inline constexpr std::uint32_t kBufferMaxBytes = 0x0FFFFFFF;
inline constexpr std::uint32_t kFrequencyMin = 100;
inline constexpr std::uint32_t kFrequencyMax = 200000;
inline constexpr std::uint32_t kFrequencyOriginal = 0;  // set_frequency(0) returns to the format's rate
inline constexpr std::int32_t kVolumeMin = -10000;      // silence
inline constexpr std::int32_t kVolumeMax = 0;
inline constexpr std::int32_t kPanLeft = -10000;  // right side silent
inline constexpr std::int32_t kPanRight = 10000;  // left side silent

struct BufferDesc {
  std::uint32_t flags = 0;             // buffer_caps
  std::uint32_t bytes = 0;             // kBufferMinBytes..kBufferMaxBytes
  const WaveFormat* format = nullptr;  // copied at creation
};

struct AudioMixer;  // the shared mixing state of one device; internal

// One sound buffer. Created by AudioDevice; owned by the caller through the unique_ptr. The sound
// memory is shared with the buffer's duplicates and lives until the last of them is destroyed; a
// buffer that outlives its device keeps its state but is no longer mixed.
class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Hands out the bytes [offset, offset + bytes) as one part up to the end of the buffer and, when
  // the request runs past the end, a second part from the start. With second/second_bytes null only
  // the first part is given. bytes must be 1..size (any with kEntireBuffer), offset below the size.
  // Unused outputs are set to null / 0.
  AudioResult lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* first_bytes,
                   void** second, std::uint32_t* second_bytes, std::uint32_t flags);
  // Ends a lock. The pointers must lie in the buffer (second may be null).
  AudioResult unlock(void* first, std::uint32_t first_bytes, void* second, std::uint32_t second_bytes);

  // Starts playing from the play cursor; on a playing buffer only the looping flag changes.
  AudioResult play(bool looping);
  // Stops and keeps the play cursor.
  AudioResult stop();
  // Moves the play cursor (rounded down to a whole frame), also while playing. offset < size.
  AudioResult set_position(std::uint32_t offset);
  // Either pointer may be null.
  AudioResult get_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) const;
  // buffer_status bits. A one-shot buffer that reached its end is stopped with its cursor at 0.
  AudioResult get_status(std::uint32_t* status) const;
  AudioResult restore();  // memory buffers are never lost: always kOk

  // Volume in hundredths of a decibel, kVolumeMin..kVolumeMax (default 0); out of range is
  // kInvalidParam and changes nothing. Needs kCtrlVolume.
  AudioResult set_volume(std::int32_t volume);
  AudioResult get_volume(std::int32_t* volume) const;
  // Pan kPanLeft..kPanRight (default 0); needs kCtrlPan.
  AudioResult set_pan(std::int32_t pan);
  AudioResult get_pan(std::int32_t* pan) const;
  // Playback rate in Hz, kFrequencyMin..kFrequencyMax or kFrequencyOriginal; needs kCtrlFrequency
  // (get_frequency too).
  AudioResult set_frequency(std::uint32_t hz);
  AudioResult get_frequency(std::uint32_t* hz) const;
  // Effect chains are not offered: every buffer answers kControlUnavailable (count 0 included).
  AudioResult set_effects(std::uint32_t count);

  std::uint32_t size() const;
  std::uint32_t flags() const;
  const WaveFormat& format() const;

  // Test and capture aid: while enabled, every byte the mixer consumes (in the order it consumes
  // them, wraps included) is appended to a record that take_consumed() hands over and clears.
  void record_consumed(bool on);
  std::unique_ptr<std::uint8_t[]> take_consumed(std::uint32_t* bytes);

  struct State;  // internal

 private:
  friend class AudioDevice;
  SoundBuffer() = default;
  std::shared_ptr<AudioMixer> mixer_;
  State* state_ = nullptr;
};

// A sound made while it plays (a movie's track) instead of one held in a buffer. The mixer calls
// mix_into on the output's thread, under its lock, once per pass after the buffers: it adds
// `frames` stereo frames (interleaved left, right) to sum, which holds the buffers' samples before
// clipping. It must be quick and must not wait on anything that waits on the mixer (it may not call
// the device or a SoundBuffer). The source itself is owned by the caller.
class MixerSource {
 public:
  virtual ~MixerSource() = default;
  virtual void mix_into(std::int32_t* sum, std::uint32_t frames) = 0;
};

// A source's place in a device's mix, from AudioDevice::attach_source. Destroying it takes the
// source out: once the destructor returns, mix_into is not running and will not be called again.
// It may outlive its device (the source is then no longer mixed).
class MixerSourceLink {
 public:
  ~MixerSourceLink();
  MixerSourceLink(const MixerSourceLink&) = delete;
  MixerSourceLink& operator=(const MixerSourceLink&) = delete;

 private:
  friend class AudioDevice;
  MixerSourceLink() = default;
  std::shared_ptr<AudioMixer> mixer_;
  MixerSource* source_ = nullptr;
};

enum class AudioOutput {
  kSoundCard,  // the installed sound-card output; when none opens, the null output
  kNull,       // a thread of our own that consumes the mix at the output rate and discards it
  kManual,     // no thread: the caller pulls the mix with render() (tests, headless runs)
};

struct AudioDeviceConfig {
  std::uint32_t rate = 44100;         // output frames per second, 8000..192000
  std::uint16_t channels = 2;         // the mix is stereo: only 2 is accepted
  std::uint16_t bits = 16;            // only 16 is accepted
  std::uint32_t period_frames = 512;  // frames mixed per pull of a threaded output, 64..8192
  AudioOutput output = AudioOutput::kSoundCard;
};

class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();  // close()
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // kInvalidCall when already open; kBadFormat for an output format other than stereo 16-bit;
  // kInvalidParam for a rate or period out of range. A sound-card output that cannot be opened
  // falls back to the null output, so open succeeds on a machine without audio.
  AudioResult open(const AudioDeviceConfig& config);
  void close();  // stops the output thread; buffers stay valid but are no longer mixed
  bool is_open() const;
  // "manual", "null", or the sound-card output's name (e.g. "sdl:pulseaudio"); "" when closed.
  const char* output_name() const;
  std::uint32_t rate() const;

  // Validates the description (flags, size, format as documented above) and makes a stopped
  // buffer at position 0, volume 0, pan 0, the format's frequency, filled with silence.
  AudioResult create_buffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out);
  // A new buffer on the same sound memory: same format, size, flags, volume, pan and frequency;
  // stopped, play cursor 0. Writes through either are heard in both.
  AudioResult duplicate_buffer(const SoundBuffer& original, std::unique_ptr<SoundBuffer>* out);

  // Adds a source to the mix (not owned); *out gets the link that keeps it there.
  AudioResult attach_source(MixerSource* source, std::unique_ptr<MixerSourceLink>* out);

  // Manual output only: mixes the next `frames` frames (stereo interleaved, 2 * frames values)
  // and advances every playing buffer. kInvalidCall on a closed device or one with an output thread.
  AudioResult render(std::int16_t* out, std::uint32_t frames);

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};

// The sound-card output is provided by a backend: the real one opens SDL audio and pulls from SDL's
// audio thread; a headless one may pull from its virtual clock on any thread. The output calls
// pull(context, out, frames) for `frames` stereo frames and must not call it after close()
// returned. open() answers a handle, or null when no output can be opened; *name gets a short
// description that stays valid until close().
struct AudioOutputHooks {
  void* (*open)(std::uint32_t rate, std::uint32_t period_frames,
                void (*pull)(void* context, std::int16_t* out, std::uint32_t frames), void* context,
                const char** name) = nullptr;
  void (*close)(void* handle) = nullptr;
};
// Installed once at start-up, before any device opens. Null members: no sound-card output.
void set_audio_output_hooks(const AudioOutputHooks& hooks);

}  // namespace plat
