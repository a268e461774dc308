// The settings block: defaults and Preferences.ini on a first run, the saved file read raw over
// them, the password kept off the disk, the audition-tone count, and the accessor rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"

namespace {

namespace fs = std::filesystem;

// Reads a 16-bit value with the low byte first: 3125 is 0x0C35, stored as 35 0C. The casts to BYTE
// keep a char above 0x7F from being extended as a negative number. The caller makes sure that
// offset + 1 is inside the string.
unsigned SettingsWord(const std::string& bytes, unsigned offset)
{
    return static_cast<BYTE>(bytes[offset]) | static_cast<BYTE>(bytes[offset + 1]) << 8;
}

// A resource folder of its own with the given Preferences.ini, the paths set up over it, and
// no settings file yet.
class SettingsTest : public ::testing::Test {
protected:
    // The order matters: the ini and the resource path must be in place before ConfigBasics, and
    // the file name can be built only after it, from PreferencesPath. Deleting the file last makes
    // the next LoadConfig a first run. A test may call this again to start over with other
    // preferences.
    void Start(const std::string& preferences)
    {
        const std::string resources = tvtest::MakeTempDir("res");
        tvtest::WriteFileBytes(resources + "/Preferences.ini", preferences);
        mainSetResourcePath(resources.c_str());
        ConfigBasics();
        m_file = std::string(VTBasics::PreferencesPath) + "/VT_v2.cfg";
        fs::remove(m_file);
    }
    // Every test begins with an empty Preferences.ini, so a key that is absent takes its built-in
    // value unless the test calls Start itself.
    void SetUp() override { Start(""); }
    void TearDown() override
    {
        fs::remove(m_file);
        // The resource path is shared by the whole process, so it is set back to null to keep this
        // test's folder from reaching later ones.
        mainSetResourcePath(nullptr);
        ServiceProfile();
    }

    // Copies the block by its size, as it contains zero bytes, and as a copy it keeps its contents
    // when a later LoadConfig changes the live block.
    std::string Block() const
    {
        return std::string(reinterpret_cast<const char*>(GetConfig()->m_bytes), kConfigSize);
    }

