// The keyboard control's "KYBD" record, the notes its clicks and drags play, the notes from MIDI
// it shows, and its pictures.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTKeyboardControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::PanelPicture;
using tvtest::Rgb;
using tvtest::SavedRecord;

// Hands a picture painted by the test to the control as if it were a loaded file. The tests
// declare the picture before its bitmap, so the bitmap is destroyed first.
struct TestBitmap : KLFileBitmap {
    explicit TestBitmap(PanelPicture& picture) : KLFileBitmap("")
    {
        m_image.SetImage(picture.image);
    }
};

struct KeyboardCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    // The bitmaps are locals of the tests, so a request to free one must leave them alone.
    void FreeBitmap(KLFileBitmap*) override {}
    void SetVVar(int n, int value) override { vvars.emplace_back(n, value); }
    // The comma operator counts the run first and then returns the macro number that was passed
    // in.
    int ExecuteMacro(int macro, int, int, int, int) override { return ++macroRuns, macro; }
    // A control whose channel setting is 0 follows this channel, which is why the channel rule
    // test expects channel 2 to show and channel 3 not to.
    int GetMIDIChannel() override { return 2; }
    // One V-variable answers with baseOctave, which a test can set to any int; the others go on to
    // the recording base class.
    int GetVVar(int n) override { return n == kBaseOctaveVar ? baseOctave : RecordingCallback::GetVVar(n); }
    static constexpr int kBaseOctaveVar = 77;
    int baseOctave = 0;
    std::vector<std::pair<int, int>> vvars;
    int macroRuns = 0;
};

// The tests make a control bound to keys, drive it with records, clicks, MIDI or Paint, and read
// back what reached the callback: sends for MIDI, vvars and macroRuns for a global macro. The
// lists keep growing, so a test clears sends before it counts again.
class KeyboardControlTest : public tvtest::ControlFixture {
protected:
    // The record tag finds the registry entry, and the unique_ptr takes over the control its
    // factory makes. The control is bound to keys, so it must not outlive the fixture.
    std::unique_ptr<VTKeyboardControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("KYBD"));
        return std::unique_ptr<VTKeyboardControl>(
            static_cast<VTKeyboardControl*>(info->m_factory(keys)));
    }
    // The note-on messages sent, as (note, velocity).
    std::vector<std::pair<int, int>> Notes()
    {
        std::vector<std::pair<int, int>> notes;
        // A note ended by a note-on of velocity 0 is listed too, as a pair ending in 0. A message
        // with status 0x80 would not be.
        for (const auto& bytes : keys.sends)
            if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90)
                notes.emplace_back(bytes[1], bytes[2]);
        return notes;
    }
    KeyboardCallback keys{&file, &basics};
};

