// A streaming music channel: a WAVE or Ogg Vorbis file kept open and played through a looping
// ring buffer of about four seconds in 16 segments. Each feed (every WM-style stream message, and
// once per frame of the transition and game loops) refills at most one segment: the one the play
// cursor has just left, so the writer stays 15 segments (about 3.75 s) ahead of what is heard.
//
// Ring geometry: segment = (4 x average bytes per second) / 16 rounded down to whole sample
// frames; ring = 16 segments exactly, so a segment never wraps the ring's end.
//
// Play once: after the end of the data the ring is filled with silence and the 18th fill counted
// from the one that reached the end stops and rewinds the stream. Looping: the loop point (a byte
// offset into the PCM, whole frames; 0 is the data's start) follows the data's end in the same
// segment, sample for sample. An Ogg stream reaches its loop point by decoding again from its
// headers and dropping the decoded bytes before it, so a lap's start costs one decode of the part
// in front of the loop point. A rewind, and so the next start of a looping stream, also begins at
// the loop point.
//
// Fades use the platform clock (milliseconds): a fade-out of s seconds lowers the volume along
// cos(k x 0.01745) in steps of s x 1000 / 90 ms and stops the stream when it reaches -9800. A
// fade-in of s seconds starts at -9999 (silent, still playing) and rises along sin(k x 0.01745)
// in the same steps to the volume the stream had when it began; it stops nothing.
// A volume of -10000 seen at a feed ends the stream (rewound when looping).
//
// Copy index: a stream has one copy, 0. GUI thread only; the ring is read by the mixer thread
// (the platform buffer locks internally) and the timer thread only posts a message.
#pragma once
#include <memory>

#include "sound/mm_timer.h"
#include "sound/sound_channel.h"

class StreamChannel : public SoundChannel {
 public:
  // Buffer flags of the ring: exact play cursor, mixed without focus, volume and pan, software.
  static constexpr u32 kRingFlags = plat::buffer_caps::kGetCurrentPosition2 |
                                    plat::buffer_caps::kGlobalFocus | plat::buffer_caps::kCtrlVolume |
                                    plat::buffer_caps::kCtrlPan | plat::buffer_caps::kLocSoftware;
  static constexpr int kSegments = 16;
  static constexpr u32 kCarryBytes = 8192;  // one converted block of 4096 values
  static constexpr u32 kTimerMs = 60;
  static constexpr int kSilentVolume = -9999;  // silent but playing: -10000 ends a stream

  enum PlayMode { kNotStarted = 0, kOnce = 1, kLooping = 2 };
  enum FadeMode { kNoFade = 0, kFadeIn = 1, kFadeOut = 2 };

  StreamChannel();
  ~StreamChannel() override;

  // Stops the timer and the ring, frees the staging buffer, then closes the channel.
  void close() override;
  int fade_state() const override { return fade_mode_; }
  // The file started by the next stop, at `volume`, looping when loop is 1; an empty path clears.
  void set_next(const char* path, int volume, int loop) override;
  // One fade step, then one feed.
  void tick() override;
  void update_position(int copy) override;
  // Opens the file (WAVE, else Ogg; a pack entry first, then a path). 1, or 0 with no copy table.
  int open_stream(const char* path) override;
  // Makes the ring on `device` (remembered for the next file). Answers 0.
  int create_buffer(plat::AudioDevice* device) override;
  void play(int copy) override;
  void play_loop(int copy, int loop_offset) override;
  void play_loop_from(int copy, int ms) override;
  void fade_out(int copy, int seconds) override;
  void fade_in(int copy, int seconds) override;
  // Stops the timer and the ring and clears the fade; with a next file set, opens and starts it.
  void stop(int copy) override;
  // Moves playback to `ms` from the data's start (whole frames); a target at or past the end of a
  // sound whose length is known changes nothing. A playing stream is refilled from there at once;
  // a stopped one starts there at its next play.
  void seek(int copy, int ms) override;
  void stop_buffer() override;
  void play_buffer(int ignored) override;

  void fade_step();
  int restore_lost();
  int first_fill();
  // Writes `len` bytes of the stream at dest: 1, 2 when the stream ended and was rewound here,
  // 0 on failure.
  int fill_segment(u8* dest, u32 len);
  int need_refill();
  void feed();
  // The loop point for `ms` (44.1, 22.05 and 11.025 kHz only, else 0), stored and answered in PCM
  // bytes; 0 when it is not before the data's end. An untagged Ogg stream has no stated size: its
  // loop point is checked when decoding reaches it, and one past the end becomes 0 then.
  int loop_offset_wave(int ms);
  int loop_offset_ogg(int ms);
  void rewind();

  // The Ogg decoder of a stream.
  void decode_vorbis_stream(u32 segment_bytes);
  int next_page();
  int read_chunk();
  // Reads the headers again from the Ogg data start; false when they cannot be read (the stream
  // then ends).
  bool restart_decoder();

  u32 ring_bytes() const { return ring_; }
  u32 segment_bytes() const { return segment_; }
  u32 write_cursor() const { return write_cursor_; }
  u32 loop_offset() const { return loop_offset_; }
  int play_mode() const { return play_mode_; }
  bool timer_running() const { return timer_.running(); }
  // Ring geometry for a format's average bytes per second and block align (0 when unusable).
  static u32 segment_for(u32 avg_bytes, u32 block_align);

 private:
  void clear_fade();
  void reset_stream_fields();
  // Stops the ring and sets it back to an empty ring played from its start (decoder untouched).
  void reset_ring();
  // Puts the source at PCM byte `bytes`: a WAVE file by seeking, an Ogg stream by restarting its
  // decoder and dropping that many decoded bytes. False when the Ogg headers cannot be read again.
  bool position_source(u32 bytes, bool loop_point);
  // Frames of the format for `ms` as PCM bytes, for the three rates the loop points know; 0 else.
  u32 loop_bytes_for(int ms) const;
  // Whether `bytes` lies before the data's end (always, for a stream without a stated size).
  bool inside_data(u32 bytes) const;
  // Ends the decoded data: the rest of the segment being decoded is silence.
  void end_of_data();
  // Counts the fills after the end in once mode; the 18th stops and rewinds the stream (true).
  bool tail_rule();
  plat::SoundBuffer* ring() const { return copy_buffer(0); }

  MmTimer timer_;
  u32 write_cursor_ = 0;
  u32 segment_ = 0;
  u32 ring_ = 0;
  u32 loop_offset_ = 0;
  u32 checkpoint_ = 0;
  u32 position_base_ = 0;      // PCM byte heard at the ring's start after a seek or a rewind
  u32 skip_bytes_ = 0;         // decoded Ogg bytes still to drop before the next ones are kept
  bool skip_to_loop_ = false;  // the drop leads to the loop point (not to a seek target)
  int play_mode_ = kNotStarted;
  int fade_mode_ = kNoFade;
  int fade_volume_ = 0;
  u8 carry_[kCarryBytes];
  u32 carry_count_ = 0;
  std::unique_ptr<u8[]> staging_ring_;
  u32 staging_fill_ = 0;
  bool staging_full_ = false;
  bool end_flag_ = false;
  int tail_counter_ = 0;
  u32 segments_played_ = 0;
  u32 bytes_this_pass_ = 0;
  int fade_seconds_ = 0;
  u32 last_tick_ = 0;
  u32 accumulated_ms_ = 0;
  u32 step_ms_ = 0;
  int start_volume_ = 0;
  char next_path_[260] = {};
  int next_volume_ = 0;
  int next_loop_ = 0;
  plat::AudioDevice* device_ = nullptr;
};
