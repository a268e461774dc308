// TVTBankWindow: the randomiser's options, the mixes, morph and the patch generator, and the
// audition of the banks they make.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bank/BankDialogs.h"
#include "bank/BankModule.h"
#include "bank/BankOpsSupport.h"
#include "bank/BankRandom.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/PostedDataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Profile.h"
#include "studio/VTStudioDoc.h"

using namespace bankops;

namespace {

constexpr UINT kMsgAuditionBank = 33200;
constexpr UINT kMsgNoNewBank = 33203;
constexpr UINT kMsgEditorForPatch = 33072;
constexpr BYTE kRecMoveTo = 35;
constexpr UINT kEditorMorphA = 117;
constexpr UINT kEditorMorphB = 118;
constexpr UINT kEditorMorph = 121;

// What the generator's worker owns: the new bank, the template and corner patches, the points
// and a services object. The window is only posted to, which is safe after it has gone.
struct Gen4Params {
    // Receives the outcome as a posted message: either the finished bank or the notice that there
    // is none.
    TVTBank* window = nullptr;
    // Held here only until the worker's document takes it; the worker then sets it to null so that
    // the destructor does not free it too.
    DataFile* newFile = nullptr;
    // Patch 0 comes first as the template, then the four corners in the order of their rows, five
    // in all.
    std::vector<DataFile*> patches;
    CDWordArray xs;
    CDWordArray ys;
    CDWordArray methods;
    VTBasics* basics = nullptr;
    // A copy of the header, taken before the thread starts, so that the worker does not read the
    // window's header while the bank may change.
    Synth ownCopy{};
    BankEditorGen4 gen4 = nullptr;
    // When set, the worker posts WM_CLOSE to the frame after reporting its result, whether or not
    // a bank was made.
    bool closeAfter = false;
    CWnd* frame = nullptr;

    // Frees whatever was not handed on. This also covers a start given up halfway, when only some
    // of the patches were made.
    ~Gen4Params()
    {
        for (DataFile* patch : patches)
            FreeDataFile(patch);
        if (newFile != nullptr)
            FreeDataFile(newFile);
        delete basics;
    }
};

// Runs the generator on a document built around the new bank, then takes the finished bank out of
// that document and posts it to the window.
void VTBankGen4NewThread(Gen4Params* params)
{
    auto* services = new VTBasics;
    services->InitBasics(params->basics);
    auto* target = new VTBankDoc(services, params->newFile, nullptr, nullptr);
    params->newFile = nullptr;
    // The editor layer owns the patches from here on.
    std::vector<DataFile*> patches = std::move(params->patches);
    params->patches.clear();
    // A missing generator counts as a failure, with result 1, so it follows the same path as a
    // generator that reports an error.
    const int result = params->gen4 != nullptr
                           ? params->gen4(target, patches.data(), params->xs, params->ys,
                                          params->methods, params->basics)
                           : 1;
    // No generator took the patches over in this case, and params no longer lists them, so they
    // are freed here.
    if (params->gen4 == nullptr)
        for (DataFile* patch : patches)
            FreeDataFile(patch);
    if (result != 0) {
        delete target;
        PostOwnedMessage(params->window, kMsgNoNewBank, 0, 0, nullptr);
    } else {
        // The bank is taken out of the document before the document is deleted; in the other order
        // the pointer posted below could refer to a freed file.
        DataFile* made = target->bankFile;
        target->SetDataFile(nullptr);
        delete target;
        VTBankDoc::RenameAndNumberAll(made, "Gen4");
        FinishNewBank(made, &params->ownCopy, params->basics, "Gen4");
        // The prefix can travel as a bare pointer because a string literal lives as long as the
        // program. The bank is allocated, so its release function goes with the message.
        PostOwnedMessage(params->window, kMsgAuditionBank, reinterpret_cast<WPARAM>("G4-"),
                         reinterpret_cast<LPARAM>(made), &ReleasePostedDataFile);
    }
    if (params->closeAfter && params->frame != nullptr)
        PostOwnedMessage(params->frame, WM_CLOSE, 0, 0, nullptr);
}

// An editor variant of a mix on a worker seeded with the time.
void EditorWorker(VTBankDoc* doc, std::function<void(VTBankDoc&)> run)
{
    std::thread([doc, run = std::move(run)] {
        // Seeding happens inside the thread because some runtimes keep the random state per
        // thread.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        run(*doc);
    }).detach();
}

void BankGen4InThread(Gen4Params* params)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The work is done on this thread and returns when the result is posted, so params can be
    // deleted right after it.
    VTBankGen4NewThread(params);
    delete params;
}

}  // namespace

// ---- The randomiser ------------------------------------------------------------------------------

