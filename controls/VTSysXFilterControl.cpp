// VTSysXFilterControl: the "SYSX" record, matching and the copies a match makes, its look in
// the designer and its rows.
#include "controls/VTSysXFilterControl.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "controls/ControlPaint.h"
#include "controls/ControlDocuments.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Tests each incoming SysEx message against up to 32 per-byte criteria and, on a match, copies
// parts of it to other places. SysXFlow drives this in a fixed order: Matches, the V variable
// copy, DirectCopy into the patch, the activate macro, then MemoryBlit into another document's
// data. V variables are the shared state: matching and copying fill them, and the blit takes its
// parameters from them. WriteTail and ReadTail define one byte layout that serves saving, loading
// and copying between controls, so the two must stay in step.
const char kSysXFilterTag[4] = {'S', 'Y', 'S', 'X'};
// 32 criteria bytes, four words (8), four longs (16) and five words (10) make 66. A new field
// changes this sum as well as WriteTail and ReadTail.
constexpr unsigned kSysXFilterTail = 66;
constexpr int kLastVVar = 8191;
constexpr UINT kMsgPatchChanged = 32874;
constexpr UINT kSysXFilterMsgSetGetDataFile = 33165;

// The names of the criterion values and the labels of the 32 Byte rows, made once.
struct Names {
    char criteria[kSysXCriteria][20];
    char labels[32][10];
    CStringArray list;
};

const Names& TheNames()
{
    static Names names;
    static std::once_flag made;
    // The table is filled under call_once, so callers on different threads see it complete. It is
    // static and never freed, which keeps pointers to its strings valid for the life of the
    // program.
    std::call_once(made, [] {
        for (int v = 0; v < kSysXCriteria; ++v) {
            char* name = names.criteria[v];
            // Below kSysXF7 a criterion is stored as the wanted byte plus one: value 10 stands for
            // byte 9 and reads "09 (9)". Matches applies the same offset.
            if (v == kSysXAny)
                std::snprintf(name, 20, "-- any value --");
            else if (v < kSysXF7)
                std::snprintf(name, 20, "%2.2X (%d)", v - 1, v - 1);
            else if (v == kSysXF7)
                std::snprintf(name, 20, "F7 (247)");
            else if (v < kSysXEnd)
                std::snprintf(name, 20, "VBase+%d", v - kSysXVBase);
            else
                std::snprintf(name, 20, "End");
            // Names are added in order of value, so an entry's index in the list equals the
            // criterion it stands for. The Byte rows rely on that.
            names.list.Add(name);
        }
        for (int i = 0; i < 32; ++i)
            std::snprintf(names.labels[i], sizeof names.labels[i], "Byte %d", i);
    });
    return names;
}

}  // namespace

VTControl* CreateSysXFilterControl(VTCallback& callback) { return new VTSysXFilterControl(callback); }

const char* VTSysXFilterControl::CriterionName(int value)
{
    // A value out of range gives an empty string, not null. The pointer leads into the shared
    // table, so the caller must not free it.
    return value >= 0 && value < kSysXCriteria ? TheNames().criteria[value] : "";
}

VTSysXFilterControl::VTSysXFilterControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 21;
    m_style = 1;
    m_excludeFromWindowSize = 1;
    std::strcpy(m_name, "XF");
    m_width = 40;
    m_height = 16;
    m_pCommon = callback.CreateCommon(this);
    // The block may be null, and the code that uses it later checks for that too.
    if (m_pCommon) {
        m_pCommon->m_max = 0;
        m_pCommon->m_pluginId = -1;
    }
}

// The control owns its common block.
VTSysXFilterControl::~VTSysXFilterControl() { delete m_pCommon; }

// ---- Record -----------------------------------------------------------------------------------

unsigned VTSysXFilterControl::SaveSize() { return QuickSaveSize(m_pCommon, kSysXFilterTail); }

void VTSysXFilterControl::WriteTail(unsigned char* tail)
{
    // The order here is the record format: criteria at 0, words at 32, the direct copy at 40, the
    // message size at 52 and the blit words at 56. ReadTail takes the fields in the same order.
    record::Writer t(tail, kSysXFilterTail);
    t.Bytes(m_bytes, 32);
    for (WORD w : {m_vvarSysExOffset, m_vvarOffset, m_vvarBytes, m_variableBase})
        t.Word(w);
    // The signed byte count travels as its unsigned bit pattern: -2 is written as 0xFFFFFFFE, and
    // the cast in ReadTail turns it back into -2.
    for (DWORD l : {m_directSysExOffset, m_dstOffset, static_cast<DWORD>(m_directBytes), m_msgSize})
        t.Long(l);
    for (WORD w : {m_memBltEnableVar, m_memBltSrcOfsVar, m_memBltDstIdVar, m_memBltDstOfsVar,
                   m_memBltBytesVar})
        t.Word(w);
}

