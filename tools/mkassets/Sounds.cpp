/*
 * Synthesises the hub's sound effects and four looping music tracks as vectors of float samples.
 * The oscillators read shared wavetables that are built on first use. Each instrument function
 * renders one note into a Loop, adding to what is already there and wrapping writes past the end
 * back to the start. A Score fixes the tempo, bar length and loop length. Each track function lays
 * down chords, bass, arpeggios, drums and a melody parsed from text, then Master adds reverb,
 * evens out loudness and rounds off peaks. Effects are rendered on their own by Effect, which
 * evaluates a function of time for each sample and fades both edges.
 */
#include "tools/mkassets/Sounds.h"

#include "tools/mkassets/Encoders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vt2::assets {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// ---- oscillators ----

// One cycle of a waveform, read with linear interpolation.
class WaveTable {
public:
    // One cycle is kSize samples; m_data holds one extra entry so interpolation at the last index
    // has a neighbour.
    static constexpr int kSize = 2048;

    // Sum of harmonics k = 1 .. n with amplitude amp(k), normalised to a peak of 1.
    template <typename Amp>
    static WaveTable Harmonics(int n, Amp amp) {
        WaveTable t;
        float peak = 0;
        for (int i = 0; i < kSize; ++i) {
            double v = 0;
            for (int k = 1; k <= n; ++k) {
                // Sample i of one cycle is the sum over harmonics k of amp(k) * sin(2 pi k i /
                // kSize).
                v += amp(k) * std::sin(kTwoPi * k * i / kSize);
            }
            t.m_data[static_cast<size_t>(i)] = static_cast<float>(v);
            peak = std::max(peak, std::fabs(t.m_data[static_cast<size_t>(i)]));
        }
        for (float& v : t.m_data) {
            v /= peak;
        }
        // The wrap entry repeats the first sample, so At can read index i + 1 for every i up to
        // kSize - 1 without a modulo.
        t.m_data[kSize] = t.m_data[0];
        return t;
    }

    // phase in cycles, any value >= 0.
    float At(double phase) const {
        // Only the fractional part of the phase is used, so phases that grow without bound still
        // index one cycle. For example, phase 3.25 reads position 512 of 2048.
        const double p = (phase - std::floor(phase)) * kSize;
        const int i = static_cast<int>(p);
        const float f = static_cast<float>(p - i);
        return m_data[static_cast<size_t>(i)] +
               (m_data[static_cast<size_t>(i) + 1] - m_data[static_cast<size_t>(i)]) * f;
    }

private:
    std::array<float, kSize + 1> m_data{};
};

const WaveTable& SineTable() {
    static const WaveTable t = WaveTable::Harmonics(1, [](int) { return 1.0; });
    return t;
}
// Soft, string-like: a saw whose upper harmonics are rolled off.
const WaveTable& PadTable() {
    // Each harmonic is 1/k, as in a saw, further scaled by 0.8^(k-1). This makes the tenth
    // harmonic about 0.013 instead of 0.1.
    static const WaveTable t = WaveTable::Harmonics(10, [](int k) { return std::pow(0.8, k - 1) / k; });
    return t;
}
// Brassy: stronger low harmonics, odd ones a little louder.
const WaveTable& HornTable() {
    static const WaveTable t =
        WaveTable::Harmonics(7, [](int k) { return (k % 2 ? 1.0 : 0.7) / std::pow(k, 1.3); });
    return t;
}

