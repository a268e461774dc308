// The plug-in state chunk on the VST, Audio Unit and stream paths: its bytes, the readers'
// checks and messages, state that travels from one instance to another, the set file of the
// set's VST bank export, and chunks that must change nothing; no temporary file stays.
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "plugins/common/HostFlavours.h"
#include "plugins/common/MfxOptAddin.h"
#include "plugins/common/StateChunk.h"
#include "sets/VTGrpDoc.h"
#include "studio/ModuleArchive.h"
#include "tests/plugins/helpers/AddinFixture.h"
#include "tests/sets/helpers/FakeSetWindow.h"

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t Get32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void Put32(Bytes& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

std::string Text(const Bytes& b, size_t at, size_t n)
{
    return at + n <= b.size() ? std::string(reinterpret_cast<const char*>(b.data() + at), n) : "";
}

Bytes Inflate(const unsigned char* data, size_t size)
{
    std::string out;
    std::string error;
    klz::InflateEntry(data, size, 1 << 28, &out, &error);
    return Bytes(out.begin(), out.end());
}

Bytes Gzip(const Bytes& plain)
{
    const std::string dir = tvtest::MakeTempDir("gz");
    tvtest::WriteFileBytes(dir + "/plain", std::string(plain.begin(), plain.end()));
    KLFileCompress((dir + "/plain").c_str(), (dir + "/packed").c_str());
    const std::string packed = tvtest::ReadFileBytes(dir + "/packed");
    return Bytes(packed.begin(), packed.end());
}

// A chunk with other set bytes (and version) in place of its own.
Bytes WithData(const Bytes& chunk, const Bytes& data, uint16_t version = 2)
{
    const uint32_t m = Get32(chunk, 16);
    Bytes out(chunk.begin(), chunk.begin() + 28 + m);
    out[8] = static_cast<unsigned char>(version);
    Put32(out, 24 + m, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The set window as the Audio Unit path meets it: busy while it receives; a list handed to it
// goes to the set, as the real window's 33075 does.
class ReceivingSetWindow : public setstest::FakeSetWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        messages.push_back(message);
        if (message == kSetWindowBusy)
            return busy ? 1 : 0;
        if (message == kSetWindowCloseEditors && set != nullptr)
            set->ClearList();
        if (message == kSetWindowLoadList && set != nullptr)
            set->Add(reinterpret_cast<VTDataList*>(l));
        return 0;
    }
    bool busy = false;
    VTGrpDoc* set = nullptr;
};

class PluginState : public ::testing::Test {
protected:
    // An instance of the flavour whose components carry bytes made from seed (0: as made).
    template <class Flavour, class... Args>
    std::unique_ptr<Flavour> Make(BYTE seed, Args... args)
    {
        auto addin = std::make_unique<Flavour>("Addin Demo", args..., &FakeSet::Make);
        sets.push_back(FakeSet::last);
        if (seed != 0)
            Fill(*FakeSet::last, seed);
        // Nothing is sent to the instrument when the chunk is taken.
        addin->GetSendObject().m_dbas.patchKind = 0;
        return addin;
    }
    std::unique_ptr<VSTTonevaultPluginHostAddin> Vst(BYTE seed)
    {
        return Make<VSTTonevaultPluginHostAddin>(seed, static_cast<AudioEffectX*>(nullptr), 0);
    }
    std::unique_ptr<AUTonevaultPluginHostAddin> Au(BYTE seed)
    {
        return Make<AUTonevaultPluginHostAddin>(seed, static_cast<TonevaultAU*>(nullptr));
    }

    static void Fill(FakeSet& set, BYTE seed)
    {
        for (VTDataList* entry : set.entries) {
            DataFile* file = entry->m_pDataFile;
            for (DWORD i = 0; i < file->m_bodyLen; ++i)
                file->m_pBody[i] = static_cast<BYTE>(seed + 7 * i + GetSynth(file)->m_instrumentId);
        }
    }

    // What the set holds: each component's type id and bytes.
    static std::vector<std::pair<WORD, Bytes>> Contents(const FakeSet& set)
    {
        std::vector<std::pair<WORD, Bytes>> contents;
        for (VTDataList* entry : set.entries) {
            const DataFile* file = entry->m_pDataFile;
            contents.emplace_back(GetSynth(file)->m_instrumentId,
                                  Bytes(file->m_pBody, file->m_pBody + file->m_bodyLen));
        }
        return contents;
    }

    static Bytes Saved(VSTTonevaultPluginHostAddin& addin)
    {
        unsigned char* chunk = nullptr;
        const long length = addin.Save(&chunk, 0, false);
        return chunk != nullptr ? Bytes(chunk, chunk + length) : Bytes();
    }
    static Bytes Saved(AUTonevaultPluginHostAddin& addin)
    {
        unsigned char* chunk = nullptr;
        long length = 0;
        if (addin.SaveState(&chunk, length) == 0 || chunk == nullptr)
            return {};
        Bytes bytes(chunk, chunk + length);
        delete[] chunk;
        return bytes;
    }

    bool Boxed(const std::string& part) const
    {
        for (const std::string& box : boxes.boxes)
            if (box.find(part) != std::string::npos)
                return true;
        return false;
    }

    plugintest::RunEnvironment environment{2};
    plugintest::OwnTempFolder temp;
    plugintest::AddinInstrument module{"VstMax=40\n"};
    std::vector<FakeSet*> sets;
    BoxRecorder boxes;
};

// A default instance's chunk: the header, the settings blocks where the format puts them, and
// the set file compressed with gzip behind "DATA".
TEST_F(PluginState, DefaultInstanceChunkIsLaidOutAsTheFormatSays)
{
    auto addin = Make<VSTTonevaultPluginHostAddin>(0, static_cast<AudioEffectX*>(nullptr), 0);
    addin->GetSendObject().m_dbas.patchKind = 1;  // the instance as made
    const Bytes chunk = Saved(*addin);
    ASSERT_GT(chunk.size(), 460u);
    const unsigned char head[] = {'K', 'L', 'Z', 'D', 4,    0,    0, 0, 2, 0, 0, 0, 'M', 'F',
                                  'X', ' ', 0xAB, 0x01, 0,    0,    'M', 'F', 'X', ' ', 0x1E, 0x01, 0, 0};
    EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 28), Bytes(std::begin(head), std::end(head)));
    EXPECT_EQ(Text(chunk, 310, 4), "PTCH");
    EXPECT_EQ(Text(chunk, 331, 6), std::string("1:1:0\0", 6));
    EXPECT_EQ(Text(chunk, 353, 4), "BANK");
    EXPECT_EQ(Text(chunk, 397, 4), "DBAS");
    EXPECT_EQ(Text(chunk, 447, 4), "DATA");
    EXPECT_EQ(chunk[455], 0x1F);
    EXPECT_EQ(chunk[456], 0x8B);
    const uint32_t n = Get32(chunk, 451);
    EXPECT_EQ(chunk.size(), 455u + n);
    // The compressed set file holds the set.
    const Bytes set = Inflate(chunk.data() + 455, n);
    EXPECT_EQ(Text(set, 0, 4), "LIST");
    EXPECT_TRUE(temp.Files().empty());
}

