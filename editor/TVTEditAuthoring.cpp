// TVTEdit: switching template authoring on and off, with the property inspector along the
// window's right edge while it is on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTNumericControl.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTBlockSetupDlg.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "editor/WJList.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "templates/ControlProcessors.h"
#include "templates/VTAuthoringDialogs.h"

namespace {

// Also the amount by which CreateWJListEdit widens the parent frame and DestroyWJListEdit narrows
// it again, so a change here alters the window sizes as well as the panel.
constexpr int kInspectorWidth = 240;
constexpr int kInspectorId = 24992;
constexpr int kScreenWidth = 12;  // the platform's system metric of the screen width

}  // namespace

// The cast is unchecked: it relies on m_pWJListEdit holding a WJList, which is what
// CreateWJListEdit stores there. Null passes through as null, so callers test the result.
WJList* TVTEdit::Inspector() { return static_cast<WJList*>(m_pWJListEdit); }

// Does nothing while the inspector is absent, so it can be called without first asking whether
// authoring is on.
void TVTEdit::RebuildInspector()
{
    if (WJList* inspector = Inspector())
        inspector->BuildList();
}

void TVTEdit::ClearInspector()
{
    if (WJList* inspector = Inspector())
        inspector->ClearList();
}

// Menu ids from 16000 up stand for values: id minus 16000 is the offset above the current
// control's low limit. An item is disabled when the document's table, if it has one, already
// yields an index for that offset, and the item matching the control's present value gets the
// check mark.
void TVTEdit::EnablePopupMenu(UINT id, CCmdUI* ui)
{
    constexpr UINT kValueMenu = 16000;
    VTCallback* callback = Callback();
    const int table = m_pDoc != nullptr ? m_pDoc->m_docWord : 0;
    bool enable = true;
    // The test of id comes before the subtraction because id is unsigned: 15900 - 16000 would wrap
    // to a huge number. Ids below 16000 skip the table and stay enabled.
    if (table != 0 && id >= kValueMenu && callback != nullptr)
        enable = callback->GetMultiTableIndex(table, static_cast<int>(id - kValueMenu)) < 0;
    ui->Enable(enable ? TRUE : FALSE);
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTCommon* block = current != nullptr ? current->GetCommon(-1) : nullptr;
    if (block == nullptr)
        return;
    // Worked in long long so that a value below the low limit gives a smaller number instead of
    // wrapping. With a low limit of 10 and a value of 15, the checked item is 16005.
    if (static_cast<long long>(id) == kValueMenu + (static_cast<long long>(current->GetVal()) - block->GetLow()))
        ui->SetCheck(1);
}

