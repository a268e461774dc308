// The Unisyn bank import with hand-made bank files and a module made by hand in the studio:
// which file goes where, the components each format fills, short data and oversized layouts.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/UnisynImport.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"
#include "tests/sets/helpers/SetParts.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using setstest::IdOf;
using setstest::RecordingWindow;

// The data set of one ID in the module.
struct DataSet {
    // Becomes both m_instrumentId and the number in the model name, so an ID given twice in one
    // module would also give two equal model names.
    WORD id;
    // Goes to m_keepsDefinedBits. The tests that set it look for the outcome in m_pBdef, not in
    // the m_notDefined mark.
    bool bank = false;
    DWORD patches = 1;
    // Bytes from the start of one patch to the start of the next; with 3 values and a stride of 4,
    // one byte per patch is padding.
    DWORD stride = 0;
    DWORD values = 0;  // logical bytes of one patch
    // Size of the whole body with its padding: 2 patches of stride 4 make 8. Where it exceeds the
    // values, a test can see that the rest stays 0.
    DWORD length = 0;  // data bytes
    BYTE format = 0;
};

// Fills only the header chunk, since the import needs the description of a data set and brings the
// data itself. The caller owns the result; here it goes into a driver that TearDown frees.
DataFile* Template(const DataSet& d)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    // Data sets of a module differ in their model names, by which the studio tells them apart.
    std::snprintf(synth.m_model, sizeof synth.m_model, "Set %d", d.id);
    synth.m_instrumentId = d.id;
    synth.m_keepsDefinedBits = d.bank ? 1 : 0;
    synth.m_startUndefined = 1;
    synth.m_patchCount = d.patches;
    synth.m_patchStride = d.stride;
    synth.m_paramCount = d.values;
    synth.m_dataLength = d.length;
    synth.m_storageFormat = d.format;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    return file;
}

