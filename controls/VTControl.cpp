// VTControl: construction, the empty defaults, values (set, step, clamp, defaults, random),
// transmit rules, texts and names.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cstdint>
#include <string>

#include "controls/ControlDocuments.h"
#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Wnd.h"

// The other fields take their first values where they are declared.
VTControl::VTControl(VTCallback& callback) : m_pCallback(&callback)
{
    // No id is drawn from the callback while a file loads: GetNextId is not called then and the id
    // stays 0. Otherwise the number is cut to the 16 bits of m_id.
    m_id = callback.GetFileLoading() ? 0 : static_cast<WORD>(callback.GetNextId());
    // The starting size follows the system character cell: a cell of 8 by 16 gives a control of 32
    // by 19.
    m_width = static_cast<short>(4 * callback.SysCharW());
    m_height = static_cast<short>(callback.SysCharH() + 3);
    ClearTextField(m_name);
}

VTControl::~VTControl() = default;

char* VTControl::EditHelp()
{
    // The buffer is made on the first call, and later calls return the same one. Just the first
    // and last bytes are set, so the bytes between hold no defined text and readers must stop at
    // the first 0.
    if (!m_help) {
        m_help.reset(new char[kHelpSize]);
        m_help[0] = 0;
        m_help[kHelpSize - 1] = 0;
    }
    return m_help.get();
}

void VTControl::CopyHelp(const VTControl& source)
{
    // With no help in the source, an existing buffer is emptied rather than freed, so pointers
    // handed out by EditHelp stay valid.
    if (source.m_help)
        std::memcpy(EditHelp(), source.m_help.get(), kHelpSize);
    else if (m_help)
        m_help[0] = 0;
}

// ---- Empty defaults ---------------------------------------------------------------------------

bool VTControl::Create(CWnd*) { return true; }
void VTControl::Destroy() {}
void VTControl::LButtonDblClk(int, CPoint&) {}
void VTControl::RButtonDblClk(int, CPoint&) {}
void VTControl::Paint(CDC&) {}
int VTControl::GetNumCommon() { return 0; }
// Callers pass 0 to GetNumCommon() - 1 for the blocks in turn and -1 for the main block. Null is
// an allowed answer, so loops over the blocks test each one before using it.
VTCommon* VTControl::GetCommon(int) { return nullptr; }
void VTControl::CopyCommon(VTCommon&, int) {}
void VTControl::NewDispGadget() { Invalidate(false); }
int VTControl::NewDispEquiv(CDC*, short, int) { return 1; }
void VTControl::ParentNotify(unsigned, int, int) {}
int VTControl::GetSelected() { return m_selected; }
// Goes through the virtual GetData, so a type that overrides GetData changes this result too.
int VTControl::GetVal() { return GetData(); }
int VTControl::GetDataRaw() { return GetRawData(); }
void VTControl::GetMinMaxRaw(int& min, int& max) { GetMinMax(min, max); }
bool VTControl::canNumberEdit() { return false; }
int VTControl::SetText(const char*) { return 0; }
void VTControl::OnScale(float, float) {}
int VTControl::ShowPopup() { return 0; }
void VTControl::Capitalize() {}
void VTControl::MIDIFlow(unsigned, int) {}
void VTControl::SysXFlow(unsigned char*, unsigned, int) {}
void VTControl::SetHide(int hide) { m_hidden = hide; }
int VTControl::GetPopupStyle() { return 0; }
void VTControl::SetPopupStyle(int) {}
unsigned VTControl::GetPopupID() { return 0; }
void VTControl::SetPopupID(unsigned) {}
int VTControl::GetPopupOffset() { return 0; }
void VTControl::SetPopupOffset(int) {}
void VTControl::SetCCState(bool on) { m_ccState = on ? 1 : 0; }
bool VTControl::GetCCState() { return m_ccState != 0; }
void VTControl::OnTimer(unsigned long) {}
void VTControl::MacFlipLong(unsigned&) {}
unsigned* VTControl::MacFlipLong(unsigned* value) { return value; }
void VTControl::MacFlipLong(int&) {}
void VTControl::SetDropIcon(int) {}
void VTControl::SetHAlign(int) {}
void VTControl::SetDrawSelectFrame(bool on) { m_drawSelectFrame = on ? 1 : 0; }
bool VTControl::GetDrawSelectFrame() { return m_drawSelectFrame != 0; }
bool VTControl::GetDisable() { return m_disabled != 0; }
void VTControl::PaintDisable(CDC&) {}
void VTControl::MainThreadDiskLoadInit() {}
bool VTControl::GetBlockWindowActivate() { return m_blockWindowActivate != 0; }
void VTControl::SetBlockWindowActivate(bool on) { m_blockWindowActivate = on ? 1 : 0; }
void VTControl::PaintControl(CDC&, CDC&, int, int) {}
// Without a main block there is no value for DeltaVal to step.
bool VTControl::CanMouseWheel() { return GetCommon(-1) != nullptr; }
void VTControl::LButtonDownCustom(int, CPoint&) {}
// Counts the base object alone; the separately allocated help buffer and the fields of derived
// types are not in it.
unsigned VTControl::GetMemSize() { return sizeof(VTControl); }
void VTControl::SetStyle(int) {}
void VTControl::CopyProperties() {}
void VTControl::PasteProperties() {}
const char* VTControl::GetTypeName() { return m_pCallback->GetTypeName(m_type); }

