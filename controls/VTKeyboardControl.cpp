// VTKeyboardControl: the "KYBD" record, notes from the mouse and from MIDI, the octave pictures
// and the designer's rows.
#include "controls/VTKeyboardControl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/KeyboardTables.h"
#include "controls/PictureSlots.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Turns mouse positions into notes, and mouse and MIDI notes into keys drawn down on a row of
// octave pictures. A click or drag goes through CntrlPlayNote, which works out the note, stops the
// previous one and hands the new one to SendNote; MIDIFlow takes the other way in and changes the
// display without sending anything. Both ways meet in m_noteFlags, one byte per note, which
// PaintControl reads to decide which keys to draw over the keys-up pictures. Save, Load and Copy
// share one ordered list of setting bytes, so that order is part of the stored format.
const char kKeyboardTag[4] = {'K', 'Y', 'B', 'D'};
constexpr int kKeyboardBlack[5] = {1, 3, 6, 8, 10};
// White keys of a partial octave by its extra notes.
constexpr int kExtraWhite[12] = {0, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0};

// D#, G# and A# can have a down picture of their own; PaintNote uses the common black key picture
// when that one is absent.
bool UsesSecondBlack(int semitone) { return semitone == 3 || semitone == 8 || semitone == 10; }
// A partial octave ending on a black key needs its edge cleaned up.
bool EdgeCleanUp(int extra) { return extra == 1 || extra == 3 || extra == 6 || extra == 8 || extra == 10; }

// The order is the byte order in the record. Load reads entries 0 to 5, then 6 to 8 as one group,
// then the extra notes, so moving an entry changes what existing records mean. Copy pairs two of
// these lists entry by entry.
#define TV_KEYBOARD_SETTINGS(c)                                                                \
    {&(c).m_octaves, &(c).m_baseOctave, &(c).m_octaveOffset, &(c).m_lowerOctaves,             \
     &(c).m_velocity, &(c).m_midiChannel, &(c).m_vvarBaseOctave, &(c).m_vvarOctaveOffset,     \
     &(c).m_vvarNoteRecognition, &(c).m_extraNotes}

}  // namespace

VTControl* CreateKeyboardControl(VTCallback& callback) { return new VTKeyboardControl(callback); }

VTKeyboardControl::VTKeyboardControl(VTCallback& callback) : VTControl(callback)
{
    // Copy compares this number before it casts the source to a keyboard.
    m_type = 13;
    m_width = 560;
    m_height = 100;
}

VTKeyboardControl::~VTKeyboardControl()
{
    // The loop variable is a reference to the pointer, so ReleasePicture works on the array slot
    // itself and not on a copy.
    for (KLFileBitmap*& picture : m_pictures)
        ReleasePicture(*m_pCallback, picture);
}

void VTKeyboardControl::MainThreadDiskLoadInit()
{
    // Load fills in the names alone; the pictures for them are fetched here.
    for (int i = 0; i < 10; ++i)
        LoadPicture(*m_pCallback, m_pictures[i], m_names[i]);
}

// Runs after a name was edited in the designer. The call needs its leading :: because this member
// hides the free function of the same name.
void VTKeyboardControl::ReloadPicture(int index)
{
    ::ReloadPicture(*m_pCallback, m_pictures[index], m_names[index]);
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTKeyboardControl::SaveSize()
{
    // The 20 bytes are the ten settings, the macro number, the MIDI block flag and two four-byte
    // variable numbers: 10 + 1 + 1 + 4 + 4. A field added to Save has to be added here too, as
    // Save sizes its writer from this total.
    return QuickSaveSize(nullptr, record::TextsSize(m_names) + 20);
}

void VTKeyboardControl::FlipThis()
{
    // The other numeric settings are single bytes and have no byte order to swap.
    FlipLong(m_noteVar);
    FlipLong(m_velocityVar);
}

void VTKeyboardControl::Save(unsigned char* buffer, unsigned size)
{
    // A missing or short buffer is left untouched; no partial record is written.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    // The head's writer returns the offset at which the keyboard's own fields begin.
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kKeyboardTag);
    record::Writer t(buffer + at, total - at);
    for (int i = 0; i < 6; ++i)
        t.Text(m_names[i]);
    BYTE* settings[10] = TV_KEYBOARD_SETTINGS(*this);
    for (BYTE* b : settings)
        t.Byte(*b);
    // The last four names follow the settings instead of joining the first six, since Load accepts
    // records that stop before them. New fields belong at the end for the same reason.
    for (int i = 6; i < 10; ++i)
        t.Text(m_names[i]);
    t.Byte(m_globalMacro);
    t.Byte(m_blockMidiInput);
    t.Long(m_noteVar);
    t.Long(m_velocityVar);
}