// The import finds its modules, services and set opener through globals, so the fixture swaps in
// its own for each test and puts them back afterwards. Tests call Module for the instrument, File
// for the input and Import for the run; without Module the studio list is empty.
class UnisynFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set stays with the import unless a test opens it.
        SetUnisynSetOpener(nullptr);
        // Both globals have to be saved before the lines below overwrite them, or TearDown would
        // restore the test's own values.
        savedServices = StudioDoc.m_services;
        savedStudio = *StudioDoc.GetInstrDrvListAddr();
        StudioDoc.m_services = &basics;
        *StudioDoc.GetInstrDrvListAddr() = nullptr;
        // The hook keeps the text of an alert for the test to compare and answers 0. The fixture
        // arrives through the self pointer, because the lambda captures nothing.
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<UnisynFiles*>(self)->alerts.emplace_back(alert.text);
                return 0;
            },
            this);
        folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") / "unisyn";
        fs::create_directories(folder);
    }
    // Frees what Module built, then restores the globals. The module itself is a member of the
    // fixture, so only its drivers are deleted; a test that never called Module has an empty chain
    // and skips the loop.
    void TearDown() override
    {
        for (VTDrvList* driver = module.m_drivers; driver != nullptr;) {
            // Read before the delete, as the link lies inside the driver that goes.
            VTDrvList* next = driver->m_next;
            FreeDataFile(driver->m_pDataFile);
            // Cleared so that the driver holds no pointer to freed memory when its destructor
            // runs.
            driver->m_pDataFile = nullptr;
            delete driver;
            driver = next;
        }
        *StudioDoc.GetInstrDrvListAddr() = savedStudio;
        StudioDoc.m_services = savedServices;
        HsSetAlertHook(nullptr, nullptr);
        SetUnisynSetOpener(&OpenImportedSet);
    }

    // The studio holds one instrument of the module name with these data sets.
    void Module(const char* name, const std::vector<DataSet>& sets)
    {
        // The name must fit m_displayName, as strcpy checks no length, and must equal the module
        // name in the format's table row. Call Module once per test: a second call would start
        // again at m_drivers and lose the first chain.
        std::strcpy(module.m_displayName, name);
        // Points at the link to fill next, so the drivers keep the order of the list without a
        // special case for the first one.
        VTDrvList** tail = &module.m_drivers;
        for (const DataSet& d : sets) {
            auto* driver = new VTDrvList;
            driver->m_pDataFile = Template(d);
            *tail = driver;
            tail = &driver->m_next;
        }
        *StudioDoc.GetInstrDrvListAddr() = &module;
    }

    // A bank file: the type code, L big-endian (the data's size unless given) and the data.
    std::string File(const char* type, const Bytes& data, long declared = -1)
    {
        // A negative value means the true size. Any other value is written as it stands, which
        // lets a test make the header disagree with the data.
        const DWORD length = declared >= 0 ? static_cast<DWORD>(declared) : static_cast<DWORD>(data.size());
        // Codes shorter than four characters are filled up with zero bytes, so "D4B" is written as
        // 44 34 42 00.
        Bytes bytes(4, 0);
        std::memcpy(bytes.data(), type, std::min<size_t>(std::strlen(type), 4));
        // Highest byte first: 24 data bytes give 00 00 00 18, and the data start at offset 8.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<BYTE>(length >> shift));
        bytes.insert(bytes.end(), data.begin(), data.end());
        // The counter gives each file of a test its own path; a later test starts again at 1 and
        // overwrites the old files. The temporary stream closes at the end of the statement, so
        // the file is complete when the path is returned.
        const fs::path path = folder / (std::string("bank") + std::to_string(++files) + ".bnk");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Runs an import of the file; the set it made (owned by the test), or null.
    std::unique_ptr<VTGrpDoc> Import(const std::string& path, int expectedError = 0)
    {
        // TakeSet hands over the set only if no opener took it before, hence the null opener in
        // SetUp. The error code is checked here, so a test that expects a failure has to pass its
        // code.
        unisynImport import(nullptr, path.c_str());
        EXPECT_EQ(import.Execute(), expectedError);
        return std::unique_ptr<VTGrpDoc>(import.TakeSet());
    }

    // Copies the body, so the result may outlive the set. A component that isn't there makes at()
    // throw instead of reading past the list.
    static Bytes Data(const VTGrpDoc& set, size_t component)
    {
        const DataFile* file = set.dataLists.at(component)->m_pDataFile;
        return Bytes(file->m_pBody, file->m_pBody + file->m_bodyLen);
    }

    // Declared before basics, which keeps its address, so that it is built first and destroyed
    // last.
    RecordingWindow frame;
    VTBasics basics{&frame};
    VTBasics* savedServices = nullptr;
    VTDrvList* savedStudio = nullptr;
    VTDrvList module;
    std::vector<std::string> alerts;
    fs::path folder;
    int files = 0;
};

// Takes the entry function instead of the class. An own file goes to the frame as message 33018
// and needs no module; the later failures must not send that message again, which the second count
// confirms.
TEST_F(UnisynFiles, OwnFilesGoToTheFrameUnknownTypesAndMissingModulesAreShown)
{
    EXPECT_EQ(UnisynImport(nullptr, File("FORM", {0, 1, 2}).c_str()), 0);
    ASSERT_EQ(frame.Count(33018), 1);
    EXPECT_EQ(frame.sent[0].w, static_cast<WPARAM>(-1));

    EXPECT_EQ(UnisynImport(nullptr, File("ZZZ", {1, 2}).c_str()), kUnisynUnknownType);
    // TX7 is a known type, but this test never calls Module, so the lookup of the module fails.
    EXPECT_EQ(UnisynImport(nullptr, File("TX7", {1, 2}).c_str()), kUnisynNoModule);
    EXPECT_EQ(alerts, (std::vector<std::string>{"ZZZ is an unknown Unisyn Bank type and can't be imported",
                                                "The module Yamaha TX7 must be in the studio to import this Unisyn File"}));
    // Comes after the comparison of the alerts, so only the return code of a missing file is
    // tested here.
    EXPECT_EQ(UnisynImport(nullptr, (folder / "absent.bnk").c_str()), kUnisynCannotOpen);
    EXPECT_EQ(frame.Count(33018), 1);
}