TEST_F(KeyboardControlTest, RecordsRoundTripAndOlderRecordsKeepTheDefaults)
{
    auto full = Make();
    std::strcpy(full->m_names[0], "up.png");
    std::strcpy(full->m_names[9], "lower2.png");
    full->m_octaves = 6;
    full->m_midiChannel = 5;
    full->m_vvarNoteRecognition = 12;
    full->m_extraNotes = 5;
    full->m_globalMacro = 3;
    // 8000 and 0x1234 both need more than one byte, so a variable number cut to a byte would show
    // in the round trip.
    full->m_noteVar = 8000;
    full->m_velocityVar = 0x1234;
    const std::vector<unsigned char> bytes = SavedRecord(*full);
    // The two names set above add their 6 and 10 characters to the sum.
    EXPECT_EQ(bytes.size(), full->VTControl::SaveSize() + 8 + 10 + 6 + 10 + 20);
    auto loaded = Make();
    // Load gets a copy, so bytes stays a true reference even if the loader writes to its input.
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(loaded->m_velocityVar, 0x1234u);
    EXPECT_STREQ(loaded->m_names[9], "lower2.png");
    // Saving the loaded control again compares the fields that have no expectation of their own.
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // Older records: cut after the MIDI channel, after the V-variables, before the last group.
    const unsigned head = full->VTControl::SaveSize() + 8 + 6 + 6;
    // keep is the number of bytes left of the record; the other three are the values expected
    // after loading them.
    struct Cut {
        unsigned keep;
        int recognition, extra, macro;
    };
    // The first cut ends before the V-variables, so recognition falls back to 0. The second keeps
    // three bytes more and recognition is 12. The third loses a single byte, yet macro and note
    // variable both stay 0: the last group loads whole or not at all.
    for (const Cut& c : {Cut{head + 6, 0, 0, 0}, Cut{head + 9, 12, 0, 0},
                         Cut{static_cast<unsigned>(bytes.size()) - 1, 12, 5, 0}}) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + c.keep);
        tvtest::SetRecordLength(part);
        auto old = Make();
        old->Load(part.data(), static_cast<unsigned>(part.size()));
        EXPECT_EQ(old->m_midiChannel, 5);
        EXPECT_EQ(old->m_vvarNoteRecognition, c.recognition) << c.keep;
        EXPECT_EQ(old->m_extraNotes, c.extra) << c.keep;
        EXPECT_EQ(old->m_globalMacro, c.macro) << c.keep;
        EXPECT_EQ(old->m_noteVar, 0u) << c.keep;
    }
    std::vector<unsigned char> other = bytes;
    // The tag now reads KXBD. Load must refuse the record and leave the defaults, 4 octaves
    // instead of the saved 6.
    other[1] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_octaves, 4);
    EXPECT_EQ(untouched->m_names[0][0], 0);
    // No value is expected here; the loop passes if no cut makes Load fail. Each part holds
    // exactly the bytes named by its size, and at cut 0 the vector is empty, so its data pointer
    // may be null.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(KeyboardControlTest, ClicksPlayTheKeyUnderThePointer)
{
    auto keyboard = Make();
    struct Click {
        int x, y, note;
    };
    // Without pictures a white key is 12 wide, so four octaves cover x 0 to 335. At y 20 only
    // white keys lie there: 335 / 12 is key 27, the B of the fourth octave, 36 + 36 + 11 = 83. At
    // y 5 the C# reaches over the boundary at 12, so 10 and 14 both give 37. x 336 and y 24 are
    // the first positions outside.
    for (const Click& c : {Click{5, 20, 36}, Click{10, 5, 37}, Click{14, 5, 37}, Click{18, 5, 38},
                           Click{30, 20, 40}, Click{335, 20, 83}, Click{336, 20, -1},
                           Click{5, 24, -1}}) {
        keys.sends.clear();
        CPoint at(c.x, c.y);
        keyboard->LButtonDown(0, at);
        keyboard->LButtonUp(0, at);
        if (c.note < 0) {
            EXPECT_TRUE(Notes().empty()) << c.x << "," << c.y;
            continue;
        }
        // An assertion that stops the test, because the next lines index both entries.
        ASSERT_EQ(Notes().size(), 2u) << c.x << "," << c.y;
        EXPECT_EQ(Notes()[0].first, c.note) << c.x << "," << c.y;
        EXPECT_EQ(Notes()[1], std::make_pair(c.note, 0)) << "the release ends the note";
    }
    // The field is not a plain count of notes: 2 leaves x 340 silent, while 1 makes the same point
    // play.
    keyboard->m_extraNotes = 2;  // adds no clickable width
    keys.sends.clear();
    CPoint past(340, 20);
    keyboard->LButtonDown(0, past);
    EXPECT_TRUE(Notes().empty());
    keyboard->m_extraNotes = 1;  // one white key more
    keyboard->LButtonDown(0, past);
    ASSERT_EQ(Notes().size(), 1u);
    // 340 / 12 is white key 28, the C four octaves above the first one: 36 + 48 = 84.
    EXPECT_EQ(Notes()[0].first, 84);
}

