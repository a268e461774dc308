// The editor window's commands that open dialogs and act on what they return.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTAutomationManager.h"
#include "editor/VTEditModule.h"
#include "editor/ValueTextMatch.h"
#include "hostshim/MsgBox.h"
#include "templates/LayerManagerDlg.h"
#include "templates/OldTemplate.h"
#include "templates/VTEditorDialogs.h"
#include "templates/VTParameterLists.h"
#include "templates/VTSkin.h"
#include "templates/VTSkinsDlg.h"
#include "templates/VTSmallDialogs.h"
#include "templates/VTTemplateDialogs.h"
#include "templates/VTWndo.h"

namespace {

// Registers a dialog with the services while it runs, so that a host can close it.
intptr_t RunRegistered(CDialog& dialog, VTBasics* basics)
{
    // Without services the dialog still runs, just unregistered.
    if (basics)
        basics->AddDlg(&dialog);
    const intptr_t result = dialog.DoModal();
    // Must follow DoModal directly: most callers keep the dialog on their stack, and the services
    // must not hold its address after it is gone.
    if (basics)
        basics->RemoveDlg(&dialog);
    return result;
}

}  // namespace

// Returns a snapshot, so a caller may change the selection while walking it. The controls still
// belong to the panel, so the pointers are good only as long as none is deleted.
std::vector<VTControl*> TVTEdit::SelectedControls()
{
    CPtrArray list;
    BuildSelectedControlList(list);
    std::vector<VTControl*> controls;
    for (int i = 0; i < list.GetSize(); ++i)
        controls.push_back(static_cast<VTControl*>(list[i]));
    return controls;
}

// Saves the IDs of the selected controls, not the controls themselves, under the entered name;
// CmSelectParameters turns such a list back into a selection.
void TVTEdit::CmCreateParameterList()
{
    VTSaveParameterList dialog(this);
    if (RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr) != IDOK)
        return;
    if (dialog.m_name.IsEmpty()) {
        ::MessageBox(this, "No parameter list name entered.\nPlease retry and enter a name.",
                   "Editor Window", MB_OK);
        return;
    }
    std::vector<int> ids;
    for (VTControl* control : SelectedControls())
        ids.push_back(control->m_id);
    char ini[520] = {};
    // Without an ini path the store is not attempted, and both failures end in the same message.
    if (!InstrumentIni(ini, sizeof ini) ||
        StoreParameterList(this, ini, dialog.m_name, ids) == ParameterListStore::Failed)
        ::MessageBox(this, "The parameter list could not be saved.", "Editor Window", MB_OK);
}

void TVTEdit::CmSelectParameters()
{
    char ini[520] = {};
    InstrumentIni(ini, sizeof ini);
    VTParameterList dialog(this);
    dialog.m_ini = ini;
    if (RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr) != IDOK || dialog.m_selected < 0 ||
        !m_pDoc)
        return;
    // The list is read by its index in the same ini file the dialog was given.
    const std::vector<int> ids = ParameterListIds(ini, dialog.m_selected);
    EdHiAllX(true);
    // IDs with no control on this panel are skipped, so a list still works after controls have
    // been removed.
    for (int id : ids)
        if (VTControl* control = m_pDoc->m_controls.GetControlByID(id))
            control->SetSelected(1);
    Invalidate(FALSE);
}

// One mark is spread over three ini sections under the same key: mark 3 at scroll position 120, 40
// writes key 3 in JumpName, JumpX and JumpY.
void TVTEdit::CmSetJump(int mark)
{
    char ini[520] = {};
    if (!InstrumentIni(ini, sizeof ini))
        return;
    const std::string key = std::to_string(mark);
    char name[256] = {};
    // A name stored earlier for this mark is offered again in the dialog; a new mark starts with
    // an empty one.
    InstrumentIniString("JumpName", key.c_str(), "", name, sizeof name, ini);
    VTGetJumpName dialog(this);
    dialog.m_name = name;
    if (RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr) != IDOK)
        return;
    const std::string x = std::to_string(m_scrollX);
    const std::string y = std::to_string(m_scrollY);
    // The chain stops at the first write that fails, and one message stands for all three.
    if (!InstrumentIniWrite("JumpName", key.c_str(), dialog.m_name, ini) ||
        !InstrumentIniWrite("JumpX", key.c_str(), x.c_str(), ini) ||
        !InstrumentIniWrite("JumpY", key.c_str(), y.c_str(), ini))
        ::MessageBox(this, "The jump mark could not be saved.", "Editor Window", MB_OK);
}

