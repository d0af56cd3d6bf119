// Additive and filtered-noise synthesis of every instrument the game's sounds use.
#include "Instruments.h"

#include "Filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double k_TwoPi = 2.0 * std::numbers::pi;
// Instruments compute t as i * k_Dt rather than by repeated addition, so rounding error does not
// build up over a long note.
constexpr double k_Dt = 1.0 / Buffer::k_Rate;
// Partials above this are left out: no aliasing, and nothing a phone speaker would play anyway.
constexpr double k_TopHz = 16000.0;

// Rounds to the nearest frame, so 0.5 s gives 22050. A negative start gives a negative frame,
// which Buffer::Add drops, or wraps in a looping buffer.
std::int64_t FrameAt(double seconds) {
    return std::llround(seconds * Buffer::k_Rate);
}
// Never less than one, because AddWhoosh and AddNoiseHit divide by the count to get their
// progress.
std::int64_t FrameCount(double seconds) {
    return std::max<std::int64_t>(1, std::llround(seconds * Buffer::k_Rate));
}

// Linear rise over `attack`, flat, then a raised-cosine fall over the last `release` seconds of `length`.
double Gate(double t, double attack, double length, double release) {
    // A zero attack skips the division and starts at full level.
    double g = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    const double untilEnd = length - t;
    // The factor is 1 when `untilEnd` equals `release`, 0.5 halfway through and 0 at the end, so
    // it joins the flat part without a step. The max matters past the end: cosine is even, so a
    // negative `untilEnd` would make the level rise again. In a note too short for both ramps they
    // overlap and multiply.
    if (untilEnd < release) g *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(0.0, untilEnd) / release);
    return g;
}

}  // namespace

// Note 69 is 440 Hz and every 12 steps double or halve it, so 57 gives 220 Hz. Fractional notes
// work, which AddBuzz relies on for its slides.
double NoteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// A sine whose pitch slides from `fromHz` to `toHz` over `glide` seconds and then holds while the
// level decays. The sound runs for eight decay times, where the exponential is down to about
// 0.0003.
void AddBubble(Buffer& out, double start, double fromHz, double toHz, double glide, double decay,
               float gain) {
    const double length = decay * 8.0;
    const std::int64_t first = FrameAt(start);
    double phase = 0.0;
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // Interpolates by ratio, so the slide covers equal musical intervals in equal times: 400
        // to 1600 Hz passes 800 Hz halfway. Both frequencies must be above zero.
        const double hz = fromHz * std::pow(toHz / fromHz, std::min(1.0, t / glide));
        // The phase is summed frame by frame because the pitch moves. Computing sin(k_TwoPi * hz *
        // t) instead would make the heard pitch differ from `hz` during the slide.
        phase += k_TwoPi * hz * k_Dt;
        const double level = Gate(t, 0.0015, length, length * 0.3) * std::exp(-t / decay);
        out.Add(first + i, static_cast<float>(gain * level * std::sin(phase)));
    }
}

void AddWhoosh(Buffer& out, Noise& noise, double start, double seconds, double lowHz, double highHz,
               double endHz, float gain) {
    // Each band needs its own Filter, since the integrator state carries over from sample to
    // sample and belongs to one signal.
    Filter body;
    Filter air;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(seconds); i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        // The rush peaks a little before the middle, like something passing close by.
        const double rise = 0.45;
        // Both branches give `highHz` at u = 0.45, so the sweep turns round without a jump.
        const double hz = u < rise ? lowHz * std::pow(highHz / lowHz, u / rise)
                                   : highHz * std::pow(endHz / highHz, (u - rise) / (1.0 - rise));
        // The exponent 0.85 moves the loudest point to about u = 0.44, next to the top of the
        // sweep. The curve starts at zero and falls back towards it, so no Gate is needed.
        const double swell = std::pow(std::sin(std::numbers::pi * std::pow(u, 0.85)), 2.0);
        const float x = noise.Next();
        const float core = body.Step(x, hz, 2.2, Buffer::k_Rate).Band;
        // The upper band follows the main one at 2.5 times its frequency. The cap takes hold above
        // 4800 Hz and keeps this cutoff below half the sample rate, as Filter::Step requires.
        const float hiss = air.Step(x, std::min(hz * 2.5, 12000.0), 1.2, Buffer::k_Rate).Band;
        out.Add(first + i, static_cast<float>(gain * swell * (core + 0.35f * hiss)));
    }
}

