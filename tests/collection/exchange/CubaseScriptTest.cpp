// The Cubase patch script: who makes the device and what it is called, each value right after
// its bracket (the format reads a value to the end of its line), and the bank's patch lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "collection/exchange/Exchange.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

TEST(CubaseScript, TheDeviceIsNamedByItsMakerAndItsNameWithoutALeadingBlank)
{
    const struct {
        const char* instrument;  // the studio's name of the instrument
        const char* make;        // the maker the data gives
        const char* maker;
        const char* device;
    } cases[] = {
        {"Demo Synth", "Orvane", "Orvane", "Demo Synth"},  // a name without its maker
        {"Korg Nautilus", "Korg", "Korg", "Nautilus"},
        {"Nautilus", "Korg", "Korg", "Nautilus"},
        {"Nautilus", "", "Nautilus", "Nautilus"},           // nothing tells the maker
        {"Dave Smith Prophet 08", "DSI", "Dave Smith", "Prophet 08"},
        {"Big Maker Box", "Big Maker", "Big Maker", "Box"},
        {"Behringer Neutron", "", "Behringer", "Neutron"},
        {"", "Orvane", "Orvane", "Bank"},                  // no studio name: make and model
    };
    TestBasics basics;
    const std::string folder = tvtest::MakeTempDir("cubase");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instrument);
        DataFile* bank = MakeBank({.patches = 2, .make = c.make, .instrument = c.instrument,
                                   .names = {"Warm Pad", "Bright Lead"}});
        ASSERT_EQ(DiskMidiCubaseInstrument(basics, folder.c_str(), "script.txt", bank, nullptr), 1);
        FreeDataFile(bank);
        const std::vector<std::string> lines = Lines(tvtest::ReadFileBytes(folder + "/script.txt"));
        auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        const std::string name = c.instrument[0] != 0 ? c.instrument : std::string(c.make) + " Bank";
        EXPECT_TRUE(has(std::string("[device manufacturer]") + c.maker));
        EXPECT_TRUE(has(std::string("[device name]") + c.device));
        EXPECT_TRUE(has("[script name]" + name + " Bank"));
        EXPECT_TRUE(has("[p2, 0, 0, 0] Warm Pad"));
        EXPECT_TRUE(has("[p2, 1, 0, 0] Bright Lead"));
        for (const std::string& line : lines)
            EXPECT_NE(line.rfind("[device name] ", 0), 0u) << line;
    }
}
