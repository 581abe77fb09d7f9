// The sound device of the program and its fixed table of channels.
//
// A SoundHandle addresses one buffer copy of one channel: channel index << 16 | copy index. The
// program's fixed channels: 1 voice, 3 sound effect once, 4 sound effect looping, 5..16 the twelve
// ambient loops, 80 the configuration screen's test voice; music streams take the first free
// channel from 27 up (never 80). Channels 0, 2 and 17..26 are unused.
//
// Guards: a "gated" operation does nothing while the manager is disabled or not initialised; every
// operation on a handle does nothing and answers its neutral value when the handle's channel is
// outside the table or empty. Volumes are attenuations in hundredths of a decibel, -10000..0.
//
// The manager owns the platform audio device (stereo 16-bit output at the rate init asks for),
// the voice pack every channel reads its entries through, and the channels. GUI thread only; the
// device mixes on its own thread and locks internally.
#pragma once
#include <memory>

#include "core/pack_archive.h"
#include "core/string.h"
#include "core/types.h"
#include "platform/audio.h"
#include "sound/sound_channel.h"

using SoundHandle = u32;

namespace sound_handle {
inline constexpr SoundHandle kVoice = 0x10000;
inline constexpr SoundHandle kEffectOnce = 0x30000;
inline constexpr SoundHandle kEffectLoop = 0x40000;
inline constexpr SoundHandle kAmbientFirst = 0x50000;  // ambient 1; ambient n is 0x50000 + (n - 1) << 16
inline constexpr SoundHandle kAmbientLast = 0x100000;
inline constexpr SoundHandle kTestVoice = 0x500000;
}  // namespace sound_handle

// The 3D listener record (64 bytes, as conventionally laid out).
struct SoundListener {
  u32 size = 64;
  SoundVector position;
  SoundVector velocity;
  SoundVector front{0, 0, 1};
  SoundVector top{0, 1, 0};
  float distance_factor = 1.0f;
  float rolloff_factor = 1.0f;
  float doppler_factor = 1.0f;
};
static_assert(sizeof(SoundListener) == 64);

// Result codes of init, as the sound device reports them.
namespace sound_result {
inline constexpr int kOk = 0;
inline constexpr int kFail = static_cast<int>(0x80004005u);
inline constexpr int kNotInitialised = static_cast<int>(0x800401F0u);
}  // namespace sound_result

// The abstract device: the voice pack, the owner window, the disabled flag and the pack's path.
// Its operations answer neutral values; SoundManager is the one implementation.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual int unnamed_entry(int, int, int, int) { return 0; }
  virtual void release() {}
  virtual SoundHandle create_buffer(int) { return 0; }
  virtual int new_channel(const char* name, int copies) = 0;
  virtual int new_stream(const char* path) = 0;
  virtual void play(SoundHandle h) = 0;
  virtual void play_loop(SoundHandle h, int loop_offset) = 0;
  virtual void stop(SoundHandle h) = 0;
  virtual int load(SoundHandle h, const char* name) = 0;
  virtual int is_playing(SoundHandle h) = 0;
  virtual int length_ms(SoundHandle h) = 0;
  virtual void set_disabled(int flag) { disabled_ = flag; }
  virtual int load_effect(const char*) { return 1; }
  virtual u32 data_size(SoundHandle) { return 0; }
  virtual int position_ms(SoundHandle) { return 0; }

  PackArchive voice_pack;

 protected:
  int window_ = 0;
  int disabled_ = 0;
  String pack_path_;
};

class SoundManager : public SoundDevice {
 public:
  static constexpr int kFirstStreamChannel = 27;
  static constexpr int kTestVoiceChannel = 80;

  SoundManager() = default;
  ~SoundManager() override;

  // Where the mix goes; read by init. The default is the sound card (which falls back to a null
  // output on a machine without one); tests and offline mixing pick kManual.
  void set_output(plat::AudioOutput output) { output_ = output; }
  // The device, for pulling a manual output and for tests.
  plat::AudioDevice& audio_device() { return device_; }

  // Opens the device with a stereo 16-bit output at `rate`, makes a table of `count` empty
  // channels and opens the voice pack at `pack_path` (null: none; a pack that cannot be read has
  // no entries). 0 on success and when already initialised; otherwise a message box (caption
  // "MESSAGE") and sound_result::kFail, the manager staying uninitialised. The cooperative level
  // has no meaning here; 3D sound is not offered (asking for it fails).
  int init(int window, const char* pack_path, int three_d, int count, int level, int channels, int rate,
           int bits);
  int is_initialised() const { return initialised_; }
  // Stops and deletes every channel, closes the device; the manager is uninitialised afterwards.
  void release() override;
  void set_disabled(int flag) override;

