// One Ogg Vorbis logical stream being decoded: the Ogg sync layer that takes raw bytes, the stream
// layer that cuts pages into packets, and the Vorbis decoder with its block. The sound readers
// drive it page by page and packet by packet; this is the only place that touches libogg and
// libvorbis. Not thread-safe; one owner.
//
// Samples come out as signed 16-bit values, channels interleaved in the decoder's order, by the
// conversion vorbis_to_pcm16 states.
#pragma once
#include "core/types.h"

// The engine's float-to-16-bit rule: v * 32767, truncated toward zero, clamped to -32768..32767;
// NaN gives 0.
i16 vorbis_to_pcm16(float v);

class VorbisStream {
 public:
  // Values converted per pcm_out call at most (so 4096 / channels samples of each channel).
  static constexpr int kConvertValues = 4096;

  VorbisStream();
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Clears every record (sync, stream, decoder, block, info, comment); safe on cleared records.
  void clear();

  // --- sync layer ---
  void sync_init();
  // Hands n raw bytes to the sync layer; false when it could not take them.
  bool write(const u8* data, u32 n);
  // The next page: 1 page, 0 more data needed, -1 bytes skipped before a capture pattern.
  int page_out();
  // The last page into the stream layer (which is made for that page's serial number the first
  // time). 0 on success.
  int page_in();
  bool page_eos() const;

  // --- stream and decoder ---
  // The next packet: 1 packet, 0 none buffered, -1 a gap in the data.
  int packet_out();
  // Info and comment records made ready for the three header packets.
  void headers_init();
  // The last packet as the next header. 0 on success.
  int header_in();
  // After the three headers: decoder and block made. False when the headers do not describe a
  // stream the decoder can take.
  bool synthesis_init();
  // The last packet decoded into the block and handed to the decoder. 0 on success (a packet the
  // decoder refuses, such as a header packet, answers non-zero and adds nothing).
  int synthesis_packet();
  // Samples of every channel the decoder has ready, without taking them.
  int pcm_pending();
  // Converts up to kConvertValues / channels pending samples of each channel into out (which
  // holds kConvertValues values), marks them read and answers how many samples of each channel
  // were converted (0 when none were pending).
  int pcm_out(i16* out);

  int channels() const;
  long rate() const;

 private:
  struct Records;
  Records* r_;
  bool stream_made_ = false;
  bool decoder_made_ = false;
  bool info_made_ = false;
  bool sync_made_ = false;
};
