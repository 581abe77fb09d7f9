// The movie service on FFmpeg: libavformat demuxes, libavcodec decodes, libswscale converts the
// pictures, libswresample the sound; the sound is played as a MixerSource of our own mixer.
//
// Locks: decode_mu serialises the decoder (the worker, or inline callers, and seeks); m guards the
// queues and the clock and is held only briefly. Order: mixer lock -> decode_mu -> m.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/file.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "platform/system.h"

namespace plat {

namespace {

std::atomic<MovieDecoding> g_decoding{MovieDecoding::kThreads};

// Decoded ahead of the clock: a few pictures and half a second of sound ride out a slow packet.
// Pictures wait in the decoder's own format (a 640x480 MPEG picture is 450 KB) and are converted
// only when shown. A file whose video runs far ahead of its sound in the container keeps the
// decoder reading while the sound is short, up to the hard limits, which bound memory.
constexpr size_t kPicturesAhead = 4;
constexpr size_t kPicturesMax = 96;
constexpr double kSoundAheadSeconds = 0.5;
constexpr double kSoundMaxSeconds = 8.0;
// Pictures are decoded at most at the logical window's size: a larger rectangle (the script's
// values reach 65535) shows the picture scaled up, and a few queued pictures stay within a few MB.
constexpr int kMaxPictureWidth = 800;
constexpr int kMaxPictureHeight = 600;
// A picture is due when its time is at most this far ahead of the clock: times computed from
// different time bases must not miss by a rounding error.
constexpr double kDueSlack = 1e-6;

std::int32_t gain_q16(std::int32_t volume) {
  if (volume <= -10000) return 0;
  if (volume >= 0) return 65536;
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// A decoded picture waiting for its time; owns its frame reference.
struct Picture {
  double time = 0;  // seconds from the movie's start
  AVFrame* frame = nullptr;

  Picture() = default;
  Picture(Picture&& o) noexcept : time(o.time), frame(o.frame) { o.frame = nullptr; }
  Picture& operator=(Picture&& o) noexcept {
    if (this != &o) {
      av_frame_free(&frame);
      time = o.time;
      frame = o.frame;
      o.frame = nullptr;
    }
    return *this;
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() { av_frame_free(&frame); }
};

// The picture on screen, converted to the screen's layout (GUI thread).
struct ShownPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// Something drawn over the window changed besides a picture (a movie shown, hidden, moved or
// closed), so the window must be drawn again even though no picture is new (GUI thread).
bool g_overlays_changed = false;

}  // namespace

void set_movie_decoding(MovieDecoding mode) { g_decoding = mode; }

namespace {
// FFmpeg reports damaged packets on stderr; the callers report what a failure means instead.
void quiet_library_log() {
  static const bool once = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)once;
}
}  // namespace

const char* movie_result_text(MovieResult r) {
  switch (r) {
    case MovieResult::kOk: return "ok";
    case MovieResult::kNotOpen: return "no movie open";
    case MovieResult::kFileNotFound: return "file not found";
    case MovieResult::kUnplayable: return "not a playable movie";
    case MovieResult::kInvalidParam: return "invalid parameter";
    case MovieResult::kNoAudio: return "no sound track";
    case MovieResult::kOutOfMemory: return "out of memory";
  }
  return "?";
}

struct Movie::Impl final : MixerSource {
  // ---- the decoder (decode_mu) ----
  std::mutex decode_mu;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* vdec = nullptr;
  AVCodecContext* adec = nullptr;
  int vindex = -1, aindex = -1;
  double vbase = 0, abase = 0;  // stream time bases in seconds
  double origin = 0;            // the container's start time, seconds
  SwrContext* swr = nullptr;
  int in_format = -1, in_rate = 0, in_channels = 0;  // what swr was made for
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  bool demux_done = false, vdec_done = false, adec_done = false;
  double next_picture_time = 0;  // for pictures without a time stamp
  double picture_step = 0.04;    // one frame at the stream's rate
  std::uint32_t out_rate = 44100;