void TVTEdit::OnEditUndoHistory()
{
    if (!m_pDoc)
        return;
    VTEditUndo dialog(this);
    // The dialog works on the document's own list, not a copy.
    dialog.m_pStates = &m_pDoc->m_backups;
    dialog.m_pBasics = m_pDoc->m_pBasics;
    const intptr_t result = RunRegistered(dialog, m_pDoc->m_pBasics);
    // The window may have lost its handle while the dialog ran, so the focus is set only if one
    // exists.
    if (GetSafeHwnd())
        SetFocus();
    // The index is checked against the list as it stands after the dialog, and again in
    // EditUndoHistory, which can be called on its own.
    if (result == IDOK && dialog.m_selected >= 0 &&
        dialog.m_selected < static_cast<int>(m_pDoc->m_backups.size()))
        EditUndoHistory(dialog.m_selected);
}

// Restores a backup by overwriting the body of the edited data in place, so the data file object
// and its length stay the same.
void TVTEdit::EditUndoHistory(int index)
{
    if (!m_pDoc || index < 0 || index >= static_cast<int>(m_pDoc->m_backups.size()))
        return;
    DataFile* chosen = m_pDoc->m_backups[static_cast<size_t>(index)]->file;
    DataFile* edited = m_pDoc->GetDataFile();
    if (!chosen || !edited || !chosen->m_pBody || !edited->m_pBody)
        return;
    // The present state is saved before it is overwritten, so the undo can itself be undone.
    m_pDoc->CreateBackup();
    // The backup list may have grown; the chosen entry stays where it was.
    chosen = m_pDoc->m_backups[static_cast<size_t>(index)]->file;
    // The shorter length keeps the copy inside both bodies: with a backup of 100 bytes and edited
    // data of 120, the last 20 bytes stay as they were.
    const DWORD length = chosen->m_bodyLen < edited->m_bodyLen ? chosen->m_bodyLen : edited->m_bodyLen;
    std::memcpy(edited->m_pBody, chosen->m_pBody, length);
    // This second entry records the restored state, so it has to come after the memcpy.
    if (VTCallback* callback = m_pDoc->Callback())
        callback->CreateBackup("Post Undo Operation");
    // The instrument is sent the edited data with the restored body already in it;
    // m_transmitSuppressed holds this back.
    if (!m_pDoc->m_transmitSuppressed && m_pDoc->m_pBasics)
        m_pDoc->m_pBasics->MidiIODataFile(this, 0, edited, 1, nullptr);
    m_pDoc->InitializeVariablesAndRefresh(5);
}

void TVTEdit::OnApplyMacro()
{
    ApplyMacroDlg dialog(this);
    if (RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr) != IDOK || !m_pDoc ||
        !m_pDoc->Callback())
        return;
    // The dialog object is still alive after its window has closed, and Apply works on the
    // selection as it is now.
    dialog.Apply(SelectedControls(), *m_pDoc->Callback());
}

void TVTEdit::OnGlobalMacros()
{
    if (!m_pDoc || !StudioProgram())
        return;
    // The dialog receives the document's own macro places and lengths, so nothing is copied back
    // afterwards and its result is not used.
    auto* dialog = new MacrosDlg(m_pDoc->MacroPlaces(), m_pDoc->MacroLengths(), this);
    RunRegistered(*dialog, m_pDoc->m_pBasics);
    delete dialog;
}

void TVTEdit::OnLayerList()
{
    VTLayerList dialog(this);
    dialog.m_pControls = m_pDoc ? &m_pDoc->m_controls : nullptr;
    RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr);
}

