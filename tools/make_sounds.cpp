// Synthesises the game's sounds as small WAV files (mono, 22050 Hz, 16-bit):
//   resources/Sound/Ui/Click, resources/Sound/Fx/{Swing,ShieldBlock,PerfectParry,HitTaken,
//   CounterStrike,EnemyHurt,EnemyDeath,Confetti}, resources/Sound/Music/Theme (a seamless loop).
// Usage: make_sounds [ASSETS_DIR]   (default: the project's assets folder). Output is deterministic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

Buffer silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0); }

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds src into dst at `at` seconds; with `wrap`, what runs past the end comes in at the start.
void mixIn(Buffer& dst, const Buffer& src, double at, double gain = 1.0, bool wrap = false) {
  auto start = static_cast<size_t>(at * kRate);
  for (size_t i = 0; i < src.size(); ++i) {
    size_t j = start + i;
    if (j >= dst.size()) {
      if (!wrap) break;
      j %= dst.size();
    }
    dst[j] += src[i] * gain;
  }
}

// Attack then exponential decay (time constant tau), silent after `length`.
double env(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// State-variable filter, one sample at a time.
struct Svf {
  double low = 0, band = 0;
  // Returns {low, band, high} for cutoff hz and damping q (0.1 sharp .. 1.4 wide).
  void step(double in, double hz, double q, double& lo, double& bp, double& hi) {
    double f = 2.0 * std::sin(std::numbers::pi * std::min(hz, kRate * 0.45) / kRate);
    low += f * band;
    double high = in - low - q * band;
    band += f * high;
    lo = low;
    bp = band;
    hi = high;
  }
};

struct Noise {
  std::mt19937 rng;
  std::uniform_real_distribution<double> dist{-1.0, 1.0};
  explicit Noise(unsigned seed) : rng(seed) {}
  double operator()() { return dist(rng); }
};

void normalise(Buffer& b, double peak) {
  double m = 0;
  for (double v : b) m = std::max(m, std::abs(v));
  if (m > 0)
    for (double& v : b) v *= peak / m;
}

// Short linear fades so no clip starts or ends with a click.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  auto in = static_cast<size_t>(inSeconds * kRate), out = static_cast<size_t>(outSeconds * kRate);
  for (size_t i = 0; i < in && i < b.size(); ++i) b[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / out;
}

bool writeWav(const std::filesystem::path& file, const Buffer& b) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (double v : b) {
    auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    u16(static_cast<uint16_t>(s));
  }
  return static_cast<bool>(out);
}

// ---- instruments ----

// Struck metal: inharmonic partials, each with its own decay, plus a noisy strike.
Buffer metal(double base, const std::vector<double>& ratios, double seconds, double tau, unsigned seed) {
  Buffer b = silence(seconds);
  Noise n(seed);
  Svf hp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate, v = 0;
    for (size_t k = 0; k < ratios.size(); ++k) {
      double decay = tau / (1.0 + 0.6 * k);
      v += std::sin(kTau * base * ratios[k] * t + k) * env(t, 0.001, decay) / (1.0 + 0.5 * k);
    }
    double lo, bp, hi;
    hp.step(n(), 3000, 0.7, lo, bp, hi);
    v += hi * env(t, 0.0005, 0.012) * 0.8;
    b[i] = v;
  }
  return b;
}

// Low body hit: a falling sine plus a dark noise burst, softly saturated.
Buffer thump(double fromHz, double toHz, double seconds, unsigned seed) {
  Buffer b = silence(seconds);
  Noise n(seed);
  Svf lp;
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double hz = toHz + (fromHz - toHz) * std::exp(-t / 0.04);
    phase += kTau * hz / kRate;
    double lo, bp, hi;
    lp.step(n(), 900, 0.9, lo, bp, hi);
    double v = std::sin(phase) * env(t, 0.002, 0.09) + lo * env(t, 0.001, 0.03) * 1.5;
    b[i] = std::tanh(1.8 * v);
  }
  return b;
}

// Air rushing past a blade: band-passed noise whose centre sweeps up and back down.
Buffer whoosh(double seconds, double lowHz, double highHz, unsigned seed) {
  Buffer b = silence(seconds);
  Noise n(seed);
  Svf f1, f2;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / seconds / kRate;  // 0..1
    double shape = std::sin(std::numbers::pi * std::pow(t, 0.7));
    double hz = lowHz + (highHz - lowHz) * shape;
    double lo, bp, hi, lo2, bp2, hi2;
    f1.step(n(), hz, 0.5, lo, bp, hi);
    f2.step(bp, hz * 1.1, 0.6, lo2, bp2, hi2);
    b[i] = bp2 * shape * shape;
  }
  return b;
}

