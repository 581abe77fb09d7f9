// Generated sound effects and ambient loops for the demo game, and the reading of spoken voices
// (RIFF WAVE files of 16-bit PCM made by a speech synthesiser) into the pack's form. Every sound
// is mono signed 16-bit PCM at the rate given; the noise comes from a seeded generator, so the
// same call gives the same samples on every build.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace demo_sound {

inline constexpr double kPi = 3.14159265358979323846;

// Uniform noise in -1..1 (xorshift32; the seed must not be 0).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
  double next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t s_;
};

// A one-pole low-pass filter; `a` (0..1) is the share of the new input per sample.
struct LowPass {
  double a, y = 0;
  double step(double x) { return y += a * (x - y); }
};

// The filter coefficient for a cut-off of `hz` at `rate`.
inline double low_pass_coefficient(double hz, double rate) { return 1.0 - std::exp(-2 * kPi * hz / rate); }

// Float samples (-1..1 nominal) to 16 bits, clipped.
inline std::vector<std::int16_t> to_pcm16(const std::vector<double>& v) {
  std::vector<std::int16_t> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    double s = v[i] * 32767.0;
    if (s > 32767.0) s = 32767.0;
    if (s < -32768.0) s = -32768.0;
    out[i] = static_cast<std::int16_t>(s);
  }
  return out;
}

// Scales the samples so that the largest magnitude is `peak` of full scale (silence stays silent).
inline void normalise(std::vector<double>* v, double peak) {
  double m = 0;
  for (double s : *v) m = std::fabs(s) > m ? std::fabs(s) : m;
  if (m > 0)
    for (double& s : *v) s *= peak / m;
}

// The samples with their loudest at `peak` of full scale, in 16 bits.
inline std::vector<std::int16_t> at_peak(std::vector<double>* v, double peak) {
  normalise(v, peak);
  return to_pcm16(*v);
}

// A struck bell: inharmonic partials over a hum an octave below the strike note, each with its own
// decay (the high ones die first), a 2 ms strike and a fade over the last 50 ms.
inline std::vector<std::int16_t> bell(double hz, double seconds, std::uint32_t rate, double peak) {
  struct Partial {
    double ratio, gain, decay_s;
  };
  static const Partial kPartials[] = {{0.5, 0.45, 2.4},  {1.0, 1.0, 1.5},  {1.19, 0.45, 1.0}, {1.5, 0.3, 0.8},
                                      {2.0, 0.55, 0.7},  {2.52, 0.25, 0.45}, {3.01, 0.18, 0.3}, {4.17, 0.1, 0.18}};
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<double> v(n);
  const std::size_t strike = rate / 500, tail = rate / 20;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double s = 0;
    for (const Partial& p : kPartials) s += p.gain * std::exp(-t / p.decay_s) * std::sin(2 * kPi * hz * p.ratio * t);
    if (i < strike) s *= static_cast<double>(i) / strike;
    if (n - i < tail) s *= static_cast<double>(n - i) / tail;
    v[i] = s;
  }
  return at_peak(&v, peak);
}

// A glockenspiel-like chime of the notes in turn (each `note_s` long, ringing into the next).
inline std::vector<std::int16_t> chime(const std::vector<double>& notes, double note_s, double seconds,
                                       std::uint32_t rate, double peak) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<double> v(n);
  const std::size_t tail = rate / 50;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const std::size_t start = static_cast<std::size_t>(k * note_s * rate);
    for (std::size_t i = start; i < n; ++i) {
      const double t = static_cast<double>(i - start) / rate;
      const double f = notes[k];
      double s = std::exp(-t / 0.35) * std::sin(2 * kPi * f * t) + 0.3 * std::exp(-t / 0.12) * std::sin(2 * kPi * f * 2.76 * t) +
                 0.12 * std::exp(-t / 0.05) * std::sin(2 * kPi * f * 5.4 * t);
      if (i - start < rate / 1000) s *= static_cast<double>(i - start) / (rate / 1000);
      v[i] += s;
    }
  }
  for (std::size_t i = n > tail ? n - tail : 0; i < n; ++i) v[i] *= static_cast<double>(n - i) / tail;
  return at_peak(&v, peak);
}

// Footsteps on a path: each step a burst of low-passed noise (the sole's scuff) over a short low
// thump (the heel), decaying within about 80 ms; `steps` of them `gap_s` apart.
inline std::vector<std::int16_t> footsteps(int steps, double gap_s, double seconds, std::uint32_t rate, double peak,
                                           std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<double> v(n);
  Noise noise(seed);
  for (int k = 0; k < steps; ++k) {
    const std::size_t start = static_cast<std::size_t>(k * gap_s * rate);
    LowPass lp{low_pass_coefficient(k % 2 ? 900 : 700, rate)};
    LowPass lp2{low_pass_coefficient(1800, rate)};
    for (std::size_t i = start; i < n && i < start + rate / 5; ++i) {
      const double t = static_cast<double>(i - start) / rate;
      const double scuff = lp.step(lp2.step(noise.next())) * 3.0 * std::exp(-t / 0.035);
      const double heel = std::sin(2 * kPi * 85 * t) * std::exp(-t / 0.02);
      double s = scuff + 0.8 * heel;
      if (i - start < rate / 1000) s *= static_cast<double>(i - start) / (rate / 1000);
      v[i] += (k % 2 ? 0.85 : 1.0) * s;
    }
  }
  return at_peak(&v, peak);
}

