// Data-file updates on load: the host object's slots and checks, an updater library found and
// called, refused module folders, and the table of renumbered instrument ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFileUpdate.h"
#include "core/VTBasics.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;

using Bytes = std::vector<BYTE>;
namespace fs = std::filesystem;

// The copy covers m_bodyLen bytes rather than m_dataLength, so a padding byte after the data shows
// up in the expected values too.
Bytes Body(const DataFile* file) { return Bytes(file->m_pBody, file->m_pBody + file->m_bodyLen); }

// Builds a file whose body, stored length and storage format agree. The tests below depend on
// that, since the updater host takes this body as the old data.
coretest::FilePtr FileWithBody(const Bytes& body, int format = 0)
{
    coretest::FilePtr file = coretest::MakeFile(static_cast<DWORD>(body.size()));
    std::memcpy(file->m_pBody, body.data(), body.size());
    // Format 0 leaves logical and stored bytes the same in these tests. Format 1 splits each
    // logical byte over two stored ones.
    file->m_pShdr->m_storageFormat = static_cast<BYTE>(format);
    file->m_pShdr->m_dataLength = static_cast<DWORD>(body.size());
    return file;
}


using Host = VTDataFileUpdateInterface;

TEST(DataFileUpdateSlots, KeepTheirFixedOrder)
{
    // Each entry is the vtable index of one operation. Code already compiled against the interface
    // calls by that index, so a new virtual function in the middle would redirect the calls behind
    // it. The two copyFormatBits overloads are deliberately apart, at slots 17 and 22, and need
    // casts to be told apart.
    const std::ptrdiff_t slots[] = {
        SlotOf(&Host::GetID),
        SlotOf(&Host::SetID),
        SlotOf(&Host::SetFileSize),
        SlotOf(&Host::SetVoiceSize),
        SlotOf(&Host::SetHeaderSize),
        SlotOf(&Host::SetVoiceBytes),
        SlotOf(&Host::SetVoiceOfs),
        SlotOf(&Host::copyBlock),
        SlotOf(&Host::copyByte),
        SlotOf(&Host::copyBits),
        SlotOf(&Host::copyBit),
        SlotOf(&Host::copyBuffer),
        SlotOf(&Host::PerformDrvAutoUpdate),
        SlotOf(&Host::copyFormatBlock),
        SlotOf(&Host::copyFormatByte),
        SlotOf(static_cast<int (Host::*)(int, int, int, int, unsigned char)>(&Host::copyFormatBits)),
        SlotOf(&Host::copyFormatBit),
        SlotOf(&Host::copyFormatBuffer),
        SlotOf(&Host::GetSrcByte),
        SlotOf(&Host::SetInstrumentName),
        SlotOf(static_cast<int (Host::*)(int, int, int, unsigned char)>(&Host::copyFormatBits)),
        SlotOf(&Host::GetIniName),
    };
    // The destructor pair takes slots 0 and 1.
    for (std::size_t i = 0; i < std::size(slots); ++i)
        EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(i) + 2) << "operation " << i + 3 << " of the interface";
}

// Until SetFileSize has set the old body aside there is no source to copy from, and the copy calls
// report that instead of reading the current body.
TEST(DataFileUpdateHost, NothingIsCopiedBeforeTheSizeIsSet)
{
    coretest::FilePtr file = FileWithBody({1, 2, 3, 4});
    Host host(nullptr, file.get());
    const Bytes values = {9};
    EXPECT_EQ(host.copyBlock(0, 0, 1), kUpdateNoOldData);
    EXPECT_EQ(host.copyByte(0, 0), kUpdateNoOldData);
    EXPECT_EQ(host.copyBit(0, 0, 0, 0), kUpdateNoOldData);
    // copyBuffer and copyFormatBuffer take their bytes from the caller, yet they are refused at
    // this stage as well.
    EXPECT_EQ(host.copyBuffer(0, values.data(), 1), kUpdateNoOldData);
    EXPECT_EQ(host.copyFormatBlock(0, 0, 0, 0, 0), kUpdateNoOldData);
    EXPECT_EQ(host.copyFormatBuffer(0, 0, 0, values.data(), 1), kUpdateNoOldData);
    // GetSrcByte returns the byte itself and has no room for a status, so a missing source reads
    // as 0.
    EXPECT_EQ(host.GetSrcByte(0, 0), 0);
    EXPECT_EQ(Body(file.get()), (Bytes{1, 2, 3, 4}));
    // Writing a value into the current data needs no old data.
    EXPECT_EQ(host.copyFormatBits(0, 1, 0xF5, 0x0F), kUpdateDone);
    // Only the masked bits change: 0xF5 & 0x0F gives 5, and the upper nibble of the old value 2 is
    // 0, so byte 1 becomes 5.
    EXPECT_EQ(Body(file.get()), (Bytes{1, 5, 3, 4}));
}