int TVTBankWindow::PrepareRandom(std::vector<BYTE>& mask, int, int, int* bias, const char* caption1,
                                 const char* caption2)
{
    // Asks which blocks of a patch to randomise and, if a bias pointer is given, for the balance.
    // Returns 1 to go on and 0 when the user cancels; the mask then marks the chosen blocks.
    const DWORD size = synth != nullptr ? DWORD{synth->m_paramCount} : 0;
    // The mask covers every byte of a patch, or none for a header past reason.
    mask.assign(size <= (1u << 24) ? size : 0, 0);
    VTBankRandomDlg dialog(this);
    dialog.basics = basics;
    dialog.hasBias = bias != nullptr;
    // An empty path means there is nowhere to keep options: the dialog starts with its defaults
    // and nothing is written afterwards.
    const std::string options = bankrandom::OptionsIni(basics, synth);
    if (!options.empty()) {
        for (int i = 0; i < bankrandom::kMaxBlocks; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "Opt%d", i);
            // A missing key counts as unchecked.
            dialog.checks[i] = GetPrivateProfileInt("Random", key, 0, options.c_str()) != 0 ? 1 : 0;
        }
        if (bias != nullptr)
            *bias = GetPrivateProfileInt("Random", "Bias", 500, options.c_str());
    }
    char moduleIni[kIniPathSize] = {};
    char defn[80] = {};
    int blocks = 0;
    if (synth != nullptr && GetDefn(synth, defn, sizeof defn)[0] != 0) {
        doc->GetIniPath(moduleIni);
        dialog.names = bankrandom::ReadBlockNames(moduleIni, &blocks);
        // With neither a bias to set nor a named block to choose there is nothing to ask, so the
        // operation goes on with the mask all zero.
        if (bias == nullptr && blocks == 0)
            return 1;
    } else if (bias == nullptr) {
        return 1;
    }
    // The stored number may be out of range: 1200 becomes 1000 and -5 becomes 0. The middle, 500,
    // stands when no bias is asked for.
    dialog.bias = bias != nullptr ? std::clamp(*bias, 0, 1000) : 500;
    if (caption1 != nullptr)
        dialog.caption1 = caption1;
    if (caption2 != nullptr)
        dialog.caption2 = caption2;
    intptr_t result;
    {
        BankResourceScope resources;
        result = dialog.DoModal();
    }
    if (result != IDOK)
        return 0;
    if (!options.empty()) {
        // The instrument's folder in the data folder, made at the first choice kept.
        CreateDirectory(options.substr(0, options.rfind('/')).c_str(), nullptr);
        // Only the blocks this instrument names are written, so keys of higher numbers in the file
        // keep their values.
        for (int i = 0; i < std::min(blocks, bankrandom::kMaxBlocks); ++i) {
            char key[16];
            char value[16];
            std::snprintf(key, sizeof key, "Opt%d", i);
            std::snprintf(value, sizeof value, "%d", dialog.checks[i]);
            WritePrivateProfileString("Random", key, value, options.c_str());
        }
        if (bias != nullptr) {
            char value[16];
            std::snprintf(value, sizeof value, "%d", dialog.bias);
            WritePrivateProfileString("Random", "Bias", value, options.c_str());
        }
    }
    BYTE checks[bankrandom::kMaxBlocks];
    for (int i = 0; i < bankrandom::kMaxBlocks; ++i)
        checks[i] = dialog.checks[i] != 0 ? 1 : 0;
    // The mask is filled only here, after OK, so a cancelled dialog leaves it zeroed.
    bankrandom::MarkBlocks(mask, moduleIni, checks, blocks);
    if (bias != nullptr)
        *bias = dialog.bias;
    return 1;
}

// True when the bank's link leads to an entry with an editor definition. The mixes then run
// through editor documents on a worker instead of working on the bank's bytes.
bool TVTBankWindow::hasEditor()
{
    const unsigned link = GetLinkID();
    return link != 0 && StudioDoc.GetDataFileDefn(static_cast<int>(link)) != 0;
}

std::string TVTBankWindow::DisplayName(int n)
{
    char name[96] = {};
    if (synth == nullptr || n < 0)
        return {};
    // Some instruments keep the names in a part of their own, others inside each patch. The first
    // kind is cut or padded to exactly 32 characters; a missing entry gives an empty name.
    if (synth->m_namesInNamePart != 0) {
        if (const char* entry = NameEntry(dataFile, static_cast<unsigned>(n)))
            std::snprintf(name, sizeof name, "%-32.32s", entry);
        return name;
    }
    doc->GetPatchName(name, n + synth->m_indexBase);
    return name;
}

// ---- Mixes and morph -----------------------------------------------------------------------------

bool TVTBankWindow::StartEnd(int& first, int& last)
{
    // Fills in the outer rows of the selection. False means that nothing is selected or that a
    // worker is still running. With one row selected, both ends are that row.
    GetStartEndPatch(&first, &last);
    return first >= 0 && busy == 0;
}

