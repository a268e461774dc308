// Audition notes: the note and velocity a mouse position stands for.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class VTBasics;

// Across the screen the note runs from 0 at the left to 127 at the right, and the velocity from
// 127 at the top to 0 at the bottom. False, with nothing set, for a screen without size.
bool MouseNote(POINT mouse, const RECT& screen, BYTE* note, BYTE* velocity);

// One note and its note-off after the audition length; a velocity of 0 or less takes the last
// one.
int PlayANote(VTBasics& basics, int channel, int note, int velocity, int port);
