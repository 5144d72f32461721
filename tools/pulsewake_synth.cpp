// pulsewake-synth: composes and renders the game's six music tracks.
//
//   pulsewake-synth OUTDIR
//
// writes OUTDIR/title.wav and OUTDIR/game_{easy,normal,hard,extra,cantclear}.wav,
// 44.1 kHz, 16-bit stereo, ready for the MP3 encoder. It prints one line per
// track (length, bars, tempo, peak, RMS).
//
// The synthesizer is deliberately small: band-limited-enough oscillators
// (saw, pulse, triangle, sine), ADSR envelopes, a resonant state-variable
// low-pass per voice, noise drums, a ping-pong echo and a small Schroeder
// reverb on a send bus. Each track is a chord progression, a bass line, a
// lead melody written in scale degrees, a pad, an arpeggio and a drum
// pattern.
//
// Mission tracks loop forever in the game, so they are rendered as three
// back-to-back cycles and the middle one is kept: the notes and echoes that
// ring over the end of a cycle are then already present at the start of the
// kept cycle, and the last sample flows into the first without a seam.
// Nothing here reads a clock or a random device: the same binary writes the
// same bytes every time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- utilities

struct Noise {  // a plain 32-bit LCG: reproducible on every machine
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed) {}
  double next() {
    s = s * 1664525u + 1013904223u;
    return double(s >> 8) / double(1 << 23) - 1.0;  // -1..1
  }
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Chamberlin state-variable filter; stable for the cut-offs used here
// (kept below a sixth of the sample rate).
struct Svf {
  double low = 0, band = 0;
  double lowpass(double in, double cutoffHz, double q) {
    double f = 2.0 * std::sin(kPi * std::min(cutoffHz, kRate / 6.0) / kRate);
    double high = in - low - q * band;
    band += f * high;
    low += f * band;
    return low;
  }
};

// Linear attack, exponential-ish decay to sustain, linear release after the
// gate closes. Times in seconds.
struct Adsr {
  double a, d, s, r;
  double at(double t, double gate) const {
    double lvl;
    if (t < a)
      lvl = t / a;
    else
      lvl = s + (1.0 - s) * std::exp(-(t - a) / std::max(d, 1e-4));
    if (t >= gate) {
      double g = gate < a ? gate / a : s + (1.0 - s) * std::exp(-(gate - a) / std::max(d, 1e-4));
      double k = 1.0 - (t - gate) / r;
      lvl = k > 0 ? g * k : 0.0;
    }
    return lvl;
  }
  double length(double gate) const { return gate + r; }
};

// PolyBLEP-corrected saw and pulse: cheap and free of the worst aliasing.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
double sawAt(double phase, double dt) { return 2.0 * phase - 1.0 - polyBlep(phase, dt); }
double pulseAt(double phase, double dt, double width) {
  double p2 = phase + (1.0 - width);
  if (p2 >= 1.0) p2 -= 1.0;
  return sawAt(phase, dt) - sawAt(p2, dt);
}

// ---------------------------------------------------------------- mixing bus

struct Bus {
  std::vector<float> l, r, sendL, sendR;  // dry and effect-send signals
  explicit Bus(size_t n) : l(n), r(n), sendL(n), sendR(n) {}
  size_t size() const { return l.size(); }
  void add(size_t i, double v, double pan, double send) {
    if (i >= l.size()) return;
    double gl = std::cos((pan + 1) * kPi / 4), gr = std::sin((pan + 1) * kPi / 4);
    l[i] += float(v * gl);
    r[i] += float(v * gr);
    sendL[i] += float(v * gl * send);
    sendR[i] += float(v * gr * send);
  }
};

enum class Inst { Lead, Bass, Pad, Arp, Bell, Kick, Snare, Hat, OpenHat, Crash };

struct Note {
  double start;  // seconds
  double gate;  // seconds the key is held
  double pitch;  // MIDI note number
  double vel;  // 0..1
  Inst inst;
  double pan;  // -1 left .. 1 right
};