void VTControl::SetDisable(bool on)
{
    m_disabled = on ? 1 : 0;
    Invalidate(false);
}

void VTControl::GetRect(CRect& rect)
{
    // The shorts are added as int, so a far edge past 32767 does not wrap in the sum.
    rect = CRect(m_left, m_top, m_left + m_width, m_top + m_height);
}

int VTControl::GetHide()
{
    // A layer that is switched off hides the control whatever its own flag says. m_hidden is left
    // alone, so the control's own state applies again once the layer is back on.
    if (m_pCallback->GetMasterLayerStateForLayer(m_layer) == 0)
        return 1;
    return m_hidden;
}

// ---- Blocks -----------------------------------------------------------------------------------

bool VTControl::isReversed(VTCommon* block)
{
    block = BlockOrMain(block);
    // A block may run backwards, such as m_min 127 and m_max 0. Code that needs ordered bounds
    // takes GetLow and GetHigh instead of the raw fields.
    return block && block->m_max < block->m_min;
}

int VTControl::GetLowVal(VTCommon* block)
{
    block = BlockOrMain(block);
    return block ? block->GetLow() : 0;
}

int VTControl::GetHighVal(VTCommon* block)
{
    block = BlockOrMain(block);
    return block ? block->GetHigh() : 0;
}

int VTControl::GetRange(VTCommon* block, int* low) { return static_cast<int>(RangeSpan(block, low)); }

long long VTControl::RangeSpan(VTCommon* block, int* low)
{
    if (low)
        *low = GetLowVal(block);
    // Both bounds count, so 0 to 127 gives 128. The subtraction is widened first: 0 to 2147483647
    // gives 2147483648, which an int could not hold. Without a block both bounds are 0 and the
    // result is 1.
    return static_cast<long long>(GetHighVal(block)) - GetLowVal(block) + 1;
}

void VTControl::LimitVal(VTCommon* block, int& value)
{
    // Without any block there are no bounds, and the value is left as it came.
    block = BlockOrMain(block);
    if (!block)
        return;
    if (value < block->GetLow())
        value = block->GetLow();
    else if (value > block->GetHigh())
        value = block->GetHigh();
}

void VTControl::SetCommMode(int mode)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        if (VTCommon* block = GetCommon(i))
            block->m_commMode = static_cast<BYTE>(mode);
    }
}

void VTControl::EditCommonParm(void (*fn)(VTCommon*))
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        if (VTCommon* block = GetCommon(i))
            fn(block);
    }
}