void VTKeyboardControl::Load(unsigned char* buffer, unsigned size)
{
    // Starts as an empty reader; LoadRecordHead sets it to the keyboard's own fields when the head
    // is accepted.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kKeyboardTag, r, false))
        return;
    // Checks for remaining data before each name, so names the record does not reach keep their
    // present text.
    for (int i = 0; i < 6 && r.Has(1); ++i)
        r.Text(m_names[i]);
    BYTE* settings[10] = TV_KEYBOARD_SETTINGS(*this);
    // The present value is handed in as the fallback for a record that ends early.
    for (int i = 0; i < 6; ++i)
        *settings[i] = static_cast<BYTE>(r.Byte(*settings[i]));
    // Older records end after the MIDI channel, the V-variables or the extra notes.
    if (r.Has(3)) {
        // These three are read together or not at all, so a record that ends before them leaves
        // all three as they were.
        for (int i = 6; i < 9; ++i)
            *settings[i] = static_cast<BYTE>(r.Byte());
    }
    m_extraNotes = static_cast<BYTE>(r.Byte(m_extraNotes));
    for (int i = 6; i < 10 && r.Has(1); ++i)
        r.Text(m_names[i]);
    if (r.Has(10)) {
        // Ten bytes are required because the group is 1 + 1 + 4 + 4 long. A shorter remainder
        // leaves all four fields unchanged instead of filling some of them.
        m_globalMacro = static_cast<BYTE>(r.Byte());
        m_blockMidiInput = static_cast<BYTE>(r.Byte());
        m_noteVar = r.Long();
        m_velocityVar = r.Long();
    }
}

// ---- Notes ------------------------------------------------------------------------------------

int VTKeyboardControl::OctaveWidth()
{
    // One less than the picture's width because neighbouring octaves share a column: PaintControl
    // sets each picture one pixel into the one before. A picture 141 pixels wide gives a step of
    // 140.
    return m_pictures[0] ? m_pictures[0]->GetWidth() - 1 : kPlainOctave;
}

int VTKeyboardControl::KeyHeight()
{
    // Picture 0 decides the key geometry for hit testing and painting alike; without it the plain
    // constants apply.
    return m_pictures[0] ? m_pictures[0]->GetHeight() : kPlainKeyHeight;
}

// With an octave step of 140 a white key is 20 pixels wide, so 8 extra notes, C to G, add five
// white keys or 100 pixels.
int VTKeyboardControl::ExtraWidth() { return kExtraWhite[m_extraNotes % 12] * (OctaveWidth() / 7); }

int VTKeyboardControl::BaseOctave()
{
    // V-variable number 0 means none is assigned and the fixed setting applies. The variable's
    // value is not limited here, which is why callers widen it to 64 bits before multiplying by
    // 12.
    return m_vvarBaseOctave ? m_pCallback->GetVVar(m_vvarBaseOctave) : m_baseOctave;
}

int64_t VTKeyboardControl::LastNote()
{
    // Inclusive, hence the minus 1. Base octave 3 with 4 octaves and no extra notes gives 36 + 48
    // - 1 = 83; one extra note makes it 84.
    return 12 * int64_t{BaseOctave()} + 12 * m_octaves + m_extraNotes - 1;
}

void VTKeyboardControl::SendNote(int note, int velocity)
{
    // Velocity 0 stands for the release on both routes. With a macro set, no MIDI is sent from
    // here; both variables are written before the macro runs so that it finds the current note and
    // velocity in them.
    if (m_globalMacro) {
        m_pCallback->SetVVar(static_cast<int>(m_noteVar), note);
        m_pCallback->SetVVar(static_cast<int>(m_velocityVar), velocity);
        m_pCallback->ExecuteMacro(m_globalMacro, 0, 0, 0, 0);
    } else {
        // The status is in the low byte, then note, then velocity: note 60 at velocity 100 becomes
        // 0x643C90. A note-on with velocity 0 is a note-off in MIDI, so CntrlStopNote needs no
        // separate message.
        MIDIOut(0x90u | static_cast<unsigned>(note) << 8 | static_cast<unsigned>(velocity) << 16);
    }
}

