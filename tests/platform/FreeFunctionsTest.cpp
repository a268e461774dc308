// The free functions without a display: directory listings, system metrics and colours,
// memory blocks, key-state bits, drop lists and the small text helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "core/private/DropList.h"
#include "core/private/FreeFunctionsImpl.h"
#include "gtk/private/MsgTranslate.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"

namespace {

// Records the message boxes that would be shown.
struct AlertLog {
    // Kept in the order the boxes were raised, so tests can check both their number and their
    // wording.
    std::vector<std::string> texts;
    // The hook holds this object's address until the destructor clears it, so a log must stay
    // where it was built. Clearing sets no hook at all instead of bringing back an earlier one, so
    // two logs should not overlap.
    AlertLog() { HsSetAlertHook(&AlertLog::Record, this); }
    ~AlertLog() { HsSetAlertHook(nullptr, nullptr); }
    // Static because the hook is a plain function; the log comes back through the pointer given to
    // HsSetAlertHook. The 1 is handed back as the answer to the box.
    static int Record(const HsAlert& alert, void* self)
    {
        static_cast<AlertLog*>(self)->texts.push_back(alert.text);
        return 1;
    }
};

// A fresh folder under the temporary HOME.
std::string MakeFolder(const char* name)
{
    // HOME must be set before this runs, since a string cannot be built from a null pointer.
    const std::string folder = std::string(std::getenv("HOME")) + "/" + name;
    // The result is not looked at: a folder that already exists is used with whatever it holds, so
    // each test passes names of its own.
    mkdir(folder.c_str(), 0755);
    return folder;
}

// The temporary stream closes at the end of the statement, so the file is on disk when this
// returns.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Every name FindFirstFile/FindNextFile report for the pattern, with its attribute.
std::set<std::pair<std::string, DWORD>> Listing(const std::string& pattern)
{
    // A set, because the order in which a directory gives its names is not fixed.
    std::set<std::pair<std::string, DWORD>> names;
    WIN32_FIND_DATA record{};
    HANDLE handle = FindFirstFile(pattern.c_str(), &record);
    // Null means that nothing matched; there is then no record to read and no handle to close.
    if (handle == nullptr)
        return names;
    // FindFirstFile has already filled the record with the first match, so the body runs before
    // FindNextFile is asked.
    do
        names.insert({record.cFileName, record.dwFileAttributes});
    while (FindNextFile(handle, &record));
    EXPECT_EQ(FindClose(handle), 1);
    return names;
}

}  // namespace

TEST(FreeFunctionsFind, FiltersByExtensionInOneCaseOnly)
{
    const std::string folder = MakeFolder("find-ext");
    for (const char* name : {"a.syx", "B.SYX", "c.Syx", "d.txt"})
        Touch(folder + "/" + name);
    // The subfolder has no dot in its name, yet "*.*" lists it too. Its attribute is 1, where
    // plain files have 0.
    mkdir((folder + "/sub").c_str(), 0755);

    // An extension matches when it is all lower case or all upper case, whichever way the pattern
    // is written: both "*.syx" and "*.SYX" find a.syx and B.SYX but not c.Syx. A pattern that ends
    // in the slash lists everything.
    struct Case {
        const char* pattern;
        std::set<std::pair<std::string, DWORD>> expected;
    } cases[] = {
        {"/*.syx", {{"a.syx", 0}, {"B.SYX", 0}}},
        {"/*.SYX", {{"a.syx", 0}, {"B.SYX", 0}}},
        {"/*.*", {{"a.syx", 0}, {"B.SYX", 0}, {"c.Syx", 0}, {"d.txt", 0}, {"sub", 1}}},
        {"/", {{"a.syx", 0}, {"B.SYX", 0}, {"c.Syx", 0}, {"d.txt", 0}, {"sub", 1}}},
        {"/*.mid", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Listing(folder + c.pattern), c.expected);
    }
}

