// TVTEdit: the commands that act on the edited patch as a whole or on the selected controls:
// the parameter clipboard, restoring, comparing, reloading, the instrument settings, the jump
// marks and the default-value walks of the template commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "core/codec/PatchNames.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/MsgBox.h"
#include "studio/VTStudioDoc.h"

namespace {

// The program's parameter clipboard: (control id, value) pairs shared by every editor.
std::vector<DWORD> g_copyData;

}  // namespace

// Hands out the list itself, not a copy, so a change made by one caller is seen by the next. An
// even index holds a control id and the index after it that control's value, which is why the
// loops below step by two and test i + 1 against the size.
std::vector<DWORD>& ParameterClipboard() { return g_copyData; }

// Read by ShiftControlIds, whose void* argument goes unused, so it has to be set before the walk
// starts. At 0 the walk leaves the ids as they are.
short g_shiftAmt = 0;

// Null without a document, so callers test the result before using it.
VTCallback* TVTEdit::Callback() const { return m_pDoc != nullptr ? m_pDoc->Callback() : nullptr; }

// ---- The parameter clipboard --------------------------------------------------------------------

void TVTEdit::EdCut()
{
    if (m_pDoc == nullptr)
        return;
    // Stays true until a selected control with a data block turns up; the old clipboard is dropped
    // at that moment and not before. Three selected controls, one of them without a block, leave
    // four entries: two ids and two values.
    bool first = true;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr || !control->GetSelected() || control->GetCommon(0) == nullptr)
            continue;
        // A copy that finds nothing to copy keeps what the clipboard held.
        if (first)
            g_copyData.clear();
        first = false;
        g_copyData.push_back(control->m_id);
        // A negative value survives the unsigned clipboard because EdPaste casts it back to int:
        // -1 is held as 0xFFFFFFFF and comes out as -1.
        g_copyData.push_back(static_cast<DWORD>(control->GetData()));
        control->SetSelected(0);
        control->Invalidate(false);
    }
}

// Matches by control id: each clipboard pair goes to the control that carries its id, whatever is
// selected. A pair whose id has no control with a data block here is passed over.
void TVTEdit::EdPaste()
{
    if (m_pDoc == nullptr)
        return;
    VTCallback* callback = m_pDoc->Callback();
    char label[64];
    // Two entries make one parameter, so a clipboard of 6 entries reads "Paste 3 parameters".
    std::snprintf(label, sizeof label, "Paste %d parameters", static_cast<int>(g_copyData.size() / 2));
    m_pDoc->SetUndoLabel(label);
    for (size_t i = 0; i + 1 < g_copyData.size(); i += 2) {
        for (int c = 0; c < m_pDoc->m_controls.GetSize(); ++c) {
            VTControl* control = m_pDoc->m_controls.GetAt(c);
            VTCommon* block = control != nullptr ? control->GetCommon(0) : nullptr;
            if (block == nullptr || control->m_id != g_copyData[i])
                continue;
            if (callback != nullptr)
                callback->SetData(block, static_cast<int>(g_copyData[i + 1]), false);
            control->Invalidate(false);
            // Ends the scan at the first match; a later control with the same id gets no write
            // from this pair.
            break;
        }
    }
    m_pDoc->InitializeVariablesAndRefresh(9);
    if (callback != nullptr)
        callback->SetDirty(true);
}

// Fills by position, not by id: the first clipboard value goes to the first selected control, the
// second to the next, and so on in list order. Values left over once the selected controls run out
// have no effect, and so do the stored ids.
void TVTEdit::EdCopy()
{
    if (m_pDoc == nullptr || g_copyData.size() < 2)
        return;
    VTCallback* callback = m_pDoc->Callback();
    for (size_t i = 0; i + 1 < g_copyData.size(); i += 2) {
        for (int c = 0; c < m_pDoc->m_controls.GetSize(); ++c) {
            VTControl* control = m_pDoc->m_controls.GetAt(c);
            VTCommon* block = control != nullptr ? control->GetCommon(0) : nullptr;
            if (block == nullptr || !control->GetSelected())
                continue;
            // The value may come from a control with a wider range, so it is held within this
            // one's: 200 on a 0 to 127 control becomes 127. The inner max keeps the upper bound
            // from falling below the lower one, which std::clamp requires; a range of 10 to 5
            // yields 10.
            const int value = std::clamp(static_cast<int>(g_copyData[i + 1]), control->GetLowVal(block),
                                         std::max(control->GetLowVal(block), control->GetHighVal(block)));
            if (callback != nullptr)
                callback->SetData(block, value, false);
            // Clearing the selection is what moves the fill along: the next pair scans from the
            // start again and would otherwise land on this same control.
            control->SetSelected(0);
            control->Invalidate(false);
            break;
        }
    }
}