TEST_F(KeyboardControlTest, VelocityFollowsTheHeightAndDragsEndTheOldNoteFirst)
{
    // Seven keys of 14 and one closing edge column make 99. The height of 100 puts y 0 and y 99 on
    // the first and last rows of the key.
    PanelPicture octave(99, 100, Rgb(255, 255, 255));
    TestBitmap up(octave);
    auto keyboard = Make();
    keyboard->m_pictures[0] = &up;  // white keys 14 wide, 100 high
    CPoint top(7, 0);
    keyboard->LButtonDown(0, top);
    CPoint bottom(7, 99);
    keyboard->MouseMove(0, bottom);  // the same key: nothing more
    CPoint next(21, 99);
    keyboard->MouseMove(0, next);
    keyboard->LButtonUp(0, next);
    // Row 0 gives velocity 36 and row 99 gives 126. The move down the C key sends nothing although
    // the height changed, and moving to D sends the end of 36 before the start of 38, so the two
    // notes never overlap.
    const std::vector<std::pair<int, int>> expected = {{36, 36}, {36, 0}, {38, 126}, {38, 0}};
    EXPECT_EQ(Notes(), expected);
    keyboard->m_pictures[0] = nullptr;

    // A velocity set on the control replaces the one taken from the height of the click.
    keyboard->m_velocity = 100;
    keys.sends.clear();
    keyboard->CntrlPlayNote(5, 20);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].second, 100);
    // This ends the note while notes still go out as MIDI. The macro part below then starts with
    // no note held, and its clear of sends drops this message.
    keyboard->CntrlStopNote();

    // A global macro takes the notes instead of MIDI.
    keyboard->m_globalMacro = 9;
    keyboard->m_noteVar = 100;
    keyboard->m_velocityVar = 101;
    keys.sends.clear();
    keyboard->CntrlPlayNote(5, 20);
    keyboard->CntrlStopNote();
    EXPECT_TRUE(keys.sends.empty());
    // One run for the start of the note and one for its end.
    EXPECT_EQ(keys.macroRuns, 2);
    // The note's variable is written before the velocity's. Stopping writes the note again with
    // velocity 0, so the macro can tell which key was released.
    const std::vector<std::pair<int, int>> vvars = {{100, 36}, {101, 100}, {100, 36}, {101, 0}};
    EXPECT_EQ(keys.vvars, vvars);
}

TEST_F(KeyboardControlTest, IncomingNotesShowByTheChannelRule)
{
    auto keyboard = Make();
    // Packs a short message with the status in the lowest byte, then note and velocity: channel 3,
    // note 60, velocity 90 gives 0x5A3C93.
    auto noteOn = [](int channel, int note, int velocity) {
        return static_cast<unsigned>(0x90 | channel | note << 8 | velocity << 16);
    };
    struct Rule {
        int setting, channel;
        bool shown;
    };
    // Settings from 2 up stand for channel setting minus 2, so 5 hears channel 3 and not 4.
    // Setting 1 hears a channel picked at random, 9, and setting 0 takes the channel the callback
    // reports, 2.
    for (const Rule& r : {Rule{5, 3, true}, Rule{5, 4, false}, Rule{1, 9, true},
                          Rule{0, 2, true}, Rule{0, 3, false}}) {
        // Note 60 is used for each rule, so a mark left by the rule before would spoil the ones
        // that expect none.
        keyboard->ClearAll();
        keyboard->m_midiChannel = static_cast<BYTE>(r.setting);
        keyboard->MIDIFlow(noteOn(r.channel, 60, 90), 0);
        EXPECT_EQ(keyboard->m_noteFlags[60] != 0, r.shown) << r.setting << " " << r.channel;
    }
    keyboard->m_midiChannel = 1;
    keyboard->MIDIFlow(noteOn(0, 61, 90), 0);
    EXPECT_EQ(keyboard->m_noteFlags[61], 1);
    keyboard->MIDIFlow(noteOn(0, 61, 0), 0);
    EXPECT_EQ(keyboard->m_noteFlags[61], 0) << "velocity 0 is a note-off";
    keyboard->MIDIFlow(noteOn(0, 62, 90), 0);
    // A real note-off, status 0x80 on channel 0, with its velocity byte left at 0.
    keyboard->MIDIFlow(0x80u | 62 << 8, 0);
    EXPECT_EQ(keyboard->m_noteFlags[62], 0);
    // The channel setting still accepts this message, so the block alone keeps note 63 dark.
    keyboard->m_blockMidiInput = 1;
    keyboard->MIDIFlow(noteOn(0, 63, 90), 0);
    EXPECT_EQ(keyboard->m_noteFlags[63], 0);
}

