// TVTEdit: randomising the selected controls, morphing between recall buffers 1 and 2 into a
// new bank, and stepping back through the undo backups.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/PatchNames.h"
#include "core/disk/NeighbourServices.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "studio/VTStudioDoc.h"

namespace {

using eddoc::IdList;
using eddoc::kTypeGraph;
using eddoc::kTypeString;
using eddoc::kTypeToggle;
// Carries the finished bank to m_pGrpWnd in its LPARAM when the morph result goes to a set.
constexpr UINT kMsgBankToSet = 33076;
// Record code that announces the finished bank to the owner window; the bank pointer travels as
// argument 2.
constexpr BYTE kRecNewBank = 30;

// A morph step's value: truncated toward zero, up by one past a fraction of 0.49.
int MorphStepValue(int va, int vb, int count, int step)
{
    // The cast makes the division run in floating point; in integers a small difference would
    // vanish. From 10 to 20 over 8 steps, step 3 gives 13.75, which becomes 14, while step 1 gives
    // 11.25 and stays 11. The count must not be 0, which holds because the caller works inside a
    // loop over it.
    const double exact = va + static_cast<double>(vb - va) / count * step;
    const int v = static_cast<int>(exact);
    return v + (exact - v > 0.49 ? 1 : 0);
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// ---- Randomise ----------------------------------------------------------------------------------

void TVTEdit::Randomize() { RandomizeAfterBackup(0); }

// Differs from Randomize only in the mode, which is handed down unchanged to each control's
// Random.
void TVTEdit::PercentRandomize() { RandomizeAfterBackup(1); }

void TVTEdit::RandomizeAfterBackup(int mode)
{
    if (!m_pDoc)
        return;
    m_pDoc->CreateBackup();
    // The backup holds the patch as it was: the controls' own first edits must not add another
    // step of a half-randomised patch under the same name.
    VTCallback* callback = m_pDoc->Callback();
    if (callback)
        callback->SetUndoDirty(false);
    EdRand(mode);
    // The next edit keeps the randomised patch as a step of its own.
    if (callback)
        callback->SetUndoDirty(true);
}

bool TVTEdit::RandomizeEnable() { return IsOneOrMoreSelected(); }

// Leaves the backup to its callers. The patch is sent once after the loop, so this transfer
// carries the final values of all the controls.
void TVTEdit::EdRand(int mode)
{
    if (!m_pDoc)
        return;
    int count = 0;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr || !control->GetSelected())
            continue;
        control->Random(mode);
        ++count;
    }
    char label[64];
    std::snprintf(label, sizeof label, "Randomized %d Parameters", count);
    m_pDoc->SetUndoLabel(label);
    if (m_pDoc->m_pBasics && m_pDoc->GetDataFile())
        m_pDoc->m_pBasics->MidiIODataFile(this, 0, m_pDoc->GetDataFile(), 1, nullptr);
}

void TVTEdit::OnIOSRandomize()
{
    if (!m_pDoc)
        return;
    // Replaces the user's selection, because EdRand works on whatever is selected.
    SelectVisible();
    EdRand(0);
    m_pDoc->CreateBackup();
    EdHiAllX(true);
    HideValueTip();
}

void TVTEdit::SelectVisible()
{
    if (!m_pDoc)
        return;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr)
            continue;
        // Takes the visible, enabled edit controls bound to exactly one data block, except text
        // fields. The rest are deselected, so nothing of an earlier selection remains.
        const bool take = !control->GetHide() && control->GetNumCommon() == 1 &&
                          !control->GetDisable() && control->isEditCtl() &&
                          control->m_type != kTypeString;
        control->SetSelected(take ? 1 : 0);
    }
}

// ---- Morph --------------------------------------------------------------------------------------

bool TVTEdit::MorphEnable()
{
    if (m_isPluginView || !m_pDoc)
        return false;
    const Synth* synth = m_pDoc->Info();
    // The second id names the bank type that DoMorph creates, so a patch without one can't be
    // morphed. Indexes 0 and 1 are recall buffers 1 and 2, and both must be filled.
    if (synth == nullptr || synth->m_secondId == 0 || !m_pDoc->BufferSaved(0) || !m_pDoc->BufferSaved(1))
        return false;
    if (m_pDoc->m_pluginEnvironment != 0 && m_pDoc->m_pBasics) {
        // Inside a plug-in environment the command is limited to program types 4 and 5.
        const int type = m_pDoc->m_pBasics->MainProgramType(-1);
        return type == 5 || type == 4;
    }
    return true;
}