  // ---- shared with the worker and the mixer (m) ----
  std::mutex m;
  std::condition_variable cv;
  std::deque<Picture> pictures;
  std::vector<std::int16_t> sound;  // stereo interleaved, from sound_read on
  size_t sound_read = 0;            // in samples (two per frame)
  double sound_frac = 0;            // between the frame at sound_read and the next
  bool video_ended = false;         // every picture has been queued
  bool audio_ended = false;         // every sample has been queued
  double video_end = 0;             // the last picture's time plus one frame
  bool running = false;
  bool quit = false;
  bool decoder_idle = false;  // nothing more can be decoded
  double rate = 1.0;
  std::int32_t gain = 65536;
  std::int32_t volume = 0;
  double sound_clock = 0;        // seconds: the position of the next sample to be played
  bool sound_clock_set = false;  // taken from the first decoded samples
  bool wall_valid = false;       // the wall clock has been anchored
  double wall_time = 0;          // seconds at wall_ms
  std::uint32_t wall_ms = 0;

  // ---- GUI thread ----
  bool open = false;
  bool playing_audio = false;
  AudioDevice* device = nullptr;
  std::unique_ptr<MixerSourceLink> link;
  std::thread worker;
  bool inline_mode = false;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool hides_cursor = false;
  ShownPicture shown;
  SwsContext* sws = nullptr;  // converts shown pictures (GUI thread)
  bool want_first = true;     // the next decoded picture is shown at once (cue after open or rewind)
  std::uint64_t serial = 0;
  bool complete_sent = false;
  std::int64_t duration = 0;

  // ---- decoder ----
  void free_decoder() {
    swr_free(&swr);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avformat_close_input(&fmt);
    av_packet_free(&packet);
    av_frame_free(&frame);
    vindex = aindex = -1;
  }

  AVCodecContext* open_decoder(int index) {
    const AVStream* st = fmt->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    // One decoding thread: the worker is the movie's thread, and inline decoding must stay
    // on the caller's thread.
    c->thread_count = 1;
    if (avcodec_parameters_to_context(c, st->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  MovieResult open_decoder_for(const std::string& native, bool want_audio) {
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return MovieResult::kOutOfMemory;
    // Only the file protocol: a name from the data never becomes a URL or a pipe.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + native;
    int r = avformat_open_input(&fmt, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) return MovieResult::kUnplayable;
    if (avformat_find_stream_info(fmt, nullptr) < 0) return MovieResult::kUnplayable;
    int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v >= 0) {
      vdec = open_decoder(v);
      if (vdec && vdec->width > 0 && vdec->height > 0) {
        vindex = v;
        vbase = av_q2d(fmt->streams[v]->time_base);
        AVRational fr = av_guess_frame_rate(fmt, fmt->streams[v], nullptr);
        if (fr.num > 0 && fr.den > 0) picture_step = av_q2d(av_inv_q(fr));
      } else {
        avcodec_free_context(&vdec);
      }
    }
    if (a >= 0 && want_audio) {
      adec = open_decoder(a);
      if (adec && adec->sample_rate > 0 && adec->ch_layout.nb_channels > 0 &&
          make_resampler(adec->sample_fmt, adec->sample_rate, adec->ch_layout)) {
        aindex = a;
        abase = av_q2d(fmt->streams[a]->time_base);
      } else {
        avcodec_free_context(&adec);
      }
    }
    if (vindex < 0 && aindex < 0) return MovieResult::kUnplayable;
    origin = fmt->start_time != AV_NOPTS_VALUE ? static_cast<double>(fmt->start_time) / AV_TIME_BASE : 0;
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
      duration = static_cast<std::int64_t>(fmt->duration) * (kMovieUnitsPerSecond / AV_TIME_BASE);
    return MovieResult::kOk;
  }

  double frame_time(const AVFrame* f, double base, double fallback) const {
    std::int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) return fallback;
    return static_cast<double>(ts) * base - origin;
  }

  void take_picture(const AVFrame* f) {
    Picture p;
    p.time = frame_time(f, vbase, next_picture_time);
    next_picture_time = p.time + picture_step;
    p.frame = av_frame_clone(f);
    if (!p.frame) return;
    std::lock_guard<std::mutex> guard(m);
    video_end = std::max(video_end, p.time + picture_step);
    pictures.push_back(std::move(p));
  }

  // The resampler from one input format to the device's stereo S16; false when it cannot be made.
  bool make_resampler(int sample_format, int rate, const AVChannelLayout& layout) {
    swr_free(&swr);
    AVChannelLayout in{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in, layout.nb_channels);
    else if (av_channel_layout_copy(&in, &layout) < 0)
      return false;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    bool ok = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, static_cast<int>(out_rate), &in,
                                  static_cast<AVSampleFormat>(sample_format), rate, 0, nullptr) == 0 &&
              swr_init(swr) == 0;
    av_channel_layout_uninit(&in);
    if (!ok) swr_free(&swr);
    in_format = sample_format;
    in_rate = rate;
    in_channels = layout.nb_channels;
    return ok;
  }