// A plucked note: a few harmonics with a bright, quickly darkening attack.
Buffer pluck(double hz, double seconds, double tau) {
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = std::sin(kTau * hz * t) + 0.45 * std::sin(kTau * 2 * hz * t) * std::exp(-t / (tau * 0.4)) +
               0.2 * std::sin(kTau * 3 * hz * t) * std::exp(-t / (tau * 0.2));
    b[i] = v * env(t, 0.004, tau);
  }
  fadeEdges(b, 0, 0.08);
  return b;
}

// A soft bell: sine with a quiet octave and a slow decay.
Buffer bell(double hz, double seconds, double tau) {
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    b[i] = (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2.01 * hz * t) * std::exp(-t / (tau * 0.5))) *
           env(t, 0.002, tau);
  }
  fadeEdges(b, 0, 0.08);
  return b;
}

// A voiced groan: a sawtooth gliding between pitches, darkened and shaped by an envelope.
Buffer groan(double fromHz, double toHz, double seconds, double vibrato, double cutoff) {
  Buffer b = silence(seconds);
  Svf lp, formant;
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate, u = t / seconds;
    double hz = fromHz + (toHz - fromHz) * u * u * (3 - 2 * u);
    hz *= 1.0 + vibrato * std::sin(kTau * 6.0 * t);
    phase += hz / kRate;
    phase -= std::floor(phase);
    double saw = 2.0 * phase - 1.0;
    double lo, bp, hi, flo, fbp, fhi;
    lp.step(saw, cutoff * (1.0 - 0.5 * u), 0.8, lo, bp, hi);
    formant.step(saw, 700, 0.3, flo, fbp, fhi);
    double shape = std::min(1.0, t / 0.02) * std::pow(1.0 - u, 1.3);
    b[i] = (lo + 0.35 * fbp) * shape;
  }
  return b;
}

// ---- the game's sounds ----

Buffer click() {
  Buffer b = silence(0.05);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double hz = 1200 + 900 * std::exp(-t / 0.006);
    b[i] = std::sin(kTau * hz * t) * env(t, 0.0008, 0.009) + 0.3 * std::sin(kTau * 3100 * t) * env(t, 0.0003, 0.003);
  }
  normalise(b, 0.7);
  fadeEdges(b, 0.0005, 0.004);
  return b;
}

Buffer swing() {
  Buffer b = whoosh(0.3, 350, 2400, 11);
  normalise(b, 0.75);
  fadeEdges(b, 0.002, 0.02);
  return b;
}

Buffer shieldBlock() {
  Buffer b = metal(410, {1.0, 2.76, 5.40, 8.93, 13.3}, 0.5, 0.16, 21);
  mixIn(b, thump(140, 70, 0.2, 22), 0.0, 0.9);
  normalise(b, 0.8);
  fadeEdges(b, 0.0005, 0.05);
  return b;
}

Buffer perfectParry() {
  Buffer b = metal(880, {1.0, 2.0, 3.01, 4.2, 5.93}, 0.9, 0.35, 31);
  // A bright chime just after the clash: the reward.
  mixIn(b, bell(noteHz(96), 0.7, 0.25), 0.05, 0.55);
  mixIn(b, bell(noteHz(103), 0.6, 0.22), 0.11, 0.45);
  normalise(b, 0.8);
  fadeEdges(b, 0.0005, 0.1);
  return b;
}

Buffer hitTaken() {
  Buffer b = thump(110, 48, 0.35, 41);
  mixIn(b, whoosh(0.06, 800, 2000, 42), 0.0, 0.6);
  normalise(b, 0.85);
  fadeEdges(b, 0.0005, 0.05);
  return b;
}

Buffer counterStrike() {
  Buffer b = silence(0.55);
  mixIn(b, whoosh(0.16, 500, 3200, 51), 0.0, 0.9);
  mixIn(b, metal(300, {1.0, 2.4, 4.1, 6.7}, 0.4, 0.1, 52), 0.13, 0.7);
  mixIn(b, thump(150, 60, 0.3, 53), 0.13, 1.0);
  normalise(b, 0.85);
  fadeEdges(b, 0.002, 0.06);
  return b;
}

Buffer enemyHurt() {
  Buffer b = groan(190, 120, 0.3, 0.02, 1400);
  mixIn(b, thump(160, 80, 0.12, 61), 0.0, 0.7);
  normalise(b, 0.8);
  fadeEdges(b, 0.001, 0.04);
  return b;
}

