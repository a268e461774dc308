// VTNoteCounterControl: the "NCNT" record, counting incoming notes and the designer's rows.
#include "controls/VTNoteCounterControl.h"

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

namespace {

// Turns incoming note messages into a running count that steps through the range of the control's
// binding. MIDIFlow does the work: it filters each message, resets or advances the count, and
// passes results on through Publish and the callback. The count starts one below the minimum, so
// that the first counted note lands on the minimum itself. Save and Load must list the fields in
// the same order, and SaveSize must agree with them. The count itself is not part of the record,
// so Load starts it afresh.
const char kNoteCounterTag[4] = {'N', 'C', 'N', 'T'};
// The position in this table is the value kept in m_executeType, which MIDIFlow compares with 1
// and 2, so reordering the names changes what stored records mean.
const char* const kExecuteNames[] = {"None", "On Step", "On Stop/Wrap"};
const char* const kRunNames[] = {"Wrap", "1-shot"};
constexpr int kCounterVarCount = 1024;

// The value next to a bound of the range in 32-bit arithmetic: a range may reach an end of int,
// and the counter one below its start (or past its end) is then the other end.
int Beside(int bound, int step)
{
    return static_cast<int>(static_cast<unsigned>(bound) + static_cast<unsigned>(step));
}

}  // namespace

VTControl* CreateNoteCounterControl(VTCallback& callback)
{
    return new VTNoteCounterControl(callback);
}

VTNoteCounterControl::VTNoteCounterControl(VTCallback& callback) : VTInvisibleControl(callback, 20)
{
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTNoteCounterControl::SaveSize()
{
    // The fields Save writes after the head take 19 of the 27 bytes: three variables of 4 bytes
    // and seven single bytes. A field added to Save needs its bytes added here, because the writer
    // is bounded by this total.
    return HeadSize() + 27;
}

void VTNoteCounterControl::FlipThis()
{
    // Just the 4-byte fields need flipping; the others are single bytes and have no byte order.
    // Save and Load do not call this.
    for (int* var : {&m_counterVar, &m_lastNoteVar, &m_mapVar})
        FlipLong(reinterpret_cast<unsigned&>(*var));
}

void VTNoteCounterControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kNoteCounterTag);
    record::Writer t(buffer + at, total - at);
    for (int var : {m_counterVar, m_lastNoteVar, m_mapVar})
        t.Long(static_cast<unsigned>(var));
    t.Byte(m_executeType);
    // A reset note of -1 is stored as 255, and Load turns it back into -1 through signed char.
    t.Byte(static_cast<BYTE>(m_resetNote));
    for (BYTE b : {m_runType, m_upperNote, m_lowerNote, m_upperVelocity, m_lowerVelocity})
        t.Byte(b);
}

void VTNoteCounterControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    // The empty reader is a placeholder that LoadRecordHead sets up. If it refuses the record, the
    // fields below and the count keep their values.
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kNoteCounterTag, r))
        return;
    for (int* var : {&m_counterVar, &m_lastNoteVar, &m_mapVar})
        *var = static_cast<int>(r.Long(static_cast<unsigned>(*var)));
    m_executeType = static_cast<BYTE>(r.Byte(m_executeType));
    m_resetNote = static_cast<signed char>(r.Byte(static_cast<BYTE>(m_resetNote)));
    for (BYTE* b : {&m_runType, &m_upperNote, &m_lowerNote, &m_upperVelocity, &m_lowerVelocity})
        *b = static_cast<BYTE>(r.Byte(*b));
    m_counter = m_pCommon ? Beside(m_pCommon->m_min, -1) : -1;
    m_running = 1;
}

// ---- Input ------------------------------------------------------------------------------------

void VTNoteCounterControl::Publish(int var, int value)
{
    // A variable of -1 means none, so the value is dropped here and callers need no test of their
    // own.
    if (var >= 0 && var < kCounterVarCount)
        m_pCallback->SetVVar(var, value);
}