void TVTEdit::EdReset()
{
    if (m_pDoc == nullptr)
        return;
    VTCallback* callback = m_pDoc->Callback();
    BYTE* edited = EditedBytes();
    // The const is cast away for SetDataPtr, which takes a writable pointer; in this method the
    // copy is only the source that the controls read from.
    auto* unedited = const_cast<BYTE*>(m_pDoc->UneditedCopy());
    // The controls read at their own offsets, so an unedited copy shorter than the patch is
    // refused as a whole instead of being restored in part.
    if (callback == nullptr || edited == nullptr || unedited == nullptr || m_pDoc->UneditedSize() < PatchLength())
        return;
    int count = 0;
    // Each control reads its value from the unedited copy and writes it into the edited bytes.
    callback->SetDataPtr(unedited);
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr || !control->GetSelected())
            continue;
        control->CopyTo(edited);
        ++count;
    }
    // Must be put back before the controls are repainted and before any later edit, since reads
    // and writes through the callback go to whichever bytes it points at.
    callback->SetDataPtr(edited);
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i)
        if (VTControl* control = m_pDoc->m_controls.GetAt(i); control != nullptr && control->GetSelected())
            control->Invalidate(false);
    char label[64];
    std::snprintf(label, sizeof label, "Reset %d parameters", count);
    m_pDoc->SetUndoLabel(label);
}

// ---- The default-value walks (VTControlArray::ForEachCommon) --------------------------------

void TVTEdit::SetZeroDflt(VTCommon* block, void*)
{
    if (block != nullptr)
        block->m_default = 0;
}

// Takes the value the patch holds now as the block's default. Blocks without a callback have no
// data to read and keep the default they had.
void TVTEdit::AssignDflt(VTCommon* block, void*)
{
    if (block != nullptr && block->m_pCallback != nullptr)
        block->m_default = block->m_pCallback->GetData(block);
}

// The reverse of AssignDflt, with one exception: a default of 0 counts as none, so the patch keeps
// its value there. After a SetZeroDflt walk this one therefore writes nothing.
void TVTEdit::DefaultsIntoData(VTCommon* block, void*)
{
    if (block != nullptr && block->m_pCallback != nullptr && block->m_default != 0)
        block->m_pCallback->SetData(block, block->m_default, false);
}

void TVTEdit::ShiftControlIds(VTCommon* block, void*)
{
    if (block == nullptr)
        return;
    const int count = block->m_updateCount;
    // A count from 1 to 5 is the number of ids in use; 6 or more means that just the first two
    // slots hold ids, and anything below 1 means none. So 3 shifts three ids and 6 shifts two.
    const int taken = count >= 1 && count <= 5 ? count : count >= 6 ? 2 : 0;
    // A zero id marks an empty slot and must stay zero, or the shift would turn it into a
    // reference to some control. With a shift of 100, the ids 20, 0, 35 become 120, 0, 135.
    for (int i = 0; i < taken; ++i)
        if (block->m_updateIds[i] != 0)
            block->m_updateIds[i] = static_cast<WORD>(block->m_updateIds[i] + g_shiftAmt);
}

// ---- Patch commands -----------------------------------------------------------------------------

bool TVTEdit::IsSingleInstrument() const
{
    // Without the basics object the answer is false, so the commands below then behave as outside
    // a single-instrument program.
    return m_pBasics != nullptr && m_pBasics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram;
}