  void take_sound(const AVFrame* f) {
    // A stream may change its format midway: the resampler reads the planes its format names, so
    // it is made again for the frame's own (and the frame is dropped when that fails).
    if (f->format != in_format || f->sample_rate != in_rate || f->ch_layout.nb_channels != in_channels) {
      if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 ||
          !make_resampler(f->format, f->sample_rate, f->ch_layout))
        return;
    }
    if (!swr) return;
    int room = swr_get_out_samples(swr, f->nb_samples);
    if (room <= 0) return;
    std::vector<std::int16_t> out(static_cast<size_t>(room) * 2);
    std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
    int n = swr_convert(swr, dst, room, const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    double t = frame_time(f, abase, -1);
    std::lock_guard<std::mutex> guard(m);
    if (!sound_clock_set) {
      sound_clock = t > 0 ? t : 0;
      sound_clock_set = true;
    }
    sound.insert(sound.end(), out.begin(), out.begin() + 2 * n);
  }

  // Receives whatever the decoder has ready; sets done once it has given its last frame.
  void drain(AVCodecContext* c, bool video, bool* done) {
    for (;;) {
      int r = avcodec_receive_frame(c, frame);
      if (r == AVERROR(EAGAIN)) return;
      if (r < 0) {  // the end, or a decoder that cannot go on
        *done = true;
        return;
      }
      if (video)
        take_picture(frame);
      else
        take_sound(frame);
      av_frame_unref(frame);
    }
  }

  // One packet's worth of decoding (decode_mu held). False once nothing more can come.
  bool decode_step() {
    bool vdone = vindex < 0 || vdec_done;
    bool adone = aindex < 0 || adec_done;
    if (demux_done && vdone && adone) return false;
    if (!demux_done) {
      int r = av_read_frame(fmt, packet);
      if (r < 0) {
        demux_done = true;  // the end, or a read error: what was decoded plays, then it completes
        if (vindex >= 0) avcodec_send_packet(vdec, nullptr);
        if (aindex >= 0) avcodec_send_packet(adec, nullptr);
      } else {
        // A damaged packet is refused by its decoder and skipped.
        if (packet->stream_index == vindex && !vdec_done) {
          avcodec_send_packet(vdec, packet);
          drain(vdec, true, &vdec_done);
        } else if (packet->stream_index == aindex && !adec_done) {
          avcodec_send_packet(adec, packet);
          drain(adec, false, &adec_done);
        }
        av_packet_unref(packet);
        return true;
      }
    }
    if (vindex >= 0 && !vdec_done) drain(vdec, true, &vdec_done);
    if (aindex >= 0 && !adec_done) {
      drain(adec, false, &adec_done);
      if (adec_done) flush_resampler();
    }
    vdone = vindex < 0 || vdec_done;
    adone = aindex < 0 || adec_done;
    std::lock_guard<std::mutex> guard(m);
    video_ended = vdone;
    audio_ended = adone;
    return !(vdone && adone);
  }

  void flush_resampler() {
    if (!swr) return;
    std::int16_t out[2 * 512];
    std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out)};
    int n = swr_convert(swr, dst, 512, nullptr, 0);
    if (n <= 0) return;
    std::lock_guard<std::mutex> guard(m);
    sound.insert(sound.end(), out, out + 2 * n);
  }

  // ---- shared state (m held) ----
  size_t sound_frames() const { return (sound.size() - sound_read) / 2; }

