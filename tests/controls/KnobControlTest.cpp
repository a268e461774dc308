// The knob's "KNOB" record, its circular and linear editing, typed values and its three ways of
// painting, probed on an off-screen picture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTKnobControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using Picture = tvtest::PanelPicture;
using tvtest::Rgb;

// Save gets a buffer of exactly SaveSize() bytes, so the two methods have to agree on the layout.
std::vector<unsigned char> Saved(VTControl& c)
{
    std::vector<unsigned char> bytes(c.SaveSize());
    c.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Writes the record's length into bytes 4 to 7, highest byte first, leaving out the 8 bytes of tag
// and length. A record of 300 bytes stores 292, the bytes 0, 0, 1, 0x24. The record must hold at
// least those 8 bytes.
void SetLength(std::vector<unsigned char>& bytes)
{
    const unsigned length = static_cast<unsigned>(bytes.size()) - 8;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
}

// A picture the test paints, handed to the knob as a loaded file.
using TestBitmap = tvtest::PictureBitmap;

// Skin pictures and the shared knob pictures the test chooses; picture loads are recorded.
struct PictureCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    KLFileBitmap* SkinBitmaps(int group, int element) override
    {
        return group == 12 && element == 1 ? skinKnob : nullptr;
    }
    KLFileBitmap* KnobBitmap() override { return shared; }
    // Returning null leaves the knob without a picture, so just the names that reach this call are
    // tested.
    KLFileBitmap* LoadBitmap(const char* name) override
    {
        loads.push_back(name);
        return nullptr;
    }
    void FreeBitmap(KLFileBitmap*) override {}
    int GetFrameWidth(VTControl*) override { return 0; }
    // Together with shared this picks the way of painting: a strip here alone gives frames, a
    // picture in both gives the pointer over it, and null in both gives the drawn knob.
    KLFileBitmap* skinKnob = nullptr;
    KLFileBitmap* shared = nullptr;
    std::vector<std::string> loads;
};

// Copies a picture into the panel at (x, y).
void Place(Picture& panel, Picture& one, int x, int y)
{
    CDC source;
    source.CreateCompatibleDC(nullptr);
    source.SelectObject(&one.bitmap);
    panel.dc.BitBlt(x, y, one.width, one.height, &source, 0, 0, 0);
}

// Knobs are 40 x 40 with their centre at (20, 20), and the points probed in the tests count on
// that.
class KnobControlTest : public tvtest::ControlFixture {
protected:
    // Tests start with circular editing; the one for clicks and drags switches the preference on
    // its way.
    void SetUp() override { basics.MainKnobEdit(1); }
    // A test that needs to supply pictures passes its own callback, which has to outlive the knob;
    // the others use the fixture's.
    std::unique_ptr<VTKnobControl> Make(VTCallback* cb = nullptr)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("KNOB"));
        EXPECT_NE(info, nullptr);
        auto* knob = static_cast<VTKnobControl*>(info->m_factory(cb ? *cb : *callback));
        knob->m_width = 40;
        knob->m_height = 40;
        return std::unique_ptr<VTKnobControl>(knob);
    }
    // Values live in the callback, keyed by the knob's common block, not in the knob.
    int& Value(VTKnobControl& k) { return callback->values[k.m_pCommon]; }
};

TEST_F(KnobControlTest, TheRegistryMakesAKnobWithItsDefaults)
{
    ControlInfo* info = GetInfo_Knob();
    EXPECT_EQ(info->m_typeId, 7);
    EXPECT_STREQ(info->m_name, "Knob");
    EXPECT_EQ(info->m_version, 4);
    auto knob = Make();
    EXPECT_EQ(knob->m_type, 7);
    EXPECT_EQ(knob->m_transparentColor, 0xC0C0C0u);
    EXPECT_EQ(knob->m_fontSelect, 1);
    EXPECT_EQ(knob->GetCommon(3), knob->m_pCommon);
    EXPECT_EQ(knob->SaveSize(),
              kControlChunkFixedSize + kCommonFixedSize + 22 + 4) << "style 0 keeps its offset";
}