void TVTEdit::OnPasteOverride()
{
    VTPasteOverride dialog(this);
    dialog.Load();
    // Settings are written back only on OK; a cancel drops what was changed in the dialog.
    if (RunRegistered(dialog, m_pDoc ? m_pDoc->m_pBasics : nullptr) == IDOK)
        dialog.Store();
}

// Offers a dialog for typing a value. With showCurrent it starts from the control's present text;
// otherwise it starts from the key that opened it, and a character outside 1 to 255 leaves the
// field empty.
void TVTEdit::CreateTextEditWindow(VTControl* control, int character, bool showCurrent)
{
    if (!control || !m_pDoc || !control->canNumberEdit())
        return;
    m_mouseDown = 0;
    VTGetNewValue dialog(this);
    char text[600] = {};
    // The name is cut to 255 characters although the buffer holds 600, which leaves room for
    // SubPopupVariables to lengthen the text in place.
    std::snprintf(text, 256, "%s", control->m_name);
    SubPopupVariables(text);
    dialog.m_title = text;
    int low = 0;
    int high = 0;
    control->GetMinMax(low, high);
    char value[256] = {};
    // GetMinMax may report a reversed range. With low 127 and high 0, the text for 0 is still
    // shown as the lowest value and the text for 127 as the highest.
    control->GetStringForValue(value, sizeof value, low < high ? low : high);
    dialog.m_lowest = value;
    control->GetStringForValue(value, sizeof value, low < high ? high : low);
    dialog.m_highest = value;
    dialog.m_currentValue = showCurrent;
    if (showCurrent) {
        control->GetString(value, sizeof value);
        dialog.m_value = value;
    } else if (character > 0 && character < 256) {
        const char typed[2] = {static_cast<char>(character), 0};
        dialog.m_value = typed;
    }
    // Marks the control under edit while the dialog is open; it must be reset on every way out, as
    // the line after the call does.
    m_pTextEditControl = control;
    SetBlockNextActiveOnDlgOpen();
    // When a hook is set it replaces the dialog, and its result and dialog.m_value are used in the
    // same way.
    const intptr_t result = m_newValueHook ? m_newValueHook(dialog) : RunRegistered(dialog, m_pDoc->m_pBasics);
    m_pTextEditControl = nullptr;
    if (GetSafeHwnd())
        SetFocus();
    SetBlockNextActive();
    if (result == IDOK)
        ApplyTypedValue(control, dialog.m_value);
}

// Reads the text in one of three ways: as a percentage, by matching it against the control's
// display texts, or as a plain number. Empty text changes and sends nothing.
void TVTEdit::ApplyTypedValue(VTControl* control, const char* typed)
{
    if (control == nullptr || typed == nullptr || typed[0] == 0)
        return;
    // ".5" reads as "0.5".
    std::string text = typed[0] == '.' ? std::string("0") + typed : std::string(typed);
    VTCommon* block = control->GetCommon(-1);
    const int low = block != nullptr ? control->GetLowVal(block) : 0;
    const int high = block != nullptr ? control->GetHighVal(block) : 0;
    // The subtraction is done in long long because high minus low can exceed an int. A reversed
    // range turns into a very large unsigned number: low 127 and high 0 give 4294967169, so it
    // counts as a wide range below.
    const auto range = static_cast<unsigned>(static_cast<long long>(high) - low);
    int value = 0;
    bool found = false;
    if (control->GetPopupStyle() == 1) {
        // A percentage of the range.
        const long percent = std::strtol(text.c_str(), nullptr, 10);
        // The fraction is cut off, not rounded: 50 percent of 0 to 127 is 63.5 and gives 63. With
        // low -64 and high 63, 25 percent gives -64 + 31 = -33.
        value = low + static_cast<int>(static_cast<float>(high - low) * static_cast<float>(percent) / 100.0f);
        // A span of up to 10000, or any type other than 0, is matched by display text, so names
        // and formatted values can be typed. Only a wider range of type 0 is read as a number.
        found = true;
    } else if (range < 10001 || control->m_type != 0) {
        found = MatchValueText(text.c_str(), low, high,
                               [control](int v, char* out, int size) { control->GetStringForValue(out, size, v); },
                               value);
    } else {
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number. The INT bounds matter where long is wider than int.
        errno = 0;
        const long parsed = std::strtol(text.c_str(), nullptr, 10);
        found = errno == 0 && parsed >= INT_MIN && parsed <= INT_MAX;
        value = static_cast<int>(parsed);
    }
    if (found)
        control->SetVal(value, false, nullptr, 0, true, false, false);
    // Runs even when no value was found, so it must not be moved under the test above.
    control->TransmitOnRelease(nullptr);
}