  // Lowest empty channel from 27 up, skipping the test voice's 80; -1 when none.
  int first_free_channel() const;
  static void split_handle(SoundHandle h, int* channel, int* copy);

  int new_channel(const char* name, int copies) override;
  // A streaming channel for the file at `path` in the first free channel: its index (also when
  // the file could not be opened: the channel then has no sound), or -1 when none is free.
  int new_stream(const char* path) override;
  int new_blank_channel(int channels, int rate, int bits);
  // The handle of the next prepared copy of `channel`: channel << 16 | copy (0xFFFF when the
  // channel could not prepare one); 0 for a bad channel or a gated manager.
  SoundHandle create_buffer(int channel) override;
  // Replaces the sound of `channel` (making a static channel there if it is empty) by `name`
  // with one copy and prepares it: 1 when a copy is ready, 0 otherwise. A gated manager answers 1.
  int load_into_channel(int channel, const char* name);
  int load(SoundHandle h, const char* name) override;
  int load_effect(const char* name) override;
  void delete_channel(SoundHandle h);
  void delete_all();
  void stop_all();

  void play(SoundHandle h) override;
  void play_loop(SoundHandle h, int loop_offset) override;
  void play_loop_from(SoundHandle h, int ms);
  void stop(SoundHandle h) override;
  int is_playing(SoundHandle h) override;
  int length_ms(SoundHandle h) override;
  int position_ms(SoundHandle h) override;
  u32 data_size(SoundHandle h) override;
  void apply_frequency(SoundHandle h, int hz);
  void set_frequency(SoundHandle h, int hz);
  void shift_frequency(SoundHandle h, int delta);
  void apply_pan(SoundHandle h, int pan);
  void set_pan(SoundHandle h, int pan);
  void shift_pan(SoundHandle h, int delta);
  void pan_left(SoundHandle h);
  void pan_right(SoundHandle h);
  void apply_volume(SoundHandle h, int volume);
  void set_volume(SoundHandle h, int volume);
  void shift_volume(SoundHandle h, int delta);
  int get_volume(SoundHandle h);
  void fade_out(SoundHandle h, int seconds);
  void begin_fade_out(SoundHandle h, int seconds);
  void fade_in(SoundHandle h, int seconds);
  void fade_in_default(SoundHandle h, int ignored);
  int fade_state(SoundHandle h);
  void set_next_stream(SoundHandle h, const char* path, int volume, int loop);
  void stream_tick(SoundHandle h);
  void seek(SoundHandle h, int ms);
  void stop_stream_buffer(SoundHandle h);
  void play_stream_buffer(SoundHandle h, int value);
  void clear_effects(SoundHandle h);
  int effect_echo(SoundHandle h, const void* params);
  int effect_chorus(SoundHandle h, const void* params);
  int effect_compressor(SoundHandle h, const void* params);
  int effect_distortion(SoundHandle h, const void* params);
  int effect_flanger(SoundHandle h, const void* params);
  int effect_gargle(SoundHandle h, const void* params);
  int effect_param_eq(SoundHandle h, const void* params);
  int effect_reverb(SoundHandle h, const void* params, int preset);
  void set_3d_position(SoundHandle h, const SoundVector* position, const SoundVector* velocity);
  double sample_value(SoundHandle h, u32 byte_offset);

  // The 3D listener: never available here (init_listener answers 0; the others do nothing).
  int init_listener();
  void commit_listener();
  void get_listener(SoundListener* out);
  void set_listener(const SoundListener& listener);
  void set_listener_position(float x, float y, float z);
  void set_listener_orientation(float x, float y, float z);

  // The channel at `index`, or null (tests and the front end's stream checks).
  SoundChannel* channel(int index) const;
  int channel_count() const { return count_; }
  const String& pack_path() const { return pack_path_; }

 private:
  bool gated() const { return disabled_ || !initialised_; }
  // The channel of the handle and its copy, or null.
  SoundChannel* at(SoundHandle h, int* copy) const;
  int set_primary_format(int channels, int rate, int bits);
  // Puts a new static channel into the empty entry `index`; null when memory runs out.
  SoundChannel* make_channel(int index);

  plat::AudioDevice device_;
  plat::AudioOutput output_ = plat::AudioOutput::kSoundCard;
  SoundListener listener_;
  std::unique_ptr<std::unique_ptr<SoundChannel>[]> table_;
  int count_ = 0;
  int initialised_ = 0;
  int three_d_ = 0;
};