// D4B reads 4 bytes for ID 501, passes over 17 and reads 3 for ID 503. The 0xEE filler would turn
// up in the second component if the skip were a byte short. Its body has 4 bytes for 3 values, so
// the last one stays 0.
TEST_F(UnisynFiles, ComponentsTakeTheirBytesInTurnAndSkipsAreSkipped)
{
    Module("Alesis D4", {{.id = 501, .values = 4, .length = 4}, {.id = 503, .values = 3, .length = 4}});
    Bytes data = {1, 2, 3, 4};
    data.insert(data.end(), 17, 0xEE);
    data.insert(data.end(), {5, 6, 7});
    const auto set = Import(File("D4B", data));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dataLists.size(), 2u);
    EXPECT_EQ(IdOf(set->dataLists[0]->m_pDataFile), 501);
    EXPECT_EQ(Data(*set, 0), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Data(*set, 1), (Bytes{5, 6, 7, 0}));
    EXPECT_EQ(GetXtra(set->dataLists[1]->m_pDataFile)->m_notDefined, 0);
}

TEST_F(UnisynFiles, TheProgramsOpenerGivesTheSetToANewSetWindowInTheFrame)
{
    // The 24 bytes imported below are just what D4B takes (4 + 17 + 3), so both components are
    // made before the opener is called.
    Module("Alesis D4", {{.id = 501, .values = 4, .length = 4}, {.id = 503, .values = 3, .length = 4}});
    std::vector<int> codes;
    // WM_USER carries a pointer to a Message in its last parameter; the codes are noted while the
    // call runs, since the object need not live longer.
    frame.answer = [&](UINT message, WPARAM, LPARAM l) -> LRESULT {
        if (message == WM_USER && l != 0)
            codes.push_back(reinterpret_cast<const Message*>(l)->m_code);
        return 0;  // no child frame: the window goes, and the set with it
    };
    // Replaces the null opener of SetUp. The opener takes the set over, so Import has nothing left
    // to return.
    SetUnisynSetOpener(&OpenImportedSet);
    EXPECT_EQ(Import(File("D4B", Bytes(24, 1))), nullptr);
    // The set window asked the frame for its child frame.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 80), codes.end());
    GrpBitmapManager(false);  // the type icons the module loaded
}

// Format 5 takes two file bytes for one value: 0x05 + (0x01 << 7) = 133. The third byte must then
// go to ID 245, whose format 0 takes a single byte, so a wrong count in the first component would
// show in the second as well.
TEST_F(UnisynFiles, TwoByteValuesLowSevenBitsFirst)
{
    Module("Yamaha TX7", {{.id = 247, .values = 1, .length = 2, .format = 5}, {.id = 245, .values = 1, .length = 2}});
    const auto set = Import(File("TX7", {0x05, 0x01, 0x09}));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dataLists.size(), 2u);
    const DataFile* file = set->dataLists[0]->m_pDataFile;
    EXPECT_EQ(GetByte(GetSynth(file), file->m_pBody, 2, 0), 133);
    EXPECT_EQ(Data(*set, 1), (Bytes{9, 0}));
}

TEST_F(UnisynFiles, BanksFillEveryPatchAndSkipThePaddingOfWiderPatches)
{
    // 3 values of a 4-byte patch, the file holding 42 bytes per patch (format "DW6": 82/42).
    Module("Korg DW-6000", {{.id = 82, .bank = true, .patches = 2, .stride = 4, .values = 3, .length = 8}});
    // Per patch, 3 bytes are used and 39 passed over, which makes the 42 of the format. Different
    // fillers tell from which patch a stray byte came. In the body the stride of 4 leaves offsets
    // 3 and 7 at 0.
    Bytes data = {1, 2, 3};
    data.insert(data.end(), 39, 0xAA);
    data.insert(data.end(), {4, 5, 6});
    data.insert(data.end(), 39, 0xBB);
    const auto set = Import(File("DW6", data));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dataLists.size(), 1u);
    EXPECT_EQ(Data(*set, 0), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
    const DataFile* file = set->dataLists[0]->m_pDataFile;
    ASSERT_NE(file->m_pBdef, nullptr);
    EXPECT_EQ(file->m_pBdef[0], 0);  // every patch defined
}