// Renders one note into the bus. `seed` makes the noise of each drum hit its own.
void renderNote(Bus &bus, const Note &n, uint32_t seed) {
  const size_t s0 = size_t(std::llround(n.start * kRate));
  const double hz = midiHz(n.pitch);
  const double dt = hz / kRate;
  Noise noise(seed);
  Svf f1, f2;
  double ph1 = 0, ph2 = 0.31, ph3 = 0.67, sub = 0;
  size_t len;
  switch (n.inst) {
    case Inst::Lead: {
      Adsr env{0.012, 0.25, 0.7, 0.12};
      len = size_t(env.length(n.gate) * kRate) + 1;
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double vib = 1.0 + 0.0045 * std::sin(2 * kPi * 5.5 * t) *
                               std::min(1.0, std::max(0.0, (t - 0.18) * 4));
        double d = dt * vib;
        ph1 += d;
        if (ph1 >= 1) ph1 -= 1;
        ph2 += d * 1.004;
        if (ph2 >= 1) ph2 -= 1;
        double x = 0.55 * sawAt(ph1, d) + 0.45 * pulseAt(ph2, d * 1.004, 0.5);
        double e = env.at(t, n.gate);
        double cut = 900 + 3200 * e * n.vel;
        x = f1.lowpass(x, cut, 0.9);
        bus.add(s0 + i, 0.24 * n.vel * e * x, n.pan, 0.35);
      }
      break;
    }
    case Inst::Bell: {  // two-operator FM bell for counter-melodies and the intro
      Adsr env{0.004, 0.6, 0.0, 0.3};
      len = size_t(std::min(env.length(n.gate), n.gate + 1.2) * kRate) + 1;
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double e = env.at(t, n.gate);
        double idx = 2.2 * std::exp(-t * 5);
        double x = std::sin(2 * kPi * hz * t + idx * std::sin(2 * kPi * hz * 3.5 * t));
        bus.add(s0 + i, 0.16 * n.vel * e * x, n.pan, 0.5);
      }
      break;
    }
    case Inst::Bass: {
      Adsr env{0.004, 0.18, 0.55, 0.05};
      len = size_t(env.length(n.gate) * kRate) + 1;
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        ph1 += dt;
        if (ph1 >= 1) ph1 -= 1;
        sub += dt * 0.5;
        if (sub >= 1) sub -= 1;
        double e = env.at(t, n.gate);
        double x = 0.6 * sawAt(ph1, dt) + 0.25 * pulseAt(ph1, dt, 0.3) +
                   0.5 * std::sin(2 * kPi * ph1) + 0.3 * std::sin(2 * kPi * sub);
        double cut = 220 + 1400 * std::exp(-t * 9) * n.vel;
        x = f1.lowpass(x, cut, 0.7);
        bus.add(s0 + i, 0.42 * n.vel * e * x, 0.0, 0.03);
      }
      break;
    }
    case Inst::Pad: {
      Adsr env{0.35, 1.0, 0.8, 0.6};
      len = size_t(env.length(n.gate) * kRate) + 1;
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        ph1 += dt * 0.996;
        if (ph1 >= 1) ph1 -= 1;
        ph2 += dt * 1.004;
        if (ph2 >= 1) ph2 -= 1;
        ph3 += dt * 0.5;
        if (ph3 >= 1) ph3 -= 1;
        double e = env.at(t, n.gate);
        double a = sawAt(ph1, dt * 0.996), b = sawAt(ph2, dt * 1.004);
        double c = std::sin(2 * kPi * ph3);
        double xl = f1.lowpass(0.7 * a + 0.3 * c, 1500, 1.1);
        double xr = f2.lowpass(0.7 * b + 0.3 * c, 1500, 1.1);
        double v = 0.075 * n.vel * e;
        bus.add(s0 + i, v * xl, -0.6, 0.45);
        bus.add(s0 + i, v * xr, 0.6, 0.45);
      }
      break;
    }
    case Inst::Arp: {
      Adsr env{0.002, 0.09, 0.0, 0.03};
      len = size_t(std::min(env.length(n.gate), 0.4) * kRate) + 1;
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        ph1 += dt;
        if (ph1 >= 1) ph1 -= 1;
        double e = env.at(t, n.gate);
        double x = pulseAt(ph1, dt, 0.25);
        x = f1.lowpass(x, 1200 + 3000 * e, 1.0);
        bus.add(s0 + i, 0.10 * n.vel * e * x, n.pan, 0.6);
      }
      break;
    }
    case Inst::Kick: {
      len = size_t(0.42 * kRate);
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double f = 48 + 110 * std::exp(-t * 28);
        ph1 += f / kRate;
        if (ph1 >= 1) ph1 -= 1;
        double e = std::min(1.0, t / 0.0015) * std::exp(-t * 9.5);
        double click = std::exp(-t * 400) * noise.next() * 0.08;
        bus.add(s0 + i, 0.62 * n.vel * (e * std::sin(2 * kPi * ph1) + click), 0.0, 0.02);
      }
      break;
    }
    case Inst::Snare: {
      len = size_t(0.3 * kRate);
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        ph1 += 190.0 / kRate;
        if (ph1 >= 1) ph1 -= 1;
        double atk = std::min(1.0, t / 0.001);
        double tone = std::sin(2 * kPi * ph1) * std::exp(-t * 22);
        double nz = noise.next();
        double band = nz - f1.lowpass(nz, 1200, 0.8);  // high-passed noise
        band = f2.lowpass(band, 7000, 1.0) * std::exp(-t * 16);
        bus.add(s0 + i, 0.30 * n.vel * atk * (0.55 * tone + 0.9 * band), 0.05, 0.25);
      }
      break;
    }
    case Inst::Hat:
    case Inst::OpenHat:
    case Inst::Crash: {
      const double decay = n.inst == Inst::Hat ? 45.0 : n.inst == Inst::OpenHat ? 9.0 : 2.2;
      const double amp = n.inst == Inst::Crash ? 0.13 : 0.11;
      len = size_t((n.inst == Inst::Crash ? 1.8 : n.inst == Inst::OpenHat ? 0.5 : 0.12) * kRate);
      for (size_t i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double nz = noise.next();
        double hp = nz - f1.lowpass(nz, 6500, 0.7);
        double e = std::min(1.0, t / 0.0008) * std::exp(-t * decay);
        if (n.inst == Inst::Crash && t > 1.5) e *= (1.8 - t) / 0.3;  // fade so it ends at zero
        bus.add(s0 + i, amp * n.vel * e * hp, n.pan, 0.2);
      }
      break;
    }
  }
}

