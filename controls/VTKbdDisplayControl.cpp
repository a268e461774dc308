// VTKbdDisplayControl: the "KBDD" record, points to notes, the octave pictures with the keys
// that are down, and the designer's rows.
#include "controls/VTKbdDisplayControl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/KeyboardTables.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

const char kKbdDisplayTag[4] = {'K', 'B', 'D', 'D'};
// The white key, 0 for C to 6 for B, at or just below each semitone of the octave. F sharp,
// semitone 6, gives 3, which is F.
constexpr int kPixelOffsetMap[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// One bit for each semitone that is a black key: bits 1, 3, 6, 8 and 10, for C, D, F, G and A
// sharp.
constexpr unsigned kBlackMask = 0x54A;
// These index m_pPictures, m_names and kPictureRows alike. The names are also saved in this order,
// so renumbering would mix up the pictures of stored records.
enum { kUpAll = 0, kUpWhiteDown = 1, kUpBlackDown = 2, kLowAll = 3, kLowWhiteDown = 4,
       kLowBlackDown = 5 };

struct PictureRow {
    const char* label;
    const char* help;
};
constexpr PictureRow kPictureRows[kKbdPictures] = {
    {"U - All Keys Up", "The upper Keyboard bitmap with all keys up"},
    {"U - White Keys Down", "The upper Keyboard bitmap with all keys down"},
    {"U - Black Key Down", "Upper - A single black key in down position"},
    {"L - All Keys Up", "The lower Keyboard bitmap with all keys up"},
    {"L - White Keys Down", "The lower Keyboard bitmap with all keys down"},
    {"L - Black Key Down", "Lower - A single black key in down position"},
};

// More octaves than MIDI notes and the display offset reach.
constexpr int kFarOctaves = 32;
// Wide enough for a range's ends and offsets anywhere in int.
int Mod12(long long note) { return static_cast<int>((note % 12 + 12) % 12); }
// Octaves counted downwards for negative notes as well.
int Octave(long long note) { return static_cast<int>((note - Mod12(note)) / 12); }
bool IsBlack(int note) { return (kBlackMask >> Mod12(note) & 1) != 0; }

// The first of the pictures that exists.
KLFileBitmap* FirstOf(KLFileBitmap* const* pictures, std::initializer_list<int> order)
{
    for (int i : order)
        if (pictures[i])
            return pictures[i];
    return nullptr;
}

constexpr auto OnKbdDisplayEdit = RedrawOnEdit;

// An edit callback receives only the row, not which picture it belongs to, so each picture gets
// its own instance with the index built in.
template <int N>
void OnBitmapEdit(ParmEdit& row)
{
    static_cast<VTKbdDisplayControl*>(row.m_pControl)->ReloadPicture(N);
}
constexpr void (*kOnBitmapEdit[kKbdPictures])(ParmEdit&) = {
    OnBitmapEdit<0>, OnBitmapEdit<1>, OnBitmapEdit<2>,
    OnBitmapEdit<3>, OnBitmapEdit<4>, OnBitmapEdit<5>};

}  // namespace

VTControl* CreateKbdDisplayControl(VTCallback& callback)
{
    return new VTKbdDisplayControl(callback);
}

VTKbdDisplayControl::VTKbdDisplayControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 22;
    m_width = 560;
    m_height = 100;
    m_pCommon = callback.CreateCommon(this);
}

VTKbdDisplayControl::~VTKbdDisplayControl()
{
    for (KLFileBitmap*& picture : m_pPictures)
        ReleasePicture(*m_pCallback, picture);
    delete m_pCommon;
}

void VTKbdDisplayControl::MainThreadDiskLoadInit()
{
    for (int i = 0; i < kKbdPictures; ++i)
        LoadPicture(*m_pCallback, m_pPictures[i], m_names[i]);
}

// The :: below reaches the shared helper; without it the member's own name would hide that
// function.
void VTKbdDisplayControl::ReloadPicture(int index)
{
    ::ReloadPicture(*m_pCallback, m_pPictures[index], m_names[index]);
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTKbdDisplayControl::SaveSize()
{
    // The 10 bytes are this class's fixed fields: four single bytes, the two-byte variable number
    // and four more single bytes. Keep this in step with Save.
    return QuickSaveSize(m_pCommon, record::TextsSize(m_names) + 10);
}

// The variable number is the only field in this record wider than a byte, so nothing else needs
// its bytes swapped.
void VTKbdDisplayControl::FlipThis() { FlipWord(m_vvar); }

void VTKbdDisplayControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kKbdDisplayTag);
    record::Writer t(buffer + at, total - at);
    for (const char* name : m_names)
        t.Text(name);
    t.Byte(static_cast<BYTE>(m_noteOffset));
    t.Byte(m_reportDrag);
    t.Byte(m_reportLeftUp);
    t.Byte(m_lowerOctaves);
    t.Word(m_vvar);
    for (BYTE b : {m_cleanLeftEdge, m_cleanRightEdge, m_reportRightDown, m_reportRightUp})
        t.Byte(b);
}

void VTKbdDisplayControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kKbdDisplayTag, r))
        return;
    // A missing name ends only this loop. The reads below still run, each handing in the field's
    // present value as its fallback.
    for (char* name : m_names) {
        if (!r.Text(name))
            break;
    }
    // The cast through signed char brings negative offsets back: -1 is saved as 255 and becomes -1
    // again here.
    m_noteOffset = static_cast<signed char>(r.Byte(static_cast<BYTE>(m_noteOffset)));
    m_reportDrag = static_cast<BYTE>(r.Byte(m_reportDrag));
    m_reportLeftUp = static_cast<BYTE>(r.Byte(m_reportLeftUp));
    m_lowerOctaves = static_cast<BYTE>(r.Byte(m_lowerOctaves));
    m_vvar = static_cast<WORD>(r.Word(m_vvar));
    m_cleanLeftEdge = static_cast<BYTE>(r.Byte(m_cleanLeftEdge));
    m_cleanRightEdge = static_cast<BYTE>(r.Byte(m_cleanRightEdge));
    // Older records end after the clean right edge.
    m_reportRightDown = static_cast<BYTE>(r.Byte(m_reportRightDown));
    m_reportRightUp = static_cast<BYTE>(r.Byte(m_reportRightUp));
}

// ---- Geometry and notes -----------------------------------------------------------------------

int VTKbdDisplayControl::OctaveStep()
{
    // Neighbouring octave pictures overlap by one pixel column, so an octave is one less than the
    // picture's width. A width of 141 gives a step of 140 and white keys 20 pixels wide.
    KLFileBitmap* octave = Picture(kUpAll);
    // A picture narrower than seven 1-pixel keys has no keys to place.
    const int step = octave ? octave->GetWidth() - 1 : kPlainOctave;
    // A step below 7 would make the key width step / 7 zero, and CntrlPlayNote divides by it.
    return step >= 7 ? step : kPlainOctave;
}

int VTKbdDisplayControl::KeyHeight()
{
    KLFileBitmap* octave = Picture(kUpAll);
    return octave && octave->GetHeight() > 0 ? octave->GetHeight() : kPlainKeyHeight;
}

// The result counts white keys, not pixels; callers multiply it by the key width. With a lowest
// note of 53, an F, and no note offset it is 3, so at 20 pixels a key the drawing moves 60 pixels
// left and F starts at the left edge.
int VTKbdDisplayControl::CalcPixelOffset()
{
    const int low = m_pCommon ? m_pCommon->m_min : 0;
    return kPixelOffsetMap[Mod12(static_cast<long long>(low) + m_noteOffset)];
}

// Turns a point into a note and reports it with a code: 0 left press, 1 drag, 2 left release, 3
// right press, 4 right release. With 20-pixel keys, a step of 140 and no shift, x = 165 is in
// octave 1, and 165 / 20 = 8 leaves white key 1, a D.
void VTKbdDisplayControl::CntrlPlayNote(int x, int y, int code)
{
    const int height = KeyHeight();
    if (!m_pCommon || x < 0 || y < 0 || y >= height)
        return;
    const int step = OctaveStep();
    const int key = step / 7;
    const int X = x + CalcPixelOffset() * key;
    const int octave = X / step;
    const int w = (X / key) % 7;
    int adjustment = 0;
    // Black keys are looked for only in the upper six tenths. On a 20-pixel D there, r = 12 gives
    // D sharp, r = 3 gives C sharp and r = 6 stays D. Farther down a point is always the white
    // key.
    if (y < height * 6 / 10) {
        // Pixels, whatever the key width.
        const int r = X % key;
        // C, D, F, G and A have a sharp above; D, E, G, A and B a flat below.
        if (r > 8 && w != 2 && w != 6)
            adjustment = 1;
        else if (r <= 4 && w != 0 && w != 3)
            adjustment = -1;
    }
    // Octaves count from the one holding the lowest note, as in PaintNote. The note offset added
    // there for drawing is taken off here, so with an offset of 5 the key drawn at position 65
    // reports note 60.
    const int low = m_pCommon->m_min;
    const int high = m_pCommon->m_max;
    // Only the low byte counts; 64 bits hold the sum for a range's end anywhere in int.
    const int note =
        static_cast<BYTE>(kWhiteMap[w] + adjustment + 12 * (int64_t{Octave(low)} + octave)) - m_noteOffset;
    // Notes outside the binding's range are dropped. A drag reports a key once while the pointer
    // stays on it; presses and releases report even when the note is the last one.
    if (note < low || note > high || (code == 1 && note == m_lastNote))
        return;
    m_lastNote = note;
    // The note goes into the variable first, because the data call itself carries only the code.
    // PaintControl keeps the same order when it asks for a key's state.
    m_pCallback->SetVVar(m_vvar, note);
    m_pCallback->SetData(m_pCommon, code, false);
    // The left button's reports are its gesture's change, which its release sends on.
    if (code <= 2)
        m_changed = 1;
    Invalidate(false);
    TransmitOnChange(m_pCommon);
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTKbdDisplayControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    // With flag 0x10 the press is left to the base class: no note is reported and no drag starts.
    if (flags & 0x10)
        return;
    CntrlPlayNote(point.x, point.y, 0);
    Invalidate(false);
    m_leftDragActive = 1;
    // The first drag step reports the pressed key again.
    m_lastNote = -1;
}