void TVTEdit::DoMorph(int mode)
{
    if (m_pOwnerWnd == nullptr || !m_pDoc || !m_pDoc->Callback() || !m_pDoc->GetDataFile())
        return;
    // Mode 1 morphs the selected controls and needs at least one; mode 0 picks its controls by the
    // id lists in the ini file.
    VTControlArray& controls = m_pDoc->m_controls;
    if (mode == 1) {
        bool any = false;
        for (int i = 0; i < controls.GetSize() && !any; ++i)
            any = controls.GetAt(i) != nullptr && controls.GetAt(i)->GetSelected();
        if (!any) {
            ::MessageBox(this,
                         "No Parameters are selected to Morph!\nSelect all the individual "
                         "parameters you wish to Morph.\nTo Morph all parameters, it is easier "
                         "to Morph from a Bank.",
                         "Editor Window", MB_OK);
            return;
        }
    }
    DataFile* edited = m_pDoc->GetDataFile();
    const Synth* synth = m_pDoc->Info();
    // One byte longer than the field and zeroed, so the name is terminated even when it fills the
    // whole field.
    char instrument[sizeof DFXtra::m_instrumentName + 1] = {};
    if (const DFXtra* xtra = GetXtraHead(edited))
        std::memcpy(instrument, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
    DataFile* bank = nullptr;
    // The newDataFile hook takes precedence when it is set; otherwise the studio supplies the
    // empty bank.
    if (synth != nullptr && newDataFile)
        bank = newDataFile(synth->m_secondId, instrument);
    else if (synth != nullptr)
        StudioDoc.GetNewDataFile(synth->m_secondId, instrument, &bank);
    if (bank == nullptr) {
        ::MessageBox(this, "The associated Bank componenet for this\nPatch must be in\nthe Studio!",
                     "Editor Window", MB_OK);
        return;
    }

    VTCallback* callback = m_pDoc->Callback();
    // Loading buffers and setting controls for each step would otherwise send patches to the
    // instrument. The old state comes back after the loop, and no return lies in between.
    const BYTE wasSuppressed = m_pDoc->m_transmitSuppressed;
    m_pDoc->m_transmitSuppressed = 1;
    char ini[256] = {};
    int displayId = -1;
    int cycle = 1;
    std::vector<int> slide;
    std::vector<int> noSlide;
    // Without an ini file there is no display control and both lists stay empty, so mode 0 rules
    // out no control by its id.
    if (m_pDoc->CreateIni(ini, sizeof ini)) {
        displayId = static_cast<int>(InstrumentIniInt("Display Control", "ID", -1, ini));
        cycle = static_cast<int>(InstrumentIniInt("Display Control", "Cycle", 1, ini));
        noSlide = IdList(ini, "No Slide IDs", "Id");
        slide = IdList(ini, "Slide IDs", "Id");
    }
    const int count = static_cast<int>(static_cast<WORD>(GetSynth(bank)->m_patchCount));
    const bool singleInstrument =
        m_pDoc->m_pBasics && m_pDoc->m_pBasics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram;
    VTControl* display = static_cast<short>(displayId) >= 0 ? controls.GetControlByID(static_cast<short>(displayId)) : nullptr;
    int displayLow = 0;
    int displayHigh = 0;
    if (display != nullptr)
        display->GetMinMax(displayLow, displayHigh);
    const int displayBefore = display != nullptr ? display->GetVal() : 0;
    char width[16];
    // The width of the highest patch number: 128 patches end at 127, so every number gets 3
    // digits.
    const int digits = std::snprintf(width, sizeof width, "%d", count - 1);

    for (int j = 0; j < count; ++j) {
        // The first half of the bank starts from buffer 1 and the second from buffer 2, so
        // whatever isn't morphed changes over at the middle. With 128 patches the switch falls at
        // number 64.
        m_pDoc->BufferLoad(j < count / 2 ? 0 : 1);
        char number[16];
        // Equal width and precision pad with zeros: with 3 digits, 5 becomes 005.
        std::snprintf(number, sizeof number, "%*.*d", digits, digits, j);
        const int nameLength = synth != nullptr ? static_cast<int>(synth->m_nameLength) : 0;
        if (synth != nullptr && !synth->m_namesInNamePart && nameLength > 0) {
            char name[256] = {};
            const int length = nameLength < 255 ? nameLength : 255;
            ::BankDispString(synth, edited->m_pBody, static_cast<int>(edited->m_bodyLen), name, sizeof name, length,
                             synth->m_headerSize, synth->m_nameOffset, synth->m_nameEncoding);
            // Padding to the full length fixes the number in the last columns: a name of 10
            // characters with 3 digits carries it in positions 7 to 9 and loses what stood there.
            // A name field shorter than the number is left without one.
            std::size_t have = std::strlen(name);
            while (have < static_cast<std::size_t>(length))
                name[have++] = ' ';
            if (length >= digits)
                std::memcpy(name + length - digits, number, static_cast<std::size_t>(digits));
            ::BankWriteString(synth, edited->m_pBody, static_cast<int>(edited->m_bodyLen), name, length,
                              synth->m_headerSize, synth->m_nameOffset, synth->m_nameEncoding);
        } else if (synth != nullptr && synth->m_namesInNamePart && edited->m_pName && edited->m_nameLen > 0) {
            char name[33] = {};
            std::snprintf(name, sizeof name, "%.32s", edited->m_pName);
            for (std::size_t k = std::strlen(name); k < 32; ++k)
                name[k] = ' ';
            if (digits <= 32)
                std::memcpy(name + 32 - digits, number, static_cast<std::size_t>(digits));
            // Copies no more than the name part can hold, and at most the 32 characters with their
            // terminator.
            std::memcpy(edited->m_pName, name, edited->m_nameLen < 33 ? edited->m_nameLen : 33);
        }
        // The first and last patches stay as the buffers hold them, apart from the number in the
        // name; the steps between are computed.
        if (j > 0 && j < count - 1) {
            if (display != nullptr)
                display->SetVal(displayLow, false, nullptr, 1, false, true, false);
            for (int pass = 0;; ++pass) {
                for (int i = 0; i < controls.GetSize(); ++i) {
                    VTControl* control = controls.GetAt(i);
                    if (control == nullptr || control == display || (!singleInstrument && control->GetHide()) ||
                        control->GetNumCommon() != 1)
                        continue;
                    // In mode 0 a filled slide list admits only its own ids, and the no-slide list
                    // counts only when the slide list is empty. Mode 1 ignores both and goes by
                    // the selection.
                    if (mode == 0 ? (!slide.empty() ? !Holds(slide, control->m_id) : Holds(noSlide, control->m_id))
                                  : !control->GetSelected())
                        continue;
                    VTCommon* binding = control->GetCommon(-1);
                    if (binding == nullptr)
                        continue;
                    if (pass > 0 && (control->m_id < binding->m_updateIds[0] || control->m_id > binding->m_updateIds[1]))
                        continue;
                    if (control->m_type == kTypeString || control->m_type == kTypeGraph)
                        continue;
                    // Pointing the callback at each buffer in turn reads the same parameter from
                    // both. The previous pointer must be back before SetDataOnly, or the result
                    // would be written into a recall buffer and spoil the later steps.
                    BYTE* previous = callback->SetDataPtr(const_cast<BYTE*>(m_pDoc->BufferBytes(0)));
                    const int va = callback->GetData(binding);
                    callback->SetDataPtr(const_cast<BYTE*>(m_pDoc->BufferBytes(1)));
                    const int vb = callback->GetData(binding);
                    callback->SetDataPtr(previous);
                    // A toggle has no value in between, so it flips at the middle of the bank,
                    // where the loaded buffer changes too.
                    const int value = control->m_type == kTypeToggle ? (j < count / 2 ? va : vb)
                                                                     : MorphStepValue(va, vb, count, j);
                    callback->SetDataOnly(binding, value, 0);
                }
                // One pass is enough without a display control. With one, the passes go on until
                // it reaches its top value; the cap makes the last step land there exactly: from 0
                // to 7 with a cycle of 4 it takes 0, 4 and 7.
                if (display == nullptr || display->GetVal() >= displayHigh)
                    break;
                const int next = display->GetVal() + cycle;
                display->SetVal(next < displayHigh ? next : displayHigh, false, nullptr, 1, false, true, false);
            }
            // The passes moved the display control, so it gets its old value back before the patch
            // is stored in the bank.
            if (display != nullptr)
                display->SetVal(displayBefore, false, nullptr, 1, false, true, false);
        }
        BankFromEdit(edited, bank, j);
    }
    m_pDoc->m_transmitSuppressed = wasSuppressed;
    if (bank->m_pFile != nullptr && bank->m_fileLen > 0)
        std::snprintf(bank->m_pFile, bank->m_fileLen, "Morph");
    else
        AllocChunk(&bank->m_pFile, &bank->m_fileLen, 6, "Morph");
    if (DFXtra* xtra = GetXtraHead(bank))
        xtra->m_notDefined = 0;
    if (bank->m_pBdef && bank->m_bdefLen)
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
    if (bank->m_pTdef && bank->m_tdefLen)
        std::memset(bank->m_pTdef, 0, bank->m_tdefLen);
    m_pDoc->InitializeVariablesAndRefresh(5);

    const bool toSet = singleInstrument || (m_pDoc->m_pBasics && m_pDoc->m_pBasics->MainEnvironment(-1) != 0);
    // Decides who receives the bank. For a set it goes to the group window, and without such a
    // window it is freed here because nobody else holds it. Otherwise it goes to the owner window.
    if (toSet) {
        if (m_pGrpWnd != nullptr)
            m_pGrpWnd->SendMessage(kMsgBankToSet, 0, reinterpret_cast<LPARAM>(bank));
        else
            FreeDataFile(bank);
        return;
    }
    Message record = NewRecord(kRecNewBank);
    eddoc::SetArg(&record, 2, reinterpret_cast<intptr_t>(bank));
    m_pOwnerWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}

// ---- Undo ---------------------------------------------------------------------------------------

void TVTEdit::CmEditUndo()
{
    if (!m_pDoc || m_pDoc->m_backups.empty())
        return;
    // Taken off the list before it is checked, so a backup without data is used up too and can't
    // block the older ones. The unique_ptr releases it on every way out.
    std::unique_ptr<BackupData> newest = std::move(m_pDoc->m_backups.back());
    m_pDoc->m_backups.pop_back();
    DataFile* edited = m_pDoc->GetDataFile();
    // A backup whose copy failed only goes.
    if (newest->file == nullptr || newest->file->m_pBody == nullptr || edited == nullptr || edited->m_pBody == nullptr)
        return;
    // The shorter length bounds the copy on both sides; bytes of a longer edited body beyond it
    // stay as they are.
    const DWORD length = newest->file->m_bodyLen < edited->m_bodyLen ? newest->file->m_bodyLen : edited->m_bodyLen;
    std::memcpy(edited->m_pBody, newest->file->m_pBody, length);
    if (!m_pDoc->m_transmitSuppressed && m_pDoc->m_pBasics)
        m_pDoc->m_pBasics->MidiIODataFile(this, 0, edited, 1, nullptr);
    m_pDoc->InitializeVariablesAndRefresh(5);
    // With no backups left, the next edit has to record a new one, or there would be nothing to go
    // back to.
    if (m_pDoc->m_backups.empty() && m_pDoc->Callback())
        m_pDoc->Callback()->SetUndoDirty(true);
}

void TVTEdit::CeEditUndo(CCmdUI* ui)
{
    const bool any = m_pDoc != nullptr && !m_pDoc->m_backups.empty();
    char text[300] = "Undo";
    // Shows the label of the last entry, the same one that CmEditUndo takes next.
    if (any)
        std::snprintf(text, sizeof text, "Undo (%s)", m_pDoc->m_backups.back()->label);
    ui->SetText(text);
    ui->Enable(any ? TRUE : FALSE);
}