double Frequency(double midi) {
    // Equal temperament with MIDI 69 at 440 Hz: 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Deterministic noise in -1 .. 1.
class Noise {
public:
    // The seed is scrambled by a multiply, and the + 1 keeps seed 0 from starting at state 0.
    explicit Noise(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // This is a linear congruential step. The top 24 bits, divided by 2^23, give 0 up to just
        // under 2, which is then shifted down by 1.
        return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

// ---- the loop buffer ----

// A buffer whose writes past the end wrap to the start: a note that rings
// over the loop point continues at the beginning, as it would when the track
// plays again.
class Loop {
public:
    explicit Loop(size_t length) : m_data(length, 0.0f) {}
    // Writes accumulate, so overlapping notes mix by addition; pos can be any value and is reduced
    // modulo the length.
    void Add(size_t pos, float v) { m_data[pos % m_data.size()] += v; }
    size_t Size() const { return m_data.size(); }
    std::vector<float>& Data() { return m_data; }

private:
    std::vector<float> m_data;
};

// Attack, then hold at 1 until the release starts, then an exponential-like
// fall to exactly 0 (so no note ever stops on a step).
float Envelope(double t, double attack, double hold, double release) {
    // The attack uses a smoothstep curve, so the gain starts and ends with zero slope. attack must
    // be above 0, or the division fails.
    if (t < attack) {
        const double x = t / attack;
        return static_cast<float>(x * x * (3 - 2 * x));
    }
    // hold is the absolute time at which the release starts, not a duration after the attack.
    // Callers pass the note length, or 0 for a percussive decay.
    if (t < hold) {
        return 1.0f;
    }
    const double r = (t - hold) / release;
    if (r >= 1) {
        return 0.0f;
    }
    // The release is a cube fall: halfway through it, the gain is 0.125.
    return static_cast<float>((1 - r) * (1 - r) * (1 - r));
}

// ---- instruments ----

struct Note {
    double start; // seconds
    double length;
    double midi;
    float velocity;
};

void Pad(Loop& out, const Note& n, double attack, double release) {
    const double f = Frequency(n.midi);
    const size_t s0 = static_cast<size_t>(n.start * kRate);
    // The note runs on past its length by the release time, so the tail is written too.
    const size_t count = static_cast<size_t>((n.length + release) * kRate);
    const WaveTable& w = PadTable();
    // Three voices a few cents apart give the chorus of a string section.
    const double detune[3] = {1.0, 1.0035, 0.9966};
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float env = Envelope(t, attack, n.length, release);
        const float v =
            w.At(f * detune[0] * t) + w.At(f * detune[1] * t + 0.31) + w.At(f * detune[2] * t + 0.67);
        out.Add(s0 + i, v * env * n.velocity * 0.05f);
    }
}

// A plucked string: upper partials die away faster than the fundamental.
void Pluck(Loop& out, const Note& n, double decay) {
    const double f = Frequency(n.midi);
    const double length = decay * 4.0;
    const size_t s0 = static_cast<size_t>(n.start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    const WaveTable& sine = SineTable();
    // Limits the partials so that k * f stays below about 9000 Hz. For example, at 2000 Hz only 4
    // partials are used.
    const int partials = std::min(6, static_cast<int>(9000.0 / f));
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        float v = 0;
        for (int k = 1; k <= partials; ++k) {
            // Partial k decays with rate (0.6 + 0.7k) / decay and is scaled by 1/k, so the
            // fundamental outlasts the upper partials.
            v += sine.At(f * k * t) * static_cast<float>(std::exp(-t * (1.0 / decay) * (0.6 + 0.7 * k)) / k);
        }
        // The length is four decay constants. The last 30% fades to zero, so the loop never gets a
        // step where the exponential is cut off.
        const float env = Envelope(t, 0.004, length * 0.7, length * 0.3);
        out.Add(s0 + i, v * env * n.velocity * 0.12f);
    }
}

void Bass(Loop& out, const Note& n) {
    const double f = Frequency(n.midi);
    const size_t s0 = static_cast<size_t>(n.start * kRate);
    const double release = 0.07;
    const size_t count = static_cast<size_t>((n.length + release) * kRate);
    const WaveTable& sine = SineTable();
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The body adds a quarter more level at the onset, falling away over about 0.12 s.
        const float body = 0.75f + 0.25f * static_cast<float>(std::exp(-t / 0.12));
        const float env = Envelope(t, 0.006, n.length, release) * body;
        const float v = sine.At(f * t) + 0.35f * sine.At(2 * f * t) + 0.12f * sine.At(3 * f * t);
        out.Add(s0 + i, v * env * n.velocity * 0.18f);
    }
}

// A soft bell: frequency modulation at a whole ratio, the brightness fading
// faster than the tone.
void Bell(Loop& out, const Note& n, double decay) {
    const double f = Frequency(n.midi);
    const double length = decay * 4.5;
    const size_t s0 = static_cast<size_t>(n.start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    const WaveTable& sine = SineTable();
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double index = 1.6 * std::exp(-t / (decay * 0.35));
        // A sine at twice the carrier frequency shifts the carrier's phase, which is counted in
        // cycles, hence the division by 2 pi. The index falls from 1.6, so the tone grows purer as
        // it rings.
        const double mod = index * sine.At(2.0 * f * t) / kTwoPi;
        // With hold 0, the release starts right after the 3 ms attack and runs over the whole
        // length, multiplied by the exponential decay.
        const float env = Envelope(t, 0.003, 0, length) * static_cast<float>(std::exp(-t / decay));
        out.Add(s0 + i, sine.At(f * t + mod) * env * n.velocity * 0.16f);
    }
}

// A held lead voice with a late vibrato.
void Horn(Loop& out, const Note& n, double attack) {
    const double f = Frequency(n.midi);
    const double release = 0.18;
    const size_t s0 = static_cast<size_t>(n.start * kRate);
    const size_t count = static_cast<size_t>((n.length + release) * kRate);
    const WaveTable& w = HornTable();
    const WaveTable& sine = SineTable();
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The vibrato is absent for the first 0.25 s, then grows linearly to 0.4% of the frequency
        // by 0.65 s.
        const double depth = 0.004 * std::clamp((t - 0.25) / 0.4, 0.0, 1.0);
        // The phase is accumulated rather than computed as f * t, so the changing frequency bends
        // the pitch smoothly and does not jump.
        phase += f * (1 + depth * sine.At(5.2 * t)) / kRate;
        const float env = Envelope(t, attack, n.length, release);
        out.Add(s0 + i, w.At(phase) * env * n.velocity * 0.16f);
    }
}