// Ping-pong echo followed by a Schroeder reverb on the send bus; both are
// time-invariant so a looped render stays seamless.
void applyEffects(Bus &bus, double beatSec, double echoMix, double reverbMix) {
  const size_t n = bus.size();
  std::vector<float> wetL(n), wetR(n);
  // Echo: a dotted eighth, feeding back across the channels.
  const size_t dly = size_t(std::llround(beatSec * 0.75 * kRate));
  for (size_t i = 0; i < n; ++i) {
    double fbL = i >= dly ? wetR[i - dly] : 0.0;
    double fbR = i >= dly ? wetL[i - dly] : 0.0;
    double inL = i >= dly ? bus.sendR[i - dly] : 0.0, inR = i >= dly ? bus.sendL[i - dly] : 0.0;
    wetL[i] = float(0.42 * fbL + 0.5 * inL);
    wetR[i] = float(0.42 * fbR + 0.5 * inR);
  }
  // Reverb: four damped combs in parallel per side, two all-passes in series.
  const int combLen[2][4] = {{1557, 1617, 1491, 1422}, {1580, 1640, 1514, 1445}};
  const int apLen[2][2] = {{225, 556}, {248, 579}};
  for (int side = 0; side < 2; ++side) {
    const std::vector<float> &in = side ? bus.sendR : bus.sendL;
    std::vector<float> acc(n, 0.0f);
    for (int c = 0; c < 4; ++c) {
      std::vector<float> buf(combLen[side][c], 0.0f);
      size_t pos = 0;
      double damp = 0;
      for (size_t i = 0; i < n; ++i) {
        double out = buf[pos];
        damp = out * 0.6 + damp * 0.4;
        buf[pos] = float(in[i] * 0.5 + damp * 0.8);
        acc[i] += float(out);
        if (++pos == buf.size()) pos = 0;
      }
    }
    for (int a = 0; a < 2; ++a) {
      std::vector<float> buf(apLen[side][a], 0.0f);
      size_t pos = 0;
      for (size_t i = 0; i < n; ++i) {
        double b = buf[pos];
        double out = -acc[i] + b;
        buf[pos] = float(acc[i] + b * 0.5);
        acc[i] = float(out);
        if (++pos == buf.size()) pos = 0;
      }
    }
    std::vector<float> &dry = side ? bus.r : bus.l;
    std::vector<float> &echo = side ? wetR : wetL;
    for (size_t i = 0; i < n; ++i) dry[i] += float(echoMix * echo[i] + reverbMix * 0.25 * acc[i]);
  }
}

// ---------------------------------------------------------------- composition

// Scales as semitone offsets from the tonic.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

struct Chord {
  int root;  // semitones above the key's tonic
  bool minor;  // minor or major triad
  bool seventh;  // add the minor seventh
};

