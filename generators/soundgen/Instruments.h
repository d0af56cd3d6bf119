// The synthesised instruments: each adds one note or hit into a buffer at a time, gain and pan.
#pragma once

#include "Buffer.h"
#include "Noise.h"

namespace soundgen {

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midi);

// A rising sine blip: a bubble bursting. Pitch glides from `fromHz` to `toHz` over `glide` seconds and
// the level decays with time constant `decay`.
void AddBubble(Buffer& out, double start, double fromHz, double toHz, double glide, double decay, float gain);

// Noise through a band-pass whose centre glides low → high → low: air rushing past.
void AddWhoosh(Buffer& out, Noise& noise, double start, double seconds, double lowHz, double highHz,
               double endHz, float gain);

// A short bright tick with a woody body: a button.
void AddClick(Buffer& out, Noise& noise, double start, float gain);

// A brass-like held note with a soft attack, vibrato once it settles and a short release.
void AddHorn(Buffer& out, double start, double midi, double seconds, float gain, float pan = 0.0f);

// A mellow, hollow held note; its pitch sags by `sagSemitones` over its length.
void AddSadReed(Buffer& out, double start, double midi, double seconds, double sagSemitones, float gain);

// A small glassy bell.
void AddBell(Buffer& out, double start, double midi, float gain, float pan = 0.0f);

// A plucked nylon string; rings for `seconds`, then is damped.
void AddPluck(Buffer& out, Noise& noise, double start, double midi, double seconds, float gain, float pan);

// A marimba bar struck once.
void AddMarimba(Buffer& out, Noise& noise, double start, double midi, float gain, float pan);

// A round bass note held for `seconds`.
void AddBass(Buffer& out, double start, double midi, double seconds, float gain);

// A soft kick drum.
void AddKick(Buffer& out, double start, float gain);

// One shake of a shaker.
void AddShaker(Buffer& out, Noise& noise, double start, float gain, float pan);

// A wooden clave tap.
void AddClave(Buffer& out, double start, float gain, float pan);

// Noise through a band-pass whose centre glides from `fromHz` to `toHz`, dying with time constant
// `decay`: a thump, a thud or a puff of dust.
void AddNoiseHit(Buffer& out, Noise& noise, double start, double seconds, double fromHz, double toHz,
                 double q, double decay, float gain);

// A reedy, buzzing voice gliding from one note to another over `seconds`; `darkness` dims its upper
// partials (0 bright, 1 dull) and `growl` roughens it with a fast flutter (0 none, 1 full).
void AddBuzz(Buffer& out, double start, double fromMidi, double toMidi, double seconds, float gain,
             double darkness, double growl = 0.0);

// A struck piece of metal: a few out-of-tune partials over `hz` ringing out with time constant `decay`.
void AddClank(Buffer& out, double start, double hz, double decay, float gain);

}  // namespace soundgen