// The last `fade` samples of a rendering of n + fade samples cross-faded (with equal power) into
// its first ones, so that the n samples loop without a seam.
inline std::vector<double> close_loop(const std::vector<double>& x, std::size_t n) {
  std::vector<double> out(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  const std::size_t fade = x.size() - n;
  for (std::size_t i = 0; i < fade; ++i) {
    const double w = static_cast<double>(i) / fade;
    out[i] = x[i] * std::sin(w * kPi / 2) + x[n + i] * std::cos(w * kPi / 2);
  }
  return out;
}

// A periodic swell over the loop's length (period `n`): 1 + depth x (a slow sine and a faster one).
inline double swell(std::size_t i, std::size_t n, double depth, double phase) {
  const double u = static_cast<double>(i % n) / n;
  return 1 + depth * (0.6 * std::sin(2 * kPi * u + phase) + 0.4 * std::sin(2 * kPi * 3 * u + 2 * phase));
}

// Wind on a hill: low-passed noise whose strength and brightness swell and ebb over the loop.
inline std::vector<std::int16_t> wind_loop(double seconds, std::uint32_t rate, double peak, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate), fade = rate / 2;
  std::vector<double> x(n + fade);
  Noise noise(seed);
  LowPass a{0}, b{0};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double g = swell(i, n, 0.45, 0.3);
    a.a = low_pass_coefficient(250 + 350 * (g - 0.55), rate);
    b.a = low_pass_coefficient(500, rate);
    x[i] = b.step(a.step(noise.next())) * g;
  }
  std::vector<double> v = close_loop(x, n);
  return at_peak(&v, peak);
}

// A fountain: the falling water as noise in the band of about 400 to 2500 Hz whose strength
// bubbles with a slow random wobble, and droplets, short rising blips at seeded times and
// pitches; the droplets wrap around the loop's end.
inline std::vector<std::int16_t> fountain_loop(double seconds, std::uint32_t rate, double peak, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate), fade = rate / 2;
  std::vector<double> x(n + fade);
  Noise noise(seed), wobble(seed * 5 + 1);
  LowPass hi1{low_pass_coefficient(2500, rate)}, hi2{low_pass_coefficient(2500, rate)};
  LowPass lo{low_pass_coefficient(400, rate)}, slow{low_pass_coefficient(25, rate)};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double b = hi2.step(hi1.step(noise.next()));
    const double band = b - lo.step(b);
    const double bubble = 0.7 + 6.0 * std::fabs(slow.step(wobble.next()));
    x[i] = band * bubble * swell(i, n, 0.15, 1.1);
  }
  std::vector<double> v = close_loop(x, n);
  normalise(&v, 1.0);
  Noise drops(seed * 7 + 3);
  const int count = static_cast<int>(seconds * 10);
  for (int k = 0; k < count; ++k) {
    const std::size_t at = static_cast<std::size_t>((drops.next() + 1) / 2 * n) % n;
    const double f0 = 700 + 500 * (drops.next() + 1);
    const double gain = 0.35 + 0.2 * drops.next();
    for (std::size_t j = 0; j < rate / 25; ++j) {
      const double t = static_cast<double>(j) / rate;
      const double rise = j < rate / 2000 ? static_cast<double>(j) / (rate / 2000) : 1.0;
      v[(at + j) % n] += gain * rise * std::exp(-t / 0.01) * std::sin(2 * kPi * f0 * (t + 15 * t * t));
    }
  }
  return at_peak(&v, peak);
}

// A town square's crowd: several murmuring voices, each a buzz at a speaking pitch shaped by two
// vowel-like resonances and cut into syllables; the syllables wrap around the loop's end.
inline std::vector<std::int16_t> crowd_loop(double seconds, std::uint32_t rate, double peak, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<double> v(n);
  Noise pick(seed);
  for (int voice = 0; voice < 6; ++voice) {
    const double f0 = 110 + 60 * voice + 20 * pick.next();
    double t_at = (pick.next() + 1) * 0.3;
    while (t_at < seconds) {
      const double len = 0.12 + 0.08 * (pick.next() + 1);
      const double f1 = 500 + 250 * pick.next(), f2 = 1400 + 500 * pick.next();
      const double gain = 0.5 + 0.3 * pick.next();
      const std::size_t start = static_cast<std::size_t>(t_at * rate), count = static_cast<std::size_t>(len * rate);
      for (std::size_t j = 0; j < count; ++j) {
        const double t = static_cast<double>(j) / rate;
        const double env = std::sin(kPi * j / count);
        const double f = f0 * (1 + 0.06 * std::sin(2 * kPi * 3 * t));
        // The buzz's harmonics near the two resonances carry the vowel.
        double s = 0;
        for (int h = 1; h * f0 < 3000; ++h) {
          const double fh = h * f;
          const double r = std::exp(-std::pow((fh - f1) / 180, 2)) + 0.5 * std::exp(-std::pow((fh - f2) / 250, 2));
          s += r * std::sin(2 * kPi * fh * t);
        }
        v[(start + j) % n] += gain * env * env * s;
      }
      t_at += len + (pick.next() > 0.4 ? 0.25 + 0.2 * pick.next() : 0.03);
    }
  }
  // A soft bed of low noise keeps the square from falling silent between syllables.
  Noise bed(seed + 1);
  LowPass lp{low_pass_coefficient(400, rate)};
  std::vector<double> x(n + rate / 2);
  for (double& s : x) s = lp.step(bed.next()) * 0.6;
  const std::vector<double> b = close_loop(x, n);
  for (std::size_t i = 0; i < n; ++i) v[i] += b[i];
  return at_peak(&v, peak);
}