TEST_F(KeyboardControlTest, ABaseOctaveFromAVariableAtTheEndsOfIntPlaysAndShowsNoKeyDown)
{
    // A macro may leave any int in the base octave's V-variable: no note then lies on the keys,
    // drawn with marks or with pictures (up and down, the extra key's edge).
    PanelPicture upPicture(99, 30, Rgb(255, 255, 255));
    PanelPicture downPicture(99, 30, Rgb(200, 0, 0));
    TestBitmap up(upPicture), down(downPicture);
    auto keyboard = Make();
    keyboard->m_vvarBaseOctave = KeyboardCallback::kBaseOctaveVar;
    keyboard->m_extraNotes = 1;
    // With the 99-wide pictures the four default octaves take 4 x 98 and the extra key 14, 406 in
    // all, so the whole keyboard fits in 420.
    keyboard->m_width = 420;
    keyboard->m_height = 30;
    for (bool pictures : {false, true}) {
        keyboard->m_pictures[0] = pictures ? &up : nullptr;
        keyboard->m_pictures[1] = pictures ? &down : nullptr;
        keyboard->m_pictures[7] = pictures ? &down : nullptr;
        // The last two bases are the first whose product with 12 leaves the int range: 178956971 x
        // 12 is 2147483652, five more than INT_MAX.
        for (int base : {INT_MAX, INT_MIN, INT_MAX / 12 + 1, INT_MIN / 12 - 1}) {
            keys.baseOctave = base;
            // The pass before left 127 notes marked, and the reference picture must be painted
            // with none.
            keyboard->ClearAll();
            PanelPicture none(420, 30, Rgb(112, 112, 112));
            keyboard->Paint(none.dc);
            // Every note but 127: the extra key's edge shows that one for keys reaching past it.
            for (int note = 0; note < 127; ++note)
                keyboard->m_noteFlags[note] = 1;
            PanelPicture all(420, 30, Rgb(112, 112, 112));
            keyboard->Paint(all.dc);
            // Counting the differing pixels gives one message for each base instead of one for
            // each pixel.
            int differing = 0;
            for (int y = 0; y < all.height; ++y)
                for (int x = 0; x < all.width; ++x)
                    differing += all.At(x, y) != none.At(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << base << (pictures ? " with pictures" : "");
            keys.sends.clear();
            CPoint at(5, 20);
            keyboard->LButtonDown(0, at);
            keyboard->LButtonUp(0, at);
            ASSERT_EQ(Notes().size(), 2u) << base;
            // The click still sends a start and an end. Whatever the base, the note number must
            // stay within a MIDI data byte.
            EXPECT_LE(Notes()[0].first, 127) << base;
        }
    }
    for (auto& picture : keyboard->m_pictures)
        picture = nullptr;
}

TEST_F(KeyboardControlTest, PressedKeysShowTheirStripOfTheDownPicture)
{
    // One octave of seven 14-wide white keys with their edges and black keys drawn, as an
    // instrument's pictures have them; the down picture is red, a pressed black key blue.
    PanelPicture upPicture(99, 40, Rgb(255, 255, 255));
    PanelPicture downPicture(99, 40, Rgb(200, 0, 0));
    PanelPicture blackPicture(8, 24, Rgb(0, 0, 200));
    for (PanelPicture* octave : {&upPicture, &downPicture}) {
        CBrush edge(Rgb(0, 0, 0));
        // Eight lines from x 0 to x 98; the last one is the closing edge in column 98.
        for (int x = 0; x <= 98; x += 14) {
            const CRect line(x, 0, x + 1, 40);
            octave->dc.FillRect(&line, &edge);
        }
        // Boundary 3 lies between E and F, which have no black key between them. Boundary 1 gives
        // x 10 to 18, as wide as the 8-pixel black picture.
        for (int boundary : {1, 2, 4, 5, 6}) {
            const CRect key(boundary * 14 - 4, 0, boundary * 14 + 4, 24);
            octave->dc.FillRect(&key, &edge);
        }
    }
    TestBitmap up(upPicture), down(downPicture), black(blackPicture);
    auto keyboard = Make();
    keyboard->m_octaves = 2;
    // Neighbouring octaves share an edge column, so two of them take 2 x 98 + 1.
    keyboard->m_width = 197;
    keyboard->m_height = 40;
    keyboard->m_pictures[0] = &up;
    keyboard->m_pictures[1] = &down;
    keyboard->m_pictures[2] = &black;
    keyboard->m_noteFlags[38] = 1;  // D of the first octave
    keyboard->m_noteFlags[49] = 1;  // C# of the second
    PanelPicture panel(197, 40, Rgb(112, 112, 112));
    keyboard->Paint(panel.dc);
    panel.Save("keyboard-control-strips.png");
    // D covers x 14 to 28, and y 35 is below the black keys, which end at 24.
    EXPECT_EQ(panel.At(20, 35), Rgb(200, 0, 0)) << "the D key";
    EXPECT_EQ(panel.At(6, 35), Rgb(255, 255, 255)) << "the C key is up";
    // 98 starts the second octave and 14 is its C-D boundary, so the black picture covers x 108 to
    // 116 there.
    EXPECT_EQ(panel.At(98 + 14, 10), Rgb(0, 0, 200)) << "C# centred on the boundary";
    for (auto& picture : keyboard->m_pictures)
        picture = nullptr;

    // Without pictures, small blue marks.
    PanelPicture plain(200, 30, Rgb(255, 255, 255));
    keyboard->Paint(plain.dc);
    // Without pictures the keys are 12 wide again, so 12 is the left edge of D.
    EXPECT_EQ(plain.At(12 + 4 + 3, 18), Rgb(0, 0, 255)) << "the D mark";
}

}  // namespace

