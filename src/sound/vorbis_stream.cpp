/*
 * Turns Ogg bytes into 16-bit samples through libogg and libvorbis, whose records sit in one heap
 * block shared by the calls. Bytes go through write, page_out, page_in and packet_out; the page
 * and the packet stay in the records, where page_in, header_in and synthesis_packet pick them up.
 * The first three packets go to header_in, synthesis_init then makes the decoder, and
 * synthesis_packet and pcm_out take turns after that. Four flags note which records are live, so
 * clear releases just those.
 */
#include "sound/vorbis_stream.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <cstring>
#include <new>

i16 vorbis_to_pcm16(float v) {
  if (std::isnan(v)) return 0;
  const double scaled = static_cast<double>(v) * 32767.0;
  // Both limits are tested before the cast, because casting an out-of-range value to int is
  // undefined. 0.5 gives 16383 and -1.0 gives -32767; -32768 needs an input slightly below -1.
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<i16>(static_cast<int>(scaled));  // the cast truncates toward zero
}

struct VorbisStream::Records {
  vorbis_comment comment;
  vorbis_info info;
  ogg_stream_state stream;
  ogg_page page;
  ogg_sync_state sync;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_packet packet;
};

// A failed allocation leaves r_ null, which the methods test before they touch a record.
VorbisStream::VorbisStream() : r_(new (std::nothrow) Records) {
  if (r_) std::memset(r_, 0, sizeof(*r_));
}

VorbisStream::~VorbisStream() {
  clear();
  delete r_;
}

void VorbisStream::clear() {
  if (!r_) return;
  if (stream_made_) ogg_stream_clear(&r_->stream);
  if (sync_made_) ogg_sync_clear(&r_->sync);
  // The decoder state points at the info record, so it is cleared before the info.
  if (decoder_made_) {
    vorbis_block_clear(&r_->block);
    vorbis_dsp_clear(&r_->dsp);
  }
  if (info_made_) {
    vorbis_comment_clear(&r_->comment);
    vorbis_info_clear(&r_->info);
  }
  stream_made_ = decoder_made_ = info_made_ = sync_made_ = false;
  // The page and packet records point into memory just freed, so they are zeroed with the rest.
  std::memset(r_, 0, sizeof(*r_));
}

void VorbisStream::sync_init() {
  if (!r_) return;
  if (sync_made_) ogg_sync_clear(&r_->sync);
  ogg_sync_init(&r_->sync);
  sync_made_ = true;
}

bool VorbisStream::write(const u8* data, u32 n) {
  if (!r_ || !sync_made_) return false;
  if (n == 0) return true;
  char* dst = ogg_sync_buffer(&r_->sync, static_cast<long>(n));
  if (!dst) return false;
  std::memcpy(dst, data, n);
  return ogg_sync_wrote(&r_->sync, static_cast<long>(n)) == 0;
}

int VorbisStream::page_out() {
  if (!r_ || !sync_made_) return 0;
  return ogg_sync_pageout(&r_->sync, &r_->page);
}

int VorbisStream::page_in() {
  if (!r_) return -1;
  if (!stream_made_) {
    // The serial number of the first page binds the stream layer until clear; libogg refuses pages
    // that carry another one.
    ogg_stream_init(&r_->stream, ogg_page_serialno(&r_->page));
    stream_made_ = true;
  }
  return ogg_stream_pagein(&r_->stream, &r_->page);
}

bool VorbisStream::page_eos() const { return r_ && ogg_page_eos(&r_->page) != 0; }

int VorbisStream::packet_out() {
  if (!r_ || !stream_made_) return 0;
  return ogg_stream_packetout(&r_->stream, &r_->packet);
}

void VorbisStream::headers_init() {
  if (!r_) return;
  if (info_made_) {
    vorbis_comment_clear(&r_->comment);
    vorbis_info_clear(&r_->info);
  }
  vorbis_info_init(&r_->info);
  vorbis_comment_init(&r_->comment);
  info_made_ = true;
}

int VorbisStream::header_in() {
  if (!r_ || !info_made_) return -1;
  return vorbis_synthesis_headerin(&r_->info, &r_->comment, &r_->packet);
}

bool VorbisStream::synthesis_init() {
  if (!r_ || !info_made_ || decoder_made_) return false;
  // pcm_out divides by the channel count, so it must be at least 1.
  if (r_->info.channels < 1 || r_->info.rate < 1) return false;
  if (vorbis_synthesis_init(&r_->dsp, &r_->info) != 0) return false;
  vorbis_block_init(&r_->dsp, &r_->block);
  decoder_made_ = true;
  return true;
}

int VorbisStream::synthesis_packet() {
  if (!r_ || !decoder_made_) return -1;
  int rc = vorbis_synthesis(&r_->block, &r_->packet);
  if (rc != 0) return rc;
  // Vorbis blocks overlap, so the first audio packet succeeds without making samples ready.
  return vorbis_synthesis_blockin(&r_->dsp, &r_->block);
}

int VorbisStream::pcm_pending() {
  if (!r_ || !decoder_made_) return 0;
  float** pcm = nullptr;
  return vorbis_synthesis_pcmout(&r_->dsp, &pcm);
}

int VorbisStream::pcm_out(i16* out) {
  if (!r_ || !decoder_made_) return 0;
  float** pcm = nullptr;
  int samples = vorbis_synthesis_pcmout(&r_->dsp, &pcm);
  if (samples <= 0) return 0;
  const int ch = r_->info.channels;
  // For stereo the limit is 2048: with 2304 samples pending, one call takes 2048 and the next 256.
  const int limit = kConvertValues / ch;
  if (samples > limit) samples = limit;
  for (int c = 0; c < ch; ++c) {
    const float* src = pcm[c];
    i16* dst = out + c;
    for (int i = 0; i < samples; ++i, dst += ch) *dst = vorbis_to_pcm16(src[i]);
  }
  vorbis_synthesis_read(&r_->dsp, samples);
  return samples;
}

int VorbisStream::channels() const { return r_ && info_made_ ? r_->info.channels : 0; }
long VorbisStream::rate() const { return r_ && info_made_ ? r_->info.rate : 0; }