    VTBasics m_basics;
    std::string m_file;
};

// Preferences.ini is empty here, so the values in brackets in the case names are those that apply
// when the key is missing. Where such a value differs from the default in the block, the one from
// the key has to win.
TEST_F(SettingsTest, FirstRunSavesTheDefaultsAtTheirOffsets)
{
    m_basics.LoadConfig();
    ASSERT_EQ(m_basics.SaveConfig(), 1);
    const std::string saved = tvtest::ReadFileBytes(m_file);
    // The table indexes the string by fixed offsets, so a short file must end the test here.
    ASSERT_EQ(saved.size(), kConfigSize);

    struct Case {
        const char* name;
        unsigned offset;
        unsigned value;
        // True for values of two bytes, such as 1000 or 3125, which one byte could not hold.
        bool word;
    };
    const Case cases[] = {
        {"setup file name", 512, 'V', false},
        {"compiler size", 836, 1000, true},
        {"tones minus 1, from Notes to Play (4)", 841, 3, false},
        {"first audition note", 843, 60, false},
        {"last audition velocity", 874, 96, false},
        {"audition off, from Bank Audition Enable (1)", 1144, 0, false},
        {"echo mode, from MIDIThru (2)", 1146, 2, false},
        {"started", 1152, 1, false},
        {"randomise amount", 1156, 100, false},
        {"colour table entry 0", 7252, 0xC0, false},
        {"bank split", 7244, 200, true},
        {"bank audition, Bank Audition (0) over the default 1", 7652, 0, false},
        {"numeric pop-up, Popup Info (2) over the default 1", 7815, 2, false},
        {"parent/child, UseParentChild (1) over the default 0", 7826, 1, false},
        {"library mix count", 18590, 50, true},
        {"tag column 8", 18596 + 7 * 32 + 4, '8', false},
        {"VST folder count", 18861, 1, false},
        {"auto-sense at start, from its key (0) over the default 1", 22469, 0, false},
        {"lock to mouse, from its key (0) over the default 1", 25044, 0, false},
        {"Cubase version", 25052, 8, false},
        {"use MIDI time, from UseMIDITime (1)", 25057, 1, false},
        {"transfer rate, from MIDI Transfer Rate (3125)", 25058, 3125, true},
        {"remote item index", 25189, 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the cast a stored 0xFF would read as -1 in a signed char and miss the expected
        // 255.
        EXPECT_EQ(c.word ? SettingsWord(saved, c.offset) : static_cast<BYTE>(saved[c.offset]), c.value);
    }
    // The audition byte is stored inverted: 0 at offset 1144 means on and reads as 1.
    EXPECT_EQ(m_basics.MainAudition(-1), 1);
    EXPECT_EQ(MIDIDelay, 200);
    EXPECT_STREQ(m_basics.MainVSTPaths(0), (tvtest::TempHome() + "/.vst").c_str());
    EXPECT_TRUE(fs::is_directory(m_basics.MainVST3Paths(0)));

    // The file was written through a new file that replaced the old: nothing else is left.
    int entries = 0;
    // rfind with position 0 matches only at the start of a name, so a leftover such as the file
    // name with something appended is counted too.
    for (const auto& entry : fs::directory_iterator(VTBasics::PreferencesPath))
        entries += entry.path().filename().string().rfind("VT_v2.cfg", 0) == 0;
    EXPECT_EQ(entries, 1);
}

// Each key gets a value that differs from the one a first run gives, so a key that is not read
// leaves the old value and fails.
TEST_F(SettingsTest, PreferencesIniSetsItsFieldsAtEveryStart)
{
    Start("[Preferences]\r\n"
          "Bank Audition Enable=0\r\n"
          "Mouse Direction=0\r\n"
          "Playback Speed=3\r\n"
          "MIDIDelay=50\r\n"
          "Default Font=Courier\r\n"
          "[MidiX Control]\r\n"
          "MidiX Delay=700\r\n"
          "MIDI Transfer Rate=31250\r\n");
    m_basics.LoadConfig();
    const std::string block = Block();
    // Bank Audition Enable=0 is stored as 1 and read back as 0, the inverted rule again.
    EXPECT_EQ(block[1144], 1);
    EXPECT_EQ(m_basics.MainAudition(-1), 0);
    EXPECT_EQ(block[875], 0);
    EXPECT_EQ(block[7818], 0);
    // Playback Speed=3 reads back as 2, one less than in the ini, as with the tone count.
    EXPECT_EQ(m_basics.MainTonesData(-1, 1), 2);
    EXPECT_EQ(MIDIDelay, 50);
    EXPECT_STREQ(m_basics.MainDefaultFont(nullptr), "Courier");
    // 700 and 31250 need both bytes, so these checks also fail if only the low byte is written.
    EXPECT_EQ(SettingsWord(block, 7664), 700u);
    EXPECT_EQ(SettingsWord(block, 25058), 31250u);
}

// The count is first held between 1 and 16 and then stored minus 1: 17 becomes 16 and gives 15,
// while 0 and -3 become 1 and give 0.
TEST_F(SettingsTest, NotesToPlayStaysWithinTheSixteenTones)
{
    struct Case {
        const char* value;
        int count;  // MainTonesData(-1, 0): tones - 1
    };
    const Case cases[] = {{"0", 0}, {"1", 0}, {"4", 3}, {"16", 15}, {"17", 15}, {"-3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starting over for each value also removes a settings file, which would otherwise be laid
        // over the ini.
        Start(std::string("[Preferences]\nNotes to Play=") + c.value + "\n");
        m_basics.LoadConfig();
        EXPECT_EQ(m_basics.MainTonesData(-1, 0), c.count);
    }
    // The same upper limit applies to a value passed to the accessor, not only to one from the
    // ini.
    EXPECT_EQ(m_basics.MainTonesData(200, 0), 15);

    // A file from another version may hold any count; it reads as at most 15.
    std::string saved(842, '\0');
    // 842 bytes is the shortest file that still reaches offset 841, so this 255 is taken in raw
    // and has to be limited when it is read.
    saved[841] = static_cast<char>(255);
    tvtest::WriteFileBytes(m_file, saved);
    m_basics.LoadConfig();
    EXPECT_EQ(m_basics.MainTonesData(-1, 0), 15);
}

// Loads a short and a long file over the defaults. Bytes the file holds must come from it, later
// ones must equal the reference block, and the password range must equal the reference in both
// cases.
TEST_F(SettingsTest, SavedFileOverwritesOnlyTheBytesItHolds)
{
    m_basics.LoadConfig();
    const std::string reference = Block();
    for (size_t size : {size_t{100}, size_t{30000}}) {
        SCOPED_TRACE(size);
        std::string saved(size, '\0');
        // Neighbouring bytes differ, and as 7 is odd the pattern runs through all 256 values
        // before it repeats, so data loaded at a shifted offset is noticed.
        for (size_t i = 0; i < size; ++i)
            saved[i] = static_cast<char>(i * 7 + 1);
        tvtest::WriteFileBytes(m_file, saved);
        m_basics.LoadConfig();
        const std::string block = Block();
        // A file longer than the block supplies no more than kConfigSize bytes; the rest must be
        // ignored.
        const size_t held = std::min<size_t>(size, kConfigSize);
        for (size_t i = 0; i < kConfigSize; ++i) {
            const bool password = i >= cfg::AltFtpPassword && i < cfg::AltFtpPassword + 256;
            const char expected = i < held && !password ? saved[i] : reference[i];
            if (block[i] != expected) {
                // Reports the first wrong byte and leaves the loop, since one shift would
                // otherwise give thousands of failures. The other file size is still tested.
                ADD_FAILURE() << "byte " << i;
                break;
            }
        }
    }
}

// The save must blank the password in what it writes but not in the live block, and a load must
// skip that range whatever the file holds there.
TEST_F(SettingsTest, PasswordStaysInMemoryAndOffTheDisk)
{
    m_basics.LoadConfig();
    // The accessor returns a pointer into the settings, so writing through it is what sets the
    // value.
    std::strcpy(m_basics.MainGetAltFtpPassword(), "secret");
    std::strcpy(m_basics.MainGetAltFtpUsername(), "user");
    ASSERT_EQ(m_basics.SaveConfig(), 1);

    const std::string saved = tvtest::ReadFileBytes(m_file);
    ASSERT_EQ(saved.size(), kConfigSize);
    EXPECT_EQ(saved.substr(cfg::AltFtpPassword, 256), std::string(256, '\0'));
    // Five bytes, to include the terminating zero after the name.
    EXPECT_EQ(saved.substr(cfg::AltFtpUsername, 5), std::string("user", 5));
    EXPECT_STREQ(m_basics.MainGetAltFtpPassword(), "secret");

    // Loading the file with its zeros, or an older one with a password in the clear, keeps the
    // password of this session.
    m_basics.LoadConfig();
    EXPECT_STREQ(m_basics.MainGetAltFtpPassword(), "secret");
    std::string old = saved;
    // Replaces seven zeros by seven characters, so the file keeps its length and every other
    // offset stays right.
    old.replace(cfg::AltFtpPassword, 7, "oldpass");
    tvtest::WriteFileBytes(m_file, old);
    m_basics.LoadConfig();
    EXPECT_STREQ(m_basics.MainGetAltFtpPassword(), "secret");
    // The name beside it does come from the file, so the load really took place.
    EXPECT_STREQ(m_basics.MainGetAltFtpUsername(), "user");
}

// For each accessor this checks the returned value and the stored byte separately, because the two
// can differ: 250 is stored as given but reads as 250 - 256 = -6.
TEST_F(SettingsTest, AccessorsFollowTheirRules)
{
    m_basics.LoadConfig();
    // Must come before the table, since in environment 2 the echo mode is forced to 0 and the
    // first cases would fail.
    m_basics.MainEnvironment(0);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and get the
        // object as an argument.
        int (*call)(VTBasics&);
        int result;
        unsigned offset;
        int stored;
    };
    const Case cases[] = {
        {"echo mode 1 means 2", [](VTBasics& b) { return b.MainEchoMode(1); }, 2, 1146, 2},
        {"echo mode 3 means 2", [](VTBasics& b) { return b.MainEchoMode(3); }, 2, 1146, 2},
        {"echo mode 0", [](VTBasics& b) { return b.MainEchoMode(0); }, 0, 1146, 0},
        {"VST folder count 11 only reads", [](VTBasics& b) { return b.MainVSTPathsCount(11); }, 1,
         18861, 1},
        {"XML file count 20 stores", [](VTBasics& b) { return b.MainXMLFilesCount(20); }, 20,
         12954, 20},
        {"grid width 0 reads as 1", [](VTBasics& b) { return b.MainGridW(0); }, 1, 7824, 0},
        {"mix count 0 keeps 50", [](VTBasics& b) { return b.MainLibNumMix(0); }, 50, 18590, 50},
        {"backup stores and answers 0", [](VTBasics& b) { return b.MainBackup(0); }, 0, 1145, 0},
        {"audition off stores as given", [](VTBasics& b) { return b.MainAudition(1); }, 0, 1144, 1},
        {"mouse sensitivity reads signed", [](VTBasics& b) { return b.MainMouseSens(250); }, -6,
         876, 250},
        {"pinch scaling stores 1", [](VTBasics& b) { return b.MainIOSEditorPinchScaling(0); }, 1,
         25193, 1},
        {"sequencer port 17", [](VTBasics& b) { return b.MainSeqPort(17, 4); }, 4, 7234, 4},
        {"tone 16 velocity", [](VTBasics& b) { return b.MainTonesData(33, 33); }, 33, 874, 33},
        {"negative only reads", [](VTBasics& b) { return b.MainRefresh(-1); }, 25, 7316, 25},
    };
    // The cases run in order on one block, so each sees what the earlier ones stored. The stored
    // byte is read after the call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(m_basics), c.result);
        EXPECT_EQ(GetConfig()->m_bytes[c.offset], c.stored);
    }
    // Index 10 is beyond the VST folders and gives null, so callers have to check. XML file names
    // lie 256 bytes apart.
    EXPECT_EQ(m_basics.MainVSTPaths(10), nullptr);
    EXPECT_EQ(m_basics.MainXMLFiles(19), m_basics.MainXMLFiles(0) + 19 * 256);
    EXPECT_STREQ(m_basics.MainDefaultFont(""), "Verdana");
    // 10 is past the last known name and yields an empty text rather than null; 0 selects the
    // first name.
    GetConfig()->m_bytes[cfg::CubaseVersion] = 10;
    EXPECT_STREQ(m_basics.CubaseVersion(), "");
    GetConfig()->m_bytes[cfg::CubaseVersion] = 0;
    EXPECT_STREQ(m_basics.CubaseVersion(), "Cubase SX 2");

    // Window kinds that were never stored read as 0 and leave the rectangle alone.
    short rect[4] = {1, 2, 3, 4};
    // A first argument of -1 only reads and 0 stores. The return value tells whether the kind has
    // a stored rectangle, so a caller must not use the rectangle after a 0.
    EXPECT_EQ(m_basics.MainGetLeftTop(-1, 9, rect), 0);
    EXPECT_EQ(rect[0], 1);
    short stored[4] = {-10, 20, 300, 400};
    EXPECT_EQ(m_basics.MainGetLeftTop(0, 9, stored), 1);
    EXPECT_EQ(m_basics.MainGetLeftTop(-1, 9, rect), 1);
    // The coordinates are signed: a window left of the screen edge has to come back as -10.
    EXPECT_EQ(rect[0], -10);
    EXPECT_EQ(rect[3], 400);

    // In a plug-in the echo belongs to the host.
    m_basics.MainEnvironment(2);
    EXPECT_EQ(m_basics.MainEchoMode(2), 0);
    EXPECT_EQ(GetConfig()->m_bytes[cfg::EchoMode], 0);
    // Applying the settings again must not bring the echo back while the environment is still the
    // plug-in.
    m_basics.MainSetConfig();
    EXPECT_EQ(GetConfig()->m_bytes[cfg::EchoMode], 0);
    m_basics.MainEnvironment(0);
}

// The suffix goes before the extension and only when the name does not already end in it. "VST2"
// ends in 2 but not in "_v2", so it still gets one; a second call on a finished name changes
// nothing.
TEST(SettingsFileName, GetsTheVersionSuffixOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/p/VT.cfg", "/p/VT_v2.cfg"},
        {"/p/VT_v2.cfg", "/p/VT_v2.cfg"},
        {"/p/VST2.cfg", "/p/VST2_v2.cfg"},
    };
    for (const auto& [name, expected] : cases) {
        CString text(name);
        CreateNewName(text);
        EXPECT_STREQ(text, expected);
    }
}

}  // namespace
