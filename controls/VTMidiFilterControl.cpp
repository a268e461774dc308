// VTMidiFilterControl: the "MFLT" record, matching of incoming messages and the designer's rows.
#include "controls/VTMidiFilterControl.h"

#include "controls/ControlPaint.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Matches incoming short MIDI messages against one filter and runs the binding's macro with a
// value taken from the message. MIDIFlow unpacks the message, leaves port, channel and data in the
// binding's default fields and then calls Run. RPN and NRPN filters go on to ParameterController,
// which gathers a number and a value over several controller messages in m_currentParameter and
// m_parameterValue, so the order of arrival matters there. Save and Load keep the settings in the
// record and must handle the fields in the same order.
const char kMidiFilterTag[4] = {'M', 'F', 'L', 'T'};
// The position in this table is the value kept in m_filter. The first seven follow the order of
// the MIDI status bytes, so MIDIFlow can compute the status: "Controller" is 3, and 0x80 + 16 * 3
// = 0xB0. The last four must agree with the enum below.
const char* const kFilterNames[] = {"Note Off",   "Note On",        "Poly Aftertouch",
                                    "Controller", "Patch Change",   "Mono Aftertouch",
                                    "Pitch Wheel", "Real Time",     "Note On/Off",
                                    "RPN",        "NRPN"};
// Has one entry more than kRealTimeStatus, because "All" has no status byte. Entry n belongs to
// kRealTimeStatus[n - 1]: "F8 Timing" is 4 and finds 0xF8 at index 3.
const char* const kRealTimeNames[] = {"All",      "FA Start",  "FB Stop/Continue",
                                      "FC Stop",  "F8 Timing", "FE Active Sensing",
                                      "F2 Song Position"};
// Entry 0 follows the editor's channel, 1 to 16 name a fixed channel and 17 accepts all of them.
// MIDIFlow relies on these positions.
const char* const kChannelNames[] = {"MIDI Ch", "1",  "2",  "3",  "4",  "5",  "6",
                                     "7",       "8",  "9",  "10", "11", "12", "13",
                                     "14",      "15", "16", "All"};
constexpr BYTE kRealTimeStatus[6] = {0xFA, 0xFB, 0xFC, 0xF8, 0xFE, 0xF2};
// Values below kRealTime are plain channel messages, which MIDIFlow tests with a single
// comparison.
enum : BYTE { kRealTime = 7, kNoteOnOff = 8, kRpn = 9, kNrpn = 10 };
// The maker whose instruments send 14-bit NRPN values unsigned.
constexpr BYTE kUnsignedNrpnMaker = 4;

}  // namespace

VTControl* CreateMidiFilterControl(VTCallback& callback)
{
    return new VTMidiFilterControl(callback);
}

VTMidiFilterControl::VTMidiFilterControl(VTCallback& callback) : VTInvisibleControl(callback, 17)
{
    m_excludeFromWindowSize = 1;
    strcpy(m_name, "MF");
    m_width = 40;
    m_height = 16;
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTMidiFilterControl::SaveSize()
{
    // The fields Save writes itself take seven of the 15 bytes. A field added there needs this
    // number raised too, since Save limits its writer to this total.
    return HeadSize() + 15;
}

void VTMidiFilterControl::FlipThis()
{
    // m_parameter is the one field of this class in the record that is wider than a byte, so it is
    // the only one whose byte order needs swapping.
    FlipWord(reinterpret_cast<unsigned short&>(m_parameter));
}

void VTMidiFilterControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A missing or short buffer is left untouched, and the caller is not told.
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kMidiFilterTag);
    record::Writer t(buffer + at, total - at);
    t.Byte(m_filter);
    // The cast keeps the bit pattern: -1 (any) is stored as 0xFF, and the cast to signed char in
    // Load turns it back into -1.
    t.Byte(static_cast<BYTE>(m_byte1));
    t.Byte(static_cast<BYTE>(m_byte2));
    t.Byte(m_realTimeFilter);
    t.Byte(m_channelSelect);
    t.Word(static_cast<unsigned short>(m_parameter));
}

void VTMidiFilterControl::Load(unsigned char* buffer, unsigned size)
{
    // The reader starts out empty; LoadRecordHead positions it on this control's own fields. When
    // the head is refused, the settings stay as they were.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kMidiFilterTag, r))
        return;
    m_filter = static_cast<BYTE>(r.Byte(m_filter));
    m_byte1 = static_cast<signed char>(r.Byte(static_cast<BYTE>(m_byte1)));
    m_byte2 = static_cast<signed char>(r.Byte(static_cast<BYTE>(m_byte2)));
    m_realTimeFilter = static_cast<BYTE>(r.Byte(m_realTimeFilter));
    m_channelSelect = static_cast<BYTE>(r.Byte(m_channelSelect));
    m_parameter = static_cast<short>(r.Word(static_cast<unsigned short>(m_parameter)));
}

