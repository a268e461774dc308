// Sending whole files: the SysEx events of standard MIDI files with their pauses, and raw SysEx
// ("MIDIX") files handed to the transfer under a pseudo-instrument header; files opened that
// the program cannot open or send are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "shell/VTSMFFile.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::ByteString;
using tvtest::RecordingBasics;
using tvtest::SmfFile;
using tvtest::SmfTrack;

namespace {

// A track event: delta time 0, F0, the length as a variable-length number, the bytes after F0.
ByteString SysExEvent(const ByteString& message)
{
    ByteString event = {0x00, 0xF0};
    // The length counts what follows F0, so the F0 is left out; an empty message would make the
    // subtraction wrap.
    DWORD length = static_cast<DWORD>(message.size() - 1);
    // The lowest seven bits make the last byte, with its top bit clear. The loop puts each higher
    // group of seven in front with the top bit set, meaning more bytes follow: 200 leaves 0x48,
    // then 1 becomes 0x81, giving 81 48.
    ByteString quantity = {static_cast<unsigned char>(length & 0x7F)};
    while ((length >>= 7) != 0)
        quantity.insert(quantity.begin(), static_cast<unsigned char>(0x80 | (length & 0x7F)));
    event.insert(event.end(), quantity.begin(), quantity.end());
    // The copy starts at the second byte because the F0 is already written as the event's status.
    event.insert(event.end(), message.begin() + 1, message.end());
    return event;
}

// The length counts the F0 and the F7, so it must be at least 4: length 4 gives F0 7D id F7. The
// filler 0x11 stays below 0x80, so it can't be taken for a status byte.
ByteString SysExMessage(unsigned char id, size_t length)
{
    ByteString message(length, 0x11);
    message[0] = 0xF0;
    message[1] = 0x7D;
    message[2] = id;
    message[length - 1] = 0xF7;
    return message;
}

// What a run leaves behind, copied out because the reader is gone when RunFile returns. The basics
// object lives here for the same reason: its recorded sends and delays are checked afterwards.
struct SmfRun {
    int loaded;
    int fault;
    size_t before;
    std::vector<int> cut;
    RecordingBasics basics;
};

void RunFile(const ByteString& file, int port, SmfRun& run)
{
    const std::string path = tvtest::MakeTempDir("smf") + "/song.mid";
    tvtest::WriteFileBytes(path, std::string(file.begin(), file.end()));
    VTSMFFile reader(CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr), port, &run.basics);
    run.loaded = reader.LoadSMFFile();
    // Called whatever LoadSMFFile returned: a file whose second track is cut short loads with 2
    // and must still send the message of its first track. The fault fields are read only after
    // both steps.
    reader.ProcessSysXData(nullptr);
    run.fault = reader.m_file.m_fault;
    run.before = reader.m_file.m_messagesBeforeFault;
    run.cut = reader.m_file.m_cutTracks;
}

}  // namespace

TEST(SMFTransmit, SendsEachTracksSysExInFileOrderWithAPauseAfterEach)
{
    const ByteString first = SysExMessage(1, 8);
    const ByteString second = SysExMessage(2, 6);
    // Channel messages, running status and meta events are stepped over.
    const ByteString noise = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x00, 0xC0, 0x05,
                              0x00, 0xFF, 0x03, 0x02, 'T', '1', 0x00, 0xF7, 0x02, 0x01, 0x02};
    SmfRun run;
    RunFile(SmfFile({SmfTrack({noise, SysExEvent(first)}), SmfTrack({SysExEvent(second)})}), 2, run);
    EXPECT_EQ(run.loaded, 0);
    // Exactly two: the F7 event at the end of the noise, with its bytes 01 02, is stepped over and
    // not sent as a message.
    ASSERT_EQ(run.basics.sends.size(), 2u);
    EXPECT_EQ(run.basics.sends[0].bytes, first);
    EXPECT_EQ(run.basics.sends[1].bytes, second);
    // The last message gets its pause too, so there are as many delays as sends.
    ASSERT_EQ(run.basics.delays.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run.basics.sends[i].port, 2);
        EXPECT_EQ(run.basics.delays[i].port, 2);
        EXPECT_EQ(run.basics.delays[i].milliseconds, 50u);
    }
}