TEST(DataFileUpdateHost, SetFileSizeSetsTheDataAsideOnce)
{
    coretest::FilePtr file = FileWithBody({1, 2, 3, 4});
    Host host(nullptr, file.get());
    ASSERT_EQ(host.SetFileSize(101), kUpdateDone);
    // An odd length gets one padding byte, so 101 bytes of data need a body of 102. Even lengths
    // such as 4 and 6 in the other tests stay as they are.
    EXPECT_EQ(file->m_bodyLen, 102u);
    // The braces make a plain DWORD copy of the header field, because the macro takes its
    // arguments by reference.
    EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, 101u);
    EXPECT_EQ(Body(file.get()), Bytes(102, 0));
    EXPECT_EQ(host.m_oldLength, 4u);
    // A second call would set the new, zeroed body aside in place of the real old data, so it is
    // refused and the first size stays.
    EXPECT_EQ(host.SetFileSize(50), kUpdateNoOldData);
    EXPECT_EQ(file->m_bodyLen, 102u);
    // A length of zero succeeds once old data exists. The same call before SetFileSize gives
    // kUpdateNoOldData.
    EXPECT_EQ(host.copyFormatBlock(0, 0, 0, 0, 0), kUpdateDone);
}

// Old and new body are both 4 bytes long here, so offset 3 is the last valid one on either side.
TEST(DataFileUpdateHost, CopiesStayInsideBothBuffers)
{
    coretest::FilePtr file = FileWithBody({0x10, 0x81, 0x12, 0x13});
    Host host(nullptr, file.get());
    ASSERT_EQ(host.SetFileSize(4), kUpdateDone);
    const Bytes values = {0xAA, 0xBB};
    struct Case {
        const char* name;
        int rc;
    };
    // The calls run while this array is filled, in the order listed. The loop below only compares
    // the codes they returned.
    const Case cases[] = {
        {"block past the old data", host.copyBlock(0, 3, 2)},
        {"block past the new data", host.copyBlock(3, 0, 2)},
        {"negative offset", host.copyBlock(-1, 0, 1)},
        {"negative length", host.copyBlock(0, 0, -1)},
        {"byte past the old data", host.copyByte(0, 4)},
        {"bit number 8", host.copyBit(0, 8, 0, 0)},
        {"shift of -1", host.copyBit(0, 0, 0, -1)},
        {"buffer past the new data", host.copyBuffer(3, values.data(), 2)},
        {"format write past the new data", host.copyFormatByte(0, 0, 4, 0)},
        {"format offset past the new data", host.copyFormatBits(5, 0, 0, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rc, kUpdateOutside);
    }
    // A refused copy writes nothing, not even the part that would fit: the block to offset 3 with
    // length 2 leaves byte 3 at zero.
    EXPECT_EQ(Body(file.get()), Bytes(4, 0));

    // The destination comes first in the arguments: old bytes 2 and 3, 0x12 and 0x13, go to new
    // bytes 0 and 1.
    EXPECT_EQ(host.copyBlock(0, 2, 2), kUpdateDone);
    // Old byte 1 is 0x81, and the mask 0xF0 keeps 0x80 of it.
    EXPECT_EQ(host.copyBits(2, 1, 0xF0), kUpdateDone);
    EXPECT_EQ(host.copyBit(3, 6, 1, 7), kUpdateDone);  // bit 7 of 0x81 to bit 6
    EXPECT_EQ(Body(file.get()), (Bytes{0x12, 0x13, 0x80, 0x40}));
    // Copying a clear bit clears the target as well, so the 0x40 written just before goes back to
    // 0.
    EXPECT_EQ(host.copyBit(3, 6, 1, 1), kUpdateDone);  // bit 1 of 0x81 is clear
    EXPECT_EQ(file->m_pBody[3], 0x00);
}

TEST(DataFileUpdateHost, FormatCopiesGoThroughTheStorageFormat)
{
    // Format 1: logical byte n is the low nibble in d[2n] and the high nibble in d[2n + 1].
    coretest::FilePtr file = FileWithBody({0x01, 0x02, 0x03, 0x04}, 1);
    Host host(nullptr, file.get());
    // The format does not change the rule for missing old data: the answer is 0 before
    // SetFileSize.
    EXPECT_EQ(host.GetSrcByte(0, 1), 0);
    ASSERT_EQ(host.SetFileSize(6), kUpdateDone);
    // Old bytes 0x01 and 0x02 are the low and high nibble, which gives 0x21. With a base of 2 the
    // next pair, 0x03 and 0x04, gives 0x43.
    EXPECT_EQ(host.GetSrcByte(0, 0), 0x21);
    EXPECT_EQ(host.GetSrcByte(2, 0), 0x43);
    // The bases count stored bytes and the indices count logical ones. New logical byte 1 above
    // base 2 therefore lies at stored offsets 2 + 2 * 1 = 4 and 5.
    EXPECT_EQ(host.copyFormatByte(2, 0, 1, 0), kUpdateDone);  // new logical 1 at 2 = old 0
    EXPECT_EQ(Body(file.get()), (Bytes{0, 0, 0, 0, 0x01, 0x02}));
    // The count is in logical bytes, so 2 of them move 4 stored bytes.
    EXPECT_EQ(host.copyFormatBlock(0, 0, 0, 0, 2), kUpdateDone);
    EXPECT_EQ(Body(file.get()), (Bytes{0x01, 0x02, 0x03, 0x04, 0x01, 0x02}));
    const Bytes values = {0x65};
    // The second argument, 99, lies outside both bodies but does no harm, because the source is
    // the caller's buffer. The value 0x65 is stored as 0x05 and 0x06 at offsets 4 and 5.
    EXPECT_EQ(host.copyFormatBuffer(4, 99, 0, values.data(), 1), kUpdateDone);
    // New logical byte 0 goes from 0x21 to 0xA1. Its high nibble is stored at offset 1, which
    // therefore changes from 0x02 to 0x0A.
    EXPECT_EQ(host.copyFormatBit(0, 0, 0, 7, 1, 6), kUpdateDone);  // bit 6 of 0x43 to bit 7
    EXPECT_EQ(Body(file.get()), (Bytes{0x01, 0x0A, 0x03, 0x04, 0x05, 0x06}));
}

// An instrument folder for the updater look-ups; the services object's folder points at it.
class DataFileUpdateLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = tvtest::MakeTempDir("upd");
        m_instruments = m_root + "/Instruments";
        fs::create_directories(m_instruments);
        m_basics.SetInstrumentPath(m_instruments.data());
        // This name is part of the second library name that is tried, "Zeta Updater".
        m_basics.m_instrumentName = "Zeta";
    }
    void TearDown() override { m_basics.SetInstrumentPath(const_cast<char*>("")); }

    // Puts the test updater where a module folder at `folder` ships it.
    void InstallUpdater(const std::string& folder, const char* name = "DataFileUpdateInterface")
    {
        // The library belongs in a Linux folder below the module folder. The default name is the
        // one the look-up finds without using the instrument name.
        fs::create_directories(folder + "/Linux");
        fs::copy_file(TV_TEST_UPDATER, folder + "/Linux/" + name + ".so",
                      fs::copy_options::overwrite_existing);
    }

    // The updater the services object keeps for a module folder, null when none was looked for.
    const VTBasics::ModuleUpdater* UpdaterOf(const std::string& module)
    {
        // Only the last part of the stored folder is compared. With the same module name under two
        // instrument folders this would return whichever entry comes first, so it suits tests that
        // use a single folder.
        for (const auto& [folder, updater] : m_basics.m_updaters)
            if (fs::path(folder).filename() == module)
                return &updater;
        return nullptr;
    }

    // The test updater changes id 700 to 701, so the id alone tells whether it ran on this file.
    // The definition name decides which module folder is searched.
    coretest::FilePtr OldFile(const char* defn)
    {
        coretest::FilePtr file = FileWithBody({0x10, 0x11, 0x12, 0x13, 0x14, 0x15});
        file->m_pShdr->m_instrumentId = 700;
        SetDefn(file->m_pShdr, defn);
        return file;
    }

    std::string m_root;
    std::string m_instruments;
    VTBasics m_basics;
    tvtest::AlertRecorder m_alerts;
};

