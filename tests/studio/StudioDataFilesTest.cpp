// Working data files made from drivers, set components, new sets in a set window, the data
// kept per driver, and the fills of a new data file from picked files.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "helpers/StudioTestSupport.h"
#include "hostshim/App.h"
#include "studio/StudioImport.h"
#include "studio/StudioWindows.h"
#include "tests/core/helpers/CoreFixtures.h"

namespace studiotest {
namespace {

using DataFiles = StudioTest;

using coretest::FileDeleter;
using coretest::FilePtr;

// Follows data files from a driver's template to wherever the studio hands them, using an
// instrument with a patch driver and a bank driver. DrvLoadMidi makes a working copy, the set
// calls gather such copies in a pointer array, and the window calls pass them to recording
// windows. SentDataFile stores data at the matching driver, where the bank name lookup finds it.
// The import tests then fill a six-byte file from raw bytes. A file returned to a test is the
// test's own, so it goes into a FilePtr or is released here.
void FreeAll(CPtrArray& files)
{
    for (void* file : files)
        FreeDataFile(static_cast<DataFile*>(file));
    // RemoveAll drops only the pointers, so the files have to be freed first. The emptied array
    // can then be handed to the next call.
    files.RemoveAll();
}

TEST_F(DataFiles, AWorkingFileIsANamedCopyWithTheDriversSettings)
{
    VTDrvList* tone = AddTone();
    VTDrvList* patch = tone->m_drivers;
    // The node's settings are changed before the load because DrvLoadMidi copies them into the new
    // header. Three different numbers make a mix-up of the fields show.
    patch->m_sysexChannel = 7;
    patch->m_outPort = 2;
    patch->m_deviceId = 4;
    FilePtr f(m_doc.DrvLoadMidi(0, patch));
    ASSERT_NE(f, nullptr);
    // The working file must not be the template itself: FilePtr frees it at the end of the test,
    // while the driver still points to its template.
    EXPECT_NE(f.get(), patch->m_pDataFile);
    ASSERT_NE(GetXtra(f.get()), nullptr);
    EXPECT_STREQ(GetXtra(f.get())->m_instrumentName, "Acme Tone");
    const Synth* s = GetSynth(f.get());
    EXPECT_EQ(s->m_channel, 7);
    EXPECT_EQ(s->m_portOut, 2);
    EXPECT_EQ(s->m_deviceId, 4);
    if (f->m_pFile != nullptr) {
        EXPECT_STREQ(f->m_pFile, "New");
    }
    // Mode 0 works from the driver alone, so no transfer runs and the driver's current data stays
    // empty.
    EXPECT_TRUE(m_basics.m_transfers.empty());
    EXPECT_EQ(patch->m_currentData, nullptr);
}

TEST_F(DataFiles, ReceivingKeepsACopyAsTheDriversCurrentData)
{
    VTDrvList* patch = AddTone()->m_drivers;
    FilePtr f(m_doc.DrvLoadMidi(1, patch));
    ASSERT_NE(f, nullptr);
    // The non-zero mode reaches the transfer unchanged and is recorded there as 1.
    EXPECT_EQ(m_basics.m_transfers, std::vector<int>{1});
    ASSERT_NE(patch->m_currentData, nullptr);
    // The driver needs a copy of its own, since the caller frees the returned file.
    EXPECT_NE(patch->m_currentData, f.get());

    // With a failing transfer the caller gets null and has nothing to free.
    m_basics.m_transferResult = 0;
    EXPECT_EQ(m_doc.DrvLoadMidi(2, patch), nullptr);
}

TEST_F(DataFiles, ARomBankDriverGivesItsRomData)
{
    VTDrvList* bank = AddTone()->m_drivers->m_next;
    // This header flag makes DrvLoadMidi take its data from a file on disk instead of from the
    // driver's template.
    GetSynth(bank->m_pDataFile)->m_romData = 1;
    // The ROM data: the bank's own driver file with another model.
    DataFile* rom = AllocDataFile();
    char name[] = "bank.syn9";
    std::string folder = ModuleFolder();
    ASSERT_TRUE(m_basics.DiskRead(0, name, folder.data(), const_cast<char*>(""), rom, 0));
    std::strcpy(GetSynth(rom)->m_model, "ROM Bank");
    // The number in the name is the bank's data file id in decimal: 0x0103 is 1 * 256 + 3 = 259.
    char out[] = "DataForID259.syx";
    ASSERT_TRUE(m_basics.DiskWrite(0, folder.data(), out, rom, 0));
    FreeDataFile(rom);

    FilePtr f(m_doc.DrvLoadMidi(0, bank));
    ASSERT_NE(f, nullptr);
    // The model shows where the data came from, as only the file written above says "ROM Bank".
    // The instrument name still comes from the studio's node.
    EXPECT_STREQ(GetSynth(f.get())->m_model, "ROM Bank");
    ASSERT_NE(GetXtra(f.get()), nullptr);
    EXPECT_STREQ(GetXtra(f.get())->m_instrumentName, "Acme Tone");
}

TEST_F(DataFiles, NewDataFilesByDataFileId)
{
    AddTone();
    // Starts as a non-null pointer so that the null check below proves that a failing call clears
    // the output.
    DataFile* out = reinterpret_cast<DataFile*>(1);
    EXPECT_EQ(m_doc.GetNewDataFile(0, nullptr, &out), 0);  // no studio window
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_doc.GetNewDataFile(0x0999, nullptr, &out), 0);
    // 0x0103 is the bank's id. The name given here takes the place of the "Acme Tone" that the
    // instrument would supply.
    ASSERT_EQ(m_doc.GetNewDataFile(0x0103, "Renamed", &out), 1);
    FilePtr f(out);
    EXPECT_STREQ(GetXtra(f.get())->m_instrumentName, "Renamed");
}

TEST_F(DataFiles, SetComponentsFollowTheDriversSetFlags)
{
    VTDrvList* tone = AddTone();
    tone->m_drivers->m_next->m_setMember = 1;  // the bank joins, but is not loaded with the set
    CPtrArray files;
    // The instrument is found whatever the case of its name, and both drivers contribute because
    // the bank was made a member above.
    ASSERT_EQ(m_doc.CreateNewSetInArray(files, "ACME TONE"), 1);
    ASSERT_EQ(files.GetSize(), 2);
    const DFXtra* patch = GetXtra(static_cast<DataFile*>(files[0]));
    const DFXtra* bank = GetXtra(static_cast<DataFile*>(files[1]));
    // The flag is 0 for the patch, which is loaded with the set, and 1 for the bank, which belongs
    // to the set without being loaded.
    EXPECT_EQ(patch->m_setFlag, 0);
    EXPECT_EQ(bank->m_setFlag, 1);
    EXPECT_EQ(bank->m_createdByReader, 1);
    FreeAll(files);

    // This call takes the instrument's node where the one above took its name. The array is empty
    // again by now, so index 0 is the new patch file.
    ASSERT_EQ(m_doc.DrvLoadGrp(files, tone), 1);
    EXPECT_EQ(GetXtra(static_cast<DataFile*>(files[0]))->m_createdByReader, 1);
    FreeAll(files);

    // With no member left the set has no components, so the call answers 0, tells the user and
    // leaves the array empty.
    for (VTDrvList* driver = tone->m_drivers; driver != nullptr; driver = driver->m_next)
        driver->m_setMember = 0;
    EXPECT_EQ(m_doc.DrvLoadGrp(files, tone), 0);
    EXPECT_EQ(m_alerts.CountShowing("The instrument has no Set!"), 1);
    EXPECT_EQ(files.GetSize(), 0);
}

TEST_F(DataFiles, ANewSetGoesToTheSetWindowAfterItsEditorsClose)
{
    AddTone();
    RecordingWnd set;
    std::vector<int> handed;
    // An answer of 1 means that the window accepts the files and becomes their owner.
    set.m_answers = {{WM_VT_SETDATAFILES, 1}};
    set.m_onMessage = [&](const RecordingWnd::Call& call) {
        if (call.message != WM_VT_SETDATAFILES)
            return;
        auto* files = reinterpret_cast<CPtrArray*>(call.lParam);
        // The size is noted before FreeAll, which empties the array.
        handed.push_back(files->GetSize());
        FreeAll(*files);  // the set window takes them over
    };
    EXPECT_EQ(m_doc.ZDCreateNewSet(&set, 0, nullptr), &set);
    // The question has to come before the editors are closed; otherwise a refusal would arrive
    // when they are already gone.
    EXPECT_EQ(set.m_calls[0].message, WM_VT_SETMAYCLOSE);
    EXPECT_EQ(set.m_calls[0].wParam, kVTSetForAnother) << "asked to make room, not to close";
    EXPECT_EQ(set.m_calls[1].message, WM_VT_SETCLOSEEDITORS);
    // Only the patch is a set member here, so the new set holds one file.
    EXPECT_EQ(handed, std::vector<int>{1});
    EXPECT_EQ(m_doc.GetInstrDrvList()->m_selected, 1);

    // A set that may not be given up is left alone.
    set.m_calls.clear();
    // For this message an answer of 1 is a refusal. The call then returns null, and the editors
    // stay open.
    set.m_answers = {{WM_VT_SETMAYCLOSE, 1}};
    EXPECT_EQ(m_doc.ZDCreateNewSet(&set, 0, nullptr), nullptr);
    EXPECT_EQ(set.Count(WM_VT_SETCLOSEEDITORS), 0);
    // Forced, it is replaced; a set window that refuses the files leaves them to be freed.
    EXPECT_EQ(m_doc.ZDCreateNewSet(&set, 1, nullptr), nullptr);
    // The recorded calls were cleared before the refusal, so the one hand-over counted here
    // belongs to the forced call.
    EXPECT_EQ(set.Count(WM_VT_SETDATAFILES), 1);
}

// The windows the studio opens for new data files: each takes the file and records it.
struct OpenedWindows {
    static CWnd* Bank(DataFile* file, CWnd*) { return Take(file, &s_bank); }
    static CWnd* Patch(DataFile* file, CWnd*) { return Take(file, &s_patch); }
    // Switches the option on whatever the answer is, which lets the test check that the option is
    // kept even after a cancel.
    static int Ask(CWnd*, const char* text, const char*, const char*, const char*, const char*,
                   bool* option)
    {
        s_asked = text;
        *option = true;
        return s_answer;
    }
    // Takes ownership through s_files. The window returned tells the test which of the two
    // functions was called.
    static CWnd* Take(DataFile* file, RecordingWnd* window)
    {
        s_files.emplace_back(file);
        return window;
    }
    // The functions are installed by plain address and have no object to keep state in, so
    // everything they record is static. It outlives a test and has to be cleared by it.
    static inline RecordingWnd s_bank;
    static inline RecordingWnd s_patch;
    static inline std::vector<FilePtr> s_files;
    static inline std::string s_asked;
    static inline int s_answer = IDYES;
};

TEST_F(DataFiles, ANewDataFileOpensInABankWindowOrAnEditor)
{
    VTDrvList* tone = AddTone();
    // Without the windows installed nothing opens, and nothing is left behind.
    EXPECT_EQ(m_doc.DrvAddNewDataFile(0, nullptr, tone->m_drivers), nullptr);

    StudioWindows windows;
    windows.bankEdit = OpenedWindows::Bank;
    windows.patchEdit = OpenedWindows::Patch;
    windows.askWithOption = OpenedWindows::Ask;
    // The table is a local variable, so it is withdrawn again before the test returns.
    SetStudioWindows(&windows);
    OpenedWindows::s_files.clear();
    EXPECT_EQ(m_doc.DrvAddNewDataFile(0, nullptr, tone->m_drivers), &OpenedWindows::s_patch);
    EXPECT_EQ(m_doc.DrvAddNewDataFile(0, nullptr, tone->m_drivers->m_next),
              &OpenedWindows::s_bank);
    ASSERT_EQ(OpenedWindows::s_files.size(), 2u);
    EXPECT_STREQ(GetXtra(OpenedWindows::s_files[0].get())->m_instrumentName, "Acme Tone");
    // Neither format has m_startUndefined set yet, so both windows opened without a question.
    EXPECT_TRUE(OpenedWindows::s_asked.empty());

    // A format whose new files go to the instrument at once asks first.
    GetSynth(tone->m_drivers->m_pDataFile)->m_startUndefined = 1;
    // After a cancel no window opens, though the option set by Ask is still stored, as the check
    // for 1 below shows.
    OpenedWindows::s_answer = IDCANCEL;
    EXPECT_EQ(m_doc.DrvAddNewDataFile(0, nullptr, tone->m_drivers), nullptr);
    EXPECT_NE(OpenedWindows::s_asked.find("This new Acme Tone Tone 1 will automatically"),
              std::string::npos);
    EXPECT_EQ(m_basics.MainAutoDefinePatchesAndBanks(-1), 1);
    // Once the option is on, nobody is asked.
    OpenedWindows::s_asked.clear();
    OpenedWindows::s_answer = IDYES;
    EXPECT_EQ(m_doc.DrvAddNewDataFile(0, nullptr, tone->m_drivers), &OpenedWindows::s_patch);
    EXPECT_TRUE(OpenedWindows::s_asked.empty());
    // The switch lives in the services object, so it is put back to off once the test is done with
    // it.
    m_basics.MainAutoDefinePatchesAndBanks(0);
    SetStudioWindows(nullptr);
    // Frees the files that the windows took over.
    OpenedWindows::s_files.clear();
}

TEST_F(DataFiles, SentDataIsKeptForTheDriverOfItsPortAndChannel)
{
    VTDrvList* patch = AddTone()->m_drivers;
    FilePtr sent(m_doc.DrvLoadMidi(0, patch));
    // A port other than the driver's output port finds no driver, so nothing is kept. Putting the
    // driver's own port back makes the same file match.
    GetSynth(sent.get())->m_portOut = 1;
    EXPECT_EQ(m_doc.SentDataFile(sent.get()), 0);
    EXPECT_EQ(patch->m_currentData, nullptr);
    GetSynth(sent.get())->m_portOut = patch->m_outPort;
    EXPECT_EQ(m_doc.SentDataFile(sent.get()), 1);
    EXPECT_NE(patch->m_currentData, nullptr);
}

TEST_F(DataFiles, BankPatchNamesComeFromTheBankLastSent)
{
    VTDrvList* bank = AddTone()->m_drivers->m_next;
    char name[40];
    // Before a bank has been sent there is no current data to read names from, so the answer is 0.
    EXPECT_EQ(m_doc.GetBankPatchName(0x0103, 0, name), 0);
    FilePtr sent(m_doc.DrvLoadMidi(0, bank));
    GetSynth(sent.get())->m_keepsDefinedBits = 1;
    ASSERT_EQ(m_doc.SentDataFile(sent.get()), 1);
    ASSERT_EQ(m_doc.GetBankPatchName(0x0103, 1, name), 1);
    // Bytes 2 to 5 of patch 1 of the fixture's BODY: 'A' + 9 onwards.
    EXPECT_STREQ(name, "JKLM");
    // Patch 4 lies behind the end of the kept bank. The index is refused with 0 and a monitor line
    // instead of being read.
    EXPECT_EQ(m_doc.GetBankPatchName(0x0103, 4, name), 0);
    EXPECT_TRUE(m_basics.MonitorSays("reading beyond bank"));
}

TEST_F(DataFiles, InstrumentNamesOfDataFiles)
{
    AddTone();
    FilePtr f(m_doc.DrvLoadMidi(0, m_doc.GetInstrDrvList()->m_drivers));
    // The name is overwritten so that the update has something to repair; it looks the right one
    // up through the file's instrument id.
    std::strcpy(GetXtra(f.get())->m_instrumentName, "Unknown");
    EXPECT_EQ(m_doc.UpdateInstrumentName(f.get()), 1);
    EXPECT_STREQ(GetXtra(f.get())->m_instrumentName, "Acme Tone");
    GetSynth(f.get())->m_instrumentId = 0x0999;
    std::strcpy(GetXtra(f.get())->m_instrumentName, "Unknown");
    // No driver has the id 0x0999, so there is no name to fetch and the answer is 0.
    EXPECT_EQ(m_doc.UpdateInstrumentName(f.get()), 0);
}

TEST_F(DataFiles, MissingComponentsAreAddedWhenThePreferencesAskForIt)
{
    VTDrvList* tone = AddTone();
    // Makes the bank part of the set, so a list holding only the patch lacks one component.
    tone->m_drivers->m_next->m_setMember = 1;
    VTBasics::ProgramType = 5;
    VTDataList list;
    list.m_pDataFile = m_doc.DrvLoadMidi(0, tone->m_drivers);
    m_doc.AddMissingComponents(&list);
    EXPECT_EQ(list.m_pNext, nullptr);  // the preference is off

    // The preference is picked up by the next call without a new document, as the list grows only
    // after this line.
    std::ofstream(VTBasics::PreferencesIni) << "[Preferences]\nAdd Missing Components=1\n";
    m_doc.AddMissingComponents(&list);
    ASSERT_NE(list.m_pNext, nullptr);
    EXPECT_EQ(GetSynth(list.m_pNext->m_pDataFile)->m_instrumentId, 0x0103);
    // A second run finds both components in the list and adds nothing, so calling it repeatedly
    // makes no duplicates.
    m_doc.AddMissingComponents(&list);
    EXPECT_EQ(list.m_pNext->m_pNext, nullptr);
    // The file is freed through its node, so it has to go before the node. The head of the list is
    // a local and only its file needs freeing.
    FreeDataFile(list.m_pNext->m_pDataFile);
    delete list.m_pNext;
    FreeDataFile(list.m_pDataFile);
}

// ---- Fills from picked files ---------------------------------------------------------------

// A data file of one format: data length 6, header size 1, its BODY all 0x11.
FilePtr SixBytes()
{
    FilePtr f(AllocDataFile());
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    std::strcpy(f->m_pShdr->m_make, "Acme");
    std::strcpy(f->m_pShdr->m_model, "Six");
    // The data length equals the BODY allocated below. One header byte leaves five for the
    // payload, and any 0x11 found later marks a byte that no fill has touched.
    f->m_pShdr->m_dataLength = 6;
    f->m_pShdr->m_headerSize = 1;
    AllocChunk(&f->m_pBody, &f->m_bodyLen, 6);
    std::memset(f->m_pBody, 0x11, 6);
    return f;
}

// Reads exactly six bytes, which fits only files with the BODY that SixBytes allocates.
std::vector<BYTE> Body(const FilePtr& f) { return {f->m_pBody, f->m_pBody + 6}; }

// Before a receive of variable-size data the services object sets the file's data aside and
// the program's studio gives the file a fresh block of its driver's size; a failed receive puts
// the old data back, and a file without a driver keeps its block.
TEST_F(DataFiles, VariableSizeDataGetTheirDriversBlockBeforeAReceive)
{
    // The services object works on the program's one studio, not on m_doc, so the test lends it
    // its own services. They are put back at the end, after the drivers are deleted.
    VTBasics* services = StudioDoc.m_services;
    StudioDoc.m_services = &m_basics;
    VTDrvList* tone = StudioDoc.AddDrivers("Tone.ini", nullptr);
    ASSERT_NE(tone, nullptr);
    VTDrvList* patch = tone->m_drivers;
    const DWORD driverLength = GetSynth(patch->m_pDataFile)->m_dataLength;
    ASSERT_GT(driverLength, 0u);
    FilePtr file(StudioDoc.DrvLoadMidi(0, patch));
    ASSERT_NE(file, nullptr);
    // A length of 3 differs from the driver's, which makes the switch to the driver's size
    // visible.
    GetSynth(file.get())->m_dataLength = 3;
    GetSynth(file.get())->m_receiveFlags = 0;
    GetSynth(file.get())->m_startUndefined = 1;
    GetXtra(file.get())->m_notDefined = 0;
    const std::vector<BYTE> old = {1, 2, 3};
    std::memcpy(file->m_pBody, old.data(), old.size());
    const DWORD oldLength = file->m_bodyLen;

    VTBasics basics;
    ASSERT_EQ(basics.VariableSizeBackup(file.get()), 1);
    // The block and the header's length change together, and the new block is all zeros, so
    // nothing of the old data remains in it.
    EXPECT_EQ(file->m_bodyLen, driverLength);
    EXPECT_EQ(DWORD{GetSynth(file.get())->m_dataLength}, driverLength);
    EXPECT_EQ(std::vector<BYTE>(file->m_pBody, file->m_pBody + driverLength),
              std::vector<BYTE>(driverLength, 0));
    // Recovering brings back both the old bytes and the old block length.
    EXPECT_EQ(basics.VariableSizeRecover(file.get()), 0);
    EXPECT_EQ(file->m_bodyLen, oldLength);
    EXPECT_EQ(std::vector<BYTE>(file->m_pBody, file->m_pBody + old.size()), old);

    GetSynth(file.get())->m_instrumentId = 0x7FFF;  // no driver of this kind
    // Comparing pointers instead of contents proves that the block itself stays in place through
    // backup and recovery. The backup still answers 1, so a missing driver does not count as a
    // failure.
    BYTE* own = file->m_pBody;
    EXPECT_EQ(basics.VariableSizeBackup(file.get()), 1);
    EXPECT_EQ(file->m_pBody, own);
    EXPECT_EQ(basics.VariableSizeRecover(file.get()), 0);
    EXPECT_EQ(file->m_pBody, own);
    StudioDoc.DeleteAllDrivers(0);
    StudioDoc.m_services = services;
}

// A message counts only when it runs from F0 to F7 in exactly the data length, 6 here. The file
// must also start with F0 and be no shorter than the data. In the last row two messages of 4 bytes
// make 8, which passes the size check, yet neither is 6 long.
TEST(StudioImport, MidiXFilesOfTheDataLength)
{
    using V = std::vector<BYTE>;
    struct Case {
        const char* name;
        V file;
        bool filled;
        V body;
        const char* shown;
    };
    const V untouched(6, 0x11);
    const Case cases[] = {
        {"exactly one message", {0xF0, 1, 2, 3, 4, 0xF7}, true, {0xF0, 1, 2, 3, 4, 0xF7}, nullptr},
        {"not SysEx", {0x90, 1, 2, 3, 4, 0xF7}, false, untouched, "not a MIDIX SysEx file"},
        {"shorter than the data", {0xF0, 1, 0xF7}, false, untouched, "The MIDIX file is 3 bytes"},
        {"two messages: the second wins",
         {0xF0, 1, 2, 3, 4, 0xF7, 0xF0, 5, 6, 7, 8, 0xF7}, true, {0xF0, 5, 6, 7, 8, 0xF7}, nullptr},
        {"no message of that length", {0xF0, 1, 2, 0xF7, 0xF0, 1, 2, 0xF7}, false, untouched,
         "expected SysEx is 6 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each row keeps the alerts of earlier rows out of the count.
        tvtest::AlertRecorder alerts;
        FilePtr f = SixBytes();
        EXPECT_EQ(studioimport::FillFromMidiX(f.get(), c.file.data(), c.file.size()), c.filled);
        // A refused file must leave the BODY as it was, which is why the failing rows expect 0x11
        // throughout.
        EXPECT_EQ(Body(f), c.body);
        if (c.shown != nullptr) {
            EXPECT_EQ(alerts.CountShowing(c.shown), 1);
        }
    }
}

// The F0 byte and the length quantity together must make the data length: 1 + 5 = 6 matches, while
// 1 + 4 = 5 is refused. In the last row the file ends while the quantity still announces another
// byte, so the search has to stop at the end of the input.
TEST(StudioImport, StandardMidiFilesGiveTheEventOfTheDataLength)
{
    using V = std::vector<BYTE>;
    struct Case {
        const char* name;
        V file;
        bool filled;
        V body;
    };
    const Case cases[] = {
        // Track bytes around the event; the length quantity 05 counts the bytes after it.
        {"one-byte length", {0x00, 0xF0, 0x05, 1, 2, 3, 4, 0xF7, 0xFF}, true,
         {0xF0, 1, 2, 3, 4, 0x11}},
        // A two-byte quantity (81 05) in front of the same bytes.
        {"two-byte length", {0xF0, 0x81, 0x05, 1, 2, 3, 4, 0xF7}, true, {0xF0, 1, 2, 3, 4, 0x11}},
        {"a later event wins", {0xF0, 0x05, 1, 2, 3, 4, 0xF7, 0xF0, 0x05, 9, 8, 7, 6, 0xF7},
         true, {0xF0, 9, 8, 7, 6, 0x11}},
        {"wrong size", {0xF0, 0x04, 1, 2, 3, 0xF7}, false, V(6, 0x11)},
        {"cut inside the length", {0xF0, 0x81}, false, V(6, 0x11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::AlertRecorder alerts;
        FilePtr f = SixBytes();
        EXPECT_EQ(studioimport::FillFromSmf(f.get(), c.file.data(), c.file.size()), c.filled);
        EXPECT_EQ(Body(f), c.body);
        // A failure raises exactly one alert and a success none.
        EXPECT_EQ(alerts.CountShowing("Matching data was not found"), c.filled ? 0 : 1);
    }
}

TEST(StudioImport, HeaderlessFilesGoBehindTheHeader)
{
    FilePtr f = SixBytes();
    const std::vector<BYTE> file = {1, 2, 3, 4, 5, 6, 7, 8};
    // Byte 0 belongs to the header and is kept. Five places remain, so only the first five of the
    // eight bytes are used.
    EXPECT_TRUE(studioimport::FillHeaderless(f.get(), file.data(), file.size()));
    EXPECT_EQ(Body(f), (std::vector<BYTE>{0x11, 1, 2, 3, 4, 5}));
    f = SixBytes();
    // With two bytes of input only places 1 and 2 change; the rest of the BODY keeps its content.
    EXPECT_TRUE(studioimport::FillHeaderless(f.get(), file.data(), 2));
    EXPECT_EQ(Body(f), (std::vector<BYTE>{0x11, 1, 2, 0x11, 0x11, 0x11}));
}

TEST(StudioImport, AFormatLongerThanItsDataIsRefused)
{
    tvtest::AlertRecorder alerts;
    FilePtr f = SixBytes();
    // The header now claims 4000 bytes while the BODY still has 6. The input is made just as long,
    // so a check against the input alone would let it through and write past the block.
    f->m_pShdr->m_dataLength = 4000;
    const std::vector<BYTE> file(4000, 0xF0);
    EXPECT_FALSE(studioimport::FillFromMidiX(f.get(), file.data(), file.size()));
    EXPECT_FALSE(studioimport::FillFromSmf(f.get(), file.data(), file.size()));
    EXPECT_FALSE(studioimport::FillHeaderless(f.get(), file.data(), file.size()));
    EXPECT_EQ(Body(f), std::vector<BYTE>(6, 0x11));
}

}  // namespace
}  // namespace studiotest
