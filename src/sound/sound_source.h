// Sound sources: finding a sound by name (a voice-pack entry, else a file) and turning it into PCM.
//
// Formats read:
//   * RIFF WAVE with PCM samples (tag 1, 8-bit unsigned or 16-bit signed): "RIFF", u32, "WAVE",
//     then chunks {id, u32 size, data}. The reader steps through the chunk area four bytes at a
//     time looking for "fmt " and "data" (a chunk of a size that is not a multiple of four in
//     front of "data" hides it) and scans "JUNK" byte by byte for "data".
//   * Ogg Vorbis, one logical stream, decoded to interleaved signed 16-bit PCM: either "OggS" at
//     offset 0, or the tag "QBV", one byte of any value, u32 size in bytes of the decoded PCM,
//     then the Ogg stream from offset 8. Both carry the extension ".eog".
//
// Every size and offset read from a file is checked against the bytes really there: a "data"
// chunk is clamped to the file, a tag's PCM size only limits what is stored, and a sound holds
// at most kPcmLimit bytes. Single-threaded (the GUI thread); nothing here shows a message.
#pragma once
#include "core/file.h"
#include "core/pack_archive.h"
#include "core/string.h"
#include "core/types.h"
#include "platform/audio.h"
#include "sound/vorbis_stream.h"

// A sound file opened for reading only; a missing file is never created.
class SoundFile : public DiskFile {
 public:
  // Closes any open file, then opens `path` read-only: 0, or 13 when it cannot be opened.
  StatusCode open(const char* path);
};

// Decoded PCM bytes that grow as a decoder appends, up to a limit fixed when filling starts.
class PcmData {
 public:
  PcmData() = default;
  ~PcmData();
  PcmData(const PcmData&) = delete;
  PcmData& operator=(const PcmData&) = delete;

  // Empties the data and sets the most it may hold; `expect` bytes are reserved at once (a
  // hint: less is reserved when memory is short). False when no memory at all could be had.
  bool start(u32 limit, u32 expect);
  // Appends up to n bytes, never past the limit; answers the bytes taken (short also when memory
  // runs out, after which nothing more is taken).
  u32 append(const u8* src, u32 n);
  // Zero-filled bytes of exactly n (limit n). False without memory.
  bool assign_zero(u32 n);
  void free();

  const u8* data() const { return data_; }
  u8* data() { return data_; }
  u32 size() const { return size_; }
  bool full() const { return size_ >= limit_; }

 private:
  bool reserve(u32 n);
  u8* data_ = nullptr;
  u32 size_ = 0;
  u32 capacity_ = 0;
  u32 limit_ = 0;
  bool out_of_memory_ = false;
};

class SoundSource {
 public:
  enum Kind { kNone = 0, kWave = 1, kOgg = 2 };
  static constexpr u32 kPcmLimit = 512u << 20;  // bytes of PCM one sound may hold
  static constexpr u32 kChunkBytes = 4096;      // bytes handed to the Ogg sync layer per read

  SoundSource();
  virtual ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  // 1 when the voice pack has an entry of that name (without regard to case) with data: `out`
  // then holds the entry's bytes, read through the pack file at the stored pack path. 0 otherwise,
  // also when the pack file cannot be read.
  virtual int read_pack_entry(const char* name, MemoryFile* out);
  // Every byte of tagged and streamed Ogg data passes through here before it is decoded; the
  // bytes are left as they are.
  virtual void data_hook(u8* buffer, u32 length);
  // Back to the state after construction: loaded 1, copy count -1, nothing held.
  virtual void reset();
  // Frees the PCM, the decoder records, the open stream file and the image staging buffer.
  virtual void close();
  // Borrowed; both must outlive the source.
  virtual void set_pack(PackArchive* pack, const String* pack_path);
  virtual u32 data_size() const;
  // A RIFF WAVE image (44-byte header, then the PCM) of the held sound, in the staging buffer the
  // source owns; null without PCM.
  virtual const u8* wave_image();
  // The whole sound `name` (pack entry, else file) as RIFF WAVE: 1 and the PCM held, else 0 (also
  // for a WAVE without samples or with a format this engine cannot play).
  virtual int load_wave_file(const char* name);
  // The whole sound `name` as Ogg Vorbis: 1 decoded, 0 no such sound or not Ogg, -1 damaged or
  // unusable Vorbis headers.
  virtual int decode_vorbis_file(const char* name);
  // Streaming operations; a plain source has no fade, no next file and nothing to feed.
  virtual int fade_state() const { return 0; }
  virtual void set_next(const char* path, int volume, int loop);
  virtual void tick() {}

  // The two whole-sound readers on bytes already in memory (what the file operations call).
  int load_wave_bytes(const u8* data, u32 size);
  int decode_vorbis_bytes(const u8* data, u32 size);

  int kind() const { return kind_; }
  const plat::WaveFormat& format() const { return format_; }
  const u8* pcm() const { return pcm_.data(); }
  int loaded() const { return loaded_; }

 protected:
  // Reads a whole sound into `out`: the pack entry, else the file; false when neither exists
  // or it is empty.
  bool read_whole(const char* name, MemoryFile* out);
  // Takes channels, rate and bits from `f` and makes the rest of the format consistent. False
  // for formats no buffer can hold (no channels, no rate, bits other than 8 or 16, or a file
  // whose average-bytes field is 0).
  static bool usable_format(plat::WaveFormat* f, bool check_avg_field);

  // --- the open source of a stream: a file, or one entry of the pack file ---
  // Opens `name` (pack entry first, else a file) and positions at its start. 1 or 0.
  int open_source(const char* name);
  void close_source();
  // Reads at most n bytes, never past the source's end; 0 at the end sets the end flag.
  u32 source_read(u8* dst, u32 n);
  // To `offset` from the source's start (clamped to its end); clears the end flag.
  void source_seek(u32 offset);
  u32 source_position() const;
  u32 source_size() const { return source_end_ - source_start_; }
  bool source_at_end() const { return source_end_flag_; }

  // Where the Ogg stream starts behind a "QBV" tag: 8 when "OggS" stands there, else the first
  // capture pattern found in the bytes given (which start at offset 8); 0 when there is none.
  static u32 find_tagged_ogg_start(const u8* after_tag, u32 n);

  int loaded_ = 1;
  int copy_count_ = -1;
  u16 next_copy_ = 0;
  int length_ms_ = 0;
  int position_ms_ = 0;
  int kind_ = kNone;
  plat::WaveFormat format_{};
  PcmData pcm_;
  u32 declared_pcm_size_ = 0;  // a stream's PCM size from its header (the tag's or the "data" size)
  BinaryBuffer staging_;
  SoundFile* file_ = nullptr;  // owned; streams only
  u32 data_start_ = 0;
  int streaming_ = 0;
  PackArchive* voice_pack_ = nullptr;
  const String* pack_path_ = nullptr;
  PackEntry pack_entry_{};
  VorbisStream vorbis_;

  u32 source_start_ = 0;  // absolute file offsets of the open source
  u32 source_end_ = 0;
  bool source_end_flag_ = false;
};