// Sends the patch as it stands in the document's data file, so callers run it after their changes.
// The second argument gives the direction: 0 here, 1 in CmOrganizeReload, which asks for a patch.
void TVTEdit::TransmitPatch()
{
    if (m_pBasics != nullptr && m_pDoc != nullptr && m_pDoc->GetDataFile() != nullptr)
        m_pBasics->MidiIODataFile(this, 0, m_pDoc->GetDataFile(), 1, nullptr);
}

// EdCut takes the values but leaves the patch unchanged, so it does the work of the Copy command;
// EdCopy is the fill behind ForcedFill.
void TVTEdit::Copy() { EdCut(); }

void TVTEdit::Paste()
{
    if (m_pDoc == nullptr)
        return;
    // Taken before EdPaste touches the patch, so the backup still holds the old values.
    m_pDoc->CreateBackup();
    EdPaste();
    TransmitPatch();
}

void TVTEdit::ForcedFill()
{
    EdCopy();
    EdHiAllX(true);
    TransmitPatch();
}

void TVTEdit::Restore()
{
    if (m_pDoc == nullptr)
        return;
    // The backup has to come first, because EdReset overwrites the edited bytes directly.
    m_pDoc->CreateBackup();
    EdReset();
}

void TVTEdit::RestoreAll()
{
    if (m_pDoc == nullptr)
        return;
    m_pDoc->SetUndoLabel("Restore All Parameters to their original values");
    m_pDoc->CreateBackup();
    BYTE* edited = EditedBytes();
    // The smaller of the two lengths keeps the copy from reading past the unedited bytes or
    // writing past the patch body. It is 0 when there is no patch, and the copy is then skipped.
    const int length = std::min(m_pDoc->UneditedSize(), PatchLength());
    if (edited != nullptr && m_pDoc->UneditedCopy() != nullptr && length > 0)
        std::memcpy(edited, m_pDoc->UneditedCopy(), static_cast<size_t>(length));
    TransmitPatch();
    m_pDoc->NewActiveWindow(5);
    // The memcpy went round the controls, so they have to be brought in line with the new bytes
    // afterwards.
    m_pDoc->InitializeVariablesAndRefresh(5);
}

// Gives the number of body bytes that may be treated as patch data: the synth's stated length, cut
// to what the body really holds. A stated 256 with a body of 200 gives 200. The result 0 stands
// for a missing document, synth, file or body, and callers take it as nothing to do.
int TVTEdit::PatchLength() const
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    if (synth == nullptr || file == nullptr || file->m_pBody == nullptr)
        return 0;
    const DWORD length = synth->m_dataLength;  // a packed field: copied, not referenced
    return static_cast<int>(std::min(length, file->m_bodyLen));
}

// The pointer leads into the data file's own body, so writing through it edits the patch and the
// caller must not free it.
BYTE* TVTEdit::EditedBytes() const
{
    const DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    return file != nullptr ? file->m_pBody : nullptr;
}

// Builds the name from the data file as it is at the moment of the call, so the result changes
// when the body is swapped; CmEditCompare relies on this. Without a synth the zeroed buffer gives
// an empty name.
CString TVTEdit::PatchName()
{
    char name[VTBasics::kPatchNameSize + 1] = {};
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth != nullptr)
        BuildName(synth, m_pDoc->GetDataFile(), name);
    return name;
}

// Swaps the unedited patch into the live body for as long as the message box is open. The edited
// bytes wait in the compare buffer meanwhile, and CmEditCompareResponse puts them back.
void TVTEdit::CmEditCompare()
{
    if (m_pDoc == nullptr || EditedBytes() == nullptr)
        return;
    std::vector<BYTE>& compare = m_pDoc->CompareBuffer();
    // Three buffers take part in the swap, so the shortest sets the length. The compare buffer is
    // not resized here; when it is empty, the command does nothing.
    const int length = std::min({PatchLength(), m_pDoc->UneditedSize(), static_cast<int>(compare.size())});
    if (length <= 0)
        return;
    BYTE* patch = EditedBytes();
    // The name comes out of the body, so the edited name must be read before the unedited bytes go
    // in and the original name after that.
    const CString edited = PatchName();
    std::memcpy(compare.data(), patch, static_cast<size_t>(length));
    std::memcpy(patch, m_pDoc->UneditedCopy(), static_cast<size_t>(length));
    const CString original = PatchName();
    if (!m_pDoc->m_transmitSuppressed)
        TransmitPatch();
    const Synth* synth = m_pDoc->Info();
    char text[600];
    std::snprintf(text, sizeof text,
                  "The original (unedited) version of \"%s\" is now loaded for auditioning.\nPress "
                  "OK to resume editing.",
                  static_cast<const char*>(original));
    char caption[400];
    std::snprintf(caption, sizeof caption, "%s %s: %s", GetUnitMake(m_pDoc->GetDataFile()),
                  synth != nullptr ? synth->m_model : "", static_cast<const char*>(edited));
    ::MessageBox(this, text, caption, MB_OK);
    // The box is modal: control gets here once the user has closed it, and until then the original
    // stays loaded.
    CmEditCompareResponse();
}