void Kick(Loop& out, double start, float velocity) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(0.32 * kRate);
    double phase = 0;
    const WaveTable& sine = SineTable();
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch starts near 136 Hz and sweeps down towards 46 Hz, with a 35 ms time constant.
        phase += (46 + 90 * std::exp(-t / 0.035)) / kRate;
        const float env = Envelope(t, 0.002, 0, 0.32) * static_cast<float>(std::exp(-t / 0.11));
        out.Add(s0 + i, sine.At(phase) * env * velocity * 0.55f);
    }
}

void Snare(Loop& out, double start, float velocity, uint32_t seed) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(0.22 * kRate);
    Noise noise(seed);
    const WaveTable& sine = SineTable();
    float low = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float n = noise.Next();
        // A one-pole low-pass with coefficient 0.35 on the noise.
        low += (n - low) * 0.35f; // keep the hiss from getting harsh
        const float env = Envelope(t, 0.001, 0, 0.22);
        const float v = low * static_cast<float>(std::exp(-t / 0.06)) * 0.9f +
                        sine.At(185 * t) * static_cast<float>(std::exp(-t / 0.03)) * 0.5f;
        out.Add(s0 + i, v * env * velocity * 0.32f);
    }
}

void HiHat(Loop& out, double start, float velocity, double decay, uint32_t seed) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    // Rendered for five decay constants, long enough for the exponential to fall below 1%.
    const size_t count = static_cast<size_t>(decay * 5 * kRate);
    Noise noise(seed);
    float prev = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float n = noise.Next();
        const float high = n - prev; // a first difference: only the top of the noise
        prev = n;
        const float env = Envelope(t, 0.001, 0, decay * 5) * static_cast<float>(std::exp(-t / decay));
        out.Add(s0 + i, high * env * velocity * 0.07f);
    }
}

void Tom(Loop& out, double start, double midi, float velocity) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(0.9 * kRate);
    const double f = Frequency(midi);
    double phase = 0;
    const WaveTable& sine = SineTable();
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch starts 50% high and settles to the given note within about 0.1 s. The 1.5
        // partial follows the same bend.
        phase += f * (1 + 0.5 * std::exp(-t / 0.04)) / kRate;
        const float env = Envelope(t, 0.003, 0, 0.9) * static_cast<float>(std::exp(-t / 0.28));
        out.Add(s0 + i, (sine.At(phase) + 0.3f * sine.At(phase * 1.5)) * env * velocity * 0.35f);
    }
}

// ---- reverb ----