// Builds the inspector inside the present client area, then makes room for it by widening the
// frame, and finally places it again for the new size. A non-null m_pWJListEdit means it is
// already there, and a second call changes nothing.
void TVTEdit::CreateWJListEdit()
{
    if (m_pWJListEdit != nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    auto* inspector = new WJList(*this);
    // Stored whether or not Create succeeds, so a non-null pointer does not prove that a window
    // exists. That is why DestroyWJListEdit and OnJumpToWj test the window handle separately.
    m_pWJListEdit = inspector;
    if (inspector->Create(nullptr, "", WS_VISIBLE,
                          CRect(client.Width() - kInspectorWidth, 0, client.Width(), client.Height()), this,
                          kInspectorId)) {
        PositionWJListEdit();
        InitScroll();
    }
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    CRect rect;
    frame->GetWindowRect(&rect);
    CRect own;
    GetWindowRect(&own);
    const int screen = GetSystemMetrics(kScreenWidth);
    // The frame grows to the right by the panel's width but stops one pixel short of the screen
    // width. With left 100, right 900 and a screen of 1024, right becomes 1023 and the new width
    // 923.
    int right = rect.right + kInspectorWidth;
    if (screen > 0)
        right = std::min(right, static_cast<int>(screen) - 1);
    // The larger width wins so that a frame already reaching past the screen edge is not narrowed:
    // left 100 and right 1100 on a 1024 screen would give 923, and 1000 is kept.
    const int width = std::max<int>(right - rect.left, rect.Width());
    frame->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // A frame that does not lay out its view: the window takes the added room itself, so that
    // the list stands beside the panel rather than over it.
    CRect after;
    GetWindowRect(&after);
    // If the frame grew but this window kept its old width, the frame did not resize its view. The
    // added width is remembered in m_listWidened so that DestroyWJListEdit can take off the same
    // amount.
    if (width > rect.Width() && after.Width() == own.Width()) {
        m_listWidened = width - rect.Width();
        SetWindowPos(nullptr, 0, 0, own.Width() + m_listWidened, own.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    // The first placement used the size before widening, so the panel has to be moved to the new
    // right edge.
    PositionWJListEdit();
}

// Undoes CreateWJListEdit. With shrink false the windows keep their sizes and just the panel goes.
// The inspector object is owned here and is deleted at the end.
void TVTEdit::DestroyWJListEdit(bool shrink)
{
    if (m_pWJListEdit == nullptr)
        return;
    CWnd* frame = GetParent();
    if (shrink && frame != nullptr) {
        CRect rect;
        frame->GetWindowRect(&rect);
        // The floor of 1 keeps the width positive when the frame is narrower than the panel.
        const int width = std::max<int>(rect.Width() - kInspectorWidth, 1);
        frame->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
        // Non-zero when CreateWJListEdit had to widen this window itself; otherwise the frame's
        // own layout is relied on.
        if (m_listWidened > 0) {
            CRect own;
            GetWindowRect(&own);
            SetWindowPos(nullptr, 0, 0, std::max<int>(own.Width() - m_listWidened, 1), own.Height(),
                         SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    m_listWidened = 0;
    WJList* inspector = Inspector();
    // Cleared before the window is destroyed, so that code running during the destruction finds no
    // inspector through Inspector(). The local pointer keeps the object reachable for the delete.
    m_pWJListEdit = nullptr;
    m_inspectorTab = -1;
    if (inspector->GetSafeHwnd() != nullptr)
        inspector->DestroyWindow();
    delete inspector;
}

// Authoring can be switched only with MainEnvironment at 0 and the editor in a frame of its own.
// UpdateCommand uses this for the menu state and RunCommand asks again before calling OnWJEnable.
bool TVTEdit::WJEnableAllowed()
{
    return m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) == 0 && IsSeparateEditor();
}

// Toggles m_wjMode. Switching off removes the inspector and gives its room back; switching on may
// show a notice first, then creates the inspector and reads the template's macro setting. Both
// ways end by invalidating the controls.
void TVTEdit::OnWJEnable()
{
    if (m_wjMode) {
        m_wjMode = false;
        if (m_pWJListEdit != nullptr) {
            DestroyWJListEdit(true);
            InitScroll();
        }
    } else {
        char name[16] = {};
        const char* ini = m_pBasics != nullptr ? m_pBasics->GetVTIni(name) : nullptr;
        // A missing key reads as 1, so the notice appears each time until the user ticks the box
        // and "0" is written.
        if (ini != nullptr && GetPrivateProfileInt("Defaults", "WJ Warning", 1, ini) != 0) {
            // The dialog's template is looked up through the current resource handle, so the
            // handle is switched for the dialog and put back afterwards. Leaving it switched would
            // send later resource lookups to the wrong module.
            HMODULE previous = AfxGetResourceHandle();
            AfxSetResourceHandle(VTEditInstance());
            WJEditingMessageDlg notice(this);
            notice.DoModal();
            AfxSetResourceHandle(previous);
            if (notice.m_dontShow)
                WritePrivateProfileString("Defaults", "WJ Warning", "0", ini);
        }
        // The mode is set before the inspector is built, so code reached from CreateWJListEdit
        // already sees authoring as on.
        m_wjMode = true;
        CreateWJListEdit();
        char path[1024] = {};
        if (m_pDoc != nullptr && m_pWndo != nullptr && m_pDoc->BuildIniFile(path, true)) {
            // Zero stands for a missing key as well as a written 0, and in both cases the window's
            // present macro number is kept.
            const int macro = GetPrivateProfileInt("Template", "SetLoadSyncMacro", 0, path);
            if (macro != 0)
                m_pWndo->m_loadSyncMacro = static_cast<BYTE>(macro);
        }
    }
    if (m_pControls != nullptr)
        m_pControls->InvalidateAll();
}

// Runs one entry of ControlFns over the controls: over all of them when AllControls is non-zero,
// otherwise over the selected ones. The document's array is preferred, with m_pControls used when
// there is no document.
void TVTEdit::ExecuteControlProcessor(int number, bool redraw)
{
    VTControlArray* controls = m_pDoc != nullptr ? &m_pDoc->m_controls : m_pControls;
    const bool plugin = m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) > 0;
    // The number indexes ControlFns directly, so this check is what keeps the call inside the
    // table. The upper limit depends on whether MainEnvironment is above 0.
    if (controls == nullptr || number < 0 || number >= (plugin ? kPluginProcessorCount : kProcessorCount))
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        if (control != nullptr && (AllControls != 0 || control->GetSelected() != 0))
            ControlFns[number](*control);
    }
    // With redraw false the array is neither sorted nor repainted, which lets a caller run several
    // processors and pay for this once.
    if (redraw) {
        controls->Sort();
        controls->InvalidateAll();
    }
}

// RunCommand calls this only while authoring is on. The resource handle is switched around the
// dialog for the same reason as in OnWJEnable.
void TVTEdit::OnBlockSetup()
{
    if (m_pDoc == nullptr)
        return;
    HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTEditInstance());
    VTBlockSetup dialog(*m_pDoc, this);
    dialog.DoModal();
    AfxSetResourceHandle(previous);
}

// ---- Selection, marks and names -----------------------------------------------------------------

void TVTEdit::OnTmpltShowAll()
{
    VTCallback* callback = Callback();
    if (callback == nullptr)
        return;
    // Layers 0 to 2999 are all hidden before the first is shown, and the repaint waits until both
    // passes are done.
    for (int layer = 0; layer < 3000; ++layer)
        callback->LayerHide(layer);
    for (int layer = 0; layer < 3000; ++layer)
        callback->LayerShow(layer);
    callback->InvalidateVisible();
}

// Moves the keyboard focus from this window to the first inspector child whose style has the 0x200
// bit. If the focus is elsewhere, or no child has the bit, it stays where it is.
void TVTEdit::OnJumpToWj()
{
    WJList* inspector = Inspector();
    if (inspector == nullptr || inspector->GetSafeHwnd() == nullptr || GetFocus() != this)
        return;
    for (CWnd* child = inspector->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        if ((child->GetStyle() & 0x200) != 0) {
            child->SetFocus();
            return;
        }
}

// Sets each selected control to its default and sends the result. What is sent depends on
// SetDefault: 2 makes the control transmit its own macro, while 1 asks for the whole data file.
void TVTEdit::OnOrganizeInit()
{
    VTCallback* callback = Callback();
    if (m_pDoc == nullptr || callback == nullptr)
        return;
    // Taken before any control changes, so that the backup holds the old values. Its label is set
    // after the loop, when the count is known.
    m_pDoc->CreateBackup();
    int count = 0;
    bool sendAll = false;
    for (VTControl* control : SelectedControls()) {
        const int result = control->SetDefault(true);
        if (result == 2)
            control->TransmitMacro();
        else if (result == 1)
            sendAll = true;
        control->Invalidate(false);
        callback->SetDirty(true);
        ++count;
    }
    char label[255];
    std::snprintf(label, sizeof label, "Initialized %d selected parameters", count);
    m_pDoc->SetUndoLabel(label);
    // Requests for the whole file are gathered into one send: five controls returning 1 cause a
    // single transfer, not five.
    if (count != 0 && sendAll && m_pBasics != nullptr && m_pDoc->GetDataFile() != nullptr)
        m_pBasics->MidiIODataFile(this, 0, m_pDoc->GetDataFile(), 1, nullptr);
    callback->MidiPlayPort();
}

void TVTEdit::OnNameHelpEditor()
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    NameAndHelpEditorDlg dialog(this, *controls, this);
    if (RunAuthoringDialog(dialog) == IDOK)
        controls->InvalidateAll();
}

// The dialog edits its own text member, and the document's text is replaced only on OK, so
// cancelling loses the edits and leaves the document as it was.
void TVTEdit::OnWjTechNotes()
{
    if (m_pDoc == nullptr)
        return;
    VTTechNotes dialog(this);
    dialog.m_text = m_pDoc->m_text;
    if (RunAuthoringDialog(dialog) == IDOK)
        m_pDoc->m_text = dialog.m_text;
}

void TVTEdit::OnCopyAsText()
{
    DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    if (file == nullptr || m_pBasics == nullptr)
        return;
    // CopyToClipboard takes a list, so the one file is wrapped in an array. The array holds just
    // the pointer and does not own the file.
    CPtrArray files;
    files.Add(file);
    m_pBasics->CopyToClipboard(this, files);
}

void TVTEdit::OnTextControlsAllCaps()
{
    VTControlArray* controls = Controls();
    // The null test comes first, so the question is not put to the user when there are no
    // controls.
    if (controls == nullptr ||
        ::MessageBox(this, "Are you sure you want to capitalize the text in all Text Controls?", "Tonevault",
                     MB_YESNO) != IDYES)
        return;
    for (int i = 0; i < controls->GetSize(); ++i)
        controls->GetAt(i)->Capitalize();
}

// Merges a numeric display into the current control: the link is dropped, the current control
// takes over the display offset and grows over the numeric's place, and the numeric is deleted. It
// needs a current control with exactly one update link.
void TVTEdit::OnRemoveLinkedNumeric()
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTCommon* block = current != nullptr ? current->GetCommon(-1) : nullptr;
    if (controls == nullptr || block == nullptr || block->m_updateCount != 1)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* numeric = controls->GetAt(i);
        // The match must be another control with the linked id and type 0. The type test is also
        // what makes the cast to VTNumericControl below valid.
        if (numeric == current || numeric->m_id != block->m_updateIds[0] || numeric->m_type != 0)
            continue;
        block->m_updateCount = 0;
        current->SetPopupOffset(static_cast<VTNumericControl*>(numeric)->m_displayOffset);
        // If the current control reaches past the numeric's left edge, the numeric is taken as
        // lying below and the height grows, provided there is a gap between them. With top 10 and
        // height 20, a numeric at top 40 and height 15 gives height 45, so both end at 55.
        if (current->m_left + current->m_width > numeric->m_left) {
            if (current->m_top + current->m_height < numeric->m_top) {
                current->m_height = static_cast<short>(numeric->m_top - current->m_top + numeric->m_height);
                current->OnSize();
            }
        } else {
            // Otherwise the numeric lies to the right and the width grows to its right edge: left
            // 10 with a numeric at left 70 and width 30 gives width 90.
            current->m_width = static_cast<short>(numeric->m_left - current->m_left + numeric->m_width);
            current->OnSize();
        }
        // The window goes first, then the array entry, then the object, so the array never holds a
        // freed pointer. The layer lists are rebuilt after that, from the shortened array.
        numeric->Destroy();
        controls->RemoveAt(i);
        delete numeric;
        if (m_pDoc != nullptr)
            m_pDoc->BuildLayerLists();
        callback->CalcBitmapSize();
        callback->Invalidate();
        ClearInspector();
        // The removal shifted the array's indexes, and the one link has been dealt with, so the
        // loop must end here.
        break;
    }
    if (m_pDoc != nullptr)
        m_pDoc->BuildControlsByID();
    UpdateFgBgControlLists();
}