void TVTEdit::CmEditCompareResponse()
{
    std::vector<BYTE>& compare = m_pDoc->CompareBuffer();
    const int length = std::min(PatchLength(), static_cast<int>(compare.size()));
    if (length > 0 && EditedBytes() != nullptr)
        std::memcpy(EditedBytes(), compare.data(), static_cast<size_t>(length));
    // Sends the edited patch again, so the instrument goes back to it from the original. The same
    // flag governs the transfer in CmEditCompare, so with transmission suppressed neither one goes
    // out.
    if (!m_pDoc->m_transmitSuppressed)
        TransmitPatch();
}

void TVTEdit::AssignMarked()
{
    if (m_pOwnerWnd == nullptr || m_pBasics == nullptr || m_pDoc == nullptr)
        return;
    CWnd* destination = nullptr;
    unsigned short value = 0;
    if (m_pBasics->TransferReq(m_pOwnerWnd, GetParent(), &destination, nullptr, &value, 3) == 0 ||
        destination == nullptr)
        return;
    // Each turn offers the destination a fresh duplicate together with the index a. A nonzero
    // answer means there is a patch for that index; the first zero ends the loop.
    for (int a = 0;; ++a) {
        DataFile* copy = m_pBasics->AllocDataDup(m_pDoc->GetDataFile());
        if (copy == nullptr) {
            ::MessageBox(this, "Insufficient RAM", nullptr, MB_OK);
            return;
        }
        Message record = NewRecord(46);
        eddoc::SetArg(&record, 1, reinterpret_cast<intptr_t>(copy));
        eddoc::SetArg(&record, 2, a);
        if (destination->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&record)) == 0) {
            // The destination turned this duplicate down, so it still belongs to this method and
            // must be freed here. A refusal at index 0 means that no patch was marked at all,
            // hence the message.
            FreeDataFile(copy);
            if (a == 0)
                ::MessageBox(this,
                             "No Patches were altered!\nYou must select patches in the\ndestination "
                             "Bank or Library before\nusing this function!",
                             "Editor Window", MB_OK);
            return;
        }
        // Overlays just the selected controls' values on the copy; its other bytes stay as they
        // are. A body shorter than the patch is left alone, because CopyTo would write beyond its
        // end.
        for (VTControl* control : SelectedControls())
            if (copy->m_pBody != nullptr && copy->m_bodyLen >= static_cast<DWORD>(PatchLength()))
                control->CopyTo(copy->m_pBody);
        // The same record goes out again with a new code, so arguments 1 and 2 still carry the
        // copy and its index.
        record.m_code = 35;
        // The destination stores the patch and takes the copy.
        destination->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
    }
}

// Asks for a destination and leaves the transfer to doMoveTo. A zero answer or a null window ends
// the command with nothing changed.
void TVTEdit::MoveTo()
{
    if (m_pOwnerWnd == nullptr || GetParent() == nullptr || m_pBasics == nullptr)
        return;
    CWnd* destination = nullptr;
    unsigned short value = 0;
    if (m_pBasics->TransferReq(m_pOwnerWnd, GetParent(), &destination, nullptr, &value, 0) != 0 &&
        destination != nullptr)
        doMoveTo(destination, -1);
}