// ---- Input ------------------------------------------------------------------------------------

void VTMidiFilterControl::Run(int value) { m_pCallback->MidiMacroABuf(m_pCommon, value); }

void VTMidiFilterControl::MIDIFlow(unsigned message, int port)
{
    if (!m_pCommon || GetDisable())
        return;
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int d1 = (message >> 8) & 0xFF;
    const int d2 = (message >> 16) & 0xFF;
    // Set ahead of the filter tests, so these two fields also change for a message that is then
    // refused.
    m_pCommon->m_defaultZ = port;
    m_pCommon->m_defaultW = channel;

    if (m_filter == kRealTime) {
        // Filter 0 skips the table. A number above 6 is refused before the lookup, which keeps an
        // odd value from a record from reading past the six entries.
        if (m_realTimeFilter != 0 &&
            (m_realTimeFilter > 6 || status != kRealTimeStatus[m_realTimeFilter - 1]))
            return;
        if (status == 0xF2) {
            // Song position carries 14 bits, low seven first: data bytes 0x10 and 0x02 give 16 +
            // 256 = 272. The position goes into m_defaultY, while the macro's value is the status
            // itself.
            m_pCommon->m_defaultY = d1 | d2 << 7;
            Run(0xF2);
        } else {
            Run(status);
        }
        return;
    }
    // The channel in the status byte counts from 0 and the setting from 1, so setting 10 matches
    // nibble 9.
    const bool channelOk = m_channelSelect == 0    ? channel == m_pCallback->GetMIDIChannel()
                           : m_channelSelect <= 16 ? channel == m_channelSelect - 1
                                                   : true;
    if (!channelOk)
        return;
    const int kind = status & 0xF0;
    if (m_filter < kRealTime) {
        if (kind != 0x80 + 16 * m_filter)
            return;
        // A negative setting switches the comparison for that byte off.
        if ((m_byte1 >= 0 && d1 != m_byte1) || (m_byte2 >= 0 && d2 != m_byte2))
            return;
        m_pCommon->m_defaultY = d1;
        Run(d2);
    } else if (m_filter == kNoteOnOff) {
        if (kind != 0x80 && kind != 0x90)
            return;
        // A note off counts as value 0 whatever its release velocity, the same value as a note on
        // with velocity 0. Byte 2 is compared with this value, so a setting of 0 catches both ways
        // of ending a note.
        const int value = kind == 0x80 ? 0 : d2;
        if (m_byte2 >= 0 && value != m_byte2)
            return;
        m_pCommon->m_defaultY = d1;
        Run(value);
    } else if ((m_filter == kRpn || m_filter == kNrpn) && kind == 0xB0) {
        // The number and value arrive as controllers, so other kinds of message are dropped before
        // this call. The channel test has already been passed.
        ParameterController(d1, d2);
    }
}

