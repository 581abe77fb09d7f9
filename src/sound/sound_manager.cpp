/*
 * Keeps a table of sound channels above one audio device and turns each handle-based call into a
 * call on the channel and buffer copy the handle names. init opens the device, then allocates the
 * table and sets initialised_ last, and gated() tests that flag together with disabled_. The new_*
 * methods fill an empty entry and answer its index; create_buffer turns such an index into the
 * handle the forwarders take. Those forwarders go through at(), which yields null for a bad index
 * or an empty entry, so a stale handle to a deleted channel falls through to a neutral answer.
 * release undoes init in reverse.
 */
#include "sound/sound_manager.h"

#include <new>

#include "platform/desktop.h"
#include "sound/stream_channel.h"

namespace {

constexpr char kCaption[] = "MESSAGE";
constexpr char kPrimaryFailed[] = "PRIMARY BUFFER CREATE FAILED!";
constexpr char kMemoryFailed[] = "MEMORY GET FAILED";
constexpr char kListenerFailed[] = "DS 3D LISTENER FALSE";

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

SoundManager::~SoundManager() { release(); }

// A failed init leaves initialised_ at 0, so it can be called again with other arguments. Once it
// has succeeded, further calls answer kOk and ignore their arguments until release.
int SoundManager::init(int window, const char* pack_path, int three_d, int count, int, int channels, int rate,
                       int bits) {
  if (initialised_) return sound_result::kOk;
  three_d_ = three_d;
  window_ = window;
  if (int rc = set_primary_format(channels, rate, bits); rc != sound_result::kOk) {
    plat::message_box(kPrimaryFailed, kCaption, plat::BoxIcon::None);
    return rc;
  }
  // The nothrow form yields null instead of throwing, and a count of zero or less is steered to
  // the same null, so both cases end in the memory message below. The entries start out as empty
  // pointers.
  table_.reset(count > 0 ? new (std::nothrow) std::unique_ptr<SoundChannel>[static_cast<size_t>(count)]
                         : nullptr);
  if (!table_) {
    plat::message_box(kMemoryFailed, kCaption, plat::BoxIcon::None);
    device_.close();
    return sound_result::kFail;
  }
  count_ = count;
  if (pack_path) {
    (void)voice_pack.open(pack_path);  // an unreadable pack just has no entries
    pack_path_.assign(pack_path);
  }
  // init_listener answers 0, so a three_d of exactly 1 takes this branch and undoes the table and
  // the device. Any other value skips the check and is merely handed on to the channels.
  if (three_d_ == 1 && init_listener() != 1) {
    plat::message_box(kListenerFailed, kCaption, plat::BoxIcon::None);
    table_.reset();
    count_ = 0;
    device_.close();
    return sound_result::kFail;
  }
  initialised_ = 1;
  return sound_result::kOk;
}

int SoundManager::set_primary_format(int channels, int rate, int bits) {
  // Negative values must be refused before the casts below: -1 channels would otherwise turn into
  // 65535 as a u16.
  if (channels < 0 || rate < 0 || bits < 0) return sound_result::kFail;
  plat::AudioDeviceConfig config;
  config.rate = static_cast<u32>(rate);
  config.channels = static_cast<u16>(channels);
  config.bits = static_cast<u16>(bits);
  config.output = output_;
  return device_.open(config) == plat::AudioResult::kOk ? sound_result::kOk : sound_result::kFail;
}

// Channels are closed while the device is still open, because their buffers were created on it. A
// second call finds no table and count_ at 0, so the destructor may run this after an explicit
// release.
void SoundManager::release() {
  if (table_) {
    for (int i = 0; i < count_; ++i) {
      if (!table_[i]) continue;
      // close stops every copy (and a stream's timer) without starting a stream's next file.
      table_[i]->close();
      table_[i].reset();
    }
    table_.reset();
  }
  count_ = 0;
  device_.close();
  initialised_ = 0;
}

void SoundManager::set_disabled(int flag) {
  disabled_ = flag;
  // stop_all talks to the channels directly. Going through stop() would have no effect here, since
  // that method is gated and disabled_ has just been set. Clearing the flag with 0 also stops
  // whatever is playing.
  stop_all();
}

// With a table of 27 entries or fewer the loop never runs and the answer is -1, so new channels
// need an init count of at least 28.
int SoundManager::first_free_channel() const {
  if (!table_) return -1;
  for (int i = kFirstStreamChannel; i < count_; ++i) {
    if (i == kTestVoiceChannel) continue;  // the test voice's by convention; a stream there would be reloaded
    if (!table_[i]) return i;
  }
  return -1;
}

// Handle 0x1B0002 splits into channel 27 and copy 2. Either pointer may be null when the caller
// wants only the other half.
void SoundManager::split_handle(SoundHandle h, int* channel, int* copy) {
  if (channel) *channel = static_cast<int>(h >> 16);
  if (copy) *copy = static_cast<int>(h & 0xFFFF);
}

SoundChannel* SoundManager::channel(int index) const {
  if (!table_ || index < 0 || index >= count_) return nullptr;
  return table_[index].get();
}

SoundChannel* SoundManager::at(SoundHandle h, int* copy) const {
  int ch = 0;
  split_handle(h, &ch, copy);
  return channel(ch);
}

// The index must already be checked against the table by the caller. The channel keeps pointers to
// voice_pack and pack_path_, so it must not outlive this manager.
SoundChannel* SoundManager::make_channel(int index) {
  table_[index].reset(new (std::nothrow) SoundChannel);
  SoundChannel* c = table_[index].get();
  if (c) c->attach(&voice_pack, &pack_path_, three_d_, window_);
  return c;
}

int SoundManager::new_channel(const char* name, int copies) {
  if (gated()) return -1;
  // Checked before an entry is taken, so a bad count does not use up a channel.
  if (copies < 1 || copies > SoundChannel::kMaxCopies) return -1;
  const int index = first_free_channel();
  if (index < 0) return -1;
  SoundChannel* c = make_channel(index);
  if (!c) return -1;
  // The result of loading is not looked at: the index comes back even if nothing was found, and
  // the failure shows later as copy 0xFFFF from create_buffer.
  c->load(name, copies);
  return index;
}

int SoundManager::new_stream(const char* path) {
  if (gated()) return -1;
  const int index = first_free_channel();
  if (index < 0) return -1;
  table_[index].reset(new (std::nothrow) StreamChannel);
  SoundChannel* c = table_[index].get();
  if (!c) return -1;
  c->attach(&voice_pack, &pack_path_, three_d_, window_);
  c->open_stream(path);
  return index;
}

int SoundManager::new_blank_channel(int channels, int rate, int bits) {
  if (gated()) return -1;
  const int index = first_free_channel();
  if (index < 0) return -1;
  SoundChannel* c = make_channel(index);
  if (!c) return -1;
  c->make_blank(channels, rate, bits);
  return index;
}

SoundHandle SoundManager::create_buffer(int index) {
  if (gated()) return 0;
  SoundChannel* c = channel(index);
  if (!c) return 0;
  const int copy = c->create_buffer(&device_);
  // The mask keeps a failed copy of -1 inside the low half: channel 27 gives 0x1BFFFF. Unmasked,
  // the sign bits would overwrite the channel number too. The result is not 0, so a test against 0
  // does not catch this failure, but copy 65535 lies outside any copy table and controls on it do
  // nothing.
  return static_cast<SoundHandle>(index) << 16 | (static_cast<u32>(copy) & 0xFFFF);
}

int SoundManager::load_into_channel(int index, const char* name) {
  // This comes before the index check, so a disabled manager reports success even for an index
  // outside the table.
  if (gated()) return 1;
  if (!table_ || index < 0 || index >= count_) return 0;
  SoundChannel* c = table_[index].get();
  // An entry that is already filled keeps its channel object and is only reloaded. The old sound
  // is stopped and closed first, which also invalidates the copies that earlier handles referred
  // to.
  if (!c && !(c = make_channel(index))) return 0;
  c->stop(0);
  c->close();
  c->load(name, 1);
  return c->create_buffer(&device_) != -1 ? 1 : 0;
}

int SoundManager::load(SoundHandle h, const char* name) {
  int ch = 0;
  split_handle(h, &ch, nullptr);
  return load_into_channel(ch, name);
}

// Index 3 is the channel part of kEffectOnce (0x30000).
int SoundManager::load_effect(const char* name) { return load_into_channel(3, name); }

// The copy half of the handle is ignored: the whole channel goes, with all its copies. It is not
// gated, so channels can be deleted while the manager is disabled.
void SoundManager::delete_channel(SoundHandle h) {
  int ch = 0;
  split_handle(h, &ch, nullptr);
  if (!channel(ch)) return;
  table_[ch]->close();
  table_[ch].reset();
}

void SoundManager::delete_all() {
  for (int i = 0; i < count_; ++i) delete_channel(static_cast<SoundHandle>(i) << 16);
}

void SoundManager::stop_all() {
  for (int i = 0; i < count_; ++i) {
    SoundChannel* c = channel(i);
    if (!c) continue;
    for (int copy = 0; copy < c->copy_count(); ++copy)
      if (c->is_playing(copy)) c->stop(copy);
  }
}

// --- forwarders --------------------------------------------------------------------------------

void SoundManager::play(SoundHandle h) {
  int copy = 0;
  // A gated manager is treated like a missing channel, so a single null test covers both. The
  // forwarders without the gated() test still reach their channel while the manager is disabled.
  if (SoundChannel* c = gated() ? nullptr : at(h, &copy)) c->play(copy);
}
void SoundManager::play_loop(SoundHandle h, int loop_offset) {
  int copy = 0;
  if (SoundChannel* c = gated() ? nullptr : at(h, &copy)) c->play_loop(copy, loop_offset);
}
void SoundManager::play_loop_from(SoundHandle h, int ms) {
  int copy = 0;
  if (SoundChannel* c = gated() ? nullptr : at(h, &copy)) c->play_loop_from(copy, ms);
}
void SoundManager::stop(SoundHandle h) {
  int copy = 0;
  if (SoundChannel* c = gated() ? nullptr : at(h, &copy)) c->stop(copy);
}
int SoundManager::is_playing(SoundHandle h) {
  int copy = 0;
  SoundChannel* c = at(h, &copy);
  return c ? c->is_playing(copy) : 0;
}
int SoundManager::length_ms(SoundHandle h) {
  int copy = 0;
  SoundChannel* c = at(h, &copy);
  return c ? c->length_ms(copy) : 0;
}
int SoundManager::position_ms(SoundHandle h) {
  SoundChannel* c = at(h, nullptr);
  return c ? c->position_ms() : 0;
}
u32 SoundManager::data_size(SoundHandle h) {
  SoundChannel* c = at(h, nullptr);
  return c ? c->data_size() : 0;
}

void SoundManager::apply_frequency(SoundHandle h, int hz) { set_frequency(h, hz); }
void SoundManager::set_frequency(SoundHandle h, int hz) {
  int copy = 0;
  // Out-of-range values are pulled to the nearest limit, so 50 becomes 100. shift_frequency passes
  // its delta on as it is and leaves the range to the channel.
  if (SoundChannel* c = at(h, &copy)) c->set_frequency(copy, clamp(hz, 100, 100000));
}
void SoundManager::shift_frequency(SoundHandle h, int delta) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->shift_frequency(copy, delta);
}
void SoundManager::apply_pan(SoundHandle h, int pan) { set_pan(h, pan); }
void SoundManager::set_pan(SoundHandle h, int pan) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->set_pan(copy, clamp(pan, plat::kPanLeft, plat::kPanRight));
}
void SoundManager::shift_pan(SoundHandle h, int delta) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->shift_pan(copy, delta);
}
void SoundManager::pan_left(SoundHandle h) { set_pan(h, plat::kPanLeft); }
void SoundManager::pan_right(SoundHandle h) { set_pan(h, plat::kPanRight); }
void SoundManager::apply_volume(SoundHandle h, int volume) { set_volume(h, volume); }
void SoundManager::set_volume(SoundHandle h, int volume) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->set_volume(copy, clamp(volume, plat::kVolumeMin, plat::kVolumeMax));
}
void SoundManager::shift_volume(SoundHandle h, int delta) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->shift_volume(copy, delta);
}
int SoundManager::get_volume(SoundHandle h) {
  int copy = 0;
  SoundChannel* c = at(h, &copy);
  // The neutral answer is the minimum volume, since 0 would mean no attenuation, that is, full
  // volume.
  return c ? c->get_volume(copy) : plat::kVolumeMin;
}
void SoundManager::fade_out(SoundHandle h, int seconds) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->fade_out(copy, seconds);
}
void SoundManager::begin_fade_out(SoundHandle h, int seconds) { fade_out(h, seconds); }
void SoundManager::fade_in(SoundHandle h, int seconds) {
  int copy = 0;
  if (SoundChannel* c = gated() ? nullptr : at(h, &copy)) c->fade_in(copy, seconds);
}
void SoundManager::fade_in_default(SoundHandle h, int) {
  // The handle only selects the channel; the fade goes to copy 0 over 3 seconds, whatever copy or
  // second argument was given.
  if (SoundChannel* c = at(h, nullptr)) c->fade_in(0, 3);
}
int SoundManager::fade_state(SoundHandle h) {
  SoundChannel* c = at(h, nullptr);
  return c ? c->fade_state() : 0;
}
void SoundManager::set_next_stream(SoundHandle h, const char* path, int volume, int loop) {
  if (SoundChannel* c = gated() ? nullptr : at(h, nullptr)) c->set_next(path, volume, loop);
}
void SoundManager::stream_tick(SoundHandle h) {
  if (SoundChannel* c = gated() ? nullptr : at(h, nullptr)) c->tick();
}
void SoundManager::seek(SoundHandle h, int ms) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->seek(copy, ms);
}
void SoundManager::stop_stream_buffer(SoundHandle h) {
  if (SoundChannel* c = at(h, nullptr)) c->stop_buffer();
}
void SoundManager::play_stream_buffer(SoundHandle h, int value) {
  if (SoundChannel* c = at(h, nullptr)) c->play_buffer(value);
}
void SoundManager::clear_effects(SoundHandle h) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->clear_effects(copy);
}

