// The keys of one octave as both keyboard controls draw and hit them.
#pragma once

// The semitone of each white key.
constexpr int kWhiteMap[7] = {0, 2, 4, 5, 7, 9, 11};
// x of each semitone in sevenths of an octave; black keys sit on the boundary to their left.
constexpr int kSevenths[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
// The plain octave drawn without pictures: its width, its keys' height and the x of each
// semitone in it.
constexpr int kPlainOctave = 84;
constexpr int kPlainKeyHeight = 24;
constexpr int kOfs[12] = {0, 7, 12, 19, 24, 36, 43, 48, 55, 60, 67, 72};