void VTControl::OnActivate()
{
    VTCommon* block = GetCommon(-1);
    // The activate macro runs with the current value, and just when the block has macro data or a
    // function in slot 6.
    if (block && (block->m_pActivate || block->m_functionIds[6]))
        m_pCallback->MidiMacroABuf(block, m_pCallback->GetData(block));
}

int VTControl::GetData()
{
    // Reads block 0, whereas GetRawData and GetMinMax ask for the main block with -1; a derived
    // type with several blocks must keep the two apart.
    VTCommon* block = GetCommon(0);
    return block ? m_pCallback->GetData(block) : 0;
}

int VTControl::GetRawData()
{
    VTCommon* block = GetCommon(-1);
    if (!block)
        return 0;
    // The sources are tried in a fixed order: a retrieve function first, then the retrieve macro
    // if it is both enabled and present, and last the stored data at the block's retrieve offset.
    if (block->m_functionIds[0])
        return m_pCallback->ExecuteFn(block, block->m_functionIds[0], block->m_functionIds[1],
                                      block->m_defaultW, 0, block->m_defaultY, block->m_defaultZ);
    if (block->m_useRetrieveMacro && block->m_pRetrieve)
        return m_pCallback->MidiMacroRBuf(block, 0, m_pCallback->GetDataPtr());
    return m_pCallback->GetByte(m_pCallback->GetInfo(), m_pCallback->GetDataPtr(),
                                static_cast<int>(block->m_retrieveOffset));
}

void VTControl::GetMinMax(int& min, int& max)
{
    VTCommon* block = GetCommon(-1);
    // The bounds are given as stored, so min is above max for a reversed block.
    min = block ? block->m_min : 0;
    max = block ? block->m_max : 0;
}

void VTControl::SetMin(int value, int n)
{
    VTCommon* block = GetCommon(n);
    // An unchanged bound causes no redraw. The block's current value is not limited to the new
    // bound here.
    if (block && block->m_min != value) {
        block->m_min = value;
        Invalidate(false);
    }
}

void VTControl::SetMax(int value, int n)
{
    VTCommon* block = GetCommon(n);
    if (block && block->m_max != value) {
        block->m_max = value;
        Invalidate(false);
    }
}

bool VTControl::isEdited()
{
    VTCommon* block = GetCommon(-1);
    // Edited state is defined for controls with exactly one block; those with none or several
    // report false even if a value differs from the backup.
    if (GetNumCommon() != 1 || !block)
        return false;
    return m_pCallback->GetData(block) != m_pCallback->GetDataBackup(block);
}

// ---- Values -----------------------------------------------------------------------------------

bool VTControl::DeltaVal(int step, VTCommon* block)
{
    block = BlockOrMain(block);
    if (!block)
        return false;
    const int current = m_pCallback->GetData(block);
    // A positive step moves towards m_max. With m_min 127 and m_max 0, a step of 1 from 60 becomes
    // -1 and gives 59.
    if (block->m_max < block->m_min)
        step = -step;
    int value = current + step;
    LimitVal(block, value);
    // At the end of the range the limited value equals the current one, so nothing is written,
    // redrawn or sent.
    if (value == current)
        return false;
    m_pCallback->SetData(block, value, false);
    InvalidateQueue(nullptr, false);
    TransmitOnChange(block);
    // Arms TransmitOnRelease, which sends nothing unless a change was recorded.
    m_changed = 1;
    return true;
}

