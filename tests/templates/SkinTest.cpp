// Skins: the INI, the names BuildSkin gives fonts, and the SKIN chunk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "templates/VTSkin.h"

namespace {

// The process id keeps test programs running side by side apart, but within one process each call
// rewrites the same file. FlushProfile follows the write so that settings read earlier from this
// path are not used again.
std::string TempIni(const char* text)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp ? tmp : "/tmp") + "/skins-" + std::to_string(::getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
    FlushProfile(path.c_str());
    return path;
}

TEST(Skins, ASectionWithoutKeysGivesTheDefaultsAndAnInvalidFileNothing)
{
    VTSkin defaults;
    SetDefaultSkin(defaults);
    VTSkin skin;
    SetDefaultSkin(skin);
    // A value that is not the default, so the comparison below fails unless loading resets fields
    // that have no key.
    skin.textColour = 77;
    const std::string valid = TempIni("[File Exists]\nisValid=1\n[Plain]\n");
    ASSERT_TRUE(LoadSkinFrom(valid.c_str(), &skin, "Plain"));
    // Compares the raw bytes of both structures, padding included, which works because both were
    // filled by SetDefaultSkin first.
    EXPECT_EQ(std::memcmp(&skin, &defaults, sizeof skin), 0);
    EXPECT_STREQ(skin.bitmapNames[0][9], "Banner1.bmp");
    EXPECT_STREQ(skin.bitmapNames[12][3], "knob32.bmp");
    EXPECT_EQ(skin.fonts[7].lfHeight, -18);
    EXPECT_EQ(skin.macFonts[7].lfHeight, 0);
    EXPECT_STREQ(skin.colourNames[15], "Dk Gray");

    skin.textColour = 77;
    // Overwrites the file that `valid` names, so the first load has to be finished by now, and one
    // remove at the end is enough. Without the [File Exists] mark the load fails and the 5 never
    // reaches the skin.
    const std::string invalid = TempIni("[Plain]\nText Color=5\n");
    EXPECT_FALSE(LoadSkinFrom(invalid.c_str(), &skin, "Plain"));
    EXPECT_EQ(skin.textColour, 77u);
    std::remove(invalid.c_str());
}

TEST(Skins, BuildSkinNamesFacesByWeightOnce)
{
    struct Case {
        const char* face;
        int weight;
        const char* built;
    };
    // Arial is matched without regard to case and gets a new name at weights 400 and 700, but not
    // at 500. Verdana changes only at 700.
    const Case cases[] = {
        {"Arial", 400, "Arial Narrow"}, {"arial", 700, "Arial Bold"},
        {"Arial", 500, "Arial"},        {"Verdana", 700, "Verdana Bold"},
        {"Verdana", 400, "Verdana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        VTSkin skin;
        SetDefaultSkin(skin);
        std::snprintf(skin.fonts[0].lfFaceName, 32, "%s", c.face);
        skin.fonts[0].lfWeight = c.weight;
        VTSkinData data;
        ASSERT_TRUE(BuildSkin(nullptr, &skin, &data, false));
        EXPECT_STREQ(skin.fonts[0].lfFaceName, c.built);
        // BuildSkin writes the new name back into the skin, so a second build starts from "Arial
        // Bold" and must not add the weight again.
        ASSERT_TRUE(BuildSkin(nullptr, &skin, &data, false));
        EXPECT_STREQ(skin.fonts[0].lfFaceName, c.built);
        EXPECT_NE(data.fonts[0], nullptr);
        FreeSkin(&data);
    }
    VTSkinData none;
    // Without a skin there is nothing to build, and the call reports failure.
    EXPECT_FALSE(BuildSkin(nullptr, nullptr, &none, false));
}

// Services whose resources are the source tree's.
class SourceResources : public VTBasics {
public:
    // Gives BuildSkin a resource folder two levels above the fixture directory, so the picture
    // names can be resolved to real files.
    int MainGetResourcePath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s/../../resources", TV_FIXTURE_DIR);
        return 1;
    }
};

TEST(Skins, TheDefaultSkinsPicturesAreShipped)
{
    SourceResources resources;
    VTSkin skin;
    SetDefaultSkin(skin);
    VTSkinData data;
    ASSERT_TRUE(BuildSkin(&resources, &skin, &data, false));
    for (int g = 0; g < kSkinGroups; ++g)
        for (int s = 0; s < kSkinSlots; ++s) {
            // Unused slots have an empty name and no picture to expect.
            if (skin.bitmapNames[g][s][0]) {
                ASSERT_NE(data.bitmaps[g][s], nullptr) << skin.bitmapNames[g][s];
                EXPECT_GT(data.bitmaps[g][s]->GetWidth(), 0) << skin.bitmapNames[g][s];
            }
        }
    // The slider and toggle pictures have no entry in the grid of names, so they are checked one
    // by one.
    for (KLFileBitmap* picture : {data.sliders[0], data.sliders[1], data.sliders[2],
                                  data.sliders[3], data.sliders[4], data.sliders[5],
                                  data.toggleOn, data.toggleOff}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(picture->GetWidth(), 0);
    }
    FreeSkin(&data);
}