void VTKbdDisplayControl::MouseMove(int, CPoint& point)
{
    // Moves count only after a left press on this control; the right button has no drag reports.
    if (m_leftDragActive && m_reportDrag)
        CntrlPlayNote(point.x, point.y, 1);
}

void VTKbdDisplayControl::LButtonUp(int flags, CPoint& point)
{
    if (m_leftDragActive && m_reportLeftUp)
        CntrlPlayNote(point.x, point.y, 2);
    // After the release's own report, so that a send on release carries it.
    VTControl::LButtonUp(flags, point);
    // Cleared after the test above has used it, and also when releases aren't reported, so that
    // later moves play nothing.
    m_leftDragActive = 0;
}

void VTKbdDisplayControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    if (m_reportRightDown)
        CntrlPlayNote(point.x, point.y, 3);
    Invalidate(false);
    // Set even when right presses aren't reported, so that a control can report the release alone.
    m_rightActive = 1;
    m_lastNote = -1;
}

void VTKbdDisplayControl::RButtonUp(int flags, CPoint& point)
{
    VTControl::RButtonUp(flags, point);
    // A release without a right press on this control first reports nothing.
    if (m_rightActive && m_reportRightUp)
        CntrlPlayNote(point.x, point.y, 4);
    m_rightActive = 0;
}

// ---- Painting ---------------------------------------------------------------------------------

void VTKbdDisplayControl::Paint(CDC& dc) { PaintFramed(*this, dc, false, m_frameStyle != 0); }

// Pressed keys and the octave pictures both count octaves from the octave of Min Value, so that
// a range starting above the first octave lines up with its clicks.
void VTKbdDisplayControl::PaintNote(CDC& dc, int note, int state, bool black, int shift)
{
    // State 0 is a key that is up, which the octave picture already shows.
    if (state == 0 || !m_pCommon)
        return;
    // The key's position on the drawn keyboard. Note 60 with an offset of 5 is drawn at 65, an F,
    // and with a lowest note of 48 that is octave 5 - 4 = 1, the second one drawn.
    const int b = note + m_noteOffset;
    const int octave = Octave(b) - Octave(m_pCommon->m_min);
    // Farther from the first octave than any drawn one: nothing to show.
    if (octave < -kFarOctaves || octave > kFarOctaves)
        return;
    KLFileBitmap* octavePicture = Picture(kUpAll);
    if (!octavePicture) {
        // Without an octave picture a pressed key is a small blue mark, higher up for black keys
        // than for white ones.
        CBrush blue(0xFF0000);
        CBrush* old = dc.SelectObject(&blue);
        const int x = octave * kPlainOctave + kOfs[Mod12(b)] - shift + 4;
        if (black)
            dc.RoundRect(x, 4, x + 4, 12, 2, 2);
        else
            dc.RoundRect(x, 14, x + 6, 22, 2, 2);
        // The old brush goes back before blue is destroyed, as a GDI object must not be deleted
        // while a DC has it selected.
        dc.SelectObject(old);
        return;
    }
    const int step = OctaveStep();
    const int octaveX = step * octave;
    // The left edge of a white key, but the centre of a black one, whose picture is moved left by
    // half its width below. Multiplying before dividing limits rounding: for a step of 143 and a
    // table value of 3 it gives 61, where 143 / 7 * 3 would give 60.
    const int k = step * kSevenths[Mod12(b)] / 7;
    const bool lower = octave < m_lowerOctaves;
    if (black) {
        // State 2 and the lower octaves prefer the lower picture and fall back to the upper one;
        // otherwise only the upper one is used.
        KLFileBitmap* key = (state == 2 || lower) ? FirstOf(m_pPictures, {kLowBlackDown, kUpBlackDown})
                                                  : Picture(kUpBlackDown);
        if (key)
            key->BitBlt(&dc, octaveX + k - shift - key->GetWidth() / 2, 0, key->GetWidth(),
                        key->GetHeight(), 0, 0);
        return;
    }
    // States 2 and 3 mark white keys with the lower pictures. If those don't exist, the key is
    // drawn like state 1, by the octave it is in.
    KLFileBitmap* strip = nullptr;
    if (state == 2)
        strip = Picture(kLowAll);
    else if (state == 3)
        strip = FirstOf(m_pPictures, {kLowWhiteDown, kLowAll});
    if (!strip)
        strip = lower ? FirstOf(m_pPictures, {kLowWhiteDown, kUpWhiteDown}) : Picture(kUpWhiteDown);
    // One key's width is cut from a whole-octave picture at the same k at which it is drawn, so
    // the strip fits its place. It has the full height and also covers parts of neighbouring black
    // keys.
    if (strip)
        strip->BitBlt(&dc, octaveX + k - shift, 0, step / 7, octavePicture->GetHeight(), k, 0);
}