TEST_F(KeyboardControlTest, TheDemoKeyboardDrawsItsKeysFromTheShippedPictures)
{
    // The demo program's keyboard: three octaves from C4 over its own three pictures.
    const std::string folder = std::string(TV_RESOURCE_SOURCE_DIR) + "/Instruments/Demo Synth/";
    KLFileBitmap up((folder + "Keys Up.png").c_str()), down((folder + "Keys Down.png").c_str()),
        black((folder + "Black Down.png").c_str());
    // The sizes below are worked out from these widths, so the test stops here if a picture has
    // none.
    ASSERT_GT(up.GetWidth(), 0);
    ASSERT_GT(down.GetWidth(), 0);
    ASSERT_GT(black.GetWidth(), 0);
    auto keyboard = Make();
    keyboard->m_octaves = 3;
    keyboard->m_baseOctave = 4;
    keyboard->m_width = 3 * (up.GetWidth() - 1) + 1;
    keyboard->m_height = up.GetHeight();
    keyboard->m_pictures[0] = &up;
    keyboard->m_pictures[1] = &down;
    keyboard->m_pictures[2] = &black;
    // Base octave 4 starts at note 48, so D4 is 48 + 2 and C#5 is 48 + 12 + 1.
    keyboard->m_noteFlags[50] = 1;  // D4
    keyboard->m_noteFlags[61] = 1;  // C#5
    const COLORREF grey = Rgb(112, 112, 112);
    PanelPicture panel(keyboard->m_width, keyboard->m_height, grey);
    keyboard->Paint(panel.dc);
    panel.Save("keyboard-control.png");
    for (auto& picture : keyboard->m_pictures)
        picture = nullptr;
    EXPECT_EQ(panel.Count(grey, 0, 0, panel.width, panel.height), 0) << "the keys fill the control";
    // Below the black keys: 21 white keys, each a light face between dark edges.
    const int y = panel.height - 4;
    // Adds the three colour bytes and asks for an average above 128.
    auto light = [&](int x) {
        const COLORREF c = panel.At(x, y);
        return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) > 3 * 128;
    };
    // A face is counted where a dark pixel is followed by a light one. One starting in column 0
    // has no pixel before it and is added separately.
    int faces = 0;
    for (int x = 1; x < panel.width; ++x)
        faces += light(x) && !light(x - 1) ? 1 : 0;
    EXPECT_EQ(faces + (light(0) ? 1 : 0), 21);
    // The pressed keys show the down pictures: not the up picture's pixels at their places.
    PanelPicture rest(keyboard->m_width, keyboard->m_height, grey);
    // No key is down in this painting, so the up picture is enough.
    keyboard->m_pictures[0] = &up;
    keyboard->m_noteFlags[50] = keyboard->m_noteFlags[61] = 0;
    keyboard->Paint(rest.dc);
    keyboard->m_pictures[0] = nullptr;
    // The octave without the edge column it shares. For a picture 99 wide it is 98, which puts d
    // at 14 + 7 = 21 and cSharp at 98 + 14 = 112.
    const int w8 = up.GetWidth() - 1;
    const int d = w8 / 7 + w8 / 14;  // the middle of D's face
    const int cSharp = w8 + w8 / 7;  // the second octave's C#, centred on the C-D boundary
    EXPECT_NE(panel.At(d, y), rest.At(d, y)) << "D4 is down";
    EXPECT_NE(panel.At(cSharp, 8), rest.At(cSharp, 8)) << "C#5 is down";
}
