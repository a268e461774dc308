// Recognition of SysEx: byte streams, SysEx and MIDIX files and standard MIDI files split into
// messages; the walk over the studio's drivers; and placing a message in a destination, a new
// Set or a new bank or patch window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Threads.h"
#include "midi/Recognition.h"
#include "midi/SMFFile.h"
#include "tests/midi/helpers/RecognitionFakes.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

using recogtest::Bytes;
using recogtest::FakeSetWnd;
using recogtest::FakeStudio;
using recogtest::NamedWnd;
using recogtest::OwnerWnd;
using recogtest::RecordingDescriptor;

// Distinct driver types. A test that needs a driver whose type differs from the open destination's
// uses the second.
constexpr WORD kTypeA = 100;
constexpr WORD kTypeB = 200;
// This is the second byte of each message the descriptors here accept. MIDI reserves 7D for
// non-commercial use, so it clashes with no real manufacturer.
constexpr BYTE kMaker = 0x7D;

std::string Fixture(const char* name) { return std::string(TV_FIXTURE_DIR) + "/midi/" + name; }

// The range constructor keeps zero bytes, so two results compare over their whole length.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A studio of one instrument, "Synth A", with one driver of type A whose descriptor accepts the
// messages of manufacturer 7D, and an open destination window for it.
class Recognition : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, not in the order written here.
    // basics must therefore stay declared before processor, which receives its address, and owner
    // before both.
    Recognition() : basics(&owner), processor(&owner, &basics)
    {
        instrument = studio.AddInstrument("Synth A");
        descriptor = new RecordingDescriptor(recogtest::MakerIs(kMaker));
        driver = studio.AddDriver(instrument, kTypeA, descriptor);
        destinationFile = recogtest::MakeDataFile(kTypeA);
        owner.m_destination = &destination;
        owner.m_destinationFile = destinationFile;
    }
    // Frees the file made in the constructor, whatever owner.m_destinationFile points to by then.
    // A test that puts another file there has to find that one an owner.
    ~Recognition() override { FreeDataFile(destinationFile); }

    // Returns a live reference to the descriptor's record. Later messages show up in it, and
    // clearing m_copied empties it.
    const std::vector<Bytes>& Placed() const { return descriptor->m_copied; }

    OwnerWnd owner;
    VTBasics basics;
    VTInputProcessor processor;
    FakeStudio studio;
    VTDrvList* instrument;
    VTDrvList* driver;
    // Deleting the map's descriptors leaves this pointer dangling, and Placed() reads through it.
    RecordingDescriptor* descriptor;  // owned by the driver's map
    NamedWnd destination{"TVTBank"};
    DataFile* destinationFile;
    tvtest::AlertRecorder alerts;
};

// ---- Byte streams -----------------------------------------------------------------------------

struct StreamCase {
    const char* name;
    Bytes stream;
    // What ProcessSysXData returns, which is not the same as "something was placed". A stream that
    // places one message and then meets a stray data byte gives false, and a lone F7 after a
    // placed message still gives true.
    bool result;
    std::vector<Bytes> placed;
};

