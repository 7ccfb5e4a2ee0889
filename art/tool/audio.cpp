// Sound synthesis: every effect, jingle and tune is computed here from its source line or tune
// file. Loops are rendered onto a ring of exactly their length, so note tails that run past the
// end come back in at the start and the seam cannot be heard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "registry.hpp"

namespace art {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// A small deterministic noise source (xorshift), one per sound so sounds never share state.
class Noise {
 public:
  // A zero state would stay zero for ever under the shifts and xors, so seed 0 is replaced by 1.
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The low 24 bits divided by 2^23 give 0 up to just under 2, so the result runs from -1 up to
    // just below 1.
    return float(s_ & 0xFFFFFF) / float(0x800000) - 1.0f;
  }

 private:
  std::uint32_t s_;
};

enum class Wave { Sine, Triangle, Square, Saw, Bell, Pluck };

Wave waveOf(const std::string& w, const std::string& where) {
  if (w == "sine") return Wave::Sine;
  if (w == "triangle") return Wave::Triangle;
  if (w == "square") return Wave::Square;
  if (w == "saw") return Wave::Saw;
  if (w == "bell") return Wave::Bell;
  if (w == "pluck") return Wave::Pluck;
  throw ArtError(where + ": wave=" + w + " is not sine, triangle, square, saw, bell or pluck");
}

// One sample of a waveform at phase p (cycles) and time t into the note (seconds).
float osc(Wave w, float p, float t, float f, int rate) {
  // Position within the current cycle: phase 3.25 gives 0.25. Callers can therefore let the phase
  // grow without wrapping it themselves.
  float x = p - std::floor(p);
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * x);
    case Wave::Triangle: return 1.0f - 4.0f * std::fabs(x - 0.5f);
    case Wave::Square: return std::tanh(2.5f * std::sin(kTwoPi * x)) * 0.8f;  // rounded: less buzz
    case Wave::Saw: {
      float s = 0;
      // Harmonics stop at half the sample rate, because higher ones would fold back as false
      // tones. At rate 22050 a 3000 Hz note gets three, since the fourth, 12000 Hz, is past 11025.
      for (int h = 1; h <= 8 && float(h) * f < float(rate) / 2; ++h) s += std::sin(kTwoPi * x * float(h)) / float(h);
      return s * 0.6f;
    }
    case Wave::Bell:
      // The second partial uses the unwrapped p: 2.76 is not a whole number, so with x it would
      // jump at every cycle.
      return std::sin(kTwoPi * x) + 0.4f * std::sin(kTwoPi * p * 2.76f) * std::exp(-t * 6.0f);
    case Wave::Pluck: {
      // The note starts as equal parts sine and flattened sine and mellows towards a pure sine;
      // after a quarter of a second `bright` is down to about 0.1.
      float bright = std::exp(-t * 9.0f);
      return std::sin(kTwoPi * x) * (1 - bright * 0.5f) + bright * 0.5f * std::tanh(3 * std::sin(kTwoPi * x));
    }
  }
  return 0;
}

// Adds into `buf` at `start`; with `ring` set, positions wrap around the buffer's end.
void addSample(std::vector<float>& buf, long i, float v, bool ring) {
  long n = long(buf.size());
  // The remainder of a negative number is negative in C++, hence the second step: in a buffer of
  // 100, -3 lands on 97 and 105 on 5. Ring mode needs a non-empty buffer. Without it, positions
  // outside the buffer are dropped.
  if (ring) i = ((i % n) + n) % n;
  if (i >= 0 && i < n) buf[size_t(i)] += v;
}

struct Voice {
  Wave wave = Wave::Square;
  float volume = 0.2f, attack = 0.01f, release = 0.1f, vibrato = 0;
};

