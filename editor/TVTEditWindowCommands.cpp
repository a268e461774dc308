// TVTEdit: the window's remaining commands and notifications: double click, activation and
// focus, dropped and opened files, help, the patch-init writer and its clipboard text, the
// SysEx exports and the close check.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "bank/ExportKinds.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

// ---- Mouse, activation and focus ----------------------------------------------------------------

void TVTEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The control type menu has the first claim on the double click, then the control under the
    // pointer; the base class gets what neither took. In m_wjMode controls are passed over.
    if (ControlTypeMenuAt(point))
        return;
    if (!m_wjMode) {
        if (VTControl* control = IsInVTGadgetWindow(point, false)) {
            // Set before the control's handler runs, as the button is down during it; DisplayHelp
            // stays quiet while this is set.
            m_mouseDown = 1;
            // Converts from window to control coordinates: x 100 with a scroll of 50, over a
            // control whose left edge is 120, gives 30.
            CPoint local(point.x + m_scrollX - control->m_left, point.y + m_scrollY - control->m_top);
            control->LButtonDblClk(static_cast<int>(flags), local);
            return;
        }
    }
    CWnd::OnLButtonDblClk(flags, point);
}

void TVTEdit::ApplyControllerEcho()
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (m_pBasics == nullptr || synth == nullptr)
        return;
    // When the patch has extras, their variable 44 takes the place of the instrument's audition
    // channel.
    m_pBasics->CntrlSetMidiCh(m_pExtras != nullptr ? m_pExtras->m_vars.Get(44) : synth->m_auditionChannel);
    m_pBasics->CntrlSetPort(synth->m_portOut);
    m_pBasics->CntrlSetPortIn(synth->m_portIn);
}

void TVTEdit::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (m_pDoc == nullptr || m_pBasics == nullptr)
        return;
    // State 0 is deactivation: the patch bay is reverted and no patch is sent.
    if (state == 0) {
        m_pBasics->MidiPBayRevert(synth);
        return;
    }
    m_pDoc->NewActiveWindow(4);
    DataFile* file = m_pDoc->GetDataFile();
    const DFXtra* xtra = GetXtraHead(file);
    // A file without an extra record counts as defined. The patch bay is set before the send, so
    // the patch goes out over the new routing.
    if (m_pBasics->MainUpdatePatch(-1) != 0 && !(xtra != nullptr && xtra->m_notDefined)) {
        m_pBasics->MidiPatchBay(synth);
        m_pBasics->MidiSendDataFile(file, 0, 0, nullptr);
    }
    // Runs on each activation that gets this far, whether or not a patch was sent.
    ApplyControllerEcho();
    ActivateFileView();
}

void TVTEdit::OnSetFocus(CWnd* previous)
{
    CWnd::OnSetFocus(previous);
    // While m_disableMDIActivate is set, the window can take the focus without the MDI activation
    // that normally goes with it.
    if (!m_disableMDIActivate)
        doMDIActivate(TRUE, GetParent(), nullptr);
}

void TVTEdit::OnKillFocus(CWnd* next)
{
    // Once the focus is gone the button's release may reach another window, so the press, the
    // capture and the tip are all ended here.
    if (!m_wjMode && Callback() != nullptr)
        Callback()->SetLButtonDown(false);
    ReleaseCapture();
    if (IsValueTipShowing())
        HideValueTip();
}

// ---- Files --------------------------------------------------------------------------------------

bool TVTEdit::DropGoesToMainFrame(const char* path) const
{
    const size_t length = std::strlen(path);
    const bool pluginEnvironment = (m_pDoc != nullptr && m_pDoc->m_pluginEnvironment != 0) ||
                                   (m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) != 0);
    // Five characters are the least that hold a name and an extension, as in "a.syx"; the test
    // also keeps the extension pointer below inside the path.
    if (IsSingleInstrument() || pluginEnvironment || length < 5)
        return false;
    const char* extension = path + length - 4;
    return strcasecmp(extension, ".syx") == 0 || strcasecmp(extension, ".mid") == 0;
}

void TVTEdit::OnDropFiles(HANDLE drop)
{
    // The index 0xFFFFFFFF asks DragQueryFile for the number of files instead of a path.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[257] = {};
        if (DragQueryFile(drop, i, path, sizeof path) == 0)
            continue;
        if (DropGoesToMainFrame(path)) {
            // Sent rather than posted, because path is a local buffer that does not outlive this
            // round of the loop.
            if (m_pOwnerWnd != nullptr)
                m_pOwnerWnd->SendMessage(33061, 0, reinterpret_cast<LPARAM>(path));
        } else if (m_pDoc != nullptr) {
            m_pDoc->DiskLoad(path);
        }
    }
    CWnd::OnDropFiles(drop);
}