bool VTControl::SetVal(int value, bool relative, VTCommon* block, int noHostNotify,
                       bool transmit, bool force, bool queued)
{
    block = BlockOrMain(block);
    if (!block)
        return false;
    const int current = m_pCallback->GetData(block);
    // Relative means counted from the lower bound, not from the current value: in a range of 10 to
    // 20, a value of 3 becomes 13.
    if (relative)
        value += block->GetLow();
    LimitVal(block, value);
    // With force set, an equal value is still written, redrawn and, if asked for, transmitted.
    if (value == current && !force)
        return false;
    // The queued path stores through SetDataOnly, asks for a queued redraw and then updates the
    // linked controls itself. The direct path makes no such call and redraws at once.
    if (queued) {
        m_pCallback->SetDataOnly(block, value, noHostNotify != 0);
        m_changed = 1;
        InvalidateQueue(block, false);
        m_pCallback->UpdateLinkedControls(block, false);
    } else {
        m_pCallback->SetData(block, value, noHostNotify != 0);
        m_changed = 1;
        Invalidate(false);
    }
    VTEditDoc* document = EditDocument(*m_pCallback);
    // While the document is mixing, the value is stored but not sent. The result is still true, as
    // it tells that the value was written, not that it was transmitted.
    if (transmit && !(document && document->m_mixing))
        TransmitOnChange(block);
    return true;
}

bool VTControl::SetValZero(int value)
{
    return SetVal(value, true, nullptr, 0, true, false, false);
}

void VTControl::SetValWithInvalidateQueue(int value)
{
    SetVal(value, false, nullptr, 0, true, false, true);
}

void VTControl::Refresh()
{
    // Refused when the run environment is not 0. With no VTBasics object the check is passed and
    // the refresh goes ahead.
    if (m_pCallback->GetVTBasics() && m_pCallback->GetVTBasics()->MainEnvironment(-1) != 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "VTControl::Refresh() can't be safely called from a plug-in (macro GU for "
                      "Ctl#%d) - operation cancelled",
                      m_id);
        OutputDebugString(text);
        return;
    }
    for (int i = 0; i < GetNumCommon(); ++i) {
        // Each block gets its own current value back, so the data stays as it is while the store
        // step is repeated.
        if (VTCommon* block = GetCommon(i))
            m_pCallback->SetDataOnly(block, m_pCallback->GetData(block), false);
    }
    Invalidate(false);
}

void VTControl::AllMacros()
{
    if (m_pCallback->GetVTBasics() && m_pCallback->GetVTBasics()->MainEnvironment(-1) != 0) {
        OutputDebugString("VTControl::AllMacros() can't be safely called from a plug-in (macro "
                          "GU) - operation cancelled");
        return;
    }
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (!block)
            continue;
        // Read once before the macros run, so all three get the same value even if one of them
        // alters the data.
        const int value = m_pCallback->GetData(block);
        m_pCallback->MidiMacroSBuf(block, value);
        m_pCallback->MidiMacroTBuf(block, value);
        m_pCallback->MidiMacroABuf(block, value);
    }
}

int VTControl::SetDefault(bool force)
{
    int set = 0;
    bool allSimple = true;
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        // Unless forced, a default of 0 counts as no default and the block keeps its value.
        if (!block || (!force && block->m_default == 0))
            continue;
        m_pCallback->SetData(block, block->m_default, false);
        ++set;
        allSimple = allSimple && block->m_simpleDefault;
    }
    if (set == 0)
        return 0;
    // The result is 0 when no block was set, 2 when every block that was set has a simple default,
    // and 1 otherwise. Two blocks set, one of them not simple, give 1.
    return allSimple ? 2 : 1;
}

void VTControl::CopyTo(unsigned char* patch)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (!block)
            continue;
        // The order matters: the value is read from the current data, then the data pointer is
        // switched to the target patch for the write and put back. Restoring it inside the loop
        // lets the next block read from the current data again.
        const int value = m_pCallback->GetData(block);
        unsigned char* previous = m_pCallback->SetDataPtr(patch);
        m_pCallback->SetData(block, value, false);
        m_pCallback->SetDataPtr(previous);
    }
}