TEST(SMFTransmit, LongSysExIsSentWhole)
{
    const ByteString message = SysExMessage(3, 201);  // the event's length, 200, takes two bytes
    SmfRun run;
    // A reader that took only the first length byte, 0x81, would misjudge where the message ends;
    // the 201 bytes must come back as F0 plus the 200 counted ones.
    RunFile(SmfFile({SmfTrack({SysExEvent(message)})}), 0, run);
    ASSERT_EQ(run.basics.sends.size(), 1u);
    EXPECT_EQ(run.basics.sends[0].bytes.size(), 201u);
    EXPECT_EQ(run.basics.sends[0].bytes, message);
}

TEST(SMFTransmit, DamagedFilesSendEveryWholeMessageOutsideTheDamage)
{
    struct Case {
        const char* name;
        ByteString file;
        // What LoadSMFFile returns: 0 even when the damage lies inside a track, and nonzero when a
        // chunk passes the file's end, the header is wrong or the file is empty.
        int loaded;
        size_t sends;
        int fault;
        size_t before;  // sent before the first fault
        // Numbers of the tracks that were cut, counted from 1.
        std::vector<int> cut;
    };
    ByteString cut = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8))}), SmfTrack({SysExEvent(SysExMessage(2, 8))})});
    // Only the file gets shorter, not the length stated in the second track's header, so that
    // chunk now reaches past the end while the first track stays whole.
    cut.resize(cut.size() - 5);
    // The false leaves out the end-of-track event. The message before it is complete, so this
    // counts as no fault.
    ByteString noEnd = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8))}, false)});
    // The event claims 0x7F, or 127, bytes, and the track holds far fewer.
    ByteString overlong = SmfFile({SmfTrack({{0x00, 0xF0, 0x7F, 0x7D, 0xF7}})});
    // The first track's event runs past its end: the second track is a chunk of its own.
    ByteString damagedFirst = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8)), {0x00, 0xF0, 0x7F, 0x7D}}, false),
                                       SmfTrack({SysExEvent(SysExMessage(2, 8))})});
    // A message without its F7 between two whole ones, in a track that is cut later on.
    ByteString openThenCut = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8)), {0x00, 0xF0, 0x02, 0x7D, 0x01},
                                                SysExEvent(SysExMessage(2, 8)), {0x00, 0x90, 0x3C}},
                                               false)});
    ByteString notSmf = {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'M', 'I', 'D', 'I'};
    // The fault kept is the first one met. In the openThenCut case one message goes out, then the
    // unterminated one sets the fault with a count of 1; the next whole message is still sent,
    // making 2, and the later cut of track 1 shows only in the list of cut tracks.
    const Case cases[] = {
        {"second track cut short", cut, 2, 1, kSMFChunkPastEnd, 1, {}},
        {"track without an end", noEnd, 0, 1, kSMFNoFault, 0, {}},
        {"event longer than its track", overlong, 0, 0, kSMFEventPastEnd, 0, {1}},
        {"damage ends its own track", damagedFirst, 0, 2, kSMFEventPastEnd, 1, {1}},
        {"a message without its end, then the track cut", openThenCut, 0, 2, kSMFUnterminatedSysEx, 1, {1}},
        {"not a MIDI file", notSmf, 3, 0, kSMFNotMidiFile, 0, {}},
        {"empty", {}, 2, 0, kSMFNotMidiFile, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, so that sends don't add up from one file to the next.
        SmfRun run;
        RunFile(c.file, 0, run);
        EXPECT_EQ(run.loaded, c.loaded);
        EXPECT_EQ(run.basics.sends.size(), c.sends);
        EXPECT_EQ(run.fault, c.fault);
        EXPECT_EQ(run.before, c.before);
        EXPECT_EQ(run.cut, c.cut);
    }
}

// Global because the monitor is a plain function with no argument that could carry a test's own
// state.
std::vector<std::string> g_monitorLines;

// Keeps only what arrives on port 254, where the text lines come; the sent MIDI bytes use other
// ports. The text is read up to its terminating zero, and the length is ignored.
void RecordMonitorLine(int port, unsigned char* bytes, unsigned int)
{
    if (port == 254)
        g_monitorLines.emplace_back(reinterpret_cast<const char*>(bytes));
}

