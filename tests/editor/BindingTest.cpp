// The value and byte binding of the editor's service object: bit fields, conversions and maps
// between the patch and a block's value, the byte path's bounds, the function and macro paths
// with their dirty test, macro variables, linked refreshes and host notices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"

namespace {

using tvtest::EditorHarness;
using tvtest::MacroRun;

// Entries are DWORDs, so a negative value is kept as its two's complement bits: -8 goes in as
// 0xFFFFFFF8 and must come back as -8 when the map is used.
void SetMap(VTCommon& block, std::vector<int> values)
{
    CDWordArray map;
    for (int v : values)
        map.Add(static_cast<DWORD>(v));
    block.SetMap(map);
}

// A block at patch offset 5 for reading and storing.
struct Bound {
    // Reading and storing share one offset, so what a test stores it can read back. The block has
    // no owning control, which these paths must accept.
    explicit Bound(EditorHarness& h) : block(nullptr, &h.cb())
    {
        block.m_retrieveOffset = 5;
        block.m_storeOffset = 5;
    }
    VTCommon block;
};

TEST(Binding, ReadsAndStoresThroughFieldsConversionsAndMaps)
{
    enum Op { Read, Store };
    struct Case {
        const char* name;
        WORD mask;
        BYTE shift;
        BYTE convert;
        std::vector<int> map;
        int stored;  // the patch byte before
        Op op;
        int value;     // stored: the value given
        int expected;  // read: the value; stored: the patch byte after
    };
    // A read goes field, conversion, map; a store goes the other way. In the last case 0x8A under
    // mask 0xF0 and shift 4 gives 8, which is -8 as a 4-bit signed number, and the map finds -8 at
    // index 2. Storing index 2 runs back through -8 and 8 to 0x80, joined with the old low bits
    // 0x0A. A value too wide for its field is cut by the mask: 9 shifted by 4 is 0x90, of which
    // mask 0x70 leaves 0x10, so 0x5A becomes 0x1A.
    const Case cases[] = {
        {"field read", 0x70, 4, 0, {}, 0x5A, Read, 0, 5},
        {"field store", 0x70, 4, 0, {}, 0x5A, Store, 3, 0x3A},
        {"wide value keeps the neighbouring bits", 0x70, 4, 0, {}, 0x5A, Store, 9, 0x1A},
        {"shift taken modulo 32", 0x0F, 32, 0, {}, 0x5A, Read, 0, 0x0A},
        {"6-bit signed read", 0, 0, 2, {}, 0x3F, Read, 0, -1},
        {"6-bit signed store", 0, 0, 2, {}, 0, Store, -1, 0x3F},
        {"6-bit positive read", 0, 0, 2, {}, 0x1F, Read, 0, 31},
        {"SBYTE8 / 2 read truncates", 0, 0, 4, {}, 0xFF, Read, 0, 0},
        {"SBYTE8 / 2 store", 0, 0, 4, {}, 0, Store, 10, 20},
        {"-ve read", 0, 0, 5, {}, 3, Read, 0, -3},
        {"unknown convert as none", 0, 0, 18, {}, 0x80, Read, 0, 0x80},
        {"map read", 0, 0, 0, {10, 20, 30}, 20, Read, 0, 1},
        {"map read missing", 0, 0, 0, {10, 20, 30}, 25, Read, 0, -1},
        {"map store index", 0, 0, 0, {10, 20, 30}, 0, Store, 2, 30},
        {"map store past the entries", 0, 0, 0, {10, 20, 30}, 0, Store, 5, 5},
        {"field, convert and map stored", 0xF0, 4, 9, {0, 7, -8}, 0x0A, Store, 2, 0x8A},
        {"field, convert and map read", 0xF0, 4, 9, {0, 7, -8}, 0x8A, Read, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        Bound b(h);
        b.block.m_bitMask = c.mask;
        b.block.m_shift = c.shift;
        b.block.m_convert = c.convert;
        if (!c.map.empty())
            SetMap(b.block, c.map);
        // Store cases need a starting byte too, since the bits outside the mask must survive the
        // write.
        h.patch()[5] = static_cast<BYTE>(c.stored);
        if (c.op == Read) {
            EXPECT_EQ(h.cb().GetData(&b.block), c.expected);
        } else {
            h.cb().SetDataOnly(&b.block, c.value, true);
            EXPECT_EQ(h.patch()[5], c.expected);
            // Every store case changes the byte, so each must mark the patch modified; a store
            // that changed nothing would fail here.
            EXPECT_EQ(h.extras->m_modified, 1);
        }
    }
}


// A value or a name written into the patch leaves the data with the checksum the header asks
// for, as a send would write it: the stored patch is what the instrument takes.
TEST(Binding, WritesKeepThePatchsChecksum)
{
    EditorHarness h;
    Synth* s = h.data.synth();
    s->m_csumType = 0;  // (-sum) & 7F
    // The sum covers the first 16 patch bytes and its result goes into the byte right after them,
    // outside the summed range, so writing it does not alter the sum.
    s->m_csumStart = tvtest::kPatchHeader;
    s->m_csumCount = 16;
    s->m_csumStore = tvtest::kPatchHeader + 16;
    Bound b(h);
    h.cb().SetData(&b.block, 9, true);
    EXPECT_EQ(h.patch()[5], 9);
    EXPECT_EQ(h.patch()[16], (-9) & 0x7F);
    char name[] = "AB";
    h.cb().BankWriteString(name, 1, 0, 2);
    // The 9 stored before is still in the range, so the sum is 9 + 65 + 66 = 140, and -140 cut to
    // seven bits is 116.
    EXPECT_EQ(h.patch()[16], (-(9 + 'A' + 'B')) & 0x7F);
}
TEST(Binding, SignedConversionsRoundTripTheirWholeRange)
{
    // Convert type and its field width.
    const std::pair<int, int> types[] = {{1, 8},  {2, 6},  {3, 7},   {6, 10},  {7, 16},
                                         {8, 5},  {9, 4},  {10, 2},  {11, 9},  {12, 3},
                                         {13, 11}, {14, 12}, {15, 13}, {16, 14}, {17, 15}};
    EditorHarness h;
    VTCommon block(nullptr, &h.cb());
    for (auto [type, bits] : types) {
        SCOPED_TRACE(type);
        block.m_convert = static_cast<BYTE>(type);
        const int field = (1 << bits) - 1;
        int failures = 0;
        // Runs through the full two's complement range, -32 to 31 for six bits. It stops after
        // three failures so that one broken type does not flood the output, and the other types
        // still run.
        for (int v = -(1 << (bits - 1)); v < (1 << (bits - 1)) && failures < 3; ++v) {
            // Cutting to the field width drops the sign extension, as a patch field would. The
            // read has to restore the sign from the top bit of the field: for six bits, -1 is kept
            // as 0x3F.
            const int stored = h.cb().NewConversionSet(&block, v) & field;
            if (h.cb().NewConversionGet(&block, stored) != v) {
                ADD_FAILURE() << "value " << v << " stored as " << stored;
                ++failures;
            }
        }
    }
}

TEST(Binding, TheByteStoreCutsToSixteenBits)
{
    // Format 20 keeps 16 bits in four data bytes.
    EditorHarness h;
    h.data.synth()->m_storageFormat = 20;
    Bound b(h);
    h.cb().SetDataOnly(&b.block, 70000, true);
    // 70000 - 65536 = 4464: the upper bits are lost without an error, even though the storage
    // format has room for a full 16-bit value.
    EXPECT_EQ(h.cb().GetData(&b.block), 4464);
}

TEST(Binding, NothingIsReadOrWrittenPastThePatch)
{
    EditorHarness h;
    // Bytes after the patch that the data file holds but the patch does not.
    AllocChunk(&h.data.file->m_pBody, &h.data.file->m_bodyLen, tvtest::kPatchHeader + tvtest::kPatchSize + 8);
    // Growing the body may move it, so the service must be given the new address before anything
    // is read or written through it.
    h.cb().SetDataPtr(h.data.file->m_pBody);
    BYTE* patch = h.cb().GetDataPtr();
    std::memset(patch, 0, tvtest::kPatchSize);
    // Guard bytes that differ from zero and from the written 0x42, so both a stray write and a
    // stray read show up.
    std::memset(patch + tvtest::kPatchSize, 0xEE, 8);
    const std::vector<BYTE> before(patch, patch + tvtest::kPatchSize + 8);

    VTCommon block(nullptr, &h.cb());
    // The first unit past the end. Valid units run from 0 to kPatchSize - 1, and memory does exist
    // here, so only the bounds check can stop the access.
    block.m_storeOffset = tvtest::kPatchSize;
    block.m_retrieveOffset = tvtest::kPatchSize;
    h.cb().SetData(&block, 0x42, true);
    h.cb().SetByteForCustom(tvtest::kPatchSize, 0x42);
    // Two more ways to the same bytes: with an explicit pointer, and with an explicit instrument
    // as well. Each has to apply the bound itself or share a check that does.
    h.cb().SetByte(patch, tvtest::kPatchSize, 0x42);
    h.cb().SetByte(h.data.synth(), patch, tvtest::kPatchSize, 0x42);
    EXPECT_EQ(std::vector<BYTE>(patch, patch + tvtest::kPatchSize + 8), before);
    EXPECT_EQ(h.extras->m_modified, 0);
    // The byte there is 0xEE, so a result of 0 means that the read was refused and not that it
    // found a zero.
    EXPECT_EQ(h.cb().GetByteForCustom(tvtest::kPatchSize), 0);
    EXPECT_EQ(h.cb().GetData(&block), 0);
    EXPECT_EQ(h.cb().GetByteForCustom(-1), 0);

    // The last unit is inside.
    h.cb().SetByteForCustom(tvtest::kPatchSize - 1, 0x42);
    EXPECT_EQ(h.cb().GetByteForCustom(tvtest::kPatchSize - 1), 0x42);
    EXPECT_EQ(h.cb().GetByte(patch, tvtest::kPatchSize - 1), 0x42);
}

TEST(Binding, AFieldStoreReadsTheCurrentUnitThroughTheSameSource)
{
    // A Retrieve macro gives the current unit and a Store macro takes the new one.
    EditorHarness h;
    VTCommon block(nullptr, &h.cb());
    BYTE retrieve[] = {1, 0xFF};
    BYTE store[] = {2, 0xFF};
    VTCommon::DupBuffer(block.m_pRetrieve, block.m_retrieveLength, retrieve, sizeof retrieve);
    VTCommon::DupBuffer(block.m_pStore, block.m_storeLength, store, sizeof store);
    block.m_useRetrieveMacro = 1;
    block.m_useStoreMacro = 1;
    block.m_bitMask = 0x0C;
    block.m_shift = 2;
    block.m_defaultW = 7;
    int stored = -1;
    // The Retrieve run answers with the current unit and the Store run records the new one in X.
    // Writing into the data is what makes the later modified check pass, since a macro that
    // changes nothing leaves the patch unmarked.
    h.basics.macro = [&](const MacroRun& run) {
        if (run.code[0] == 1)
            return 0xF3;
        stored = run.x;
        run.data[0] = 1;  // the store changes the patch
        return 0;
    };
    // Bits 2 and 3 of 0xF3 are clear, so the field reads 0.
    EXPECT_EQ(h.cb().GetData(&block), 0);
    h.cb().SetDataOnly(&block, 2, true);
    EXPECT_EQ(stored, 0xFB);  // 0xF3 with bits 2-3 set to 2
    const std::vector<MacroRun> runs = h.basics.MacroRuns();
    // One Retrieve run for GetData, then Retrieve and Store for SetDataOnly. The second Retrieve
    // is what supplies the bits outside the mask; reading the patch byte directly would mix two
    // sources.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[2].edit);
    EXPECT_EQ(runs[2].w, 7);
    EXPECT_EQ(runs[2].vars, h.extras->m_vars.Data());
    EXPECT_EQ(runs[2].data, h.patch());
    EXPECT_EQ(runs[2].length, static_cast<unsigned>(tvtest::kPatchSize));
    EXPECT_EQ(h.extras->m_modified, 1);
}

TEST(Binding, CodeThatChangesNothingLeavesThePatchUnmarked)
{
    struct Case {
        const char* name;
        bool changes;
        int privateDirty;
        int modified;  // after
    };
    const Case cases[] = {
        {"unchanged", false, 0, 0},
        {"changed", true, 0, 1},
        {"changed, the document keeps its own state", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.cb().SetPrivateDirty(c.privateDirty);
        VTCommon block(nullptr, &h.cb());
        // The function ids lie in pairs of control and selector: entries 0 and 1 serve reading, 2
        // and 3 storing, and the Activate pair starts at 6.
        block.m_functionIds[2] = 40;  // the store function's control and selector
        block.m_functionIds[3] = 3;
        // The record holds six 32-bit values: control, selector, W, X, Y and Z. Index 3 is X, the
        // value being stored.
        h.current.handler = [&](UINT, WPARAM, LPARAM record) {
            if (c.changes)
                h.data.file->m_pBody[0] ^= 1;  // anywhere in the data counts
            return reinterpret_cast<const int32_t*>(record)[3];
        };
        h.cb().SetDataOnly(&block, 9, true);
        // The function runs exactly once in all three cases; only the modified mark depends on
        // whether data changed and on who keeps the dirty state.
        ASSERT_EQ(h.current.calls.size(), 1u);
        EXPECT_EQ(h.current.calls[0].message, WM_VT_EXECUTEFN);
        EXPECT_EQ(h.extras->m_modified, c.modified);
    }
}

TEST(Binding, LibraryFunctionsSeeTheirBlockAndGetSixValues)
{
    EditorHarness h;
    VTCommon block(nullptr, &h.cb());
    block.m_functionIds[0] = 12;
    block.m_functionIds[1] = 4;
    block.m_defaultW = 1;
    block.m_defaultY = 3;
    block.m_defaultZ = 4;
    std::vector<int32_t> got;
    VTCommon* serving = nullptr;
    h.current.handler = [&](UINT message, WPARAM, LPARAM record) -> LRESULT {
        const auto* values = reinterpret_cast<const int32_t*>(record);
        got.assign(values, values + 6);
        // Asks for the serving block while the function is still running, because the service
        // clears it again once the call returns, as the last check of this group shows.
        serving = h.cb().GetCommon();
        return 77;
    };
    EXPECT_EQ(h.cb().GetData(&block), 77);
    // X is 0 because a read has no value to pass; W, Y and Z come from the block's defaults.
    EXPECT_EQ(got, (std::vector<int32_t>{12, 4, 1, 0, 3, 4}));
    EXPECT_EQ(serving, &block);
    EXPECT_EQ(h.cb().GetCommon(), nullptr);

    // Without a current document nothing answers.
    h.basics.SetDoc(nullptr);
    EXPECT_EQ(h.cb().ExecuteFn(12, 4, 0, 0, 0, 0), 0);
}

// Several editors share one services object: a run calls the numbered macros of the editor
// that runs it, not those of the editor made last; without template macros, those of its
// editor definition.
TEST(Binding, NumberedMacrosAreThoseOfTheEditorThatRuns)
{
    EditorHarness h;
    BYTE program[] = {0x22, 0, 0, 0, 3, 0x07, 0xFF};
    BYTE* otherEditors[kEdMacroCount] = {};
    // Points the shared table at another editor's empty macros first, so the run passes only if it
    // switches the table itself.
    h.basics.SetEditMacros(otherEditors);
    h.extras->m_pMacros[3] = program;
    h.cb().MidiMacroA(program, 0);
    EXPECT_EQ(h.basics.m_editMacros, h.extras->m_pMacros.Table());

    // From here on the template has macros of its own, and these take precedence over the table in
    // the editor definition.
    h.templ.MacroPlaces();
    h.basics.SetEditMacros(otherEditors);
    h.cb().ExecuteMacro(3, 0, 0, 0, 0);
    EXPECT_EQ(h.basics.m_editMacros, h.templ.m_macros.data());
    // The slot points at a local array whose lifetime ends before the harness is destroyed, so it
    // must not be left behind for the harness to use or free.
    h.extras->m_pMacros[3] = nullptr;
}

TEST(Binding, BlockOperationsRunTheirMacroOrFunction)
{
    EditorHarness h;
    VTCommon block(nullptr, &h.cb());
    BYTE transmit[] = {0x10, 0xFF};
    BYTE activate[] = {0x20, 0xFF};
    VTCommon::DupBuffer(block.m_pTransmit, block.m_transmitLength, transmit, sizeof transmit);
    VTCommon::DupBuffer(block.m_pActivate, block.m_activateLength, activate, sizeof activate);
    block.m_defaultW = 5;
    block.m_defaultY = 6;
    block.m_defaultZ = 7;
    h.basics.macro = [](const MacroRun& run) { return run.x + 1; };
    // The runner returns X + 1, so 41 shows both that the value arrived as X and that the macro's
    // result is handed back.
    EXPECT_EQ(h.cb().MidiMacroTBuf(&block, 40), 41);
    EXPECT_EQ(h.cb().MidiMacroSBuf(&block, 40), 0);  // no Store macro
    // The block still has its Activate macro, but a function id wins over it. The single macro run
    // recorded below is therefore the Transmit one.
    block.m_functionIds[6] = 9;  // Activate goes to a function
    h.current.handler = [](UINT, WPARAM, LPARAM record) {
        return reinterpret_cast<const int32_t*>(record)[3] * 2;
    };
    EXPECT_EQ(h.cb().MidiMacroABuf(&block, 21), 42);
    const std::vector<MacroRun> runs = h.basics.MacroRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].code[0], 0x10);
    EXPECT_EQ(runs[0].channel, 0x10);
    EXPECT_EQ(runs[0].w, 5);
    EXPECT_EQ(runs[0].y, 6);
    EXPECT_EQ(runs[0].z, 7);

    // Any macro over the patch; a template macro by number.
    h.basics.ClearRecords();
    std::vector<BYTE> called;
    h.basics.macro = [&](const MacroRun& run) {
        // The copy length follows the program that runs: the transmit array has just two bytes,
        // and copying nine from it would read past its end.
        called.assign(run.code, run.code + (run.edit ? 9 : 2));
        return 3;
    };
    EXPECT_EQ(h.cb().MidiMacroA(transmit, 11), 3);
    EXPECT_FALSE(h.basics.MacroRuns()[0].edit);
    EXPECT_EQ(h.basics.MacroRuns()[0].x, 11);
    EXPECT_EQ(h.cb().ExecuteMacro(255, 1, 2, 3, 4), 3);
    // The call of macro n with W to Z (hexadecimal bytes), then the end byte that bounds it.
    EXPECT_EQ(called, (std::vector<BYTE>{0x22, 0, 0, 0, 0xFF, 0x14, 0x01, 0x07, 0xFF}));
    // The highest macro number is 255. A larger one is answered with -1 before anything runs, so
    // the count of runs stays at two.
    EXPECT_EQ(h.cb().ExecuteMacro(256, 1, 2, 3, 4), -1);
    EXPECT_EQ(h.basics.MacroRuns().size(), 2u);
}

TEST(Binding, MacroVariables)
{
    EditorHarness h;
    // Both neighbours of the accepted range, which is 0 to 4096. The store is ignored and the read
    // gives 0, without touching memory outside the array.
    for (int n : {-1, 4097}) {
        h.cb().SetVVar(n, 9);
        EXPECT_EQ(h.cb().GetVVar(n), 0) << n;
    }
    h.cb().SetVVar(4096, 5);  // the first entry after V4095
    EXPECT_EQ(h.extras->m_vars[4096], 5);
    h.cb().SetVVar(40, 2);
    EXPECT_EQ(h.cb().GetVar40(), 2);
    EXPECT_EQ(h.cb().GetVVar(40), 2);
}

TEST(Binding, NumberMapsAnswerWhetherTheyFoundTheValue)
{
    EditorHarness h;
    VTCommon block(nullptr, &h.cb());
    // Starts as true so that the first call has to write false; a flag left alone would fail the
    // check.
    bool found = true;
    // Without a block the value comes back unchanged but not found. A block without a map also
    // passes it through, and that counts as found.
    EXPECT_EQ(h.cb().GetMappedValue(nullptr, 8, &found), 8);
    EXPECT_FALSE(found);
    EXPECT_EQ(h.cb().GetMappedValue(&block, 8, &found), 8);
    EXPECT_TRUE(found);
    EXPECT_EQ(h.cb().GetUnMapValue(&block, 8, &found), 8);
    EXPECT_TRUE(found);
    SetMap(block, {10, 20, 30});
    EXPECT_EQ(h.cb().GetMappedValue(&block, 30, &found), 2);
    EXPECT_TRUE(found);

    EXPECT_EQ(h.cb().GetUnMapValue(&block, 1, &found), 20);
    EXPECT_TRUE(found);
    // Index 3 is one past the three entries, so it is returned as it is and reported as not found.
    EXPECT_EQ(h.cb().GetUnMapValue(&block, 3, &found), 3);
    EXPECT_FALSE(found);
    EXPECT_EQ(h.cb().GetUnMapValue(nullptr, 1, &found), 0);

    // A longer map, searched eight entries at a time: the first entry that holds the value, in
    // either group of eight or in the four after them.
    SetMap(block, {0, 1, 2, 3, 4, 5, 6, 77, 8, 9, 10, 11, 12, 13, 14, 77, 16, 17, 18, 19});
    // 77 stands at 7 and at 15, and the first must win. The last pair looks for 20, which is the
    // entry count but not an entry, so a search that ran past the end could give itself away.
    for (const auto& [value, index] : {std::pair{0, 0}, {77, 7}, {8, 8}, {14, 14}, {16, 16},
                                       {19, 19}, {20, -1}}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(h.cb().GetMappedValue(&block, value, &found), index);
        EXPECT_EQ(found, index >= 0);
        // A missing value has index -1, which cannot be turned back into the value, so the round
        // trip is tried only for those found.
        if (index >= 0)
            EXPECT_EQ(h.cb().GetUnMapValue(&block, index, &found), value);
    }
}

TEST(Binding, TheFirstChangeAfterSelectingPushesOneUndoStep)
{
    EditorHarness h;
    Bound b(h);
    h.cb().SetData(&b.block, 1, true);
    h.cb().SetData(&b.block, 2, true);
    // The first change uses up the flag, so the second adds no step. Only setting the flag again
    // lets the next change push another.
    EXPECT_EQ(h.doc.m_backups.size(), 1u);
    h.cb().SetUndoDirty(true);
    h.cb().SetData(&b.block, 3, true);
    EXPECT_EQ(h.doc.m_backups.size(), 2u);
    EXPECT_EQ(h.patch()[5], 3);

    // Without a window there is no document to keep the step, but the flag still clears.
    EditorHarness bare(false);
    Bound c(bare);
    bare.cb().SetData(&c.block, 1, true);
    EXPECT_FALSE(bare.cb().GetUndoArmed());
}

TEST(Binding, ADirtyMarkWaitsForTheDocumentsOwnState)
{
    EditorHarness h;
    h.cb().SetDirty(true);
    EXPECT_EQ(h.extras->m_modified, 1);
    h.cb().SetPrivateDirty(1);
    h.cb().SetDirty(false);
    // Once the document keeps its own dirty state, the service's mark is frozen: clearing it is
    // ignored just as setting it would be.
    EXPECT_EQ(h.extras->m_modified, 1);
}

TEST(Binding, WithoutDataNothingIsReadOrStored)
{
    EditorHarness h;
    Bound b(h);
    h.patch()[5] = 9;
    EXPECT_EQ(h.cb().GetData(nullptr), 0);
    h.cb().SetDataPtr(nullptr);
    EXPECT_EQ(h.cb().GetData(&b.block), 0);
    h.cb().SetDataOnly(&b.block, 3, true);
    // The byte is still in the file; only the service's pointer is gone, so the store must have
    // nowhere to write.
    EXPECT_EQ(h.patch()[5], 9);
}

TEST(Binding, TheBackupIsReadFromTheUneditedCopy)
{
    EditorHarness h;
    Bound b(h);
    h.patch()[5] = 1;
    h.backup.patch()[5] = 2;
    EXPECT_EQ(h.cb().GetDataBackup(&b.block), 2);
    EXPECT_EQ(h.cb().GetData(&b.block), 1);
    // Reading the unedited copy must not leave the service pointing at it, or later edits would go
    // into the backup.
    EXPECT_EQ(h.cb().GetDataPtr(), h.patch());
}

TEST(Binding, HostAutomationHearsOfChangesNotMadeByTheHost)
{
    struct Heard {
        int64_t user;
        int parameter;
        float value;
    };
    // Static because the callback is a lambda without captures, which can reach no automatic
    // variable. Being static, the list outlives a run and has to be cleared before use.
    static std::vector<Heard> heard;
    heard.clear();
    struct Case {
        const char* name;
        int environment;
        bool noHostNotify;
        int parameter;  // -1: not heard
    };
    // For VST3 the parameter joins two numbers, the instrument id in the high word and the VST id
    // in the low one: 0x1234 and 3 give 0x12340003. The monitor line below shows the same 0x1234
    // in decimal, as 4660.
    const Case cases[] = {
        {"VST", 2, false, 3},
        {"VST3: instrument id and VST id", 5, false, 0x12340003},
        {"a change by the host", 2, true, -1},
        {"standalone", 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        EditorHarness h;
        h.basics.environment = c.environment;
        h.doc.m_showAutomationInMonitor = true;
        h.cb().SetHostAutomation([](int64_t user, int parameter, float value) {
            heard.push_back({user, parameter, value});
        }, 99);
        Bound b(h);
        b.block.m_vstId = 3;
        b.block.m_min = 0;
        b.block.m_max = 100;
        std::strcpy(b.block.m_hostName, "Cutoff");
        h.cb().SetDataOnly(&b.block, 50, c.noHostNotify);
        // A change that is not passed on must not be reported in the monitor either, although the
        // monitor is switched on in every case.
        if (c.parameter < 0) {
            EXPECT_TRUE(heard.empty());
            EXPECT_TRUE(h.basics.MonitorLines().empty());
            continue;
        }
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].user, 99);
        EXPECT_EQ(heard[0].parameter, c.parameter);
        // The host hears a value scaled by the block's range: 50 between 0 and 100 is 0.5.
        EXPECT_FLOAT_EQ(heard[0].value, 0.5f);
        std::vector<std::string> lines{"Write VST Automation: Cutoff value=0.500"};
        // The block's own edit notice to a VST3 host is shown too.
        if (c.environment == 5)
            lines.push_back("Sending VST3 Value change notif: ID=4660 VstId=3 val=0.500");
        EXPECT_EQ(h.basics.MonitorLines(), lines);
    }
}

