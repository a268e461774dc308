// PanelSampleLists's sample pop-ups, start offsets and value texts, in the built library, with
// modes, values and bank values from the input. The catalogues of both protocols hold a few banks
// (fed once as the device's replies); every control the library asks for by number or by name is
// a string-list control bound to a byte of the patch, whose bytes the input sets too.
// The input is records of 10 bytes: the version (0, 1 or 3, and a selector or a text), two
// arguments of 16 bits and one of 32, and two patch bytes.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfo.h"
#include "tests/fuzz/ControlFuzzSupport.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stands for the set that hosts the library. Messages sent to it are answered with 0 and change
// nothing.
struct FuzzSet : VTDoc {
    FuzzSet() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int, WPARAM, LPARAM) override { return 0; }
};

// The host lives as long as the process, so controls made for names pile up from input to input;
// this bounds them.
constexpr size_t kMostNamed = 64;

// Answers the library's questions about its surroundings. Controls are made on first request and
// owned by the two maps, so a pointer handed out stays good for later calls.
class FuzzCallback : public tvtest::GlobalEditorCallback {
public:
    explicit FuzzCallback(DataFile* file) : GlobalEditorCallback(file, nullptr) {}
    VTDoc* GetGrpDoc() override { return inSet ? &set : nullptr; }
    bool inGroup() override { return inSet; }
    VTDoc* GetDoc() override { return &set; }
    // Controls 1 to 3; any other number has none.
    VTControl* GetControl(int id) override { return id >= 1 && id <= 3 ? List(id) : nullptr; }
    // Any name, up to a number of them.
    VTControl* GetControlByName(const char* name) override
    {
        const auto found = named.find(name);
        if (found != named.end())
            return found->second.get();
        // Past the limit a new name gets null, while names already in the map are still found
        // above.
        if (named.size() >= kMostNamed)
            return nullptr;
        // The size is read before the new entry goes in, so the first name is bound to byte 0, the
        // eighth to byte 7 and the ninth to byte 0 again. These are the 8 patch bytes the records
        // write.
        return (named[name] = Make(static_cast<int>(named.size()) % 8)).get();
    }
    // Control id reads patch byte id, so controls 1 to 3 lie on bytes 1 to 3, which named controls
    // may share.
    VTCharStrControl* List(int id)
    {
        auto& list = lists[id];
        if (!list)
            list = Make(id);
        return list.get();
    }
    std::unique_ptr<VTCharStrControl> Make(int offset)
    {
        std::unique_ptr<VTCharStrControl> list(static_cast<VTCharStrControl*>(CreateCharStrControl(*this)));
        // One offset serves both reading and storing, so a value the library sets through the
        // control comes back from the same byte.
        list->m_pCommon->m_retrieveOffset = list->m_pCommon->m_storeOffset = static_cast<DWORD>(offset);
        return list;
    }
    FuzzSet set;
    // Changed by each record; when false, inGroup says no and GetGrpDoc gives null, though GetDoc
    // still gives the set.
    bool inSet = true;
    std::map<int, std::unique_ptr<VTCharStrControl>> lists;
    std::map<std::string, std::unique_ptr<VTCharStrControl>> named;
};

// Packs the plain bytes and closes the message with F7, so the caller must have put its header and
// address bytes in m already and add nothing afterwards.
void AppendPacked(Bytes& m, const Bytes& plain)
{
    Bytes packed(nautilus::PackedLength(plain.size()));
    nautilus::Pack(plain.data(), plain.size(), packed.data());
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
}

// Builds a reply of the first protocol. The library number is split into two 7-bit halves, high
// one first, so 2 becomes 00 02 and 200 would become 01 48; the packed data starts at byte 10.
Bytes Reply1(int sub, int exs, const Bytes& plain)
{
    Bytes m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<unsigned char>(sub),
               static_cast<unsigned char>(exs >> 7), static_cast<unsigned char>(exs & 0x7F)};
    AppendPacked(m, plain);
    return m;
}