// The data folder with the instrument's own folder below it, made when missing.
CString TVTEdit::InstrumentDataFolder()
{
    // Stays the plain data folder when the instrument names none of its own. The 520 bytes leave
    // room for a 256-byte path, a separator and 32 characters of subfolder.
    char folder[520] = {};
    if (m_pBasics != nullptr)
        m_pBasics->MainGetDataPath(folder, 256);
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth != nullptr && synth->m_folder[0] != 0 && m_pBasics != nullptr) {
        char sub[33] = {};
        // The name is cut to 32 characters once, and the same cut name is both created and
        // appended, so the returned path matches the folder made.
        std::snprintf(sub, sizeof sub, "%.32s", synth->m_folder);
        m_pBasics->CreateDirectoryTree(folder, sub);
        const size_t length = std::strlen(folder);
        // A separator is added only where one is missing: "Data" and "Data/" both give "Data/Sub",
        // and an empty data path gives "Sub" alone.
        std::snprintf(folder + length, sizeof folder - length, "%s%s",
                      length > 0 && folder[length - 1] != '/' ? "/" : "", sub);
    }
    return folder;
}

void TVTEdit::OnOpenFile()
{
    if (m_pDoc == nullptr)
        return;
    const Synth* synth = m_pDoc->Info();
    char extension[5] = {};
    // At most three characters of the extension are used. When there is none, the filter falls
    // back to DAT but the dialog gets no default extension.
    std::snprintf(extension, sizeof extension, "%.3s", synth != nullptr ? synth->m_romExtension : "");
    const char* shown = extension[0] != 0 ? extension : "DAT";
    char filter[120];
    std::snprintf(filter, sizeof filter, "VT Data (*.%s)|*.%s|All Files (*.*)|*.*|", shown, shown);
    // Held in a local because lpstrInitialDir only points at its text, which must last until
    // DoModal returns.
    const CString folder = InstrumentDataFolder();
    CFileDialog dialog(true, extension[0] != 0 ? extension : nullptr, nullptr, 0, filter,
                       AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = "Open File...";
    dialog.m_ofn.lpstrInitialDir = folder;
    const intptr_t result = dialog.DoModal();
    // The dialog handles messages while it is open, so this window may be gone afterwards; the
    // focus is set only if it still exists.
    if (GetSafeHwnd() != nullptr)
        SetFocus();
    if (result == IDOK)
        m_pDoc->DiskLoad(dialog.GetPathName());
}

// ---- Help and settings --------------------------------------------------------------------------

void TVTEdit::OnHtmlHelp()
{
    VTControl* current = Callback() != nullptr ? Callback()->GetCurrentGadget() : nullptr;
    // A current control can only have come from a callback, so the callback needs no second test
    // here.
    if (current != nullptr && current->m_htmlHelp == 2)
        Callback()->PDFHelp(current->m_id);
}

void TVTEdit::OnOpenSettings()
{
    if (VTDoc* parent = m_pDoc != nullptr ? m_pDoc->GetParentDoc() : nullptr)
        parent->SendMessage(33192, 0, 0);
}

void TVTEdit::CmUpdateCustom()
{
    // The setting is toggled even when no instrument INI is found; it is then just not stored.
    m_updateCustom = m_updateCustom != 0 ? 0 : 1;
    char ini[520] = {};
    if (InstrumentIni(ini, sizeof ini))
        InstrumentIniWrite("Defaults", "UpdateCustom", m_updateCustom != 0 ? "1" : "0", ini);
}

// ---- Patch init ---------------------------------------------------------------------------------

bool TVTEdit::WritePatchInit()
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    char ini[520] = {};
    if (synth == nullptr || file == nullptr || file->m_pBody == nullptr || !InstrumentIni(ini, sizeof ini))
        return false;
    // The type field may be full with no terminator of its own; the extra zeroed byte ends the
    // copied text.
    char type[sizeof synth->m_dataType + 1] = {};
    std::memcpy(type, synth->m_dataType, sizeof synth->m_dataType);
    char section[64];
    std::snprintf(section, sizeof section, "Patch Init %d %s", synth->m_instrumentId, type);
    // Count is first written as 0 and gets its real value last. When a write in between fails, the
    // && chain skips the rest, and the section is left with a count of 0 rather than one that
    // promises missing data.
    bool written = InstrumentIniWrite(section, "Enable", "1", ini) &&
                   InstrumentIniWrite(section, "Count", "0", ini) &&
                   InstrumentIniWrite(section, "Version", "2", ini);
    const DWORD length = synth->m_dataLength;
    // Ends at the shorter of the instrument's data length and the body, or at the first failed
    // write.
    for (DWORD i = 0; written && i < length && i < file->m_bodyLen; ++i) {
        if (file->m_pBody[i] == 0)
            continue;
        // The key is the byte's decimal offset and the value the byte itself, so the bytes 0, 5, 0
        // produce the single entry 1=5.
        const std::string key = std::to_string(i);
        const std::string value = std::to_string(file->m_pBody[i]);
        written = InstrumentIniWrite(section, key.c_str(), value.c_str(), ini);
    }
    const std::string count = std::to_string(length);
    return written && InstrumentIniWrite(section, "Count", count.c_str(), ini);
}

