// How a control of an editor's panel looks, measured on its own picture: whether its text
// stands out from its box.
#pragma once

#include <cstdlib>
#include <map>

#include "controls/VTControl.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace tvtest {

// Pixels of the control's own picture that stand apart from its commonest colour (the box's
// background) by a clear difference of brightness, left of the icons at its right.
inline int StandingOut(VTControl& control)
{
    PanelPicture face(control.m_width, control.m_height, Rgb(0, 0, 0));
    control.Paint(face.dc);
    const auto bright = [](COLORREF c) { return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF); };
    std::map<COLORREF, int> seen;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width - 16; ++x)
            ++seen[face.At(x, y)];
    COLORREF background = 0;
    int most = 0;
    for (const auto& [colour, n] : seen)
        if (n > most)
            background = colour, most = n;
    int standing = 0;
    for (const auto& [colour, n] : seen)
        if (std::abs(static_cast<int>(bright(colour)) - static_cast<int>(bright(background))) > 150)
            standing += n;
    return standing;
}

}  // namespace tvtest