TEST(FreeFunctionsFind, BackslashPatternsAndEmptyOrMissingFolders)
{
    const std::string folder = MakeFolder("find-win");
    Touch(folder + "/one.syx");
    // Only the last separator is a backslash; the folder before it keeps its slashes, so mixed
    // paths have to work.
    std::string windowsStyle = folder + "\\*.syx";
    EXPECT_EQ(Listing(windowsStyle), (std::set<std::pair<std::string, DWORD>>{{"one.syx", 0}}));

    const std::string empty = MakeFolder("find-empty");
    WIN32_FIND_DATA record{};
    // An empty folder gives no handle at all, which also shows that "." and ".." are not reported.
    EXPECT_EQ(FindFirstFile((empty + "/*.*").c_str(), &record), nullptr);
    EXPECT_EQ(FindFirstFile((folder + "/missing/*.*").c_str(), &record), nullptr);
    EXPECT_EQ(FindNextFile(nullptr, &record), 0);
}

TEST(FreeFunctionsFind, NameThatVanishedEndsTheListing)
{
    const std::string folder = MakeFolder("find-vanish");
    Touch(folder + "/a.syx");
    Touch(folder + "/b.syx");
    WIN32_FIND_DATA record{};
    HANDLE handle = FindFirstFile((folder + "/*.syx").c_str(), &record);
    ASSERT_NE(handle, nullptr);
    // Either file may be reported first, so the test removes whichever one the record does not
    // hold.
    const std::string other = std::strcmp(record.cFileName, "a.syx") == 0 ? "b.syx" : "a.syx";
    std::remove((folder + "/" + other).c_str());
    // The listing ends at the missing name without reporting it, and asking again still answers 0.
    // The handle stays open until FindClose.
    EXPECT_EQ(FindNextFile(handle, &record), 0);
    EXPECT_EQ(FindNextFile(handle, &record), 0);
    FindClose(handle);
}

TEST(FreeFunctionsSystem, MetricsFromTheMonitors)
{
    HsScreenInfo screens;
    screens.hasMain = true;
    screens.mainVisibleWidth = 1280;
    screens.mainVisibleHeight = 990;
    screens.menuBarHeight = 34;
    // Given as left, top, right and bottom, which is how metrics 12 and 13 come out as a size:
    // 3200 - 1280 = 1920 wide and 1210 - 10 = 1200 high.
    screens.largest = {1280, 10, 3200, 1210};
    screens.all = {0, 0, 3200, 1200};
    // Index 0 is the height and index 1 the width of the main monitor's visible part. Indexes
    // without a metric, such as 19, 99 and -1, answer 0.
    const struct {
        int index;
        int expected;
    } cases[] = {
        {0, 990}, {1, 1280}, {2, 3}, {3, 3}, {4, 0}, {5, 28}, {9, 15}, {11, 15}, {24, 15},
        {10, 16}, {16, 16}, {17, 16}, {12, 1920}, {13, 1200}, {14, 34}, {15, 1}, {18, 1},
        {20, 1280}, {21, 10}, {22, 3200}, {23, 1200}, {19, 0}, {99, 0}, {-1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(HsSystemMetric(c.index, screens), c.expected);
    }
    const HsScreenInfo none;
    EXPECT_EQ(HsSystemMetric(0, none), 0);
    EXPECT_EQ(HsSystemMetric(1, none), 0);
    // A metric answered without looking at the monitors is the same whatever they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Catches an index wrongly marked as independent of the monitors: index 0, for example,
        // would answer 0 here instead of 990.
        if (!HsMetricNeedsScreens(c.index)) {
            EXPECT_EQ(HsSystemMetric(c.index, none), c.expected);
        }
    }
}

TEST(FreeFunctionsSystem, ColoursAndTheirBrushes)
{
    // The position in the table is the colour number, and the brush of the same number must carry
    // the same colour.
    const COLORREF table[14] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x808080,
                                0x808080, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF,
                                0x404040, 0x000000, 0xFFFF00, 0xC0C0C0};
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetSysColor(i), table[i]);
        tagLOGBRUSH* brush = GetSysColorBrush(i);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->lbStyle, 0u);
        EXPECT_EQ(brush->lbColor, table[i]);
        EXPECT_TRUE(isSystemObject(brush));
    }
    // Created after the loop, so that only the undefined numbers below can add to the count.
    AlertLog alerts;
    // 14 is the first number past the table. Its answer 0 is also a valid colour, so the box is
    // what tells the two apart.
    EXPECT_EQ(GetSysColor(14), 0u);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "GetSysColor: undefined color - 14");
    EXPECT_EQ(GetSysColorBrush(20), nullptr);
    EXPECT_TRUE(isSystemObject(GetStockObject(WHITE_BRUSH)));
    tagLOGBRUSH own{};
    EXPECT_FALSE(isSystemObject(&own));
}

