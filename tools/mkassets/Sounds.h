#pragma once

// The hub's sounds, synthesised: short clicks for keys and buttons, blips for
// the information requests, and four music tracks that loop without a seam.

#include <string>
#include <vector>

namespace vt2::assets {

struct Sound {
    std::string name;
    std::vector<float> samples; // mono, -1 .. 1, at kSampleRate
};

// click.wav, click2.wav, click3.wav, butdn.wav, butup.wav.
std::vector<Sound> MakeEffects();

// The music in list order: "00 Prelude", "01 Beneath The Towers", "02 Ready",
// "03 Tidal Oath" as track00.wav ... track03.wav. Each lasts a whole number of
// bars (about a minute); the tails of notes and echoes that run past the end
// are folded back onto the start, so the last sample leads into the first.
std::vector<Sound> MakeMusic();

} // namespace vt2::assets