TEST(SMFTransmit, ADamagedFileIsToldOnceAndWrittenToTheMonitor)
{
    tvtest::FrameUnderTest f;
    ByteString file = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8))}), SmfTrack({SysExEvent(SysExMessage(2, 8))})});
    file.resize(file.size() - 5);
    const std::string path = tvtest::MakeTempDir("smf") + "/cut.mid";
    tvtest::WriteFileBytes(path, std::string(file.begin(), file.end()));
    g_monitorLines.clear();
    VTBasics::AddMidiOutMonitor(RecordMonitorLine);
    f.frame->SMFTransmit(path.c_str(), 0);
    // Removed before the next files are sent, so the lines checked below come from the damaged
    // file alone.
    VTBasics::RemoveMidiOutMonitor(RecordMonitorLine);
    EXPECT_EQ(f.basics->sends.size(), 1u);
    // Count matches part of an alert's text: the short form shows that only one such alert came,
    // the long form below checks its wording.
    EXPECT_EQ(f.alerts.Count("Error in MIDI file."), 1);
    EXPECT_EQ(f.alerts.Count("Error in MIDI file.\n\n" + path +
                             "\n\nA chunk runs past the end of the file.\n"
                             "1 SysEx message was sent before it."),
              1);
    ASSERT_EQ(g_monitorLines.size(), 1u);
    EXPECT_EQ(g_monitorLines[0], "MIDI file " + path +
                                     ": A chunk runs past the end of the file. 1 SysEx message was sent before it.");
    // A sound file says nothing.
    const std::string good = tvtest::MakeTempDir("smf") + "/good.mid";
    const ByteString whole = SmfFile({SmfTrack({SysExEvent(SysExMessage(1, 8))})});
    tvtest::WriteFileBytes(good, std::string(whole.begin(), whole.end()));
    f.frame->SMFTransmit(good.c_str(), 0);
    // Alerts are not cleared between the files, so a count still at 1 means the good file added
    // none.
    EXPECT_EQ(f.alerts.Count("Error in MIDI file."), 1);
    EXPECT_EQ(f.alerts.Count("holds no SysEx"), 0);
    // A sound file without SysEx sends nothing, and says so.
    const std::string notes = tvtest::MakeTempDir("smf") + "/notes.mid";
    const ByteString noSysEx = SmfFile({SmfTrack({{0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40}})});
    tvtest::WriteFileBytes(notes, std::string(noSysEx.begin(), noSysEx.end()));
    f.frame->SMFTransmit(notes.c_str(), 0);
    // One message from the cut file and one from the good file; the file with only notes adds
    // nothing.
    EXPECT_EQ(f.basics->sends.size(), 2u);
    EXPECT_EQ(f.alerts.Count("\"notes.mid\" was not sent: it holds no SysEx messages."), 1);
    tvtest::Pump([] { return false; }, 100);
}