void TVTBankWindow::OnMix()
{
    int first = -1;
    int last = -1;
    if (!StartEnd(first, last))
        return;
    std::vector<BYTE> mask;
    int bias = 500;
    const std::string a = DisplayName(first);
    const std::string b = DisplayName(last);
    if (PrepareRandom(mask, first, last, &bias, a.c_str(), b.c_str()) == 0)
        return;
    // Raised before the work starts, so that StartEnd and the enable tests refuse a second run
    // meanwhile.
    busy = 1;
    // The last argument of BankMixNew chooses the operation in the editor variants: 0 mixes, 1
    // blends and 2 morphs. The numbers are captured by value because this function returns before
    // the worker is done.
    if (hasEditor())
        EditorWorker(doc, [=](VTBankDoc& d) { d.BankMixNew(first, last, bias, 0); });
    else
        doc->BankMixInThread(first, last, bias);
    ListBoxSelChange();
}

void TVTBankWindow::OnMixAll()
{
    if (busy != 0)
        return;
    // This command reads no range of its own, so the selection record is brought up to date before
    // the work starts.
    AssignBankStat();
    busy = 1;
    if (hasEditor())
        EditorWorker(doc, [](VTBankDoc& d) { d.BankMixAllNew(); });
    else
        doc->BankMixAllInThread();
    ListBoxSelChange();
}

void TVTBankWindow::OnBlend()
{
    int first = -1;
    int last = -1;
    if (!StartEnd(first, last))
        return;
    std::vector<BYTE> mask;
    // The block dialog is shown only when there is no editor, because only that path takes a mask.
    // Cancelling it ends the command before busy is raised.
    if (!hasEditor() &&
        PrepareRandom(mask, first, last, nullptr, DisplayName(first).c_str(), DisplayName(last).c_str()) == 0)
        return;
    busy = 1;
    if (hasEditor())
        EditorWorker(doc, [=](VTBankDoc& d) { d.BankMixNew(first, last, 0, 1); });
    else
        doc->BankBlendInThread(first, last, std::move(mask));
    ListBoxSelChange();
}

void TVTBankWindow::OnMorph()
{
    if (busy != 0)
        return;
    AssignBankStat();
    // Without an editor definition the morph is handed to an editor window of the set. It runs
    // within this call, so busy is not raised.
    if (!hasEditor()) {
        BankMorph();
        return;
    }
    busy = 1;
    // Copied out on this thread, because the record is rewritten at each selection change while
    // the worker runs.
    const int first = bankStat->first;
    const int last = bankStat->last;
    EditorWorker(doc, [=](VTBankDoc& d) { d.BankMixNew(first, last, 0, 2); });
    ListBoxSelChange();
}

// Loads the first and last selected patches into the set's editor as the two ends of a morph, then
// starts the morph there. It needs a set window and a selection.
void TVTBankWindow::BankMorph()
{
    AssignBankStat();
    const int first = bankStat->first;
    const int last = bankStat->last;
    if (setWnd == nullptr || bankStat->selected == 0)
        return;
    // The set is asked for the editor window that belongs to this patch of this bank; a null
    // answer ends the command.
    auto* editor = reinterpret_cast<CWnd*>(
        setWnd->SendMessage(kMsgEditorForPatch, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(dataFile)));
    if (editor == nullptr)
        return;
    DataFile* a = doc->CreatePatch(first, nullptr);
    // The second patch is not made if the first was refused. If only the second is refused, the
    // first is freed below, so nothing is left over.
    DataFile* b = Refused(a) ? nullptr : doc->CreatePatch(last, nullptr);
    if (Refused(a) || Refused(b)) {
        if (!Refused(a))
            FreeDataFile(a);
        return;
    }
    const std::pair<DataFile*, UINT> sources[] = {{a, kEditorMorphA}, {b, kEditorMorphB}};
    // Each patch is sent just before the command that puts it in its place. Sending both patches
    // first would leave the editor with the second one for both ends.
    for (const auto& [patch, command] : sources) {
        Message record = NewRecord(kRecMoveTo);
        record.m_args[0] = patch;
        SendRecord(editor, record);
        editor->SendMessage(WM_COMMAND, command, 0);
    }
    editor->SendMessage(WM_COMMAND, kEditorMorph, 0);
    GridSetFocus();
}

// ---- The generator -------------------------------------------------------------------------------