// A small room (four damped combs into two all-passes), run over the loop
// twice so that the echo state at the end of the first pass carries into the
// second: the output is the steady state of a loop that plays forever.
std::vector<float> Reverb(const std::vector<float>& dry) {
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float filter = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    // Sets the four comb delay lengths in samples; each pair of braces builds one Comb with that
    // line and pos and filter at 0.
    Comb combs[4] = {{std::vector<float>(1116 / 2 + 7)},
                     {std::vector<float>(1188 / 2 + 13)},
                     {std::vector<float>(1277 / 2 + 3)},
                     {std::vector<float>(1356 / 2 + 11)}};
    AllPass passes[2] = {{std::vector<float>(556 / 2)}, {std::vector<float>(441 / 2)}};
    const float feedback = 0.8f, damp = 0.35f;
    // Both passes write the whole of wet, so only the second pass, which runs from the echo state
    // the first pass left behind, is returned.
    std::vector<float> wet(dry.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            const float in = dry[i] * 0.25f;
            float sum = 0;
            for (Comb& c : combs) {
                const float y = c.line[c.pos];
                // A one-pole low-pass inside the feedback path, so high frequencies die away
                // faster on each round trip.
                c.filter = y * (1 - damp) + c.filter * damp;
                c.line[c.pos] = in + c.filter * feedback;
                c.pos = (c.pos + 1) % c.line.size();
                sum += y;
            }
            for (AllPass& a : passes) {
                const float b = a.line[a.pos];
                a.line[a.pos] = sum + b * 0.5f;
                a.pos = (a.pos + 1) % a.line.size();
                // All-pass step: the output is the delayed value minus the input, and the line
                // stores the input plus half the delayed value.
                sum = b - sum;
            }
            wet[i] = sum;
        }
    }
    return wet;
}

// Mixes in the reverb, brings every track to the same loudness and rounds
// off the peaks.
std::vector<float> Master(Loop& loop, float wetLevel) {
    std::vector<float>& dry = loop.Data();
    const std::vector<float> wet = Reverb(dry);
    std::vector<float> out(dry.size());
    double energy = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
        out[i] = dry[i] + wet[i] * wetLevel;
        energy += static_cast<double>(out[i]) * out[i];
    }
    // The max guards an empty loop from dividing by zero.
    const double rms = std::sqrt(energy / static_cast<double>(std::max<size_t>(1, out.size())));
    // Scales every track to an RMS of 0.15; a silent track keeps gain 1.
    const float gain = rms > 0 ? static_cast<float>(0.15 / rms) : 1.0f;
    for (float& v : out) {
        // tanh rounds off the peaks, and the 0.93 keeps every sample within plus or minus 0.93.
        v = std::tanh(v * gain * 1.1f) * 0.93f;
    }
    return out;
}

// ---- scores ----

// A note name such as C4, F#5 or Bb3 as a MIDI number.
int Midi(std::string_view name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // For example, "C4": the C entry is 0 and the octave is 4, so (4 + 1) * 12 + 0 = 60. "Bb3"
    // gives 11 - 1 + 48 = 58.
    int n = kSemitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        --n;
        ++i;
    }
    // Only a single octave digit is read, so octaves 0 to 9 are supported.
    const int octave = name[i] - '0';
    return (octave + 1) * 12 + n;
}

struct Melody {
    struct Step {
        int midi; // -1 for a rest
        double beats;
    };
    std::vector<Step> steps;
};

// "D5:2 F5 r:0.5 A5:1.5": note names (or r for a rest) with lengths in beats
// (1 when left out).
Melody ParseMelody(std::string_view text) {
    Melody m;
    size_t i = 0;
    while (i < text.size()) {
        // Bar lines are only separators. Notes are placed purely by their beat lengths, so a bar's
        // lengths must add up to the bar themselves.
        while (i < text.size() && (text[i] == ' ' || text[i] == '|')) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        size_t end = text.find_first_of(" |", i);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view token = text.substr(i, end - i);
        const size_t colon = token.find(':');
        const std::string_view note = token.substr(0, colon);
        const double beats =
            colon == std::string_view::npos ? 1.0 : std::stod(std::string(token.substr(colon + 1)));
        m.steps.push_back({note == "r" ? -1 : Midi(note), beats});
        i = end;
    }
    return m;
}

struct Chord {
    int root; // pitch class 0..11
    bool minor;
};

