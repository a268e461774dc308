// Instrument INI files are read through the user's overlay and written only there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/InstrumentIni.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"

namespace {

// A file that cannot be opened comes back as an empty string, the same as an empty file.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InstrumentIni, AKeyWrittenForTheShippedDemoModuleReadsBackAndTheFileStays)
{
    const std::string shipped =
        std::string(TV_FIXTURE_DIR) + "/../../resources/Instruments/Demo Synth/Demo Bank.ini";
    const std::string before = Contents(shipped);
    // An empty result would make the later comparison of the shipped file pass without proving
    // anything.
    ASSERT_FALSE(before.empty());

    char text[64];
    // The default must come back first, so that the "red" read below can only stem from the write.
    InstrumentIniString("Demo Test", "Colour", "none", text, sizeof text, shipped.c_str());
    EXPECT_STREQ(text, "none");
    EXPECT_TRUE(InstrumentIniWrite("Demo Test", "Colour", "red", shipped.c_str()));
    EXPECT_TRUE(InstrumentIniWrite("Demo Test", "Width", "640", shipped.c_str()));
    InstrumentIniString("Demo Test", "Colour", "none", text, sizeof text, shipped.c_str());
    EXPECT_STREQ(text, "red");
    EXPECT_EQ(InstrumentIniInt("Demo Test", "Width", 0, shipped.c_str()), 640);

    ServiceProfile();
    FlushProfile(shipped.c_str());
    const std::string overlay = InstrumentIniOverlay(shipped.c_str());
    // Both paths are flushed before the bytes are compared, so a write that went to the shipped
    // file would show there.
    FlushProfile(overlay.c_str());
    EXPECT_EQ(Contents(shipped), before);
    char support[1024];
    GetApplicationSupportPath(support, sizeof support);
    EXPECT_EQ(overlay, std::string(support) + "/Instrument Settings/Demo Synth/Demo Bank.ini");
    // This reads the overlay file directly, not through the INI functions, so the value must
    // really be on the disk.
    EXPECT_NE(Contents(overlay).find("Colour=red"), std::string::npos);
    // Read again from the disk.
    EXPECT_EQ(InstrumentIniInt("Demo Test", "Width", 0, shipped.c_str()), 640);

    // Removing the key shows the module's value again.
    InstrumentIniWrite("Demo Test", "Colour", nullptr, shipped.c_str());
    InstrumentIniString("Demo Test", "Colour", "none", text, sizeof text, shipped.c_str());
    EXPECT_STREQ(text, "none");
}

TEST(InstrumentIni, OverlayPaths)
{
    char support[1024];
    GetApplicationSupportPath(support, sizeof support);
    const std::string base = std::string(support) + "/Instrument Settings/";
    struct Case {
        const char* module;
        std::string overlay;
    };
    // A path with an Instruments folder keeps only what follows that folder, and one without keeps
    // everything after the leading slash. Each ".." becomes "__", so the third path stays below
    // base instead of climbing to /etc. An empty path gives an empty overlay.
    const Case cases[] = {
        {"/usr/share/tonevault/Instruments/X/Y.ini", base + "X/Y.ini"},
        {"/opt/other/Y.ini", base + "opt/other/Y.ini"},
        {"/a/Instruments/../../etc/Y.ini", base + "__/__/etc/Y.ini"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstrumentIniOverlay(c.module), c.overlay) << c.module;
}

}  // namespace