void TVTEdit::OnWritePatchInit()
{
    if (::MessageBox(this, "This function will write the patch into the ini file as the PatchInit Data.\n\nAre you sure?",
                     "Editor Window", MB_YESNO) == IDYES)
        WritePatchInit();
}

CString TVTEdit::PatchInitText()
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    if (synth == nullptr || file == nullptr || file->m_pBody == nullptr)
        return CString();
    // The parameter bytes start at the patch's parameter offset behind the header.
    const DWORD start = synth->m_headerSize + synth->m_paramOffset;
    // A body that ends before the parameters gives an empty text. The test also keeps the unsigned
    // subtraction below from wrapping.
    if (start >= file->m_bodyLen)
        return CString();
    const BYTE* data = file->m_pBody + start;
    const int available = static_cast<int>(file->m_bodyLen - start);
    // A parameter count of 0 means the instrument gives none, and its whole data length is used.
    const DWORD count = synth->m_paramCount != 0 ? synth->m_paramCount : synth->m_dataLength;
    std::string text;
    for (DWORD i = 0; i < count && i < 0x1000000; ++i) {
        // Sixteen values go on a line: a line break and a tab come before values 0, 16, 32 and so
        // on, so the text itself begins with a break.
        if (i % 16 == 0)
            text += "\r\n\t";
        // The number of bytes available goes along because count comes from the instrument and may
        // reach past the body.
        text += std::to_string(::GetByte(synth, data, available, static_cast<int>(i)));
        text += ", ";
    }
    return CString(text.c_str());
}

void TVTEdit::OnPatchInitToClip()
{
    if (m_pBasics != nullptr)
        m_pBasics->CopyTextToClipboard(this, PatchInitText());
}

// ---- SysEx export -------------------------------------------------------------------------------

CString TVTEdit::ExportDescription() const
{
    char name[256] = {};
    std::snprintf(name, sizeof name, "%s", m_pExtras != nullptr ? m_pExtras->m_name : "");
    // Cuts at the last dot only, so "Lead.v2.syx" becomes "Lead.v2" and a name without a dot is
    // kept whole.
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    return name;
}

void TVTEdit::Export(int index)
{
    // The editor offers the MIDI file (0), MIDIX (1) and text (3) kinds.
    if ((index != 0 && index != 1 && index != 3) || m_pDoc == nullptr || m_pBasics == nullptr)
        return;
    // index is a position in kExportKinds, while DiskMidi is given the kind's own code.
    const ExportKind& type = kExportKinds[index];
    char filter[160];
    std::snprintf(filter, sizeof filter, "%s (*.%s)|*.%s|All Files (*.*)|*.*|", type.name, type.extension,
                  type.extension);
    const CString description = ExportDescription();
    CString proposed = PatchName();
    // A patch without a name is offered under the description instead.
    if (proposed.IsEmpty())
        proposed = description;
    const CString folder = InstrumentDataFolder();
    CFileDialog dialog(false, type.extension, proposed, 271, filter, m_pOwnerWnd);
    dialog.m_ofn.lpstrTitle = "Save SysEx As...";
    dialog.m_ofn.lpstrInitialDir = folder;
    const intptr_t result = dialog.DoModal();
    if (GetSafeHwnd() != nullptr)
        SetFocus();
    if (result != IDOK)
        return;
    char chosenFolder[520] = {};
    char name[256] = {};
    // The path is split first, so invalid characters are removed from the file name alone and the
    // folder keeps its separators.
    GenSplitFileName(dialog.GetPathName(), chosenFolder, name);
    RemoveInvalidFilenameChars(name);
    char text[256] = {};
    std::snprintf(text, sizeof text, "%s", static_cast<const char*>(description));
    if (m_pBasics->DiskMidi(chosenFolder, name, m_pDoc->GetDataFile(), type.code, text, nullptr) == 0)
        ::MessageBox(this, "The SysEx file could not be written.", "Editor Window", MB_OK | MB_ICONWARNING);
}

// ---- The close check ----------------------------------------------------------------------------