// Two short sines and a still shorter burst of filtered noise, each with its own decay, under one
// shared edge. The frequencies are fixed, so their phase comes straight from t.
void AddClick(Buffer& out, Noise& noise, double start, float gain) {
    Filter tick;
    const double length = 0.06;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        const double edge = Gate(t, 0.0004, length, 0.02);
        const double bright = 0.55 * std::exp(-t / 0.004) * std::sin(k_TwoPi * 2300.0 * t);
        const double wood = 0.5 * std::exp(-t / 0.010) * std::sin(k_TwoPi * 820.0 * t);
        const double snap =
            0.6 * std::exp(-t / 0.0015) * tick.Step(noise.Next(), 5200.0, 1.5, Buffer::k_Rate).Band;
        out.Add(first + i, static_cast<float>(gain * edge * (bright + wood + snap)));
    }
}

// `seconds` is the held part; the release is added after it, so a note sounds 0.09 s longer than
// asked and can overlap the next one.
void AddHorn(Buffer& out, double start, double midi, double seconds, float gain, float pan) {
    const double release = 0.09;
    const double length = seconds + release;
    const double hz = NoteHz(midi);
    // At 440 Hz 36 partials would fit and the cap leaves 14; at 2000 Hz 8 remain. The lower bound
    // keeps the fundamental for very high notes.
    const int partials = std::clamp(static_cast<int>(k_TopHz / hz), 1, 14);
    const std::int64_t first = FrameAt(start);
    double phase = 0.0;
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // Brass speaks slightly flat and bright, then settles; vibrato comes in once the note is held.
        const double scoop = -0.015 * std::exp(-t / 0.02);
        // Zero for the first 0.12 s, then growing to its full 0.4 percent of pitch at 0.27 s.
        const double vibrato =
            0.004 * std::min(1.0, std::max(0.0, t - 0.12) / 0.15) * std::sin(k_TwoPi * 5.5 * t);
        phase += k_TwoPi * hz * (1.0 + scoop + vibrato) * k_Dt;
        // Rises from 0.22 to 0.40, which weakens the upper partials as the note settles: the
        // second falls from about 0.40 to 0.34 of the fundamental.
        const double darkness = 0.22 + 0.18 * (1.0 - std::exp(-t / 0.08));
        double v = 0.0;
        // All partials are multiples of one phase, so they stay locked together through the scoop
        // and the vibrato.
        for (int h = 1; h <= partials; ++h) v += std::exp(-(h - 1) * darkness) / h * std::sin(h * phase);
        const double level = Gate(t, 0.025, length, release) * (0.8 + 0.2 * std::exp(-t / 0.1));
        out.Add(first + i, static_cast<float>(gain * level * v), pan);
    }
}

void AddSadReed(Buffer& out, double start, double midi, double seconds, double sagSemitones, float gain) {
    const double release = 0.12;
    const double length = seconds + release;
    const double hz = NoteHz(midi);
    const std::int64_t first = FrameAt(start);
    double phase = 0.0;
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // The pitch drops evenly in semitones until `seconds` and holds there through the release.
        // A sag of 2 ends at about 0.89 of the starting frequency.
        const double sag = std::pow(2.0, -sagSemitones * std::min(1.0, t / seconds) / 12.0);
        const double vibrato = 0.006 * std::min(1.0, t / 0.3) * std::sin(k_TwoPi * 4.5 * t);
        phase += k_TwoPi * hz * sag * (1.0 + vibrato) * k_Dt;
        // Odd partials falling fast give a hollow, muted tone.
        const double v = std::sin(phase) + 0.3 * std::sin(3.0 * phase) + 0.12 * std::sin(5.0 * phase) +
                         0.1 * std::sin(2.0 * phase);
        // A slow 2 Hz tremolo between 1.0 and 0.7, starting at its loudest.
        const double level = Gate(t, 0.04, length, release) * (0.85 + 0.15 * std::cos(k_TwoPi * 2.0 * t));
        out.Add(first + i, static_cast<float>(gain * level * v));
    }
}

