// The registry calls over the INI store "Orvane Preferences.ini" in the preferences folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "TempHome.h"
#include "helpers/AlertRecorder.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"

namespace {

// The tests drive the registry calls and check them from two sides: through the calls themselves
// and through the INI engine, which reads the same store file. A key path is a section name and a
// value is a pair of entries in it, so Entry can look at what a set call wrote, and AddSections
// can plant keys without the registry calls. StoreFile gives the path both sides share and has to
// name the very file those calls use. The INI engine keeps a cached copy, so the file on disk is
// only worth reading or removing after FlushProfile.
std::string StoreFile()
{
    char folder[4096];
    GetUserPreferencesPath(folder, sizeof folder);
    return std::string(folder) + "/Orvane Preferences.ini";
}

// An entry of the store, as the INI engine reads it; "<none>" when missing.
std::string Entry(const std::string& section, const std::string& key)
{
    char out[512];
    GetPrivateProfileString(section.c_str(), key.c_str(), "<none>", out, sizeof out,
                            StoreFile().c_str());
    return out;
}

// Puts sections into the store, each with one entry, as other program versions may have left.
void AddSections(std::initializer_list<const char*> sections)
{
    // Sections are written in list order, which the enumeration test relies on when it expects
    // names in file order.
    for (const char* section : sections)
        WritePrivateProfileString(section, "Seen", "1", StoreFile().c_str());
}

// Every test starts from an empty store: afterwards the cached copy is dropped and the file
// removed.
class Registry : public testing::Test {
protected:
    // The flush comes before the removal: it writes pending entries to disk, so flushing last
    // could bring the file back for the next test.
    void TearDown() override
    {
        FlushProfile(StoreFile().c_str());
        std::remove(StoreFile().c_str());
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed
    // create the caller gets whatever the call left in key, at first nullptr.
    HKEY Created(const char* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key,
                                 nullptr),
                  0);
        return key;
    }
};

}  // namespace

TEST_F(Registry, OpeningAKeyThatHasOnlyASubkeySucceeds)
{
    // Only the deeper section exists. Its parent has no section of its own, yet must open because
    // a section name continues it after a backslash.
    AddSections({"SOFTWARE\\Orvane\\Omnitone\\Paths"});
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Omnitone", 0, 0, &key), 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(Registry, OpeningFollowsTheStoreWithLetterCase)
{
    AddSections({"SOFTWARE\\Orvane\\Omnitone"});
    struct Case {
        const char* path;
        LONG expected;
    };
    // A path matches a whole section name or its leading parts, in exact letter case.
    // "SOFTWARE\\Orvane" is found as a parent, but "SOFTWARE\\Orvane\\Omni" stops in the middle of
    // the word "Omnitone" and is refused.
    const Case cases[] = {
        {"SOFTWARE\\Orvane\\Omnitone", 0},   {"SOFTWARE\\Orvane", 0},
        {"software\\orvane\\omnitone", -1}, {"SOFTWARE\\Orvane\\Omni", -1},
        {"SOFTWARE\\Other", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A marker value that is not a real key: if a failed open wrote anything to the result,
        // the comparison below would show it. It must not be closed, so only successful cases
        // reach RegCloseKey.
        HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x55));
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, c.path, 0, 0, &key), c.expected);
        if (c.expected == 0)
            RegCloseKey(key);
        else
            EXPECT_EQ(key, reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x55)))
                << "the result is left untouched";
    }
}

TEST_F(Registry, AValueNeverSetReadsAsAnEmptyString)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Empty");
    // Type, buffer and size all start with values other than the expected ones, so the checks
    // prove that the query wrote each of them.
    DWORD type = 99;
    char data[16] = "garbage";
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueEx(key, "Nothing", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(data, "");
    // The size goes in as the buffer's capacity and comes back as the bytes used, terminator
    // included, so the empty text counts as 1.
    EXPECT_EQ(size, 1u);
    RegCloseKey(key);
}

TEST_F(Registry, AnIntegerValueIsStoredAsTwoEntries)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Numbers");
    const int32_t seven = 7;
    EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven),
                            sizeof seven),
              0);
    // The number is kept as decimal text, and a second entry, the value's name with "Type" added,
    // holds the type. A query needs both to give the integer back.
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Numbers", "Count"), "7");
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Numbers", "CountType"), "1");

    DWORD type = 0;
    int32_t value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(size, 4u);

    const int32_t negative = -123456;
    RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&negative), 4);
    // The size is still 4 from the query above, so it serves again as the capacity without being
    // reset.
    RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    EXPECT_EQ(value, -123456);
    RegCloseKey(key);
}