void VTControl::Random(int withinPercent)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        // Blocks with a randomize type above 1 keep their value.
        if (!block || block->m_randomizeType > 1)
            continue;
        const int low = block->GetLow();
        const int high = block->GetHigh();
        // Taken as double because the distance between two int bounds can exceed an int.
        const double range = static_cast<double>(high) - low;
        int value;
        if (withinPercent == 0) {
            value = static_cast<int>(std::trunc(range * std::rand() / 2147483647.0 + 0.5)) + low;
        } else {
            // withinPercent just selects this branch; the width comes from MainRandom. With 10
            // percent and a range of 200 the span is 20, so the value moves by -10 to 10 around
            // the current one.
            const double span = m_pCallback->MainRandom(-1) / 100.0 * range;
            value = m_pCallback->GetData(block) +
                    static_cast<int>(std::trunc(span * -0.5 + std::rand() * span / 2147483647.0));
        }
        // A move around a value near a bound can leave the range, so the result is limited before
        // it is stored.
        if (value < low)
            value = low;
        else if (value > high)
            value = high;
        m_pCallback->SetData(block, value, false);
        Invalidate(false);
    }
}

// ---- Transmit ---------------------------------------------------------------------------------

void VTControl::TransmitValue(VTCommon* block)
{
    // The block is passed on unchecked: callers must have resolved null to a real block first.
    m_pCallback->MidiMacroTBuf(block, m_pCallback->GetData(block));
}

void VTControl::TransmitMacro()
{
    // Sends every block whatever its transmit mode, and leaves m_changed as it was.
    for (int i = 0; i < GetNumCommon(); ++i) {
        if (VTCommon* block = GetCommon(i))
            TransmitValue(block);
    }
}

void VTControl::Transmit(VTCommon* block)
{
    // In mode 4 both calls send, so the value goes out twice if a change is pending.
    TransmitOnChange(block);
    TransmitOnRelease(block);
}

void VTControl::TransmitOnChange(VTCommon* block)
{
    block = BlockOrMain(block);
    if (!block)
        return;
    // Modes 0 and 4 send on each change; modes 1 and 4 send on release; mode 2 sends the data file
    // on release instead of the value. Other modes send nothing.
    const int mode = block->GetCommMode();
    if (mode == 0 || mode == 4)
        TransmitValue(block);
}

void VTControl::TransmitOnRelease(VTCommon* block)
{
    block = BlockOrMain(block);
    if (!block || !m_changed)
        return;
    const int mode = block->GetCommMode();
    if (mode == 1 || mode == 4)
        TransmitValue(block);
    else if (mode == 2)
        m_pCallback->MidiSendDataFile();
    // Cleared in every mode, so one change leads to at most one release transmit. The flag belongs
    // to the control, not the block: a release for one block ends the pending state for the others
    // too.
    m_changed = 0;
}

// ---- Texts ------------------------------------------------------------------------------------

void VTControl::ValueText(VTCommon* block, int value, bool signedStyle, char* out, int size)
{
    if (size <= 0)
        return;
    out[0] = 0;
    const int offset = GetPopupOffset();
    const int low = block->GetLow();
    const int high = block->GetHigh();
    int style = GetPopupStyle();
    VTControl* source = nullptr;
    // Styles 2 and 4 borrow the text of another control. If that control is missing or is this
    // one, the plain number is shown; asking itself would recurse without end.
    if (style == 2 || style == 4) {
        source = m_pCallback->GetControl(static_cast<int>(GetPopupID()));
        if (!source || source == this)
            style = 0;
    }
    switch (style) {
    // The plus sign appears when the shifted range reaches below 0. With bounds 0 to 127 and an
    // offset of -64, value 69 shows as "+5" and 64 as "+0" in signed style.
    case 0:
        // In 64 bits: a damaged record's offset may carry the value past int.
        std::snprintf(out, static_cast<size_t>(size),
                      signedStyle && static_cast<long long>(low) + offset < 0 ? "%+lld" : "%lld",
                      static_cast<long long>(value) + offset);
        break;
    // The share is the position between the bounds, without the offset: in 0 to 127, value 64
    // gives 50.4 and shows as "50%".
    case 1: {
        // An empty range has no share to show.
        const int percent = high == low ? 0
                                        : static_cast<int>(std::lround(
                                              (static_cast<double>(value) - low) * 100.0 /
                                              (static_cast<double>(high) - low)));
        std::snprintf(out, static_cast<size_t>(size), "%d%%", percent);
        break;
    }
    case 2:
    case 4:
        // The offset is added here, before the other control applies its own style and offset to
        // the value.
        source->GetStringForValue(out, size, value + offset);
        break;
    case 3: {
        // Starts zeroed, so an entry that is not filled in shows as empty text.
        char entry[256] = {};
        m_pCallback->ReadFromEditorIni(static_cast<int>(GetPopupID()), value + offset, entry);
        std::snprintf(out, static_cast<size_t>(size), "%s", entry);
        break;
    }
    default:
        break;
    }
}