TEST_F(Recognition, StreamsSplitIntoTheirSysExMessages)
{
    // Skipping depends on the length of each channel message. In the second row 90 takes two data
    // bytes and C0 takes one, so five bytes are passed over before the next F0. Taking too few
    // would leave a data byte at a message boundary, which ends the stream as the fourth row
    // shows.
    const std::vector<StreamCase> cases = {
        {"two messages back to back",
         {0xF0, kMaker, 0x01, 0xF7, 0xF0, kMaker, 0x02, 0xF7},
         true,
         {{0xF0, kMaker, 0x01, 0xF7}, {0xF0, kMaker, 0x02, 0xF7}}},
        {"channel messages between are skipped with their data bytes",
         {0xF0, kMaker, 0x01, 0xF7, 0x90, 0x3C, 0x64, 0xC0, 0x05, 0xF0, kMaker, 0x02, 0xF7},
         true,
         {{0xF0, kMaker, 0x01, 0xF7}, {0xF0, kMaker, 0x02, 0xF7}}},
        {"a first data byte stops at the first F7",
         {0x01, 0xF0, kMaker, 0x01, 0xF7, 0xF0, kMaker, 0x02, 0xF7},
         false,
         {}},
        {"a data byte after a message stops the stream, the placed message stays",
         {0xF0, kMaker, 0x01, 0xF7, 0x3C, 0xF0, kMaker, 0x02, 0xF7},
         false,
         {{0xF0, kMaker, 0x01, 0xF7}}},
        {"an F7 with no F0 since the last boundary places nothing",
         {0xF0, kMaker, 0x01, 0xF7, 0xF7},
         true,
         {{0xF0, kMaker, 0x01, 0xF7}}},
        {"a system byte without F0 before the F7 places nothing", {0xF8, 0x01, 0xF7}, false, {}},
        {"the message starts at the first F0 after a system byte",
         {0xF8, 0xF0, kMaker, 0x03, 0xF7},
         true,
         {{0xF0, kMaker, 0x03, 0xF7}}},
        {"a real-time byte inside a message stays in it",
         {0xF0, kMaker, 0xF8, 0x01, 0xF7},
         true,
         {{0xF0, kMaker, 0xF8, 0x01, 0xF7}}},
        {"a channel message cut short by the last F7 starts beyond the data",
         {0xF0, kMaker, 0x01, 0xF7, 0x90, 0x3C, 0xF7},
         false,
         {{0xF0, kMaker, 0x01, 0xF7}}},
        {"an F0 without F7 places nothing", {0xF0, kMaker, 0x01, 0x02}, false, {}},
        {"a message no descriptor accepts is dropped", {0xF0, 0x41, 0x01, 0xF7}, false, {}},
        {"empty", {}, false, {}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one descriptor, so its record has to be emptied or the messages of
        // earlier rows would count again.
        descriptor->m_copied.clear();
        const auto length = static_cast<unsigned>(c.stream.size());
        EXPECT_EQ(processor.ProcessSysXData(c.stream.data(), length), c.result);
        EXPECT_EQ(Placed(), c.placed);
    }
}

// ---- SysEx and MIDIX files --------------------------------------------------------------------

TEST_F(Recognition, SysExAndMidiXFilesPlaceEveryMessage)
{
    const struct {
        const char* fixture;
        std::vector<Bytes> placed;
    } cases[] = {
        {"several.syx",
         {{0xF0, kMaker, 0x01, 0x10, 0x20, 0x30, 0xF7},
          {0xF0, kMaker, 0x02, 0x41, 0x42, 0x43, 0x44, 0xF7},
          {0xF0, kMaker, 0x03, 0xF7}}},
        {"monitor-save.syx",
         {{0xF0, kMaker, 0x01, 0x10, 0x20, 0xF7}, {0xF0, kMaker, 0x02, 0x11, 0xF7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        descriptor->m_copied.clear();
        // Nothing is returned to check here, so the evidence is the placed messages in file order
        // and, after the loop, the absence of alerts.
        processor.ProcessMIDIXFile(Fixture(c.fixture).c_str());
        EXPECT_EQ(Placed(), c.placed);
    }
    EXPECT_TRUE(alerts.Alerts().empty());
}

TEST_F(Recognition, BadSysExFilesAreReportedWithTheirErrorText)
{
    // Size is judged before content: F0 F7 has the right first and last byte and still gets the
    // "too small" text. The four-byte row is long enough and fails on its first byte.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"one byte", "\xF0", "SysEx message too small to be valid"},
        {"two bytes", "\xF0\xF7", "SysEx message too small to be valid"},
        {"empty", "", "SysEx message too small to be valid"},
        {"a data byte first", "\x01\xF0\x7D\xF7",
         "Invalid SysEx file - First byte is not F0 or last byte is not F7"},
    };
    const std::string dir = tvtest::MakeTempDir("syx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/bad.syx";
        tvtest::WriteFileBytes(path, c.bytes);
        // The recorder keeps its alerts for the whole test, so each row counts from here instead
        // of from zero.
        const size_t before = alerts.Alerts().size();
        processor.ProcessMIDIXFile(path.c_str());
        const auto shown = alerts.Alerts();
        // This has to be an ASSERT, because back() on an empty list below would be undefined.
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "Studio");
        EXPECT_EQ(shown.back().text, "Error in .SYX/MIDIX file.\nFile processing cancelled.\n\n" +
                                         path + "\n\n" + c.error);
        EXPECT_TRUE(Placed().empty());
    }
}

// ProcessMIDIXFile says nothing about a file it cannot find, whereas ProcessSMFFile reports one
// with "File Open Error".
TEST_F(Recognition, AMissingSysExFileIsIgnoredSilently)
{
    processor.ProcessMIDIXFile((tvtest::MakeTempDir("none") + "/missing.syx").c_str());
    EXPECT_TRUE(alerts.Alerts().empty());
    EXPECT_TRUE(Placed().empty());
}

TEST(MidiXFileErrors, EveryCodeHasItsTextAndOthersAreUnknown)
{
    EXPECT_STREQ(GetMidiXFileErrorText(kMidiXNoMemory), "Memory allocation error");
    EXPECT_STREQ(GetMidiXFileErrorText(kMidiXReadError), "File read error");
    EXPECT_STREQ(GetMidiXFileErrorText(kMidiXShortRead),
                 "File read error - bytes read does not match file size");
    EXPECT_STREQ(GetMidiXFileErrorText(kMidiXRealTimeEvent), "Invalid real time event in SysEx");
    // The last two checks lie on either side of the known codes, so a lookup without a range check
    // would read outside its table.
    EXPECT_STREQ(GetMidiXFileErrorText(-1), "Unknown Error");
    EXPECT_STREQ(GetMidiXFileErrorText(kMidiXErrorCount), "Unknown Error");
}

// ---- Standard MIDI files ----------------------------------------------------------------------

std::string Chunk(const char* tag, const std::string& body)
{
    // The length goes out as four bytes, highest first, and each cast to char keeps only the low
    // eight bits. A body of 6 bytes gives 00 00 00 06. The length never counts the 8 bytes of tag
    // and length themselves.
    const auto n = static_cast<uint32_t>(body.size());
    return std::string(tag, 4) + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + body;
}

// Format 1, the track count, 96 ticks a quarter note.
std::string Header(int tracks)
{
    // The explicit lengths are needed because the literals contain zero bytes, where a plain
    // conversion to std::string would stop. Header(2) has the body 00 01 00 02 00 60. The count
    // fills only the low byte of its word, so it must stay below 256.
    return Chunk("MThd", std::string("\0\1\0", 3) + char(tracks) + std::string("\0\x60", 2));
}

// Takes ints so that values above 7F can be written in braces without a narrowing error. The cast
// then keeps the byte pattern, and zero bytes are appended like others.
std::string HexText(std::initializer_list<int> bytes)
{
    std::string text;
    for (int b : bytes)
        text += static_cast<char>(b);
    return text;
}

TEST_F(Recognition, StandardMidiFilesPlaceTheirSysExEvents)
{
    const struct {
        const char* fixture;
        std::vector<Bytes> placed;
        // How many alerts this file adds, not the total so far.
        size_t alerts;
    } cases[] = {
        {"type0.mid", {{0xF0, kMaker, 0x01, 0x02, 0x03, 0xF7}}, 0},
        {"type1.mid", {{0xF0, kMaker, 0x0A, 0x0B, 0xF7}, {0xF0, kMaker, 0x0C, 0xF7}}, 0},
        {"running-status.mid", {{0xF0, kMaker, 0x05, 0xF7}, {0xF0, kMaker, 0x06, 0xF7}}, 0},
        // The tracks read before the file ends are still recognised, and the user is told.
        {"truncated.mid", {{0xF0, kMaker, 0x07, 0xF7}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        descriptor->m_copied.clear();
        const size_t before = alerts.Alerts().size();
        processor.ProcessSMFFile(Fixture(c.fixture).c_str());
        EXPECT_EQ(Placed(), c.placed);
        EXPECT_EQ(alerts.Alerts().size() - before, c.alerts);
    }
}

TEST_F(Recognition, DamagedStandardMidiFilesPlaceWhatCameBeforeTheDamageAndSaySo)
{
    // A delta time of 0, then F0 with a length of 3 that covers 7D 01 F7. The length leaves out
    // the F0 itself, which has to be put back in front to give the four bytes of "placed".
    const std::string sysex = HexText({0x00, 0xF0, 0x03, kMaker, 0x01, 0xF7});
    // Delta time 0 and the meta event FF 2F with length 0, which ends a track. Events after it in
    // the same chunk are not read, as the last row checks.
    const std::string end = HexText({0x00, 0xFF, 0x2F, 0x00});
    const Bytes placed = {0xF0, kMaker, 0x01, 0xF7};
    // An F0 event without its F7, and an event whose length runs past its track.
    const std::string open = HexText({0x00, 0xF0, 0x02, kMaker, 0x02});
    // The length claims 127 bytes and one follows. Anything added behind it is lost too, because
    // the walk cannot tell where the next event begins.
    const std::string pastEnd = HexText({0x00, 0xF0, 0x7F, kMaker});
    // In the row of three cut tracks, track 1 breaks at once, so the count is 0. Track 2 still
    // gives its message before breaking, track 3 is whole, and track 4 breaks before its message
    // is reached: two placed, and tracks 1, 2 and 4 named. Where substr(0, 10) is used, the 8-byte
    // chunk head and 2 bytes of the body remain, so the declared length runs past the file.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Bytes> placed;
        const char* fault;  // the end of what is said; null: nothing is said
    } cases[] = {
        {"a header of no tracks", Header(0) + Chunk("MTrk", sysex + end), {}, nullptr},
        {"another first chunk", Chunk("RIFF", std::string(6, '\0')) + Chunk("MTrk", sysex), {},
         "It is not a standard MIDI file.\n0 SysEx messages were read before it."},
        {"a header shorter than its three words", Chunk("MThd", std::string("\0\1\0", 3)), {},
         "It is not a standard MIDI file.\n0 SysEx messages were read before it."},
        // The count stops at the damage, though the good message after it is read.
        {"a SysEx without its end before a good one", Header(1) + Chunk("MTrk", sysex + open + sysex + end),
         {placed, placed},
         "A SysEx message has no end (F7) and was not sent.\n1 SysEx message was read before it."},
        // Each damage that cost the rest of a track is told; the tracks after it are read.
        {"a SysEx without its end, then a track cut by an event",
         Header(3) + Chunk("MTrk", open + sysex + end) + Chunk("MTrk", sysex + pastEnd) +
             Chunk("MTrk", sysex + end),
         {placed, placed, placed},
         "A SysEx message has no end (F7) and was not sent.\n0 SysEx messages were read before it.\n"
         "The rest of track 2 was not read."},
        {"three tracks cut by events", Header(4) + Chunk("MTrk", pastEnd) + Chunk("MTrk", sysex + pastEnd) +
             Chunk("MTrk", sysex + end) + Chunk("MTrk", pastEnd + sysex),
         {placed, placed},
         "An event runs past the end of its track.\n0 SysEx messages were read before it.\n"
         "The rests of tracks 1, 2 and 4 were not read."},
        {"a SysEx without its end, then the file's end",
         Header(2) + Chunk("MTrk", open + sysex) + Chunk("MTrk", sysex).substr(0, 10), {placed},
         "A SysEx message has no end (F7) and was not sent.\n0 SysEx messages were read before it.\n"
         "A chunk runs past the end of the file."},
        {"chunks of other kinds are stepped over",
         Header(2) + Chunk("XFIH", "\xF0\x7D\xF7") + Chunk("MTrk", sysex + end) +
             Chunk("XFIH", "") + Chunk("MTrk", sysex) + Chunk("XFKM", "abc"),
         {placed, placed}, nullptr},
        {"a chunk of another kind past the end", Header(1) + Chunk("XFIH", "abcd").substr(0, 10),
         {}, "A chunk runs past the end of the file.\n0 SysEx messages were read before it."},
        {"a SysEx length beyond the track",
         Header(1) + Chunk("MTrk", HexText({0x00, 0xF0, 0x7F, kMaker, 0xF7})), {},
         "An event runs past the end of its track.\n0 SysEx messages were read before it.\n"
         "The rest of track 1 was not read."},
        {"a track ending inside a delta time",
         Header(1) + Chunk("MTrk", sysex + HexText({0x81, 0x80})), {placed}, nullptr},
        {"a track without an end-of-track event", Header(1) + Chunk("MTrk", sysex), {placed},
         nullptr},
        {"a chunk length beyond the file", Header(2) + Chunk("MTrk", sysex) + Chunk("MTrk", sysex).substr(0, 10),
         {placed}, "A chunk runs past the end of the file.\n1 SysEx message was read before it."},
        {"a missing track", Header(3) + Chunk("MTrk", sysex) + Chunk("MTrk", sysex),
         {placed, placed}, "The file ends before its last track.\n2 SysEx messages were read before it."},
        {"data after the end of the track", Header(1) + Chunk("MTrk", end + sysex), {}, nullptr},
    };
    const std::string dir = tvtest::MakeTempDir("smf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        descriptor->m_copied.clear();
        const std::string path = dir + "/file.mid";
        tvtest::WriteFileBytes(path, c.bytes);
        const size_t before = alerts.Alerts().size();
        processor.ProcessSMFFile(path.c_str());
        EXPECT_EQ(Placed(), c.placed);
        const auto shown = alerts.Alerts();
        // A file gives at most one alert, however many kinds of damage it has. They are gathered
        // in one text.
        ASSERT_EQ(shown.size() - before, c.fault != nullptr ? 1u : 0u);
        if (c.fault != nullptr) {
            EXPECT_EQ(shown.back().caption, "Studio");
            // The start and the end of the text are checked separately, so c.fault needs to hold
            // only the closing lines.
            EXPECT_NE(shown.back().text.find("Error in MIDI file.\n\n" + path + "\n\n"), std::string::npos);
            const std::string& text = shown.back().text;
            EXPECT_TRUE(text.ends_with(c.fault)) << text;
        }
    }
}

// A failure to open has its own short text, without the path or a count of messages.
TEST_F(Recognition, AStandardMidiFileThatCannotBeOpenedIsReported)
{
    processor.ProcessSMFFile((tvtest::MakeTempDir("none") + "/missing.mid").c_str());
    ASSERT_EQ(alerts.Alerts().size(), 1u);
    EXPECT_EQ(alerts.Alerts()[0].caption, "Studio");
    EXPECT_EQ(alerts.Alerts()[0].text, "File Open Error");
}

TEST(SMFFileLoad, ReportsHowFarTheChunksWereRead)
{
    // This chunk is 12 bytes long, 8 of head and 4 of body. Cutting it to 9 leaves a whole head
    // with too little body, which is kSMFChunkPastEnd. Cutting it to 5 leaves no readable head,
    // which counts as kSMFMissingTrack.
    const std::string track = Chunk("MTrk", HexText({0x00, 0xFF, 0x2F, 0x00}));
    const std::string other = Chunk("XFIH", "other");
    const struct {
        const char* name;
        std::string bytes;
        // The result and m_fault are independent values. kSMFReadError comes with three different
        // faults here, and kSMFNotMidiFile comes with both kSMFReadError and kSMFBadChunk.
        int result;
        int tracks;
        int fault;
    } cases[] = {
        {"two whole tracks", Header(2) + track + track, kSMFLoaded, 2, kSMFNoFault},
        {"other chunks first, between and last", Header(2) + other + track + other + track + other,
         kSMFLoaded, 2, kSMFNoFault},
        {"no tracks", Header(0), kSMFLoaded, 0, kSMFNoFault},
        {"a missing second track", Header(2) + track, kSMFReadError, 1, kSMFMissingTrack},
        {"only other chunks", Header(1) + other, kSMFReadError, 0, kSMFMissingTrack},
        {"a cut track", Header(2) + track + track.substr(0, 9), kSMFReadError, 1, kSMFChunkPastEnd},
        {"a cut chunk head", Header(2) + track + track.substr(0, 5), kSMFReadError, 1, kSMFMissingTrack},
        {"another chunk past the end", Header(1) + other.substr(0, 10), kSMFReadError, 0,
         kSMFChunkPastEnd},
        {"a wrong header identifier", Chunk("MTHD", std::string(6, '\0')), kSMFBadChunk, 0,
         kSMFNotMidiFile},
        {"a cut header", std::string("MThd\0\0", 6), kSMFReadError, 0, kSMFNotMidiFile},
        {"a short header", Chunk("MThd", std::string("\0\0\0\1", 4)), kSMFBadChunk, 0, kSMFNotMidiFile},
        {"an empty file", "", kSMFReadError, 0, kSMFNotMidiFile},
    };
    const std::string dir = tvtest::MakeTempDir("load");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/file.mid";
        tvtest::WriteFileBytes(path, c.bytes);
        // Each row gets a new object, so the track lists and the fault start fresh.
        SMFFile smf(nullptr, CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr));
        EXPECT_EQ(smf.LoadSMFFile(), c.result);
        // Tracks read whole before the damage are kept, even when the load reports an error. That
        // is what lets ProcessSMFFile place messages from a truncated file.
        EXPECT_EQ(smf.m_tracks.GetSize(), c.tracks);
        // The two arrays must stay in step, with one length for each track. A cut track adds to
        // neither.
        EXPECT_EQ(smf.m_trackLengths.GetSize(), c.tracks);
        EXPECT_EQ(smf.m_fault, c.fault);
    }
}

// The whole SysEx messages one track's walk hands on, and the fault it ends with.
TEST(SMFWalk, HandsOnWholeSysExMessagesOnly)
{
    // The same event as in the damaged files above: the walk hands on F0 followed by the three
    // counted bytes.
    const std::string sysex = HexText({0x00, 0xF0, 0x03, kMaker, 0x01, 0xF7});
    const Bytes one = {0xF0, kMaker, 0x01, 0xF7};
    const std::string end = HexText({0x00, 0xFF, 0x2F, 0x00});
    // A text event of 70,000 bytes (length 84 A2 70) full of SysEx-looking bytes.
    std::string bigText = HexText({0x00, 0xFF, 0x01, 0x84, 0xA2, 0x70});
    // 17,500 rounds of four bytes fill the declared length exactly.
    for (int i = 0; i < 70000 / 4; ++i)
        bigText += HexText({0xF0, kMaker, 0x09, 0xF7});
    const struct {
        const char* name;
        std::string track;
        // In the row of F7 packets the pieces 7D 01, then 02, then 03 F7 are joined behind one F0.
        // The delta times of 10 and the empty meta event between the packets do not end the
        // message or enter it.
        std::vector<Bytes> sent;
        // An F0 event of length 0 is no fault, though it has no F7. One that holds bytes and is
        // followed by another F0 or by the track's end is kSMFUnterminatedSysEx, and the walk
        // still goes on to later events.
        int fault;
    } cases[] = {
        {"a meta event over 64 KB is stepped over whole", bigText + sysex + end, {one}, kSMFNoFault},
        {"a meta length past the track", sysex + HexText({0x00, 0xFF, 0x01, 0x84, 0xA2, 0x70, 0x41}),
         {one}, kSMFEventPastEnd},
        {"F7 packets continue an F0 packet",
         HexText({0x00, 0xF0, 0x02, kMaker, 0x01, 0x10, 0xF7, 0x01, 0x02, 0x00, 0xFF, 0x01, 0x00,
              0x10, 0xF7, 0x02, 0x03, 0xF7}) + end,
         {{0xF0, kMaker, 0x01, 0x02, 0x03, 0xF7}}, kSMFNoFault},
        {"an escape holding a whole message is sent as it stands",
         HexText({0x00, 0xF7, 0x04, 0xF0, kMaker, 0x05, 0xF7}) + end, {{0xF0, kMaker, 0x05, 0xF7}},
         kSMFNoFault},
        {"other escaped bytes are no SysEx", HexText({0x00, 0xF7, 0x02, 0xF8, 0xFA}) + sysex + end,
         {one}, kSMFNoFault},
        {"a SysEx without its F7 at the track's end",
         sysex + HexText({0x00, 0xF0, 0x02, kMaker, 0x02}) + end, {one}, kSMFUnterminatedSysEx},
        {"a SysEx cut off by the next F0", HexText({0x00, 0xF0, 0x02, kMaker, 0x02}) + sysex + end,
         {one}, kSMFUnterminatedSysEx},
        {"an empty F0 event", HexText({0x00, 0xF0, 0x00}) + sysex + end, {one}, kSMFNoFault},
        {"system common and real-time bytes take their own lengths",
         HexText({0x00, 0xF1, 0x10, 0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x05, 0x00, 0xF6, 0x00, 0xF8,
              0x00, 0xFE}) + sysex + end,
         {one}, kSMFNoFault},
        {"real-time bytes keep running status",
         HexText({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF8, 0x00, 0x3E, 0x40}) + sysex + end, {one}, kSMFNoFault},
        {"a channel event cut short", sysex + HexText({0x00, 0x90, 0x3C}), {one}, kSMFEventPastEnd},
        {"a SysEx length past the track", sysex + HexText({0x00, 0xF0, 0x10, kMaker}), {one},
         kSMFEventPastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> sent;
        const int fault = SMFWalkTrack(reinterpret_cast<const BYTE*>(c.track.data()),
                                       static_cast<DWORD>(c.track.size()),
                                       [&](const BYTE* message, DWORD length) {
                                           // The bytes are copied during the call, so the
                                           // comparison after the walk does not depend on how long
                                           // the pointer stays valid.
                                           sent.emplace_back(message, message + length);
                                       });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(SMFFileCursor, DeltaTimesAndMetaEventsAdvanceThePosition)
{
    // Seven bits come from each byte, and a set top bit means another follows: 81 00 is 1 * 128 +
    // 0 = 128. Four bytes give at most 28 bits, 0FFFFFFF. If the data ends early, the value read
    // so far is returned, so a lone 81 gives 1.
    const struct {
        const char* name;
        Bytes bytes;
        DWORD tick;
        size_t consumed;
    } cases[] = {
        {"zero", {0x00, 0x55}, 0, 1},
        {"one byte", {0x7F}, 127, 1},
        {"two bytes", {0x81, 0x00}, 128, 2},
        {"four bytes", {0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
        {"cut short by the end", {0x81}, 1, 1},
        {"nothing left", {}, 0, 0},
    };
    // No file is needed, since these methods read only from the cursor they are given.
    SMFFile smf(nullptr, nullptr);
    // Any factor other than 1 tells SeqDeltaTime from SeqDeltaTick. With 3, even the largest delta
    // gives 2FFFFFFD, which still fits in a DWORD.
    smf.m_deltaMultiplier = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMFCursor tick{c.bytes.data(), c.bytes.data() + c.bytes.size()};
        EXPECT_EQ(smf.SeqDeltaTick(tick), c.tick);
        EXPECT_EQ(static_cast<size_t>(tick.m_pos - c.bytes.data()), c.consumed);
        // A second cursor is needed because the call above has moved the first one past the delta
        // time.
        SMFCursor time{c.bytes.data(), c.bytes.data() + c.bytes.size()};
        EXPECT_EQ(smf.SeqDeltaTime(time), c.tick * 3);
    }

    const Bytes text = {0xFF, 0x01, 0x02, 0x41, 0x42, 0x00};
    SMFCursor meta{text.data(), text.data() + text.size()};
    // False means the track goes on. The cursor stops after FF 01 02 41 42, at index 5, where the
    // 00 of the next delta time waits.
    EXPECT_FALSE(smf.SeqMetaEvent(meta));
    EXPECT_EQ(meta.m_pos, text.data() + 5);
    const Bytes end = {0xFF, 0x2F, 0x00};
    SMFCursor last{end.data(), end.data() + end.size()};
    EXPECT_TRUE(smf.SeqMetaEvent(last));
    const Bytes cut = {0xFF, 0x01, 0x09, 0x41};
    SMFCursor runsOver{cut.data(), cut.data() + cut.size()};
    // A length of 9 with one byte left gives true, as the end-of-track event does. The cursor is
    // set to the end and not beyond it, so a caller cannot read past the data.
    EXPECT_TRUE(smf.SeqMetaEvent(runsOver));
    EXPECT_EQ(runsOver.m_pos, runsOver.m_end);
}

// ---- The walk over the studio -----------------------------------------------------------------

const Bytes kMessage = {0xF0, kMaker, 0x01, 0x02, 0xF7};

// Sends the message through the whole walk: the checks on tracking and quiet time, the drivers in
// order, then the placing. Port -1 stands for data that did not come from an input port.
bool Offer(VTInputProcessor& processor, int port)
{
    const auto length = static_cast<unsigned>(kMessage.size());
    return processor.ProcessMidiXInput(port, kMessage.data(), length, 0);
}

TEST_F(Recognition, WhileInputIsTrackedNothingIsAsked)
{
    owner.m_tracking = 1;
    EXPECT_FALSE(Offer(processor, 0));
    // The message is refused before a descriptor sees it, not merely left unplaced.
    EXPECT_TRUE(descriptor->m_offered.empty());
}

TEST_F(Recognition, APortInItsQuietTimeDropsTheMessageUntilTheTimePasses)
{
    // A quiet time is stored as the tick at which it ends, here one minute ahead, so it cannot run
    // out while the test runs.
    studio.m_quiet[3] = GetTickCount() + 60000;
    EXPECT_FALSE(Offer(processor, 3));
    EXPECT_TRUE(descriptor->m_offered.empty());
    EXPECT_TRUE(studio.m_cleared.empty());

    // Other ports and data from files are not held back.
    EXPECT_TRUE(Offer(processor, 4));
    EXPECT_TRUE(Offer(processor, -1));

    // The clock counts from its first reading, and a time of 0 means no quiet time at all.
    while (GetTickCount() < 2)
        Sleep(1);
    // The loop above makes the clock at least 2, so this value is at least 1: a real end time that
    // has already passed, and not the 0 that means none.
    studio.m_quiet[3] = GetTickCount() - 1;
    EXPECT_TRUE(Offer(processor, 3));
    // The first message after the end clears the entry, once and for that port only. While the
    // time was still running, nothing was cleared.
    EXPECT_EQ(studio.m_cleared, std::vector<int>{3});
}

TEST_F(Recognition, QuietTimesCoverPortsUpTo254Only)
{
    // Port 255 has a quiet time that is still running, yet its message passes and the entry is
    // left alone, so the check must stop at 254.
    studio.m_quiet[255] = GetTickCount() + 60000;
    EXPECT_TRUE(Offer(processor, 255));
    EXPECT_TRUE(studio.m_cleared.empty());
}

TEST_F(Recognition, DriversThatNeedNoDescriptorAreSkipped)
{
    // With this flag set the walk passes the driver by, though its descriptor would accept the
    // message. The second driver therefore has to do the placing.
    driver->m_pDataFile->m_pShdr->m_receiveFlags = 0x10;
    auto* second = new RecordingDescriptor(recogtest::MakerIs(kMaker));
    VTDrvList* other = studio.AddDriver(instrument, kTypeB, second);
    owner.m_destinationFile = recogtest::MakeDataFile(kTypeB);
    // The fixture's destructor frees only its own destinationFile, so this extra file is handed to
    // the studio's list.
    studio.m_held.push_back(owner.m_destinationFile);

    EXPECT_TRUE(Offer(processor, -1));
    EXPECT_TRUE(descriptor->m_offered.empty());
    ASSERT_EQ(second->m_validatedWith.size(), 1u);
    // A descriptor is validated against the data file of its own driver, not against the
    // destination's.
    EXPECT_EQ(second->m_validatedWith[0], other->m_pDataFile);
    ASSERT_EQ(owner.m_asked.size(), 1u);
    EXPECT_EQ(owner.m_asked[0].first, kTypeB);
}

TEST_F(Recognition, TheFirstAcceptingDescriptorOfADriverPlacesTheMessage)
{
    auto* alsoAccepts = new RecordingDescriptor(recogtest::MakerIs(kMaker));
    // Added behind the fixture's descriptor, so it is second in line and must not even be offered
    // the message.
    driver->m_sysexMap.m_descriptors.Add(alsoAccepts);
    EXPECT_TRUE(Offer(processor, -1));
    EXPECT_EQ(Placed(), std::vector<Bytes>{kMessage});
    EXPECT_TRUE(alsoAccepts->m_offered.empty());
}

TEST_F(Recognition, TheWalkStopsAtTheFirstPlacement)
{
    VTDrvList* later = studio.AddInstrument("Synth B");
    auto* laterDescriptor = new RecordingDescriptor(recogtest::MakerIs(kMaker));
    // The type is the same and only the instrument differs, so nothing but the order of the walk
    // decides which driver gets the message.
    studio.AddDriver(later, kTypeA, laterDescriptor);
    EXPECT_TRUE(Offer(processor, -1));
    EXPECT_EQ(Placed().size(), 1u);
    EXPECT_TRUE(laterDescriptor->m_offered.empty());
}

TEST_F(Recognition, AFailedPlacementGoesOnToTheNextDriver)
{
    // The first driver has no destination and makes a file that is neither a bank nor an
    // editor's: its placement fails.
    owner.m_destination = nullptr;
    auto* later = new RecordingDescriptor(recogtest::MakerIs(kMaker));
    VTDrvList* second = studio.AddDriver(instrument, kTypeB, later);
    // Marks the second driver's file as a bank, so that its placement can succeed in the bank
    // window set below.
    second->m_pDataFile->m_pShdr->m_keepsDefinedBits = 1;
    NamedWnd bank("TVTBank");
    studio.m_bankWindow = &bank;

    // The result is that of the driver that finally placed the message. The earlier failure shows
    // only in its alert.
    EXPECT_TRUE(Offer(processor, -1));
    EXPECT_EQ(alerts.CountShowing("Error creating Data or Window for SysX"), 1);
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(later->m_copied, std::vector<Bytes>{kMessage});
}

TEST_F(Recognition, WithoutAStudioNothingIsRecognised)
{
    // The studio is set through a free function and not through the processor, so it is put back
    // before the test ends.
    SetVTInputStudio(nullptr);
    EXPECT_FALSE(Offer(processor, -1));
    EXPECT_TRUE(descriptor->m_offered.empty());
    SetVTInputStudio(&studio);
}

// ---- Placing ----------------------------------------------------------------------------------

bool Place(VTInputProcessor& processor, VTDrvList* instrument, VTDrvList* driver,
           SysXDescriptor* descriptor)
{
    // Goes straight to the placing step with a chosen driver and descriptor, leaving out the walk
    // and the quiet time checks.
    return processor.ProcessMidiXInput_AddDataFile(instrument, driver, descriptor, kMessage.data(),
                                                   static_cast<unsigned>(kMessage.size()));
}

TEST_F(Recognition, AnOpenDestinationTakesTheMessage)
{
    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    ASSERT_EQ(owner.m_asked.size(), 1u);
    EXPECT_EQ(owner.m_asked[0].first, kTypeA);
    // The owner is asked for a destination by type and instrument name together, so two
    // instruments with drivers of one type can be told apart.
    EXPECT_EQ(owner.m_asked[0].second, "Synth A");
    ASSERT_EQ(descriptor->m_copiedInto.size(), 1u);
    EXPECT_EQ(descriptor->m_copiedInto[0], destinationFile);
    EXPECT_EQ(destination.RecordCodes(), std::vector<int>{kMsgReloadData});
    EXPECT_EQ(destination.m_records[0].argument, kTypeA);
    // Only a Set window is told which type to show. A bank window gets just the reload.
    EXPECT_EQ(destination.Count(WM_VT_SETSHOWTYPE), 0);
    // With a destination open, no new data file is loaded.
    EXPECT_TRUE(studio.m_loadModes.empty());
}

TEST_F(Recognition, ASetDestinationShowsTheComponentOfTheType)
{
    NamedWnd set("TVTGrp");
    owner.m_destination = &set;
    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    // The type to show comes first and the notice that follows comes second. The order is part of
    // the check.
    EXPECT_EQ(set.Messages(), (std::vector<UINT>{WM_VT_SETSHOWTYPE, WM_USER}));
    EXPECT_EQ(set.calls[0].wParam, kTypeA);
}

TEST_F(Recognition, ASetMemberOpensANewSetThatTakesTheMessage)
{
    owner.m_destination = nullptr;
    driver->m_setMember = 1;
    // The message goes into the last component of the driver's type.
    studio.m_setTypes = {kTypeA, kTypeB, kTypeA};
    FakeSetWnd set(studio);
    studio.m_setWindow = &set;

    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    // The Set is offered all three components, including the one of the other type.
    EXPECT_EQ(set.m_offered, 3);
    ASSERT_EQ(set.m_components.size(), 3u);
    ASSERT_EQ(descriptor->m_copiedInto.size(), 1u);
    // Types A, B and A make index 2 the last match, so index 0, which also fits, is passed over.
    EXPECT_EQ(descriptor->m_copiedInto[0], set.m_components[2]);
    // The new window is made the destination before its data is reloaded.
    EXPECT_EQ(set.RecordCodes(),
              (std::vector<int>{kMsgSetMidiXDestination, kMsgReloadData}));
    EXPECT_EQ(set.Count(WM_VT_SETSHOWTYPE), 1);
    EXPECT_TRUE(studio.m_loadModes.empty());
}

TEST_F(Recognition, ASetWithoutTheTypeLeavesTheMessageToANewWindow)
{
    owner.m_destination = nullptr;
    driver->m_setMember = 1;
    driver->m_pDataFile->m_pShdr->m_keepsDefinedBits = 1;
    // The Set opens without a component of type A, so the placing has to go on to a bank window.
    studio.m_setTypes = {kTypeB};
    FakeSetWnd set(studio);
    studio.m_setWindow = &set;
    NamedWnd bank("TVTBank");
    studio.m_bankWindow = &bank;

    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    // The Set became the destination, but it gets no reload because none of its data changed.
    EXPECT_EQ(set.RecordCodes(), std::vector<int>{kMsgSetMidiXDestination});
    EXPECT_EQ(bank.RecordCodes(),
              (std::vector<int>{kMsgSetMidiXDestination, kMsgReloadData}));
    ASSERT_EQ(studio.m_held.size(), 2u);  // the Set's component and the bank's file
    ASSERT_EQ(descriptor->m_copiedInto.size(), 1u);
    EXPECT_EQ(descriptor->m_copiedInto[0], studio.m_held[1]);
}

TEST_F(Recognition, ASetWindowThatCannotOpenIsReported)
{
    owner.m_destination = nullptr;
    driver->m_setMember = 1;
    // A Set window that cannot open ends the attempt with a failure.
    EXPECT_FALSE(Place(processor, instrument, driver, descriptor));
    EXPECT_EQ(alerts.CountShowing("Studio", "Error creating Set Window"), 1);
    EXPECT_TRUE(Placed().empty());
}

TEST_F(Recognition, AStandaloneSetThatRefusesItsComponentsIsClosed)
{
    owner.m_destination = nullptr;
    driver->m_setMember = 1;
    FakeSetWnd set(studio);
    set.m_takes = false;
    // A real window is created here because the close request has to reach it through the message
    // queue.
    ASSERT_TRUE(set.Create(nullptr, "set", 0, CRect(0, 0, 100, 100), nullptr, 0));
    studio.m_setWindow = &set;

    // True does not prove a placement: the refused Set counts as handled, though no message was
    // copied.
    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    EXPECT_TRUE(Placed().empty());
    EXPECT_TRUE(set.RecordCodes().empty());
    // The close arrives only when messages are pumped. The limit of 50 rounds keeps a missing
    // WM_CLOSE from hanging the test.
    for (int i = 0; i < 50 && set.Count(WM_CLOSE) == 0; ++i)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(set.Count(WM_CLOSE), 1);
}

TEST_F(Recognition, APluginSetThatRefusesItsComponentsLeavesTheMessageToANewWindow)
{
    owner.m_destination = nullptr;
    driver->m_setMember = 1;
    driver->m_pDataFile->m_pShdr->m_keepsDefinedBits = 1;
    FakeSetWnd set(studio);
    set.m_takes = false;
    studio.m_setWindow = &set;
    NamedWnd bank("TVTBank");
    studio.m_bankWindow = &bank;
    // Environment is static and so shared by all tests in the process. The old value is kept to be
    // put back.
    const int environment = VTBasics::Environment;
    // With this value a refusing Set is kept and the placing goes on to a new window, where the
    // test above saw the Set closed.
    VTBasics::Environment = 6;

    EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
    // Restored before the ASSERT lines, which leave the function when they fail and would
    // otherwise pass the changed value on to later tests.
    VTBasics::Environment = environment;
    EXPECT_EQ(set.RecordCodes(), std::vector<int>{kMsgSetMidiXDestination});
    // Only the bank's file is held, since the Set took no components.
    ASSERT_EQ(studio.m_held.size(), 1u);
    ASSERT_EQ(descriptor->m_copiedInto.size(), 1u);
    EXPECT_EQ(descriptor->m_copiedInto[0], studio.m_held[0]);
}

TEST_F(Recognition, AMessageWithoutDestinationOpensABankOrAnEditor)
{
    const struct {
        const char* name;
        // This is tested before the definition name, so a file with both opens as a bank, as the
        // third row shows.
        bool bank;
        const char* definition;
        bool opensBank;
        bool opensEditor;
    } cases[] = {
        {"a bank keeps defined-patch bits", true, "", true, false},
        {"an editor has a definition name", false, "Editor", false, true},
        {"a bank with a definition name is still a bank", true, "Editor", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.m_destination = nullptr;
        Synth* s = driver->m_pDataFile->m_pShdr;
        s->m_keepsDefinedBits = c.bank ? 1 : 0;
        SetDefn(s, c.definition);
        NamedWnd bank("TVTBank");
        NamedWnd editor("TVTEdit");
        studio.m_bankWindow = &bank;
        studio.m_patchWindow = &editor;
        // Files from earlier rows stay in the list, so each row looks for exactly one more.
        const size_t held = studio.m_held.size();

        EXPECT_TRUE(Place(processor, instrument, driver, descriptor));
        EXPECT_EQ(studio.m_loadModes.back(), 3);
        NamedWnd& opened = c.opensBank ? bank : editor;
        EXPECT_EQ(opened.RecordCodes(),
                  (std::vector<int>{kMsgSetMidiXDestination, kMsgReloadData}));
        // The other window was available too, and must have received nothing.
        EXPECT_TRUE((c.opensBank ? editor : bank).RecordCodes().empty());
        ASSERT_EQ(studio.m_held.size(), held + 1);
        EXPECT_EQ(descriptor->m_copiedInto.back(), studio.m_held.back());
    }
}

TEST_F(Recognition, PlacingFailuresAreReportedAndLeaveNoFileBehind)
{
    const struct {
        const char* name;
        bool loads;
        bool bank;
        bool windowOpens;
        // A missing data file gives true without a report. A file that fits no window, or a window
        // that will not open, gives false and one report.
        bool result;
        int internalErrors;
    } cases[] = {
        // No data file is made: nothing is placed, nothing reported.
        {"no data file", false, true, true, true, 0},
        {"neither bank nor editor", true, false, true, false, 1},
        {"the bank window cannot open", true, true, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.m_destination = nullptr;
        studio.m_loadSucceeds = c.loads;
        driver->m_pDataFile->m_pShdr->m_keepsDefinedBits = c.bank ? 1 : 0;
        NamedWnd bank("TVTBank");
        studio.m_bankWindow = c.windowOpens ? &bank : nullptr;
        const char* internal = "Internal Error!\n\nError creating Data or Window for SysX";
        // Counts add up over the rows, so each row compares with the number before it.
        const int before = alerts.CountShowing(internal);

        EXPECT_EQ(Place(processor, instrument, driver, descriptor), c.result);
        EXPECT_EQ(alerts.CountShowing(internal), before + c.internalErrors);
        EXPECT_TRUE(Placed().empty());
        // In the last two rows a data file was loaded before the failure. The empty list shows
        // that it was not left behind.
        EXPECT_TRUE(studio.m_held.empty());
    }
}

TEST_F(Recognition, ThePlacingPreferencesAreOffMeanwhileAndComeBackOnEveryPath)
{
    const struct {
        const char* name;
        bool destination;
        bool setMember;
        bool setOpens;
        bool loads;
    } cases[] = {
        {"an open destination", true, false, false, true},
        {"a new set", false, true, true, true},
        {"a set window that cannot open", false, true, false, true},
        {"a new bank", false, false, false, true},
        {"no data file", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both preferences start at 1, so that switching them off and putting them back are both
        // visible. Reading with -1 leaves the value as it is.
        basics.MainAutoLoadTempElements(1);
        basics.MainAutoDefinePatchesAndBanks(1);
        studio.m_watched = &basics;
        studio.m_preferencesSeen.clear();
        std::vector<std::pair<int, int>> seenByOwner;
        // The owner is asked in the middle of placing, which makes this a view of the preferences
        // from inside the call.
        owner.m_onAsked = [&] {
            seenByOwner.emplace_back(basics.MainAutoLoadTempElements(-1),
                                     basics.MainAutoDefinePatchesAndBanks(-1));
        };
        owner.m_destination = c.destination ? &destination : nullptr;
        driver->m_setMember = c.setMember ? 1 : 0;
        // Makes the file a bank in each row, so that the new bank row can open its window.
        driver->m_pDataFile->m_pShdr->m_keepsDefinedBits = 1;
        FakeSetWnd set(studio);
        studio.m_setWindow = c.setOpens ? &set : nullptr;
        NamedWnd bank("TVTBank");
        studio.m_bankWindow = &bank;
        studio.m_loadSucceeds = c.loads;

        // The result differs from path to path and does not matter here. What counts is the state
        // during the call and after it.
        Place(processor, instrument, driver, descriptor);
        // Exactly one pair also proves that the owner was asked once. The loop below may have
        // nothing to check, for example when an open destination needs no load, so this line
        // carries the proof there.
        EXPECT_EQ(seenByOwner, (std::vector<std::pair<int, int>>{{0, 0}}));
        for (const auto& seen : studio.m_preferencesSeen)
            EXPECT_EQ(seen, std::make_pair(0, 0));
        EXPECT_EQ(basics.MainAutoLoadTempElements(-1), 1);
        EXPECT_EQ(basics.MainAutoDefinePatchesAndBanks(-1), 1);
        // The callback refers to seenByOwner, which ends with this row, so it must not stay set.
        owner.m_onAsked = nullptr;
        studio.m_watched = nullptr;
    }
}

// ---- With the descriptors of the core ---------------------------------------------------------

TEST_F(Recognition, AStandardDescriptorCopiesTheMessageIntoTheDestination)
{
    // Any message of manufacturer 7D ending in F7, copied whole from its third byte to BODY
    // position 4.
    auto* standard = new StdSysXDescriptor;
    standard->m_isVariable = true;
    // Of the message F0 7D 11 22 33 F7, the bytes from index 2 on are copied: four bytes, which
    // fill BODY positions 4 to 7.
    standard->m_srcOffset = 2;
    standard->m_dstOffset = 4;
    // An offset of -1 means the last byte of the message, which lets one pattern fit messages of
    // different lengths.
    standard->m_patternOffsets = {0, 1, -1};
    standard->m_patternValues = {0xF0, kMaker, 0xF7};
    // This removes the fixture's recording descriptor, so Placed() must not be used in the rest of
    // this test.
    driver->m_sysexMap.DeleteDescriptors();
    driver->m_sysexMap.m_descriptors.Add(standard);
    // Set beforehand so that the last check can see the copy clear it.
    destinationFile->m_pXtra->m_notDefined = 1;

    const Bytes stream = {0x90, 0x3C, 0x64, 0xF0, kMaker, 0x11, 0x22, 0x33, 0xF7};
    EXPECT_TRUE(processor.ProcessSysXData(stream.data(), static_cast<unsigned>(stream.size())));
    // The F7 is part of what is copied, so the expected bytes end with it. The note message at the
    // front of the stream leaves no trace.
    EXPECT_EQ(Text(Bytes(destinationFile->m_pBody + 4, destinationFile->m_pBody + 8)),
              Text({0x11, 0x22, 0x33, 0xF7}));
    EXPECT_EQ(destinationFile->m_pXtra->m_notDefined, 0);
}

}  // namespace