TEST_F(Registry, AValueWithoutANameIsTheDefaultValue)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Default");
    const char text[] = "unnamed";
    // A null name is stored under the name "Default", so the type entry becomes "DefaultType".
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Default", "Default"), "unnamed");
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Default", "DefaultType"), "2");
    char data[32];
    DWORD size = sizeof data;
    DWORD type = 0;
    RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    EXPECT_STREQ(data, "unnamed");
    // Seven letters of "unnamed" and the terminator.
    EXPECT_EQ(size, 8u);
    RegCloseKey(key);
}

TEST_F(Registry, StringsAreCutToTheirSizes)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Cut");
    const char text[] = "abcdef";
    // Of the 4 bytes announced one is counted as the terminator, so three letters are stored
    // although the source text goes on.
    RegSetValueEx(key, "Four", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4);
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Cut", "Four"), "abc") << "the size counts the terminator";
    RegSetValueEx(key, "Whole", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 0);
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Cut", "Whole"), "abcdef") << "size 0: up to 255";

    // The stored text needs 7 bytes and the buffer has 4: the query keeps three letters, ends them
    // with a zero and reports the 4 bytes it used, not the full length.
    char data[4];
    DWORD size = sizeof data;
    RegQueryValueEx(key, "Whole", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    EXPECT_STREQ(data, "abc");
    EXPECT_EQ(size, 4u);
    size = 0;
    RegQueryValueEx(key, "Whole", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 7u) << "no buffer: the size the text needs";
    RegCloseKey(key);
}

TEST_F(Registry, AnUndefinedTypeIsReportedAndStoresAnEmptyText)
{
    // The recorder has to exist before the set call, since the alert is raised inside it.
    tvtest::AlertRecorder alerts;
    HKEY key = Created("SOFTWARE\\Orvane\\Odd");
    const char text[] = "lost";
    // The entries in the tests above show REG_DWORD stored as 1 and REG_SZ as 2, so 3 is neither.
    // The type is still recorded, but the text is dropped.
    RegSetValueEx(key, "Odd", 0, 3, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(alerts.CountShowing("RegSetValueEx - undefined storage type", "Error"), 1);
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Odd", "Odd"), "");
    EXPECT_EQ(Entry("SOFTWARE\\Orvane\\Odd", "OddType"), "3");
    DWORD type = 0;
    char data[8] = "x";
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueEx(key, "Odd", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), 0);
    EXPECT_EQ(type, 3u);
    EXPECT_STREQ(data, "");
    EXPECT_EQ(size, sizeof data) << "other types read nothing more";
    RegCloseKey(key);
}

TEST_F(Registry, CountsAndNamesImmediateSubkeysInFileOrder)
{
    // Only "P\\A" and "P\\C" are immediate subkeys of "P". "P\\A\\B" lies one level deeper, "Q\\D"
    // is under another key, and "p\\E" differs in letter case.
    AddSections({"P", "P\\A", "P\\A\\B", "P\\C", "Q\\D", "p\\E"});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "P", 0, 0, &key), 0);
    DWORD subKeys = 0, longest = 0;
    EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(subKeys, 2u);
    // The longest name length is reported as 256, not measured: the names here have one letter
    // each.
    EXPECT_EQ(longest, 256u);

    struct Case {
        DWORD index;
        const char* name;
    };
    // An index past the last subkey also returns 0 and leaves name and length as they were. A loop
    // over subkeys must therefore end by the count from RegQueryInfoKey, not by the return value.
    for (const Case& c : {Case{0, "A"}, Case{1, "C"}, Case{2, "unchanged"}, Case{7, "unchanged"}}) {
        SCOPED_TRACE(c.index);
        char name[32] = "unchanged";
        DWORD length = sizeof name;
        EXPECT_EQ(RegEnumKeyEx(key, c.index, name, &length, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_STREQ(name, c.name);
        if (std::strcmp(c.name, "unchanged") != 0)
            EXPECT_EQ(length, std::strlen(c.name));
        else
            EXPECT_EQ(length, sizeof name);
    }
    RegCloseKey(key);
}

TEST_F(Registry, AClassTextExtendsTheKeyPathForSubkeys)
{
    AddSections({"P2\\C", "P2\\C\\X", "P2\\C\\Y"});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "P2", 0, 0, &key), 0);
    // The class text is added to the path of the key, so the calls look below "P2\\C" and find X
    // and Y. Without it "P2" has the single subkey C.
    char keyClass[] = "C";
    DWORD subKeys = 0;
    RegQueryInfoKey(key, keyClass, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    EXPECT_EQ(subKeys, 2u);
    char name[8];
    DWORD length = sizeof name;
    RegEnumKeyEx(key, 1, name, &length, nullptr, keyClass, nullptr, nullptr);
    EXPECT_STREQ(name, "Y");
    RegCloseKey(key);
}