TEST(FreeFunctionsMemory, BlocksAreZeroFilledAndLockToThemselves)
{
    // Size 0 is included because even an empty block must have a handle that can be locked and
    // freed.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4096}}) {
        SCOPED_TRACE(size);
        HANDLE block = GlobalAlloc(0x42, size);
        ASSERT_NE(block, nullptr);
        auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
        // The handle is the address of the memory itself, so locking does not move anything.
        EXPECT_EQ(bytes, block);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_TRUE(GlobalUnlock(block));
        EXPECT_TRUE(GlobalFree(block));
    }
}

TEST(FreeFunctionsKeys, KeyStateOfModifiers)
{
    // -32768 is a short with just its top bit set, meaning the key is down. VK_CONTROL follows the
    // Super bit and ignores the real Control bit. Left and right Shift cannot be told apart, and
    // keys 3 and 4 answer 0 whatever is held.
    const struct {
        int key;
        UINT modifiers;
        short expected;
    } cases[] = {
        {VK_CONTROL, kGdkSuper, -32768},   {VK_CONTROL, kGdkControl, 0},
        {VK_SHIFT, kGdkShift, -32768},     {VK_LSHIFT, kGdkShift, -32768},
        {VK_RSHIFT, kGdkShift, -32768},    {VK_OPTION, kGdkAlt, -32768},
        {VK_OPTION, kGdkShift, 0},         {VK_SHIFT, 0, 0},
        {3, kGdkShift | kGdkAlt | kGdkSuper | kGdkControl, 0},
        {4, ~0u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        EXPECT_EQ(HsKeyStateOf(c.key, c.modifiers), c.expected);
    }
}

TEST(FreeFunctionsKeys, BuildKeyStateFromModifiersAndButtons)
{
    // Unlike HsKeyStateOf, the real Control key gives the control bit 0x01 here. Super counts only
    // together with button 1, where it turns 0x02 into 0x08. The last case adds up to 0x17.
    const struct {
        UINT modifiers;
        UINT buttons;
        UINT expected;
    } cases[] = {
        {0, 0, 0},
        {kGdkControl, 0, 0x01},
        {kGdkShift, 0, 0x10},
        {kGdkSuper | kGdkAlt, 0, 0},          // only Command and Shift without buttons
        {0, 1, 0x02},
        {kGdkSuper, 1, 0x08},                 // a Control-click is a right click
        {0, 2, 0x08},
        {0, 4, 0x04},
        {kGdkControl | kGdkShift, 1 | 4, 0x01 | 0x10 | 0x02 | 0x04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " " << c.buttons);
        EXPECT_EQ(BuildKeyState(c.modifiers, c.buttons), c.expected);
    }
}

TEST(FreeFunctionsDrop, QueryFileCopiesWholePathsOfAnyNameOrRefusesThem)
{
    HsDropList list;
    list.paths = {"/tmp/a.syx", "/tmp/My Sets/caf\xc3\xa9 \xe9\x9f\xb3.syx"};
    // The handle is just the address of the list, so the list must outlive it.
    HANDLE drop = &list;
    // The index 0xFFFFFFFF asks for the number of paths, and no buffer is needed for that.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    struct Case {
        UINT index;
        // Counts the closing zero: the second path has 26 bytes, so 27 is enough and 26 is
        // refused. Lengths are in bytes, not characters.
        UINT size;
        UINT length;           // the answer
        // A refused path leaves an empty string, while an index past the list leaves the buffer as
        // it was.
        const char* copied;
        bool told;             // a message box said the path does not fit
    };
    const Case cases[] = {
        {0, 64, 10, "/tmp/a.syx", false},
        {1, 64, 26, "/tmp/My Sets/caf\xc3\xa9 \xe9\x9f\xb3.syx", false},  // UTF-8 and spaces
        {1, 27, 26, "/tmp/My Sets/caf\xc3\xa9 \xe9\x9f\xb3.syx", false},  // just fits
        {1, 26, 0, "", true},  // a cut path would name another file
        {0, 5, 0, "", true},
        {2, 64, 0, "untouched", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.size);
        AlertLog alerts;
        char buffer[64] = "untouched";
        EXPECT_EQ(DragQueryFile(drop, c.index, buffer, c.size), c.length);
        EXPECT_STREQ(buffer, c.copied);
        ASSERT_EQ(alerts.texts.size(), c.told ? 1u : 0u);
        if (c.told) {
            // The box has to name the whole path, so the user can see which file was left out.
            EXPECT_NE(alerts.texts[0].find(list.paths[c.index]), std::string::npos) << alerts.texts[0];
        }
    }
}