Buffer enemyDeath() {
  Buffer b = silence(1.0);
  mixIn(b, groan(170, 55, 0.75, 0.04, 1200), 0.0, 1.0);
  mixIn(b, thump(90, 40, 0.35, 71), 0.6, 0.7);
  normalise(b, 0.8);
  fadeEdges(b, 0.002, 0.08);
  return b;
}

Buffer confetti() {
  Buffer b = silence(1.0);
  Noise n(81);
  std::mt19937 rng(82);
  std::uniform_real_distribution<double> when(0.0, 0.75), gain(0.15, 0.5);
  // Paper pops: tiny high-passed noise bursts scattered over the shower.
  for (int k = 0; k < 38; ++k) {
    Buffer pop = silence(0.02);
    Svf hp;
    for (size_t i = 0; i < pop.size(); ++i) {
      double lo, bp, hi;
      hp.step(n(), 4000, 0.6, lo, bp, hi);
      pop[i] = hi * env(static_cast<double>(i) / kRate, 0.0005, 0.004);
    }
    mixIn(b, pop, when(rng), gain(rng));
  }
  // A rising sparkle: C major arpeggio of bells.
  const int notes[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) mixIn(b, bell(noteHz(notes[i]), 0.5, 0.18), 0.02 + 0.07 * i, 0.6);
  normalise(b, 0.75);
  fadeEdges(b, 0.001, 0.1);
  return b;
}

// Eight seconds at 120 beats a minute: Am F C G, a plucked arpeggio over a soft bass. Notes that
// ring past the end come in again at the start, so the loop has no seam.
Buffer theme() {
  constexpr double beat = 0.5;
  Buffer b = silence(16 * beat);
  const int chords[4][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {48, 52, 55, 60}, {55, 59, 62, 67}};
  const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  for (int bar = 0; bar < 4; ++bar) {
    double barStart = bar * 4 * beat;
    for (int step = 0; step < 8; ++step) {
      int note = chords[bar][pattern[step]] + 12;
      double gain = (step % 2 == 0 ? 0.33 : 0.24);
      mixIn(b, pluck(noteHz(note), 0.9, 0.28), barStart + step * beat / 2, gain, true);
    }
    // Bass on beats one and three; a pad under the bar.
    for (int beatInBar : {0, 2}) mixIn(b, pluck(noteHz(chords[bar][0] - 12), 1.2, 0.5), barStart + beatInBar * beat, 0.5, true);
    Buffer pad = silence(4 * beat + 0.4);
    for (size_t i = 0; i < pad.size(); ++i) {
      double t = static_cast<double>(i) / kRate, v = 0;
      for (int k = 1; k < 4; ++k) v += std::sin(kTau * noteHz(chords[bar][k]) * t) * (1.0 + 0.002 * k);
      double swell = std::min(1.0, t / 0.3) * std::min(1.0, std::max(0.0, (4 * beat + 0.4 - t) / 0.4));
      pad[i] = v * swell * 0.05;
    }
    mixIn(b, pad, barStart, 1.0, true);
  }
  // A bell on each bar's downbeat keeps the melody moving.
  const int melody[4] = {76, 77, 79, 74};
  for (int bar = 0; bar < 4; ++bar) mixIn(b, bell(noteHz(melody[bar] + 12), 1.5, 0.5), bar * 4 * beat, 0.18, true);
  normalise(b, 0.6);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(BULWARK_ASSETS);
  auto sound = assets / "resources" / "Sound";
  struct Item {
    const char* path;
    std::function<Buffer()> make;
  };
  const Item items[] = {
      {"Ui/Click", click},
      {"Fx/Swing", swing},
      {"Fx/ShieldBlock", shieldBlock},
      {"Fx/PerfectParry", perfectParry},
      {"Fx/HitTaken", hitTaken},
      {"Fx/CounterStrike", counterStrike},
      {"Fx/EnemyHurt", enemyHurt},
      {"Fx/EnemyDeath", enemyDeath},
      {"Fx/Confetti", confetti},
      {"Music/Theme", theme},
  };
  for (const auto& item : items) {
    auto file = sound / (std::string(item.path) + ".wav");
    Buffer b = item.make();
    if (!writeWav(file, b)) {
      std::cerr << "[make_sounds] Can't write " << file.string() << "\n";
      return 1;
    }
    std::printf("%-22s %6.2f s\n", item.path, static_cast<double>(b.size()) / kRate);
  }
  return 0;
}
