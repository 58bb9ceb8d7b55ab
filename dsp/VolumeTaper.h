// The volume law of both synthesizers' master volume: a share of full
// volume (0 .. 1) becomes a gain falling linearly in decibels, TAPER_RANGE_DB
// below full at a share of 0 (which is silent). A fade that walks the share
// evenly then falls evenly in loudness: the music gives way at once and
// does not hang on near full level for most of the fade.
#pragma once

namespace dsp {

constexpr double TAPER_RANGE_DB = 96.0;

// The gain for `share`; 0 at or below 0, 1 at or above 1.
double TaperGain(double share);

}  // namespace dsp