struct ReadCase {
    const char* name;
    std::function<Bytes(const Bytes& good, const Bytes& foreign)> chunk;
    int taken;
    const char* box;  // a part of the box shown, or null for none
};

// What the readers make of header lengths, versions, the tags and another instrument's set;
// a refused chunk leaves the set and the settings as they were.
TEST_F(PluginState, ReadersCheckTheChunkAsTheFormatSays)
{
    auto source = Vst(3);
    source->GetSendObject().m_dbas.onStart = 1;
    const Bytes good = Saved(*source);
    // A set of another instrument's components (type ids 7 and 8).
    auto other = Vst(5);
    FakeSet& otherSet = *sets.back();
    ::FreeDataFile(otherSet.entries[2]->m_pDataFile);
    ::FreeDataFile(otherSet.entries[3]->m_pDataFile);
    delete otherSet.entries[2];
    delete otherSet.entries[3];
    otherSet.entries.resize(2);
    for (int i = 0; i < 2; ++i) {
        Synth* synth = GetSynth(otherSet.entries[static_cast<size_t>(i)]->m_pDataFile);
        synth->m_instrumentId = static_cast<WORD>(7 + i);
        std::snprintf(synth->m_model, sizeof synth->m_model, "Part %d", 7 + i);
    }
    const Bytes foreign = Saved(*other);
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(foreign.empty());

    const ReadCase cases[] = {
        {"as saved", [](const Bytes& g, const Bytes&) { return g; }, 1, nullptr},
        {"a header of 8 bytes: the settings at 16",
         [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             c.insert(c.begin() + 12, 4, 0xEE);
             Put32(c, 4, 8);
             return c;
         },
         1, nullptr},
        {"version 1: the set file as it is",
         [](const Bytes& g, const Bytes&) {
             const uint32_t m = Get32(g, 16);
             return WithData(g, Inflate(g.data() + 28 + m, Get32(g, 24 + m)), 1);
         },
         1, nullptr},
        {"version 2.1", [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             c[10] = 1;
             return c;
         },
         0, "VT Load Plugin Data | Data version exceeds current version, please upgrade your software to load the data."},
        {"version 3", [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             c[8] = 3;
             return c;
         },
         0, "Data version exceeds current version"},
        {"no KLZD", [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             c[0] = 'X';
             return c;
         },
         0, "VT Load Plugin Data | Invalid header match for loading data"},
        {"no MFX tag where the header ends", [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             Put32(c, 4, 6);
             return c;
         },
         0, "VT Load Plugin Data | Error loading plugin setup data"},
        {"no DATA tag after the settings", [](const Bytes& g, const Bytes&) {
             Bytes c(g);
             c[20 + Get32(g, 16)] = 'd';
             return c;
         },
         0, "VT Load Plugin Data | Error loading Set data"},
        {"another instrument's set", [](const Bytes&, const Bytes& f) { return f; }, 0,
         "VT Plugin | You appear to be trying to load data from another instrument.\nPlease select an "
         "appropriate file.\n\nfile: "},
        {"an unreadable set file",
         [](const Bytes& g, const Bytes&) { return WithData(g, Gzip(Bytes(300, 'x'))); }, 0,
         "File Error | Attempting to access the file:"},
        {"a set that does not inflate",
         [](const Bytes& g, const Bytes&) {
             Bytes packed = Gzip(Bytes(300, 'x'));
             packed.resize(packed.size() - 6);
             return WithData(g, packed);
         },
         0, "File Error | Failed to read Set File"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = Vst(9);
        FakeSet& set = *sets.back();
        const Bytes before = Saved(*target);
        boxes.boxes.clear();
        Bytes chunk = c.chunk(good, foreign);
        EXPECT_EQ(target->Load(chunk.data(), static_cast<long>(chunk.size()), false), c.taken);
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.boxes);
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u) << ::testing::PrintToString(boxes.boxes);
            EXPECT_NE(boxes.boxes[0].find(c.box), std::string::npos) << boxes.boxes[0];
        }
        if (c.taken != 0) {
            EXPECT_EQ(Contents(set), Contents(*sets[0]));
            EXPECT_EQ(target->GetSendObject().m_dbas.onStart, 1);
        } else {
            EXPECT_EQ(Saved(*target), before);
            EXPECT_EQ(set.replaced, 0);
        }
        EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
    }
    // The Audio Unit path takes and refuses the same chunks, in its own words.
    plugintest::RunEnvironment audioUnit(6);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string("Audio Unit: ") + c.name);
        auto target = Au(9);
        FakeSet& set = *sets.back();
        const auto before = Contents(set);
        boxes.boxes.clear();
        Bytes chunk = c.chunk(good, foreign);
        EXPECT_EQ(target->RestoreState(chunk.data(), static_cast<long>(chunk.size())), c.taken);
        EXPECT_EQ(Contents(set), c.taken != 0 ? Contents(*sets[0]) : before);
        EXPECT_EQ(boxes.boxes.empty(), c.box == nullptr) << ::testing::PrintToString(boxes.boxes);
        EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
    }
}