void VTSysXFilterControl::ReadTail(const unsigned char* tail, unsigned count)
{
    record::Reader r(tail, count);
    // A tail shorter than 32 bytes fills only the leading criteria; the others keep their values.
    r.Bytes(m_bytes, std::min(32u, r.Left()));
    for (WORD* w : {&m_vvarSysExOffset, &m_vvarOffset, &m_vvarBytes, &m_variableBase})
        *w = static_cast<WORD>(r.Word(*w));
    // Older records end before the direct copy, before Msg Size or before the blit.
    if (!r.Has(12))
        return;
    // The three longs are read as a group or not at all. A tail of 52 bytes ends after them, so
    // the message size and the blit fields keep what they had.
    m_directSysExOffset = r.Long();
    m_dstOffset = r.Long();
    m_directBytes = static_cast<int>(r.Long());
    if (!r.Has(4))
        return;
    m_msgSize = r.Long();
    if (!r.Has(10))
        return;
    for (WORD* w : {&m_memBltEnableVar, &m_memBltSrcOfsVar, &m_memBltDstIdVar, &m_memBltDstOfsVar,
                    &m_memBltBytesVar})
        *w = static_cast<WORD>(r.Word());
}

void VTSysXFilterControl::Save(unsigned char* buffer, unsigned size)
{
    unsigned char tail[kSysXFilterTail];
    WriteTail(tail);
    QuickSave(buffer, size, kSysXFilterTag, m_pCommon, tail, kSysXFilterTail);
}

void VTSysXFilterControl::Load(unsigned char* buffer, unsigned size)
{
    unsigned char tail[kSysXFilterTail] = {};
    const int count = QuickLoad(buffer, size, kSysXFilterTag, m_pCommon, tail, sizeof tail);
    // With no tail bytes, or a negative result from QuickLoad, the filter fields stay as they
    // were.
    if (count > 0)
        ReadTail(tail, static_cast<unsigned>(count));
}

// ---- Messages ---------------------------------------------------------------------------------

bool VTSysXFilterControl::Matches(const unsigned char* data, unsigned length)
{
    // Only the first 32 bytes are tested; whatever follows in a longer message does not affect the
    // match.
    const unsigned n = std::min(length, 32u);
    for (unsigned i = 0; i < n; ++i) {
        const BYTE test = m_bytes[i];
        const unsigned char b = data[i];
        // The end criterion accepts the message at once, whatever this byte and the later ones
        // hold.
        if (test == kSysXEnd)
            return true;
        bool pass;
        // Any value means any 7-bit data byte, so status bytes such as F0 or F7 fail here.
        if (test == kSysXAny)
            pass = b < 0x80;
        else if (test < kSysXF7)
            pass = b == test - 1;
        else if (test == kSysXF7)
            pass = b == 0xF7;
        else if (test < kSysXEnd) {
            pass = b < 0x80;
            // The criterion's distance from kSysXVBase picks the variable: with a variable base of
            // 100, kSysXVBase + 3 stores the byte in variable 103. The store happens during the
            // scan, before later bytes are tested.
            if (pass)
                m_pCallback->SetVVar(m_variableBase + (test - kSysXVBase), b);
        } else {
            pass = false;  // no criterion has this value
        }
        if (!pass)
            return false;
    }
    return true;
}

void VTSysXFilterControl::SysXFlow(unsigned char* data, unsigned length, int port)
{
    // A message size of 0 accepts every length; otherwise the length must be equal. This comes
    // before Matches because matching itself can write V variables.
    if (!data || GetDisable() || (m_msgSize && m_msgSize != length))
        return;
    if (!Matches(data, length))
        return;
    for (unsigned i = 0; i < m_vvarBytes; ++i) {
        const unsigned var = m_vvarOffset + i;
        const unsigned from = m_vvarSysExOffset + i;
        // Stops at the last variable or the end of the message, whichever comes first. With SysEx
        // offset 5, 8 bytes wanted and a length of 10, only bytes 5 to 9 are copied.
        if (var > kLastVVar || from >= length)
            break;
        m_pCallback->SetVVar(static_cast<int>(var), data[from]);
    }
    DirectCopy(data, length);
    if (!m_pCommon)
        return;
    // The port is put in the block before the macro call that is given this block.
    m_pCommon->m_defaultZ = port;
    m_pCallback->MidiMacroABuf(m_pCommon, static_cast<int>(length));
    // Runs after the copies above because its parameters are V variables that this same message
    // may have just set.
    MemoryBlit(data, length);
}