void VTControl::GetString(char* out, int size)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    size_t used = 0;
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (!block)
            continue;
        char text[256];
        ValueText(block, m_pCallback->GetData(block), true, text, sizeof text);
        // ValueText has no text for styles above 4; skipping them avoids a result of bare commas.
        if (GetPopupStyle() > 4)
            continue;
        // Joined texts stop at the caller's buffer.
        const int written = std::snprintf(out + used, static_cast<size_t>(size) - used, "%s%s",
                                          used ? ", " : "", text);
        // snprintf returns the length it wanted, not what fitted, so the position is held at size
        // - 1. With size 8, "100" and then ", 100" would reach 8; it stays at 7 and the buffer
        // holds "100, 10".
        used = std::min(static_cast<size_t>(size) - 1, used + static_cast<size_t>(written));
    }
}

void VTControl::GetStringForValue(char* out, int size, int value)
{
    VTCommon* block = GetCommon(-1);
    if (!block) {
        if (out && size > 0)
            out[0] = 0;
        return;
    }
    // Uses the unsigned style, so a positive number has no plus sign here, unlike in GetString.
    if (out)
        ValueText(block, value, false, out, size);
}

void StripHiddenParts(CString& name)
{
    std::string text(static_cast<const char*>(name));
    // Erasing pulls the rest of the text up to the same index, so the search resumes there. Parts
    // do not nest: "a[[b[[c]]d]]" ends at the first "]]" and leaves "ad]]".
    for (size_t open = text.find("[["); open != std::string::npos; open = text.find("[[", open)) {
        const size_t close = text.find("]]", open + 2);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    name = text.c_str();
}

void VTControl::StripName(CString& name) { StripHiddenParts(name); }

// There is no size argument: the buffer must hold 256 bytes, the limit used for the stripped name.
// It is left untouched when no block has the id.
int VTControl::VstParameterName(unsigned long id, char* out)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (!block || block->m_vstId != id)
            continue;
        // A host name set on the block wins and is given as it is, without stripping hidden parts.
        if (block->m_hostName[0]) {
            std::strcpy(out, block->m_hostName);
            return 1;
        }
        CString name(m_name);
        StripName(name);
        // A name that is empty after stripping is reported as one space, so the host still gets a
        // character.
        std::snprintf(out, 256, "%s", name.IsEmpty() ? " " : static_cast<const char*>(name));
        return 1;
    }
    return 0;
}

int VTControl::VstSetValue(unsigned long id, float value)
{
    // The first block with the id decides. A result of 0 means either that no block has the id or
    // that the block did not take the value.
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (block && block->m_vstId == id)
            return block->VstSetValue(value) ? 1 : 0;
    }
    return 0;
}

float VTControl::VstGetValue(unsigned long id, unsigned long)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        // Preset to 0, the same answer an unknown id gets, so a caller cannot tell the two apart
        // from the result.
        float value = 0;
        if (block && block->m_vstId == id) {
            block->VstGetValue(&value);
            return value;
        }
    }
    return 0;
}