// The one name serves both as the manager's method and as the channel method it calls, so the two
// must be spelled alike. effect_reverb is written out below because it takes an extra preset.
#define SOUND_EFFECT_FORWARDER(op)                          \
  int SoundManager::op(SoundHandle h, const void* params) { \
    int copy = 0;                                           \
    SoundChannel* c = at(h, &copy);                         \
    return c ? c->op(copy, params) : 0;                     \
  }
SOUND_EFFECT_FORWARDER(effect_echo)
SOUND_EFFECT_FORWARDER(effect_chorus)
SOUND_EFFECT_FORWARDER(effect_compressor)
SOUND_EFFECT_FORWARDER(effect_distortion)
SOUND_EFFECT_FORWARDER(effect_flanger)
SOUND_EFFECT_FORWARDER(effect_gargle)
SOUND_EFFECT_FORWARDER(effect_param_eq)
#undef SOUND_EFFECT_FORWARDER

int SoundManager::effect_reverb(SoundHandle h, const void* params, int preset) {
  int copy = 0;
  SoundChannel* c = at(h, &copy);
  return c ? c->effect_reverb(copy, params, preset) : 0;
}
void SoundManager::set_3d_position(SoundHandle h, const SoundVector* position, const SoundVector* velocity) {
  int copy = 0;
  if (SoundChannel* c = at(h, &copy)) c->set_3d_position(copy, position, velocity);
}
double SoundManager::sample_value(SoundHandle h, u32 byte_offset) {
  SoundChannel* c = at(h, nullptr);
  return c ? c->sample_value(byte_offset) : 0.0;
}

// --- listener ----------------------------------------------------------------------------------

int SoundManager::init_listener() { return 0; }  // no 3D processing in the mixer
void SoundManager::commit_listener() {}
void SoundManager::get_listener(SoundListener* out) {
  if (!out) return;
  *out = listener_;
  // set_listener stores the caller's record whole, including its size field, so the size is put
  // back to 64 in the copy handed out.
  out->size = 64;
}
void SoundManager::set_listener(const SoundListener& listener) { listener_ = listener; }
void SoundManager::set_listener_position(float x, float y, float z) { listener_.position = {x, y, z}; }
void SoundManager::set_listener_orientation(float x, float y, float z) {
  listener_.front = {x, y, z};
  // The up vector returns to +y on each call, so a different top given through set_listener is
  // lost here.
  listener_.top = {0, 1.0f, 0};
}