void TVTEdit::OnNameEntry()
{
    WJNameEntryDlg dialog(this);
    // NameEntryMode carries the last confirmed mode into the next use of the dialog; cancelling
    // leaves it unchanged.
    dialog.m_mode = NameEntryMode;
    if (RunAuthoringDialog(dialog) != IDOK)
        return;
    NameEntryMode = dialog.m_mode;
    char text[256];
    // Names longer than 255 characters are cut to fit the buffer.
    std::snprintf(text, sizeof text, "%s", static_cast<const char*>(dialog.m_text));
    for (VTControl* control : SelectedControls())
        WJNameEntryDlg::Apply(control->m_name, text, dialog.m_mode);
}

// Sets the creation flag alone; the present visibility of the selected controls is not touched.
void TVTEdit::SetCreateHidden(bool on)
{
    for (VTControl* control : SelectedControls())
        control->m_createHidden = on ? 1 : 0;
}

void TVTEdit::OnAllKnobsToTransparent()
{
    VTControlArray* controls = Controls();
    if (m_pWJListEdit == nullptr || controls == nullptr)
        return;
    // Type 7 marks the controls that may be cast to VTKnobControl, so the type has to be tested
    // before the cast.
    for (int i = 0; i < controls->GetSize(); ++i)
        if (VTControl* control = controls->GetAt(i); control->m_type == 7)
            static_cast<VTKnobControl*>(control)->m_transparencyStyle = 1;
}

