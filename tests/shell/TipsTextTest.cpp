// The tips window's file names and texts: the name a mode reads, how the folder is joined, names
// that would lead out of the folder, and line ends.
#include <gtest/gtest.h>

#include <string>

#include "shell/VTTips.h"

TEST(TipsText, PathsFollowTheModeAndStayInTheFolder)
{
    const struct {
        const char* folder;
        const char* name;
        int mode;
        const char* path;  // empty: no file is read
    } cases[] = {
        {"/m/Synth", "Synth.A.ini", 0, "/m/Synth/Synth.hls"},
        {"/m/Synth", "Synth.A.ini", 1, "/m/Synth/Synth.hlt"},
        {"/m/Synth", "Synth", 0, "/m/Synth/Synth.hls"},
        {"/m/Synth", "CC List.txt", 2, "/m/Synth/CC List.txt"},
        {"/m/Synth/", "Synth.ini", 0, "/m/Synth/Synth.hls"},
        {"Disk:Synth:", "Synth.ini", 0, "Disk:Synth:Synth.hls"},
        {"/m/Synth", "../x", 2, ""},
        {"/m/Synth", "../x", 0, ""},
        {"/m/Synth", "a/b.hls", 2, ""},
        {"/m/Synth", "", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.name);
        EXPECT_EQ(TipsPath(c.folder, c.name, c.mode), c.path);
    }
}

TEST(TipsText, LineFeedsBecomeCarriageReturnLineFeedUpToTheFirstZero)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"dos\r\nline", "dos\r\nline"},  // already CR LF: not doubled
        {std::string("cut\0here", 8), "cut"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TipsText(c.bytes.data(), c.bytes.size()), c.shown);
    EXPECT_EQ(TipsText(nullptr, 4), "");
}