// Saved by one instance, restored by another of either flavour: the second saves the same
// bytes and holds the same components.
TEST_F(PluginState, StateTravelsByteForByte)
{
    auto vst = Vst(1);
    const Bytes chunk = Saved(*vst);
    ASSERT_FALSE(chunk.empty());
    auto other = Vst(2);
    EXPECT_NE(Contents(*sets[1]), Contents(*sets[0]));
    Bytes copy = chunk;
    ASSERT_EQ(other->Load(copy.data(), static_cast<long>(copy.size()), false), 1);
    EXPECT_EQ(Contents(*sets[1]), Contents(*sets[0]));
    EXPECT_EQ(Saved(*other), chunk);

    plugintest::RunEnvironment audioUnit(6);
    auto au = Au(4);
    ASSERT_EQ(au->RestoreState(copy.data(), static_cast<long>(copy.size())), 1);
    EXPECT_EQ(Contents(*sets[2]), Contents(*sets[0]));
    EXPECT_EQ(Saved(*au), chunk);

    // The stream form carries the same set.
    struct Memory : IStream {
        long QueryInterface(const void*, void**) override { return -1; }
        unsigned long AddRef() override { return 1; }
        unsigned long Release() override { return 1; }
        long Read(void* buffer, unsigned long count, unsigned long* done) override
        {
            *done = std::min<unsigned long>(count, static_cast<unsigned long>(bytes.size() - at));
            std::memcpy(buffer, bytes.data() + at, *done);
            at += *done;
            return 0;
        }
        long Write(const void* buffer, unsigned long count, unsigned long* done) override
        {
            if (failWrites)
                return -1;
            const auto* b = static_cast<const unsigned char*>(buffer);
            bytes.insert(bytes.end(), b, b + count);
            *done = count;
            return 0;
        }
        Bytes bytes;
        size_t at = 0;
        bool failWrites = false;
    } stream;
    MFXOPTAddin form;
    EXPECT_EQ(form.VTSave(vst->GetBasics(), &stream, sets[0]->GrpBuildDataList(), 0, vst->GetSendObject()),
              kStreamOk);
    EXPECT_EQ(Text(stream.bytes, 0, 4), "KLZD");
    EXPECT_EQ(Get32(stream.bytes, 4), 36u);
    EXPECT_EQ(Text(stream.bytes, 44, 4), "MFX ");
    EXPECT_EQ(Get32(stream.bytes, 48), 427u);
    EXPECT_EQ(Text(stream.bytes, 52, 4), "DATA");
    EXPECT_EQ(stream.bytes.size(), 60u + Get32(stream.bytes, 56));
    EXPECT_EQ(form.GetPluginMaxSize(vst->GetBasics(), sets[0]->GrpBuildDataList(), vst->GetSendObject()),
              427u + Get32(stream.bytes, 56) + 60u);
    auto streamed = Vst(6);
    EXPECT_EQ(form.VTLoad(streamed->GetBasics(), &stream, *streamed, streamed->GetSendObject()), kStreamOk);
    EXPECT_EQ(Contents(*sets.back()), Contents(*sets[0]));
    // A stream cut short changes nothing; a failing stream fails the save.
    stream.bytes.resize(stream.bytes.size() - 1);
    stream.at = 0;
    auto cut = Vst(7);
    const auto before = Contents(*sets.back());
    EXPECT_EQ(form.VTLoad(cut->GetBasics(), &stream, *cut, cut->GetSendObject()), kStreamFailed);
    EXPECT_EQ(Contents(*sets.back()), before);
    stream.failWrites = true;
    EXPECT_EQ(form.VTSave(vst->GetBasics(), &stream, sets[0]->GrpBuildDataList(), 0, vst->GetSendObject()),
              kStreamWriteFailed);
    EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
}