TEST(MidiXTransmit, HandsTheFileToTheTransferUpToItsLastF7)
{
    tvtest::FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("midix");
    struct Case {
        const char* name;
        std::string bytes;
        int port;
        size_t transfers;
        DWORD dataLength;
        int outPort;
        int messages;
    };
    // Gives the main port a value that no case passes in, so a transfer on port 3 can only have
    // come from here.
    f.basics->MainPortOut(3);
    // The port passed in counts from 1, so 2 goes out as 1, while 0 stands for the main port, here
    // 3. An empty file is passed over without a word; a file without an F7, or with an F7 but no
    // SysEx start, brings the message and no transfer.
    const Case cases[] = {
        {"dump.syx", std::string("\xF0\x7D\x01\xF7\xF0\x7D\x02\xF7", 8), 2, 1, 8, 1, 0},
        // The header's length ends at the last F7, the transfer gets every byte.
        {"tail.syx", std::string("\xF0\x7D\x01\xF7\x00\x00", 6), 0, 1, 4, 3, 0},
        {"empty.syx", std::string(), 1, 0, 0, 0, 0},
        {"nof7.syx", std::string("\xF0\x7D\x01\x02", 4), 1, 0, 0, 0, 1},
        {"text.syx", std::string("plain \xF7", 7), 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.basics->transfers.clear();
        // Alerts pile up over the cases, so each case is judged by the difference from this count.
        const int before = f.alerts.Count("File doesn't appear to contain valid MIDI data!");
        tvtest::WriteFileBytes(folder + "/" + c.name, c.bytes);
        f.frame->MidiXTransmit((folder + "/" + c.name).c_str(), c.port);
        ASSERT_EQ(f.basics->transfers.size(), c.transfers);
        if (c.transfers == 1) {
            const auto& t = f.basics->transfers[0];
            EXPECT_EQ(t.make, "MidiX");
            EXPECT_EQ(t.dataLength, c.dataLength);
            EXPECT_EQ(t.outPort, c.outPort);
            // Compares the whole file, not just the stated length: tail.syx has a data length of
            // 4, but all 6 of its bytes must be in the body.
            EXPECT_EQ(std::string(t.body.begin(), t.body.begin() + c.bytes.size()), c.bytes);
        }
        EXPECT_EQ(f.alerts.Count("File doesn't appear to contain valid MIDI data!") - before, c.messages);
    }
    tvtest::Pump([] { return false; }, 100);
}

TEST(OpenFile, WhatTheProgramCannotOpenOrSendIsTold)
{
    // File > Open in the single-instrument program, without a MIDI OUT port: a set opens, a
    // SysEx or MIDI file would be sent and is not, anything else is no file of this program.
    tvtest::FrameUnderTest f;
    // The space and the non-ASCII letter check that such paths pass through the open command
    // unharmed.
    const std::string folder = tvtest::MakeTempDir("open") + "/S\xC3\xA4tze 1";
    CreateDirectory(folder.c_str(), nullptr);
    std::string chosen;
    // The hook gets a pointer to the string and reads it at each call, so assigning a new path to
    // it in the loop is enough to choose the next file.
    HsSetFilePanelHook([](const HsFilePanel&, void* path) { return static_cast<std::string*>(path)->c_str(); },
                       &chosen);
    // One SysEx message, as a MIDIX file and as a standard MIDI file's track.
    const std::string sysex("\xF0\x7D\x00\xF7", 4);
    const std::string track = std::string("\x00\xF0\x03\x7D\x00\xF7\x00\xFF\x2F\x00", 10);
    // The explicit 21 keeps the zeros inside the literal: 14 bytes of header, MTrk, and three of
    // the four length bytes. The fourth is the track's size, 10, added as one character.
    const std::string song = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00", 21) +
                             static_cast<char>(track.size()) + track;
    // The name decides, not the content: the last two files hold the same sendable SysEx as the
    // first and are still refused. The capital .MID must count as a MIDI file.
    const struct {
        const char* name;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"Dump \xC3\xBC.syx", sysex, "\"Dump \xC3\xBC.syx\" was not sent: no MIDI OUT port is open."},
        {"Song.MID", song, "\"Song.MID\" was not sent: no MIDI OUT port is open."},
        {"Library.klc", sysex, "Tonevault cannot open \"Library.klc\"."},
        {"Notes.txt", sysex, "Tonevault cannot open \"Notes.txt\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = folder + "/" + c.name;
        tvtest::WriteFileBytes(chosen, c.bytes);
        f.alerts.alerts.clear();
        f.frame->SendMessage(WM_COMMAND, 57601, 0);
        // Must hold before the text of the first alert is read below.
        ASSERT_EQ(f.alerts.alerts.size(), 1u);
        EXPECT_EQ(f.alerts.Count(c.told), 1) << f.alerts.alerts[0].text;
        EXPECT_TRUE(f.basics->transfers.empty());
        EXPECT_TRUE(f.basics->sends.empty());
    }
    // The hook holds the address of a local string, so it is taken out before that string goes.
    HsSetFilePanelHook(nullptr, nullptr);
}

TEST(SMFTransmit, MissingFileIsReported)
{
    tvtest::FrameUnderTest f;
    f.frame->SMFTransmit("/nowhere/song.mid", 0);
    EXPECT_EQ(f.alerts.Count("File Open Error!"), 1);
    EXPECT_TRUE(f.basics->sends.empty());
}
