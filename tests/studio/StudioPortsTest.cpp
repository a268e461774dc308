// Device settings between nodes and Synth headers, port numbers from port names, and data files
// brought up to date from their best-matching driver.
#include <cstring>
#include <memory>

#include "core/DataFile.h"
#include "core/DataFileServices.h"
#include "helpers/StudioTestSupport.h"
#include "hostshim/App.h"
#include "tests/core/helpers/CoreFixtures.h"

namespace studiotest {
namespace {

using Ports = StudioTest;

using coretest::FileDeleter;
using coretest::FilePtr;

// A data file with a header of the given id, make and model and an extension naming the
// studio instrument; port-name parts on request.
FilePtr MakeFile(WORD id, const char* make, const char* model, const char* instrument,
                 BYTE instance, bool portNames = true)
{
    // FilePtr owns the file from the start, so it is released however the test ends. AllocChunk is
    // given the address of both pointer and length, which have to change together.
    FilePtr f(AllocDataFile());
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    Synth* s = f->m_pShdr;
    s->m_instrumentId = id;
    // These copies are unchecked: make, model and instrument must fit their arrays, terminator
    // included.
    std::strcpy(s->m_make, make);
    std::strcpy(s->m_model, model);
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    std::strcpy(f->m_pXtra->m_instrumentName, instrument);
    f->m_pXtra->m_instance = instance;
    // APendingIdIsAppliedEvenWithoutPortNames passes false here to get a file that lacks both
    // port-name parts.
    if (portNames) {
        AllocChunk(&f->m_pMpin, &f->m_mpinLen, 256);
        AllocChunk(&f->m_pMpot, &f->m_mpotLen, 256);
    }
    return f;
}

// The scores add up from 128 for the driver itself, 64 for the instrument's name and 32 for its
// instance. The last two help choose between drivers that already match: without a matching id, or
// make and model, the result is null.
TEST_F(Ports, TheBestMatchingDriverScoresNameAndInstance)
{
    VTDrvList* first = AddTone();
    VTDrvList* second = AddTone();
    // A name of its own lets the cases tell the instruments apart by name as well as by instance.
    std::strcpy(second->m_displayName, "Tone B");
    // Both instruments' first drivers share make, model and id with the data file.
    struct Case {
        const char* name;
        WORD id;
        const char* model;
        const char* instrument;
        BYTE instance;
        VTDrvList* want;
    };
    // In the second case "Tone B" with instance 0 gives the second instrument 128 + 64 = 192 and
    // the first 128 + 32 = 160, so the name outweighs the instance.
    const Case cases[] = {
        {"name and instance: 224 beats 128", 0x0102, "Tone 1", "Tone B", 1, second->m_drivers},
        {"name only: 192 beats 160", 0x0102, "Tone 1", "Tone B", 0, second->m_drivers},
        {"instance only: 160 beats 128", 0x0102, "Tone 1", "Nobody", 1, second->m_drivers},
        {"equal scores: the first found", 0x0102, "Tone 1", "Nobody", 7, first->m_drivers},
        {"name in another case does not count", 0x0102, "Tone 1", "tone b", 0,
         first->m_drivers},
        {"make and model without the id", 0x0999, "Tone Bank", "Tone B", 1,
         second->m_drivers->m_next},
        {"neither id nor model", 0x0999, "Other", "Tone B", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr f = MakeFile(c.id, "Acme", c.model, c.instrument, c.instance);
        EXPECT_EQ(m_doc.BestMatchForDrvAutoUpdate(f.get()), c.want);
    }
}

// A saved name wins over the port number. When the name is empty, the number supplies it: IN port
// 1 becomes "Tone In". A name that matches no port sets the number to kNoPort but is itself kept,
// so the wanted port is not forgotten.
TEST_F(Ports, SavedPortNamesFindTheirPortsOrLeaveThemUnassigned)
{
    m_basics.m_inPorts = {"Keys", "Tone In"};
    m_basics.m_outPorts = {"Drums", "Tone Out"};
    VTDrvList* tone = AddTone();
    struct Case {
        const char* name;
        const char* in;
        const char* out;
        BYTE inPort;
        BYTE wantIn;
        BYTE wantOut;
        const char* wantInName;
        bool warned;
    };
    const Case cases[] = {
        {"names found", "Tone In", "Tone Out", 0, 1, 1, "Tone In", false},
        {"no IN name: the name of the number", "", "Tone Out", 1, 1, 1, "Tone In", false},
        {"names compared exactly", "tone in", "Tone Out", 0, kNoPort, 1, "tone in", true},
        {"a port that is gone", "Tone In", "Unplugged", 0, 1, kNoPort, "Tone In", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same node and monitor serve every case, so old messages must go or a warning from an
        // earlier case would count again.
        m_basics.m_monitor.clear();
        tone->m_inPort = c.inPort;
        tone->m_inPortName = c.in;
        tone->m_outPortName = c.out;
        m_doc.UpdatePortReferences();
        EXPECT_EQ(tone->m_inPort, c.wantIn);
        EXPECT_EQ(tone->m_outPort, c.wantOut);
        EXPECT_EQ(std::string(tone->m_inPortName), c.wantInName);
        EXPECT_EQ(m_basics.MonitorSays("left unassigned"), c.warned);
        // Drivers carry their own copies of the ports and names, which must follow the
        // instrument's.
        for (VTDrvList* driver = tone->m_drivers; driver != nullptr; driver = driver->m_next) {
            EXPECT_EQ(driver->m_inPort, c.wantIn);
            EXPECT_EQ(driver->m_outPort, c.wantOut);
            EXPECT_EQ(std::string(driver->m_outPortName), c.out);
        }
    }
}

// One Synth record is spread over the instrument's node, its driver nodes and the Synth templates
// of their data files. The two drivers are set up differently to show where a format overrides the
// record: the first has a MIDI channel of its own, the second a limited SysEx range.
TEST_F(Ports, ADeviceRecordReachesTheNodesAndTemplates)
{
    m_basics.m_outPorts = {"Out 0", "Out 1", "Bay"};
    VTDrvList* tone = AddTone();
    VTDrvList* patch = tone->m_drivers;
    VTDrvList* bank = patch->m_next;
    Synth* patchFormat = GetSynth(patch->m_pDataFile);
    Synth* bankFormat = GetSynth(bank->m_pDataFile);
    patchFormat->m_unused284[0] = 2;  // a default MIDI channel of its own
    patchFormat->m_auditionChannel = 2;
    patch->m_midiChannel = 2;
    bankFormat->m_setup191 = 7;       // SysEx channels 0 to 7
    Synth record{};
    record.m_channel = 12;
    record.m_auditionChannel = 6;
    record.m_portOut = 1;
    record.m_patchBay = 33;
    record.m_patchBayBits = 1;
    record.m_patchBayPort = 2;
    // The name is given in another case than "Acme Tone" and still finds the instrument.
    m_doc.SetInstrInfo("ACME TONE", -1, &record, 0);

    EXPECT_EQ(tone->m_midiChannel, 6);
    EXPECT_EQ(patch->m_midiChannel, 2);  // kept: the format has its own MIDI channel
    EXPECT_EQ(patchFormat->m_auditionChannel, 2);
    EXPECT_EQ(bank->m_midiChannel, 6);
    EXPECT_EQ(bankFormat->m_auditionChannel, 6);
    // The node keeps the record's SysEx channel; the template the nearest end of its range.
    EXPECT_EQ(bank->m_sysexChannel, 12);
    // The record asks for 12, but this format ends at 7. The other driver's template has no such
    // limit set here and takes 12.
    EXPECT_EQ(bankFormat->m_channel, 7);
    EXPECT_EQ(patchFormat->m_channel, 12);
    EXPECT_EQ(bankFormat->m_portOut, 1);
    EXPECT_EQ(std::string(tone->m_outPortName), "Out 1");
    EXPECT_EQ(std::string(tone->m_patchBayPortName), "Bay");
    EXPECT_EQ(bankFormat->m_patchBay, 33);
    // A later look-up by name keeps the new patch-bay port.
    m_doc.UpdatePortReferences();
    // This holds because the name was changed to "Bay" along with the number; a stale name would
    // have won the look-up and brought back another port.
    EXPECT_EQ(tone->m_patchBayPort, 2);

    // The MIDI channel follows the SysEx channel when the format says so.
    patchFormat->m_unused302[2] = 1;
    // This overload takes a single driver node. The result is the record's SysEx channel, 12, and
    // not its MIDI channel, 6, nor the format's own 2.
    m_doc.SetInstrInfo(patch, &record);
    EXPECT_EQ(patch->m_midiChannel, 12);
}

// Unlike UpdatePortReferences, this look-up ignores case, and a later match replaces an earlier
// one: "synth" fits ports 0 and 2 and gets 2. No instrument is added, as the file's own names are
// enough.
TEST_F(Ports, PortsByNameOnlyTakeTheLastPortOfThatNameInAnyCase)
{
    m_basics.m_inPorts = {"Synth", "Other", "SYNTH"};
    m_basics.m_outPorts = {"Out"};
    FilePtr f = MakeFile(0x0777, "Acme", "Unknown", "", 0);
    std::strcpy(f->m_pMpin, "synth");
    std::strcpy(f->m_pMpot, "Gone");
    // Starts from a valid port number to show that a name without a port clears it instead of
    // leaving the old number.
    f->m_pShdr->m_portOut = 0;
    m_doc.UpdatePortsUsingNamesOnly(f.get());
    EXPECT_EQ(f->m_pShdr->m_portIn, 2);
    EXPECT_EQ(f->m_pShdr->m_portOut, kNoPort);
    EXPECT_TRUE(m_basics.MonitorSays("\"Gone\""));

    // Without a name a number past the ports becomes 0 and names the port.
    f->m_pMpin[0] = 0;
    // 9 lies past the three IN ports, so with the name emptied the port falls back to 0 and the
    // name is filled in from there.
    f->m_pShdr->m_portIn = 9;
    m_doc.UpdatePortsUsingNamesOnly(f.get());
    EXPECT_EQ(f->m_pShdr->m_portIn, 0);
    EXPECT_STREQ(f->m_pMpin, "Synth");
}

// The id 0x0102 alone finds the driver, although make, model and instrument name all differ. The
// driver's header then replaces the file's, except for values that belong to the file, such as its
// data length, receive time and window width. Ports and channels come from the driver's node.
TEST_F(Ports, ADataFileTakesItsDriversFormatAndSettings)
{
    m_basics.m_outPorts = {"Out 0", "Out 1"};
    VTDrvList* tone = AddTone();
    VTDrvList* patch = tone->m_drivers;
    patch->m_outPort = 1;
    patch->m_sysexChannel = 5;
    patch->m_midiChannel = 9;
    BYTE macro[2] = {1, 2};
    AllocChunk(&patch->m_pDataFile->m_pTran, &patch->m_pDataFile->m_tranLen, 2, macro);

    FilePtr f = MakeFile(0x0102, "Old", "Older", "Someone", 3);
    // This pointer is read again after the update, so the test relies on the header being
    // rewritten in place and not reallocated.
    Synth* s = f->m_pShdr;
    s->m_dataLength = 99;
    s->m_lastReceiveTime = 1234;
    s->m_winWidth = 321;
    s->m_setup293 = 8;
    f->m_instrumentId = 0;
    BYTE oldMacro[4] = {9, 9, 9, 9};
    // Four bytes against the driver's two, so that both the length and the content show the
    // replacement.
    AllocChunk(&f->m_pTran, &f->m_tranLen, 4, oldMacro);

    EXPECT_EQ(m_doc.DrvUpdateDataFile(f.get()), 0);
    EXPECT_STREQ(s->m_make, "Acme");
    EXPECT_STREQ(s->m_model, "Tone 1");
    EXPECT_EQ(+s->m_dataLength, 99u);  // packed fields are copied before comparing
    EXPECT_EQ(+s->m_lastReceiveTime, 1234u);
    EXPECT_EQ(s->m_winWidth, 321);
    EXPECT_EQ(s->m_setup293, 8);
    EXPECT_EQ(s->m_portOut, 1);
    EXPECT_EQ(s->m_channel, 5);
    EXPECT_EQ(s->m_auditionChannel, 9);
    EXPECT_STREQ(f->m_pXtra->m_instrumentName, "Acme Tone");
    EXPECT_EQ(f->m_pXtra->m_instance, 0);
    EXPECT_STREQ(f->m_pMpot, "Out 1");
    ASSERT_EQ(f->m_tranLen, 2u);
    EXPECT_EQ(f->m_pTran[1], 2);

    // A member written with this driver already holds its parts: they are kept, not copied
    // again; a part the driver lacks is dropped from the member.
    BYTE receive[3] = {7, 8, 9};
    AllocChunk(&f->m_pRecv, &f->m_recvLen, 3, receive);
    // Comparing the address, and not just the bytes, is what proves that the part was not freed
    // and copied again.
    const BYTE* kept = f->m_pTran;
    EXPECT_EQ(m_doc.DrvUpdateDataFile(f.get()), 0);
    EXPECT_EQ(f->m_pTran, kept);
    EXPECT_EQ(f->m_tranLen, 2u);
    EXPECT_EQ(f->m_pRecv, nullptr);
    EXPECT_EQ(f->m_recvLen, 0u);
}

// A non-zero m_instrumentId is a change still to be made: it is moved into the header, returned
// and reset to 0, so it is not applied twice. The model stays "Tone 1" although 0x0103 is the
// second driver's id, since without port-name parts the rest of the update is left out.
TEST_F(Ports, APendingIdIsAppliedEvenWithoutPortNames)
{
    AddTone();
    FilePtr f = MakeFile(0x0001, "Acme", "Tone 1", "", 0, false);
    f->m_instrumentId = 0x0103;
    EXPECT_EQ(m_doc.DrvUpdateDataFile(f.get()), 0x0103);
    EXPECT_EQ(f->m_pShdr->m_instrumentId, 0x0103);
    EXPECT_EQ(f->m_instrumentId, 0u);
    EXPECT_STREQ(f->m_pShdr->m_model, "Tone 1");  // nothing else changed
}

// The arguments are a driver id, the setting and its value. Id 0 addresses every driver; setting 2
// is the MIDI channel and 4 the OUT port. Outside ProgramType 5 the call changes nothing.
TEST_F(Ports, OneSettingForEveryDriverInTheSingleInstrumentEditor)
{
    VTDrvList* tone = AddTone();
    m_doc.SetDriverParmValue(0, 2, 0x1F);
    EXPECT_EQ(tone->m_drivers->m_midiChannel, 0);  // not the single-instrument editor

    VTBasics::ProgramType = 5;
    m_doc.SetDriverParmValue(0, 2, 0x1F);
    for (VTDrvList* driver = tone->m_drivers; driver != nullptr; driver = driver->m_next) {
        // 0x1F is 31 and comes out as 15, the highest of the sixteen channels counted from 0.
        EXPECT_EQ(driver->m_midiChannel, 15);
        EXPECT_EQ(GetSynth(driver->m_pDataFile)->m_auditionChannel, 15);
    }
    // With an id given, just the driver that has it changes, both in its node and in its template;
    // the first driver stays at port 0.
    m_doc.SetDriverParmValue(0x0103, 4, 3);
    EXPECT_EQ(tone->m_drivers->m_outPort, 0);
    EXPECT_EQ(tone->m_drivers->m_next->m_outPort, 3);
    EXPECT_EQ(GetSynth(tone->m_drivers->m_next->m_pDataFile)->m_portOut, 3);
}

// Settings travel as messages to the main window, one for each driver, so a recording window
// stands in for the one that would pass them on to open documents.
TEST_F(Ports, OpenDocumentsHearOfEveryDriversSettings)
{
    RecordingWnd main;
    AfxSetMainWnd(&main);
    std::vector<VTDrvParmSync> records;
    main.m_onMessage = [&](const RecordingWnd::Call& call) {
        auto* record = reinterpret_cast<Message*>(call.lParam);
        // The record is copied during the call, so the checks do not depend on the sender's object
        // still being there afterwards.
        if (call.message == WM_USER && record->m_code == kMsgStudioDrvParmSync)
            records.push_back(*static_cast<VTDrvParmSync*>(record->m_args[0]));
    };
    VTDrvList* tone = AddTone();
    AddTone();
    tone->m_drivers->m_sysexChannel = 6;
    // The name is matched in any case, and the two records are those of the first instrument's two
    // drivers, as the 6 set above confirms.
    m_doc.UpdateInstrumentDataFiles("acme tone");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].m_instrumentName, "Acme Tone");
    EXPECT_EQ(records[0].m_id, 0x0102);
    EXPECT_EQ(records[0].m_channel, 6);
    EXPECT_EQ(records[1].m_id, 0x0103);
    EXPECT_EQ(records[1].m_newInstance, -1);

    records.clear();
    // The second argument goes out as the instance the documents know, 4, and the node's own
    // instance, 1, as the new one.
    m_doc.UpdateInstrumentDataFiles(m_doc.GetInstrument(1), 4, 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_instance, 4);
    EXPECT_EQ(records[0].m_newInstance, 1);
    records.clear();
    // With -1 as the old instance, the last argument of 1 still makes the record carry the node's
    // instance, here 0. In the call by name above, the new instance was -1.
    m_doc.UpdateInstrumentDataFiles(tone, -1, 1);
    EXPECT_EQ(records[0].m_newInstance, 0);
}

// The scan leaves the names in the document in port order, so an index into these arrays is a port
// number.
TEST_F(Ports, ThePortScanReportsChangesAndKeepsTheNames)
{
    m_basics.m_inPorts = {"A", "B"};
    m_basics.m_outPorts = {"C"};
    m_doc.UpdateMidiPortsStatusChanged();
    ASSERT_EQ(m_doc.m_inPortNames.GetSize(), 2);
    EXPECT_EQ(std::string(m_doc.m_inPortNames[1]), "B");
    EXPECT_EQ(std::string(m_doc.m_outPortNames[0]), "C");
}

}  // namespace
}  // namespace studiotest