// Step keys change the value directly; letters, digits and signs open the entry dialog with that
// character already typed.
void TVTEdit::CharEdit(VTControl* control, UINT character)
{
    if (!control)
        return;
    int step = 0;
    switch (character) {
    case ',':
    case '<': step = -1; break;
    case '.':
    case '>': step = 1; break;
    case '[':
    case '{': step = -10; break;
    case ']':
    case '}': step = 10; break;
    default: break;
    }
    // Step keys end here, so a full stop raises the value by one and does not start an entry such
    // as .5; that form can only be typed once the dialog is open.
    if (step != 0) {
        control->DeltaVal(step, nullptr);
        control->TransmitOnRelease(nullptr);
        return;
    }
    // The limit of 128 is tested first because isalnum is defined only for unsigned char values
    // and EOF.
    if (character < 128 && (std::isalnum(static_cast<int>(character)) || character == '+' || character == '-'))
        CreateTextEditWindow(control, static_cast<int>(character), false);
}

// One key acts on the current control and then on the other selected ones that are not hidden, so
// a digit opens the entry dialog for each in turn. Without a current control the selection is
// ignored.
void TVTEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    VTCallback* callback = m_pDoc ? m_pDoc->Callback() : nullptr;
    VTControl* current = callback ? callback->GetCurrentGadget() : nullptr;
    if (current) {
        callback->CloseMiniKbd();
        CharEdit(current, character);
        for (VTControl* control : SelectedControls())
            if (control != current && !control->m_hidden)
                CharEdit(control, character);
    }
    // The base class receives the key in every case, handled or not.
    CWnd::OnChar(character, repeat, flags);
}

void TVTEdit::OnBitmapList()
{
    if (!m_pDoc || !m_pDoc->Callback())
        return;
    BitmapsDlg dialog(&m_pDoc->m_extras, *m_pDoc->Callback(), this);
    RunRegistered(dialog, m_pDoc->m_pBasics);
}

void TVTEdit::OnTmpltGlobalParms()
{
    if (!m_pDoc)
        return;
    VTWndo& record = m_pDoc->m_wndo;
    char ini[520] = {};
    // The ini setting takes precedence, with the record's own value as the default. It is stored
    // before the dialog opens, so it stays in the record even after a cancel.
    if (InstrumentIni(ini, sizeof ini))
        record.m_loadSyncMacro =
            static_cast<BYTE>(InstrumentIniInt("Template", "SetLoadSyncMacro", record.m_loadSyncMacro, ini));
    TmpltGlobalParmsDlg dialog(this);
    dialog.FromRecord(record, m_pDoc->m_hasCustomSkin != 0);
    if (RunRegistered(dialog, m_pDoc->m_pBasics) != IDOK)
        return;
    m_pDoc->m_controls.InvalidateAll();
    dialog.ToRecord(record);
    m_pDoc->m_skinStyle = dialog.m_skinStyle;
    // Both sides are reduced to true or false, so differing nonzero values do not count as a
    // change. Only a real switch rebuilds the skin.
    if ((dialog.m_customSkin != 0) != (m_pDoc->m_hasCustomSkin != 0)) {
        m_pDoc->m_hasCustomSkin = dialog.m_customSkin ? 1 : 0;
        BuildSkin(m_pDoc->m_pBasics, &m_pDoc->OwnSkin(), &m_pDoc->OwnSkinData(), false);
        m_pDoc->m_controls.InvalidateAll();
        SetBitmapSize();
    }
    Invalidate(FALSE);
}