TEST_F(KnobControlTest, RecordsSurviveSaveAndLoadByteForByte)
{
    struct Case {
        const char* name;
        int popupStyle, transparency;
        const char* knobName;
        unsigned extra;  // bytes beyond the 22 and the name
        bool keepsIdAndOffset;
    };
    // Styles 2 to 4 store an id and an offset, 8 bytes; style 0 stores the offset alone, 4 bytes;
    // styles 1 and 5 store neither. A transparency style other than 0 adds 4 bytes for its colour,
    // so the control link case has 8 + 4.
    const Case cases[] = {
        {"value style", 0, 0, "", 4, false},
        {"percentage", 1, 0, "", 0, false},
        {"control link", 2, 1, "k.png", 8 + 4, true},
        {".ini file", 3, 2, "", 8 + 4, true},
        {"use RMB", 4, 0, "VT11\\knob.png", 8, true},
        {"no response", 5, 0, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto knob = Make();
        knob->m_popupStyle = static_cast<BYTE>(c.popupStyle);
        knob->m_transparencyStyle = static_cast<BYTE>(c.transparency);
        knob->m_transparentColor = 0x123456;
        std::strcpy(knob->m_customKnob, c.knobName);
        // Id and offset are set for each style, so the expectations after loading show which
        // styles drop them.
        knob->m_popupId = 17;
        // A negative offset also proves that the sign survives the four bytes.
        knob->m_popupOffset = -3;
        knob->m_minDegree = -30;
        knob->m_maxDegree = 200;
        knob->m_embedNumber = 1;
        knob->m_fontSelect = 4;
        knob->m_displayPattern = 3;
        knob->m_capColor = 9;
        knob->m_pCommon->m_max = 999;
        const std::vector<unsigned char> bytes = Saved(*knob);
        EXPECT_EQ(bytes.size(), kControlChunkFixedSize + kCommonFixedSize + 22 +
                                    std::strlen(c.knobName) + c.extra);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(Saved(*loaded), bytes);
        EXPECT_EQ(loaded->m_popupId, c.keepsIdAndOffset ? 17u : 0u);
        EXPECT_EQ(loaded->m_popupOffset, c.keepsIdAndOffset || c.popupStyle == 0 ? -3 : 0);
        EXPECT_EQ(loaded->m_maxDegree, 200);
        EXPECT_EQ(loaded->m_pCommon->m_max, 999);
    }
}

TEST_F(KnobControlTest, TheValueStylesOffsetIsLittleEndian)
{
    auto knob = Make();
    // The value 1 makes the byte order visible: lowest byte first is 1, 0, 0, 0. The record's
    // length field has the opposite order.
    knob->m_popupOffset = 1;
    const std::vector<unsigned char> bytes = Saved(*knob);
    // The tail: offset, two degrees, embed number, font select.
    const unsigned char tail[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Measured from the end, so the parts before the tail may change in size without touching this
    // test.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 10, tail, 10), 0);
}

TEST_F(KnobControlTest, OlderRecordsLoadWithDefaultsAndNoLoadLeavesTheRecord)
{
    auto full = Make();
    full->m_popupStyle = 4;
    full->m_popupId = 5;
    full->m_minDegree = 10;
    full->m_maxDegree = 20;
    full->m_embedNumber = 1;
    full->m_fontSelect = 6;
    std::strcpy(full->m_customKnob, "abc");
    const std::vector<unsigned char> bytes = Saved(*full);
    struct Cut {
        const char* name;
        unsigned dropped;  // bytes cut from the end
        int popupStyle, minDegree, embed, font;
    };
    // After the name come 1 byte of popup style, 8 of id and offset, 4 of degrees and 2 of embed
    // number and font. Dropping 15 leaves nothing of these and dropping 6 ends before the degrees.
    // Dropping 2 leaves exactly the four bytes the degrees need, so a check that asked for more
    // than four would fail here.
    const Cut cuts[] = {
        {"ends after the name", 1 + 8 + 4 + 2, 0, 0, 0, 1},
        {"ends after the popup group", 4 + 2, 4, 0, 0, 1},
        {"exactly the degrees left", 2, 4, 10, 0, 1},
        {"whole", 0, 4, 10, 1, 6},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> part(bytes.begin(), bytes.end() - c.dropped);
        // With the length corrected, the part is a complete older record and not a damaged new
        // one.
        SetLength(part);
        auto knob = Make();
        knob->Load(part.data(), static_cast<unsigned>(part.size()));
        EXPECT_STREQ(knob->m_customKnob, "abc");
        EXPECT_EQ(knob->m_popupStyle, c.popupStyle);
        EXPECT_EQ(knob->m_minDegree, c.minDegree);
        EXPECT_EQ(knob->m_embedNumber, c.embed);
        EXPECT_EQ(knob->m_fontSelect, c.font);
    }
    std::vector<unsigned char> other = bytes;
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_customKnob, "");
    EXPECT_EQ(untouched->m_fontSelect, 1);
    // Every cut and an inflated length stay inside the bytes given.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
    std::vector<unsigned char> inflated = bytes;
    // Counted back over font and embed, degrees, popup group, style and the three letters of the
    // name. The length byte then claims 255 characters where 18 bytes follow.
    inflated[bytes.size() - 1 - 2 - 4 - 8 - 1 - 3] = 0xFF;  // the name's length byte
    Make()->Load(inflated.data(), static_cast<unsigned>(inflated.size()));
}

TEST_F(KnobControlTest, CircularEditingFollowsTheAngleAroundTheCentre)
{
    auto knob = Make();
    struct Point {
        int x, y, value;
    };
    // The scale starts at the lower left, climbs over the top at 63 and ends at the lower right.
    // Below the knob lies a gap where a point takes the nearer end: x 20 gives 0 and x 21 gives
    // 127. The centre has no angle and gives the same 22 as the left side.
    for (const Point& p : {Point{20, 0, 63}, Point{30, 30, 127}, Point{10, 30, 1},
                           Point{20, 39, 0}, Point{21, 39, 127}, Point{39, 20, 105},
                           Point{0, 20, 22}, Point{20, 20, 22}})
        EXPECT_EQ(knob->Circular(p.x, p.y), p.value) << p.x << ", " << p.y;
    // Equal ends leave no arc to divide by, so the knob falls back to its usual one.
    knob->m_minDegree = knob->m_maxDegree = 90;
    EXPECT_EQ(knob->Circular(30, 30), 127) << "equal ends: the default range";
    // With the ends swapped a point gives 127 less its former value: 127 becomes 0 and 1 becomes
    // 126.
    std::swap(knob->m_pCommon->m_min, knob->m_pCommon->m_max);
    EXPECT_EQ(knob->Circular(30, 30), 0) << "reversed";
    EXPECT_EQ(knob->Circular(10, 30), 126) << "reversed";
    knob->m_pCommon->m_min = knob->m_pCommon->m_max = 9;
    for (const Point& p : {Point{30, 30, 0}, Point{0, 0, 0}, Point{20, 39, 0}})
        EXPECT_EQ(knob->Circular(p.x, p.y), 9) << "range 1: always low";
}

TEST_F(KnobControlTest, ClicksDragsAndTypingStoreAndTransmit)
{
    auto knob = Make();
    // This point gave 127 in the test of the angles and (10, 30) gave 1, so the two are far apart
    // in value.
    CPoint press(30, 30);
    knob->LButtonDown(0, press);
    EXPECT_EQ(Value(*knob), 127);
    EXPECT_EQ(callback->transmits.size(), 1u) << "the new value, once";
    knob->LButtonUp(0, press);
    callback->transmits.clear();
    // The value is already 127, so nothing changes, but the click must still send it.
    knob->LButtonDown(0, press);
    EXPECT_EQ(callback->transmits.size(), 1u) << "a click sends the value it left, once";
    CPoint drag(10, 30);
    // 0x01 is the Windows flag for a held left button.
    knob->MouseMove(0x01, drag);
    EXPECT_EQ(Value(*knob), 1);
    knob->LButtonUp(0, drag);

    basics.MainKnobEdit(2);
    // The knob stands at 1 from the drag, so reaching 127 shows that this move edited it.
    knob->MouseMove(0x01, press);
    EXPECT_EQ(Value(*knob), 127) << "a preference other than 0 edits circularly";

    basics.MainKnobEdit(0);
    basics.MainMouseEdit(1);
    callback->transmits.clear();
    // A circular click here would have stored 1 and sent it.
    knob->LButtonDown(0, drag);
    EXPECT_TRUE(callback->transmits.empty()) << "linear: a click only selects";
    knob->NewKnob(5, -10);
    EXPECT_EQ(Value(*knob), 127) << "the top edge, clamped";
    knob->NewKnob(5, 30);
    // In whole numbers 30 * 127 / 40 is 95, and 127 less 95 is 32. Height counts down from the top
    // edge.
    EXPECT_EQ(Value(*knob), 32) << "127 - 30 * 127 / 40";

    // Typed text is the shown number, the value plus the offset. Storing takes the offset off
    // again: 64 - (-1) = 65.
    knob->m_popupOffset = -1;
    knob->SetText("64");
    EXPECT_EQ(Value(*knob), 65);
    EXPECT_TRUE(knob->canNumberEdit());
}

TEST_F(KnobControlTest, FilmStripFramesFollowTheValue)
{
    struct Case {
        int v, n, frames, index;
    };
    // The first frame is kept for the lowest value: 1 of 127 already shows frame 1, with 16 frames
    // and with 2. The highest value gives the last frame, 15 and not 16, and a negative value is
    // held at frame 0.
    for (const Case& c : {Case{0, 127, 16, 0}, Case{1, 127, 16, 1}, Case{64, 127, 16, 8},
                          Case{126, 127, 16, 15}, Case{127, 127, 16, 15}, Case{0, 127, 2, 0},
                          Case{1, 127, 2, 1}, Case{-5, 127, 16, 0}})
        EXPECT_EQ(VTKnobControl::FrameIndex(c.v, c.n, c.frames), c.index)
            << c.v << " of " << c.n << " over " << c.frames;
}

// Four 10 x 10 frames, each one flat colour.
const COLORREF kFrames[4] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200), Rgb(200, 200, 0)};

