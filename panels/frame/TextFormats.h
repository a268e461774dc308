// DrawText formats as the device's panels number them, mapped to the layer's own DT_ flags by
// the meaning of each bit, in one table.
#pragma once

namespace panelframe {

// The panels' format bits.
constexpr unsigned kTextCentre = 0x01;
constexpr unsigned kTextRight = 0x02;
constexpr unsigned kTextVCentre = 0x04;
constexpr unsigned kTextBottom = 0x08;  // acts only on single lines
constexpr unsigned kTextWordBreak = 0x10;
constexpr unsigned kTextSingleLine = 0x20;
constexpr unsigned kTextTabs = 0x40;     // tab expansion: the layer expands tabs always
constexpr unsigned kTextNoClip = 0x100;  // the layer never clips DrawText

// The layer's flags for a panel format.
unsigned PlatformTextFormat(unsigned format);

}  // namespace panelframe