// Builds a reply of the second protocol, where a packed bank id takes the place of the library
// number: 8 header bytes, 19 for the id and 4 zeros, so that the packed data starts at byte 31.
Bytes Reply2(int sub, const unsigned char* uuid, const Bytes& plain)
{
    Bytes m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<unsigned char>(sub)};
    // Without a bank id, as for the list of installed banks, these 19 bytes stay zero.
    unsigned char packed[19] = {};
    if (uuid)
        nautilus::Pack(uuid, 16, packed);
    m.insert(m.end(), packed, packed + 19);
    m.insert(m.end(), 4, 0);
    AppendPacked(m, plain);
    return m;
}

// Appends a field of exactly width bytes: shorter text is filled up with zeros, longer text is
// cut. Text that fills the width has no closing zero.
void Text(Bytes& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
}

// Built once and kept for all inputs. The panels are declared last and so are destroyed first,
// while the access object, control and callback they were given still exist.
struct Host {
    Host()
    {
        tvfuzz::ControlFuzzCallback();
        synth.m_instrumentId = 9884;
        synth.m_patchCount = 1;
        synth.m_paramCount = sizeof body;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        callback = std::make_unique<FuzzCallback>(&file);
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        void* library = dlopen(TV_SAMPLE_LISTS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            std::abort();
        auto factory = reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface"));
        // The order fixes the indexes: panels[0] is version 0, panels[1] version 1 and panels[2]
        // version 3. Version 0 is fed no replies here.
        for (int version : {0, 1, 3}) {
            auto* lists = static_cast<PanelSampleLists*>(factory());
            lists->m_version = version;
            lists->m_pAccess = access.get();
            lists->Initialize();
            panels.emplace_back(lists);
        }
        FillSecond(*panels[2]);
        FillFirst(*panels[1]);
    }
    static void Feed(PanelSampleLists& lists, const Bytes& m)
    {
        // Set before every message, so that the catalogue is waiting for a reply when SysXFlow
        // gets one.
        lists.GetSampleInfo()->m_waiting = 1;
        lists.SysXFlow(const_cast<unsigned char*>(m.data()), m.size(), 0);
    }
    // The ROM, EXs 1 and a user bank, each with samples 2, 5, 8 of every kind, 2 and 8 loaded.
    static void FillSecond(PanelSampleLists& lists)
    {
        const unsigned char uuids[3][16] = {{'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, 0},
                                            {'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, 4},
                                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
        const char* names[3][2] = {{"ROM", "ROM Samples"}, {"EXs1", "EXs1 Grand"}, {"User", "Smp: User"}};
        Bytes installed;
        // One record is 16 id bytes, a zero and two texts of 80, 177 bytes in all; the three banks
        // make 531.
        for (int i = 0; i < 3; ++i) {
            installed.insert(installed.end(), uuids[i], uuids[i] + 16);
            installed.push_back(0);
            Text(installed, names[i][0], 80);
            Text(installed, names[i][1], 80);
        }
        Feed(lists, Reply2(0, nullptr, installed));
        for (const auto& uuid : uuids)
            for (int kind = 1; kind <= 4; ++kind) {
                Bytes samples;
                // Each sample takes 27 bytes: a two-byte number with the high byte first, a
                // 24-byte name and one more byte, here 2, 1 and 0. The gaps between the numbers
                // make a sample's number differ from its place in the list.
                for (int number : {2, 5, 8}) {
                    samples.insert(samples.end(), {0, static_cast<unsigned char>(number)});
                    Text(samples, "Sample " + std::to_string(number), 24);
                    samples.push_back(static_cast<unsigned char>(number % 4));
                }
                Feed(lists, Reply2(kind, uuid, samples));
                // The loaded flags are a bit map sent under the kind's sub-code plus 5. Bit 2 of
                // the first byte stands for number 2 and bit 0 of the second for number 8.
                Feed(lists, Reply2(kind + 5, uuid, {0x04, 0x01}));
            }
    }
    // EXs 1 and 2, each with three samples of every kind, and RAM names.
    static void FillFirst(PanelSampleLists& lists)
    {
        Bytes installed;
        for (int exs : {1, 2}) {
            installed.insert(installed.end(), {0, static_cast<unsigned char>(exs)});
            Text(installed, "Library " + std::to_string(exs), 24);
        }
        Feed(lists, Reply1(0, 0, installed));
        Feed(lists, Reply1(5, 0, {0x03}));
        for (int exs : {1, 2})
            for (int kind = 1; kind <= 4; ++kind) {
                // Here the samples have no numbers of their own: a two-byte count, then three
                // names of 24 bytes, then one byte for each sample, 77 bytes together.
                Bytes names = {0, 3};
                for (int i = 0; i < 3; ++i)
                    Text(names, "Sample " + std::to_string(i), 24);
                names.insert(names.end(), {1, 2, 3});
                Feed(lists, Reply1(kind, exs, names));
                // Bits 0 and 2 are set, for the first and third of the three samples.
                Feed(lists, Reply1(kind + 5, exs, {0x05}));
            }
        for (int sub = 13; sub <= 16; ++sub) {
            Bytes ram;
            // Numbers 0 and 4 leave a gap, so these names too are not simply numbered by their
            // place.
            for (int i : {0, 4}) {
                ram.insert(ram.end(), {0, static_cast<unsigned char>(i)});
                Text(ram, "RAM " + std::to_string(i), 24);
            }
            Feed(lists, Reply1(sub, 0, ram));
        }
    }
    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    std::unique_ptr<FuzzCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    std::vector<std::unique_ptr<PanelSampleLists>> panels;  // versions 0, 1 and 3
};

// Low byte first, with the sign kept: FF FF gives -1.
int16_t Short(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    constexpr size_t kRecord = 10;
    // Bytes after the last whole record are ignored. Patch bytes, variables and catalogue state
    // carry over from one record, and one input, to the next.
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        // Byte 0 makes several choices at once. With C0 (192), the remainder by 3 picks version 0,
        // bit 7 leaves the set, bit 6 selects the bank through a list entry, and 192 / 3 = 64 is
        // even, so selector 10 + 32 % 15 = 12 is called.
        const uint8_t* r = data + at;
        PanelSampleLists& lists = *host.panels[r[0] % 3];
        host.callback->inSet = (r[0] & 0x80) == 0;
        const long a = Short(r + 1);
        const long b = Short(r + 3);
        // The top byte is widened to unsigned before the shift, as a shift into the sign bit of an
        // int is best avoided; the cast then restores the sign.
        const long d = static_cast<int32_t>(r[5] | r[6] << 8 | r[7] << 16 | static_cast<uint32_t>(r[8]) << 24);
        // The patch bytes the bank and sample controls read.
        host.body[r[9] % 8] = r[9];
        // The index wraps, so with r[9] = 0F byte 7 gets 0F and byte 0 gets r[8].
        host.body[(r[9] + 1) % 8] = r[8];
        // The selected bank: a list entry, or bytes of the input.
        if (r[0] & 0x40)
            lists.Fn(31 + 2 * (r[1] % 3), 0, b, 0, 0);
        else
            for (int i = 0; i < 16; ++i)
                host.access->SetVar(1200 + i, r[(i % 9) + 1]);
        if ((r[0] / 3) % 2 == 0) {
            // A pop-up builder or start offset; control numbers 0 to 4.
            const int selector = 10 + (r[0] / 6) % 15;
            // The mask drops the sign so that the remainder cannot be negative: -1 becomes 32767
            // and then control 2. Numbers 0 and 4 reach the case where GetControl gives null.
            lists.Fn(selector, (a & 0x7FFF) % 5, b, static_cast<int16_t>(d & 0xFFFF), d);
        } else {
            lists.Fn(50, a, r[5] & 1, r[5] & 2, r[6]);
            // Between 1 and 90 characters, sized exactly so that the address checks catch a write
            // past the end, and filled with x so that it holds no closing zero beforehand.
            std::vector<char> text(1 + r[7] % 90, 'x');
            lists.GetTextForValue(text.data(), b, static_cast<int>(text.size()));
        }
    }
    return 0;
}