  bool wants_more() const {
    if (decoder_idle) return false;
    if (pictures.size() >= kPicturesMax || sound_frames() >= kSoundMaxSeconds * out_rate) return false;
    bool v = vindex >= 0 && !video_ended && pictures.size() < kPicturesAhead;
    bool a = aindex >= 0 && !audio_ended && sound_frames() < kSoundAheadSeconds * out_rate;
    return v || a;
  }

  bool sound_finished() const { return aindex < 0 || (audio_ended && sound_frames() == 0); }

  double clock() {
    if (!sound_finished()) return sound_clock;
    if (!wall_valid) {
      wall_time = aindex >= 0 ? std::max(sound_clock, wall_time) : wall_time;
      wall_ms = time_ms();
      wall_valid = true;
    }
    if (!running) return wall_time;
    return wall_time + static_cast<double>(static_cast<std::uint32_t>(time_ms() - wall_ms)) / 1000.0 * rate;
  }

  // Holds the wall clock where it is (before a pause, a rate change or a stop).
  void rebase_wall() {
    if (!sound_finished()) return;
    wall_time = clock();
    wall_ms = time_ms();
  }

  // One step of the decoder (m not held); once it has nothing more, the decoder is idle.
  void decode_once() {
    bool more;
    {
      std::lock_guard<std::mutex> d(decode_mu);
      more = decode_step();
    }
    if (!more) {
      std::lock_guard<std::mutex> guard(m);
      decoder_idle = true;
    }
  }