// Links the selected controls to each other so that each one's block lists the ids of the others.
// Up to six are listed one by one; more than six are stored as an id range. Controls without a
// current block are left out, which lets the later code use GetCommon(-1) without a null test.
void TVTEdit::OnCreateUpdateLink()
{
    std::vector<VTControl*> linked;
    for (VTControl* control : SelectedControls())
        if (control->GetCommon(-1) != nullptr)
            linked.push_back(control);
    if (linked.size() > 6) {
        // The starting values are the opposite extremes of a WORD, so the first id replaces both.
        WORD low = 0xFFFF, high = 0;
        for (VTControl* control : linked) {
            low = std::min(low, control->m_id);
            high = std::max(high, control->m_id);
        }
        for (VTControl* control : linked)
            for (int n = 0; n < control->GetNumCommon(); ++n)
                if (VTCommon* block = control->GetCommon(n)) {
                    // A count of 16 marks the range form, in which the two ids are the lowest and
                    // highest rather than a list. It is written to every block of each control,
                    // whereas the short form below writes just the current block.
                    block->m_updateCount = 16;
                    block->m_updateIds[0] = low;
                    block->m_updateIds[1] = high;
                }
        return;
    }
    for (VTControl* control : linked) {
        VTCommon* block = control->GetCommon(-1);
        // Starting from zero replaces earlier links instead of adding to them.
        block->m_updateCount = 0;
        // Each block takes at most five ids, which is why six controls are the most this form can
        // hold. Ids 3, 8 and 9 give the block of 3 the list 8, 9.
        for (VTControl* other : linked)
            if (other != control && block->m_updateCount < 5)
                block->m_updateIds[block->m_updateCount++] = other->m_id;
    }
    // For a pair made of a type 7 control and one of type 0 or 4, the type 7 control also gets
    // popup style 2 and the other's id, whichever was selected first.
    if (linked.size() == 2) {
        auto isValueShown = [](VTControl* control) { return control->m_type == 0 || control->m_type == 4; };
        VTControl* first = linked[0];
        VTControl* second = linked[1];
        if (isValueShown(first) && second->m_type == 7) {
            second->SetPopupStyle(2);
            second->SetPopupID(first->m_id);
        } else if (first->m_type == 7 && isValueShown(second)) {
            first->SetPopupStyle(2);
            first->SetPopupID(second->m_id);
        }
    }
}