void VTMidiFilterControl::ParameterController(int controller, int d)
{
    const bool nrpn = m_filter == kNrpn;
    // -1 is a wildcard for NRPN only. The number assembled below lies within 0 to 0x3FFF, so an
    // RPN filter set to -1 finds no match.
    const bool any = nrpn && m_parameter == -1;
    const bool selected = any || m_parameter == static_cast<short>(m_currentParameter);
    // Controllers 99 and 98 carry the high and low seven bits of an NRPN number, 101 and 100 those
    // of an RPN. Either half may come first, as each replaces its own bits and keeps the other's:
    // 99 with 1 and 98 with 8 give 128 + 8 = 136.
    if (controller == (nrpn ? 99 : 101)) {
        m_currentParameter = static_cast<WORD>((m_currentParameter & 0x7F) | (d & 0x7F) << 7);
    } else if (controller == (nrpn ? 98 : 100)) {
        m_currentParameter = static_cast<WORD>((m_currentParameter & 0x3F80) | (d & 0x7F));
    } else if (controller == 6 && selected) {
        // Until a controller 38 has been accepted, an NRPN's controller 6 is taken as a complete
        // 7-bit value and runs at once. After that it only stores the high bits, so that one
        // change does not run the macro twice.
        if (!nrpn || m_lsbSeen) {
            // The LSB follows and runs.
            m_parameterValue = static_cast<WORD>((m_parameterValue & 0x7F) | (d & 0x7F) << 7);
            return;
        }
        m_parameterValue = static_cast<WORD>(d);
        if (any)
            m_pCommon->m_defaultY = m_currentParameter;
        Run(d);
    } else if (controller == 38) {
        if (!nrpn) {
            if (!selected)
                return;
            // Joins the high bits kept from controller 6 with these low ones: 64 and then 5 give
            // 8192 + 5 = 8197. RPN values run unsigned.
            m_parameterValue = static_cast<WORD>((m_parameterValue & 0x3F80) | (d & 0x7F));
            Run(m_parameterValue);
            return;
        }
        auto* doc = dynamic_cast<VTEditDoc*>(m_pCallback->GetEditDoc());
        // With this flag set, controller 38 is ignored and m_lsbSeen is not raised here. If the
        // document is absent or of another class, the flag counts as clear.
        if (doc && doc->m_noCC38)
            return;
        // Raised before the selection test, so a controller 38 meant for another parameter also
        // shows that low bytes are being sent.
        m_lsbSeen = 1;
        if (!selected)
            return;
        // The mask drops the old low bits and also the sign bits that the step below may have left
        // in m_parameterValue.
        int value = (m_parameterValue & 0x3F80) | (d & 0x7F);
        const Synth* info = m_pCallback->GetInfo();
        // Bit 13 is the sign of a 14-bit value. Adding 0xC000 fills the two bits above it: 0x3FFF
        // becomes 0xFFFF, or -1, and 0x2000 becomes 0xE000, or -8192. Without synth information
        // the value is treated as signed.
        if ((value & 0x2000) && !(info && info->m_manufacturerId == kUnsignedNrpnMaker))
            value += 0xC000;
        m_parameterValue = static_cast<WORD>(value);
        if (any)
            m_pCommon->m_defaultY = m_currentParameter;
        // The field is an unsigned word, so the cast to short is what delivers 0xFFFF as -1
        // instead of 65535.
        Run(static_cast<short>(m_parameterValue));
    }
}

// ---- Painting ---------------------------------------------------------------------------------

void VTMidiFilterControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    // Outside this mode nothing is drawn, which keeps the control invisible in normal use.
    if (m_pCallback->GetWJMode())
        PaintNamePlate(*this, dc, w, h, 0x00007F);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTMidiFilterControl::Copy(VTControl& source, bool newId, bool)
{
    if (!CopyBase(source, newId))
        return;
    // The cast is unchecked and needs the source to be a VTMidiFilterControl, so it must stay
    // behind the CopyBase test.
    auto& other = static_cast<VTMidiFilterControl&>(source);
    m_filter = other.m_filter;
    m_byte1 = other.m_byte1;
    m_byte2 = other.m_byte2;
    m_realTimeFilter = other.m_realTimeFilter;
    m_channelSelect = other.m_channelSelect;
}

void VTMidiFilterControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // A false result means that the specific rows are not wanted, and the list is left as
    // AddGeneralRows made it.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "MIDI Filter/Input Control",
                        "Common (Activate)"))
        return;
    const char* standard = "control parameters when a standard MIDI message filter is selected";
    rows.Add(new HeaderEdit(*this, nullptr, "MIDI Filter Parameters",
                            "MIDI Filter specific parameters"));
    rows.Add(new UByteListEdit(&m_filter, ListNames(kFilterNames), 0, *this, nullptr,
                               "Filter for", "Select the type of MIDI data to wake this control",
                               nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "MIDI & RPN/NRPN Parameters", standard));
    rows.Add(new UByteListEdit(&m_channelSelect, ListNames(kChannelNames), 0, *this, nullptr,
                               "Channel Select", "Select the MIDI channel to accept", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Standard MIDI Parameters", standard));
    // The lower limit of -1 is the "any" setting that MIDIFlow tests for; 127 is the highest MIDI
    // data byte.
    rows.Add(new SByteEdit(&m_byte1, -1, 127, *this, nullptr, "Byte 1 =",
                           "the value data Byte 1 must be to trigger", nullptr));
    rows.Add(new SByteEdit(&m_byte2, -1, 127, *this, nullptr, "Byte 2 =",
                           "the value data Byte 2 must be to trigger", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Real Time Message Filter",
                            "when Real Time is selected, these parameters generate the data"));
    rows.Add(new UByteListEdit(&m_realTimeFilter, ListNames(kRealTimeNames), 0, *this, nullptr,
                               "Filter for",
                               "Select the type of Real Time MIDI messages to monitor", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "RPN / NRPN Parameters",
                            "Parameter for RPN/NRPN operation"));
    // 0x3FFF is the largest number two 7-bit halves can form.
    rows.Add(new SWordEdit(&m_parameter, -1, 0x3FFF, *this, nullptr, "RPN/NRPN =",
                           "the RPN or NRPN we are looking for", nullptr));
}