  // ---- inline decoding ----
  // Decodes (m not held) until pred() holds under m or nothing more comes.
  template <typename Pred>
  void decode_inline_until(Pred pred) {
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(m);
        if (decoder_idle || pred()) return;
      }
      decode_once();
    }
  }

  // ---- MixerSource (the output's thread, or the GUI thread on the headless backend) ----
  void mix_into(std::int32_t* sum, std::uint32_t frames) override {
    if (inline_mode) {
      decode_inline_until([&] {
        return !running || sound_finished() || audio_ended ||
               sound_frames() >= static_cast<size_t>(frames * rate) + 2;
      });
    }
    std::lock_guard<std::mutex> guard(m);
    if (!running || aindex < 0) return;
    const std::int64_t g = gain;
    for (std::uint32_t n = 0; n < frames; ++n) {
      size_t have = sound_frames();
      if (have == 0 || (have == 1 && sound_frac > 0 && !audio_ended)) break;  // underrun: the clock waits
      const std::int16_t* s = sound.data() + sound_read;
      double l = s[0], r = s[1];
      if (sound_frac > 0 && have > 1) {
        l += (s[2] - s[0]) * sound_frac;
        r += (s[3] - s[1]) * sound_frac;
      }
      sum[2 * n] += static_cast<std::int32_t>((static_cast<std::int64_t>(l) * g) >> 16);
      sum[2 * n + 1] += static_cast<std::int32_t>((static_cast<std::int64_t>(r) * g) >> 16);
      double next = sound_frac + rate;
      size_t whole = static_cast<size_t>(next);
      sound_frac = next - static_cast<double>(whole);
      whole = std::min(whole, have);
      sound_read += 2 * whole;
      sound_clock += rate / out_rate;
    }
    if (sound_read > 65536) {
      sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound_read));
      sound_read = 0;
    }
    cv.notify_one();
  }

  // ---- worker ----
  void work() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return quit || wants_more(); });
        if (quit) return;
      }
      decode_once();
    }
  }

  bool start_worker() {
    if (inline_mode || worker.joinable()) return true;
    {
      std::lock_guard<std::mutex> guard(m);
      quit = false;
    }
    try {
      worker = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void stop_worker() {
    if (!worker.joinable()) return;
    {
      std::lock_guard<std::mutex> guard(m);
      quit = true;
    }
    cv.notify_all();
    worker.join();
  }

  // ---- pictures (GUI thread) ----
  bool advance() {
    if (!open || vindex < 0) return false;
    if (inline_mode) {
      decode_inline_until([&] {
        if (video_ended) return true;
        if (pictures.empty()) return false;
        return want_first || pictures.back().time > clock() + kDueSlack;
      });
    }
    Picture due;
    int tw, th;
    {
      std::lock_guard<std::mutex> guard(m);
      if (want_first && !pictures.empty()) {
        due = std::move(pictures.front());
        pictures.pop_front();
        want_first = false;
      }
      if (!want_first) {
        double c = clock();
        while (!pictures.empty() && pictures.front().time <= c + kDueSlack) {
          due = std::move(pictures.front());
          pictures.pop_front();
        }
      }
      tw = w;
      th = h;
    }
    if (!due.frame) return false;
    cv.notify_one();
    return show(*due.frame, tw, th);
  }

  // Converts a picture to the screen's layout at the rectangle's size (at most the window's).
  bool show(const AVFrame& f, int tw, int th) {
    if (tw <= 0 || th <= 0) {
      tw = f.width;
      th = f.height;
    }
    tw = std::min(tw, kMaxPictureWidth);
    th = std::min(th, kMaxPictureHeight);
    sws = sws_getCachedContext(sws, f.width, f.height, static_cast<AVPixelFormat>(f.format), tw, th,
                               AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    shown.width = tw;
    shown.height = th;
    shown.pixels.assign(static_cast<size_t>(tw) * th, 0);
    std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(shown.pixels.data()), nullptr, nullptr, nullptr};
    int pitch[4] = {tw * 4, 0, 0, 0};
    if (sws_scale(sws, f.data, f.linesize, 0, f.height, dst, pitch) <= 0) {
      shown = ShownPicture{};
      return false;
    }
    ++serial;
    return true;
  }

  void reset_positions() {
    std::lock_guard<std::mutex> guard(m);
    pictures.clear();
    sound.clear();
    sound_read = 0;
    sound_frac = 0;
    video_ended = audio_ended = false;
    video_end = 0;
    decoder_idle = false;
    sound_clock = 0;
    sound_clock_set = false;
    wall_valid = aindex < 0;  // a movie with sound follows the sound until it ends
    wall_time = 0;
    wall_ms = time_ms();
    want_first = true;
    complete_sent = false;
  }
};

namespace {
// Every player, in the order they were made (GUI thread). Never destroyed: players that are
// static objects themselves (the application's) leave it during the program's exit.
std::vector<Movie::Impl*>& players() {
  static auto* all = new std::vector<Movie::Impl*>;
  return *all;
}
}  // namespace

Movie::Movie() : impl_(new Movie::Impl) { players().push_back(impl_); }

Movie::~Movie() {
  close();
  auto& all = players();
  all.erase(std::remove(all.begin(), all.end(), impl_), all.end());
  sws_freeContext(impl_->sws);
  delete impl_;
}

MovieResult Movie::open(const char* path, AudioDevice* audio) {
  close();
  if (!path) return MovieResult::kInvalidParam;
  Impl& s = *impl_;
  quiet_library_log();
  if (!file_exists(path)) return MovieResult::kFileNotFound;
  s.inline_mode = g_decoding == MovieDecoding::kInline;
  s.device = audio && audio->is_open() ? audio : nullptr;
  if (s.device) s.out_rate = s.device->rate();
  MovieResult r;
  {
    std::lock_guard<std::mutex> d(s.decode_mu);
    r = s.open_decoder_for(native_path(path), s.device != nullptr);
    if (r != MovieResult::kOk) s.free_decoder();
  }
  if (r != MovieResult::kOk) return r;
  s.reset_positions();
  {
    std::lock_guard<std::mutex> guard(s.m);
    s.running = false;
    s.rate = 1.0;
    s.gain = 65536;
    s.volume = 0;
  }
  s.demux_done = s.vdec_done = s.adec_done = false;
  s.next_picture_time = 0;
  s.open = true;
  s.visible = false;
  s.hides_cursor = false;
  s.shown = ShownPicture{};
  s.playing_audio = s.aindex >= 0;
  if (s.playing_audio && s.device->attach_source(&s, &s.link) != AudioResult::kOk) {
    s.playing_audio = false;
  }
  return MovieResult::kOk;
}

void Movie::close() {
  Impl& s = *impl_;
  if (!s.open) return;
  if (s.visible) g_overlays_changed = true;
  s.stop_worker();
  s.link.reset();  // the mixer no longer calls mix_into
  {
    std::lock_guard<std::mutex> d(s.decode_mu);
    s.free_decoder();
  }
  s.reset_positions();
  {
    std::lock_guard<std::mutex> guard(s.m);
    s.running = false;
  }
  s.open = false;
  s.playing_audio = false;
  s.device = nullptr;
  s.duration = 0;
  s.shown = ShownPicture{};
  ++s.serial;
}

bool Movie::is_open() const { return impl_->open; }
bool Movie::has_video() const { return impl_->open && impl_->vindex >= 0; }
bool Movie::has_audio() const { return impl_->open && impl_->playing_audio; }

void Movie::set_rect(int x, int y, int width, int height) {
  Impl& s = *impl_;
  std::lock_guard<std::mutex> guard(s.m);
  s.x = x;
  s.y = y;
  s.w = width;
  s.h = height;
  if (s.visible) g_overlays_changed = true;
}

void Movie::set_visible(bool on) {
  if (impl_->visible != on) g_overlays_changed = true;
  impl_->visible = on;
}
bool Movie::visible() const { return impl_->visible; }
void Movie::set_hides_cursor(bool on) { impl_->hides_cursor = on; }

MovieResult Movie::pause() {
  Impl& s = *impl_;
  if (!s.open) return MovieResult::kNotOpen;
  {
    std::lock_guard<std::mutex> guard(s.m);
    s.rebase_wall();
    s.running = false;
  }
  if (!s.start_worker()) return MovieResult::kOutOfMemory;
  s.cv.notify_one();
  s.advance();
  return MovieResult::kOk;
}

MovieResult Movie::run() {
  Impl& s = *impl_;
  if (!s.open) return MovieResult::kNotOpen;
  if (!s.start_worker()) return MovieResult::kOutOfMemory;
  {
    std::lock_guard<std::mutex> guard(s.m);
    if (!s.running) {
      s.wall_ms = time_ms();
      s.running = true;
    }
  }
  s.cv.notify_one();
  s.advance();
  return MovieResult::kOk;
}

MovieResult Movie::stop() {
  Impl& s = *impl_;
  if (!s.open) return MovieResult::kNotOpen;
  {
    std::lock_guard<std::mutex> guard(s.m);
    s.rebase_wall();
    s.running = false;
  }
  s.stop_worker();
  return MovieResult::kOk;
}

bool Movie::running() const {
  std::lock_guard<std::mutex> guard(impl_->m);
  return impl_->running;
}

bool Movie::get_event(int* code) {
  Impl& s = *impl_;
  if (!code) return false;
  if (!s.open || s.complete_sent) return false;
  s.advance();
  if (s.inline_mode && s.vindex < 0) {
    // A movie of sound alone learns its end from the decoder, which only the mixer drives.
    s.decode_inline_until([&] { return s.audio_ended || s.sound_frames() > 0; });
  }
  std::lock_guard<std::mutex> guard(s.m);
  if (!s.running) return false;
  bool video_done =
      s.vindex < 0 || (s.video_ended && s.pictures.empty() && s.clock() + kDueSlack >= s.video_end);
  if (!video_done || !s.sound_finished()) return false;
  s.complete_sent = true;
  *code = kMovieEventComplete;
  return true;
}

MovieResult Movie::rewind() {
  Impl& s = *impl_;
  if (!s.open) return MovieResult::kNotOpen;
  {
    std::lock_guard<std::mutex> d(s.decode_mu);
    std::int64_t start = s.fmt->start_time != AV_NOPTS_VALUE ? s.fmt->start_time : 0;
    if (av_seek_frame(s.fmt, -1, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.fmt, -1, INT64_MIN, start, start, 0) < 0) {
      // Some containers cannot seek by time; the start of the file is the start of the movie.
      avio_seek(s.fmt->pb, 0, SEEK_SET);
      avformat_flush(s.fmt);
    }
    if (s.vdec) avcodec_flush_buffers(s.vdec);
    if (s.adec) avcodec_flush_buffers(s.adec);
    if (s.swr) swr_init(s.swr);
    s.demux_done = s.vdec_done = s.adec_done = false;
    s.next_picture_time = 0;
    s.reset_positions();
  }
  s.cv.notify_one();
  return MovieResult::kOk;
}

MovieResult Movie::set_rate(double rate) {
  Impl& s = *impl_;
  if (!(rate > 0) || rate > 16.0) return MovieResult::kInvalidParam;
  if (!s.open) return MovieResult::kNotOpen;
  std::lock_guard<std::mutex> guard(s.m);
  s.rebase_wall();
  s.rate = rate;
  return MovieResult::kOk;
}

std::int64_t Movie::duration() const { return impl_->open ? impl_->duration : 0; }

std::int64_t Movie::position() const {
  Impl& s = *impl_;
  if (!s.open) return 0;
  std::lock_guard<std::mutex> guard(s.m);
  return static_cast<std::int64_t>(s.clock() * kMovieUnitsPerSecond);
}

MovieResult Movie::set_volume(std::int32_t volume) {
  Impl& s = *impl_;
  if (volume < -10000 || volume > 0) return MovieResult::kInvalidParam;
  if (!s.open) return MovieResult::kNotOpen;
  if (!s.playing_audio) return MovieResult::kNoAudio;
  std::lock_guard<std::mutex> guard(s.m);
  s.gain = gain_q16(volume);
  s.volume = volume;
  return MovieResult::kOk;
}

std::int32_t Movie::volume() const {
  std::lock_guard<std::mutex> guard(impl_->m);
  return impl_->volume;
}

double Movie::rate() const {
  std::lock_guard<std::mutex> guard(impl_->m);
  return impl_->rate;
}

// ---- overlays ----

bool movie_overlays_advance() {
  bool changed = g_overlays_changed;
  g_overlays_changed = false;
  for (Movie::Impl* p : players()) {
    if (p->advance() && p->visible) changed = true;
  }
  return changed;
}

bool movie_overlays_running() {
  for (Movie::Impl* p : players()) {
    if (!p->open || !p->visible || p->vindex < 0) continue;
    std::lock_guard<std::mutex> guard(p->m);
    if (p->running) return true;
  }
  return false;
}

void movie_overlays_each(void (*fn)(const MovieOverlay&, void*), void* context) {
  for (Movie::Impl* p : players()) {
    if (!p->open || !p->visible || p->shown.pixels.empty()) continue;
    MovieOverlay o{};
    o.id = p;
    o.pixels = p->shown.pixels.data();
    o.width = p->shown.width;
    o.height = p->shown.height;
    {
      std::lock_guard<std::mutex> guard(p->m);
      o.x = p->x;
      o.y = p->y;
      o.w = p->w;
      o.h = p->h;
    }
    o.serial = p->serial;
    o.hides_cursor = p->hides_cursor;
    if (o.w <= 0 || o.h <= 0) continue;
    fn(o, context);
  }
}

bool movie_overlays_hide_cursor_at(int x, int y) {
  struct Probe {
    int x, y;
    bool hidden;
  } p{x, y, false};
  movie_overlays_each(
      [](const MovieOverlay& o, void* c) {
        auto* p = static_cast<Probe*>(c);
        if (o.hides_cursor && p->x >= o.x && p->y >= o.y && std::int64_t{p->x} < std::int64_t{o.x} + o.w &&
            std::int64_t{p->y} < std::int64_t{o.y} + o.h)
          p->hidden = true;
      },
      &p);
  return p.hidden;
}

void movie_overlays_composite(std::uint32_t* frame, int width, int height) {
  struct Target {
    std::uint32_t* frame;
    int width, height;
  } t{frame, width, height};
  movie_overlays_each(
      [](const MovieOverlay& o, void* c) {
        auto* t = static_cast<Target*>(c);
        int x0 = std::max(o.x, 0), y0 = std::max(o.y, 0);
        int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{o.x} + o.w, t->width));
        int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{o.y} + o.h, t->height));
        for (int yy = y0; yy < y1; ++yy) {
          int sy = static_cast<int>(static_cast<std::int64_t>(yy - o.y) * o.height / o.h);
          const std::uint32_t* src = o.pixels + static_cast<size_t>(sy) * o.width;
          std::uint32_t* dst = t->frame + static_cast<size_t>(yy) * t->width;
          for (int xx = x0; xx < x1; ++xx) {
            int sx = static_cast<int>(static_cast<std::int64_t>(xx - o.x) * o.width / o.w);
            dst[xx] = src[sx];
          }
        }
      },
      &t);
}

}  // namespace plat
