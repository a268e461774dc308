// Skins: the look of template editors. VTSkin holds the settings (from "VTSkins.ini" or a
// template's SKIN chunk); BuildSkin turns them into a VTSkinData of pictures and fonts.
#pragma once

#include <memory>

#include "hostshim/Gdi.h"
#include "hostshim/Types.h"

class KLFileBitmap;
class VTBasics;

constexpr int kSkinGroups = 13;
constexpr int kSkinSlots = 16;
constexpr int kSkinFonts = 8;
constexpr int kSkinColours = 16;

struct VTSkin {
    char bitmapNames[kSkinGroups][kSkinSlots][256];
    BYTE envelopeMode;
    BYTE textBackgroundMode;
    char textBackgroundBitmap[256];
    DWORD textBackgroundColour;
    BYTE textMode;
    BYTE backgroundMode;
    DWORD textColour;
    DWORD editColour;
    char backgroundBitmap[256];
    BYTE borderMode;
    BYTE spare;
    char sliderBitmaps[6][256];  // vertical bar, knob, upper; horizontal left, knob, right
    char toggleOn[256];
    char toggleOff[256];
    LOGFONT fonts[kSkinFonts];
    DWORD colours[kSkinColours];
    DWORD backgroundColour;
    BYTE tiled[kSkinGroups][kSkinSlots];
    char colourNames[kSkinColours][16];
    BYTE styleFlags[4];
    LOGFONT macFonts[kSkinFonts];
};

struct VTSkinData {
    KLFileBitmap* bitmaps[kSkinGroups][kSkinSlots] = {};
    KLFileBitmap* textBackground = nullptr;
    KLFileBitmap* background = nullptr;
    KLFileBitmap* sliders[6] = {};
    KLFileBitmap* toggleOn = nullptr;
    KLFileBitmap* toggleOff = nullptr;
    std::unique_ptr<CFont> fonts[kSkinFonts];
};

// The default skin of the table of defaults.
void SetDefaultSkin(VTSkin& skin);
// Fills the skin from the section `name` of "VTSkins.ini" in the application-support folder;
// a missing key keeps its default. False, the skin unchanged, when the file is not valid.
bool LoadSkin(VTBasics* basics, VTSkin* skin, const char* name);
// The same over a given INI file.
bool LoadSkinFrom(const char* ini, VTSkin* skin, const char* name);
// Writes the skin to the section `name` of the INI file, as LoadSkinFrom reads it: only the
// keys whose values differ from the defaults; a key equal to its default is removed.
bool SaveSkinTo(const char* ini, const VTSkin& skin, const char* name);
// Loads the pictures and makes the fonts; "Arial" and "Verdana" faces become their narrow or
// bold faces by weight, written back into the skin.
bool BuildSkin(VTBasics* basics, VTSkin* skin, VTSkinData* data, bool loadDefault);
void FreeSkin(VTSkinData* data);
// The picture of a skin name: a name starting with "\" or with ":" second is a path, others
// lie in the resources' VTBmp folder. Nothing for an empty name.
void LoadKLBitmap(VTBasics* basics, const char* name, KLFileBitmap** out);
// Reads a SKIN chunk over a skin that holds the defaults; false when the chunk ends before
// the style flags (what was whole is kept).
bool ReadSkinChunk(const BYTE* data, unsigned length, VTSkin& skin);
