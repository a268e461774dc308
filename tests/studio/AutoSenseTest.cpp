// AutoSense without MIDI: what a module INI asks for, which replies count as an identity of the
// module's maker, how the identity records match, the device number a reply names, the
// not-found message, which error documents may be opened; and the names the module chooser
// offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempHome.h"
#include "studio/AutoSense.h"
#include "studio/InstrumentChooser.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

std::string WriteIni(const std::string& text)
{
    const fs::path path = fs::path(tvtest::MakeTempDir("autosense")) / "Module.ini";
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // text is on disk before the path is returned.
    std::ofstream(path) << text;
    return path.string();
}

autosense::InquirySettings OneByteMaker(BYTE id, int length)
{
    // Fields not set here keep the defaults of InquirySettings.
    autosense::InquirySettings s;
    s.idSize = 1;
    s.id[0] = id;
    s.length = length;
    return s;
}

}  // namespace

TEST(AutoSenseReplies, OnlyWholeIdentityRepliesOfTheMakerCount)
{
    // F0 7E, the device number 10, 06 02 for an identity reply, the maker 41, eight identity bytes
    // and the closing F7: 5 + 1 + 8 + 1 = 15 bytes. The identity data therefore starts at index 6.
    const Bytes good = {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x10, 0x00, 0x20, 0x00,
                        0x01, 0x02, 0x03, 0x04, 0xF7};
    struct Case {
        const char* what;
        Bytes reply;
        int length;
        int start;
    };
    Bytes otherMaker = good;
    otherMaker[5] = 0x43;
    Bytes request = good;
    // 06 01 is the identity request, which a device may echo back; it must not pass for a reply.
    request[4] = 0x01;
    Bytes unclosed = good;
    unclosed[14] = 0x00;
    Bytes longer = good;
    // The extra byte goes before F7, so the message has 16 bytes and is still closed. Length is
    // then the sole reason to refuse it when 15 is expected.
    longer.insert(longer.end() - 1, 0x00);
    // A start of -1 means refused. A length of -1 lifts the length check but not the need for
    // enough bytes: the last two replies are properly closed, yet too short to hold the whole
    // identity.
    const Case cases[] = {
        {"an identity reply of the expected length", good, 15, 6},
        {"any length with -1", longer, -1, 6},
        {"a reply of another length", longer, 15, -1},
        {"another maker", otherMaker, 15, -1},
        {"an inquiry, not a reply", request, 15, -1},
        {"a message without its F7", unclosed, 15, -1},
        {"some other SysEx", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, 15, -1},
        {"a 5-byte reply, any length allowed", {0xF0, 0x7E, 0x10, 0x06, 0xF7}, -1, -1},
        {"a reply short of its identity bytes, any length allowed",
         {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x10, 0x00, 0xF7}, -1, -1},
    };
    for (const Case& c : cases) {
        const autosense::InquirySettings s = OneByteMaker(0x41, c.length);
        EXPECT_EQ(autosense::IdentityDataStart(s, c.reply.data(), c.reply.size()), c.start) << c.what;
    }
    // With a three-byte ID the maker takes indexes 5 to 7, so the data starts at 8 and the whole
    // reply has 5 + 3 + 8 + 1 = 17 bytes.
    autosense::InquirySettings three = OneByteMaker(0x00, 17);
    three.idSize = 3;
    three.id[1] = 0x20;
    three.id[2] = 0x33;
    const Bytes threeByte = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x33, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7};
    EXPECT_EQ(autosense::IdentityDataStart(three, threeByte.data(), threeByte.size()), 8);
}