void VTSysXFilterControl::DirectCopy(const unsigned char* data, unsigned length)
{
    if (m_directBytes == 0)
        return;
    // A negative setting is added to the length: with offset 0, -2 on a 20-byte message copies 18
    // bytes. The 64-bit type keeps a sum below zero negative instead of letting it wrap as
    // unsigned.
    long long count = m_directBytes > 0 ? m_directBytes : static_cast<long long>(length) + m_directBytes;
    // No byte beyond the message's end is read.
    count = std::min<long long>(count, static_cast<long long>(length) - m_directSysExOffset);
    // Also covers an offset at or past the end of the message, where the limit above gives zero or
    // less.
    if (count <= 0)
        return;
    // Each byte goes through the bounded unit write: nothing lands outside the patch.
    for (long long i = 0; i < count; ++i) {
        const long long to = static_cast<long long>(m_dstOffset) + i;
        // The destination offset is a DWORD but the write takes an int, so the copy ends before
        // the cast could overflow.
        if (to > INT_MAX)
            break;
        m_pCallback->SetByteForCustom(static_cast<int>(to), data[m_directSysExOffset + i]);
    }
    // Sent once after the whole block, not for each byte, and not at all when there was nothing to
    // copy.
    EditDocMessage(*m_pCallback, kMsgPatchChanged, 0, 0);
}

void VTSysXFilterControl::MemoryBlit(const unsigned char* data, unsigned length)
{
    // The field holds a variable's number, not a flag. Number 0 turns the blit off, so variable 0
    // cannot serve as the enable switch.
    if (!m_memBltEnableVar || !m_pCallback->GetVVar(m_memBltEnableVar))
        return;
    const long long src = m_pCallback->GetVVar(m_memBltSrcOfsVar);
    const int id = m_pCallback->GetVVar(m_memBltDstIdVar);
    const long long dst = m_pCallback->GetVVar(m_memBltDstOfsVar);
    const long long n = m_pCallback->GetVVar(m_memBltBytesVar);
    if (!m_pCallback->inGroup())
        return;
    // The id is narrowed to a signed 16-bit value first, so a variable holding 65535 asks for id
    // -1.
    auto* file = reinterpret_cast<DataFile*>(SetDocMessage(
        *m_pCallback, kSysXFilterMsgSetGetDataFile, static_cast<WPARAM>(static_cast<short>(id)), 0));
    if (file && file->m_pBody) {
        // Only bytes inside the message and inside that data are copied.
        for (long long i = 0; i < n; ++i) {
            const long long from = src + i;
            const long long to = dst + i;
            // Negative positions are skipped, not shifted: with a destination of -2, the first two
            // source bytes are dropped and the third lands at 0.
            if (from < 0 || to < 0)
                continue;
            // Both positions only grow, so once either is past its end no later byte can fit.
            if (from >= length || to >= file->m_bodyLen)
                break;
            VTCallback::SetUnit(file->m_pShdr, file->m_pBody, static_cast<int>(file->m_bodyLen),
                                static_cast<int>(to), data[from]);
        }
    }
    // Runs even if no document was found or no byte was copied. SysXFlow has already made sure
    // that the common block exists.
    m_pCallback->MidiMacroTBuf(m_pCommon, static_cast<int>(length));
}

// ---- Mouse, painting and designer -------------------------------------------------------------

void VTSysXFilterControl::LButtonDown(int flags, CPoint&)
{
    m_pCallback->CloseEditWindow();
    // This flag toggles the selection alone and leaves the current gadget unchanged.
    if (flags & 0x10) {
        SetSelected(!m_selected);
        return;
    }
    SetSelected(1);
    if ((flags & 0x01) || (static_cast<unsigned>(flags) & 0x80000000u) ||
        m_pCallback->GetCurrentGadget() == this)
        return;
    m_pCallback->SetCurrentGadget(this);
    Invalidate(false);
}

void VTSysXFilterControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    m_pCallback->FrameGadget(&dc, this);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTSysXFilterControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    // The control has no look of its own outside this mode.
    if (m_pCallback->GetWJMode())
        PaintNamePlate(*this, dc, w, h, 0x7F0000);
}

void VTSysXFilterControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The call goes to the source with this control's block as the target, so each control keeps
    // its own block.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // Guards the cast below. A source of another type passes on only the base fields and the
    // common block.
    if (source.m_type != m_type)
        return;
    // All 66 bytes of the fields, through their record form.
    unsigned char tail[kSysXFilterTail];
    static_cast<VTSysXFilterControl&>(source).WriteTail(tail);
    // The tail is full length, so every length check in ReadTail passes and all the fields are
    // taken over.
    ReadTail(tail, kSysXFilterTail);
}

void VTSysXFilterControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTSysXFilterControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // A false result means that the rows specific to this control are not wanted.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "SysX Filter Control", "Common (Activate)"))
        return;
    const Names& names = TheNames();
    rows.Add(new HeaderEdit(*this, nullptr, "SysX Filter Parameters",
                            "SysX Filter specific parameters"));
    for (int i = 0; i < 32; ++i)
        rows.Add(new UByteListEdit(&m_bytes[i], names.list, 0, *this, nullptr, names.labels[i],
                                   "criteria for the selected byte", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Additional", "additional parameters"));
    rows.Add(new UWordEdit(&m_variableBase, 0, 2046, *this, nullptr, "Variable Base",
                           "starting position to copy V-variables 0 - 9 into", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "SysEx VVar Copy Settings",
                            "settings to copy the chunk of SysX into V variables"));
    rows.Add(new UWordEdit(&m_vvarSysExOffset, 0, 65535, *this, nullptr, "SysEx Offset",
                           "starting position in the SysX to copy from", nullptr));
    // The limits in these rows bind only what is typed. A loaded record can hold larger numbers,
    // which is why SysXFlow checks against kLastVVar itself.
    rows.Add(new UWordEdit(&m_vvarOffset, 0, 2047, *this, nullptr, "V-var Offset",
                           "starting position in the V-variables to copy to", nullptr));
    rows.Add(new UWordEdit(&m_vvarBytes, 0, 2047, *this, nullptr, "# of Bytes",
                           "the number of bytes to copy from the SysX to the V-variables", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Direct Copy Settings",
                            "Copy a block of parameters direct from incoming SysX to the data"));
    rows.Add(new ULongEdit(&m_directSysExOffset, 0, INT_MAX, *this, nullptr, "SysEx Offset",
                           "starting position in the SysX to copy from", nullptr));
    rows.Add(new ULongEdit(&m_dstOffset, 0, INT_MAX, *this, nullptr, "Dst Offset",
                           "starting position in the editor data to copy to", nullptr));
    // The only signed row: negative counts are measured from the message's length, as DirectCopy
    // does.
    rows.Add(new SLongEdit(&m_directBytes, -INT_MAX, INT_MAX, *this, nullptr, "# of Bytes", "",
                           nullptr));
    rows.Add(new ULongEdit(&m_msgSize, 0, INT_MAX, *this, nullptr, "Msg Size",
                           "Set non-0 if want to accept message of a fixed size only", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Mem Blit Parameters",
                            "parameters to control memory blit (unformatted copy)"));
    struct Var {
        WORD* field;
        const char *label, *help;
    };
    // Each of these fields holds the number of a V variable. The value is looked up when a message
    // arrives, so a macro or an earlier copy can steer the blit.
    const Var vars[] = {
        {&m_memBltEnableVar, "MemBlt Enable VVar", "Set if want to enable blieeing"},
        {&m_memBltSrcOfsVar, "MemBlt SrcOfs VVar", "VVar holds the offset into the incoming data"},
        {&m_memBltDstIdVar, "MemBlt Dst ID VVar", "VVar stores the ID to write to"},
        {&m_memBltDstOfsVar, "MemBlt DstOfs VVar", "VVar holds the offset"},
        {&m_memBltBytesVar, "MemBlt Bytes VVar", "VVar holds number of bytes"},
    };
    for (const Var& v : vars)
        rows.Add(new UWordEdit(v.field, 0, 2047, *this, nullptr, v.label, v.help, nullptr));
}