// Parses a chord symbol relative to the key: "i", "iv", "VI", "V7", "bVII"...
Chord parseChord(const std::string &sym, const int *scale) {
  std::string s = sym;
  int shift = 0;
  if (!s.empty() && s[0] == 'b') {
    shift = -1;
    s = s.substr(1);
  }
  bool seventh = !s.empty() && s.back() == '7';
  if (seventh) s.pop_back();
  static const char *up[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
  static const char *lo[] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
  for (int d = 0; d < 7; ++d) {
    if (s == up[d]) return Chord{scale[d] + shift, false, seventh};
    if (s == lo[d]) return Chord{scale[d] + shift, true, seventh};
  }
  std::fprintf(stderr, "pulsewake-synth: bad chord '%s'\n", sym.c_str());
  std::exit(2);
}

std::vector<std::string> split(const std::string &s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '|' || c == '\n') {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

struct MelodyNote {
  double beat, beats, pitch;
};

// A melody in scale degrees: "5:4 3:2 1+:2 r:4 7#-:8 ~:4"
//   degree 1..7 of the key's scale, '#' or 'b' to raise or lower it,
//   each '+' an octave up and each '-' an octave down, ':' then the length
//   in sixteenth notes; "r" is a rest and "~" lengthens the previous note.
std::vector<MelodyNote> parseMelody(const std::string &text, int tonicMidi, const int *scale) {
  std::vector<MelodyNote> out;
  double beat = 0;
  for (const std::string &tok : split(text)) {
    size_t colon = tok.find(':');
    if (colon == std::string::npos) {
      std::fprintf(stderr, "bad melody token %s\n", tok.c_str());
      std::exit(2);
    }
    double beats = std::atof(tok.c_str() + colon + 1) / 4.0;
    std::string head = tok.substr(0, colon);
    if (head == "r") {
      beat += beats;
      continue;
    }
    if (head == "~") {
      if (!out.empty()) out.back().beats += beats;
      beat += beats;
      continue;
    }
    int deg = head[0] - '1';
    int pitch = tonicMidi + scale[deg];
    for (size_t k = 1; k < head.size(); ++k) {
      if (head[k] == '#')
        pitch += 1;
      else if (head[k] == 'b')
        pitch -= 1;
      else if (head[k] == '+')
        pitch += 12;
      else if (head[k] == '-')
        pitch -= 12;
    }
    out.push_back({beat, beats, double(pitch)});
    beat += beats;
  }
  return out;
}

// One track's score, built section by section.
struct Score {
  double bpm;
  int tonic;  // MIDI note of the key's tonic in the bass register's octave above
  const int *scale;
  std::vector<Note> notes;
  double beatSec() const { return 60.0 / bpm; }
  double t(double beat) const { return beat * beatSec(); }
  void add(double beat, double beats, double pitch, double vel, Inst inst, double pan = 0.0) {
    notes.push_back({t(beat), t(beats), pitch, vel, inst, pan});
  }
};

// Drum grooves, one bar of sixteen steps. Characters: 'x' full hit, 'o' soft
// hit, '.' nothing.
struct Groove {
  const char *kick, *snare, *hat, *openHat;
};

void addDrums(Score &sc, int bar, const Groove &g, double vel) {
  for (int s = 0; s < 16; ++s) {
    double beat = bar * 4 + s * 0.25;
    auto hit = [&](const char *pat, Inst inst, double pan) {
      if (pat && pat[s] == 'x')
        sc.add(beat, 0.1, 60, vel, inst, pan);
      else if (pat && pat[s] == 'o')
        sc.add(beat, 0.1, 60, vel * 0.55, inst, pan);
    };
    hit(g.kick, Inst::Kick, 0.0);
    hit(g.snare, Inst::Snare, 0.0);
    hit(g.hat, Inst::Hat, (s % 2) ? 0.25 : -0.15);
    hit(g.openHat, Inst::OpenHat, 0.3);
  }
}

// The chord tones (MIDI) of a chord around a register.
std::vector<int> chordTones(const Score &sc, const Chord &c, int base) {
  int root = sc.tonic + c.root;
  while (root < base) root += 12;
  while (root >= base + 12) root -= 12;
  std::vector<int> v = {root, root + (c.minor ? 3 : 4), root + 7};
  if (c.seventh) v.push_back(root + 10);
  return v;
}

// Bass patterns, one bar in sixteenths: a digit is an interval step of the
// chord (1 root, 5 fifth, 8 octave, 3 third, 7 seventh), '-' holds the
// previous note, '.' is silence.
void addBass(Score &sc, int bar, const Chord &c, const char *pat, double vel) {
  // The bass root always lies in C2..B2: low enough to carry the harmony,
  // high enough to stay audible on small speakers.
  int root = sc.tonic + c.root;
  while (root >= 48) root -= 12;
  while (root < 36) root += 12;
  for (int s = 0; s < 16; ++s) {
    char ch = pat[s];
    if (ch == '-' || ch == '.') continue;
    int len = 1;
    while (s + len < 16 && pat[s + len] == '-') ++len;
    int iv = ch == '1'   ? 0
             : ch == '5' ? 7
             : ch == '8' ? 12
             : ch == '3' ? (c.minor ? 3 : 4)
             : ch == '7' ? 10
                         : 0;
    sc.add(bar * 4 + s * 0.25, len * 0.25 * 0.92, root + iv, vel * (s % 4 == 0 ? 1.0 : 0.85),
           Inst::Bass);
  }
}

void addPad(Score &sc, int bar, const Chord &c, double vel, double beats = 4) {
  for (int p : chordTones(sc, c, 55)) sc.add(bar * 4, beats * 0.98, p, vel, Inst::Pad);
}

// Arpeggio over the chord: `order` indexes chord tones (0..3, with '+' for
// the octave above), one step per `step` beats.
void addArp(Score &sc, int bar, const Chord &c, const char *order, double step, double vel) {
  std::vector<int> tones = chordTones(sc, c, 57);
  int n = int(std::string(order).size());
  int steps = int(std::lround(4.0 / step));
  for (int k = 0, i = 0; k < steps; ++k, i = (i + 1) % n) {
    char ch = order[i];
    if (ch == '.') continue;
    int pitch = ch == '+' ? tones[0] + 12 : tones[std::min<int>(ch - '0', int(tones.size()) - 1)];
    double pan = (k % 2) ? 0.45 : -0.45;
    sc.add(bar * 4 + k * step, step * 0.8, pitch, vel * (k % 4 == 0 ? 1.0 : 0.8), Inst::Arp, pan);
  }
}

void addMelody(Score &sc, double startBeat, const std::string &text, int octave, double vel,
               Inst inst, double pan = 0.1) {
  for (const MelodyNote &m : parseMelody(text, sc.tonic + 12 * octave, sc.scale)) {
    double accent = std::fmod(m.beat, 2.0) == 0.0 ? 1.0 : 0.88;
    sc.add(startBeat + m.beat, m.beats * 0.94, m.pitch, vel * accent, inst, pan);
  }
}

// ---------------------------------------------------------------- the tracks

// Parts that play over a range of bars [from, to), once in each bar.
struct PadPart {
  int from, to;
  double vel;
};
struct ArpPart {
  int from, to;
  const char *order;
  double step, vel;
};
struct BassPart {
  int from, to;
  const char *pattern;
  double vel;
};
struct DrumPart {
  int from, to;
  Groove groove;
  double vel;
};
// A melody from a beat on, `octave` octaves above the tonic's.
struct MelodyPart {
  double beat;
  const char *text;
  int octave;
  double vel;
  Inst inst;
  double pan;
};
// A last chord held at a beat with the bass, a kick and a crash under it, and bells over it.
struct Ending {
  double beat;
  const char *chord;
  double chordBeats, chordVel, bassBeats, bassVel, kickVel, crashVel, crashPan;
  MelodyPart bells;
};

// A crash on the first beat of every `every` bars.
struct CrashPart {
  int every;  // 0 for none
  double vel, pan;
};
struct Sound {
  const char *name;
  double bpm;
  int tonic;
  const int *scale;
  bool loop;
  double echoMix, reverbMix;
};

struct TrackSpec {
  Sound sound;
  // The chords, one a bar, section after section; the track is as many bars long.
  std::vector<std::vector<const char *>> sections;
  std::vector<PadPart> pads;
  std::vector<ArpPart> arps;
  std::vector<BassPart> basses;
  std::vector<DrumPart> drums;
  CrashPart crash;
  std::vector<MelodyPart> melodies;
  const Ending *ending;
};

// ---- the title: A minor, 92 BPM, 24 bars, an intro, two phrases and a cadence that ends on a
// held A minor chord so a restart sounds natural.
const Groove kTitleSoft{"x.......x.......", "....o.......o...", "o.o.o.o.o.o.o.o.", nullptr};
const Groove kTitleFull{"x.....x.x.......", "....x.......x...", "x.o.x.o.x.o.x.o.",
                        "..............x."};
// Bars 21..22 lead home, bar 23 lands on A, bar 24 rings out.
const Ending kTitleEnding{88,  "i", 7.5, 0.9, 6.0,
                          0.9, 0.8, 0.7, 0.2, {88, "1:4 3:4 5:4 1+:4", 2, 0.45, Inst::Bell, -0.3}};

// ---- Normal, Hard, Extra and CantClear: the same melody comes back, so it is written once.
const char *const kNormalA =
    "1+:4 5:2 6:2 5:4 3:4 | 1:6 3:2 4:4 3:4 | 5:4 3:2 5:2 7:4 5:4 | 4:12 r:4 |"
    "1+:4 5:2 6:2 5:4 3:4 | 1:6 3:2 4:4 6:4 | 5:4 4:4 3:4 1:4 | 7#-:12 r:4";
const char *const kNormalB =
    "3:4 4:2 3:2 1:8 | 2:4 3:2 2:2 7-:8 | 1:4 3:4 5:4 1+:4 | 7:8 5:8 |"
    "6:4 5:2 4:2 6:8 | 5:4 4:2 2:2 4:8 | 3:4 5:4 7:4 5:4 | 7#:8 2+:8";
const char *const kHardA =
    "1+:2 r:2 1+:2 7:2 5:4 7:4 | 1+:4 2+:4 3+:8 | 3+:2 r:2 3+:2 2+:2 1+:4 6:4 | 7:8 5:8 |"
    "1+:2 r:2 1+:2 7:2 5:4 7:4 | 1+:4 2+:4 3+:8 | 4+:4 3+:4 2+:4 1+:4 | 7#:16";
const char *const kHardB =
    "3+:6 2+:2 1+:8 | 2+:6 1+:2 7:8 | 5:4 7:4 2+:4 5+:4 | 3+:16 |"
    "1+:4 3+:4 6+:4 5+:4 | 4+:4 2+:4 7:4 2+:4 | 1+:4 7:4 6:4 7:4 | 7#:8 2+:8";
const char *const kExtraA =
    "5:2 1+:2 3+:2 5:2 1+:4 3+:4 | 2+:4 1+:2 7:2 5:8 | 3+:2 1+:2 6:2 1+:2 3+:4 4+:4 | 7#:8 5:8 |"
    "5:2 1+:2 3+:2 5:2 1+:4 3+:4 | 4+:4 3+:2 2+:2 5:8 | 3+:4 4+:4 5+:4 3+:4 | 2+:8 7#:8";
const char *const kExtraB =
    "1+:6 3+:2 4+:8 | 5+:6 4+:2 3+:8 | 2+:4 4+:4 3+:4 2+:4 | 3+:16 |"
    "6+:4 5+:4 4+:4 3+:4 | 4+:4 3+:4 1+:4 6:4 | 7#:4 2+:4 4+:4 7#+:4 | 6+:8 7#+:8";
const char *const kCantClearA =
    "1+:2 1+:2 7:2 1+:2 3+:4 1+:4 | 6:2 6:2 5:2 6:2 1+:8 | 7:2 7:2 6:2 7:2 2+:4 4+:4 | 7#:4 2+:4 "
    "5+:8 |"
    "1+:2 1+:2 7:2 1+:2 3+:4 5+:4 | 6+:4 5+:2 4+:2 3+:8 | 4+:4 3+:4 2+:4 1+:4 | 7#:16";
const char *const kCantClearB =
    "3+:4 5+:4 1++:8 | 7+:4 5+:4 2+:8 | 1+:2 3+:2 5+:2 3+:2 1+:2 3+:2 5+:2 1++:2 | 7+:16 |"
    "2b+:4 4+:4 6+:8 | 7+:4 6+:4 5+:8 | 4+:2 5+:2 7#+:2 5+:2 2+:2 4+:2 7#+:2 2++:2 | 7#+:16";

const Groove kEasyGroove{"x.......x..x....", "....x.......x...", "x.x.x.x.x.x.x.x.", nullptr};
const Groove kNormalGroove{"x.....x.x.......", "....x.......x...", "x.xxx.xxx.xxx.xx",
                           "......x........."};
const Groove kHardGroove{"x.....x...x.x...", "....x.......x..o", "xxx.xxx.xxx.xxx.",
                         "...x.......x...."};
const Groove kExtraGroove{"x..x..x...x.x...", "....x.......x.oo", "xxxxxxxxxxxxxxxx",
                          "..x...x...x...x."};
const Groove kCantClearGroove{"x.x...x.x.x...x.", "....x..o....x.x.", "xxxxxxxxxxxxxxxx",
                              "..x...x...x...x."};

const std::vector<const char *> kNormalChordsA{"i", "VI", "III", "VII", "i", "VI", "iv", "V"};
const std::vector<const char *> kNormalChordsB{"VI", "VII", "i", "i", "iv", "VII", "III", "V"};
const std::vector<const char *> kHardChordsA{"i", "i", "VI", "VII", "i", "i", "iv", "V"};
const std::vector<const char *> kHardChordsB{"VI", "VII", "v", "i", "VI", "VII", "V", "V"};
const std::vector<const char *> kExtraChordsA{"i", "VII", "VI", "V", "i", "VII", "VI", "V"};
const std::vector<const char *> kExtraChordsB{"iv", "i", "VII", "III", "VI", "iv", "V", "V7"};
const std::vector<const char *> kCantClearChordsA{"i", "VI", "VII", "V", "i", "VI", "iv", "V"};
const std::vector<const char *> kCantClearChordsB{"VI", "VII", "i", "i", "bII", "VII", "V", "V7"};

const TrackSpec kTracks[] = {
    {{"title", 92, 57, kMinor, false, 0.35, 0.55},
     {{"i",  "VI",  "III", "VII", "i",  "VI",  "III", "VII", "i",  "VI",  "VII", "V",
       "VI", "VII", "v",   "i",   "iv", "VII", "III", "V",   "VI", "VII", "i",   "i"}},
     {{0, 22, 0.8}},
     {{0, 4, "0120", 0.5, 0.6}, {4, 12, "0120", 0.25, 0.5}, {12, 22, "012+2102", 0.25, 0.5}},
     {{2, 4, "1-------5-------", 0.8}, {4, 22, "1--1--5-8--5--3-", 0.8}},
     {{4, 12, kTitleSoft, 0.7}, {12, 22, kTitleFull, 0.75}},
     {0, 0, 0},
     {// Intro bells over the first four bars.
      {0, "5:8 3:8 | 1+:8 6:8 | 5:8 3:8 | 2:8 5-:8", 2, 0.6, Inst::Bell, -0.3},
      // Phrase A (bars 5..12) and phrase B (bars 13..20).
      {16,
       "5:6 6:2 5:4 3:4 | 4:6 3:2 1:4 3:4 | 5:6 3:2 2:4 3:4 | 2:12 r:4 |"
       "5:6 6:2 5:4 1+:4 | 7:6 6:2 5:4 6:4 | 7:4 5:4 4:4 2:4 | 7#-:8 2:4 r:4",
       1, 0.9, Inst::Lead, 0.1},
      {48,
       "1+:4 7:2 6:2 6:8 | 7:4 6:2 5:2 5:8 | 5:4 4:2 3:2 2:4 5:4 | 3:12 r:4 |"
       "4:4 6:4 1+:4 6:4 | 7:4 2+:4 7:4 5:4 | 3+:6 2+:2 1+:4 5:4 | 7#:8 5:4 7#:4",
       1, 0.95, Inst::Lead, 0.1},
      // Counter-melody bells in phrase B.
      {48, "3:16 | 2:16 | 7-:16 | 1:16 | 6-:16 | 7-:16 | 1:16 | 7#-:16", 1, 0.35, Inst::Bell, 0.4},
      // The cadence.
      {80, "1+:6 7:2 6:4 5:4 | 4:6 5:2 7:4 2+:4 | 1+:24", 1, 0.95, Inst::Lead, 0.1}},
     &kTitleEnding},
    // ---- Easy: C major, 100 BPM, 16 bars, light and walking.
    {{"game_easy", 100, 60, kMajor, true, 0.3, 0.5},
     {{"I", "vi", "IV", "V", "I", "vi", "ii", "V", "IV", "V", "iii", "vi", "ii", "V", "I", "V"}},
     {{0, 16, 0.7}},
     {{0, 16, "0121", 0.5, 0.55}},
     {{0, 16, "1---5---8---5---", 0.75}},
     {{0, 16, kEasyGroove, 0.6}},
     {0, 0, 0},
     {{0,
       "3:4 5:4 6:4 5:4 | 1+:6 7:2 6:8 | 6:4 1+:4 7:4 6:4 | 5:12 r:4 |"
       "3:4 5:4 6:4 5:4 | 1+:6 2+:2 1+:8 | 2+:4 1+:4 6:4 4:4 | 5:12 r:4 |"
       "6:4 5:4 4:4 6:4 | 5:4 4:4 2:4 5:4 | 3:4 5:4 7:4 5:4 | 6:12 r:4 |"
       "4:4 6:4 1+:4 6:4 | 7:6 6:2 5:4 2:4 | 1:12 r:4 | 2:4 5:4 7:4 2+:4",
       1, 0.85, Inst::Lead, 0.1}},
     nullptr},
    // ---- Normal: D minor, 120 BPM, 24 bars (A, B, A with the lead an octave up).
    {{"game_normal", 120, 62, kMinor, true, 0.3, 0.45},
     {kNormalChordsA, kNormalChordsB, kNormalChordsA},
     {{0, 24, 0.65}},
     {{0, 16, "01201202", 0.25, 0.42}, {16, 24, "01201202", 0.25, 0.55}},
     {{0, 24, "1-.1-.5-8-.5-.3-", 0.8}},
     {{0, 24, kNormalGroove, 0.65}},
     {0, 0, 0},
     {{0, kNormalA, 1, 0.85, Inst::Lead, 0.1},
      {32, kNormalB, 1, 0.85, Inst::Lead, 0.1},
      {64, kNormalA, 1, 0.85, Inst::Lead, 0.1},
      {64, kNormalA, 2, 0.25, Inst::Bell, -0.4}},
     nullptr},
    // ---- Hard: E minor, 140 BPM, 24 bars, driving eighth-note bass.
    {{"game_hard", 140, 64, kMinor, true, 0.25, 0.35},
     {kHardChordsA, kHardChordsB, kHardChordsA},
     {{0, 24, 0.55}},
     {{0, 24, "0+12+021", 0.25, 0.5}},
     {{0, 24, "1.1.1.8.1.1.5.7.", 0.85}},
     {{0, 24, kHardGroove, 0.7}},
     {8, 0.55, 0.3},
     {{0, kHardA, 0, 0.8, Inst::Lead, 0.1},
      {32, kHardB, 0, 0.8, Inst::Lead, 0.1},
      {64, kHardA, 0, 0.8, Inst::Lead, 0.1},
      {64, kHardA, -1, 0.35, Inst::Bell, 0.4}},
     nullptr},
    // ---- Extra: F# minor, 155 BPM, 32 bars, busier drums and a fast arpeggio.
    {{"game_extra", 155, 66, kMinor, true, 0.22, 0.3},
     {kExtraChordsA, kExtraChordsB, kExtraChordsA, kExtraChordsB},
     {{0, 32, 0.5}},
     {{0, 32, "012+210+", 0.25, 0.5}},
     {{0, 32, "1-81-85-1-81-87-", 0.85}},
     {{0, 32, kExtraGroove, 0.7}},
     {8, 0.6, -0.3},
     {{0, kExtraA, 0, 0.8, Inst::Lead, 0.1},
      {32, kExtraB, 0, 0.8, Inst::Lead, 0.1},
      {64, kExtraA, 0, 0.8, Inst::Lead, 0.1},
      {64, kExtraA, -1, 0.35, Inst::Bell, -0.4},
      {96, kExtraB, 0, 0.85, Inst::Lead, 0.1},
      {96, kExtraB, -1, 0.4, Inst::Bell, 0.4}},
     nullptr},
    // ---- CantClear: C minor, 170 BPM, 32 bars, relentless sixteenths.
    {{"game_cantclear", 170, 60, kMinor, true, 0.2, 0.25},
     {kCantClearChordsA, kCantClearChordsB, kCantClearChordsA, kCantClearChordsB},
     {{0, 32, 0.5}},
     {{0, 32, "0+21+012", 0.25, 0.55}},
     {{0, 32, "1181118511811187", 0.85}},
     {{0, 32, kCantClearGroove, 0.72}},
     {4, 0.6, 0.3},
     {{0, kCantClearA, 0, 0.8, Inst::Lead, 0.1},
      {32, kCantClearB, 0, 0.8, Inst::Lead, 0.1},
      {64, kCantClearA, 0, 0.8, Inst::Lead, 0.1},
      {64, kCantClearA, -1, 0.45, Inst::Bell, 0.4},
      {96, kCantClearB, 0, 0.85, Inst::Lead, 0.1},
      {96, kCantClearB, -1, 0.3, Inst::Bell, -0.4}},
     nullptr},
};

struct Track {
  std::string name;
  Score score;
  int bars;
  bool loop;
  double echoMix, reverbMix;
};

// A track's score from its table entry. Within a bar the parts come in one order (pad, arpeggio,
// bass, drums, crash), then the melodies and the ending: each note's noise depends on its place.
Track compose(const TrackSpec &spec) {
  std::vector<const char *> chords;
  for (const auto &section : spec.sections)
    chords.insert(chords.end(), section.begin(), section.end());
  const int bars = int(chords.size());
  const Sound &k = spec.sound;
  Track tr{k.name, Score{k.bpm, k.tonic, k.scale, {}}, bars, k.loop, k.echoMix, k.reverbMix};
  Score &sc = tr.score;
  auto in = [](int bar, int from, int to) { return bar >= from && bar < to; };
  for (int b = 0; b < bars; ++b) {
    const Chord c = parseChord(chords[b], sc.scale);
    for (const PadPart &p : spec.pads) {
      if (in(b, p.from, p.to)) addPad(sc, b, c, p.vel);
    }
    for (const ArpPart &p : spec.arps) {
      if (in(b, p.from, p.to)) addArp(sc, b, c, p.order, p.step, p.vel);
    }
    for (const BassPart &p : spec.basses) {
      if (in(b, p.from, p.to)) addBass(sc, b, c, p.pattern, p.vel);
    }
    for (const DrumPart &p : spec.drums) {
      if (in(b, p.from, p.to)) addDrums(sc, b, p.groove, p.vel);
    }
    if (spec.crash.every > 0 && b % spec.crash.every == 0) {
      sc.add(b * 4, 0.1, 60, spec.crash.vel, Inst::Crash, spec.crash.pan);
    }
  }
  for (const MelodyPart &m : spec.melodies)
    addMelody(sc, m.beat, m.text, m.octave, m.vel, m.inst, m.pan);
  if (const Ending *e = spec.ending) {
    const Chord home = parseChord(e->chord, sc.scale);
    for (int p : chordTones(sc, home, 55))
      sc.add(e->beat, e->chordBeats, p, e->chordVel, Inst::Pad);
    sc.add(e->beat, e->bassBeats, sc.tonic - 12, e->bassVel, Inst::Bass);
    sc.add(e->beat, 0.1, 60, e->kickVel, Inst::Kick);
    sc.add(e->beat, 0.1, 60, e->crashVel, Inst::Crash, e->crashPan);
    const MelodyPart &m = e->bells;
    addMelody(sc, m.beat, m.text, m.octave, m.vel, m.inst, m.pan);
  }
  return tr;
}

// ---------------------------------------------------------------- rendering

// The title plays at the game's full volume and the missions at its 150, which the mixer hears
// about 7 dB lower: the missions are mastered that much hotter, so that in play both sound alike.
// The soft limiter below holds the hotter tracks' peaks under the ceiling.
constexpr double kTitleRms = 0.105;  // about -19.6 dBFS
constexpr double kMissionRms = 0.19;  // about -14.4 dBFS before the limiter
constexpr double kCeiling = 0.78;  // about -2.2 dBFS, leaving room for the encoder

// A memoryless soft knee: linear below 0.5 of the ceiling, then a tanh curve
// that never exceeds the ceiling. Being memoryless it keeps loops seamless.
double softLimit(double x) {
  const double knee = 0.5 * kCeiling;
  double a = std::fabs(x);
  if (a <= knee) return x;
  double y = knee + (kCeiling - knee) * std::tanh((a - knee) / (kCeiling - knee));
  return x < 0 ? -y : y;
}

bool writeWav(const std::string &path, const std::vector<int16_t> &pcm) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(int((v >> (8 * i)) & 255), f);
  };
  auto u16 = [&](uint16_t v) {
    std::fputc(v & 255, f);
    std::fputc(v >> 8, f);
  };
  uint32_t bytes = uint32_t(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  return std::fclose(f) == 0;
}

bool render(const Track &tr, const std::string &outDir) {
  const Score &sc = tr.score;
  const double barSec = 4 * sc.beatSec();
  // The cycle length in samples, rounded once; every copy of the score is
  // placed at a whole multiple of it so the kept cycle is exact.
  const size_t cycle = size_t(std::llround(tr.bars * barSec * kRate));
  const int copies = tr.loop ? 3 : 1;
  const size_t total = cycle * copies;
  Bus bus(total);
  for (int c = 0; c < copies; ++c) {
    // Each note's noise seed depends on the note alone, so every copy of
    // a drum hit is the same hit and a tail rung over the seam matches.
    uint32_t seed = 12345;
    for (const Note &n : sc.notes) {
      Note m = n;
      m.start += double(c * cycle) / kRate;
      renderNote(bus, m, seed);
      seed = seed * 747796405u + 2891336453u;
    }
  }
  applyEffects(bus, sc.beatSec(), tr.echoMix, tr.reverbMix);

  const size_t from = tr.loop ? cycle : 0;
  const size_t n = cycle;
  std::vector<double> l(n), r(n);
  for (size_t i = 0; i < n; ++i) {
    l[i] = bus.l[from + i];
    r[i] = bus.r[from + i];
  }
  if (!tr.loop) {
    // The title ends on its last chord: a gentle fade over the final bar
    // brings it to silence exactly at the end of the file.
    size_t fade = size_t(barSec * kRate);
    for (size_t i = n - fade; i < n; ++i) {
      double k = double(n - i) / double(fade);
      l[i] *= k * k;
      r[i] *= k * k;
    }
  }
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += l[i] * l[i] + r[i] * r[i];
  double rms = std::sqrt(sum / (2.0 * n));
  double gain = (tr.loop ? kMissionRms : kTitleRms) / std::max(rms, 1e-9);
  std::vector<int16_t> pcm(2 * n);
  double peak = 0, sum2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double a = softLimit(l[i] * gain), b = softLimit(r[i] * gain);
    peak = std::max({peak, std::fabs(a), std::fabs(b)});
    sum2 += a * a + b * b;
    pcm[2 * i] = int16_t(std::lround(a * 32767.0));
    pcm[2 * i + 1] = int16_t(std::lround(b * 32767.0));
  }
  std::printf("%-15s %6.2f s  %2d bars  %3.0f BPM  peak %6.2f dBFS  rms %6.2f dBFS  %zu frames\n",
              tr.name.c_str(), double(n) / kRate, tr.bars, sc.bpm, 20 * std::log10(peak),
              10 * std::log10(sum2 / (2.0 * n)), n);
  return writeWav(outDir + "/" + tr.name + ".wav", pcm);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [TRACK...]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  for (const TrackSpec &spec : kTracks) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::string(spec.sound.name) == argv[i];
    if (!wanted) continue;
    if (!render(compose(spec), out)) {
      std::fprintf(stderr, "pulsewake-synth: cannot write %s/%s.wav\n", out.c_str(),
                   spec.sound.name);
      return 1;
    }
  }
  return 0;
}