// A control that counts its redraw requests.
class CountingControl : public VTControl {
public:
    // Takes the id here because the update looks controls up by it. The overrides draw nothing, so
    // a request leaves just a count behind.
    CountingControl(VTCallback& callback, int id) : VTControl(callback) { m_id = static_cast<WORD>(id); }
    void Invalidate(bool) override { ++redraws; }
    void InvalidateQueue(VTCommon*, bool) override { ++queued; }
    int redraws = 0;
    int queued = 0;
};

TEST(Binding, LinkedControlsAreRefreshedByIdOrRange)
{
    struct Case {
        const char* name;
        short count;
        std::vector<WORD> ids;
        bool queued;
        std::vector<int> refreshed;  // control ids, in 20-26
    };
    // Up to five ids are taken one by one. With a count of 16 they are read as two ranges instead:
    // 20 to 22 leaves out 21, the block's own control, and 26 to 25 is reversed and gives nothing.
    // Listed singly, as in the second case, 21 is refreshed like the others.
    const Case cases[] = {
        {"three ids", 3, {20, 22, 24, 25, 26}, false, {20, 22, 24}},
        {"counts 6 to 15 refresh the five ids", 9, {20, 21, 22, 23, 24}, false, {20, 21, 22, 23, 24}},
        {"queued", 1, {23}, true, {23}},
        {"two ranges without the own control, a reversed one skipped", 16, {20, 22, 26, 25}, false,
         {20, 22}},
        {"no count", 0, {20}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        std::vector<CountingControl*> controls;
        for (int id = 20; id <= 26; ++id) {
            controls.push_back(new CountingControl(h.cb(), id));
            h.templ.m_controls.Add(controls.back());
        }
        VTCommon block(controls[1], &h.cb());  // the block of control 21
        block.m_updateCount = c.count;
        std::copy(c.ids.begin(), c.ids.end(), block.m_updateIds);
        // What lies after the five ids names controls that must stay alone.
        block.m_reservedWord = 25 | (26u << 16);
        h.cb().UpdateLinkedControls(&block, c.queued);
        std::vector<int> refreshed;
        for (CountingControl* control : controls) {
            if ((c.queued ? control->queued : control->redraws) > 0)
                refreshed.push_back(control->m_id);
            // The two kinds of request exclude each other: a queued update must not redraw at
            // once, and a direct one must not queue.
            EXPECT_EQ(c.queued ? control->redraws : control->queued, 0);
        }
        EXPECT_EQ(refreshed, c.refreshed);
        // The template's refresh flag is set in every case, even with a count of 0 and no control
        // refreshed.
        EXPECT_TRUE(h.templ.m_refresh);
    }

    // Without a window nothing is refreshed.
    EditorHarness bare(false);
    auto* control = new CountingControl(bare.cb(), 20);
    bare.templ.m_controls.Add(control);
    VTCommon block(nullptr, &bare.cb());
    block.m_updateCount = 1;
    block.m_updateIds[0] = 20;
    bare.cb().UpdateLinkedControls(&block, false);
    EXPECT_EQ(control->redraws, 0);
}

}  // namespace