// Draws half a white key over one edge of the control, in the state of the note at that end of the
// range. It uses m_pCommon untested, so the caller must have checked it.
void VTKbdDisplayControl::CleanEdge(CDC& dc, int w, bool right)
{
    const int low = m_pCommon->m_min;
    const int high = m_pCommon->m_max;
    m_pCallback->SetVVar(m_vvar, right ? high : low);
    const int state = m_pCallback->GetData(m_pCommon);
    // The left edge lies in the first octave, so any number of lower octaves makes it a lower one.
    const bool lower = m_lowerOctaves != 0;
    KLFileBitmap* const* p = m_pPictures;
    KLFileBitmap* picture = nullptr;
    if (right) {
        switch (state) {
        case 3: picture = FirstOf(p, {kLowWhiteDown, kLowAll, kUpWhiteDown, kUpAll}); break;
        case 2: picture = FirstOf(p, {kLowAll, kUpWhiteDown, kUpAll}); break;
        case 1: picture = FirstOf(p, {kUpWhiteDown, kUpAll}); break;
        default: picture = p[kUpAll]; break;
        }
    } else {
        if (state == 3)
            picture = FirstOf(p, {kLowWhiteDown, kLowAll});
        else if (state == 2)
            picture = p[kLowAll];
        // A pressed key for which no lower picture was found is treated as state 1. If that finds
        // nothing either, the picture with the keys up is used.
        if (!picture && (state == 3 || state == 2 || state == 1))
            picture = lower && p[kLowWhiteDown] ? p[kLowWhiteDown] : p[kUpWhiteDown];
        if (!picture)
            picture = lower && p[kLowAll] ? p[kLowAll] : p[kUpAll];
    }
    if (!picture)
        return;
    // Half a white key: a width of 141 gives 10 pixels. The left edge takes the outer half of C
    // and the right edge the outer half of B, sides on which no black key lies.
    const int edge = (picture->GetWidth() - 1) / 14;
    if (right)
        picture->BitBlt(&dc, w - edge, 0, edge, picture->GetHeight(), picture->GetWidth() - edge, 0);
    else
        picture->BitBlt(&dc, 0, 0, edge, picture->GetHeight(), 0, 0);
}

void VTKbdDisplayControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (!m_pCommon)
        return;
    const int low = m_pCommon->m_min;
    const int high = m_pCommon->m_max;
    const int shift = CalcPixelOffset() * KeyWidth();
    if (KLFileBitmap* octave = Picture(kUpAll)) {
        // A range beyond the notes of MIDI has no more octaves to draw.
        const long long span = std::clamp<long long>(static_cast<long long>(high) - low, 0, 127);
        // One octave for each 12 notes begun, plus one more when an offset can push keys into the
        // next octave. A range of 48 to 72 gives 24 / 12 + 1 = 3, or 4 with an offset. A reversed
        // range still draws one.
        const int count = (m_noteOffset != 0 ? 1 : 0) + static_cast<int>(span) / 12 + 1;
        for (int k = 0; k < count; ++k) {
            KLFileBitmap* picture =
                Picture(kLowAll) && k < m_lowerOctaves ? Picture(kLowAll) : octave;
            // Each picture is placed by its own width, while PaintNote places keys by the upper
            // picture's, so lower and upper pictures need the same width to line up.
            picture->BitBlt(&dc, k * (picture->GetWidth() - 1) - shift, 0, picture->GetWidth(),
                            picture->GetHeight(), 0, 0);
        }
    } else {
        const CRect all(0, 0, w, h);
        CBrush red(0x0000FF);
        dc.FillRect(&all, &red);
    }
    const int from = std::max(low, 0);
    const int to = std::min(high, 127);
    // White keys go first, because their full-height strips would otherwise cover black keys
    // already drawn as pressed.
    for (bool black : {false, true}) {
        for (int n = from; n <= to; ++n) {
            if (IsBlack(n + m_noteOffset) != black)
                continue;
            // Each key's state is asked for through the variable, so painting changes its value;
            // it doesn't keep the note last played.
            m_pCallback->SetVVar(m_vvar, n);
            PaintNote(dc, n, m_pCallback->GetData(m_pCommon), black, shift);
        }
    }
    // The edges come last, since the octaves and key strips would paint over them.
    if (m_cleanLeftEdge)
        CleanEdge(dc, w, false);
    if (m_cleanRightEdge)
        CleanEdge(dc, w, true);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTKbdDisplayControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The binding is taken over even from a control of another type; the fields below need the
    // same type for the cast.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTKbdDisplayControl&>(source);
    std::memcpy(m_names, other.m_names, sizeof m_names);
    m_noteOffset = other.m_noteOffset;
    m_reportDrag = other.m_reportDrag;
    m_vvar = other.m_vvar;
    m_lowerOctaves = other.m_lowerOctaves;
    m_reportLeftUp = other.m_reportLeftUp;
    m_reportRightDown = other.m_reportRightDown;
    m_reportRightUp = other.m_reportRightUp;
    m_cleanLeftEdge = other.m_cleanLeftEdge;
    m_cleanRightEdge = other.m_cleanRightEdge;
    // This must follow the copy of the names, from which the pictures are loaded. The picture
    // pointers aren't copied, because each control releases its own.
    for (int i = 0; i < kKbdPictures; ++i)
        ReloadPicture(i);
}

void VTKbdDisplayControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTKbdDisplayControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Kbd Display Control", "Common"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Kbd Display Parameters",
                            "Keyboard specific parameters"));
    // The same index picks the name, its row texts and the callback that reloads that picture.
    for (int i = 0; i < kKbdPictures; ++i)
        rows.Add(new TextEdit(m_names[i], *this, nullptr, kPictureRows[i].label,
                              kPictureRows[i].help, kOnBitmapEdit[i], 0));
    rows.Add(new CheckEdit(&m_reportDrag, OnKbdDisplayEdit, *this, nullptr, "Report Drag",
                           "Reports when mouse is dragged"));
    rows.Add(new CheckEdit(&m_reportLeftUp, OnKbdDisplayEdit, *this, nullptr, "Report L Up",
                           "Reports when left mouse is released"));
    rows.Add(new CheckEdit(&m_reportRightDown, OnKbdDisplayEdit, *this, nullptr, "Report R Down", ""));
    rows.Add(new CheckEdit(&m_reportRightUp, OnKbdDisplayEdit, *this, nullptr, "Report R Up",
                           "Reports when right mouse is released"));
    // The row offers 0 to 11, but Load accepts any signed byte, so the note arithmetic has to cope
    // with negative offsets too.
    rows.Add(new SByteEdit(&m_noteOffset, 0, 11, *this, nullptr, "Note Display Offset",
                           "Shift the position of the keyboard so displays appropriately",
                           OnKbdDisplayEdit));
    rows.Add(new UByteEdit(&m_lowerOctaves, 0, 9, *this, nullptr, "Lower Octaves",
                           "Number of Octaves to display using the \"Lower\" bitmaps", OnKbdDisplayEdit));
    rows.Add(new UWordEdit(&m_vvar, 0, 1023, *this, nullptr, "VVariable", "", OnKbdDisplayEdit));
    rows.Add(new CheckEdit(&m_cleanLeftEdge, OnKbdDisplayEdit, *this, nullptr, "Clean Left Edge",
                           "when checked left edge is cleaned up with no lower black key"));
    rows.Add(new CheckEdit(&m_cleanRightEdge, OnKbdDisplayEdit, *this, nullptr, "Clean Right Edge", ""));
}