TEST(AutoSenseReplies, RecordsMatchExactlyOrFromAMinimumVersion)
{
    // The identity data of F0 7E 10 06 02 41 | 10 00 20 00 01 02 03 04 | F7, ASCII5 0.
    const BYTE data[9] = {0x10, 0x00, 0x20, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00};
    // Positions left out keep the defaults of IdentityRecord, which the first case below shows to
    // match any data.
    auto record = [](std::vector<int> family, std::vector<int> ascii, int minimum) {
        autosense::IdentityRecord r;
        for (size_t i = 0; i < family.size(); ++i)
            r.family[i] = static_cast<int8_t>(family[i]);
        for (size_t i = 0; i < ascii.size(); ++i)
            r.ascii[i] = static_cast<int8_t>(ascii[i]);
        r.minimumVersion = minimum;
        return r;
    };
    struct Case {
        const char* what;
        autosense::IdentityRecord record;
        bool matches;
    };
    const Case cases[] = {
        {"any identity", record({}, {}, 0), true},
        {"family and member", record({0x10, 0x00, 0x20, 0x00}, {}, 0), true},
        {"another member", record({0x10, 0x00, 0x21, 0x00}, {}, 0), false},
        {"the exact version", record({}, {1, 2, 3, 4, 0}, 0), true},
        {"another exact version", record({}, {1, 2, 3, 5}, 0), false},
        {"minimum 1.2.3.3", record({}, {1, 2, 3, 3}, 1), true},
        {"minimum 1.2.3.4", record({}, {1, 2, 3, 4}, 1), true},
        {"minimum 1.2.3.5", record({}, {1, 2, 3, 5}, 1), false},
        {"minimum 2 on the first byte only", record({}, {2, -1, -1, -1}, 1), false},
        {"minimum 1.3 on the last bytes only", record({}, {-1, -1, 3, 4}, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autosense::RecordMatches(c.record, data), c.matches) << c.what;
}

TEST(AutoSenseReplies, TheDeviceNumberComesFromTheReplyOrTheAllCall)
{
    struct Case {
        BYTE reply;
        int asked;
        int device;
    };
    // A reply of 0x10 names its device, whatever number was asked. 127 is the all-call number and
    // names none, so the asked number is taken: 5 gives 5, and -1, which is no device number,
    // gives 0.
    const Case cases[] = {{0x10, 127, 0x10}, {0x10, 3, 0x10}, {127, -1, 0}, {127, 5, 5}, {127, 127, 127}};
    for (const Case& c : cases)
        EXPECT_EQ(autosense::FoundDevice(c.reply, c.asked), c.device) << int(c.reply) << " asked " << c.asked;
}

TEST(AutoSenseSettings, TheModuleIniIsReadWithItsDefaultsAndLimits)
{
    // Several values are out of range or missing on purpose, so that the checks below cover limits
    // as well as defaults.
    const std::string ini = WriteIni(
        "[Pre Device Inquiry]\nSize=3\n0=240\n1=500\n2=247\nSleep=20\n"
        "[Device Inquiry]\nEnable=1\nIDSize=1\nID1=65\nID2=9\nID3=9\nChMin=-5\nChMax=200\n"
        "Repeats=0\nNumInquiry=2\n"
        "[Device Inquiry 1]\nFamily1=16\nSelect=-4\nnthResponse=0\n"
        "[Device Inquiry 2]\nASCII1=1\nASCII2=2\nASCII3=3\nASCII4=5\nASCIIisMinimumVersion=1\nSelect=2\nnthResponse=2\n");
    const autosense::InquirySettings s = autosense::ReadInquirySettings(ini.c_str(), false);
    EXPECT_EQ(s.enable, 1);
    EXPECT_EQ(s.length, 15);  // 0: the one-byte ID's length
    // ChMin -5 is raised to -1, ChMax 200 lowered to 127 and Repeats 0 raised to 1. Separation is
    // missing from the file and gets its default of 30.
    EXPECT_EQ(s.chMin, -1);
    EXPECT_EQ(s.chMax, 127);
    EXPECT_EQ(s.repeats, 1);
    EXPECT_EQ(s.separation, 30);
    // NumInquiry=2 asks for the sections "Device Inquiry 1" and "Device Inquiry 2". The ASSERT
    // protects the indexing that follows.
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0].family[0], 16);
    // A family byte missing from the file becomes -1, which matches anything. Below, Select -4 is
    // raised to 0 and nthResponse 0 to 1.
    EXPECT_EQ(s.records[0].family[1], -1);
    EXPECT_EQ(s.records[0].select, 0);
    EXPECT_EQ(s.records[0].nthResponse, 1);
    EXPECT_EQ(s.records[1].select, 2);
    EXPECT_EQ(s.records[1].nthResponse, 2);
    EXPECT_EQ(s.records[1].minimumVersion, 1);
    // With true the same file is read by narrower rules: ChMin stops at 0, and the minimum-version
    // flag and nthResponse=2 have no effect.
    const autosense::InquirySettings old = autosense::ReadInquirySettings(ini.c_str(), true);
    EXPECT_EQ(old.chMin, 0);
    EXPECT_EQ(old.records[1].minimumVersion, 0);
    EXPECT_EQ(old.records[1].nthResponse, 1);
    int sleep = 0;
    // The numbers are decimal and cut to one byte: 240 is F0, 247 is F7, and 500 - 256 = 244 is
    // F4.
    EXPECT_EQ(autosense::PreInquiryBytes(ini.c_str(), &sleep), (Bytes{0xF0, 0xF4, 0xF7}));
    EXPECT_EQ(sleep, 20);
}