// Mixes one note into the buffer by adding, so chords and tracks can overlap. The note holds for
// `seconds` and its release comes after that, so it occupies more time than its nominal length:
// 0.4 s with a 0.1 s release at rate 22050 writes 11025 samples.
void renderNote(std::vector<float>& buf, int rate, long start, float seconds, float freq, const Voice& v,
                bool ring) {
  long len = long((seconds + v.release) * float(rate));
  float phase = 0;
  for (long k = 0; k < len; ++k) {
    float t = float(k) / float(rate);
    float env = t < v.attack ? t / v.attack : 1.0f;
    if (t > seconds) env *= std::max(0.0f, 1.0f - (t - seconds) / v.release);
    // Plucks and bells die away from the start, however long the note is held; after one second
    // about 5% is left.
    if (v.wave == Wave::Pluck || v.wave == Wave::Bell) env *= std::exp(-t * 3.0f);
    // The vibrato deepens over the first third of a second, so short notes stay nearly steady.
    float f = freq * (1.0f + v.vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 3));
    // The oscillator gets the plain `freq`, not the wobbling f, so the number of saw harmonics
    // does not flicker during vibrato. The wobble reaches the sound through the phase, which is
    // summed step by step and so never jumps.
    addSample(buf, start + k, osc(v.wave, phase, t, freq, rate) * env * v.volume, ring);
    phase += f / float(rate);
  }
}

enum class Drum { Kick, Snare, Hat };

// Adds one drum hit of fixed length. Snare and hat draw from the caller's noise, so successive
// hits differ, and adding or removing one changes the noise of the later ones.
void renderDrum(std::vector<float>& buf, int rate, long start, Drum d, float volume, Noise& noise, bool ring) {
  float seconds = d == Drum::Kick ? 0.3f : d == Drum::Snare ? 0.18f : 0.05f;
  long len = long(seconds * float(rate));
  float phase = 0, lp = 0;
  for (long k = 0; k < len; ++k) {
    float t = float(k) / float(rate);
    float v = 0;
    if (d == Drum::Kick) {
      // The pitch drops from 155 Hz towards 45 Hz, which makes the thump.
      float f = 45.0f + 110.0f * std::exp(-t * 30.0f);
      phase += f / float(rate);
      v = std::sin(kTwoPi * phase) * std::exp(-t * 11.0f);
    } else {
      float n = noise.next();
      // A one-pole low-pass: lp follows the noise slowly, and subtracting it leaves the fast
      // changes.
      lp += (n - lp) * 0.35f;
      float hp = n - lp;  // the bright part of the noise
      if (d == Drum::Snare) {
        phase += 190.0f / float(rate);
        v = (hp * 0.8f + 0.5f * std::sin(kTwoPi * phase)) * std::exp(-t * 22.0f);
      } else {
        v = hp * std::exp(-t * 70.0f) * 0.7f;
      }
    }
    addSample(buf, start + k, v * volume, ring);
  }
}

// Peak-normalise, then a gentle curve so stacked notes never clip.
void finish(std::vector<float>& buf, float peak) {
  float m = 0;
  for (float v : buf) m = std::max(m, std::fabs(v));
  // A silent buffer is left alone, as the scaling below would divide zero by zero.
  if (m <= 0) return;
  // The loudest sample lands on `peak` and quieter ones are lifted: half of the maximum comes out
  // at about 0.64 of `peak`. Since everything is rescaled, volumes inside one sound only set the
  // balance between its parts.
  for (float& v : buf) v = std::tanh(v / m * 1.2f) / std::tanh(1.2f) * peak;
}

// ---------------------------------------------------------------------------------------------
// Note names: C4 = middle C, sharps with #, flats with b; R is a rest.

float noteFreq(const std::string& n, const std::string& where) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') throw ArtError(where + ": '" + n + "' is not a note");
  int semi = base[n[0] - 'A'];
  size_t i = 1;
  if (n[i] == '#') ++semi, ++i;
  else if (n[i] == 'b') --semi, ++i;
  // After the letter and optional accidental exactly one digit must remain, so octaves run from 0
  // to 9.
  if (i >= n.size() || !std::isdigit(static_cast<unsigned char>(n[i])) || i + 1 != n.size())
    throw ArtError(where + ": '" + n + "' is not a note");
  int octave = n[i] - '0';
  // MIDI numbering: A4 is 5 * 12 + 9 = 69, the 440 Hz reference below. An accidental may cross the
  // octave: Cb4 gives 59, the same as B3.
  int midi = (octave + 1) * 12 + semi;
  return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

