// The fixed default "MFX " section the .fxb writer puts before the set: the outer tag and
// length, then the send object's default settings blocks.
#pragma once

#include <vector>

#include "hostshim/Types.h"

std::vector<BYTE> MfxSection();
