// The set as a VST bank file: every field before the compressed set, the fixed MFX section,
// the set file inside after inflating, the plug-in ID from the module INI, and what a failure
// leaves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetParts.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using setstest::AddParts;
using setstest::FakeSetWindow;
using setstest::RecordingWindow;

// Makes the folder if needed and leaves its contents alone, so files of earlier runs may still be
// there.
fs::path Scratch(const char* name)
{
    const fs::path path = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") / name;
    fs::create_directories(path);
    return path;
}

// Opens at the end so that tellg gives the size, then goes back to read. A file that can't be
// opened gives an empty vector.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<BYTE> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The studio window's compression of message 33071: zlib's gzip at level 6.
class GzipStudio : public CWnd {
public:
    // The two parameters are the addresses of the source and target paths. Message 33071 does the
    // compression while the sender waits, so the file is there when the call returns.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != 33071)
            return 0;
        // Copies, because Win2PosixPath rewrites the buffer it is given and the sender's strings
        // should stay as they are.
        std::string from = reinterpret_cast<const char*>(w);
        std::string to = reinterpret_cast<const char*>(l);
        Win2PosixPath(from.data(), false);
        Win2PosixPath(to.data(), false);
        const Bytes set = ReadAll(from);
        gzFile out = gzopen(to.c_str(), "wb6");
        gzwrite(out, set.data(), static_cast<unsigned>(set.size()));
        gzclose(out);
        return 0;
    }
};

// Unpacks in steps of 4096 bytes until zlib reports something other than Z_OK. Only a stream that
// ends properly counts; a cut or damaged one gives an empty result, which the caller's size check
// then reports.
Bytes Inflate(const BYTE* data, size_t size)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header instead of its own.
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = const_cast<BYTE*>(data);
    z.avail_in = static_cast<uInt>(size);
    Bytes out;
    BYTE buffer[4096];
    int state = Z_OK;
    while (state == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        state = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return state == Z_STREAM_END ? out : Bytes{};
}

// The bank file mixes byte orders: the outer fields and the set inside are read with Big, the size
// behind "DATA" with Little. Both need four bytes from the offset on.
DWORD Big(const Bytes& b, size_t at) { return DWORD(b[at]) << 24 | DWORD(b[at + 1]) << 16 | DWORD(b[at + 2]) << 8 | b[at + 3]; }
DWORD Little(const Bytes& b, size_t at) { return DWORD(b[at + 3]) << 24 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 1]) << 8 | b[at]; }
std::string Text(const Bytes& b, size_t at, size_t n) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)); }

// The MFX section, written out from its table.
Bytes ExpectedMfx()
{
    // Starts from zeros, so only the other bytes are listed and any stray value in a gap fails the
    // comparison.
    Bytes m(430, 0);
    const auto put = [&](size_t at, const char* s) { std::memcpy(&m[at], s, std::strlen(s)); };
    // Low byte first, 0x01A6 is 422, the 430 bytes less the first 8.
    put(0, "MFX "), m[4] = 0xA6, m[5] = 0x01, put(8, "MFX "), m[12] = 0x1A, m[13] = 0x01;
    m[272] = 1, m[276] = 100, m[278] = 100, m[282] = 255, m[284] = 20;
    // Each size counts from its own field to the next tag: 298 + 39 = 337 for "BANK", 341 + 40 =
    // 381 for "DBAS", and 385 + 45 = 430, the end.
    put(294, "PTCH"), m[298] = 39, m[312] = 1, put(315, "1:1:0"), m[335] = 1;
    put(337, "BANK"), m[341] = 40, m[353] = m[355] = m[356] = 1, put(359, "1:1:0"), m[379] = 1;
    put(381, "DBAS"), m[385] = 45, m[397] = 1, put(404, "1:1:0"), m[424] = m[426] = 1;
    return m;
}

// Sends the data and instrument paths to scratch folders, so that the export's temporary files and
// the module INI stay out of a real installation.
class FolderBasics : public VTBasics {
public:
    int MainGetDataPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", Scratch("fxb-data").c_str());
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", Scratch("fxb-instruments").c_str());
    }
};

// Links the parts the export goes through: the document asks its set window, that one its main
// frame, and the frame gives the studio window that compresses. File panel and alerts are answered
// by hooks.
class VstBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Looks at studioOpen at each call, so a test can close the studio window between two
        // exports.
        frame.answer = [this](UINT message, WPARAM, LPARAM) -> LRESULT {
            return message == 33074 && studioOpen ? reinterpret_cast<LRESULT>(&studio) : 0;
        };
        window.mainFrame = &frame;
        doc.SetWnd(&window);
        // The panel's choice is whatever answer holds at that moment; the pointer stays good as
        // long as the string isn't changed.
        HsSetFilePanelHook([](const HsFilePanel&, void* self) { return static_cast<VstBank*>(self)->answer.c_str(); },
                           this);
        // Caption and text are joined with a bar, so one comparison covers both.
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<VstBank*>(self)->alerts.emplace_back(std::string(alert.caption) + "|" + alert.text);
                return 0;
            },
            this);
        savedStudio = *StudioDoc.GetInstrDrvListAddr();
        // Put in front of the drivers already there, which stay reachable behind it.
        instrument.m_next = savedStudio;
        std::strcpy(instrument.m_displayName, "Lead");
        *StudioDoc.GetInstrDrvListAddr() = &instrument;
        char data[256] = {};
        doc.GetBasics()->MainGetDataPath(data, sizeof data);
        exportFolder = fs::path(data) / "VST-FXB";
        fs::create_directories(exportFolder);
    }
    void TearDown() override
    {
        *StudioDoc.GetInstrDrvListAddr() = savedStudio;
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
        doc.SetWnd(nullptr);
    }

    // Writes the module INI of the studio instrument "Lead" (a new name each time, so that no
    // cached copy is read), with the "AUCode" line when given.
    void ModuleIni(const char* auCode)
    {
        // Static, because each test has a new fixture object and a member would start again at the
        // same name.
        static int serial = 0;
        const std::string name = "Lead" + std::to_string(++serial) + ".ini";
        std::ofstream(Scratch("fxb-instruments") / name)
            << "[Instrument]\n" << (auCode != nullptr ? std::string("AUCode=") + auCode + "\n" : "");
        instrument.m_iniFile = name.c_str();
    }

    int Write(const fs::path& target)
    {
        // WriteVstFxb takes a writable buffer for the folder, hence the copy.
        std::string folder = exportFolder.string();
        return doc.WriteVstFxb(target.c_str(), folder.data());
    }

    RecordingWindow frame;
    GzipStudio studio;
    bool studioOpen = true;
    // Declared before doc, so the document is destroyed first.
    FakeSetWindow window;
    VTGrpDoc doc{new FolderBasics};
    VTDrvList instrument;
    VTDrvList* savedStudio = nullptr;
    fs::path exportFolder;
    std::string answer;
    std::vector<std::string> alerts;
};

