// The device's parent/child library as the set window meets it: the slot orders both sides are
// built against, the built file found by the set window's own search over the shipped set, the
// banks it takes part in, its conversions between stored reference numbers and patches, and the
// bytes it reads and writes at the object's own offsets.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "tests/platform/helpers/VtableSlot.h"
#include "tests/support/panels/NautilusSetWindow.h"

namespace {

using tvtest::SlotOf;

// The built library loaded as the set window loads it, and one object of it.
struct BuiltLibrary {
    // A failure at any step leaves object null instead of throwing: dlopen may give a null handle,
    // dlsym a null factory, or the factory a null object. Callers therefore have to check object
    // before using it.
    BuiltLibrary() : handle(dlopen(TV_PANEL_PARENTCHILD_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        auto factory = handle != nullptr
                           ? reinterpret_cast<GetParentChildInterfaceFn>(dlsym(handle, "GetParentChildInterface"))
                           : nullptr;
        object.reset(factory != nullptr ? factory("Nautilus") : nullptr);
    }
    ~BuiltLibrary()
    {
        // The object must go before dlclose, because its destructor and virtual table live in the
        // loaded library. Left to the member's own destruction, it would be deleted after this
        // body, when the code may already be unmapped.
        object.reset();
        if (handle != nullptr)
            dlclose(handle);
    }
    void* handle;
    std::unique_ptr<ParentChildDll> object;
};

// Copies a zero-terminated ID list without its terminator. A null pointer and a list holding only
// the terminator both come out empty, so a caller that cares about the difference has to test the
// pointer itself.
std::vector<int> Listed(const int* ids)
{
    std::vector<int> list;
    for (; ids != nullptr && *ids != 0; ++ids)
        list.push_back(*ids);
    return list;
}

// Both ends are included: Range(9888, 9901) gives 14 IDs. A first above last gives an empty list.
std::vector<int> Range(int first, int last)
{
    std::vector<int> list;
    for (int id = first; id <= last; ++id)
        list.push_back(id);
    return list;
}

// Appends the parts in the order given and keeps duplicates. The order matters, since the results
// are compared element by element with the library's lists.
std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Callers reach these methods by their position in the virtual table, so adding, removing or
// moving one virtual method shifts those after it, and a side built against the old order would
// call the wrong function. The expected numbers here may change only together with both sides.
TEST(ParentChildContract, SlotOrdersOfBothClassesArePinned)
{
    using D = ParentChildDll;
    using C = ParentChildCallback;
    struct Case {
        const char* name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    };
    // GetPatchName, GetByte and GetDataFileFor each have two overloads, and the cast picks the one
    // meant, as the address of an overloaded member is ambiguous without it. Both classes begin at
    // 2; under the Itanium C++ ABI a virtual destructor declared first takes two entries.
    const Case cases[] = {
        {"Initialize", SlotOf(&D::Initialize), 2},
        {"Cleanup", SlotOf(&D::Cleanup), 3},
        {"GetVersion", SlotOf(&D::GetVersion), 4},
        {"GetMultiNames", SlotOf(&D::GetMultiNames), 5},
        {"GetReferencedPatchesForMulti", SlotOf(&D::GetReferencedPatchesForMulti), 6},
        {"GetVoiceLimit", SlotOf(&D::GetVoiceLimit), 7},
        {"GetVoicesPerMulti", SlotOf(&D::GetVoicesPerMulti), 8},
        {"GetNamesFor", SlotOf(&D::GetNamesFor), 9},
        {"isParentOrChild", SlotOf(&D::isParentOrChild), 10},
        {"isChild", SlotOf(&D::isChild), 11},
        {"isParent", SlotOf(&D::isParent), 12},
        {"GetChildReferences", SlotOf(&D::GetChildReferences), 13},
        {"NotifyPreMoveBankToSetBank", SlotOf(&D::NotifyPreMoveBankToSetBank), 14},
        {"NotifyPostMoveBankToSetBank", SlotOf(&D::NotifyPostMoveBankToSetBank), 15},
        {"NotifyMoveBankToBank", SlotOf(&D::NotifyMoveBankToBank), 16},
        {"GetParentsOfID", SlotOf(&D::GetParentsOfID), 17},
        {"GetChildrenOfID", SlotOf(&D::GetChildrenOfID), 18},
        {"GetPatchName by ID", SlotOf(static_cast<bool (C::*)(int, int, char*)>(&C::GetPatchName)), 2},
        {"GetByte by ID", SlotOf(static_cast<bool (C::*)(int, int, unsigned, int64_t*)>(&C::GetByte)), 3},
        {"GetByte of a file", SlotOf(static_cast<bool (C::*)(DataFile*, int, unsigned, int64_t*)>(&C::GetByte)), 4},
        {"SetByte", SlotOf(&C::SetByte), 5},
        {"InvalidateNamesFor", SlotOf(&C::InvalidateNamesFor), 6},
        {"GetDefined", SlotOf(&C::GetDefined), 7},
        {"GetDefinedInSet", SlotOf(&C::GetDefinedInSet), 8},
        {"GetPatchNameInSet", SlotOf(&C::GetPatchNameInSet), 9},
        {"GetMoveInfoCount", SlotOf(&C::GetMoveInfoCount), 10},
        {"AddMove", SlotOf(&C::AddMove), 11},
        {"GetMove", SlotOf(&C::GetMove), 12},
        {"GetDataFileFor by ID", SlotOf(static_cast<DataFile* (C::*)(int)>(&C::GetDataFileFor)), 13},
        {"GetDataFileFor in a set", SlotOf(static_cast<DataFile* (C::*)(TVTGrp*, int)>(&C::GetDataFileFor)), 14},
        {"GetPatchName of a file", SlotOf(static_cast<bool (C::*)(DataFile*, int, char*)>(&C::GetPatchName)), 15},
        {"GetNewChildLocation", SlotOf(&C::GetNewChildLocation), 16},
        {"AddToModList", SlotOf(&C::AddToModList), 17},
        {"AddToList", SlotOf(&C::AddToList), 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.name;
    // The callback's set window and services object follow its table: the library reads them.
    ParentChildCallback callback(nullptr);
    // Gives a field's distance in bytes from the start of the callback object.
    const auto at = [&](const void* field) {
        return static_cast<const char*>(field) - reinterpret_cast<const char*>(&callback);
    };
    // The virtual table pointer fills the first pointer-sized place, so with 8-byte pointers
    // setWindow stands at 8 and basics at 16. A new field ahead of them, or a swap of the two,
    // would break this layout.
    EXPECT_EQ(at(&callback.setWindow), static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_EQ(at(&callback.basics), static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
}

// Checks that the window found and loaded the very file that was built, not merely some library
// with the right interface, and that it hooked its own callback into the object.
TEST(ParentChildContract, TheShippedSetsWindowBindsTheBuiltLibraryThroughItsOwnSearch)
{
    tvtest::NautilusSetWindow set;
    ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
    ParentChildDll* library = set.Library();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(set.window->parentChildMode, 2);
    EXPECT_EQ(library->callback, set.Callback());
    Dl_info where = {};
    // The first word of the object is its virtual table pointer, an address inside the shared
    // library that made it, so dladdr can name the file that library was loaded from.
    ASSERT_NE(dladdr(*reinterpret_cast<void**>(library), &where), 0);
    const std::filesystem::path file(where.dli_fname);
    // Canonical paths are compared, so a symbolic link to the built file counts as the same file.
    // The last directory name is checked on the path as loaded, and that directory must stand
    // directly beside the set file.
    EXPECT_EQ(std::filesystem::canonical(file), std::filesystem::canonical(TV_PANEL_PARENTCHILD_LIBRARY));
    EXPECT_EQ(file.parent_path().filename(), "Linux");
    EXPECT_EQ(std::filesystem::canonical(file.parent_path().parent_path()),
              std::filesystem::canonical(set.path.parent_path()));
    for (const std::string& line : set.record->monitor)
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
}

TEST(ParentChildMap, TakesPartByBankIDAndNamesTheBanksToRefresh)
{
    BuiltLibrary built;
    ParentChildDll* library = built.object.get();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetVersion(), 2);
    // isParentOrChild: bit 0 parent, bit 1 child.
    struct Case {
        int id;
        int both;
    };
    // The IDs are chosen at the edges of each run and just outside it: 9937 and 9951 are children
    // while 9936 and 9952 are nothing. A range widened or narrowed by one in the library shows up
    // here.
    const Case cases[] = {
        {9885, 1},  {9886, 1},  {9887, 1},  {9888, 3},  {9901, 3},  {9902, 1},  {9903, 3},  {9922, 3},
        {9923, 2},  {9933, 2},  {9934, 0},  {9935, 3},  {9936, 0},  {9937, 2},  {9951, 2},  {9952, 0},
        {9953, 2},  {9967, 2},  {9968, 0},  {10000, 0}, {10001, 0}, {10002, 0}, {10003, 2}, {10435, 3},
        {10454, 3}, {10455, 2}, {10459, 2}, {10460, 0}, {9884, 0},  {0, 0},     {-1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library->isParentOrChild(c.id), c.both) << c.id;
        // The two yes-or-no methods must agree with the bits: 9903 answers 3, so it is both parent
        // and child, while 9923 answers 2 and is a child only.
        EXPECT_EQ(library->isParent(c.id), (c.both & 1) != 0) << c.id;
        EXPECT_EQ(library->isChild(c.id), (c.both & 2) != 0) << c.id;
    }

    const std::vector<int> combis = Range(9888, 9901);
    // Programs lie in two separate ID runs, 20 banks in each, and the lists name the lower run
    // first.
    const std::vector<int> programs = Joined({Range(9903, 9922), Range(10435, 10454)});
    const std::vector<int> kits = Range(9937, 9951);
    const std::vector<int> waveSeqs = Range(9953, 9967);
    struct ListCase {
        int id;
        std::vector<int> parents, children;
    };
    // The lists are a separate answer from the bits above and cannot be derived from them: 9885
    // has the parent bit but lists no children, 9923 has the child bit but lists no parents, and
    // 9968 has neither bit yet stands among the children of 9888.
    const ListCase lists[] = {
        {9886, {}, Joined({combis, programs, {9935}})},
        {9888, {9886}, Joined({programs, {10003, 9968}})},
        {9935, {9886}, Joined({programs, {10003, 9968}})},
        {9903, Joined({{9886}, combis, {9935}}), Joined({kits, waveSeqs, {10003, 9968}})},
        {10454, Joined({{9886}, combis, {9935}}), Joined({kits, waveSeqs, {10003, 9968}})},
        {9940, programs, {}},
        {9960, programs, {}},
        {10457, programs, {}},
        {10003, Joined({combis, programs, {9935}}), {}},
        {9923, {}, {}},
        {9968, {}, {}},
        {10001, {}, {}},
        {9885, {}, {}},
    };
    for (const ListCase& c : lists) {
        EXPECT_EQ(Listed(library->GetParentsOfID(c.id)), c.parents) << c.id;
        EXPECT_EQ(Listed(library->GetChildrenOfID(c.id)), c.children) << c.id;
        // None is null, not an empty list.
        EXPECT_EQ(library->GetParentsOfID(c.id) == nullptr, c.parents.empty()) << c.id;
        EXPECT_EQ(library->GetChildrenOfID(c.id) == nullptr, c.children.empty()) << c.id;
    }
    // Without a callback nothing is read: an empty text, no children.
    char text[16] = "left";
    // The buffer starts with a text in it, so the empty string afterwards proves that the failing
    // call cleared it rather than left it alone.
    EXPECT_FALSE(library->GetNamesFor(9903, 0, text));
    EXPECT_STREQ(text, "");
    CDWordArray children;
    EXPECT_FALSE(library->GetChildReferences(9903, 0, &children));
    EXPECT_EQ(children.GetSize(), 0);
}

// A stored reference number and the (bank ID, patch) it names; bank -1: none.
struct ConversionCase {
    // Selects the pair of conversion functions the test calls; a text other than the first four
    // named there falls through to the arpeggio pair.
    const char* kind;
    int ref;
    int id, patch;
};

TEST(ParentChildMap, ConversionsBothWays)
{
    // Kits: the first bank holds 40 and the others 16, so 151 = 40 + 6 * 16 + 15 is patch 15 of
    // 9944; after the gap, 161 starts 9945. Wave sequences: 150 in the first bank, then 32 in
    // each, so 597 = 150 + 13 * 32 + 31 is the last of 9967, and 598 goes on at 10455, where the
    // IDs jump.
    const ConversionCase cases[] = {
        // Program bank numbers (patch unused): INT, general MIDI, USER, USER-AA.
        {"program", 0, 9903, 0}, {"program", 5, 9908, 0}, {"program", 6, 9923, 0}, {"program", 16, 9933, 0},
        {"program", 17, 9909, 0}, {"program", 30, 9922, 0}, {"program", 31, 10435, 0}, {"program", 50, 10454, 0},
        {"program", 51, -1, 0}, {"program", -1, -1, 0},
        // Combination bank numbers: 0 to 13 only.
        {"combi", 0, 9888, 0}, {"combi", 13, 9901, 0}, {"combi", 14, -1, 0}, {"combi", 15, -1, 0},
        // Drum kits: 152 to 160 are the general-MIDI kits, without a bank.
        {"kit", 0, 9937, 0}, {"kit", 39, 9937, 39}, {"kit", 40, 9938, 0}, {"kit", 151, 9944, 15},
        {"kit", 152, -1, 0}, {"kit", 160, -1, 0}, {"kit", 161, 9945, 0}, {"kit", 255, 9950, 14},
        // Wave sequences: a reference past the device's banks names none.
        {"wave sequence", 0, 9953, 0}, {"wave sequence", 149, 9953, 149}, {"wave sequence", 150, 9954, 0},
        {"wave sequence", 597, 9967, 31}, {"wave sequence", 598, 10455, 0}, {"wave sequence", 757, 10459, 31},
        {"wave sequence", 758, -1, 0}, {"wave sequence", 1046, -1, 0},
        // Arpeggio patterns: 0 to 4 name none.
        {"arpeggio", 4, -1, 0}, {"arpeggio", 5, 10001, 0}, {"arpeggio", 1028, 10001, 1023},
        {"arpeggio", 1029, 10002, 0}, {"arpeggio", 2053, 10003, 0}, {"arpeggio", 3076, 10003, 1023},
        {"arpeggio", 3077, -1, 0},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.ref));
        const std::string kind = c.kind;
        // All three start at -1, so a conversion that names nothing and leaves its outputs alone
        // still compares as none.
        int id = -1;
        int patch = -1;
        int back = -1;
        if (kind == "program") {
            // Bank numbers do not follow ID order: 0 to 5 map to 9903 to 9908, 6 to 16 to 9923 to
            // 9933, 17 to 30 back to 9909 to 9922, and 31 to 50 to 10435 to 10454.
            id = PanelParentChild::ProgramBankToBankID(c.ref);
            patch = 0;
            back = id > 0 ? PanelParentChild::ProgramBankIDToBank(id) : -1;
        } else if (kind == "combi") {
            id = PanelParentChild::CombiBankToBankID(c.ref);
            patch = 0;
            back = id > 0 ? PanelParentChild::CombiBankIDToBank(id) : -1;
        } else if (kind == "kit") {
            // A false return is turned into bank -1 here, so the result does not depend on what a
            // refused call leaves in id. The reverse conversion is then skipped.
            if (!PanelParentChild::GetBankAndPatchFromDrumRef(c.ref, id, patch))
                id = -1;
            back = id > 0 ? PanelParentChild::GetDrumRefFromBankAndPatch(id, patch) : -1;
        } else if (kind == "wave sequence") {
            if (!PanelParentChild::GetBankAndPatchFromWSRef(c.ref, id, patch))
                id = -1;
            back = id > 0 ? PanelParentChild::GetWSRefFromBankAndPatch(id, patch) : -1;
        } else {
            // Each arpeggio bank holds 1024 patterns after the five numbers that name none: 1029 =
            // 5 + 1024 is therefore pattern 0 of the second bank.
            if (!PanelParentChild::GetBankAndPatchFromArp(c.ref, id, patch))
                id = -1;
            back = id > 0 ? PanelParentChild::GetArpFromBankAndPatch(id, patch) : -1;
        }
        EXPECT_EQ(id, c.id);
        // Patch and round trip are compared only where a bank is expected; for a reference that
        // names none, the patch has no meaning.
        if (c.id > 0) {
            EXPECT_EQ(patch, c.patch);
            EXPECT_EQ(back, c.ref);
        }
    }
    // Backward, a bank ID of another kind, or a patch past the bank, names nothing.
    EXPECT_EQ(PanelParentChild::ProgramBankIDToBank(9902), -1);
    EXPECT_EQ(PanelParentChild::CombiBankIDToBank(9887), -1);
    EXPECT_EQ(PanelParentChild::GetDrumRefFromBankAndPatch(9936, 0), -1);
    // Bank 9938 holds patches 0 to 15, so 16 must be refused; accepted, it would give the
    // reference number of the next bank's first kit.
    EXPECT_EQ(PanelParentChild::GetDrumRefFromBankAndPatch(9938, 16), -1);
    EXPECT_EQ(PanelParentChild::GetWSRefFromBankAndPatch(9952, 0), -1);
    EXPECT_EQ(PanelParentChild::GetWSRefFromBankAndPatch(9953, 150), -1);
    EXPECT_EQ(PanelParentChild::GetArpFromBankAndPatch(10000, 0), -1);
    EXPECT_EQ(PanelParentChild::GetArpFromBankAndPatch(10003, 1024), -1);
    // The last kit banks lie past what one stored byte can name.
    EXPECT_EQ(PanelParentChild::GetDrumRefFromBankAndPatch(9950, 15), 256);
}

// One reference position of each kind of parent, in a bank and in an editor.
struct ByteCase {
    const char* kind;
    WORD id;
    int patch;
    // Counted in the object's unpacked bytes, not in the packed bytes of the file.
    unsigned offset;
};

TEST(ParentChildBytes, AByteWrittenThroughTheCallbackIsTheObjectsByteAtItsSevenInEightPlace)
{
    tvtest::NautilusSetWindow set;
    ASSERT_NE(set.Library(), nullptr);
    VTAccess* editor = set.EditorAccess();
    ASSERT_NE(editor, nullptr);
    // Two of the cases below address bank 10440 at HD-1 offsets, so it is made an HD-1 bank before
    // anything is written to it.
    set.MakeHD1(10440);
    // Offsets are written as block start + index * block size + byte, with indexes from 0: slot 5
    // of a set list is 5 * 543 + 52 = 2767, and 127 is the last slot.
    const ByteCase cases[] = {
        {"set list slot 5, bank bit 5", 9886, 3, 5 * 543 + 52},
        {"set list editor, last slot's number", 9885, 0, 127 * 543 + 50},
        {"combination timbre 4's bank", 9890, 7, 2632 + 4 * 188 + 1},
        {"combination editor, block 3's pattern", 9887, 0, 2440 + 3 * 44 + 36},
        {"song's last track's program", 9935, 199, 2632 + 15 * 188},
        {"program block 2's pattern switch", 9903, 9, 2440 + 2 * 28 + 22},
        {"program editor's arpeggio", 9902, 0, 2440},
        {"HD-1 program's last zone of oscillator 2", 10440, 127, 3252 + 7 * 22 + 1},
        {"HD-1 program's oscillator mode", 10440, 5, 2552},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.kind);
        DataFile* file = set.Bank(c.id);
        ASSERT_NE(file, nullptr);
        // Only the low four bits vary with the offset, so the top bit is always set and the packed
        // top-bit place is really exercised. Offset 2767 ends in hexadecimal F, which gives 0xAA.
        const int value = 0xA5 ^ static_cast<int>(c.offset & 0x0F);
        ASSERT_TRUE(set.Callback()->SetByte(file, c.patch, c.offset, value));
        EXPECT_EQ(set.Get(c.id, c.patch, static_cast<int>(c.offset)), value);
        // The same byte is read back through three separate routes, the set, the editor's access
        // and the callback, so a wrong offset in the write cannot be hidden by one reader sharing
        // the mistake.
        EXPECT_EQ(editor->GetBankValEx(c.id, c.patch, static_cast<int>(c.offset)), value);
        int64_t read = -1;
        set.Callback()->GetByte(file, c.patch, c.offset, &read);
        EXPECT_EQ(read, value);
        // Packed behind the dump's head: the group's first byte holds the top bits.
        const Synth* s = file->m_pShdr;
        const BYTE* object = file->m_pBody + s->m_headerSize + static_cast<size_t>(c.patch) * s->m_patchStride +
                             s->m_paramOffset;
        // Seven object bytes take eight in the file. Offset 2767 is 395 * 7 + 2, so its group
        // starts at 395 * 8 = 3160; the low seven bits of 0xAA, 0x2A, stand at 3160 + 1 + 2, and
        // its top bit is bit 2 of the group's first byte.
        const BYTE* group = object + c.offset / 7 * 8;
        EXPECT_EQ(group[1 + c.offset % 7], value & 0x7F);
        EXPECT_EQ((group[0] >> (c.offset % 7)) & 1, value >> 7);
    }
}

// A slot shares its bytes with other settings, so a write has to change only its own bits. The
// bank number is split: the low five bits go to byte 49 and the sixth to the top bit of byte 52.
TEST(ParentChildBytes, SetListSlotsKeepTheBanksSixthBitApartAndTheOtherBitsAsTheyWere)
{
    tvtest::NautilusSetWindow set({9886});
    DataFile* lists = set.Bank(9886);
    ASSERT_NE(lists, nullptr);
    ASSERT_NE(set.Callback(), nullptr);
    PanelParentChild library;
    library.callback = set.Callback();
    const int at = 9 * 543;
    ASSERT_TRUE(set.Put(9886, 2, at + 48, 0xFC));  // the type's neighbours set
    // The start values are the exact opposite of a blank: the bits around each field are set and
    // the field itself is clear, so both a lost neighbour and a missed write show.
    ASSERT_TRUE(set.Put(9886, 2, at + 49, 0xE0));
    ASSERT_TRUE(set.Put(9886, 2, at + 52, 0x7F));
    ASSERT_TRUE(library.SetSetListPatch(lists, 2, 9, 1, 45, 77));
    EXPECT_EQ(set.Get(9886, 2, at + 48), 0xFD);
    // 45 is 32 + 13, so the low five bits hold 13 and the byte becomes 0xED; the remaining 32
    // turns 0x7F into 0xFF in byte 52.
    EXPECT_EQ(set.Get(9886, 2, at + 49), 0xE0 | (45 & 0x1F));
    EXPECT_EQ(set.Get(9886, 2, at + 50), 77);
    EXPECT_EQ(set.Get(9886, 2, at + 52), 0xFF);
    int type = -1;
    int bank = -1;
    int number = -1;
    ASSERT_TRUE(library.GetSetListPatch(lists, 2, 9, type, bank, number));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(bank, 45);
    EXPECT_EQ(number, 77);
    ASSERT_TRUE(library.SetSetListPatch(lists, 2, 9, 0, 3, 4));
    // Bank 3 is below 32, so the top bit has to be cleared again. Without that, the slot would
    // read back as bank 35.
    EXPECT_EQ(set.Get(9886, 2, at + 52), 0x7F);
    // A slot past the set list or a set list past the bank: nothing read or written.
    EXPECT_FALSE(library.GetSetListPatch(lists, 2, 128, type, bank, number));
    // Set lists and slots both count from 0 to 127, so 128 is the first index refused in either
    // place.
    EXPECT_FALSE(library.GetSetListPatch(lists, 128, 0, type, bank, number));
    EXPECT_FALSE(library.SetSetListPatch(lists, 128, 0, 1, 1, 1));
}

}  // namespace
