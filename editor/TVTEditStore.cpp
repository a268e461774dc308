// TVTEdit: storing the edited patch into a bank of its set: back where it came from (Store),
// into a bank and position the user picks (Store In), or as the window closes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "templates/VTEditorDialogs.h"

namespace {

constexpr UINT kMsgSameInstrumentDocs = 33212;
constexpr UINT kMsgForgetEditedPatch = 33146;
constexpr UINT kMsgSelectAndSend = 33194;

// A file without a synth counts as not ROM.
bool IsRomBank(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_romData != 0;
}

bool IsBank(const DataFile* file) { return file != nullptr && IsBankFile(file); }

}  // namespace

// Finds the document that holds the patch's bank file by asking the set with record 119. Null when
// the editor is not in a set, the file is no bank, or the set answers with null.
VTDoc* TVTEdit::SourceBankDoc()
{
    VTDoc* set = m_pDoc != nullptr && m_pDoc->inGroup() ? m_pDoc->GetParentDoc() : nullptr;
    if (set == nullptr || !IsBank(m_pDoc->m_pBankFile))
        return nullptr;
    Message ask = {};
    ask.m_code = 119;
    // The file goes into argument 2 of the record, and the reply is the document pointer itself.
    eddoc::SetArg(&ask, 2, reinterpret_cast<intptr_t>(m_pDoc->m_pBankFile));
    return reinterpret_cast<VTDoc*>(set->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&ask)));
}

// The set fills the list during the SendMessage. This editor's own document is taken out, since a
// patch cannot be stored into itself.
std::vector<VTDoc*> TVTEdit::StoreCandidates(WORD id)
{
    std::vector<VTDoc*> found;
    VTDoc* set = m_pDoc != nullptr && m_pDoc->inGroup() ? m_pDoc->GetParentDoc() : nullptr;
    if (set == nullptr)
        return found;
    CPtrArray list;
    set->SendMessage(kMsgSameInstrumentDocs, id, reinterpret_cast<LPARAM>(&list));
    for (int i = 0; i < list.GetSize(); ++i)
        if (auto* doc = static_cast<VTDoc*>(list[i]); doc != nullptr && doc != m_pDoc)
            found.push_back(doc);
    return found;
}

void TVTEdit::OnStore()
{
    if (m_pDoc != nullptr)
        m_pDoc->OnStore_KeepSyncState(0);
}

// Store writes back to where the patch came from, so it needs a bank that is not ROM and whose
// document the set can still find.
bool TVTEdit::StoreEnabled()
{
    return m_pDoc != nullptr && m_pDoc->inGroup() && m_pGrpWnd != nullptr && IsBank(m_pDoc->m_pBankFile) &&
           !IsRomBank(m_pDoc->m_pBankFile) && SourceBankDoc() != nullptr;
}

bool TVTEdit::StoreInEnabled()
{
    // The answer is worked out once and kept, which saves asking the set each time. Later changes
    // in the set show only after m_storeInKnown is cleared.
    if (!m_storeInKnown) {
        const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
        m_storeInEnabled = synth != nullptr && m_pDoc->inGroup() && !StoreCandidates(synth->m_secondId).empty();
        m_storeInKnown = true;
    }
    return m_storeInEnabled;
}

// Both marks must go together, or the patch would still count as edited.
void TVTEdit::ClearStoreDirty()
{
    if (m_pDoc == nullptr)
        return;
    m_pDoc->ClearDirty();
    m_pDoc->m_editModified = 0;
}