// Birds: phrases of two to four quick chirps (rising sweeps with a trill) at seeded times and
// pitches, over near silence; the phrases wrap around the loop's end.
inline std::vector<std::int16_t> birds_loop(double seconds, std::uint32_t rate, double peak, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<double> v(n);
  Noise pick(seed);
  double t_at = 0.2;
  while (t_at < seconds) {
    const int chirps = 2 + static_cast<int>((pick.next() + 1) * 1.5);
    const double base = 2600 + 900 * pick.next();
    for (int c = 0; c < chirps; ++c) {
      const double len = 0.06 + 0.03 * (pick.next() + 1);
      const std::size_t start = static_cast<std::size_t>((t_at + c * (len + 0.05)) * rate);
      const std::size_t count = static_cast<std::size_t>(len * rate);
      double phase = 0;
      for (std::size_t j = 0; j < count; ++j) {
        const double u = static_cast<double>(j) / count;
        const double f = base * (1 + 0.35 * u) * (1 + 0.04 * std::sin(2 * kPi * 40 * u));
        phase += 2 * kPi * f / rate;
        const double env = std::sin(kPi * u);
        v[(start + j) % n] += env * env * std::sin(phase);
      }
    }
    t_at += chirps * 0.15 + 0.4 + 0.5 * (pick.next() + 1);
  }
  return at_peak(&v, peak);
}

// A spoken voice read from a RIFF WAVE file of 16-bit PCM (mono or stereo, any rate), as the
// pack holds voices: mono at `rate` (linear resampling when the file's rate differs), the quiet
// lead-in and tail cut to 30 ms each, and the loudest sample at `peak` of full scale. Empty when
// the file is not such a WAVE or holds no sound.
inline std::vector<std::int16_t> spoken_voice(const std::vector<std::uint8_t>& file, std::uint32_t rate, double peak) {
  auto le = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(file[at + i]) << (8 * i);
    return v;
  };
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return {};
  std::uint32_t channels = 0, file_rate = 0, bits = 0;
  std::size_t at = 12, data = 0, data_bytes = 0;
  while (at + 8 <= file.size()) {
    const std::uint32_t size = le(at + 4, 4);
    const std::size_t body = at + 8;
    const std::size_t have = file.size() - body < size ? file.size() - body : size;
    if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && have >= 16) {
      if (le(body, 2) != 1) return {};
      channels = le(body + 2, 2);
      file_rate = le(body + 4, 4);
      bits = le(body + 14, 2);
    } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
      data = body;
      data_bytes = have;
      break;
    }
    at = body + have + (have & 1);
  }
  if (channels < 1 || channels > 2 || bits != 16 || file_rate == 0 || data == 0) return {};
  const std::size_t frames = data_bytes / (2 * channels);
  std::vector<double> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double s = 0;
    for (std::uint32_t c = 0; c < channels; ++c)
      s += static_cast<std::int16_t>(le(data + (f * channels + c) * 2, 2)) / 32768.0;
    mono[f] = s / channels;
  }
  std::vector<double> v;
  if (file_rate == rate) {
    v = std::move(mono);
  } else if (frames > 1) {
    const std::size_t out = static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * rate / file_rate);
    v.resize(out);
    for (std::size_t i = 0; i < out; ++i) {
      const double p = static_cast<double>(i) * file_rate / rate;
      const std::size_t k = static_cast<std::size_t>(p);
      const double w = p - k;
      v[i] = k + 1 < frames ? mono[k] * (1 - w) + mono[k + 1] * w : mono[frames - 1];
    }
  }
  const double quiet = 0.01;
  std::size_t first = 0, last = v.size();
  while (first < last && std::fabs(v[first]) < quiet) ++first;
  while (last > first && std::fabs(v[last - 1]) < quiet) --last;
  if (first == last) return {};
  const std::size_t pad = rate * 30 / 1000;
  first = first > pad ? first - pad : 0;
  last = last + pad < v.size() ? last + pad : v.size();
  std::vector<double> cut(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(last));
  return at_peak(&cut, peak);
}

}  // namespace demo_sound