// Lengths that point past the chunk, a header longer than any reader skips, a set file that
// inflates without end: nothing changes, the send object included, on every path.
TEST_F(PluginState, HostileChunksChangeNothing)
{
    auto source = Vst(3);
    source->GetSendObject().m_mfx.routeToSet = 255;
    source->GetSendObject().m_dbas.onStop = 1;
    const Bytes good = Saved(*source);
    const uint32_t m = Get32(good, 16);
    const uint32_t n = Get32(good, 24 + m);
    // 24 MB of zeros packs a thousand times and more.
    const Bytes bomb = Gzip(Bytes(24 << 20, 0));
    ASSERT_LT(bomb.size() * 1000, 24u << 20);

    const struct {
        const char* name;
        std::function<Bytes()> chunk;
    } cases[] = {
        {"empty", [] { return Bytes(); }},
        {"the header cut", [&] { return Bytes(good.begin(), good.begin() + 10); }},
        {"the settings cut", [&] { return Bytes(good.begin(), good.begin() + 20 + m - 1); }},
        {"the DATA length cut", [&] { return Bytes(good.begin(), good.begin() + 26 + m); }},
        {"the set cut", [&] { return Bytes(good.begin(), good.end() - 1); }},
        {"a header of 505 bytes", [&] {
             Bytes c(good);
             c.insert(c.begin() + 12, 501, 0);
             Put32(c, 4, 505);
             return c;
         }},
        {"a header length past the end", [&] {
             Bytes c(good);
             Put32(c, 4, 0xFFFFFFF0u);
             return c;
         }},
        {"a settings length past the end", [&] {
             Bytes c(good);
             Put32(c, 16, 0xFFFFFFFFu);
             return c;
         }},
        {"a settings length over DATA", [&] {
             Bytes c(good);
             Put32(c, 16, m + 8);
             return c;
         }},
        {"a set length past the end", [&] {
             Bytes c(good);
             Put32(c, 24 + m, n + 1);
             return c;
         }},
        {"a settings block longer than the settings", [&] {
             Bytes c(good);
             Put32(c, 20 + 4, 4000);
             c[20 + m] = 'X';  // and the set refused, so that nothing else is taken
             return c;
         }},
        {"a set file that inflates without end", [&] { return WithData(good, bomb); }},
        {"a set file cut short", [&] {
             Bytes data(good.begin() + 28 + m, good.end() - 8);
             return WithData(good, data);
         }},
    };
    auto vst = Vst(9);
    plugintest::RunEnvironment audioUnit(6);
    auto au = Au(9);
    const Bytes vstBefore = Saved(*vst);
    const Bytes auBefore = Saved(*au);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes chunk = c.chunk();
        EXPECT_EQ(vst->Load(chunk.data(), static_cast<long>(chunk.size()), false), 0);
        EXPECT_EQ(au->RestoreState(chunk.data(), static_cast<long>(chunk.size())), 0);
        EXPECT_EQ(Saved(*vst), vstBefore);
        EXPECT_EQ(Saved(*au), auBefore);
        EXPECT_FALSE(boxes.boxes.empty());
        boxes.boxes.clear();
        EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
    }
    EXPECT_EQ(vst->Load(nullptr, 10, false), 0);
}