void VTKeyboardControl::CntrlPlayNote(int x, int y)
{
    const int w8 = OctaveWidth();
    const int ph = KeyHeight();
    const int key = w8 / 7;
    // Rejecting a key width of 0 also protects the divisions below. Leaving here does not stop the
    // sounding note, so a drag off the keys holds it until the button is released or another key
    // is reached.
    if (x < 0 || y < 0 || y >= ph || key <= 0 || x >= w8 * m_octaves + ExtraWidth())
        return;
    // With an octave step of 140, x = 210 lies in octave 1, on white key 3 (F), 10 pixels in. Near
    // the top that means F#, and with base octave 3 the note is (3 + 1) * 12 + 5 + 1 = 54.
    const int m = x / w8;
    const int k = (x / key) % 7;
    const int r = x % key;
    const int white = kWhiteMap[k];
    int adjust = 0;
    // The black keys' zone: their thresholds are pixels, whatever the key width.
    if (y < ph * 6 / 10) {
        // E and B have no black key to their right, C and F none to their left. Pixels 5 to 8 of a
        // key stay white even in the upper zone.
        if (white != 4 && white != 11 && r > 8)
            adjust = 1;
        else if (r <= 4 && white != 0 && white != 5)
            adjust = -1;
    }
    // Only the low byte counts; 64 bits hold the sum for a base octave from a V-variable.
    const auto byte = static_cast<BYTE>((int64_t{BaseOctave()} + m) * 12 + white + adjust);
    // The byte can still reach 255, so it is capped at 127 to fit m_noteFlags and the signed
    // m_currentNote. A base octave of 25 gives 300 for its first C, whose low byte is 44.
    const int note = std::min(127, static_cast<int>(byte));
    // Mouse moves within one key end here, so a drag does not strike the same note again.
    if (note == m_currentNote)
        return;
    // Must run before m_currentNote is replaced, because it takes the note to release from that
    // field. The mouse therefore holds one note at a time.
    CntrlStopNote();
    m_currentNote = static_cast<signed char>(note);
    m_noteFlags[note] = 1;
    int v = m_velocity;
    // A velocity setting of 0 means the height of the click decides: 36 at the top, rising towards
    // 127 at the bottom. Black keys are measured over their own zone, so with keys 100 high a
    // black key hit at y = 30 gives 36 + 30 * 91 / 60 = 81.
    if (v == 0) {
        const int d = adjust != 0 ? ph * 6 / 10 : m_height;
        v = d > 0 ? static_cast<BYTE>(36 + y * 91 / d) : 36;
        // A velocity of 0 would be sent as a release, so the result is raised to 1.
        v = v == 0 ? 1 : v;
    }
    SendNote(note, v);
    Invalidate(false);
}

void VTKeyboardControl::CntrlStopNote()
{
    // With no mouse note held this does nothing, so it can be called freely, as CntrlPlayNote and
    // LButtonUp do.
    if (m_currentNote < 0)
        return;
    // The release is sent while m_currentNote still holds the number; -1 then marks that nothing
    // is held.
    SendNote(m_currentNote, 0);
    m_noteFlags[m_currentNote] = 0;
    m_currentNote = -1;
    Invalidate(false);
}

void VTKeyboardControl::ClearAll()
{
    // Affects the display alone. A note held by the mouse stays in m_currentNote, and its release
    // is still sent later.
    std::memset(m_noteFlags, 0, sizeof m_noteFlags);
    Invalidate(false);
}

void VTKeyboardControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    // With this flag bit set the base class's handling is all that happens: no note starts and
    // m_mouseHeld is not set.
    if (flags & 0x10)
        return;
    CntrlPlayNote(point.x, point.y);
    Invalidate(false);
    // Set even when the click hit no key, so dragging onto the keys from outside starts a note.
    m_mouseHeld = 1;
}

void VTKeyboardControl::MouseMove(int, CPoint& point)
{
    if (m_mouseHeld)
        CntrlPlayNote(point.x, point.y);
    Invalidate(false);
}

void VTKeyboardControl::LButtonUp(int flags, CPoint& point)
{
    VTControl::LButtonUp(flags, point);
    // Not tied to the flags or the pointer position, so a held note ends wherever the button comes
    // up.
    CntrlStopNote();
    m_mouseHeld = 0;
}