// A component counts only when all its bytes are there; the import then stops without an error and
// keeps what it has, even if that is an empty set.
TEST_F(UnisynFiles, ShortDataKeepTheComponentsBeforeThem)
{
    Module("Alesis D4", {{.id = 501, .values = 4, .length = 4}, {.id = 503, .values = 3, .length = 4}});
    struct Case {
        const char* name;
        Bytes data;
        long declared;
        size_t components;
    };
    // 4 + 17 + 1 = 22 of the 24 bytes, so the second component gets one byte of its three and is
    // dropped whole.
    Bytes inSecond = {1, 2, 3, 4};
    inSecond.insert(inSecond.end(), 17, 0);
    inSecond.push_back(5);
    const Case cases[] = {
        {"ends in the second component", inSecond, -1, 1},
        {"ends in the skipped run", {1, 2, 3, 4, 0, 0}, -1, 1},
        {"ends in the first component", {1, 2}, -1, 0},
        {"L larger than the file", {1, 2, 3, 4}, 0x7FFFFFFF, 1},
        {"L smaller than the file", {1, 2, 3, 4, 0, 0, 0}, 5, 1},
    };
    // The two cases with a false L show that the smaller of L and the real size rules: a huge L
    // still ends after 4 bytes, and L = 5 ends one byte into the skipped run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = Import(File("D4B", c.data, c.declared));
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->dataLists.size(), c.components);
        // With no component, Data would throw.
        if (c.components != 0) {
            EXPECT_EQ(Data(*set, 0), (Bytes{1, 2, 3, 4}));
        }
    }
}

// The data suffice for both components and ID 501 exists, so only the absent ID 503 can stop the
// import. The component already filled is not returned, and no alert is shown, unlike for a
// missing module.
TEST_F(UnisynFiles, AMissingDataSetEndsTheImportWithoutASet)
{
    Module("Alesis D4", {{.id = 501, .values = 4, .length = 4}});
    EXPECT_EQ(Import(File("D4B", Bytes(24, 1)), kUnisynNoDataSet), nullptr);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(UnisynFiles, ALayoutLargerThanItsComponentWritesOnlyWhatFits)
{
    // Layout 2: 34 bytes to 9, then 4 blocks of 115 bytes (and one skipped) to 54 + 126 k,
    // into a component of 60 bytes: only the first block fits. Layout 3 finds no data left.
    Module("Roland JV-80", {{.id = 468, .bank = true, .patches = 1, .stride = 60, .length = 60},
                            {.id = 470, .bank = true, .patches = 1, .stride = 60, .length = 60}});
    // 34 bytes for the first block and 4 * (115 + 1) = 464 for the rest. Those 464 are used up
    // although they aren't written, which is why nothing remains for ID 470.
    Bytes data(34, 0x34);
    data.insert(data.end(), 4 * 116, 0x77);
    const auto set = Import(File("J80", data));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dataLists.size(), 1u);
    // Offsets 9 to 42 hold the first block. The next would start at 54 and end at 169, beyond 60;
    // offsets 54 to 59 stay 0 because a block that doesn't fit is left out whole, not cut.
    Bytes expected(60, 0);
    std::fill(expected.begin() + 9, expected.begin() + 43, 0x34);
    EXPECT_EQ(Data(*set, 0), expected);
    EXPECT_EQ(set->dataLists[0]->m_pDataFile->m_pBdef[0], 0);
}

// Pins the row count, both ends and one row in full. Row 6 is the layout the D4 tests rely on:
// three items, of which the middle one has ID -1, the mark of a run to skip, here 17 bytes.
TEST(UnisynTable, NinetySixRowsFoundInOrder)
{
    size_t count = 0;
    const unisynFormat* rows = UnisynFormats(&count);
    ASSERT_EQ(count, 96u);
    EXPECT_STREQ(rows[0].code, "TX7");
    EXPECT_STREQ(rows[95].module, "Oberheim Xpander");
    const unisynFormat& d4 = rows[6];
    ASSERT_STREQ(d4.code, "D4B");
    ASSERT_EQ(d4.count, 3);
    EXPECT_EQ(d4.items[1].id, -1);
    EXPECT_EQ(d4.items[1].size, 17u);
}

}  // namespace
