// Composition of each clip: which instruments play what, when, and how the result is levelled.
#include "Recipes.h"

#include "Instruments.h"
#include "Noise.h"

#include <array>
#include <cmath>
#include <optional>

namespace soundgen {

namespace {

float FromDb(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// Levels in dBFS of the files. The game plays each effect at a volume its caller fixes (swoop and
// Button_Press at 1, plop1 at 0.5, victory and defeat at 0.2, the fight's and the map's events from
// 0.3 to 0.9, the player's volumes below that) and the music at 0.35, so these are set
// for what is heard: music near -20 dBFS RMS, effects peaking a few dB under full scale as far as their
// volume allows, and a fight (the music's loudest beat, the swoop and two plops on top) still peaking
// under -0.5 dBFS. The swoop and the plops are a little lower than they could be alone for that.
struct Level {
    float PeakDb;
    // When set, the clip is made dense to this RMS, its peaks held at PeakDb by the limiter: the
    // quiet-played fanfares need it to be heard over the music.
    std::optional<float> RmsDb;
};
constexpr Level k_FullVolumeEffect{-4.5f, {}};
// The swoop comes with the fight, over the music's loudest stretches and the plops of the squad.
constexpr Level k_Swoop{-5.3f, {}};
constexpr Level k_HalfVolumeEffect{-7.0f, {}};
constexpr Level k_Fanfare{-0.5f, -7.5f};
constexpr Level k_Music{-3.0f, -11.6f};

void Apply(Buffer& out, const Level& level) {
    out.RemoveMean();
    if (level.RmsDb) {
        out.LevelTo(FromDb(*level.RmsDb), FromDb(level.PeakDb));
        out.Limit(FromDb(level.PeakDb));
    }
    out.NormalizePeak(FromDb(level.PeakDb));
}

// Levels, then fades the very ends to silence so starting or cutting the clip never clicks. Effects
// ship as stereo: the mixer plays a mono clip in the centre some 4.5 dB lower.
Buffer Finish(Buffer out, double fadeIn, double fadeOut, const Level& level) {
    Apply(out, level);
    out.FadeIn(fadeIn);
    out.FadeOut(fadeOut);
    return out.Stereo();
}

Buffer MakePlop() {
    Buffer out = Buffer::OfSeconds(1, 0.22);
    AddBubble(out, 0.0, 330.0, 990.0, 0.06, 0.026, 1.0f);
    AddBubble(out, 0.045, 540.0, 1500.0, 0.04, 0.016, 0.35f);
    return Finish(std::move(out), 0.0005, 0.03, k_HalfVolumeEffect);
}

Buffer MakeSwoop() {
    Noise noise(0x5A00);
    Buffer out = Buffer::OfSeconds(1, 0.6);
    AddWhoosh(out, noise, 0.0, 0.6, 320.0, 2600.0, 700.0, 1.0f);
    return Finish(std::move(out), 0.005, 0.03, k_Swoop);
}

Buffer MakeButtonPress() {
    Noise noise(0xB077);
    Buffer out = Buffer::OfSeconds(1, 0.07);
    AddClick(out, noise, 0.0, 1.0f);
    return Finish(std::move(out), 0.0003, 0.01, k_FullVolumeEffect);
}

Buffer MakeVictory() {
    Buffer out = Buffer::OfSeconds(1, 2.0);
    struct Note {
        double Start, Midi, Seconds;
    };
    // A rising C major call that lands on a held high C over the full chord.
    constexpr std::array<Note, 6> k_Call{{
        {0.00, 67, 0.10},
        {0.11, 72, 0.10},
        {0.22, 76, 0.10},
        {0.33, 79, 0.24},
        {0.60, 76, 0.10},
        {0.72, 84, 0.95},
    }};
    for (const Note& n : k_Call) AddHorn(out, n.Start, n.Midi, n.Seconds, 1.0f);
    for (double midi : {60.0, 64.0, 67.0, 72.0}) AddHorn(out, 0.72, midi, 0.95, 0.3f);
    // A sparkle on top of the last chord.
    for (int i = 0; i < 4; ++i) AddBell(out, 0.74 + 0.06 * i, std::array{84.0, 88.0, 91.0, 96.0}[i], 0.18f);
    return Finish(std::move(out), 0.001, 0.25, k_Fanfare);
}

Buffer MakeDefeat() {
    Buffer out = Buffer::OfSeconds(1, 2.4);
    // Four notes stepping down by semitones; the last one droops as it fades.
    AddSadReed(out, 0.00, 67, 0.30, 0.0, 1.0f);
    AddSadReed(out, 0.36, 66, 0.30, 0.0, 1.0f);
    AddSadReed(out, 0.72, 65, 0.30, 0.0, 1.0f);
    AddSadReed(out, 1.08, 64, 1.05, 0.6, 1.0f);
    AddSadReed(out, 1.08, 40, 1.05, 0.6, 0.35f);
    return Finish(std::move(out), 0.001, 0.3, k_Fanfare);
}

// Twenty-four bars at 108 beats a minute, in C major, built to loop: a first tune, a second one over
// the relative minor with a lighter beat, and the first again with bells doubling it, so the piece
// comes round about once a game. A strummed string on the off-beats, a marimba tune, a walking bass, a
// shaker, a clave and a soft kick.
Buffer MakeMusic() {
    constexpr double k_Beat = 60.0 / 108.0;
    constexpr int k_SectionBars = 8;
    constexpr int k_Sections = 3;
    constexpr double k_Eighth = k_Beat / 2.0;
    Buffer out(2, static_cast<std::size_t>(k_Sections * k_SectionBars * 4 * k_Beat * Buffer::k_Rate + 0.5),
               true);
    Noise noise(0x15A1);

    struct Chord {
        std::array<double, 4> Strings;
        double Root, Fifth;
    };
    constexpr Chord k_C{{60, 64, 67, 72}, 48, 43};
    constexpr Chord k_G{{59, 62, 67, 71}, 43, 50};
    constexpr Chord k_Am{{57, 60, 64, 69}, 45, 52};
    constexpr Chord k_F{{57, 60, 65, 69}, 41, 48};
    constexpr Chord k_Dm{{57, 62, 65, 69}, 38, 45};
    constexpr Chord k_Em{{59, 64, 67, 71}, 40, 47};

    // Strum pattern in eighths: down strokes low to high, up strokes high to low on the top strings.
    struct Stroke {
        int Eighth;
        bool Down;
    };
    constexpr std::array<Stroke, 6> k_Strum{
        {{0, true}, {2, true}, {3, false}, {5, false}, {6, true}, {7, false}}};

    struct Note {
        int Eighth;
        double Midi;
    };
    using Tune = std::array<std::vector<Note>, k_SectionBars>;
    struct Section {
        std::array<Chord, k_SectionBars> Progression;
        Tune Melody;
        bool FullBeat;  // kick on the half bar and both claves; the middle section leaves them out
        bool Bells;     // the tune doubled an octave up
    };
    const Tune first{{
        {{0, 79}, {2, 76}, {3, 79}, {4, 81}, {5, 79}, {6, 76}},
        {{0, 74}, {2, 79}, {3, 76}, {4, 74}},
        {{0, 72}, {1, 76}, {2, 81}, {4, 79}, {5, 76}, {6, 72}},
        {{0, 72}, {2, 74}, {3, 72}, {4, 69}},
        {{0, 79}, {2, 76}, {3, 79}, {4, 84}, {6, 81}},
        {{0, 79}, {1, 76}, {2, 74}, {4, 79}, {6, 74}},
        {{0, 77}, {2, 76}, {3, 74}, {4, 72}, {6, 69}},
        {{0, 74}, {2, 79}, {3, 77}, {4, 74}, {6, 71}},
    }};
    const Tune second{{
        {{0, 76}, {3, 72}, {4, 69}, {6, 72}},
        {{0, 71}, {2, 67}, {4, 71}, {5, 74}},
        {{0, 72}, {2, 69}, {3, 72}, {4, 77}, {6, 76}},
        {{0, 76}, {2, 72}, {4, 67}},
        {{0, 74}, {2, 77}, {3, 76}, {4, 74}, {6, 69}},
        {{0, 72}, {2, 76}, {4, 81}, {6, 79}},
        {{0, 77}, {1, 76}, {2, 74}, {4, 72}, {6, 74}},
        {{0, 79}, {4, 74}, {6, 71}},
    }};
    const std::array<Chord, k_SectionBars> home{k_C, k_G, k_Am, k_F, k_C, k_G, k_F, k_G};
    const std::array<Section, k_Sections> sections{{
        {home, first, true, false},
        {{k_Am, k_Em, k_F, k_C, k_Dm, k_Am, k_F, k_G}, second, false, false},
        {home, first, true, true},
    }};

    for (int bar = 0; bar < k_Sections * k_SectionBars; ++bar) {
        const Section& section = sections[static_cast<std::size_t>(bar / k_SectionBars)];
        const auto inSection = static_cast<std::size_t>(bar % k_SectionBars);
        const double barStart = bar * 4 * k_Beat;
        const Chord& chord = section.Progression[inSection];

        for (std::size_t s = 0; s < k_Strum.size(); ++s) {
            const Stroke& stroke = k_Strum[s];
            const int nextEighth = s + 1 < k_Strum.size() ? k_Strum[s + 1].Eighth : 8;
            const double ring = (nextEighth - stroke.Eighth) * k_Eighth;
            const double at = barStart + stroke.Eighth * k_Eighth;
            for (int i = 0; i < 4; ++i) {
                if (!stroke.Down && i == 0) continue;
                const int string = stroke.Down ? i : 4 - i;
                const double strumDelay = (stroke.Down ? i : i - 1) * 0.009;
                AddPluck(out, noise, at + strumDelay, chord.Strings[string], ring - strumDelay,
                         stroke.Down ? 0.16f : 0.11f, -0.3f);
            }
        }

        AddBass(out, barStart, chord.Root, 1.4 * k_Beat, 0.42f);
        AddBass(out, barStart + 2 * k_Beat, chord.Fifth, 0.9 * k_Beat, 0.36f);
        AddBass(out, barStart + 3.5 * k_Beat, chord.Root, 0.45 * k_Beat, 0.3f);

        for (const Note& n : section.Melody[inSection]) {
            AddMarimba(out, noise, barStart + n.Eighth * k_Eighth, n.Midi, 0.5f, 0.25f);
            if (section.Bells) AddBell(out, barStart + n.Eighth * k_Eighth, n.Midi + 12, 0.14f, 0.35f);
        }

        for (int e = 0; e < 8; ++e)
            AddShaker(out, noise, barStart + e * k_Eighth, e % 2 ? 0.1f : 0.055f, 0.4f);
        if (section.FullBeat) AddClave(out, barStart + 1 * k_Beat, 0.16f, -0.45f);
        AddClave(out, barStart + 3 * k_Beat, 0.16f, -0.45f);
        if (inSection == k_SectionBars - 1) AddClave(out, barStart + 3.5 * k_Beat, 0.12f, -0.45f);
        AddKick(out, barStart, 0.5f);
        if (section.FullBeat) AddKick(out, barStart + 2 * k_Beat, 0.42f);
    }
    // No fades: the loop's ends are joined, and fading them would leave a dip at the seam.
    Apply(out, k_Music);
    return out;
}

// The fight's many small sounds, short so that a crowd of them stays a patter.
Buffer MakeMeleeHit() {
    Noise noise(0x4E17);
    Buffer out = Buffer::OfSeconds(1, 0.2);
    AddNoiseHit(out, noise, 0.0, 0.12, 2600.0, 900.0, 1.2, 0.02, 1.0f);
    AddClank(out, 0.0, 1150.0, 0.05, 0.35f);
    AddBubble(out, 0.0, 180.0, 70.0, 0.05, 0.03, 0.7f);
    return Finish(std::move(out), 0.0005, 0.03, k_FullVolumeEffect);
}

Buffer MakeBowShot() {
    Noise noise(0xB0A5);
    Buffer out = Buffer::OfSeconds(1, 0.3);
    AddPluck(out, noise, 0.0, 52, 0.16, 1.0f, 0.0f);
    AddWhoosh(out, noise, 0.02, 0.22, 1500.0, 5200.0, 3000.0, 0.45f);
    return Finish(std::move(out), 0.0005, 0.04, k_FullVolumeEffect);
}

Buffer MakeArrowHit() {
    Noise noise(0xA770);
    Buffer out = Buffer::OfSeconds(1, 0.2);
    AddNoiseHit(out, noise, 0.0, 0.09, 1800.0, 600.0, 2.0, 0.012, 1.0f);
    AddBubble(out, 0.0, 260.0, 120.0, 0.04, 0.025, 0.8f);
    return Finish(std::move(out), 0.0005, 0.03, k_FullVolumeEffect);
}

// The two sides fall differently: an enemy with a grunt and a puff, one of ours with a sad whistle.
Buffer MakeDeathEnemy() {
    Noise noise(0xDE4D);
    Buffer out = Buffer::OfSeconds(1, 0.6);
    AddBuzz(out, 0.0, 50, 38, 0.3, 0.8f, 0.35, 0.5);
    AddNoiseHit(out, noise, 0.05, 0.45, 900.0, 200.0, 0.7, 0.12, 0.9f);
    return Finish(std::move(out), 0.001, 0.08, k_FullVolumeEffect);
}

Buffer MakeDeathPlayer() {
    Buffer out = Buffer::OfSeconds(1, 0.7);
    AddSadReed(out, 0.0, 72, 0.12, 0.0, 1.0f);
    AddSadReed(out, 0.15, 67, 0.38, 1.5, 1.0f);
    return Finish(std::move(out), 0.001, 0.1, k_FullVolumeEffect);
}

Buffer MakeCoin() {
    Buffer out = Buffer::OfSeconds(1, 0.45);
    AddBell(out, 0.0, 83, 0.7f);
    AddBell(out, 0.07, 88, 1.0f);
    return Finish(std::move(out), 0.0005, 0.12, k_FullVolumeEffect);
}

Buffer MakeLevelUp() {
    Noise noise(0x1E7E);
    Buffer out = Buffer::OfSeconds(1, 1.0);
    int i = 0;
    for (double midi : {72.0, 76.0, 79.0, 84.0}) AddMarimba(out, noise, 0.07 * i++, midi, 0.8f, 0.0f);
    for (double midi : {88.0, 91.0, 96.0}) AddBell(out, 0.3 + 0.05 * (i++ - 4), midi, 0.35f);
    AddWhoosh(out, noise, 0.0, 0.4, 600.0, 6000.0, 4000.0, 0.25f);
    return Finish(std::move(out), 0.001, 0.25, k_FullVolumeEffect);
}

Buffer MakeChestOpen() {
    Noise noise(0xC4E5);
    Buffer out = Buffer::OfSeconds(1, 1.1);
    // The lid: a knock, a short creak, then the treasure's sparkle.
    AddClave(out, 0.0, 0.5f, 0.0f);
    AddBuzz(out, 0.04, 43, 47, 0.22, 0.35f, 0.15, 1.0);
    AddNoiseHit(out, noise, 0.04, 0.25, 500.0, 1400.0, 3.0, 0.15, 0.5f);
    int i = 0;
    for (double midi : {84.0, 88.0, 91.0, 96.0, 100.0}) AddBell(out, 0.28 + 0.06 * i++, midi, 0.45f);
    return Finish(std::move(out), 0.001, 0.3, k_FullVolumeEffect);
}

Buffer MakeReveal() {
    Noise noise(0x5EE5);
    Buffer out = Buffer::OfSeconds(1, 0.9);
    AddWhoosh(out, noise, 0.0, 0.5, 300.0, 1800.0, 900.0, 0.7f);
    for (double midi : {67.0, 72.0, 76.0}) AddMarimba(out, noise, 0.25, midi, 0.45f, 0.0f);
    return Finish(std::move(out), 0.002, 0.2, k_FullVolumeEffect);
}

Buffer MakeDropRefused() {
    Buffer out = Buffer::OfSeconds(1, 0.36);
    // "Uh-uh": two dull low notes, the second lower.
    AddBuzz(out, 0.0, 50, 50, 0.09, 1.0f, 0.6);
    AddBuzz(out, 0.14, 46, 45, 0.15, 1.0f, 0.6);
    return Finish(std::move(out), 0.001, 0.04, k_FullVolumeEffect);
}

Buffer MakeBossWake() {
    Noise noise(0xB055);
    Buffer out = Buffer::OfSeconds(1, 1.6);
    AddKick(out, 0.0, 1.0f);
    AddNoiseHit(out, noise, 0.0, 1.2, 220.0, 80.0, 0.8, 0.45, 0.7f);
    AddBuzz(out, 0.08, 31, 36, 0.9, 0.7f, 0.3, 0.8);
    AddHorn(out, 0.12, 43, 0.7, 0.35f);
    AddHorn(out, 0.12, 46, 0.7, 0.3f);
    return Finish(std::move(out), 0.001, 0.35, k_FullVolumeEffect);
}

// A piece becoming land: a soft thud with a splash of the sea it covers.
Buffer MakeLandDrop() {
    Noise noise(0x1A4D);
    Buffer out = Buffer::OfSeconds(1, 0.5);
    AddKick(out, 0.0, 0.8f);
    AddNoiseHit(out, noise, 0.01, 0.35, 1400.0, 400.0, 1.0, 0.1, 0.6f);
    AddBubble(out, 0.05, 320.0, 180.0, 0.08, 0.05, 0.5f);
    return Finish(std::move(out), 0.0005, 0.1, k_FullVolumeEffect);
}

// Five waiting troops running into one: a gathering whoosh that lands on a chord.
Buffer MakeMerge() {
    Noise noise(0x3E26);
    Buffer out = Buffer::OfSeconds(1, 0.8);
    AddWhoosh(out, noise, 0.0, 0.35, 400.0, 3000.0, 1500.0, 0.5f);
    for (double midi : {67.0, 71.0, 74.0}) AddMarimba(out, noise, 0.3, midi, 0.5f, 0.0f);
    return Finish(std::move(out), 0.002, 0.2, k_FullVolumeEffect);
}

// A troop gaining its twin: a short bright shimmer, two bells a fifth apart.
Buffer MakeClone() {
    Buffer out = Buffer::OfSeconds(1, 0.5);
    AddBell(out, 0.0, 86, 0.6f, -0.2f);
    AddBell(out, 0.05, 93, 0.5f, 0.2f);
    return Finish(std::move(out), 0.0005, 0.15, k_FullVolumeEffect);
}

}  // namespace

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> s_recipes{
        {"plop1", MakePlop},
        {"swoop", MakeSwoop},
        {"victory", MakeVictory},
        {"defeat", MakeDefeat},
        {"Button_Press", MakeButtonPress},
        {"Music", MakeMusic},
        {"Melee_Hit", MakeMeleeHit},
        {"Bow_Shot", MakeBowShot},
        {"Arrow_Hit", MakeArrowHit},
        {"Death_Enemy", MakeDeathEnemy},
        {"Death_Player", MakeDeathPlayer},
        {"Coin", MakeCoin},
        {"Level_Up", MakeLevelUp},
        {"Chest_Open", MakeChestOpen},
        {"Reveal", MakeReveal},
        {"Drop_Refused", MakeDropRefused},
        {"Boss_Wake", MakeBossWake},
        {"Land_Drop", MakeLandDrop},
        {"Merge", MakeMerge},
        {"Clone", MakeClone},
    };
    return s_recipes;
}

}  // namespace soundgen