namespace {

TEST(Binding, PluginNoticesGoToTheOwnerWindowOutsideTheStandaloneProgram)
{
    struct Case {
        const char* name;
        int environment;
        std::vector<UINT> messages;
    };
    const Case cases[] = {
        {"standalone", 0, {}},
        {"Audio Unit: the parameter event with the new value", 6, {32881}},
        {"VST: the end of an edit", 2, {32884}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.basics.environment = c.environment;
        VTCommon block(nullptr, &h.cb());
        block.m_storeOffset = 5;
        block.m_retrieveOffset = 5;
        block.m_vstId = 3;
        float heardValue = -1;
        // The record is cast only for the message known to carry a host event; for the other one
        // its layout is not assumed.
        h.owner.onMessage = [&](tvtest::TestWnd&, UINT message, WPARAM, LPARAM record) {
            if (message == 32881)
                heardValue = reinterpret_cast<const VTHostEvent*>(record)->m_value;
            return 1;
        };
        h.cb().SetDataOnly(&block, 17, false);
        std::vector<UINT> messages;
        for (const tvtest::MsgCall& call : h.owner.calls)
            messages.push_back(call.message);
        // Whole lists are compared, so an additional notice, or one meant for another kind of
        // host, fails the case as well.
        EXPECT_EQ(messages, c.messages);
        if (c.environment == 6) {
            EXPECT_EQ(heardValue, 17.0f);
        }
    }
}

}  // namespace