void AddBell(Buffer& out, double start, double midi, float gain, float pan) {
    const double length = 0.9;
    const double hz = NoteHz(midi);
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        const double v = std::exp(-t / 0.25) * std::sin(k_TwoPi * hz * t) +
                         0.35 * std::exp(-t / 0.08) * std::sin(k_TwoPi * hz * 2.76 * t);
        // After 0.9 s the main partial is still at about 0.03, so the Gate's last 0.2 s is what
        // brings it to silence without a click.
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.001, length, 0.2) * v), pan);
    }
}

void AddPluck(Buffer& out, Noise& noise, double start, double midi, double seconds, float gain, float pan) {
    const double release = 0.03;
    const double length = seconds + release;
    const double hz = NoteHz(midi);
    // At 440 Hz the cap of 10 applies; at 2000 Hz 5 partials remain.
    const int partials = std::clamp(static_cast<int>(10000.0 / hz), 1, 10);
    Filter pick;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        double v = 0.0;
        for (int h = 1; h <= partials; ++h) {
            // Plucked a fifth of the way along: that shapes which partials sound; higher ones die sooner.
            const double shape = std::abs(std::sin(std::numbers::pi * h * 0.2)) / std::pow(h, 1.1);
            // The first partial decays at 3.9 per second and the tenth at about 30, so the tone
            // mellows as it rings. The fifth and tenth have a shape of practically zero.
            v += shape * std::exp(-t * (2.5 + 1.4 * std::pow(h, 1.3))) * std::sin(k_TwoPi * hz * h * t);
        }
        // Noise is drawn only during the first 4 ms, while the scrape fades linearly to nothing.
        const double scrape =
            t < 0.004 ? 0.15 * (1.0 - t / 0.004) * pick.Step(noise.Next(), 3000.0, 0.9, Buffer::k_Rate).Band
                      : 0.0;
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.002, length, release) * (v + scrape)), pan);
    }
}

void AddMarimba(Buffer& out, Noise& noise, double start, double midi, float gain, float pan) {
    const double hz = NoteHz(midi);
    // Higher notes ring for less time: 0.42 s at 440 Hz, about 0.34 s at 880 Hz. The other
    // partials' decays and the total length all scale with this.
    const double ring = 0.42 * std::pow(440.0 / hz, 0.3);
    const double length = ring * 5.0;
    Filter mallet;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        double v = std::exp(-t / ring) * std::sin(k_TwoPi * hz * t) +
                   0.22 * std::exp(-t / (ring * 0.22)) * std::sin(k_TwoPi * hz * 3.93 * t);
        // The top partial is left out from about 1739 Hz upwards, where it would pass k_TopHz.
        if (hz * 9.2 < k_TopHz) v += 0.06 * std::exp(-t / (ring * 0.08)) * std::sin(k_TwoPi * hz * 9.2 * t);
        if (t < 0.003)
            v += 0.2 * (1.0 - t / 0.003) * mallet.Step(noise.Next(), 1800.0, 0.8, Buffer::k_Rate).Band;
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.001, length, length * 0.3) * v), pan);
    }
}

void AddBass(Buffer& out, double start, double midi, double seconds, float gain) {
    const double release = 0.05;
    const double length = seconds + release;
    const double hz = NoteHz(midi);
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // Upper partials so small speakers, which cannot play the fundamental, still carry the line.
        const double v = std::sin(k_TwoPi * hz * t) +
                         0.35 * std::exp(-t / 0.15) * std::sin(k_TwoPi * 2.0 * hz * t) +
                         0.15 * std::exp(-t / 0.08) * std::sin(k_TwoPi * 3.0 * hz * t);
        // Settles from full level towards 0.6 and stays there, so a long note keeps its body until
        // the release.
        const double level = Gate(t, 0.006, length, release) * (0.6 + 0.4 * std::exp(-t / 0.25));
        out.Add(first + i, static_cast<float>(gain * level * v));
    }
}

void AddKick(Buffer& out, double start, float gain) {
    const double length = 0.32;
    const std::int64_t first = FrameAt(start);
    double phase = 0.0;
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // The pitch falls from 147 Hz towards 52 Hz and is near 87 Hz after 30 ms. The moving
        // pitch is why the phase is summed.
        phase += k_TwoPi * (52.0 + 95.0 * std::exp(-t / 0.03)) * k_Dt;
        const double level = Gate(t, 0.001, length, 0.1) * std::exp(-t / 0.11);
        out.Add(first + i, static_cast<float>(gain * level * std::sin(phase)));
    }
}