void VTKeyboardControl::MIDIFlow(unsigned message, int)
{
    const unsigned status = message & 0xF0;
    // Anything but note-off and note-on is ignored, and the block flag shuts out those as well.
    if (m_blockMidiInput || (status != 0x80 && status != 0x90))
        return;
    const int n = static_cast<int>(message & 0x0F);
    int mode = m_midiChannel;
    unsigned mask = 0;
    if (m_vvarNoteRecognition) {
        const int v = m_pCallback->GetVVar(m_vvarNoteRecognition);
        // A new recognition value may exclude a channel whose notes are shown down. Their
        // note-offs would then be rejected below and the keys would stay down, so the display is
        // cleared first.
        if (v != m_lastRecognition) {
            std::memset(m_noteFlags, 0, sizeof m_noteFlags);
            m_lastRecognition = v;
        }
        // The V-variable replaces the stored channel setting. Its low byte is the mode and the
        // bits above it are a channel mask used by mode 18: 0x512 gives mode 18 and mask 5,
        // accepting channel nibbles 0 and 2.
        mode = v & 0xFF;
        mask = static_cast<unsigned>(v) >> 8;
    }
    // Mode 0 follows the editor's channel and mode 1 takes every channel. Modes from 2 name one
    // channel, two higher than the zero-based number in the message, so mode 2 matches nibble 0.
    const bool accepted = mode == 18   ? (mask >> n & 1) != 0
                          : mode == 1  ? true
                          : mode == 0  ? n == m_pCallback->GetMIDIChannel()
                                       : n == mode - 2;
    if (!accepted)
        return;
    // Masking to seven bits keeps the index inside m_noteFlags.
    const int note = static_cast<int>(message >> 8 & 0x7F);
    const int velocity = static_cast<int>(message >> 16 & 0x7F);
    // A note-on with velocity 0 counts as a release, as MIDI defines it.
    m_noteFlags[note] = status == 0x90 && velocity > 0 ? 1 : 0;
    Invalidate(false);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTKeyboardControl::Paint(CDC& dc) { PaintFramed(*this, dc, false, m_frameStyle != 0); }

void VTKeyboardControl::PaintControl(CDC& dc, CDC&, int w, int)
{
    KLFileBitmap* up = m_pictures[0];
    const int extra = m_extraNotes;
    // The right-most columns of a picture's octave, to close a partial octave's edge.
    auto edge = [&](KLFileBitmap* cleanUp, KLFileBitmap* octave) {
        if (cleanUp) {
            // The clean-up picture is set against the control's right edge at its full width.
            cleanUp->BitBlt(&dc, w - cleanUp->GetWidth(), 0, cleanUp->GetWidth(),
                            cleanUp->GetHeight(), 0, 0);
        } else if (octave && EdgeCleanUp(extra)) {
            // Without a clean-up picture, half a white key is borrowed from the octave picture's
            // own right end: a width of 141 gives 10 columns, taken from column 131 on.
            const int cw = (octave->GetWidth() - 1) / 14;
            octave->BitBlt(&dc, w - cw, 0, cw, octave->GetHeight(), octave->GetWidth() - cw, 0);
        }
    };
    if (up) {
        // A partial octave is painted with a whole octave picture, and its cut edge is tidied
        // afterwards.
        const int count = m_octaves + (extra ? 1 : 0);
        for (int j = 0; j < count; ++j) {
            // Lower pictures fill the left-most octaves and need picture 3; without it the upper
            // picture is used throughout.
            KLFileBitmap* picture = m_pictures[3] && j < m_lowerOctaves ? m_pictures[3] : up;
            picture->BitBlt(&dc, j * (picture->GetWidth() - 1), 0, picture->GetWidth(),
                            picture->GetHeight(), 0, 0);
        }
        if (extra)
            edge(m_pictures[6], up);
    }
    // White keys go first: each is copied at full key height and would cover the parts of down
    // black keys that overhang it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int octave = 0; octave <= 10; ++octave) {
            if (pass == 0) {
                // Octave 10 ends at note 127, its G. The test keeps the higher semitones from
                // reading past m_noteFlags.
                for (int s : kWhiteMap)
                    if (octave * 12 + s <= 127)
                        PaintNote(dc, octave * 12 + s, m_noteFlags[octave * 12 + s], false);
            } else {
                for (int s : kKeyboardBlack)
                    if (octave * 12 + s <= 127)
                        PaintNote(dc, octave * 12 + s, m_noteFlags[octave * 12 + s], true);
            }
        }
    }
    // The base octave may come from a V-variable, so the last note can lie outside the MIDI range.
    // The clamp makes it a valid index, or -1, which the next test rejects.
    const int last = static_cast<int>(std::clamp<int64_t>(LastNote(), -1, 127));
    // Drawing the last key down has painted over the edge, so the edge is drawn again in its down
    // form.
    if (extra && m_pictures[1] && last >= 0 && m_noteFlags[last])
        edge(m_pictures[7], m_pictures[1]);
}