bool TVTEdit::SaveForClose()
{
    // A hook replaces the whole save, and its answer is final.
    if (m_saveHook)
        return m_saveHook();
    DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    const bool pluginEnvironment = (m_pDoc != nullptr && m_pDoc->m_pluginEnvironment != 0) ||
                                   (m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) != 0);
    // Outside a plugin environment, a patch with a group window is handed to that window as a
    // copy. When a condition here or a step below fails, control reaches the message and the
    // result is false.
    if (m_pGrpWnd != nullptr && !pluginEnvironment && file != nullptr && m_pOwnerWnd != nullptr) {
        m_pDoc->SetXtra();
        Message exists = NewRecord(36);
        eddoc::SetArg(&exists, 0, reinterpret_cast<intptr_t>(m_pGrpWnd->GetParent()));
        // The owner window is asked about the group window's parent before a copy is made; an
        // answer of 0 skips the handover.
        if (m_pOwnerWnd->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&exists)) != 0) {
            DataFile* copy = m_pBasics != nullptr ? m_pBasics->AllocDataDup(file) : AllocDataDup(file);
            if (copy != nullptr) {
                Message give = NewRecord(35);
                eddoc::SetArg(&give, 0, reinterpret_cast<intptr_t>(copy));
                eddoc::SetArg(&give, 1, reinterpret_cast<intptr_t>(m_pSourceFile));
                eddoc::SetArg(&give, 2, m_pDoc->m_patchNumber);
                // A nonzero answer means the group window has taken over the copy, which must not
                // be freed here. On 0 it still belongs to this method, which frees it.
                if (m_pGrpWnd->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&give)) != 0)
                    return true;
                FreeDataFile(copy);
            }
        }
    }
    // A patch file of its own is written by the document's file commands, which this build
    // does not have: the save fails and says so, and the window stays open.
    ::MessageBox(this, "The patch could not be saved.", "Editor Window", MB_OK | MB_ICONWARNING);
    return false;
}

bool TVTEdit::CanClose()
{
    // The result reads against the name: true stops the close and false lets it go on.
    if (m_pDoc == nullptr)
        return false;
    // Set by an earlier call that already dealt with the edits, so the user is not asked twice for
    // one close.
    if (m_pDoc->CanCloseVerified())
        return false;
    if (m_pDoc->m_closeBlockedB != 0)
        return true;
    // A pending reload stops this close. The MIDI input status window, if there is one, is sent
    // command 3 and the transfer is marked as cancelled.
    if (m_pendingReload != 0) {
        if (m_pBasics != nullptr) {
            if (CWnd* status = reinterpret_cast<CWnd*>(m_pBasics->m_midiInStatus)) {
                status->SendMessage(WM_COMMAND, 3, 0);
                m_pBasics->m_cancelTransfer = true;
            }
        }
        return true;
    }
    // An edited patch of a set goes back into a bank of the set, or is dropped, by the
    // store-in setting or the user's choice.
    if (m_pDoc->inGroup() && m_pGrpWnd != nullptr)
        return StorePatchIn(true, false);
    VTCallback* callback = m_pDoc->Callback();
    const bool bankMember = callback != nullptr && callback->GetPrivateDirty() != 0;
    // Moves the edit mark from the extras to the document, where the GetDirty test below is to
    // find it. A patch whose callback has its private dirty mark set is left out.
    if (!bankMember && m_pExtras != nullptr && m_pExtras->m_modified != 0) {
        m_pDoc->m_dirty = 1;
        m_pExtras->m_modified = 0;
    }
    if (m_isPluginView || m_pOwnerWnd == nullptr)
        return false;
    if (m_pDoc->GetDirty() == 0)
        return false;
    if (m_pDoc->m_hostedMode != 0)
        return false;
    char name[256] = {};
    std::snprintf(name, sizeof name, "%s", m_pExtras != nullptr ? m_pExtras->m_name : "");
    // Answer 2 keeps the window open, 3 drops the edits and 4 saves them; any other lets the close
    // go on with the marks unchanged. Without m_pBasics nobody can be asked, and the edits are
    // dropped.
    const int answer = m_pBasics != nullptr ? m_pBasics->VerifySave(this, name) : 3;
    if (answer == 2)
        return true;
    if (answer == 3) {
        // The close is recorded as verified and the dirty marks are cleared, so a further CanClose
        // call passes at once.
        m_pDoc->SetCloseVerified(true);
        m_pDoc->ClearDirty();
        m_pDoc->m_privateDirty = 0;
        return false;
    }
    if (answer != 4)
        return false;
    // Only a save that went through confirms the close: after a failed one the next close
    // asks again rather than dropping the edits.
    if (!SaveForClose())
        return true;
    // The dirty marks are not cleared here as they are when edits are dropped; the verified mark
    // alone lets the next call through.
    m_pDoc->SetCloseVerified(true);
    return false;
}