void TVTBankWindow::doVTBankGen4()
{
    // Builds a new bank from four corner patches. Without editors the dialog fills the bank itself
    // and it is auditioned at once; with editors a worker makes it and posts it back.
    if (synth == nullptr || basics == nullptr || busy != 0)
        return;
    int first = -1;
    int last = -1;
    GetStartEndPatch(&first, &last);
    VTBankGen4 dialog(OwnerWindow() != nullptr ? OwnerWindow() : this);
    dialog.basics = basics;
    dialog.SetDataFile(dataFile);
    if (PrepareRandom(dialog.mask, first, last, nullptr, nullptr, nullptr) == 0)
        return;
    // The generator works on a duplicate, so the open bank stays as it is.
    dialog.newFile = basics->AllocDataDup(dataFile);
    if (dialog.newFile == nullptr)
        return;
    int found = 0;
    // The search stops at four: with rows 3, 8, 20 and 41 selected, the corners become 3, 8, 20
    // and 41 in that order.
    for (int n = 0; n < grid.GetCount() && found < 4; ++n)
        if (grid.GetSel(n) != 0)
            dialog.corners[found++] = n;
    for (int c = 0; c < 4; ++c) {
        const std::string name = DisplayName(dialog.corners[c]);
        // The names share one buffer in slots of 255 bytes, so corner 2 starts at byte 510. At
        // most 254 characters are kept, which leaves room for the terminator.
        std::snprintf(dialog.names + c * 255, 255, "%.254s", name.c_str());
    }
    dialog.names[1021] = 0;
    dialog.names[1022] = 0;
    dialog.editorMode = hasEditor() ? 1 : 0;
    intptr_t result;
    {
        BankResourceScope resources;
        result = dialog.DoModal();
    }
    DataFile* made = dialog.newFile;
    // The file is taken back from the dialog, so from here this function has to free it or pass it
    // on.
    dialog.newFile = nullptr;
    if (result != IDOK) {
        FreeDataFile(made);
        return;
    }
    if (dialog.editorMode == 0) {
        FinishNewBank(made, synth, basics, "Gen4 Bank");
        AuditionNewBank(made, "G4-");
        return;
    }
    // Editor mode: the points go to editor documents on a worker, with copies of what it reads.
    auto* params = new Gen4Params;
    params->window = this;
    params->newFile = made;
    params->ownCopy = *synth;
    params->gen4 = GetBankEditorGen4();
    params->basics = new VTBasics;
    // The worker gets a services object of its own, set up here while the window's object is at
    // hand.
    params->basics->InitBasics(basics);
    // The points are copied because the dialog goes away when this function returns, while the
    // worker may still be reading them.
    params->xs.Copy(dialog.xs);
    params->ys.Copy(dialog.ys);
    params->methods.Copy(dialog.methods);
    params->closeAfter = generateRequested != 0;
    params->frame = GetParentFrame();
    // Patch 0 is the template and the other four are the corners, which is the order the worker
    // passes on.
    for (int n : {0, dialog.corners[0], dialog.corners[1], dialog.corners[2], dialog.corners[3]}) {
        DataFile* patch = doc->CreatePatch(n, nullptr);
        // Deleting params also frees the new bank and the patches already made. Busy has not been
        // raised yet, so nothing else needs undoing.
        if (Refused(patch)) {
            delete params;
            return;
        }
        params->patches.push_back(patch);
    }
    // Raised only when everything for the worker is ready, so none of the returns above can leave
    // the window marked busy.
    busy = 1;
    std::thread(BankGen4InThread, params).detach();
    ListBoxSelChange();
}

// ---- Audition of a new bank ----------------------------------------------------------------------

void TVTBankWindow::AuditionNewBank(DataFile* bank, const char* prefix)
{
    // Takes over the bank: it is shown in a modal dialog and freed when that closes, so the caller
    // must not use it afterwards.
    if (bank == nullptr)
        return;
    {
        BankResourceScope resources;
        VTBankAuditionDlg dialog(this);
        std::snprintf(dialog.namePrefix, sizeof dialog.namePrefix, "%s", prefix != nullptr ? prefix : "");
        dialog.bankWnd = this;
        dialog.basics = basics;
        dialog.newBank = bank;
        dialog.DoModal();
    }
    FreeDataFile(bank);
}

// Takes over the patch in both cases: it goes to the collection window, or is freed when none is
// open. The result tells whether it was sent.
bool TVTBankWindow::SendToCollection(DataFile* patch)
{
    CWnd* collection = GetZDCollectionWindow();
    if (collection == nullptr) {
        FreeDataFile(patch);
        MessageBox("No Collection is open to take the Patch.", kCaption, MB_OK);
        return false;
    }
    Message record = NewRecord(kRecMoveTo);
    record.m_args[0] = patch;
    SendRecord(collection, record);
    return true;
}

void TVTBankWindow::StoreIntoBank(DataFile* patch, int n)
{
    // The window sends the record to itself, so the patch is stored through its normal message
    // handling: the row number goes in the first argument and the patch in the third.
    Message record = NewRecord('x');
    record.m_args[0] = Value(n);
    record.m_args[2] = patch;
    SendRecord(this, record);
}