TEST_F(DataFileUpdateLibrary, UpdaterIsFoundCalledAndKept)
{
    InstallUpdater(m_instruments + "/Test Synth");
    coretest::FilePtr file = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(file.get());

    EXPECT_EQ(file->m_pShdr->m_instrumentId, 701);
    // The updater grows the data from 6 to 7 bytes. The body compared below has 8, the last being
    // the zero that pads an odd length.
    EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, 7u);
    EXPECT_EQ(DWORD{file->m_pShdr->m_patchStride}, 7u);
    EXPECT_EQ(Body(file.get()), (Bytes{0x12, 0x13, 0x10, 0x01, 0x7E, 0xF7, 'Z', 0}));
    EXPECT_STREQ(file->m_pXtra->m_instrumentName, "Updated");
    // UpdaterOf may return null, so this has to stop the test before the pointer is used in the
    // next check.
    ASSERT_NE(UpdaterOf("Test Synth"), nullptr);
    EXPECT_NE(UpdaterOf("Test Synth")->library, nullptr);
    EXPECT_TRUE(m_alerts.Alerts().empty());

    // The bound function serves the next file without another search.
    fs::remove_all(m_instruments + "/Test Synth/Linux");
    // With the library gone from disk, a new search would find nothing and leave the id at 700.
    coretest::FilePtr next = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(next.get());
    EXPECT_EQ(next->m_pShdr->m_instrumentId, 701);
}