// The chord's three tones, each placed in [low, low + 12): neighbouring
// chords then move by small steps instead of jumping.
std::array<int, 3> Voicing(const Chord& c, int low) {
    std::array<int, 3> notes{};
    const int tones[3] = {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
    for (int k = 0; k < 3; ++k) {
        // The pitch class is folded into [low, low + 12). For example, Dm (tones 2, 5, 9) with low
        // 57 gives 62, 65 and 57, which sort to {57, 62, 65}.
        int n = low + (((tones[k] - low) % 12) + 12) % 12;
        notes[static_cast<size_t>(k)] = n;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

Chord ChordOf(std::string_view name) {
    // Appends an octave digit so Midi can parse the root, then reduces it to a pitch class. For
    // example, "Bb" becomes Bb4, which is 70, and 70 % 12 is 10. A trailing m marks a minor chord.
    int root = Midi(std::string(name.substr(0, name.size() - (name.back() == 'm' ? 1 : 0))) + "4") % 12;
    return {root, name.back() == 'm'};
}

class Score {
public:
    Score(double bpm, int beatsPerBar, int bars)
        : m_beat(60.0 / bpm), m_beatsPerBar(beatsPerBar), m_bars(bars),
          m_loop(static_cast<size_t>(std::llround(bars * beatsPerBar * 60.0 / bpm * kRate))) {}

    double Beat() const { return m_beat; }
    double Bar() const { return m_beat * m_beatsPerBar; }
    int Bars() const { return m_bars; }
    int BeatsPerBar() const { return m_beatsPerBar; }
    Loop& Out() { return m_loop; }

    // Plays a melody from a bar with one of the note-playing functions.
    template <typename Play>
    void PlayMelody(const Melody& m, int bar, Play play) {
        // at advances by each step's length whether it is a note or a rest; rests play nothing.
        double at = bar * Bar();
        for (const auto& s : m.steps) {
            if (s.midi >= 0) {
                play(Note{at, s.beats * m_beat, static_cast<double>(s.midi), 1.0f});
            }
            at += s.beats * m_beat;
        }
    }

private:
    double m_beat;
    int m_beatsPerBar;
    int m_bars;
    Loop m_loop;
};

// Chords lasting `barsEach` bars, repeated over the whole track.
std::vector<Chord> Progression(std::initializer_list<std::string_view> names) {
    std::vector<Chord> chords;
    for (auto n : names) {
        chords.push_back(ChordOf(n));
    }
    return chords;
}

std::vector<float> Prelude() {
    Score s(64, 4, 16);
    const auto chords = Progression({"Dm", "Bb", "F", "C", "Dm", "Gm", "Bb", "A"});
    for (int bar = 0; bar < s.Bars(); ++bar) {
        // Each chord lasts two bars. The progression of 8 chords covers all 16 bars once.
        const Chord& ch = chords[static_cast<size_t>(bar / 2) % chords.size()];
        const double t0 = bar * s.Bar();
        if (bar % 2 == 0) {
            for (int n : Voicing(ch, 57)) {
                // Pads start only on even bars and last two bars, less 0.2 s, so the 1.6 s release
                // overlaps the next chord.
                Pad(s.Out(), {t0, 2 * s.Bar() - 0.2, static_cast<double>(n), 0.9f}, 0.9, 1.6);
            }
            // Shifts the root so that D maps to 38 (D2). For example, Bb (pitch class 10) gives 38
            // + 8 = 46.
            const int root = 38 + (ch.root + 12 - 2) % 12; // D2 .. C#3
            Bass(s.Out(), {t0, 2 * s.Bar() - 0.15, static_cast<double>(root), 0.7f});
        }
        // Arpeggio in eighths, up and back down through two octaves.
        const auto v = Voicing(ch, 62);
        const int arp[8] = {v[0], v[1], v[2], v[0] + 12, v[1] + 12, v[0] + 12, v[2], v[1]};
        for (int i = 0; i < 8; ++i) {
            const float accent = i == 0 ? 0.75f : 0.5f;
            // Plucks ignore the length field; their duration comes from the decay argument alone.
            Pluck(s.Out(), {t0 + i * s.Beat() / 2, 0, static_cast<double>(arp[i]), accent}, 0.32);
        }
    }
    const Melody tune = ParseMelody("A4:2 D5:2 | F5:3 E5 | D5:2 F5:2 | Bb4:4 | C5:2 A4:2 | F4:2 A4 C5 | "
                                    "E5:3 D5 | C5:2 G4:2 | A4:2 D5:2 | F5:2 A5:2 | G5:3 F5 | D5:4 | "
                                    "F5:2 D5:2 | Bb4:2 D5:2 | C#5:2 E5:2 | A4:4");
    s.PlayMelody(tune, 0, [&](Note n) {
        n.velocity = 0.85f;
        Bell(s.Out(), n, 0.9);
    });
    return Master(s.Out(), 0.45f);
}

std::vector<float> Towers() {
    Score s(96, 4, 24);
    const auto chords = Progression({"Em", "C", "Am", "B"});
    for (int bar = 0; bar < s.Bars(); ++bar) {
        const Chord& ch = chords[static_cast<size_t>(bar / 2) % chords.size()];
        const double t0 = bar * s.Bar();
        if (bar % 2 == 0) {
            for (int n : Voicing(ch, 52)) {
                Pad(s.Out(), {t0, 2 * s.Bar() - 0.2, static_cast<double>(n), 0.8f}, 0.6, 1.2);
            }
        }
        // A low, restless bass in eighths: root, root, octave, root ...
        const int root = 28 + (ch.root + 12 - 4) % 12; // E1 .. D#2
        const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 0};
        for (int i = 0; i < 8; ++i) {
            Bass(s.Out(), {t0 + i * s.Beat() / 2, s.Beat() / 2 * 0.8,
                           static_cast<double>(root + 12 + pattern[i]), i % 2 ? 0.55f : 0.8f});
        }
        Kick(s.Out(), t0, 0.8f);
        Kick(s.Out(), t0 + 2 * s.Beat(), 0.6f);
        if (bar % 4 == 3) {
            Kick(s.Out(), t0 + 3.5 * s.Beat(), 0.5f);
        }
        Snare(s.Out(), t0 + s.Beat(), 0.35f, static_cast<uint32_t>(bar * 8 + 1));
        Snare(s.Out(), t0 + 3 * s.Beat(), 0.45f, static_cast<uint32_t>(bar * 8 + 3));
        for (int i = 0; i < 8; ++i) {
            // The hi-hat seeds differ for every bar and eighth, so no two hits have the same
            // noise.
            HiHat(s.Out(), t0 + i * s.Beat() / 2, i % 2 ? 0.35f : 0.55f, 0.02,
                  static_cast<uint32_t>(bar * 16 + i));
        }
    }
    const Melody tune = ParseMelody("E5:3 G5 | F#5:2 E5:2 | G5:3 A5 | G5:2 E5:2 | C6:2 B5 A5 | E5:4 | "
                                    "D#5:2 F#5:2 | B4:4");
    // The tune is played an octave down, on bells from bar 8 and on horn from bar 16, each lasting
    // 8 bars.
    s.PlayMelody(tune, 8, [&](Note n) {
        n.midi -= 12;
        n.velocity = 0.8f;
        Bell(s.Out(), n, 0.8);
    });
    s.PlayMelody(tune, 16, [&](Note n) {
        n.midi -= 12;
        n.velocity = 0.75f;
        Horn(s.Out(), n, 0.08);
    });
    return Master(s.Out(), 0.35f);
}

std::vector<float> Ready() {
    Score s(128, 4, 32);
    const auto chords = Progression({"Gm", "Eb", "Bb", "F"});
    for (int bar = 0; bar < s.Bars(); ++bar) {
        // One chord per bar here, unlike the other tracks, so the four chords cycle 8 times over
        // 32 bars.
        const Chord& ch = chords[static_cast<size_t>(bar) % chords.size()];
        const double t0 = bar * s.Bar();
        // Bars 16 to 23 are a breakdown: louder pads, a kick only on the first beat and softer
        // snares.
        const bool breakdown = bar >= 16 && bar < 24;
        for (int n : Voicing(ch, 55)) {
            Pad(s.Out(), {t0, s.Bar() - 0.05, static_cast<double>(n), breakdown ? 0.9f : 0.6f}, 0.05, 0.3);
        }
        const int root = 31 + (ch.root + 12 - 7) % 12; // G1 .. F#2
        for (int i = 0; i < 8; ++i) {
            const int step = (i % 4 == 2) ? 12 : 0;
            Bass(s.Out(), {t0 + i * s.Beat() / 2, s.Beat() / 2 * 0.7, static_cast<double>(root + 12 + step),
                           i % 2 ? 0.6f : 0.85f});
        }
        const auto v = Voicing(ch, 67);
        const int arp[4] = {v[0], v[1], v[2], v[1]};
        for (int i = 0; i < 16; ++i) {
            Pluck(s.Out(),
                  {t0 + i * s.Beat() / 4, 0, static_cast<double>(arp[i % 4] + (i >= 8 ? 12 : 0)),
                   i % 4 == 0 ? 0.55f : 0.35f},
                  0.12);
        }
        for (int beat = 0; beat < 4; ++beat) {
            if (!breakdown || beat == 0) {
                Kick(s.Out(), t0 + beat * s.Beat(), 0.9f);
            }
            if (beat % 2 == 1) {
                Snare(s.Out(), t0 + beat * s.Beat(), breakdown ? 0.5f : 0.8f,
                      static_cast<uint32_t>(bar * 4 + beat));
            }
        }
        for (int i = 0; i < 16; ++i) {
            // The third sixteenth of each beat is an open hat, with a 0.06 s decay instead of
            // 0.015 s.
            const bool open = i % 4 == 2;
            HiHat(s.Out(), t0 + i * s.Beat() / 4, open ? 0.6f : (i % 2 ? 0.3f : 0.45f), open ? 0.06 : 0.015,
                  static_cast<uint32_t>(bar * 32 + i + 7));
        }
        // Every eighth bar ends with two toms on beats 3 and 3.5.
        if (bar % 8 == 7) {
            // A fill into the next phrase.
            Tom(s.Out(), t0 + 3 * s.Beat(), 50, 0.6f);
            Tom(s.Out(), t0 + 3.5 * s.Beat(), 45, 0.7f);
        }
    }
    const Melody lead =
        ParseMelody("G5 r:0.5 G5:0.5 Bb5 D6 | C6:1.5 Bb5:0.5 G5:2 | F5 r:0.5 F5:0.5 Bb5 D6 | "
                    "C6:3 r | D6 Bb5 G5 Bb5 | Eb6:1.5 D6:0.5 C6 Bb5 | A5 Bb5 C6 D6 | C6:2 A5:2");
    const auto horn = [&](Note n) {
        n.midi -= 12;
        n.velocity = 0.8f;
        Horn(s.Out(), n, 0.025);
    };
    // The horn lead plays over bars 8 to 15 and again over 24 to 31, and the bell counter-melody
    // fills the breakdown between them.
    s.PlayMelody(lead, 8, horn);
    s.PlayMelody(lead, 24, horn);
    const Melody counter = ParseMelody("D5:2 Bb4:2 | G5:2 Eb5:2 | F5:2 D5:2 | C5:2 A4:2 | "
                                       "D5:2 Bb4:2 | G5:2 Eb5:2 | F5:2 D5:2 | C5:2 A4:2");
    s.PlayMelody(counter, 16, [&](Note n) {
        n.velocity = 0.9f;
        Bell(s.Out(), n, 0.6);
    });
    return Master(s.Out(), 0.25f);
}

std::vector<float> TidalOath() {
    // Three beats to the bar, so each bar holds 6 eighths and the wave pattern below has 6 steps.
    Score s(96, 3, 32);
    const auto chords = Progression({"D", "A", "Bm", "F#m", "G", "D", "G", "A"});
    for (int bar = 0; bar < s.Bars(); ++bar) {
        const Chord& ch = chords[static_cast<size_t>(bar / 2) % chords.size()];
        const double t0 = bar * s.Bar();
        if (bar % 2 == 0) {
            // Pads that swell in and ebb away with every chord, like a tide.
            for (int n : Voicing(ch, 54)) {
                // At 96 bpm a bar lasts 1.875 s. The attack takes one bar, the release starts at
                // 1.1 bars, and it takes 1.4 s more.
                Pad(s.Out(), {t0, 2 * s.Bar() * 0.55, static_cast<double>(n), 0.95f}, 2 * s.Bar() * 0.5, 1.4);
            }
            const int root = 38 + (ch.root + 12 - 2) % 12; // D2 .. C#3
            Bass(s.Out(), {t0, 2 * s.Bar() - 0.1, static_cast<double>(root), 0.75f});
            Tom(s.Out(), t0, 38 + (ch.root + 12 - 2) % 12, 0.7f);
        }
        // Waves of eighths: up over the bar and back.
        const auto v = Voicing(ch, 62);
        const int wave[6] = {v[0], v[1], v[2], v[0] + 12, v[2], v[1]};
        for (int i = 0; i < 6; ++i) {
            Pluck(s.Out(), {t0 + i * s.Beat() / 2, 0, static_cast<double>(wave[i]), i == 0 ? 0.6f : 0.4f},
                  0.28);
        }
        // From bar 16 on, each bar adds two soft toms on beats 2 and 2.5.
        if (bar >= 16) {
            Tom(s.Out(), t0 + 2 * s.Beat(), 45, 0.35f);
            Tom(s.Out(), t0 + 2.5 * s.Beat(), 45, 0.25f);
        }
    }
    const Melody theme =
        ParseMelody("F#5:2 A5 | D6:3 | C#6:2 B5 | A5:3 | B5:2 D6 | F#5:3 | A5:2 C#6 | F#5:3 | "
                    "G5:2 B5 | D6:2 B5 | A5:2 F#5 | D5:3 | B5:2 D6 | G6:2 F#6 | E6:2 C#6 | A5:3");
    s.PlayMelody(theme, 8, [&](Note n) {
        n.midi -= 12;
        n.velocity = 0.6f;
        Bell(s.Out(), n, 0.7);
    });
    s.PlayMelody(theme, 16, [&](Note n) {
        n.midi -= 12;
        n.velocity = 0.85f;
        Horn(s.Out(), n, 0.12);
    });
    return Master(s.Out(), 0.4f);
}

// ---- effects ----

std::vector<float> Effect(double seconds, const std::function<float(double t, Noise&)>& f, uint32_t seed) {
    const size_t count = static_cast<size_t>(seconds * kRate);
    std::vector<float> out(count);
    Noise noise(seed);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Every effect fades in over a third of a millisecond and out over its
        // last three, so none starts or stops on a step.
        const double fade = std::min({1.0, t / 0.0003, (seconds - t) / 0.003});
        out[i] = static_cast<float>(f(t, noise) * fade);
    }
    return out;
}

} // namespace