TEST(FreeFunctionsText, SmallHelpers)
{
    char buffer[32];
    EXPECT_STREQ(itoa(255, buffer, 16), "ff");
    // Base 8 still gives decimal digits; of the bases tried here only 16 changes the output.
    EXPECT_STREQ(itoa(255, buffer, 8), "255");
    EXPECT_STREQ(itoa(-7, buffer, 10), "-7");

    // The result is exactly -1, 0 or 1. Bytes compare as unsigned, so 0x80 is above 0x7f, and case
    // matters despite the name. A null text or a count of 0 answers 0.
    const struct {
        const char* a;
        const char* b;
        size_t count;
        int expected;
    } compares[] = {
        {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1}, {"abc", "abd", 2, 0},
        {"\x80", "\x7f", 1, 1}, {"abc", "abc", 0, 0}, {nullptr, "abc", 3, 0},
        {"ABC", "abc", 3, -1},
    };
    for (const auto& c : compares) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " " << c.b);
        EXPECT_EQ(macmemicmp(c.a, c.b, c.count), c.expected);
    }

    char text[] = "Patch 1a";
    EXPECT_STREQ(macstrupr(text), "PATCH 1A");
    EXPECT_EQ(_tcschr(nullptr, 'a'), nullptr);
    // Relies on macstrupr having changed the text in place: the capital C at offset 3 was a small
    // c before.
    EXPECT_EQ(_tcschr(text, 'C'), text + 3);
    EXPECT_EQ(CharNext(nullptr), nullptr);
    EXPECT_EQ(AnsiNext(text), text + 1);

    DWORD value = 0x11223344;
    // Turns the byte order round in the variable itself and also returns the new value.
    EXPECT_EQ(CWndFlipLong(&value), 0x44332211u);
    EXPECT_EQ(value, 0x44332211u);
}

TEST(FreeFunctionsMessages, UnsupportedCallsAnswerWithTheirBoxes)
{
    // Must exist before the first call. The whole list is compared, so another call that shows a
    // box needs its text added at the same place in the order.
    AlertLog alerts;
    EXPECT_EQ(DispatchMessage(nullptr), 0);
    EXPECT_EQ(DestroyWindow(nullptr), 0);
    EXPECT_EQ(CreateUniqueID(nullptr, 100), 0xFFFFFFFFu);
    EXPECT_EQ(LoadImage(nullptr, 1, 1), nullptr);
    const std::vector<std::string> expected = {
        "DispatchMessage should never be called!",
        "Warning 'DestroyWindow' is not properly supported. Use 'CWnd::DestroyWindow'",
        "CreateUniqueID not required with XCode",
        "LoadImage: request to load undefined image type",
    };
    EXPECT_EQ(alerts.texts, expected);
    EXPECT_EQ(IsWindow(nullptr), 0);
    EXPECT_EQ(GetParent(nullptr), nullptr);
    // Filled first, to show that LoadString empties the buffer when it finds no text.
    char buffer[8] = "keep";
    EXPECT_EQ(LoadString(nullptr, 5, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}