// The set's VST bank export holds a state chunk of an earlier layout: its general block is 282
// bytes and its set block 45. It loads, and the fields those blocks lack keep their values.
TEST_F(PluginState, TheSetsVstBankLoadsKeepingTheFieldsItLacks)
{
    auto source = Vst(3);
    // The export's set: the source's components, written by the set document itself.
    struct Studio : CWnd {
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
        {
            if (message == 33071) {
                std::string from = reinterpret_cast<const char*>(w);
                std::string to = reinterpret_cast<const char*>(l);
                Win2PosixPath(from.data(), false);
                Win2PosixPath(to.data(), false);
                KLFileCompress(from.c_str(), to.c_str());
            }
            return 0;
        }
    } studio;
    struct Frame : CWnd {
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            return message == 33074 ? reinterpret_cast<LRESULT>(studio) : 0;
        }
        CWnd* studio = nullptr;
    } frame;
    frame.studio = &studio;
    setstest::FakeSetWindow window;
    window.mainFrame = &frame;
    FakeSet& exported = *sets[0];
    exported.SetWnd(&window);
    const std::string folder = tvtest::MakeTempDir("fxb");
    std::string work = folder;
    ASSERT_EQ(exported.WriteVstFxb((folder + "/Set.fxb").c_str(), work.data()), 0);
    exported.SetWnd(nullptr);
    const std::string fxb = tvtest::ReadFileBytes(folder + "/Set.fxb");
    ASSERT_GT(fxb.size(), 610u);
    Bytes chunk(fxb.begin() + 160, fxb.end());
    EXPECT_EQ(Text(chunk, 0, 4), "KLZD");
    EXPECT_EQ(Get32(chunk, 24), 282u);  // the general block's own length
    EXPECT_EQ(Get32(chunk, 16 + 4 + 4 + 282 + 4 + 39 + 4 + 40 + 4), 45u);

    auto target = Vst(9);
    DBaseMFX& send = target->GetSendObject();
    send.m_mfx.routeToSet = 255;
    send.m_mfx.routeToPort = 255;
    send.m_dbas.sendEvery = 1;
    send.m_dbas.onStart = 1;
    ASSERT_EQ(target->Load(chunk.data(), static_cast<long>(chunk.size()), false), 1);
    EXPECT_EQ(Contents(*sets.back()), Contents(exported));
    // Past the blocks' ends: kept.
    EXPECT_EQ(send.m_mfx.routeToSet, 255);
    EXPECT_EQ(send.m_mfx.routeToPort, 255);
    EXPECT_EQ(send.m_dbas.sendEvery, 1);
    // Within them: the bank's defaults.
    EXPECT_EQ(send.m_dbas.onStart, 0);
    EXPECT_EQ(send.m_dbas.patchKind, 1);
    EXPECT_EQ(send.m_mfx.length, sizeof(MfxBlock));
    EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
}