TEST_F(Registry, CreatingAKeyDoesNotTouchTheStore)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Later");
    HKEY opened = nullptr;
    // Create only hands out a key; no section exists yet, so an open still fails. The first value
    // set writes the section, and the same open then succeeds.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Later", 0, 0, &opened), -1);
    const char text[] = "now";
    RegSetValueEx(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Later", 0, 0, &opened), 0);
    RegCloseKey(opened);
    RegCloseKey(key);

    HKEY plain = nullptr;
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Plain", &plain), 0);
    EXPECT_NE(plain, nullptr);
    RegCloseKey(plain);
}

TEST_F(Registry, ValuesRoundTripThroughTheIniFile)
{
    HKEY key = Created("SOFTWARE\\Orvane\\Omnitone");
    const char folder[] = "/home/user/Instruments";
    const int32_t count = 5;
    RegSetValueEx(key, "Instrument Path(32)", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                  sizeof folder);
    RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(key);
    // Brings the cached entries to the disk, so that the bytes can be compared: CRLF line ends, a
    // blank line before the section, and the values in the order they were set, each followed by
    // its type.
    FlushProfile(StoreFile().c_str());
    EXPECT_EQ(tvtest::ReadFileBytes(StoreFile()),
              "\r\n"
              "[SOFTWARE\\Orvane\\Omnitone]\r\n"
              "Instrument Path(32)=/home/user/Instruments\r\n"
              "Instrument Path(32)Type=2\r\n"
              "Count=5\r\n"
              "CountType=1\r\n");

    // Read back from the disk.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Omnitone", 0, 0, &key), 0);
    char data[256];
    DWORD size = sizeof data, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Instrument Path(32)", nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &size),
              0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(data, folder);
    EXPECT_EQ(size, sizeof folder);
    int32_t number = 0;
    // The string query left the text's 23 bytes in size, so it must be set to the integer's
    // capacity again.
    size = sizeof number;
    RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(type, REG_DWORD);
    RegCloseKey(key);
}

TEST_F(Registry, RootsAreAnsweredWithOne)
{
    // A root handle used directly as the key is refused with 1 by the value, enumeration and info
    // calls; only closing it returns 0. Keys have to be opened or created below a root first.
    char data[8] = "x";
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "V", nullptr, nullptr,
                              reinterpret_cast<BYTE*>(data), &size),
              1);
    EXPECT_STREQ(data, "") << "the first byte is cleared first";
    EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "V", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>("v"), 2),
              1);
    EXPECT_EQ(RegEnumKeyEx(HKEY_CURRENT_USER, 0, data, &size, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(RegQueryInfoKey(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0);
    EXPECT_EQ(Entry("V", "V"), "<none>");
}

TEST_F(Registry, AKeyUnderAnOpenedKeyJoinsThePathsWithoutASeparator)
{
    AddSections({"Top\\Sub"});
    HKEY top = Created("Top");
    HKEY joined = nullptr;
    // Open ignores the path of the parent key and looks for "\\Sub" by itself, which no section
    // matches.
    EXPECT_EQ(RegOpenKeyEx(top, "\\Sub", 0, 0, &joined), -1) << "the subkey text alone is looked for";
    // Create does join the paths: "Top" and "\\Sub" give "Top\\Sub". The caller supplies the
    // backslash, as "Sub" alone would give "TopSub".
    EXPECT_EQ(RegCreateKey(top, "\\Sub", &joined), 0);
    const char text[] = "deep";
    RegSetValueEx(joined, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(Entry("Top\\Sub", "V"), "deep");
    RegCloseKey(joined);
    RegCloseKey(top);
}