void VTKeyboardControl::PaintNote(CDC& dc, int note, int flag, bool black)
{
    // Compared in 64 bits, so a large base octave cannot wrap and make a note seem visible.
    const int64_t base = 12 * int64_t{BaseOctave()};
    if (!flag || note < base || note > LastNote())
        return;
    // Within the keyboard's few octaves.
    const int rel = static_cast<int>(note - base);
    // Counted from the left-most key shown: with base octave 3, note 61 is 25 keys in, which is
    // octave 2, semitone 1.
    const int o = rel / 12;
    const int s = rel % 12;
    // Without picture 0, a down key is marked by a small blue rounded box, higher up for black
    // keys than for white.
    if (!m_pictures[0]) {
        CBrush blue(0xFF0000);
        CBrush* old = dc.SelectObject(&blue);
        const int left = o * kPlainOctave + kOfs[s] + 4;
        if (black)
            dc.RoundRect(left, 4, left + 4, 12, 2, 2);
        else
            dc.RoundRect(left, 14, left + 6, 22, 2, 2);
        // The old brush goes back before the local one is destroyed, since GDI must not lose a
        // brush that is still selected.
        dc.SelectObject(old);
        return;
    }
    const int w8 = OctaveWidth();
    const int x0 = w8 * o;
    const int kx = w8 * kSevenths[s] / 7;
    const bool lower = o < m_lowerOctaves;
    if (black) {
        KLFileBitmap* picture;
        // Either lower black key picture is enough to choose the lower set, and within a set the
        // second picture falls back to the first. If the slot chosen is empty, nothing is drawn.
        if (lower && (m_pictures[5] || m_pictures[9]))
            picture = UsesSecondBlack(s) && m_pictures[9] ? m_pictures[9] : m_pictures[5];
        else
            picture = UsesSecondBlack(s) && m_pictures[8] ? m_pictures[8] : m_pictures[2];
        if (picture)
            picture->BitBlt(&dc, x0 + kx - picture->GetWidth() / 2, 0, picture->GetWidth(),
                            picture->GetHeight(), 0, 0);
        return;
    }
    KLFileBitmap* down = lower && m_pictures[4] ? m_pictures[4] : m_pictures[1];
    // Cuts one key out of the all-keys-down picture at the same offset it has on screen, so that
    // picture must share the layout of picture 0.
    if (down)
        down->BitBlt(&dc, x0 + kx, 0, w8 / 7, KeyHeight(), kx, 0);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTKeyboardControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The cast below is valid for another keyboard alone; other types stop after the base class's
    // copy.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTKeyboardControl&>(source);
    std::memcpy(m_names, o.m_names, sizeof m_names);
    BYTE* to[10] = TV_KEYBOARD_SETTINGS(*this);
    BYTE* from[10] = TV_KEYBOARD_SETTINGS(o);
    for (int i = 0; i < 10; ++i)
        *to[i] = *from[i];
    m_globalMacro = o.m_globalMacro;
    m_blockMidiInput = o.m_blockMidiInput;
    m_noteVar = o.m_noteVar;
    m_velocityVar = o.m_velocityVar;
    // Pictures are reloaded from the copied names and the pointers are not shared, because each
    // control releases its own in its destructor.
    for (int i = 0; i < 10; ++i)
        ::ReloadPicture(*m_pCallback, m_pictures[i], m_names[i]);
}

void VTKeyboardControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, nullptr, rows, all, "Keyboard Control"))
        return;
    // One reload handler per picture.
    static constexpr ParmEdit::Callback kReload[10] = {
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(0); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(1); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(2); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(3); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(4); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(5); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(6); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(7); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(8); },
        [](ParmEdit& r) { static_cast<VTKeyboardControl*>(r.m_pControl)->ReloadPicture(9); },
    };
    auto picture = [&](int i, const char* label, const char* help) {
        // The row edits the name array in place. Its handler has the picture index written into
        // it, as it is given nothing but the row.
        rows.Add(new TextEdit(m_names[i], *this, nullptr, label, help, kReload[i], 0));
    };
    auto number = [&](BYTE* field, int min, int max, const char* label, const char* help,
                      ParmEdit::Callback callback) {
        rows.Add(new UByteEdit(field, min, max, *this, nullptr, label, help, callback));
    };
    rows.Add(new HeaderEdit(*this, nullptr, "Keyboard Parameters", "Keyboard specific parameters"));
    picture(0, "U - All Keys Up", "The upper keyboard bitmap with all keys up");
    picture(1, "U - All Keys Down", "The upper keyboard bitmap with all keys down");
    picture(2, "U - Black Key Down", "Upper - A single black key in down position");
    picture(8, "U - Black Key Down #2", "Upper - A single black key for D#, G#, A# in down position");
    picture(3, "L - All Keys Up", "The lower keyboard bitmap with all keys up");
    picture(4, "L - All Keys Down", "The lower keyboard bitmap with all keys down");
    picture(5, "L - Black Key Down", "Lower - A single black key in down position");
    picture(9, "L - Black Key Down #2", "Lower - A single black key for D#, G#, A# in down position");
    number(&m_octaves, 1, 11, "Number of Octaves", "Number of octaves to display in the keyboard", RedrawOnEdit);
    number(&m_baseOctave, 0, 9, "Base Octave", "The left most octave on the keyboard", RedrawOnEdit);
    number(&m_octaveOffset, 0, 12, "Octave Offset", "Offset for Octaves", RedrawOnEdit);
    number(&m_lowerOctaves, 0, 9, "Lower Octaves",
           "Number of Octaves to display using the \"Lower\" bitmaps", RedrawOnEdit);
    number(&m_velocity, 0, 127, "Velocity", "Velocity to use for mouse generated notes", RedrawOnEdit);
    rows.Add(new HeaderEdit(*this, nullptr, "Custom Edges", "Parameters for partial octave keyboards"));
    number(&m_extraNotes, 0, 11, "Extra notes", "number of extra notes beyond given octaves", RedrawOnEdit);
    picture(6, "Edge Clean Up", "The upper keyboard bitmap with all keys up");
    picture(7, "Edge Clean Dn", "The upper keyboard bitmap with all keys dn");
    // The position in this list is the stored channel value: 0 follows the editor, 1 is Omni, and
    // channel 1 sits at 2, which is why MIDIFlow subtracts 2. Mode 18 is not offered here.
    CStringArray channels;
    channels.Add("Editor Select");
    channels.Add("Omni");
    for (int i = 1; i <= 16; ++i)
        channels.Add(CString(std::to_string(i).c_str()));
    rows.Add(new UByteListEdit(&m_midiChannel, channels, 0, *this, nullptr, "MIDI Channel", "", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "V-var Display", "Parameters controlled by V-var"));
    number(&m_vvarBaseOctave, 0, 255, "V-var - Base Octave", "V-var controlling base octave", RedrawOnEdit);
    number(&m_vvarOctaveOffset, 0, 255, "V-var - Octave Offset", "V-var controlling octave offset",
           RedrawOnEdit);
    number(&m_vvarNoteRecognition, 0, 255, "V-var Note Recog", "V-Var controlling note recognition",
           RedrawOnEdit);
    rows.Add(new HeaderEdit(*this, nullptr, "V-var Control",
                            "Parameters to allow keyboard to update VVars and trigger Macro instead "
                            "of generating notes "));
    // Left at 0, the mouse sends MIDI notes; any other number switches SendNote to the two
    // variables below and this macro.
    number(&m_globalMacro, 0, 255, "Global Macro", "Global Macro to call on each event", nullptr);
    rows.Add(new ULongEdit(&m_noteVar, 0, 8191, *this, nullptr, "Note Var",
                           "The VVar to store the note number", nullptr));
    rows.Add(new ULongEdit(&m_velocityVar, 0, 8191, *this, nullptr, "Velocity Var",
                           "The VVar to store the note velocity (0=off)", nullptr));
    rows.Add(new CheckEdit(&m_blockMidiInput, nullptr, *this, nullptr, "Block MIDI Input",
                           "Stop MIDI input from displaying on keyboard"));
}