TEST_F(DataFileUpdateLibrary, SecondNameIsTriedWithTheInstrumentName)
{
    // Nothing is installed under the default name, so the updater can only run if the look-up goes
    // on to the name made from m_instrumentName.
    InstallUpdater(m_instruments + "/Test Synth", "Zeta Updater");
    coretest::FilePtr file = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(file.get());
    EXPECT_EQ(file->m_pShdr->m_instrumentId, 701);
}

TEST_F(DataFileUpdateLibrary, FolderNamesThatLeaveTheInstrumentFolderAreNotLoaded)
{
    // Each name has a library waiting where it would lead.
    InstallUpdater(m_root + "/x");
    InstallUpdater(m_instruments + "/a");
    InstallUpdater(m_instruments + "/a/b");
    fs::create_directories(m_root + "/elsewhere");
    InstallUpdater(m_root + "/elsewhere");
    // The name "link" has nothing suspicious in its text. It is refused because the folder it
    // resolves to lies outside the instrument folder.
    fs::create_directory_symlink(m_root + "/elsewhere", m_instruments + "/link");
    for (const char* defn : {"../x", "..", ""}) {
        SCOPED_TRACE(defn);
        coretest::FilePtr file = OldFile(defn);
        m_basics.ZDDataFileUpdateInterface(file.get());
        EXPECT_EQ(file->m_pShdr->m_instrumentId, 700);
        // The body keeps its 6 bytes, so the file was not resized on the way to the refusal.
        EXPECT_EQ(Body(file.get()).size(), 6u);
    }
    coretest::FilePtr linked = OldFile("link");
    m_basics.ZDDataFileUpdateInterface(linked.get());
    EXPECT_EQ(linked->m_pShdr->m_instrumentId, 700);
    // A refused name leaves no entry at all. A module folder that merely has no updater does leave
    // one, marked unavailable.
    EXPECT_TRUE(m_basics.m_updaters.empty());
    EXPECT_TRUE(m_alerts.Alerts().empty());

    // A plain name still finds its updater afterwards, and so does a definition with a
    // template below its module folder, however the stored name separates them.
    for (const char* defn : {"a", "a\\b", "a/b", "a:b"}) {
        SCOPED_TRACE(defn);
        coretest::FilePtr plain = OldFile(defn);
        m_basics.ZDDataFileUpdateInterface(plain.get());
        EXPECT_EQ(plain->m_pShdr->m_instrumentId, 701);
    }
}