void TVTEdit::CmOrganizeReload()
{
    if (m_pDoc == nullptr || m_pBasics == nullptr)
        return;
    // Asked before the first paint, the request waits for it (the paint posts 32987).
    if (!m_painted) {
        m_reloadAfterPaint = 1;
        return;
    }
    DataFile* file = m_pDoc->GetDataFile();
    // Has to happen while the file still holds the present patch, before the request can bring in
    // another.
    m_pBasics->VariableSizeBackup(file);
    m_pDoc->MacroBeforeNewPatch();
    // Set before the request is made, together with the MIDI input mode, so both are in place when
    // the answer comes. If the request can't be started, both are taken back below.
    m_pendingReload = 1;
    m_pBasics->TrackMIDIInMode(true);
    if (m_pBasics->MidiIODataFile(this, 1, file, 1, nullptr) == 0) {
        m_pendingReload = 0;
        m_pBasics->TrackMIDIInMode(false);
    }
}

void TVTEdit::ApplySettingsVariables()
{
    Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth == nullptr || m_pExtras == nullptr)
        return;
    // Variables 43 and 46 pack the same two id parts with different shifts: a high part of 1 and a
    // low part of 5 give 133 in variable 43 and 261 in variable 46.
    m_pExtras->m_vars.Set(43, (synth->m_deviceIdHigh << 7) | synth->m_deviceId);
    m_pExtras->m_vars.Set(44, synth->m_auditionChannel);
    m_pExtras->m_vars.Set(46, (synth->m_deviceIdHigh << 8) | synth->m_deviceId);
    m_pExtras->m_vars.Set(47, synth->m_channel);
}

void TVTEdit::UpdateSettings()
{
    if (m_pDoc == nullptr || m_pBasics == nullptr)
        return;
    DataFile* file = m_pDoc->GetDataFile();
    Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return;
    const bool inSet = m_pDoc->inGroup();
    // The mode becomes 15 when the studio has no driver for the instrument and the patch isn't in
    // a group. Outside a group 0x10 is added for the request, giving 28 or 31; inside one it stays
    // 12.
    unsigned mode = 12;
    if (StudioDoc.GetDriverWithID(synth->m_instrumentId) == nullptr && !inSet)
        mode = 15;
    CPtrArray drivers;
    Synth* driverSynth = nullptr;
    if (synth->m_hasDeviceId != 0) {
        const DFXtra* xtra = GetXtraHead(file);
        char name[33] = {};
        // The precision limits the read to 32 characters, so a name field without a terminator
        // can't run on, and the result fits the 33 bytes.
        if (xtra != nullptr)
            std::snprintf(name, sizeof name, "%.32s", xtra->m_instrumentName);
        VTDrvList* driver = StudioDoc.getDrvList(name, xtra != nullptr ? xtra->m_instance : 0,
                                                 synth->m_instrumentId);
        driverSynth = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
        if (driverSynth != nullptr) {
            // The request works on the driver's settings, so the driver first takes over the
            // patch's device id. Whatever the user settles on is copied back to the patch after
            // the request.
            driverSynth->m_deviceId = synth->m_deviceId;
            driverSynth->m_deviceIdHigh = synth->m_deviceIdHigh;
            drivers.Add(driver);
        }
    }
    if (m_pBasics->StatRequest(this, file, m_pBasics, inSet ? mode : (mode | 0x10), 0, nullptr, &drivers,
                               nullptr) == 0)
        return;
    if (driverSynth != nullptr) {
        synth->m_deviceId = driverSynth->m_deviceId;
        synth->m_deviceIdHigh = driverSynth->m_deviceIdHigh;
    }
    // Runs after the device id has come back, so that the variables are computed from the new
    // settings.
    ApplySettingsVariables();
    if (m_pExtras != nullptr)
        m_pExtras->m_modified = 1;
    // Variable 44 was filled from the audition channel just above; the synth's field stands in
    // when there are no extras to hold variables.
    m_pBasics->CntrlSetMidiCh(m_pExtras != nullptr ? m_pExtras->m_vars.Get(44) : synth->m_auditionChannel);
    m_pBasics->CntrlSetPort(synth->m_portOut);
    m_pBasics->CntrlSetPortIn(synth->m_portIn);
    if (m_pDoc->m_hostedMode != 0)
        if (CWnd* parent = GetParent())
            parent->Invalidate(FALSE);
    if (Callback() != nullptr)
        Callback()->InvalidateVisible();
}