// A save whose compressed set cannot be written whole hands the host no chunk, on both paths,
// and says so once.
TEST_F(PluginState, ASaveWhoseCompressionFailedFails)
{
    auto vst = Vst(1);
    // Bytes that do not pack: the compressed set file is larger than the set file.
    while (sets[0]->entries.size() > 1) {
        ::FreeDataFile(sets[0]->entries.back()->m_pDataFile);
        delete sets[0]->entries.back();
        sets[0]->entries.pop_back();
    }
    for (VTDataList* entry : sets[0]->entries) {
        DataFile* file = entry->m_pDataFile;
        FreeChunk(file->m_pBody, file->m_bodyLen);
        AllocChunk(&file->m_pBody, &file->m_bodyLen, 4 << 20);
        uint32_t x = 0x12345678u + GetSynth(file)->m_instrumentId;
        for (DWORD i = 0; i < file->m_bodyLen; ++i) {
            x = x * 1664525u + 1013904223u;
            file->m_pBody[i] = static_cast<BYTE>(x >> 24);
        }
    }
    const Bytes whole = Saved(*vst);
    ASSERT_FALSE(whole.empty());
    const uint32_t m = Get32(whole, 16);
    const size_t setFile = Inflate(whole.data() + 28 + m, Get32(whole, 24 + m)).size();
    ASSERT_GT(Get32(whole, 24 + m), setFile);

    // Files may grow to the set file's size, not to its compressed copy's.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = setFile + 4;
    setrlimit(RLIMIT_FSIZE, &small);
    boxes.boxes.clear();
    unsigned char* chunk = reinterpret_cast<unsigned char*>(1);
    const long length = vst->Save(&chunk, 0, false);
    // The Audio Unit instance saves the same set.
    plugintest::RunEnvironment audioUnit(6);
    auto au = Au(0);
    Bytes copy = whole;
    long auLength = 1;
    unsigned char* auChunk = nullptr;
    int auSaved = -1;
    setrlimit(RLIMIT_FSIZE, &saved);
    if (au->RestoreState(copy.data(), static_cast<long>(copy.size())) == 1) {
        setrlimit(RLIMIT_FSIZE, &small);
        auSaved = au->SaveState(&auChunk, auLength);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(length, 0);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(auSaved, 0);
    EXPECT_EQ(auChunk, nullptr);
    EXPECT_EQ(auLength, 0);
    EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.boxes);
    EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
}