void VTNoteCounterControl::MIDIFlow(unsigned message, int port)
{
    if (!m_pCommon)
        return;
    // The port is noted before any filtering, so messages that are not notes update it too.
    m_pCommon->m_defaultZ = port;
    const int status = message & 0xFF;
    if ((status & 0xF0) != 0x80 && (status & 0xF0) != 0x90)
        return;
    const int note = (message >> 8) & 0x7F;
    // A note-off counts as velocity 0 whatever release velocity it carries, and a note-on with
    // velocity 0 is a release as well, as MIDI defines it.
    const int velocity = (status & 0xF0) == 0x80 ? 0 : (message >> 16) & 0x7F;
    const bool on = velocity != 0;
    // Tested before the note and velocity window, so the reset key works from outside it. With a
    // range of 1 to 8 a reset publishes 0, and the next counted note gives 1. A reset note of -1
    // never matches, since notes are 0 to 127.
    if (on && note == m_resetNote) {
        m_counter = Beside(m_pCommon->m_min, -1);
        Publish(m_counterVar, m_counter);
        m_running = 1;
        return;
    }
    if (note < m_lowerNote || note > m_upperNote)
        return;
    // Releases skip the velocity test; otherwise a held key's bit could stay set in the map.
    if (on && (velocity < m_lowerVelocity || velocity > m_upperVelocity))
        return;
    Publish(m_lastNoteVar, note);
    // Four words of 32 keys; the last word must stay within the variables.
    if (m_mapVar >= 0 && m_mapVar + note / 32 < kCounterVarCount) {
        // Note 60 falls in the second word (60 / 32 = 1) at bit 28 (60 % 32).
        const int word = m_mapVar + note / 32;
        const unsigned bit = 1u << (note % 32);
        unsigned bits = static_cast<unsigned>(m_pCallback->GetVVar(word));
        bits = on ? bits | bit : bits & ~bit;
        m_pCallback->SetVVar(word, static_cast<int>(bits));
    }
    // The last note and the map are kept up to date even while the counter is stopped; counting
    // waits for the reset note or a Load.
    if (!on || !m_running)
        return;
    const int high = m_pCommon->m_max;
    if (m_counter >= high) {
        // A one-shot run stops on the note after the last step. With a range of 1 to 4 the fifth
        // note stops it, publishing nothing and sending nothing, so the variable still shows 4.
        if (m_runType == 1) {
            m_running = 0;
            m_counter = Beside(high, 1);
            return;
        }
        m_counter = m_pCommon->m_min;
    } else {
        ++m_counter;
    }
    Publish(m_counterVar, m_counter);
    // Type 2 sends when the count arrives at the maximum, not when it goes back to the minimum:
    // with a range of 1 to 4, on the fourth note.
    if (m_executeType == 1 || (m_executeType == 2 && m_counter == high))
        m_pCallback->MidiMacroABuf(m_pCommon, m_counter);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTNoteCounterControl::Copy(VTControl& source, bool newId, bool)
{
    if (!CopyBase(source, newId))
        return;
    // The cast is unchecked, so it relies on CopyBase having accepted the source.
    auto& other = static_cast<VTNoteCounterControl&>(source);
    m_counter = other.m_counter;
    m_running = other.m_running;
    m_counterVar = other.m_counterVar;
    m_lastNoteVar = other.m_lastNoteVar;
    m_mapVar = other.m_mapVar;
    m_executeType = other.m_executeType;
    m_resetNote = other.m_resetNote;
    m_runType = other.m_runType;
    m_upperNote = other.m_upperNote;
    m_lowerNote = other.m_lowerNote;
    m_upperVelocity = other.m_upperVelocity;
    m_lowerVelocity = other.m_lowerVelocity;
}

void VTNoteCounterControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Note Counter Control", "Common (Activate)"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Note Counter Parameters",
                            "Note Counter specific parameters"));
    rows.Add(new UByteListEdit(&m_executeType, ListNames(kExecuteNames), 0, *this, nullptr,
                               "Execute Type", "Select the type of execution for the control",
                               nullptr));
    rows.Add(new SByteEdit(&m_resetNote, -1, 127, *this, nullptr, "Reset Note",
                           "the note to reset the control", nullptr));
    rows.Add(new SLongEdit(&m_counterVar, -1, 1023, *this, nullptr, "Counter Var",
                           "Var to hold the  counter value", nullptr));
    rows.Add(new SLongEdit(&m_lastNoteVar, -1, 1023, *this, nullptr, "Last Note Var",
                           "Var to hold number of last note", nullptr));
    rows.Add(new SLongEdit(&m_mapVar, -1, 1019, *this, nullptr, "Map Var",
                           "Holds first of 4 variables to hold map on note on/off state",
                           nullptr));
    rows.Add(new UByteListEdit(&m_runType, ListNames(kRunNames), 0, *this, nullptr, "run Type",
                               "Select the way the counter runs", nullptr));
    rows.Add(new UByteEdit(&m_upperNote, 0, 127, *this, nullptr, "Upper Note",
                           "the upper note to be received by the control", nullptr));
    rows.Add(new UByteEdit(&m_lowerNote, 0, 127, *this, nullptr, "Lower Note",
                           "the lower note to be received by the control", nullptr));
    // Velocities start at 1 because MIDIFlow treats 0 as a release.
    rows.Add(new UByteEdit(&m_upperVelocity, 1, 127, *this, nullptr, "Upper Vel",
                           "the upper velocity to be received by the control", nullptr));
    rows.Add(new UByteEdit(&m_lowerVelocity, 1, 127, *this, nullptr, "Lower Vel",
                           "the lower Velocity to be received by the control", nullptr));
}