// ---- Jumps --------------------------------------------------------------------------------------

void TVTEdit::CmJump(int n)
{
    char ini[520] = {};
    if (!InstrumentIni(ini, sizeof ini))
        return;
    const std::string key = std::to_string(n);
    // A missing entry reads as 0, and a stored position beyond the scroll range is pulled in: 900
    // with a maximum of 640 gives 640. The inner max keeps the upper bound at 0 or more, as
    // std::clamp needs.
    const int x = std::clamp(InstrumentIniInt("JumpX", key.c_str(), 0, ini), 0, std::max<int>(0, m_scrollMaxX));
    const int y = std::clamp(InstrumentIniInt("JumpY", key.c_str(), 0, ini), 0, std::max<int>(0, m_scrollMaxY));
    if (IsValueTipShowing())
        HideValueTip();
    if (GetSafeHwnd() != nullptr) {
        // ScrollWindow moves the contents, so the distance is old minus new: going from 100 to 300
        // shifts them by -200. It must run before m_scrollX and m_scrollY take the new position.
        ScrollWindow(m_scrollX - x, m_scrollY - y, nullptr, nullptr);
        SetScrollPos(1, x, TRUE);
        SetScrollPos(0, y, TRUE);
    }
    m_scrollX = static_cast<short>(x);
    m_scrollY = static_cast<short>(y);
    if (Callback() != nullptr)
        Callback()->Invalidate();
}

CString TVTEdit::JumpText(int n)
{
    char ini[520] = {};
    char name[256] = {};
    const std::string key = std::to_string(n);
    if (InstrumentIni(ini, sizeof ini))
        InstrumentIniString("JumpName", key.c_str(), "", name, sizeof name, ini);
    // The & makes the digit the menu item's access key, as in "&3. Lead". An unnamed mark shows
    // the fixed text (0,0), not its stored position. Names are cut to 255 characters, which leaves
    // room for the prefix.
    char text[300];
    if (name[0] != 0)
        std::snprintf(text, sizeof text, "&%d. %s", n, name);
    else
        std::snprintf(text, sizeof text, "&%d. (0,0)", n);
    return text;
}

// ---- Command states and dispatch ----------------------------------------------------------------