// Returns true when the user cancels or the dialog names no valid bank, so a closing window should
// stay open. False means there is nothing left to wait for, whether or not something was stored.
bool TVTEdit::StorePatchIn(bool closing, bool noSend)
{
    // The pending flag keeps a second call from opening another dialog over the first.
    if (m_storeInPending || m_pDoc == nullptr || !m_pDoc->inGroup())
        return false;
    if (closing && (m_pDoc->GetDirty() == 0 || m_pGrpWnd == nullptr))
        return false;
    VTDoc* source = m_pGrpWnd != nullptr ? SourceBankDoc() : nullptr;
    DataFile* sourceFile = m_pDoc->m_pBankFile;
    const bool romSource = IsRomBank(sourceFile);
    const DFXtra* xtra = GetXtraHead(m_pDoc->GetDataFile());
    const bool undefined = xtra != nullptr && xtra->m_notDefined != 0;
    if (closing) {
        // m_storeModeSet holds the mode plus one, so 0 can mean "not set" and falls back to the
        // general setting; 2 stands for mode 1.
        const int mode = m_pDoc->m_storeModeSet != 0 ? m_pDoc->m_storeModeSet - 1
                                                    : (m_pBasics != nullptr ? m_pBasics->MainStoreIn(-1) : 0);
        // Mode 2 closes without storing or asking.
        if (mode == 2)
            return false;
        // Mode 1 stores back without asking, but only with a source bank that is not ROM and a
        // known position. Otherwise the dialog below decides.
        if (mode == 1 && source != nullptr && !romSource && m_pDoc->m_patchNumber >= 0) {
            // A patch marked as not defined is not written, yet its edits still count as settled.
            if (!undefined)
                m_pDoc->StoreInBank(source, m_pDoc->m_patchNumber, 0);
            ClearStoreDirty();
            return false;
        }
    }
    if (m_pDoc->m_keepSyncState != 0)
        m_pDoc->OnStore_KeepSyncState(1);

    BankSaveDlg dialog(this);
    const Synth* synth = m_pDoc->Info();
    // ProcessDialog uses the chosen index on this same list, so the order must not change while
    // the dialog is open.
    for (VTDoc* doc : StoreCandidates(synth != nullptr ? synth->m_instrumentId : 0))
        dialog.m_banks.push_back({doc->GetDataFile(), doc->GetDocWnd()});
    char name[VTBasics::kPatchNameSize + 1] = {};
    if (synth != nullptr)
        BuildName(synth, m_pDoc->GetDataFile(), name);
    char text[400];
    const char* unit = GetUnitMake(m_pDoc->GetDataFile());
    const char* model = synth != nullptr ? synth->m_model : "";
    if (m_pDoc->GetDirty() != 0)
        std::snprintf(text, sizeof text, "The %s %.26s \"%s\" has been edited.", unit, model, name);
    else
        std::snprintf(text, sizeof text, "Store the %s %.26s \"%s\" in the following location...", unit, model, name);
    dialog.m_text = text;
    std::string second;
    if (closing)
        second = "Please select \"Store to Destination\", \"Discard Edits\", or \"Cancel\" the operation";
    // The user learns why the patch cannot go back to its source.
    if (romSource) {
        char rom[300];
        std::snprintf(rom, sizeof rom,
                      "(The source for \"%s\" is a ROM Bank. You must select a different storage location.) ",
                      name);
        second += rom;
    }
    dialog.m_text2 = second.c_str();
    dialog.m_pSourceBank = sourceFile;
    dialog.m_pPatch = m_pDoc->GetDataFile();
    dialog.m_patchNumber = m_pDoc->m_patchNumber;
    dialog.m_pBasics = m_pBasics;
    dialog.m_closing = closing ? 1 : 0;
    // ProcessDialog clears this flag and removes the dialog from m_pBasics, so it has to follow on
    // every path from here.
    m_storeInPending = true;
    SetBlockNextActiveOnDlgOpen();
    if (m_pBasics != nullptr)
        m_pBasics->AddDlg(&dialog);
    // A hook, if set, supplies the result in place of the modal dialog.
    const int result = static_cast<int>(m_storeDialogHook ? m_storeDialogHook(dialog) : dialog.DoModal());
    return ProcessDialog(dialog, result, noSend);
}

// Cancel changes nothing, OK stores and moves the patch to its new home, and any other result just
// drops the edits.
bool TVTEdit::ProcessDialog(BankSaveDlg& dialog, int result, bool noSend)
{
    if (m_pBasics != nullptr)
        m_pBasics->RemoveDlg(&dialog);
    m_storeInPending = false;
    if (GetSafeHwnd() != nullptr)
        SetFocus();
    SetBlockNextActive();
    if (result == IDCANCEL)
        return true;
    if (result == IDOK) {
        // OK without a valid bank is treated like Cancel, before anything is changed.
        if (dialog.m_bankIndex < 0 || dialog.m_bankIndex >= static_cast<int>(dialog.m_banks.size()))
            return true;
        const int position = dialog.m_chosenPatch;
        DataFile* bankFile = dialog.m_banks[static_cast<size_t>(dialog.m_bankIndex)].file;
        // From here on the patch belongs to the chosen place, so a later Store goes there and not
        // to the old bank.
        m_pDoc->m_patchNumber = position;
        if (m_pExtras != nullptr)
            m_pExtras->m_vars.Set(48, position);
        m_pDoc->m_pBankFile = bankFile;
        m_pSourceFile = bankFile;
        const Synth* synth = m_pDoc->Info();
        VTDoc* chosen = nullptr;
        for (VTDoc* doc : StoreCandidates(synth != nullptr ? synth->m_instrumentId : 0)) {
            if (doc->GetDataFile() == bankFile)
                chosen = doc;
            else if (doc->GetDocWnd() != nullptr && IsBank(doc->GetDataFile()))
                doc->SendMessage(kMsgForgetEditedPatch, 0, 0);
        }
        const DFXtra* xtra = GetXtraHead(m_pDoc->GetDataFile());
        if (chosen != nullptr && !(xtra != nullptr && xtra->m_notDefined != 0))
            m_pDoc->StoreInBank(chosen, position, 0);
        if (chosen != nullptr && m_pDoc->m_quietSend == 0 && m_sendAfterStore && !noSend) {
            // The bank selects the stored position first; the delay and the patch data follow, so
            // their order matters.
            chosen->SendMessage(kMsgSelectAndSend, static_cast<WPARAM>(position), 0);
            m_pDoc->CustomControlOnEvent(5, 0, 0, 0);
            if (Callback() != nullptr) {
                Callback()->SendDelayMsg(500);
                Callback()->MidiSendDataFile();
            }
        }
        if (Callback() != nullptr)
            Callback()->InvalidateVisible();
    }
    // Reached after OK and after discarding, so closing will not ask again about the same edits.
    ClearStoreDirty();
    return false;
}