TEST(AutoSenseMessages, TheNotFoundTextNamesTheVersionsLookedFor)
{
    struct Case {
        std::vector<DWORD> versions;
        bool minimum;
        std::string text;
    };
    // A version is packed with its first part in the lowest byte, so 0x04030201 reads 1.2.3.4. FF
    // bytes are left out: 0xFFFF0201 is 1.2, and 0xFFFFFFFF adds no text at all.
    const Case cases[] = {
        {{}, false, ""},
        {{0xFFFFFFFF}, false, ""},
        {{0x04030201}, false, " with OS v1.2.3.4"},
        {{0xFFFF0201, 0xFFFF0301}, false, " with OS v1.2 or 1.3"},
        {{0xFFFF0201, 0xFFFF0301, 0xFFFF0401}, false, " with OS v1.2, 1.3 or 1.4"},
        {{0x05030201}, true, " with OS v1.2.3.5 or higher"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autosense::VersionText(c.versions, c.minimum), c.text);
    EXPECT_EQ(autosense::NotFoundText("Demo Synth", "", false),
              "A compatible Demo Synth was not detected.\n\nPlease verify that it is connected and "
              "running then try again.\nAlternately, manually configure the MIDI setup using the "
              "Studio Window Settings button.");
    const std::string versioned = autosense::NotFoundText("", " with OS v1.2", true);
    // rfind with position 0 can match just at the start, so this checks the beginning of the
    // message. An empty name turns into "Unknown Instrument".
    EXPECT_EQ(versioned.rfind("A compatible Unknown Instrument with OS v1.2 was not detected.", 0), 0u);
    EXPECT_NE(versioned.find("using Preferences.\n\nCheck your unit's OS and upgrade if applicable. "),
              std::string::npos);
}

TEST(AutoSenseMessages, OnlyPlainDocumentsInsideTheModuleFolderAreOpened)
{
    const fs::path root = tvtest::MakeTempDir("errorurl");
    const fs::path module = root / "Synth";
    fs::create_directories(module / "docs");
    // run.sh does exist, so its refusal below comes from its type and not from a missing file.
    for (const char* name : {"Help.pdf", "docs/Help.html", "Read.txt", "run.sh"})
        std::ofstream(module / name) << "x";
    std::ofstream(root / "Other.pdf") << "x";
    // The link's own path lies inside the module folder and its target outside, so looking at the
    // path text alone would let it through.
    fs::create_symlink(root / "Other.pdf", module / "Linked.pdf");
    struct Case {
        const char* url;
        bool opened;
    };
    // Backslashes work as separators too. Refused are absolute and drive paths, a step up with
    // "..", files beside the module folder, missing files and an empty address.
    const Case cases[] = {
        {"Synth/Help.pdf", true},     {"Synth\\docs\\Help.html", true}, {"Synth/Read.txt", true},
        {"Synth/run.sh", false},      {"Synth/Missing.pdf", false},     {"Other.pdf", false},
        {"Synth/../Other.pdf", false}, {"/etc/passwd.txt", false},       {"C:x.pdf", false},
        {"Synth/Linked.pdf", false},  {"", false},
    };
    for (const Case& c : cases) {
        const std::string document = autosense::ErrorDocument(root.c_str(), "Synth", c.url);
        EXPECT_EQ(!document.empty(), c.opened) << c.url << " gave " << document;
    }
}

TEST(ModuleChooser, ModuleFilesAreListedUnderTheirInstrumentNames)
{
    struct Case {
        const char* file;
        const char* name;
    };
    // k5000, dx7 and tg-33 come out in capitals, while ab gets just a capital first letter; 7th
    // and Demo Synth stay as written. An empty name means the file is not listed, as for a
    // semicolon or a path in the name.
    const Case cases[] = {
        {"k5000.ini", "K5000"}, {"a-1.ini", "A-1"},   {"dx7.ini", "DX7"},   {"tg-33.ini", "TG-33"},
        {"Demo Synth.ini", "Demo Synth"}, {"ab.ini", "Ab"}, {"7th.ini", "7th"}, {"x.ini", "X"},
        {".ini", ""}, {"bad;name.ini", ""}, {"..\\up.ini", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(studio::ModuleListName(c.file), c.name) << c.file;
}