TEST_F(VstBank, FieldsMfxSectionAndTheSetInside)
{
    AddParts(doc, {{.id = 3, .dataLength = 4000, .fill = 0x41}, {.id = 4, .bank = true, .dataLength = 64}});
    struct Case {
        const char* auCode;
        Bytes id;
    };
    // The ID always has four bytes: "AB" is filled up with zeros, a missing key gives four zeros,
    // and "WXYZ12" is cut to its first four characters.
    const Case cases[] = {{"AB", {0x41, 0x42, 0, 0}}, {nullptr, {0, 0, 0, 0}}, {"WXYZ12", {'W', 'X', 'Y', 'Z'}}};
    const fs::path target = Scratch("fxb-out") / "set.fxb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auCode != nullptr ? c.auCode : "no key");
        ModuleIni(c.auCode);
        ASSERT_EQ(Write(target), 0);
        const Bytes b = ReadAll(target);
        ASSERT_GT(b.size(), 612u);
        // 610 bytes come before the compressed set, so n is its size. The sizes follow from that:
        // at 4, the file less 8 bytes (n + 602); at 156, all from offset 160 on (n + 450).
        const DWORD n = static_cast<DWORD>(b.size() - 610);
        EXPECT_EQ(Text(b, 0, 4), "CcnK");
        EXPECT_EQ(Big(b, 4), n + 602);
        EXPECT_EQ(Text(b, 8, 4), "FBCh");
        EXPECT_EQ(Big(b, 12), 1u);
        EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), c.id);
        EXPECT_EQ(Big(b, 20), 1u);
        EXPECT_EQ(Big(b, 24), 1u);
        EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 156), Bytes(128, 0));
        EXPECT_EQ(Big(b, 156), n + 450);
        EXPECT_EQ(Text(b, 160, 4), "KLZD");
        EXPECT_EQ(Bytes(b.begin() + 164, b.begin() + 172), (Bytes{4, 0, 0, 0, 2, 0, 0, 0}));
        // 172 + 430 = 602, where "DATA" begins.
        EXPECT_EQ(Bytes(b.begin() + 172, b.begin() + 602), ExpectedMfx());
        EXPECT_EQ(Text(b, 602, 4), "DATA");
        EXPECT_EQ(Little(b, 606), n);
        // 1F 8B opens every gzip stream.
        EXPECT_EQ(b[610], 0x1F);
        EXPECT_EQ(b[611], 0x8B);
        const Bytes set = Inflate(b.data() + 610, n);
        ASSERT_GT(set.size(), 12u);
        EXPECT_EQ(Text(set, 0, 4), "LIST");
        // The inner size leaves out the tag and the size field itself, 8 bytes.
        EXPECT_EQ(Big(set, 4), set.size() - 8);
        EXPECT_EQ(Text(set, 8, 4), "    ");
    }
    // Both temporary files have to be gone after a successful export.
    EXPECT_FALSE(fs::exists(exportFolder / "tempfile.klg"));
    EXPECT_FALSE(fs::exists(exportFolder / "tempfile.cmp"));
}

TEST_F(VstBank, FailuresAreShownAndLeaveTheOldFile)
{
    const fs::path target = Scratch("fxb-out") / "old.fxb";
    struct Case {
        const char* name;
        bool withComponents;
        bool studioOpen;
        const char* shown;
    };
    const Case cases[] = {
        {"studio window closed", true, false, "Studio Window must be open to save a file as .fxb"},
        {"empty set", false, true, "Failed to create temporary Set file. fxb not created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is shared by the cases, so the components of the previous one must go
        // first.
        doc.ClearList();
        if (c.withComponents)
            AddParts(doc, {{.id = 3}});
        studioOpen = c.studioOpen;
        // Written anew for each case, so the later comparison proves that this export left the
        // target alone.
        std::ofstream(target) << "old bank";
        answer = target.string();
        alerts.clear();
        // Goes through the file panel, so answer has to be set by now.
        doc.SaveAsVstFxb();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], std::string("FXB File Write Error|") + c.shown);
        EXPECT_EQ(ReadAll(target), (Bytes{'o', 'l', 'd', ' ', 'b', 'a', 'n', 'k'}));
        EXPECT_FALSE(fs::exists(exportFolder / "tempfile.klg"));
    }
    // Without a set window nobody can reach the studio window either.
    doc.SetWnd(nullptr);
    // The last case left the set empty and the studio window open. With a component added, the
    // error can only come from the missing set window.
    AddParts(doc, {{.id = 3}});
    EXPECT_EQ(Write(target), 3);
}

}  // namespace