// One knob is taken through the three ways of painting in turn, so each part sets the size, range
// and pictures it needs again.
TEST_F(KnobControlTest, PaintingProbes)
{
    PictureCallback pictures(&file, &basics);
    Picture strip(40, 10, 0);
    for (int f = 0; f < 4; ++f) {
        CBrush brush(kFrames[f]);
        const CRect frame(f * 10, 0, f * 10 + 10, 10);
        strip.dc.FillRect(&frame, &brush);
    }
    TestBitmap stripBitmap(strip);
    Picture disc(32, 32, Rgb(40, 40, 40));
    TestBitmap discBitmap(disc);
    // Collects one picture of each way for the saved file; no expectation reads it.
    Picture panel(3 * 48, 48, Rgb(0x70, 0x70, 0x70));
    auto knob = Make(&pictures);
    // The range 0 to 3 gives each of the four frames one value.
    knob->m_pCommon->m_max = 3;

    // The film strip: the frame of the value fills the knob.
    pictures.skinKnob = &stripBitmap;
    for (int v = 0; v < 4; ++v) {
        pictures.values[knob->m_pCommon] = v;
        Picture one(40, 40, 0);
        knob->Paint(one.dc);
        // The 10 x 10 frame is stretched over 40 x 40, so the centre shows its colour.
        EXPECT_EQ(one.At(20, 20), kFrames[v]) << "value " << v;
        if (v == 2)
            Place(panel, one, 4, 4);
    }

    // The skin knob with the shared pictures loaded: a white pointer from the centre, at the
    // top for the middle value of 0..2, down-left for the lowest.
    pictures.skinKnob = &discBitmap;
    pictures.shared = &discBitmap;
    // The knob gets the size of the disc, with its centre at (16, 16).
    knob->m_width = knob->m_height = 32;
    knob->m_pCommon->m_max = 2;
    pictures.values[knob->m_pCommon] = 1;
    Picture pointer(32, 32, 0);
    knob->Paint(pointer.dc);
    // Value 1 is the exact middle of 0 to 2, so the pointer stands upright and covers the point
    // above the centre but not the one below.
    EXPECT_EQ(pointer.At(16, 8), Rgb(255, 255, 255)) << "pointer up";
    EXPECT_EQ(pointer.At(16, 24), Rgb(40, 40, 40)) << "nothing below";
    Place(panel, pointer, 52, 8);
    pictures.values[knob->m_pCommon] = 0;
    Picture low(32, 32, 0);
    knob->Paint(low.dc);
    EXPECT_EQ(low.At(10, 21), Rgb(255, 255, 255)) << "pointer down-left";
    EXPECT_EQ(low.At(16, 8), Rgb(40, 40, 40));

    // Without the shared pictures: the drawn knob in A Pen (pattern 1) with its pointer.
    pictures.shared = nullptr;
    pictures.skinKnob = nullptr;
    knob->m_width = knob->m_height = 40;
    knob->m_displayPattern = 1;
    knob->m_capColor = 14;  // white
    knob->m_pCommon->m_max = 127;
    // 64 is half a step past the middle of 0 to 127, close enough to the top for the probe at (20,
    // 10).
    pictures.values[knob->m_pCommon] = 64;
    Picture drawn(40, 40, Rgb(0, 0, 0));
    knob->Paint(drawn.dc);
    EXPECT_EQ(drawn.At(20, 10), Rgb(255, 255, 255)) << "the pointer to the top";
    EXPECT_EQ(drawn.At(10, 25), Rgb(0xFF, 0xC8, 0x40)) << "edited: C Pen fill (stock colour 2)";
    EXPECT_EQ(drawn.At(1, 1), Rgb(0, 0, 0)) << "corners stay";
    Place(panel, drawn, 100, 4);
    panel.Save("knob-ways.png");
}