void TVTEdit::OnShowAndSelectControl()
{
    VTControlArray* controls = Controls();
    int number = 0;
    // The number is asked for only when there are controls to search. The first control with that
    // id is shown and added to the selection; the others keep their state.
    if (controls == nullptr || !AskNumber("Enter the number of the control to select and edit", number))
        return;
    for (int i = 0; i < controls->GetSize(); ++i)
        if (VTControl* control = controls->GetAt(i); control->m_id == number) {
            control->SetHide(0);
            control->SetSelected(1);
            return;
        }
}

void TVTEdit::OnParameterSelectAll()
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // Hidden controls are deselected here, so that a later command on the selection does not
        // change something the user cannot see. All-background controls keep the state they had.
        if (!control->isAllBackground())
            control->SetSelected(control->GetHide() == 0 ? 1 : 0);
    }
    controls->InvalidateVisible(false);
}

// ---- Template saving: names and checks; no template file is written ----------------------------

bool TVTEdit::TemplateImported() const
{
    // Either an imported template or a changed layout is enough. The save commands below use this
    // to decide whether to show their refusal.
    return m_pDoc != nullptr && (m_pDoc->m_importedTemplates.GetSize() > 0 || m_pDoc->m_layoutChanged != 0);
}

void TVTEdit::doTmpltSave()
{
    if (TemplateImported())
        ::MessageBox(this, "Can't save a Template after importing or layer moves", nullptr, MB_OK);
}

