// A static sound channel: one sound decoded whole into memory and up to ten platform buffers
// ("copies") holding it, so that a sound can overlap itself. The manager prepares one copy per
// create_buffer, round robin, and addresses the copies by index.
//
// Controls take the copy index as given; a copy that does not exist (no table, an empty entry, an
// index outside the table) makes every control do nothing and answer its neutral value (0, or
// -10000 for get_volume). Volumes are attenuations in hundredths of a decibel (-10000..0), pans
// -10000 (left only) .. 10000 (right only). The buffers have no frequency control, so pitch
// requests are refused by the platform and playback keeps the sound's own rate; they have no
// effect chain and no 3D processing either, so those operations refuse too.
//
// The streaming readers (read_wave_header, read_sound_header, read_vorbis_headers) are declared
// here and used by the stream channel. GUI thread only.
#pragma once
#include <memory>

#include "platform/audio.h"
#include "sound/sound_source.h"

struct SoundVector {
  float x = 0, y = 0, z = 0;
};

// The 3D parameters of one buffer, as the 64-byte record conventionally holds them.
struct Sound3DParams {
  u32 size = 64;
  SoundVector position;
  SoundVector velocity;
  u32 inside_cone_angle = 360;
  u32 outside_cone_angle = 360;
  SoundVector cone_orientation{0, 0, 1};
  i32 cone_outside_volume = 0;
  float min_distance = 1.0f;
  float max_distance = 1.0e9f;
  u32 mode = 0;
};
static_assert(sizeof(Sound3DParams) == 64);

class SoundChannel : public SoundSource {
 public:
  static constexpr int kMaxCopies = 10;
  // Buffer flags of a static copy: keep mixing without focus, volume and pan controls.
  static constexpr u32 kStaticBufferFlags =
      plat::buffer_caps::kGlobalFocus | plat::buffer_caps::kCtrlVolume | plat::buffer_caps::kCtrlPan;

  SoundChannel() = default;
  ~SoundChannel() override;
  // Stops and releases every copy, then frees the sound.
  void close() override;

  // Null: no buffer offers effects. (A streaming channel never has them either.)
  virtual plat::SoundBuffer* enable_fx(int copy);
  virtual int read_wave_header(const char* name);
  virtual int read_sound_header(const char* name);
  virtual int read_vorbis_headers(u32* bytes_read);
  // position := play cursor in milliseconds.
  virtual void update_position(int copy);
  // The voice pack and its path (borrowed), the 3D flag and the owner window, kept for life.
  virtual void attach(PackArchive* pack, const String* pack_path, int three_d, int window);
  // Loads the sound `name` (WAVE, else Ogg; each as a pack entry first, then a file) for `count`
  // copies (1..10; other counts leave the channel as it was). When nothing loads the channel has
  // no copy table and create_buffer answers -1.
  virtual void load(const char* name, int count);
  // Streams only; a static channel opens nothing.
  virtual int open_stream(const char* path);
  // Half a second of silence at 44.1 kHz 16-bit stereo (88,200 zero bytes, whatever the format
  // asked for) in that format, with one copy.
  virtual void make_blank(int channels, int rate, int bits);
  // Prepares the next copy on `device`: rewound, full volume, refilled with the whole sound.
  // Answers its index, or -1 (no sound, a buffer the device refuses, a failed lock).
  virtual int create_buffer(plat::AudioDevice* device);

  virtual void apply_frequency(int copy, int hz);
  virtual void set_frequency(int copy, int hz);  // clamped to 100..100000
  virtual void shift_frequency(int copy, int delta);
  virtual void apply_pan(int copy, int pan);
  virtual void set_pan(int copy, int pan);  // clamped to -10000..10000
  virtual void shift_pan(int copy, int delta);
  virtual void pan_left(int copy);
  virtual void pan_right(int copy);
  virtual void apply_volume(int copy, int volume);
  virtual void set_volume(int copy, int volume);  // clamped to -10000..0
  virtual void shift_volume(int copy, int delta);
  virtual int get_volume(int copy);
  virtual void play(int copy);
  virtual void play_loop(int copy, int loop_offset);
  virtual void play_loop_from(int copy, int ms);
  // A static sound does not fade: it stops at once and is rewound.
  virtual void fade_out(int copy, int seconds);
  virtual void fade_in(int copy, int seconds);
  // Rewinds, then stops.
  virtual void stop(int copy);
  virtual void seek(int copy, int ms);
  virtual void clear_effects(int copy);
  // Effect requests: 1 when applied, 0 when refused (always, here). params may be null.
  virtual int effect_echo(int copy, const void* params);
  virtual int effect_chorus(int copy, const void* params);
  virtual int effect_compressor(int copy, const void* params);
  virtual int effect_distortion(int copy, const void* params);
  virtual int effect_flanger(int copy, const void* params);
  virtual int effect_gargle(int copy, const void* params);
  virtual int effect_param_eq(int copy, const void* params);
  virtual int effect_reverb(int copy, const void* params, int preset);
  // Stores the vectors in the 3D parameters when the 3D flag is set (no buffer processes them).
  virtual void set_3d_position(int copy, const SoundVector* position, const SoundVector* velocity);
  virtual int is_playing(int copy);
  virtual int length_ms(int ignored) const;
  virtual int position_ms() const;
  virtual int copy_count() const;
  // -s / 32768 for the signed 16-bit sample s at that byte offset of the PCM (0.0 for s = 0, past
  // the data or without data).
  virtual double sample_value(u32 byte_offset) const;
  virtual void stop_buffer();
  virtual void play_buffer(int ignored);

  // The platform buffer of a copy, or null (tests look at the mixer through it).
  plat::SoundBuffer* copy_buffer(int copy) const;
  const Sound3DParams& params_3d() const { return params_3d_; }

 protected:
  void release_copies();
  // The table of `count` empty copies; false (and no table) for a count outside 1..10.
  bool make_copy_table(int count);
  int effect(int copy);

  std::unique_ptr<plat::SoundBuffer> copies_[kMaxCopies];
  int table_size_ = 0;  // 0: no copy table
  Sound3DParams params_3d_;
  i32 ogg_data_start_ = 0;
  int three_d_ = 0;
  int window_ = 0;
};
