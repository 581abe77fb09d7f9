// Reading the three Vorbis header packets from a byte source, shared by the whole-sound decoder
// and the stream reader. `read(dst, n)` hands over at most n bytes and 0 at the end of the data.
#pragma once
#include <cstring>

#include "core/types.h"
#include "sound/vorbis_stream.h"

// A byte source over memory.
class OggChunks {
 public:
  OggChunks(const u8* data, u32 size) : data_(data), size_(size) {}
  u32 read(u8* dst, u32 n) {
    if (n > size_ - pos_) n = size_ - pos_;
    if (n) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const u8* data_;
  u32 size_;
  u32 pos_ = 0;
};

// Initialises the sync layer of `vs`, feeds it 4096-byte chunks and takes the identification,
// comment and setup headers. Answers 1 with all three in (one more chunk than they needed has
// been handed to the sync layer), 0 when the data does not start with an Ogg page, -1 for
// damaged headers or data that ends before the third header. *bytes (when not null) grows by the
// bytes of every chunk read.
template <class Read>
int read_vorbis_header_packets(VorbisStream* vs, Read&& read, u32* bytes) {
  constexpr u32 kChunk = 4096;
  u8 buf[kChunk];
  vs->sync_init();
  u32 got = read(buf, kChunk);
  if (bytes) *bytes += got;
  vs->write(buf, got);
  if (vs->page_out() != 1) return 0;
  vs->headers_init();
  if (vs->page_in() != 0 || vs->packet_out() != 1 || vs->header_in() != 0) return -1;
  int headers = 1;
  bool first_chunk = true;
  while (headers < 3) {
    while (headers < 3) {
      int r = vs->page_out();
      if (r == 0) break;
      if (r < 0) continue;
      if (vs->page_in() != 0) continue;  // a page of another logical stream
      while (headers < 3) {
        r = vs->packet_out();
        if (r == 0) break;
        if (r < 0 || vs->header_in() != 0) return -1;
        ++headers;
      }
    }
    got = read(buf, kChunk);
    if (bytes) *bytes += got;
    vs->write(buf, got);
    // Only data that ends while headers are missing fails: a short stream whose audio fits in
    // the chunks already read is accepted.
    if (got == 0 && headers < 3 && !first_chunk) return -1;
    first_chunk = false;
  }
  return 1;
}