void TVTEdit::OnTmpltSaveAs()
{
    if (m_pDoc == nullptr || m_pBasics == nullptr)
        return;
    char folder[1024] = {};
    m_pBasics->MainGetInstrPath(folder, static_cast<int>(sizeof folder));
    char sub[256] = {};
    m_pDoc->GetTemplateDir(sub, sizeof sub);
    // The subfolder is appended in place, with the size reduced by what is already there, so a
    // long path is cut at the buffer's end.
    if (sub[0] != 0)
        std::snprintf(folder + std::strlen(folder), sizeof folder - std::strlen(folder), "/%s", sub);
    CFileDialog dialog(FALSE, "klt", nullptr, 0, "VT Editor (*.klt)|*.klt|", m_pOwnerWnd);
    dialog.m_ofn.lpstrTitle = "Save Panel Editor As...";
    // The dialog keeps a pointer to this local buffer, so the buffer must live until DoModal has
    // returned.
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    if (TemplateImported())
        ::MessageBox(this, "Can't save a Template after importing or layer moves", nullptr, MB_OK);
}

// Finds the first unused numbered name beside the panel file: "Lead.klt" gives "Lead.000.klt",
// then "Lead.001.klt". An empty string means no name: no document, another extension, or all 1000
// numbers taken.
CString TVTEdit::PanelBackupName()
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth == nullptr || m_pBasics == nullptr)
        return CString();
    char folder[1024] = {};
    m_pBasics->MainGetInstrPath(folder, static_cast<int>(sizeof folder));
    char defn[256] = {};
    GetDefn(synth, defn, sizeof defn);
    std::string path = std::string(folder) + "/" + defn;
    // The length test comes first because the comparison starts four characters before the end.
    // Case is ignored, and the extension is later reused as written.
    if (path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, ".klt") != 0) {
        if (m_pBasics != nullptr)
            m_pBasics->MonitorMsg("No backup panel created - .klt extension not found");
        return CString();
    }
    const std::string stem = path.substr(0, path.size() - 4);
    const std::string extension = path.substr(path.size() - 4);
    for (int n = 0; n < 1000; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, ".%.3d", n);
        const std::string candidate = stem + number + extension;
        if (!TFileName(candidate.c_str()).Exists())
            return CString(candidate.c_str());
    }
    return CString();
}

void TVTEdit::OnSavePanelBackup()
{
    if (!PanelBackupName().IsEmpty() && TemplateImported())
        ::MessageBox(this, "Can't save a Template after importing or layer moves", nullptr, MB_OK);
}

// Builds the path of an .ini file named after the unit's make, in the folder that holds the
// instrument's definition. With folder "/inst" and definition "set/a.klt", a make of "Maker" gives
// "/inst/set/Maker.ini".
bool TVTEdit::GetInstrumentInfoIniStr(char* out, size_t size)
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (out == nullptr || size == 0 || synth == nullptr || m_pBasics == nullptr)
        return false;
    char folder[256] = {};
    m_pBasics->MainGetInstrPath(folder, static_cast<int>(sizeof folder));
    char defn[256] = {};
    GetDefn(synth, defn, sizeof defn);
    std::string path = folder;
    if (!path.empty() && path.back() != ':' && path.back() != '/')
        path += '/';
    path += defn;
    // The definition's own file name is cut off but the last separator stays, so the new name can
    // be appended directly.
    const size_t cut = path.find_last_of("/:\\");
    path = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    char unit[256] = {};
    std::snprintf(unit, sizeof unit, "%s", m_pDoc->GetUnitMake());
    // Works on the local copy, so the document's string is unchanged, and runs before the name is
    // joined to the path.
    m_pBasics->StripDirectoryCharacters(unit);
    path += unit;
    path += ".ini";
    // Equality fails too, since the terminating null needs a place. A path that does not fit
    // returns false and leaves out unwritten, rather than giving a cut name.
    if (path.size() >= size)
        return false;
    std::snprintf(out, size, "%s", path.c_str());
    return true;
}