bool TVTEdit::UpdatePatchCommand(UINT id, CCmdUI* ui)
{
    // In authoring mode Copy and Paste act on controls: template authoring takes them.
    if (m_wjMode && (id == 57634 || id == 57637))
        return false;
    // From here on a known id gets its state and returns true. An unknown one leaves through the
    // default case before the item is touched, so the caller can look for another handler.
    const bool single = IsSingleInstrument();
    const int environment = m_pBasics != nullptr ? m_pBasics->MainEnvironment(-1) : 0;
    const bool pluginEnvironment = (m_pDoc != nullptr && m_pDoc->m_pluginEnvironment != 0) || environment != 0;
    bool enable = true;
    // The ten ids map to jump marks 0 to 9: id 150 shows the text of mark 2.
    if (id >= 148 && id <= 157) {
        if (single) {
            enable = false;
        } else {
            const CString text = JumpText(static_cast<int>(id) - 148);
            ui->SetText(text);
        }
    } else {
        switch (id) {
        case 57634: enable = IsGadgetSelected(); break;
        case 57637:
            enable = !ParameterClipboard().empty() && !single;
            break;
        case 106: enable = !ParameterClipboard().empty() && !single && IsOneOrMoreSelected(); break;
        case 114: {
            enable = false;
            if (single)
                break;
            VTControl* current = Callback() != nullptr ? Callback()->GetCurrentGadget() : nullptr;
            // The item names the current control, but whether it is enabled depends on the
            // selection, since Restore works on the selected controls.
            if (current != nullptr && current->m_name[0] != 0) {
                char text[300];
                std::snprintf(text, sizeof text, "Restore %s", current->m_name);
                ui->SetText(text);
            }
            enable = IsOneOrMoreSelected();
            break;
        }
        case 115: enable = !single; break;
        case 108:
            enable = !m_isPluginView && !single && !pluginEnvironment && IsOneOrMoreSelected();
            break;
        case 130: enable = !pluginEnvironment && !single; break;
        case 127:
        // These ids are handled but have no condition, so they keep the initial value and stay
        // enabled.
        case 169:
        case 33542:
        case 33543:
        case 33544:
        case 33591:
        case 33592:
        case 33621: break;
        case 33571: enable = StoreEnabled(); break;
        case 33601:
        case 33602:
            // Both need a selection and an environment of 0; 33602 needs m_pWJListEdit to be null
            // as well.
            enable = IsOneOrMoreSelected() && environment == 0 && (id == 33601 || m_pWJListEdit == nullptr);
            break;
        case 33572: enable = StoreInEnabled(); break;
        case 129: enable = FastTipsEnabled(); break;
        case 33638:
            enable = m_pDoc != nullptr && m_pDoc->inGroup() && (m_sizeMode != 0 || environment != 0);
            break;
        case 33562: {
            VTControl* current = Callback() != nullptr ? Callback()->GetCurrentGadget() : nullptr;
            enable = current != nullptr && current->m_htmlHelp != 0;
            break;
        }
        case 168:
            // The user has a choice only when MainUpdatePatch gives 2, and the mark then follows
            // m_updateCustom. With another value the item is disabled and shown checked. With
            // m_manualUpdateOnly set outside a single-instrument program, it is disabled and
            // unchecked.
            if (single || m_manualUpdateOnly != 0) {
                enable = false;
                ui->SetCheck(single ? m_updateCustom != 0 : FALSE);
            } else {
                enable = m_pBasics != nullptr && m_pBasics->MainUpdatePatch(-1) == 2;
                ui->SetCheck(enable ? m_updateCustom != 0 : TRUE);
            }
            break;
        case 35782: {
            const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
            char text[200];
            if (single)
                std::snprintf(text, sizeof text, "Get %s", synth != nullptr ? synth->m_model : "");
            else
                std::snprintf(text, sizeof text, "Get %s from %s", synth != nullptr ? synth->m_model : "",
                              GetUnitMake(m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr));
            ui->SetText(text);
            // The order matters: a non-null synth implies a document, and the ports are looked at
            // only after the instrument is known to be able to receive. At least one port must be
            // open in each direction.
            enable = synth != nullptr && m_pBasics != nullptr && m_pBasics->canReceive(const_cast<Synth*>(synth)) &&
                     m_pDoc->OpenPorts(false) > 0 && m_pDoc->OpenPorts(true) > 0;
            break;
        }
        default: return false;
        }
    }
    ui->SetFnDefined(TRUE);
    ui->Enable(enable ? TRUE : FALSE);
    return true;
}

// Takes the same ids as UpdatePatchCommand and reports an unknown one with false, so the caller
// can pass it on.
bool TVTEdit::RunPatchCommand(UINT id)
{
    if (m_wjMode && (id == 57634 || id == 57637))
        return false;
    if (id >= 148 && id <= 157) {
        CmJump(static_cast<int>(id) - 148);
        return true;
    }
    switch (id) {
    case 57634: Copy(); return true;
    case 57637: Paste(); return true;
    case 106: ForcedFill(); return true;
    case 108: AssignMarked(); return true;
    case 114: Restore(); return true;
    case 115: RestoreAll(); return true;
    case 127: UpdateSettings(); return true;
    case 130: MoveTo(); return true;
    case 169: CmEditCompare(); return true;
    case 35782: CmOrganizeReload(); return true;
    case 33542: Export(0); return true;
    case 33543: Export(1); return true;
    case 33544: Export(3); return true;
    case 33562: OnHtmlHelp(); return true;
    case 33591: OnWritePatchInit(); return true;
    case 33592: OnPatchInitToClip(); return true;
    case 33621: OnOpenFile(); return true;
    case 33571: OnStore(); return true;
    case 33601: CopyToOSCClipboard(false); return true;
    case 33602: CopyToOSCClipboard(true); return true;
    case 33572: StorePatchIn(false, false); return true;
    case 33638: OnOpenSettings(); return true;
    // Tested again here, so the command does nothing while fast tips are unavailable, yet still
    // counts as handled.
    case 129:
        if (FastTipsEnabled())
            FastTips();
        return true;
    case 168: CmUpdateCustom(); return true;
    default: return false;
    }
}