void AddShaker(Buffer& out, Noise& noise, double start, float gain, float pan) {
    const double length = 0.09;
    Filter grains;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // The decay waits until the 12 ms attack is complete, so the peak reaches full level.
        const double level = Gate(t, 0.012, length, 0.05) * std::exp(-std::max(0.0, t - 0.012) / 0.025);
        const float v = grains.Step(noise.Next(), 7000.0, 0.9, Buffer::k_Rate).Band;
        out.Add(first + i, static_cast<float>(gain * level * v), pan);
    }
}

void AddClave(Buffer& out, double start, float gain, float pan) {
    const double length = 0.14;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        const double v = std::exp(-t / 0.03) * std::sin(k_TwoPi * 2100.0 * t) +
                         0.3 * std::exp(-t / 0.01) * std::sin(k_TwoPi * 5200.0 * t);
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.0005, length, 0.04) * v), pan);
    }
}

void AddNoiseHit(Buffer& out, Noise& noise, double start, double seconds, double fromHz, double toHz,
                 double q, double decay, float gain) {
    Filter band;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(seconds); i < n; ++i) {
        const double t = i * k_Dt;
        // Sweeps by ratio over the whole hit, so 8000 to 2000 Hz passes 4000 Hz halfway. Both ends
        // must be above zero and below half the sample rate for the filter.
        const double hz = fromHz * std::pow(toHz / fromHz, static_cast<double>(i) / n);
        // Unlike the pitched notes, the release lies inside `seconds`, taking its last 30 percent.
        const double level = Gate(t, 0.0008, seconds, seconds * 0.3) * std::exp(-t / decay);
        const float v = band.Step(noise.Next(), hz, q, Buffer::k_Rate).Band;
        out.Add(first + i, static_cast<float>(gain * level * v));
    }
}

void AddBuzz(Buffer& out, double start, double fromMidi, double toMidi, double seconds, float gain,
             double darkness, double growl) {
    const double release = 0.05;
    const double length = seconds + release;
    const std::int64_t first = FrameAt(start);
    double phase = 0.0;
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        // Slides evenly in semitones, then holds the final note through the release.
        const double hz = NoteHz(fromMidi + (toMidi - fromMidi) * std::min(1.0, t / seconds));
        phase += k_TwoPi * hz * k_Dt;
        // Counted anew each frame because the pitch moves: a rising slide sheds partials as they
        // would pass k_TopHz, with 20 left at 800 Hz.
        const int partials = std::clamp(static_cast<int>(k_TopHz / hz), 1, 24);
        double v = 0.0;
        for (int h = 1; h <= partials; ++h) v += std::exp(-(h - 1) * darkness) / h * std::sin(h * phase);
        // Dips the level 31 times a second between 1 and 1 - growl; a growl of 0 leaves it steady.
        const double flutter = 1.0 - growl * (0.5 + 0.5 * std::sin(k_TwoPi * 31.0 * t));
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.012, length, release) * flutter * v));
    }
}

void AddClank(Buffer& out, double start, double hz, double decay, float gain) {
    // Ratios of a struck bar, nudged apart so they beat like metal rather than ring like a bell.
    constexpr std::array<double, 4> k_Ratios{1.0, 2.76, 5.40, 8.93};
    // Paired by index with k_Ratios, whose size drives the loop, so both arrays must stay the same
    // length. Each further partial also decays faster, the fourth four times as fast as the first.
    // At 2000 Hz the fourth would lie at 17860 Hz and is skipped.
    constexpr std::array<double, 4> k_Levels{1.0, 0.6, 0.35, 0.2};
    const double length = decay * 6.0;
    const std::int64_t first = FrameAt(start);
    for (std::int64_t i = 0, n = FrameCount(length); i < n; ++i) {
        const double t = i * k_Dt;
        double v = 0.0;
        for (std::size_t p = 0; p < k_Ratios.size(); ++p)
            if (hz * k_Ratios[p] < k_TopHz)
                v +=
                    k_Levels[p] * std::exp(-t * (1.0 + p) / decay) * std::sin(k_TwoPi * hz * k_Ratios[p] * t);
        out.Add(first + i, static_cast<float>(gain * Gate(t, 0.0005, length, length * 0.3) * v));
    }
}

}  // namespace soundgen