TEST_F(DataFileUpdateLibrary, MissingUpdaterIsLookedForOnceAndSilently)
{
    fs::create_directories(m_instruments + "/Test Synth");
    coretest::FilePtr file = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(file.get());
    ASSERT_NE(UpdaterOf("Test Synth"), nullptr);
    // The failed search is remembered as an entry of its own, so UpdaterOf returns a record here
    // and not null.
    EXPECT_TRUE(UpdaterOf("Test Synth")->unavailable);
    EXPECT_EQ(file->m_pShdr->m_instrumentId, 700);

    // Installing the library now comes too late for this VTBasics object: the unavailable entry
    // answers for the module and the folder is not searched again.
    InstallUpdater(m_instruments + "/Test Synth");
    coretest::FilePtr next = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(next.get());
    EXPECT_EQ(next->m_pShdr->m_instrumentId, 700);
    EXPECT_TRUE(m_alerts.Alerts().empty());
}

TEST_F(DataFileUpdateLibrary, EachModuleIsLookedForOnItsOwn)
{
    // A module without an updater read first, then one with it, then the first again: only the
    // files of the second are updated, whatever came before.
    fs::create_directories(m_instruments + "/Plain Synth");
    InstallUpdater(m_instruments + "/Test Synth");
    // The second name has a file below the module folder. Only its first part selects the module,
    // so it shares an entry with the plain "Test Synth" read last.
    const std::pair<const char*, int> reads[] = {
        {"Plain Synth", 700}, {"Test Synth/Test Synth.klt", 701}, {"Plain Synth", 700}, {"Test Synth", 701}};
    for (const auto& [defn, id] : reads) {
        SCOPED_TRACE(defn);
        coretest::FilePtr file = OldFile(defn);
        m_basics.ZDDataFileUpdateInterface(file.get());
        EXPECT_EQ(file->m_pShdr->m_instrumentId, id);
    }
    // Both results stay side by side: the failed search for one module neither blocks nor replaces
    // the library bound for the other.
    EXPECT_TRUE(UpdaterOf("Plain Synth")->unavailable);
    EXPECT_NE(UpdaterOf("Test Synth")->library, nullptr);
    EXPECT_TRUE(m_alerts.Alerts().empty());
}

TEST_F(DataFileUpdateLibrary, ModulesAreLookedForInTheInstrumentFolderOfTheRead)
{
    // The same definition name under two instrument folders: the module is the one in the folder
    // set when the file is read, whichever was met first.
    fs::create_directories(m_instruments + "/Test Synth");
    const std::string other = m_root + "/Other Instruments";
    InstallUpdater(other + "/Test Synth");
    // Returning to the first folder must give 700 again. Results kept by module name alone would
    // fail here, because they would hand the updater of the second folder to the first.
    const std::pair<const std::string*, int> reads[] = {{&m_instruments, 700}, {&other, 701}, {&m_instruments, 700}};
    for (const auto& [folder, id] : reads) {
        SCOPED_TRACE(*folder);
        m_basics.SetInstrumentPath(const_cast<char*>(folder->c_str()));
        coretest::FilePtr file = OldFile("Test Synth");
        m_basics.ZDDataFileUpdateInterface(file.get());
        EXPECT_EQ(file->m_pShdr->m_instrumentId, id);
    }
    EXPECT_TRUE(m_alerts.Alerts().empty());
}