// Without a temporary folder the save says so and hands over no chunk.
TEST_F(PluginState, ASaveWithoutATemporaryFileFails)
{
    auto vst = Vst(1);
    setenv("TMPDIR", (temp.Folder() + "/missing").c_str(), 1);
    EXPECT_TRUE(Saved(*vst).empty());
    EXPECT_TRUE(Boxed("Msg | temp file allocation error")) << ::testing::PrintToString(boxes.boxes);
    setenv("TMPDIR", temp.Folder().c_str(), 1);
    // An empty set still makes a chunk, of the empty set file; the user is warned.
    sets[0]->ClearList();
    boxes.boxes.clear();
    const Bytes empty = Saved(*vst);
    ASSERT_FALSE(empty.empty());
    EXPECT_TRUE(Boxed("VST Save | Warning! Empty data list returned from Set"));
    const uint32_t m = Get32(empty, 16);
    EXPECT_EQ(Text(Inflate(empty.data() + 28 + m, Get32(empty, 24 + m)), 0, 4), "LIST");
}

// The Audio Unit path: a chunk given while the set receives waits for the set and stands for
// the state meanwhile; a chunk without a set keeps the set and takes the settings; a chunk of
// nothing this instrument knows is refused.
TEST_F(PluginState, AudioUnitRestoreWaitsForABusySet)
{
    auto source = Vst(1);
    const Bytes chunk = Saved(*source);
    plugintest::RunEnvironment audioUnit(6);
    auto au = Au(2);
    FakeSet& set = *sets.back();
    ReceivingSetWindow window;
    window.set = &set;
    window.busy = true;
    set.SetWnd(&window);
    CWnd client;
    au->SetClientWindow(&client);
    const auto before = Contents(set);
    const Bytes ownState = Saved(*au);
    ASSERT_NE(ownState, chunk);

    Bytes copy = chunk;
    EXPECT_EQ(au->RestoreState(copy.data(), static_cast<long>(copy.size())), 1);
    EXPECT_TRUE(au->HoldsState());
    EXPECT_EQ(Contents(set), before);
    // Saved meanwhile: the song keeps the state it gave.
    EXPECT_EQ(Saved(*au), chunk);
    EXPECT_EQ(Contents(set), before);

    // Once the set is free, the held state is taken through the set window, on the main
    // thread's loop.
    window.busy = false;
    window.messages.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (au->HoldsState() && std::chrono::steady_clock::now() < end)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    EXPECT_FALSE(au->HoldsState());
    EXPECT_EQ(Contents(set), Contents(*sets[0]));
    const std::vector<UINT> expected = {kSetWindowBusy, kSetWindowCloseEditors, kSetWindowLoadList,
                                        kSetWindowFileState, kSetWindowBusy};
    std::vector<UINT> sent = window.messages;
    sent.erase(sent.begin());  // the busy question before it
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Saved(*au), chunk);

    // No set in the chunk: the settings are taken, the set stays.
    au->SetClientWindow(nullptr);
    set.SetWnd(nullptr);
    Bytes settingsOnly = WithData(chunk, {});
    settingsOnly[20 + 4 + 284] = 255;  // route host MIDI to the set
    EXPECT_EQ(au->RestoreState(settingsOnly.data(), static_cast<long>(settingsOnly.size())), 1);
    EXPECT_EQ(au->GetSendObject().m_mfx.routeToSet, 255);
    EXPECT_EQ(Contents(set), Contents(*sets[0]));
    EXPECT_TRUE(temp.Files().empty()) << ::testing::PrintToString(temp.Files());
}

}  // namespace