// A SKIN chunk: every name empty but slot 0 of group 0, fonts of `fontSize` bytes each.
std::vector<BYTE> SkinChunk(unsigned fontSize, bool macFonts)
{
    std::vector<BYTE> b;
    // A string is a length byte and its characters, with no terminator; an empty one is a single
    // zero byte.
    auto text = [&](const char* s) {
        b.push_back(static_cast<BYTE>(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
    };
    auto big = [&](unsigned v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<BYTE>(v >> s));
    };
    auto fonts = [&](int height) {
        // The fonts open with the size of all eight records as a big-endian 16-bit number: 72
        // bytes each give 576, written as 2 and 0x40. The size of one record is an eighth of that.
        b.push_back(static_cast<BYTE>((fontSize * 8) >> 8));
        b.push_back(static_cast<BYTE>(fontSize * 8));
        for (int f = 0; f < 8; ++f) {
            std::vector<BYTE> record(fontSize, 0);
            record[3] = static_cast<BYTE>(height);  // height, big-endian
            // The face name starts at byte 28 and needs six bytes, so even a 40-byte record has
            // room for it.
            if (fontSize > 20)
                std::memcpy(record.data() + 28, "Tahoma", 6);
            b.insert(b.end(), record.begin(), record.end());
        }
    };
    text("Mine.bmp");
    for (int i = 1; i < 208; ++i)
        text("");
    b.insert(b.end(), 208, 0);
    b.insert(b.end(), {1, 2});
    text("");
    big(0x112233);
    b.insert(b.end(), {3, 4});
    big(0x445566);
    big(0x778899);
    text("Back.bmp");
    b.insert(b.end(), {5, 0});
    for (int i = 0; i < 8; ++i)
        text("s");
    fonts(9);
    // Colours are stored low byte first, unlike the numbers written by `big`. Read the other way
    // round, colour 5 would come out as 0x05000000.
    for (int c = 0; c < 16; ++c)
        b.insert(b.end(), {static_cast<BYTE>(c), 0, 0, 0});  // little-endian
    // The name has 33 characters, but a skin keeps 15. The reader still has to pass over all 33,
    // or the following names and flags would be read from the wrong place.
    for (int c = 0; c < 16; ++c)
        text("A colour name longer than fifteen");
    b.insert(b.end(), {1, 1, 0, 1});
    // The Mac fonts are optional and come last, so a chunk may end after the style flags.
    if (macFonts)
        fonts(12);
    return b;
}

TEST(Skins, SkinChunk)
{
    struct Case {
        const char* name;
        unsigned fontSize;
        bool macFonts;
        long cut;  // bytes removed from the end
        bool whole;
        int macHeight;
    };
    // Without Mac fonts the ordinary ones are used for them, hence height 9 and not 12. Cutting 30
    // bytes removes the four style flags and the last 26 characters of the final colour name, so
    // that name has only 7 of its 33 characters.
    const Case cases[] = {
        {"ends after the style flags", 72, false, 0, true, 9},
        {"with Mac fonts", 72, true, 0, true, 12},
        {"short font records", 40, false, 0, true, 9},
        {"font records above 72 bytes", 100, true, 0, true, 12},
        {"cut in the colour names", 72, false, 30, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> chunk = SkinChunk(c.fontSize, c.macFonts);
        chunk.resize(chunk.size() - static_cast<size_t>(c.cut));
        VTSkin skin;
        SetDefaultSkin(skin);
        EXPECT_EQ(ReadSkinChunk(chunk.data(), static_cast<unsigned>(chunk.size()), skin), c.whole);
        // These fields lie before the cut, so they must be filled in even when the read reports an
        // incomplete chunk.
        EXPECT_STREQ(skin.bitmapNames[0][0], "Mine.bmp");
        EXPECT_STREQ(skin.bitmapNames[0][1], "");
        EXPECT_EQ(skin.textColour, 0x445566u);
        EXPECT_STREQ(skin.backgroundBitmap, "Back.bmp");
        EXPECT_EQ(skin.fonts[3].lfHeight, 9);
        EXPECT_EQ(skin.colours[5], 5u);
        // The Mac fonts and the style flags are checked only for a complete chunk, since the cut
        // takes away the end of the data.
        if (c.whole) {
            EXPECT_EQ(skin.macFonts[3].lfHeight, c.macHeight);
            EXPECT_STREQ(skin.colourNames[0], "A colour name l");
            EXPECT_EQ(skin.styleFlags[3], 1);
        }
        if (c.fontSize > 20)
            EXPECT_STREQ(skin.fonts[2].lfFaceName, "Tahoma");
        else
            EXPECT_STREQ(skin.fonts[2].lfFaceName, "Arial");
    }
}

}  // namespace