TEST_F(DataFileUpdateLibrary, UpdaterThatDoesNotLoadIsNamedByItsPath)
{
    fs::create_directories(m_instruments + "/Test Synth/Linux");
    // The file exists under the expected name but is not a shared library. A missing file is
    // passed over in silence, while one that cannot be loaded raises an alert.
    tvtest::WriteFileBytes(m_instruments + "/Test Synth/Linux/DataFileUpdateInterface.so", "no library");
    coretest::FilePtr file = OldFile("Test Synth");
    m_basics.ZDDataFileUpdateInterface(file.get());
    EXPECT_EQ(file->m_pShdr->m_instrumentId, 700);
    const auto shown = m_alerts.Alerts();
    // The count is asserted because the lines below index the first alert.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Failed to load dll");
    EXPECT_EQ(shown[0].text, m_instruments + "/Test Synth/Linux/DataFileUpdateInterface.so");
}

TEST(DataFileUpdateIds, OldIdentifiersAreRenumbered)
{
    struct Case {
        const char* make;
        const char* model;
        int id;
        int expected;
    };
    // An id changes only when make, model and old id all fit an entry. "Mix 3" is renumbered while
    // "Mix 17" with the same id is not, and "Korg DS-8" with id 1319 stays as it is. Upper and
    // lower case in the make do not matter.
    const Case cases[] = {
        {"Alesis QS8", "Program (Mix 3)", 1319, 8487},
        {"Alesis QS8", "Program (Mix 17)", 1319, 1319},
        {"Roland GR-50", "Patch (alt2)", 152, 8504},
        {"Roland GR-50", "Patch", 152, 8505},
        {"korg ds-8", "", 78, 8483},
        {"KORG DS-8", "", 80, 8484},
        {"Peavey PC-1600", "Global", 0, 8743},
        {"Peavey PC-1600", "Other", 0, 0},
        {"Roland Fantom-S", "System", 3486, 8807},
        {"Roland Fantom-S", "Setup", 3486, 3486},
        {"Korg DS-8", "", 1319, 1319},
        {"Nobody", "", 78, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.model);
        coretest::FilePtr file = coretest::MakeFile(0);
        std::strcpy(file->m_pShdr->m_make, c.make);
        std::strcpy(file->m_pShdr->m_model, c.model);
        // The id is written last and read back after the call, so an unchanged value means that no
        // entry applied.
        file->m_pShdr->m_instrumentId = static_cast<WORD>(c.id);
        DrvCorrectIDForCollisions(file.get());
        EXPECT_EQ(file->m_pShdr->m_instrumentId, c.expected);
    }

    // A make that fills its 16 bytes reads on into the model.
    coretest::FilePtr quadra = coretest::MakeFile(0);
    // The make is exactly 16 characters, so memcpy fills the field without a terminating zero.
    // Together with the model it reads as "Alesis QuadraSyn+".
    std::memcpy(quadra->m_pShdr->m_make, "Alesis QuadraSyn", 16);
    std::strcpy(quadra->m_pShdr->m_model, "+");
    quadra->m_pShdr->m_instrumentId = 1289;
    DrvCorrectIDForCollisions(quadra.get());
    EXPECT_EQ(quadra->m_pShdr->m_instrumentId, 8764);

    // A null pointer and a newly allocated file are both accepted. Returning from the calls is all
    // that is checked here.
    DrvCorrectIDForCollisions(nullptr);
    coretest::FilePtr bare(AllocDataFile());
    DrvCorrectIDForCollisions(bare.get());
}

}  // namespace