TEST_F(KnobControlTest, PictureNamesLoadOnlyInsideTheirFolders)
{
    PictureCallback pictures(&file, &basics);
    auto knob = Make(&pictures);
    // A bare file name and one in a subfolder may load. Steps to a parent folder, rooted paths and
    // drive letters must not, even behind an allowed folder name.
    for (const char* name : {"VT11\\knob.png", "knob.png", "../knob.png", "VT11\\..\\..\\x.png",
                             "/etc/x.png", "\\x.png", "C:\\x.png", ""}) {
        std::strcpy(knob->m_customKnob, name);
        knob->MainThreadDiskLoadInit();
    }
    // Comparing the whole list shows that the refused names never reached the callback and that
    // the others arrived unchanged.
    EXPECT_EQ(pictures.loads, (std::vector<std::string>{"VT11\\knob.png", "knob.png"}));
}

TEST_F(KnobControlTest, CopyAndThePropertyClipboardCarryTheKnobsOwnFields)
{
    auto source = Make();
    source->m_popupStyle = 3;
    source->m_popupId = 44;
    source->m_capColor = 5;
    source->m_minDegree = 33;
    source->m_pCommon->m_max = 500;
    auto copy = Make();
    copy->Copy(*source, true, false);
    EXPECT_EQ(copy->m_popupId, 44u);
    EXPECT_EQ(copy->m_capColor, 5);
    EXPECT_EQ(copy->m_minDegree, 0) << "degrees are not copied";
    EXPECT_EQ(copy->m_pCommon->m_max, 500);

    auto pasted = Make();
    // Pastes before the source has copied its properties; this must not disturb the paste that
    // follows.
    pasted->PasteProperties();
    source->CopyProperties();
    pasted->PasteProperties();
    EXPECT_EQ(pasted->m_popupStyle, 3);
    // Copy took the source's range of 500 along, but a paste leaves the target its own common
    // block.
    EXPECT_EQ(pasted->m_pCommon->m_max, 127) << "the binding stays";
}

}  // namespace