// False means there was no callback or the conversion failed. The question comes first because its
// answer is passed to the conversion.
bool TVTEdit::ConvertTemplate(const char* path)
{
    VTCallback* callback = m_pDoc ? m_pDoc->Callback() : nullptr;
    if (!callback)
        return false;
    const bool rounded = ::MessageBox(this, "Coverting a v8 editor.\nDo you want rounded background bitmaps?",
                                    "Tonevault", MB_YESNO) == IDYES;
    if (!ConvertOldTemplate(*m_pDoc, *callback, path, rounded))
        return false;
    // Bitmaps are created only if the converted document has some, and the controls are then
    // invalidated so that they draw with them.
    if (m_pDoc->m_extras.m_bitmapCount > 0) {
        CreateBitmaps(nullptr);
        m_pDoc->m_controls.InvalidateAll();
    }
    return true;
}

// The dialog is given the document's own skin and skin data, and its result is not looked at: the
// skin is rebuilt and redrawn after a cancel too.
void TVTEdit::OnCustomSkin()
{
    if (!m_pDoc)
        return;
    auto* dialog = new VTSkinsDlg(m_pDoc->m_pBasics, &m_pDoc->OwnSkin(), &m_pDoc->OwnSkinData(), this);
    RunRegistered(*dialog, m_pDoc->m_pBasics);
    delete dialog;
    BuildSkin(m_pDoc->m_pBasics, &m_pDoc->OwnSkin(), &m_pDoc->OwnSkinData(), false);
    m_pDoc->m_controls.InvalidateAll();
    if (VTCallback* callback = m_pDoc->Callback())
        callback->Invalidate();
    SetBitmapSize();
    m_pDoc->m_controls.InvalidateAll();
}

void TVTEdit::OnSetLayer()
{
    if (!m_pDoc || !m_pDoc->m_pBasics || m_pDoc->m_pBasics->MainProgramType(-1) != 4)
        return;
    GetNumber dialog(this);
    dialog.m_message = "Enter the layer number to assign the selected controls to...";
    if (RunRegistered(dialog, m_pDoc->m_pBasics) != IDOK)
        return;
    // The number is narrowed to 16 bits, so 65536 would become layer 0.
    for (VTControl* control : SelectedControls())
        control->m_layer = static_cast<WORD>(dialog.m_number);
    // m_layer was changed directly, so the layer lists have to be rebuilt to match.
    m_pDoc->BuildLayerLists();
}

void TVTEdit::OnLayerManager()
{
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    if (callback == nullptr)
        return;
    LayerManagerDlg dialog(this);
    dialog.m_choice = LayerManagerDlg::kShowOnly;
    if (RunRegistered(dialog, m_pDoc->m_pBasics) != IDOK)
        return;
    // Show only works in two passes: every layer is hidden here, then the loop below shows the
    // chosen ones. With layers 2 and 5 chosen, just these two are visible at the end; the other
    // choices leave unchosen layers as they are.
    if (dialog.m_choice == LayerManagerDlg::kShowOnly)
        for (int layer = 0; layer < LayerManagerDlg::kLayerCount; ++layer)
            callback->LayerHide(layer);
    for (int layer : dialog.m_layers) {
        if (dialog.m_choice == LayerManagerDlg::kHide)
            callback->LayerHide(layer);
        else
            callback->LayerShow(layer);
    }
}

void TVTEdit::OnAutomationManager()
{
    if (!m_pDoc)
        return;
    VTAutomationManager dialog(this);
    // Supplies the services and the unit before the dialog starts, as it is given nothing else but
    // its parent window.
    dialog.Set(m_pDoc->m_pBasics, m_pDoc->GetUnitMake());
    RunRegistered(dialog, m_pDoc->m_pBasics);
}