std::vector<Sound> MakeEffects() {
    // The lambdas below capture this reference; it stays valid because the table is a
    // function-local static.
    const WaveTable& sine = SineTable();
    std::vector<Sound> out;
    // A typed key: a tiny, dry tick.
    out.push_back({"click.wav", Effect(
                                    0.03,
                                    [&](double t, Noise& n) {
                                        return 0.28f * n.Next() * static_cast<float>(std::exp(-t / 0.0025)) +
                                               0.22f * sine.At(2900 * t) *
                                                   static_cast<float>(std::exp(-t / 0.004));
                                    },
                                    1)});
    // Player information: two rising notes.
    out.push_back({"click2.wav", Effect(
                                     0.17,
                                     [&](double t, Noise&) {
                                         // The second note starts at 65 ms. Its envelope restarts
                                         // from local time, but its phase still uses the absolute
                                         // time t.
                                         const double f = t < 0.065 ? 1046.5 : 1568.0;
                                         const double local = t < 0.065 ? t : t - 0.065;
                                         const double env =
                                             std::min(1.0, local / 0.003) * std::exp(-local / 0.035);
                                         return static_cast<float>(
                                             0.32 * env * (sine.At(f * t) + 0.2 * sine.At(3 * f * t)));
                                     },
                                     2)});
    // Clan information: three notes of a chord, a little bell-like.
    out.push_back({"click3.wav",
                   Effect(
                       0.24,
                       [&](double t, Noise&) {
                           const double notes[3] = {784.0, 987.8, 1318.5};
                           double v = 0;
                           for (int k = 0; k < 3; ++k) {
                               // Each chord tone starts 50 ms after the one before and stays
                               // silent until then.
                               const double local = t - k * 0.05;
                               if (local >= 0) {
                                   const double env = std::min(1.0, local / 0.003) * std::exp(-local / 0.06);
                                   v += env * sine.At(notes[k] * local + 0.4 * sine.At(2 * notes[k] * local));
                               }
                           }
                           return static_cast<float>(0.26 * v);
                       },
                       3)});
    // Button press: a short low thump with a click on top.
    out.push_back({"butdn.wav", Effect(
                                    0.07,
                                    [&](double t, Noise& n) {
                                        // The pitch drops from 185 Hz towards 95 Hz over about 12
                                        // ms, which gives the thump.
                                        const double f = 95 + 90 * std::exp(-t / 0.012);
                                        return static_cast<float>(0.5 * sine.At(f * t) * std::exp(-t / 0.02) +
                                                                  0.25 * n.Next() * std::exp(-t / 0.003));
                                    },
                                    4)});
    // Button release: lighter and higher.
    out.push_back({"butup.wav", Effect(
                                    0.05,
                                    [&](double t, Noise& n) {
                                        // The same shape as the press sound, but sweeping from 780
                                        // Hz towards 520 Hz and decaying faster.
                                        const double f = 520 + 260 * std::exp(-t / 0.008);
                                        return static_cast<float>(0.3 * sine.At(f * t) *
                                                                      std::exp(-t / 0.012) +
                                                                  0.15 * n.Next() * std::exp(-t / 0.002));
                                    },
                                    5)});
    return out;
}

std::vector<Sound> MakeMusic() {
    std::vector<Sound> out;
    out.push_back({"track00.wav", Prelude()});
    out.push_back({"track01.wav", Towers()});
    out.push_back({"track02.wav", Ready()});
    out.push_back({"track03.wav", TidalOath()});
    return out;
}

} // namespace vt2::assets