std::vector<float> chordFreqs(const std::string& tok, const std::string& where) {
  std::vector<float> out;
  // A rest is an empty list, so callers that loop over the frequencies play nothing but still
  // advance their time.
  if (tok == "R") return out;
  std::stringstream ss(tok);
  std::string part;
  while (std::getline(ss, part, '+')) out.push_back(noteFreq(part, where));
  return out;
}

float parseNum(const std::string& s, const std::string& where) {
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // The whole text must be used up, so "0.4x" is refused. Writing the test as !(v >= 0) refuses
  // NaN as well as negatives. Tempo, beats and repeat counts pass through here too.
  if (s.empty() || *end != '\0' || !(v >= 0)) throw ArtError(where + ": '" + s + "' is not a duration");
  return v;
}

Voice voiceFrom(const Params& p, Voice v) {
  v.wave = waveOf(p.str("wave", "square"), p.where());
  v.volume = p.num("volume", v.volume);
  // Attack and release are divisors in the envelopes, so they are kept above zero here; the floor
  // also leaves a short ramp against clicks.
  v.attack = std::max(0.001f, p.num("attack", v.attack));
  v.release = std::max(0.005f, p.num("release", v.release));
  v.vibrato = p.num("vibrato", v.vibrato);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Effects

// A swept tone: clicks, pops, ticks, slides.
Sound tone(const Params& p, const Context&) {
  Sound s;
  s.rate = p.integer("rate", 44100);
  float seconds = p.num("seconds", 0.1f), from = p.num("from", 880), to = p.num("to", from);
  float decay = p.num("decay", 0);  // exponential fade speed; 0 keeps full level to the end
  Voice v = voiceFrom(p, Voice{Wave::Sine, 1.0f, 0.003f, 0.02f, 0});
  float thud = p.num("thud", 0);
  // The release adds at least 5 ms beyond the tone, which keeps the unchecked writes in the loop
  // inside the buffer. The thud starts where the tone ends and needs 0.3 s for its kick.
  s.samples.assign(size_t(float(s.rate) * (seconds + v.release + (thud > 0 ? 0.35f : 0))), 0.0f);
  float phase = 0;
  long len = long(seconds * float(s.rate));
  for (long k = 0; k < len; ++k) {
    float t = float(k) / float(s.rate), u = t / seconds;
    // The sweep is even in pitch rather than in hertz: halfway from 880 to 440 it is at about 622.
    // `from` must not be zero.
    float f = from * std::pow(to / from, u);
    float env = std::min(1.0f, t / v.attack) * (decay > 0 ? std::exp(-t * decay) : 1.0f);
    // Unlike in renderNote, the release lies inside `seconds`: with the defaults the fade begins
    // at 0.08 s and reaches zero at 0.1 s.
    env *= std::min(1.0f, (seconds - t) / v.release + 0.0f);
    f *= 1.0f + v.vibrato * std::sin(kTwoPi * 7.0f * t);
    s.samples[size_t(k)] += osc(v.wave, phase, t, f, s.rate) * env;
    phase += f / float(s.rate);
  }
  if (thud > 0) {
    Noise n(7);
    std::vector<float> d(s.samples.size(), 0.0f);
    renderDrum(d, s.rate, len, Drum::Kick, thud, n, false);
    renderDrum(d, s.rate, len, Drum::Snare, thud * 0.4f, n, false);
    for (size_t i = 0; i < d.size(); ++i) s.samples[i] += d[i];
  }
  finish(s.samples, p.num("peak", 0.8f));
  return s;
}

// A noisy hit: fights, whooshes.
Sound hit(const Params& p, const Context&) {
  Sound s;
  s.rate = p.integer("rate", 44100);
  float seconds = p.num("seconds", 0.2f);
  float cutFrom = p.num("cutfrom", 0.6f), cutTo = p.num("cutto", 0.05f);  // low-pass amount per sample
  float thump = p.num("thump", 160), thumpLevel = p.num("thumplevel", 0.8f);
  float swell = p.num("swell", 0);  // > 0: fades in over that share of the sound (a whoosh)
  Noise noise(std::uint32_t(p.integer("seed", 1)));
  s.samples.assign(size_t(seconds * float(s.rate)), 0.0f);
  float lp = 0, phase = 0;
  for (size_t k = 0; k < s.samples.size(); ++k) {
    float t = float(k) / float(s.rate), u = t / seconds;
    float cut = cutFrom + (cutTo - cutFrom) * u;
    // As `cut` moves from 0.6 to 0.05 the filter follows the noise less and less, so the hit grows
    // duller as it goes.
    lp += (noise.next() - lp) * cut;
    // With swell 0.3 the level climbs to full at 30% of the sound and then falls in a straight
    // line to zero. Without swell it starts at full and decays.
    float env = swell > 0 ? (u < swell ? u / swell : (1 - u) / (1 - swell)) : std::exp(-t * 14.0f);
    float f = thump * (0.4f + 0.6f * std::exp(-t * 25.0f));
    phase += f / float(s.rate);
    // The body has its own decay and ignores the swell, so a whoosh without a thump at its start
    // needs thumplevel=0.
    float body = thumpLevel * std::sin(kTwoPi * phase) * std::exp(-t * 18.0f);
    s.samples[k] = lp * env * 2.0f + body;
  }
  finish(s.samples, p.num("peak", 0.8f));
  return s;
}

// Short tunes written inline: notes="C5:0.12 E5:0.12 G5+C6:0.4". Optional drum roll first.
Sound jingle(const Params& p, const Context&) {
  Sound s;
  s.rate = p.integer("rate", 44100);
  Voice v = voiceFrom(p, Voice{Wave::Square, 0.3f, 0.005f, 0.15f, 0});
  std::string notes = p.str("notes", "");
  if (notes.empty()) p.fail("jingle needs notes=");
  float roll = p.num("roll", 0), echo = p.num("echo", 0.25f);
  float bass = p.num("bass", 0);  // an octave-below doubling, for weight
  // One note or chord: start and length in seconds, then its frequencies, which are empty for a
  // rest.
  struct Ev {
    float t, d;
    std::vector<float> f;
  };
  std::vector<Ev> evs;
  // The notes begin when the roll ends, on the same moment as the kick that closes it.
  float t = roll;
  std::stringstream ss(notes);
  std::string tok;
  while (ss >> tok) {
    size_t c = tok.find(':');
    if (c == std::string::npos) p.fail("note '" + tok + "' needs :duration");
    float d = parseNum(tok.substr(c + 1), p.where());
    evs.push_back(Ev{t, d, chordFreqs(tok.substr(0, c), p.where())});
    t += d;
  }
  // Leaves space for the last release and the echo. The three notes in the example above last 0.64
  // s, so with the defaults the total is 0.64 + 0.15 + 0.25 + 0.15 = 1.19 s.
  float total = t + v.release + 0.25f + echo * 0.6f;
  s.samples.assign(size_t(total * float(s.rate)), 0.0f);
  Noise noise(3);
  if (roll > 0) {
    // One snare every 0.05 s, growing from 0.3 towards 0.9 in volume.
    for (float r = 0; r < roll; r += 0.05f)
      renderDrum(s.samples, s.rate, long(r * float(s.rate)), Drum::Snare, 0.3f + 0.6f * r / roll, noise, false);
    renderDrum(s.samples, s.rate, long(roll * float(s.rate)), Drum::Kick, 1.0f, noise, false);
  }
  for (const Ev& e : evs)
    for (float f : e.f) {
      renderNote(s.samples, s.rate, long(e.t * float(s.rate)), e.d * 0.92f, f, v, false);
      if (bass > 0) {
        Voice b = v;
        b.wave = Wave::Triangle;
        b.volume = v.volume * bass;
        renderNote(s.samples, s.rate, long(e.t * float(s.rate)), e.d * 0.92f, f / 2, b, false);
      }
    }
  if (echo > 0) {  // one soft repeat gives the jingle some room
    long lag = long(0.16f * float(s.rate));
    // Runs from the end backwards so that each sample adds an earlier one that has no echo yet.
    // Going forwards would echo the echo and give a whole train of repeats.
    for (size_t i = s.samples.size(); i-- > size_t(lag);) s.samples[i] += s.samples[i - size_t(lag)] * echo;
  }
  finish(s.samples, p.num("peak", 0.8f));
  return s;
}

// A crowd walking: soft shuffling steps on felt, seamless.
Sound footsteps(const Params& p, const Context&) {
  Sound s;
  s.rate = p.integer("rate", 22050);
  s.loop = true;
  float seconds = p.num("seconds", 2.0f);
  int steps = p.integer("steps", 16);
  s.samples.assign(size_t(seconds * float(s.rate)), 0.0f);
  Noise noise(11);
  for (int i = 0; i < steps; ++i) {
    // Many small feet: the steps are uneven, like a crowd rather than one walker.
    float jitter = (noise.next() * 0.5f) * (seconds / float(steps)) * 0.35f;
    // Jitter moves a step by at most 17.5% of its slot, about 22 ms with the defaults. The first
    // step may thus start before zero, and the ring puts that part at the end of the loop.
    long start = long((float(i) * seconds / float(steps) + jitter) * float(s.rate));
    float level = 0.55f + 0.3f * noise.next() * 0.5f + ((i % 2) ? 0.0f : 0.15f);
    float lp = 0, lp2 = 0, phase = 0;
    long len = long(0.09f * float(s.rate));
    float pitch = 90.0f + 30.0f * noise.next();
    for (long k = 0; k < len; ++k) {
      float t = float(k) / float(s.rate);
      // Two low-passes in a row take the hiss out of the noise and leave a dull scuff.
      lp += (noise.next() - lp) * 0.18f;
      lp2 += (lp - lp2) * 0.3f;
      phase += pitch / float(s.rate);
      float env = std::min(1.0f, t / 0.004f) * std::exp(-t * 45.0f);
      addSample(s.samples, start + k, (lp2 * 3.0f + 0.4f * std::sin(kTwoPi * phase)) * env * level, true);
    }
  }
  finish(s.samples, p.num("peak", 0.6f));
  return s;
}

// ---------------------------------------------------------------------------------------------
// Tunes from files:
//   tempo 120           beats per minute
//   beats 64            loop length; every track must fill it exactly
//   track NAME key=value ...    (wave, volume, attack, release, vibrato, pan, echo; drums=1 for a
//                               drum track, whose hats sit at hatpan)
//   then lines of "<note or chord> <beats>" pairs; a line may start with *N to repeat it N times.
//   Drum tracks use k (kick), s (snare), h (hat) and R (rest).
// Tunes come out stereo: each track is placed by its pan (-1 left, 0 centre, 1 right) at equal
// power, and echo=<share> adds a repeat of the track a dotted eighth later on the other side.

Sound tune(const Params& p, const Context& ctx) {
  std::string rel = p.str("file", "");
  if (rel.empty()) p.fail("tune needs file=");
  std::string display = ctx.displayDir + "/" + rel;
  std::ifstream in(ctx.sourceDir + "/" + rel);
  if (!in) throw ArtError(display + ": tune file is missing (named at " + p.where() + ")");
  Sound s;
  s.rate = p.integer("rate", 44100);
  s.channels = 2;
  s.loop = true;
  float tempo = 0, beats = 0;
  struct Track {
    std::string name, where;
    bool drums = false;
    Voice voice;
    float pan = 0, hatPan = 0, echo = 0;
    float at = 0;  // beats written so far
    std::vector<float> mono, hats;  // the track's own ring, before it is placed
  };
  size_t frames = 0;
  std::vector<Track> tracks;
  Noise noise(5);
  std::string line;
  int lineNo = 0;
  auto ensureBuffer = [&](const std::string& where) {
    if (tempo <= 0 || beats <= 0) throw ArtError(where + ": give tempo and beats before the first track");
    if (frames == 0) frames = size_t(std::lround(beats * 60.0f / tempo * float(s.rate)));
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::string where = display + ":" + std::to_string(lineNo);
    std::vector<std::string> w = splitWords(line, where);
    w.erase(std::remove(w.begin(), w.end(), "|"), w.end());
    if (w.empty()) continue;
    if (w[0] == "tempo" && w.size() == 2) { tempo = parseNum(w[1], where); continue; }
    if (w[0] == "beats" && w.size() == 2) { beats = parseNum(w[1], where); continue; }
    if (w[0] == "track" && w.size() >= 2) {
      ensureBuffer(where);
      std::map<std::string, std::string> kv;
      for (size_t i = 2; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) throw ArtError(where + ": '" + w[i] + "' is not key=value");
        kv[w[i].substr(0, eq)] = w[i].substr(eq + 1);
      }
      Params tp(where, kv);
      Track t;
      t.name = w[1];
      t.where = where;
      t.drums = tp.integer("drums", 0) != 0;
      t.voice = voiceFrom(tp, Voice{Wave::Square, 0.2f, 0.01f, 0.1f, 0});
      t.pan = tp.num("pan", 0);
      t.hatPan = t.drums ? tp.num("hatpan", 0.35f) : 0;
      t.echo = tp.num("echo", 0);
      if (!(t.pan >= -1 && t.pan <= 1) || !(t.hatPan >= -1 && t.hatPan <= 1))
        throw ArtError(where + ": pan and hatpan go from -1 (left) to 1 (right)");
      t.mono.assign(frames, 0.0f);
      if (t.drums) t.hats.assign(frames, 0.0f);
      tp.checkAllUsed();
      tracks.push_back(t);
      continue;
    }
    if (tracks.empty()) throw ArtError(where + ": notes before any track");
    Track& tr = tracks.back();
    int repeat = 1;
    size_t first = 0;
    if (w[0][0] == '*') {
      repeat = int(parseNum(w[0].substr(1), where));
      first = 1;
    }
    if ((w.size() - first) % 2) throw ArtError(where + ": notes come in '<note> <beats>' pairs");
    float spb = 60.0f / tempo;
    for (int r = 0; r < repeat; ++r)
      for (size_t i = first; i + 1 < w.size(); i += 2) {
        float d = parseNum(w[i + 1], where);
        long start = long(std::lround(tr.at * spb * float(s.rate)));
        if (tr.drums) {
          for (char c : w[i]) {
            if (c == 'k') renderDrum(tr.mono, s.rate, start, Drum::Kick, tr.voice.volume, noise, true);
            else if (c == 's') renderDrum(tr.mono, s.rate, start, Drum::Snare, tr.voice.volume * 0.7f, noise, true);
            else if (c == 'h') renderDrum(tr.hats, s.rate, start, Drum::Hat, tr.voice.volume * 0.5f, noise, true);
            else if (c != 'R' && c != '+') throw ArtError(where + ": drum '" + w[i] + "' is not k, s, h or R");
          }
        } else {
          for (float f : chordFreqs(w[i], where))
            renderNote(tr.mono, s.rate, start, d * spb * 0.9f, f, tr.voice, true);
        }
        tr.at += d;
      }
  }
  if (tracks.empty()) throw ArtError(display + ": no tracks");
  for (const Track& t : tracks)
    if (std::fabs(t.at - beats) > 1e-3f)
      throw ArtError(t.where + ": track " + t.name + " lasts " + std::to_string(t.at) + " beats, the loop " +
                     std::to_string(beats));
  // Each track onto the two sides; the echo wraps round the ring like every note tail.
  s.samples.assign(frames * 2, 0.0f);
  const long lag = std::lround(0.75f * 60.0f / tempo * float(s.rate));
  auto place = [&](const std::vector<float>& mono, float pan, float echo) {
    const float angle = (pan + 1) * kTwoPi / 8;  // 0 left .. a quarter turn right
    const float l = std::cos(angle), r = std::sin(angle);
    for (size_t i = 0; i < frames; ++i) {
      const float v = mono[i];
      s.samples[2 * i] += v * l;
      s.samples[2 * i + 1] += v * r;
      if (echo > 0) {
        const size_t j = (i + size_t(lag)) % frames;
        s.samples[2 * j] += v * r * echo;
        s.samples[2 * j + 1] += v * l * echo;
      }
    }
  };
  for (const Track& t : tracks) {
    place(t.mono, t.pan, t.echo);
    if (t.drums) place(t.hats, t.hatPan, t.echo);
  }
  finish(s.samples, p.num("peak", 0.7f));
  return s;
}

}  // namespace

// The generators are hidden in the unnamed namespace, so a new one cannot be reached from other
// files until it has an entry here.
void addSounds(Registry& r) {
  r.sounds["tone"] = tone;
  r.sounds["hit"] = hit;
  r.sounds["jingle"] = jingle;
  r.sounds["footsteps"] = footsteps;
  r.sounds["tune"] = tune;
}

}  // namespace art
