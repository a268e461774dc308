// The parent/child reference engine: the search operations and their queue, the delay thread,
// the matrix caches, the reference lists and lines filled on worker threads, the queries the
// bank windows make, and the descendants of a patch sent with it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <system_error>
#include <utility>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/Threads.h"
#include "sets/GrpDocShared.h"
#include "sets/ParentChild.h"
#include "sets/ParentChildEngine.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using grpdoc::SendRecord;

namespace {

// Finds out which patches refer to which, in two ways. Searches for bank texts are
// ParentChildOperations in a queue: one runs at a time on the window's thread, in steps triggered
// by delayed messages, and asks either the library or a temporary editor. Reference lists and
// single lines are filled by worker threads that call the library and post their record back,
// where a finish method joins the thread and frees the record. Data files that go out of use in
// the meantime are parked until the queue is empty and no worker runs.
constexpr UINT kQuit = 283;
constexpr UINT kTexts = 33069;
constexpr UINT kTextsRelated = 33070;
constexpr UINT kEditorSearch = 33071;
constexpr UINT kBankBuffer = 33015;
constexpr UINT kCurrentBuffer = 33115;
constexpr UINT kLinkResult = 33140;
constexpr UINT kLineResult = 33138;
constexpr UINT kStoreLine = 33143;
constexpr UINT kShowLinks = 33145;
constexpr UINT kReferenceCount = 33147;
constexpr UINT kSendPatch = 33151;
constexpr BYTE kRedraw = 121;
constexpr BYTE kLoadPatch = 35;
constexpr BYTE kChildNames = 71;
constexpr BYTE kChildNumbers = 47;

// Whether two fixed-width texts are equal, letter case ignored when asked.
template <size_t N>
bool SameField(const char (&a)[N], const char (&b)[N], bool anyCase)
{
    // The fields have a fixed width and may fill it without a terminator, so the comparison is
    // bounded by N as well as by a zero byte.
    return anyCase ? strncasecmp(a, b, N) == 0 : std::strncmp(a, b, N) == 0;
}

// The buffer is one block of equal slots: patch 3 with slots of 40 bytes starts at byte 120. There
// is no range check, so callers keep patch below the bank's patch count.
char* Slot(char* names, int size, int patch) { return names + static_cast<size_t>(patch) * static_cast<size_t>(size); }

// The largest first patch number + patch count of the banks.
int NumberedCount(const std::vector<DataFile*>& banks)
{
    // The result sizes tables indexed by global number: banks starting at 0 with 128 patches and
    // at 128 with 64 give 192. A gap between banks still counts, and no banks give 0.
    int count = 0;
    for (DataFile* bank : banks)
        if (const Synth* s = GetSynth(bank))
            count = std::max(count, static_cast<int>(s->m_indexBase) + static_cast<int>(s->m_patchCount));
    return count;
}

// The bank of the family that holds global multi number m, and its patch there. A number no
// bank holds is read past the first bank, where it shows as a number.
std::pair<DataFile*, int> GetDataFileAndVoice(const std::vector<DataFile*>& banks, int m)
{
    // With banks covering 0 to 127 and 128 to 191, m = 130 gives the second bank and patch 2. m =
    // 200 fits none and gives the first bank with patch 200, which MultiName then shows as a
    // number. Each bank must have a Synth, as those from BankFamily do.
    for (DataFile* bank : banks) {
        const Synth* s = GetSynth(bank);
        const int first = s->m_indexBase;
        if (m >= first && m < first + static_cast<int>(s->m_patchCount))
            return {bank, m - first};
    }
    if (banks.empty())
        return {nullptr, 0};
    return {banks.front(), m - GetSynth(banks.front())->m_indexBase};
}

}  // namespace

// ---- Operations ---------------------------------------------------------------------------------

ParentChildOperations::ParentChildOperations(TVTGrp* set, CWnd* editor)
    : setWindow(set), tempEditor(editor), basics(set != nullptr ? set->services : nullptr)
{
}

bool ParentChildOperations::PreferenceOn() { return basics != nullptr && basics->MainShowParentChildRelationships(-1) != 0; }

// A search goes on only if its Start or Run calls this; without it no message arrives and the
// queue stands still. The delay thread hands the message over later, so the window can handle its
// other messages between steps.
void ParentChildOperations::NextStep() { setWindow->delay.ProcessMsg(kMsgQueueStep); }

DataFile* ParentChildOperations::CreatePatch(DataFile* file, int index) { return setWindow->CreatePatch(file, index); }

void ParentChildOperations::BankEditSingle(DataFile* file, int index)
{
    if (DataFile* patch = CreatePatch(file, index)) {
        // The new patch has one taker: the editor when there is one, otherwise it is freed here at
        // once.
        if (tempEditor != nullptr)
            SendRecord(tempEditor, kLoadPatch, patch);
        else
            ::FreeDataFile(patch);
    }
}

MultiMatrix::MultiMatrix(int count, const char* make, const char* unitType)
    : count(std::max(count, 0)), lists(static_cast<size_t>(std::max(count, 0))), make(make), unitType(unitType)
{
}

void MultiMatrix::ProcessMultiPatches(int voiceLimit, int row, const int16_t* values)
{
    // Turns one multi's row of children into entries by child. Row 5 with values 3, 3 and -1 puts
    // 5 into list 3 once, and the -1 is skipped like any number from count up. The limit is capped
    // so the loop stays inside the row even if the library reports more voices.
    for (int k = 0; k < std::min(voiceLimit, kMatrixRowValues); ++k) {
        const int v = values[k];
        if (v < 0 || v >= count)
            continue;
        auto& list = lists[static_cast<size_t>(v)];
        if (std::find(list.begin(), list.end(), row) == list.end())
            list.push_back(row);
    }
}

int MultiMatrix::GetNumMultis(int i) const
{
    return i >= 0 && i < count ? static_cast<int>(lists[static_cast<size_t>(i)].size()) : 0;
}

// Child patches of a multi bank, with the library: the whole bank in one step.
FindChildPatchesDll::FindChildPatchesDll(TVTGrp* set, DataFile* file, char* names, ParentChildDll* library)
    : BankTextSearch(set, file, names), library(library)
{
}

// A false answer from Start means there is nothing to search; the queue then deletes the operation
// without running it.
bool FindChildPatchesDll::Start()
{
    const Synth* s = GetSynth(dataFile);
    char unit[64] = {};
    if (!PreferenceOn() || s == nullptr || s->m_secondId == 0 || StudioDoc.GetChildUnitType(s->m_secondId, unit) == 0)
        return false;
    NextStep();
    return true;
}

bool FindChildPatchesDll::Run()
{
    const Synth* s = GetSynth(dataFile);
    for (DWORD i = 0; s != nullptr && library != nullptr && i < s->m_patchCount; ++i)
        library->GetMultiNames(dataFile, s->m_instrumentId, dataFile->m_pBody, static_cast<int>(i),
                               Slot(names, slotSize, static_cast<int>(i)), slotSize);
    // The window is looked up again by its file at the end, since it may have been closed since
    // the search was requested.
    if (CWnd* window = setWindow->WindowOfFile(dataFile))
        SendRecord(window, kRedraw);
    return true;
}

// Child patches of a multi bank, through the temporary editor: one multi a step.

bool FindChildPatches::Start()
{
    const Synth* s = GetSynth(dataFile);
    if (!PreferenceOn() || s == nullptr || s->m_secondId == 0)
        return false;
    // Patch 0 stands for the whole bank here: it shows whether the patches have the needed
    // m_legacy202 and is what the temporary editor is made from. Until it goes to
    // CreateTempEditor, the early exits have to free it.
    DataFile* patch = CreatePatch(dataFile, 0);
    const Synth* single = GetSynth(patch);
    if (single == nullptr) {
        ::FreeDataFile(patch);
        return false;
    }
    if (single->m_legacy202 == 0) {
        ::FreeDataFile(patch);
        return false;
    }
    // Naming the base class calls its version directly and bypasses any override in TVTGrp.
    tempEditor = setWindow->TVTGrpParts::CreateTempEditor(patch);
    if (tempEditor == nullptr)
        return false;
    tempEditor->SendMessage(kEditorSearch, 1, 0);
    NextStep();
    return true;
}

bool FindChildPatches::Run()
{
    const Synth* s = GetSynth(dataFile);
    if (s == nullptr || static_cast<DWORD>(index) >= s->m_patchCount)
        return true;
    BankEditSingle(dataFile, index);
    Message record{};
    record.m_code = kChildNames;
    record.m_args[0] = Slot(names, slotSize, index);
    record.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(slotSize));
    const LRESULT answer = tempEditor->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    // Only the low 16 bits of the answer count. Zero ends the whole search, not just this multi,
    // and no redraw is sent.
    if ((answer & 0xFFFF) == 0)
        return true;
    // While multis remain, false keeps this operation at the front of the queue, and NextStep
    // brings the message that runs it again for the next index.
    if (static_cast<DWORD>(++index) < s->m_patchCount) {
        NextStep();
        return false;
    }
    if (CWnd* window = setWindow->WindowOfFile(dataFile))
        SendRecord(window, kRedraw);
    return true;
}

// Parent multis of a child bank, with the library.
FindParentMultisDll::FindParentMultisDll(TVTGrp* set, DataFile* file, char* names, ParentChildDll* library)
    : BankTextSearch(set, file, names), library(library)
{
}

bool FindParentMultisDll::Start()
{
    const Synth* s = GetSynth(dataFile);
    if (!PreferenceOn() || s == nullptr || s->m_legacy202 == 0)
        return false;
    VTDataList* multis = setWindow->BankEntry(s->m_legacy202);
    multiFile = multis != nullptr ? multis->m_pDataFile : nullptr;
    const Synth* ms = GetSynth(multiFile);
    if (ms == nullptr || ms->m_unitType[0] == '\0')
        return false;
    multiBanks = setWindow->BankFamily(multiFile);
    // Rows are indexed by global multi number, so the size is the highest number in use across the
    // family, not the sum of the patch counts.
    multiCount = NumberedCount(multiBanks);
    if (multiCount <= 0)
        return false;
    matrixSize = multiCount * kMatrixRowBytes;
    matrix.assign(static_cast<size_t>(matrixSize), 0);
    // One byte longer than the field and zeroed, so the copy ends in a zero even when the field is
    // full. The caches compare these texts with strcmp and rely on it.
    char make[sizeof ms->m_make + 1] = {};
    char unit[sizeof ms->m_unitType + 1] = {};
    std::memcpy(make, ms->m_make, sizeof ms->m_make);
    std::memcpy(unit, ms->m_unitType, sizeof ms->m_unitType);
    // A hit fills matrix with an earlier search's rows, and Run then skips asking the library
    // about each multi.
    matrixCached = setWindow->GetMatrix(make, unit, matrix.data(), matrixSize) ? 1 : 0;
    childBanks = setWindow->BankFamily(dataFile);
    childCount = NumberedCount(childBanks);
    NextStep();
    return true;
}

// Needs voiceLimit, which Run reads from the library first. The inverse is stored in the window
// under the child bank's make and unit type, so the caller uses the pointer but does not delete
// it.
MultiMatrix* FindParentMultisDll::CreateMultiMatrix()
{
    const Synth* s = GetSynth(dataFile);
    char make[sizeof s->m_make + 1] = {};
    char unit[sizeof s->m_unitType + 1] = {};
    std::memcpy(make, s->m_make, sizeof s->m_make);
    std::memcpy(unit, s->m_unitType, sizeof s->m_unitType);
    auto* inverse = new MultiMatrix(childCount, make, unit);
    const auto* rows = reinterpret_cast<const int16_t*>(matrix.data());
    for (int r = 0; r < multiCount; ++r)
        inverse->ProcessMultiPatches(voiceLimit, r, rows + static_cast<size_t>(r) * kMatrixRowValues);
    setWindow->AddMultiMatrix(inverse);
    return inverse;
}

void FindParentMultisDll::BuildStringWithMultiMatrix(const MultiMatrix& inverse)
{
    const Synth* s = GetSynth(dataFile);
    // A multi used by many children is named once.
    std::vector<std::string> multiNames(static_cast<size_t>(std::max(multiCount, 0)));
    std::vector<bool> named(multiNames.size(), false);
    for (DWORD b = 0; b < s->m_patchCount; ++b) {
        char* slot = Slot(names, slotSize, static_cast<int>(b));
        slot[0] = '\0';
        // Children are numbered across the family: a bank starting at 128 looks up list 130 for
        // its patch 2. A number past the inverse leaves the slot without names.
        const int child = s->m_indexBase + static_cast<int>(b);
        if (child < inverse.count)
            for (int m : inverse.GetMultiList(child)) {
                const auto [bank, patch] = GetDataFileAndVoice(multiBanks, m);
                // A number outside the name table has no place to be kept, so its name is built
                // and appended directly each time.
                if (m < 0 || static_cast<size_t>(m) >= named.size()) {
                    setWindow->AppendMultiName(slot, slotSize, bank, patch);
                    continue;
                }
                if (!named[static_cast<size_t>(m)]) {
                    multiNames[static_cast<size_t>(m)] = setWindow->MultiName(bank, patch);
                    named[static_cast<size_t>(m)] = true;
                }
                AppendSlotName(slot, slotSize, multiNames[static_cast<size_t>(m)].c_str());
            }
        FinishSlot(slot, slotSize);
    }
    if (CWnd* window = setWindow->WindowOfFile(dataFile))
        SendRecord(window, kRedraw);
}

bool FindParentMultisDll::Run()
{
    const Synth* s = GetSynth(dataFile);
    if (s == nullptr || library == nullptr)
        return true;
    voiceLimit = static_cast<int16_t>(library->GetVoiceLimit(s->m_instrumentId));
    voicesPerMulti = library->GetVoicesPerMulti(s->m_instrumentId);
    char make[sizeof s->m_make + 1] = {};
    char unit[sizeof s->m_unitType + 1] = {};
    std::memcpy(make, s->m_make, sizeof s->m_make);
    std::memcpy(unit, s->m_unitType, sizeof s->m_unitType);
    // There are three levels, cheapest first: a stored inverse is used as it is; a stored matrix
    // only has to be inverted; otherwise the library is asked about each multi of the family, and
    // both results are stored for later searches. The matrix is filed under the multi bank's make
    // and unit type, the inverse under the child bank's.
    if (MultiMatrix* cached = setWindow->GetMultiMatrix(make, unit)) {
        BuildStringWithMultiMatrix(*cached);
        return true;
    }
    if (matrixCached == 0) {
        auto* rows = reinterpret_cast<int16_t*>(matrix.data());
        for (DataFile* bank : multiBanks) {
            const Synth* bs = GetSynth(bank);
            for (DWORD j = 0; j < bs->m_patchCount; ++j) {
                const int row = bs->m_indexBase + static_cast<int>(j);
                // Guards the write into matrix, whose rows were counted in Start.
                if (row < multiCount)
                    library->GetReferencedPatchesForMulti(bank, bs->m_instrumentId, bank->m_pBody, static_cast<int>(j),
                                                          rows + static_cast<size_t>(row) * kMatrixRowValues);
            }
        }
        const Synth* ms = GetSynth(multiFile);
        char multiMake[sizeof ms->m_make + 1] = {};
        char multiUnit[sizeof ms->m_unitType + 1] = {};
        std::memcpy(multiMake, ms->m_make, sizeof ms->m_make);
        std::memcpy(multiUnit, ms->m_unitType, sizeof ms->m_unitType);
        setWindow->AddMatrix(multiMake, multiUnit, matrix.data(), matrixSize);
    }
    BuildStringWithMultiMatrix(*CreateMultiMatrix());
    return true;
}

// Parent multis of a child bank, through the temporary editor: first one multi a step, then
// one child a step.

bool FindParentMultis::Start()
{
    const Synth* s = GetSynth(dataFile);
    if (!PreferenceOn() || s == nullptr || s->m_legacy202 == 0)
        return false;
    VTDataList* multis = setWindow->BankEntry(s->m_legacy202);
    if (multis == nullptr)
        return false;
    // As in the child search, one patch is made to test the type and to feed the temporary editor,
    // and it is freed here if the type does not fit.
    DataFile* patch = CreatePatch(multis->m_pDataFile, 0);
    const Synth* single = GetSynth(patch);
    if (single == nullptr || single->m_legacy202 == 0) {
        ::FreeDataFile(patch);
        return false;
    }
    tempEditor = setWindow->TVTGrpParts::CreateTempEditor(patch);
    if (tempEditor == nullptr)
        return false;
    multiBanks = setWindow->BankFamily(multis->m_pDataFile);
    // Here the count is the plain sum of the patches, since the first phase walks the banks one
    // after the other.
    multiCount = 0;
    for (DataFile* bank : multiBanks)
        multiCount += static_cast<int>(GetSynth(bank)->m_patchCount);
    if (multiCount <= 0)
        return false;
    matrix.assign(static_cast<size_t>(multiCount) * kMatrixRowValues, 0);
    NextStep();
    return true;
}

bool FindParentMultis::Finish()
{
    if (CWnd* window = setWindow->WindowOfFile(dataFile))
        SendRecord(window, kRedraw);
    return true;
}

bool FindParentMultis::Run()
{
    const Synth* s = GetSynth(dataFile);
    if (s == nullptr || multiBanks.empty())
        return true;
    if (phase == 0) {
        // Turns the running index into a bank and a patch within it: with banks of 128 and 64
        // patches, index 130 takes off 128 and lands on patch 2 of the second bank.
        int local = index;
        size_t which = 0;
        while (which < multiBanks.size() && local >= static_cast<int>(GetSynth(multiBanks[which])->m_patchCount))
            local -= static_cast<int>(GetSynth(multiBanks[which++])->m_patchCount);
        if (which >= multiBanks.size())
            return true;
        BankEditSingle(multiBanks[which], local);
        Message record{};
        record.m_code = kChildNumbers;
        record.m_args[0] = &matrix[static_cast<size_t>(index) * kMatrixRowValues];
        const int count = static_cast<int>(tempEditor->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)) & 0xFFFF);
        // Within the first bank an empty answer ends the search. In later banks it is accepted
        // once a count is known, which the check further down makes sure of.
        if (which == 0 && count == 0)
            return true;
        if (voicesPerMulti == 0 && count != 0) {
            // Fixed by the first multi that has children and capped at the row length, because the
            // second phase searches that many values in every row.
            voicesPerMulti = std::min(count, kMatrixRowValues);
            voiceLimit = static_cast<int16_t>(reinterpret_cast<intptr_t>(record.m_args[2]) & 0xFFFF);
        }
        if (count == 0 && voicesPerMulti == 0)
            return true;
        if (++index >= multiCount) {
            // With all multis read, index starts again at 0 and now counts the child bank's
            // patches for the second phase.
            index = 0;
            phase = 1;
        }
        NextStep();
        return false;
    }
    if (phase != 1)
        return Finish();
    char* slot = Slot(names, slotSize, index);
    slot[0] = '\0';
    const int child = s->m_indexBase + index;
    for (int row = 0; row < multiCount; ++row) {
        const int16_t* values = &matrix[static_cast<size_t>(row) * kMatrixRowValues];
        // Only the used part of the row is searched, and a hit names the multi once even if it
        // uses the child in several voices.
        if (std::find(values, values + voicesPerMulti, child) == values + voicesPerMulti)
            continue;
        const auto [bank, patch] = GetDataFileAndVoice(multiBanks, row);
        setWindow->AppendMultiName(slot, slotSize, bank, patch);
    }
    FinishSlot(slot, slotSize);
    if (static_cast<DWORD>(++index) >= s->m_patchCount)
        return Finish();
    NextStep();
    return false;
}

// ---- The queue ------------------------------------------------------------------------------------

void ParentChildProcArray::AddProc(ParentChildOperations* op)
{
    // Takes over op: it is either queued or deleted here, so the caller must not touch it
    // afterwards.
    if (op == nullptr)
        return;
    bool restart = false;
    // At most one search per data file stays queued. If one is still waiting, the new one is
    // dropped, as the waiting one has not begun. If the match is the front one, already under way,
    // it is thrown away so that the new one starts from the beginning.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (ops[static_cast<size_t>(i)]->GetDataFile() != op->GetDataFile())
            continue;
        if (i != 0) {
            delete op;
            return;
        }
        delete ops.front();
        ops.pop_front();
        restart = true;
        break;
    }
    if (ops.empty()) {
        // Only the front operation is ever started. Those queued behind it are started by Restart
        // when they reach the front, so they look at the set as it is then.
        if (op->Start())
            ops.push_back(op);
        else
            delete op;
        return;
    }
    ops.push_back(op);
    if (restart)
        Restart();
}

void ParentChildProcArray::Restart()
{
    // Operations that decline to start are removed until one accepts or the queue is empty, so a
    // search with nothing to do cannot block those behind it.
    while (!ops.empty()) {
        if (ops.front()->Start())
            return;
        RemoveFirst();
    }
}

void ParentChildProcArray::RemoveFirst()
{
    if (ops.empty())
        return;
    delete ops.front();
    ops.pop_front();
}

void ParentChildProcArray::DeleteAll()
{
    while (!ops.empty())
        RemoveFirst();
}

// ---- The delay thread -------------------------------------------------------------------------------

bool DelayMessage::StartThread()
{
    if (thread.joinable())
        return true;
    exitCode = 0;
    thread = std::thread([this] { Loop(); });
    return true;
}

void DelayMessage::StopThread()
{
    if (!thread.joinable())
        return;
    // The quit message joins the end of the line, so messages already waiting are delivered first,
    // at 60 ms each: with ten waiting, the join takes at least 600 ms.
    ProcessMsg(kQuit);
    thread.join();
    std::lock_guard hold(lock);
    items.clear();
}

bool DelayMessage::ProcessMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!thread.joinable())
        return false;
    {
        // The lock ends with this block, before notify_one, so the woken thread does not run
        // straight into a held lock.
        std::lock_guard hold(lock);
        items.push_back({message, wParam, lParam});
    }
    wake.notify_one();
    return true;
}

void DelayMessage::Loop()
{
    for (;;) {
        Item item{};
        {
            // The condition is checked before sleeping and after each wake-up, so a message queued
            // earlier is not lost and a stray wake-up does nothing. The item is copied out and the
            // lock released before the pause, so senders are not held up by it.
            std::unique_lock hold(lock);
            wake.wait(hold, [this] { return !items.empty(); });
            item = items.front();
            items.pop_front();
        }
        if (item.message == kQuit) {
            exitCode = static_cast<int>(item.wParam);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // A window gone meanwhile drops the message at delivery.
        owner->PostMessage(item.message, item.wParam, item.lParam);
    }
}

// ---- Requests and steps -------------------------------------------------------------------------------

CWnd* TVTGrp::WindowOfFile(const DataFile* file)
{
    if (doc == nullptr || file == nullptr)
        return nullptr;
    // Only the pointer value is compared and file is not read, so the pointer need not refer to a
    // living object. The answer is null too when the component has no open editor.
    for (VTDataList* entry : doc->dataLists)
        if (entry->m_pDataFile == file)
            return entry->m_pEditorWnd;
    return nullptr;
}

std::vector<DataFile*> TVTGrp::BankFamily(const DataFile* file)
{
    std::vector<DataFile*> banks;
    const Synth* s = GetSynth(file);
    if (doc == nullptr || s == nullptr || s->m_unitType[0] == '\0')
        return banks;
    // Gives the banks of equal make and unit type in set order, letter case ignored, and file's
    // own entry if it is one of them. Entries without a Synth are left out, which lets callers
    // read GetSynth of a member without a check.
    for (VTDataList* entry : doc->dataLists) {
        const Synth* other = GetSynth(entry->m_pDataFile);
        if (other != nullptr && IsBankFile(entry->m_pDataFile) && SameField(other->m_unitType, s->m_unitType, true) &&
            SameField(other->m_make, s->m_make, true))
            banks.push_back(entry->m_pDataFile);
    }
    return banks;
}

void TVTGrp::ParentChildRequest(UINT message, char* names, DataFile* file)
{
    // Every search needs the preference; nothing else of a request is done without it either.
    if (doc == nullptr || names == nullptr || services == nullptr || services->MainShowParentChildRelationships(-1) == 0 ||
        !doc->VerifyDataFile(file) || !IsBankFile(file))
        return;
    const Synth* s = GetSynth(file);
    if (message == kTexts && SingleInstrument()) {
        // In a single-instrument set, a request is followed only if names is still the buffer the
        // bank window currently uses.
        CWnd* window = WindowOfFile(file);
        if (window == nullptr || reinterpret_cast<char*>(window->SendMessage(kCurrentBuffer, 0, 0)) != names)
            return;
    }
    // The library is looked for at the first request and before either search is made, because its
    // presence decides which kind the two lambdas create.
    OpenParentChildDll();
    auto childSearch = [this](DataFile* bank, char* buffer) -> ParentChildOperations* {
        if (parentChildDll != nullptr)
            return new FindChildPatchesDll(this, bank, buffer, parentChildDll);
        return new FindChildPatches(this, bank, buffer);
    };
    auto parentSearch = [this](DataFile* bank, char* buffer) -> ParentChildOperations* {
        if (parentChildDll != nullptr)
            return new FindParentMultisDll(this, bank, buffer, parentChildDll);
        return new FindParentMultis(this, bank, buffer);
    };
    // m_bankSelect1 marks a bank whose children are searched and m_bankOption one whose parents
    // are. When both are set the first wins; with neither there is nothing to search.
    const bool multis = s->m_bankSelect1 != 0;
    if (multis)
        parentChildProcs.AddProc(childSearch(file, names));
    else if (s->m_bankOption != 0)
        parentChildProcs.AddProc(parentSearch(file, names));
    else
        return;
    if (message != kTextsRelated)
        return;
    // The banks on the other side of the references search again too.
    if (multis) {
        // The child type is two steps away: m_secondId leads to the single type, and that type's
        // m_legacy202 to the child bank type. The data files made here serve only for this
        // comparison and are freed again.
        DataFile* single = GetNewDataFile(s->m_secondId);
        const Synth* ss = GetSynth(single);
        const WORD childId = ss != nullptr ? ss->m_legacy202 : 0;
        ::FreeDataFile(single);
        DataFile* childType = childId != 0 ? GetNewDataFile(childId) : nullptr;
        const Synth* cs = GetSynth(childType);
        for (size_t i = 0; cs != nullptr && i < doc->dataLists.size(); ++i) {
            VTDataList* entry = doc->dataLists[i];
            const Synth* other = GetSynth(entry->m_pDataFile);
            if (entry->m_pEditorWnd == nullptr || other == nullptr || !IsBankFile(entry->m_pDataFile) ||
                !SameField(other->m_unitType, cs->m_unitType, false) || !SameField(other->m_model, cs->m_model, false))
                continue;
            // Searches write into the bank window's own buffer, so a bank without a window, or one
            // that gives no buffer, is left out.
            if (auto* buffer = reinterpret_cast<char*>(entry->m_pEditorWnd->SendMessage(kBankBuffer, 0, 0)))
                parentChildProcs.AddProc(parentSearch(entry->m_pDataFile, buffer));
        }
        ::FreeDataFile(childType);
        return;
    }
    DataFile* multiType = s->m_legacy202 != 0 ? GetNewDataFile(s->m_legacy202) : nullptr;
    const Synth* ms = GetSynth(multiType);
    for (size_t i = 0; ms != nullptr && i < doc->dataLists.size(); ++i) {
        VTDataList* entry = doc->dataLists[i];
        const Synth* other = GetSynth(entry->m_pDataFile);
        if (entry->m_pEditorWnd == nullptr || other == nullptr || !SameField(other->m_unitType, ms->m_unitType, false) ||
            !SameField(other->m_make, ms->m_make, false))
            continue;
        // An open editor of a single multi has no bank buffer to fill, so it is only told to
        // redraw.
        if (!IsBankFile(entry->m_pDataFile)) {
            SendRecord(entry->m_pEditorWnd, kRedraw);
            continue;
        }
        if (auto* buffer = reinterpret_cast<char*>(entry->m_pEditorWnd->SendMessage(kBankBuffer, 0, 0)))
            parentChildProcs.AddProc(childSearch(entry->m_pDataFile, buffer));
    }
    ::FreeDataFile(multiType);
}

void TVTGrp::ParentChildQueueStep()
{
    // In receive mode the step message is dropped, not kept. RestartParentChildQueue posts a new
    // one when the queue is to go on.
    if ((doc != nullptr && doc->receiveMode != 0) || parentChildProcs.IsEmpty())
        return;
    // False means the operation has more to do and has already asked for its next step, so it
    // stays at the front.
    if (!parentChildProcs.First()->Run())
        return;
    parentChildProcs.RemoveFirst();
    // The matrix copies serve searches queued together and go once none is left, so a later
    // request reads the multis afresh.
    if (parentChildProcs.IsEmpty() && matrixData.GetSize() > 0)
        RemoveMatrixData();
    parentChildProcs.Restart();
    FreeUnusedFiles();
}

void TVTGrp::RestartParentChildQueue()
{
    if (!parentChildProcs.IsEmpty())
        PostMessage(kMsgQueueStep, 0, 0);
}

// ---- Caches ---------------------------------------------------------------------------------------------

void TVTGrp::AddMatrix(const char* make, const char* unitType, const BYTE* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    // The search's own matrix disappears with the operation, so the cache keeps a copy. The four
    // arrays belong together by index and must be added to and removed from together.
    auto* copy = new BYTE[static_cast<size_t>(size)];
    std::memcpy(copy, data, static_cast<size_t>(size));
    matrixNames.Add(make);
    matrixNames2.Add(unitType);
    matrixSizes.Add(static_cast<DWORD>(size));
    matrixData.Add(copy);
}

bool TVTGrp::GetMatrix(const char* make, const char* unitType, BYTE* out, int size)
{
    // The size must match as well as the names, so a matrix from before the family grew or shrank
    // is not used, and the copy cannot overrun out.
    for (int i = 0; i < matrixData.GetSize(); ++i)
        if (std::strcmp(matrixNames[i], make) == 0 && std::strcmp(matrixNames2[i], unitType) == 0 &&
            matrixSizes[i] == static_cast<DWORD>(size)) {
            std::memcpy(out, matrixData[i], static_cast<size_t>(size));
            return true;
        }
    return false;
}

void TVTGrp::AddMultiMatrix(MultiMatrix* matrix)
{
    if (matrix != nullptr)
        multiMatrices.push_back(matrix);
}

MultiMatrix* TVTGrp::GetMultiMatrix(const char* make, const char* unitType)
{
    for (MultiMatrix* matrix : multiMatrices)
        if (std::strcmp(matrix->make, make) == 0 && std::strcmp(matrix->unitType, unitType) == 0)
            return matrix;
    return nullptr;
}

void TVTGrp::AppendMultiName(char* slot, int size, DataFile* file, int patch)
{
    AppendSlotName(slot, size, MultiName(file, patch).c_str());
}

std::string TVTGrp::MultiName(DataFile* file, int patch)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr)
        return "";
    char name[96] = {};
    // Only a patch inside the bank has a name to read. Others, such as those GetDataFileAndVoice
    // passes for numbers no bank holds, become "Multi" and their number.
    if (patch >= 0 && static_cast<DWORD>(patch) < s->m_patchCount) {
        doc->GetPatchName(file, name, patch);
    } else {
        char number[32] = {};
        MakeNumberStr(s, number, sizeof number, patch);
        std::snprintf(name, sizeof name, "Multi %s", number);
    }
    size_t end = strnlen(name, sizeof name);
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '\0'))
        name[--end] = '\0';
    return name;
}

// ---- Freeing data files the engine may read ----------------------------------------------------------

void TVTGrp::FreeWhenUnused(DataFile* file)
{
    if (file == nullptr)
        return;
    // Queued searches and workers may hold this pointer, so the file is freed at once only when
    // there are neither. Otherwise FreeUnusedFiles, called whenever a search or worker ends, frees
    // it later.
    if (parentChildProcs.IsEmpty() && !ReferenceThreadsRun()) {
        ::FreeDataFile(file);
        return;
    }
    unusedFiles.push_back(file);
}

void TVTGrp::FreeUnusedFiles()
{
    if (!parentChildProcs.IsEmpty() || ReferenceThreadsRun())
        return;
    for (DataFile* file : unusedFiles)
        ::FreeDataFile(file);
    unusedFiles.clear();
}

// ---- Worker threads -------------------------------------------------------------------------------------

bool TVTGrp::StartReferenceWorker(ReferenceThreadRecord* record, void (*work)(ReferenceThreadRecord*))
{
    try {
        // On success the record belongs to referenceWorkers. If the thread cannot be created, the
        // constructor throws and the record is deleted below, so after false the caller must not
        // use it.
        referenceWorkers.push_back({std::thread(work, record), record});
    } catch (const std::system_error&) {
        delete record;
        return false;
    }
    return true;
}

void TVTGrp::EndReferenceWorker(ReferenceThreadRecord* record)
{
    for (auto it = referenceWorkers.begin(); it != referenceWorkers.end(); ++it)
        if (it->record == record) {
            // The worker posts its result before it sets finished, so it may still be running when
            // the message arrives. Deleting the record without joining would let it write into
            // freed memory.
            if (it->thread.joinable())
                it->thread.join();
            delete it->record;
            referenceWorkers.erase(it);
            return;
        }
}

bool TVTGrp::PostFromWorker(UINT message, ReferenceThreadRecord* record)
{
    // A refused message is tried up to 100 times with 20 ms between, about 2 seconds in all, and
    // given up as soon as the window is stopping. The record then waits in referenceWorkers for
    // WaitForReferenceThreads to free it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (stopping)
            return false;
        if (PostMessage(message, 0, reinterpret_cast<LPARAM>(record)))
            return true;
        Sleep(20);
    }
    return false;
}

namespace {

void FindChildReferencesThread(ReferenceThreadRecord* data)
{
    TVTGrp* set = data->setWindow;
    ParentChildDll* library = set->parentChildDll;
    const int bankId = data->bankId;
    DWORD patches = 0;
    {
        // The component lock covers just this lookup and is let go before the library is called,
        // so slow library work does not hold up changes to the set.
        const auto reading = set->ReadComponents();
        if (VTDataList* entry = set->BankEntry(bankId))
            if (const Synth* s = GetSynth(entry->m_pDataFile))
                patches = s->m_patchCount;
    }
    for (DWORD i = 0; i < patches && !set->Stopping(); ++i) {
        CDWordArray children;
        library->GetChildReferences(bankId, static_cast<int>(i), &children);
        for (int c = 0; c < children.GetSize(); ++c) {
            // Looked up anew under the lock for each reference, because the components can change
            // while the library works. A child without a list or without its own lock is skipped.
            const auto reading = set->ReadComponents();
            VTDataList* child = set->BankEntry(ReferenceBank(children[c]));
            if (child == nullptr || child->m_pLinks == nullptr || child->m_hasLock == 0)
                continue;
            HsCriticalLock hold(&child->m_lock);
            // The reference is stored on the child's side, turned round: if patch 7 of bank 5 uses
            // patch 12 of bank 9, the list of bank 9 gets Add(12, 5, 7).
            child->m_pLinks->Add(ReferencePatch(children[c]), bankId, static_cast<int>(i));
        }
    }
    set->PostFromWorker(kLinkResult, data);
    // The last touch of the record. WaitForReferenceThreads takes it as the sign that the thread
    // needs no more answers and can be joined.
    data->finished = true;
}

void ParentChildLineThread(ReferenceThreadRecord* data)
{
    auto* line = static_cast<CreateParentChildLineThreadData*>(data);
    TVTGrp* set = line->setWindow;
    if (!set->Stopping())
        set->parentChildDll->GetNamesFor(line->bankId, line->patch, line->text.data());
    // Ends the text even if the library filled the whole buffer.
    line->text.back() = '\0';
    set->PostFromWorker(kLineResult, data);
    data->finished = true;
}

bool OwnedRecord(const std::vector<TVTGrp::ReferenceWorker>& workers, const void* data)
{
    // Compares addresses without reading the record, so it also works for a late message whose
    // record is already gone.
    return std::any_of(workers.begin(), workers.end(), [&](const auto& w) { return w.record == data; });
}

}  // namespace

// ---- Reference lists --------------------------------------------------------------------------------------

void TVTGrp::ParentChild_InitializeDataList()
{
    if (parentChildDll == nullptr || parentChildMode != 2 || doc == nullptr)
        return;
    for (VTDataList* entry : doc->dataLists) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (s == nullptr || !IsBankFile(entry->m_pDataFile) || !parentChildDll->isChild(s->m_instrumentId))
            continue;
        // The lock is made before the list, since a worker uses a component only when it has both.
        // Each is made once, so calling this again adds only what new components need.
        if (entry->m_hasLock == 0) {
            InitializeCriticalSection(&entry->m_lock);
            entry->m_hasLock = 1;
        }
        if (entry->m_pLinks == nullptr) {
            entry->m_pLinks = new parentChildLinks(static_cast<int>(s->m_patchCount));
            // The pointer travels as a plain number, so it is first converted to BankChildQuery:
            // the receiver has to cast back to exactly the type that was sent, and a base class
            // part may have another address than the whole object.
            if (entry->m_pChildDoc != nullptr)
                entry->m_pChildDoc->SendMessage(
                    kShowLinks, 0, reinterpret_cast<LPARAM>(static_cast<BankChildQuery*>(entry->m_pLinks)));
        }
    }
}

void TVTGrp::ParentChild_FindAllChildReferences()
{
    if (parentChildDll == nullptr || doc == nullptr)
        return;
    std::vector<int> parents;
    for (VTDataList* entry : doc->dataLists)
        if (const Synth* s = GetSynth(entry->m_pDataFile); s != nullptr && parentChildDll->isParent(s->m_instrumentId))
            parents.push_back(s->m_instrumentId);
    for (int id : parents)
        ParentChild_FindChildReferences(id);
}

void TVTGrp::ParentChild_FindChildReferences(int bankId)
{
    if (parentChildDll == nullptr || !parentChildDll->isParent(bankId))
        return;
    VTDataList* entry = BankEntry(bankId);
    // One search per bank at a time. The mark is set before the thread starts and taken back if it
    // does not start; otherwise FindChildReferencesFinish clears it.
    if (entry == nullptr || entry->m_searching != 0)
        return;
    entry->m_searching = 1;
    auto* record = new FindChildReferencesThreadData;
    record->setWindow = this;
    record->bankId = bankId;
    if (StartReferenceWorker(record, FindChildReferencesThread))
        ++findChildrenCount;
    else
        entry->m_searching = 0;
}

void TVTGrp::FindChildReferencesFinish(void* data)
{
    // While the window goes, the records are its to free.
    if (stopping || !OwnedRecord(referenceWorkers, data))
        return;
    auto* record = static_cast<ReferenceThreadRecord*>(data);
    if (VTDataList* entry = BankEntry(record->bankId))
        entry->m_searching = 0;
    --findChildrenCount;
    EndReferenceWorker(record);
    // Lists are complete only when the last search has ended, because any parent bank may add to
    // any child's list. Redrawing and a repeat wait for that.
    if (findChildrenCount > 0)
        return;
    for (VTDataList* entry : doc->dataLists) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (entry->m_pLinks != nullptr && grpdoc::IsShown(entry->m_pEditorWnd) && s != nullptr &&
            parentChildDll != nullptr && parentChildDll->isChild(s->m_instrumentId) && IsBankFile(entry->m_pDataFile))
            SendRecord(entry->m_pEditorWnd, kRedraw);
    }
    if (findChildrenAgain != 0) {
        // Cleared before the calls below, which then find no search running and so empty the lists
        // at once and fill them again.
        findChildrenAgain = 0;
        ParentChild_RemoveAllChildReferences();
        ParentChild_FindAllChildReferences();
    }
    FreeUnusedFiles();
}

void TVTGrp::ParentChild_RemoveAllChildReferences()
{
    // Emptying now would mix old and new entries, as the workers are still adding. The wish is
    // noted, and the last search to finish carries it out.
    if (findChildrenCount > 0) {
        findChildrenAgain = 1;
        return;
    }
    for (VTDataList* entry : doc->dataLists) {
        if (entry->m_pLinks == nullptr || entry->m_searching != 0)
            continue;
        if (entry->m_hasLock != 0) {
            HsCriticalLock hold(&entry->m_lock);
            entry->m_pLinks->RemoveAllReferences();
        } else {
            entry->m_pLinks->RemoveAllReferences();
        }
    }
}

// ---- Lines ------------------------------------------------------------------------------------------------

bool TVTGrp::ParentChildLineRequest(int bankId, int patch)
{
    if (parentChildDll == nullptr)
        return false;
    auto* record = new CreateParentChildLineThreadData;
    record->setWindow = this;
    record->bankId = bankId;
    record->patch = patch;
    // Each request gets a thread of its own and is counted only once it runs. On false the record
    // has already been deleted.
    if (!StartReferenceWorker(record, ParentChildLineThread))
        return false;
    ++pendingLineCount;
    return true;
}

void TVTGrp::ParentChildLineRequestFinish(void* data)
{
    if (stopping || !OwnedRecord(referenceWorkers, data))
        return;
    // The message carried a pointer to the base record, so the void pointer goes back to that type
    // first and then down to the line record; a direct cast could give a wrong address.
    auto* record = static_cast<CreateParentChildLineThreadData*>(static_cast<ReferenceThreadRecord*>(data));
    --pendingLineCount;
    // The bank window may have closed while the line was made, and the text is then dropped.
    // SendMessage returns after the window has handled it, so the text can be freed with the
    // record right below.
    if (VTDataList* entry = BankEntry(record->bankId); entry != nullptr && entry->m_pEditorWnd != nullptr)
        entry->m_pEditorWnd->SendMessage(kStoreLine, static_cast<WPARAM>(record->patch),
                                         reinterpret_cast<LPARAM>(record->text.data()));
    EndReferenceWorker(record);
    FreeUnusedFiles();
}

// ---- Queries, descendants ---------------------------------------------------------------------------------

LRESULT TVTGrp::ReferenceQuery(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bank is in the low half of wParam. Message 33153 also has the patch in the high half:
    // 0x00070005 asks for patch 7 of bank 5. Message 33155 takes the patch from lParam.
    const int bankId = static_cast<int>(wParam & 0xFFFF);
    VTDataList* entry = BankEntry(bankId);
    const Synth* s = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    if (s == nullptr)
        return 0;
    const bool lists = parentChildMode == 2 && entry->m_pLinks != nullptr;
    // Workers add to the list under this same lock, so a read has to hold it too. A component
    // without a lock is read directly.
    auto locked = [entry](auto&& read) {
        if (entry->m_hasLock == 0)
            return read();
        HsCriticalLock hold(&entry->m_lock);
        return read();
    };
    switch (message) {
    case 33153: {
        auto* strings = reinterpret_cast<CStringArray*>(lParam);
        if (!lists || strings == nullptr)
            return 0;
        const int patch = static_cast<int>((wParam >> 16) & 0xFFFF);
        return locked([&] {
            entry->m_pLinks->GetReferenceList(this, patch, *strings);
            return static_cast<LRESULT>(strings->GetSize());
        });
    }
    case 33154:
        return lists ? 1 : s->m_bankOption;
    case 33155:
        // In mode 2 the count comes from the lists, and a bank without one answers 0. In other
        // modes the open bank window is asked.
        if (parentChildMode == 2)
            return lists ? locked([&] { return static_cast<LRESULT>(entry->m_pLinks->GetCount(static_cast<int>(lParam))); }) : 0;
        return entry->m_pEditorWnd != nullptr ? entry->m_pEditorWnd->SendMessage(kReferenceCount, static_cast<WPARAM>(lParam), 0)
                                              : 0;
    default:
        return 0;
    }
}

void TVTGrp::BuildListOfChildren(CDWordArray& list, DWORD reference)
{
    if (parentChildDll == nullptr || parentChildMode != 2)
        return;
    // The lambda gives the direct children of one patch and CollectDescendants uses it to go
    // further down. The library is called on the calling thread here, not by a worker.
    CollectDescendants(list, reference, [this](DWORD parent, CDWordArray& out) {
        parentChildDll->GetChildReferences(ReferenceBank(parent), ReferencePatch(parent), &out);
    });
}

void TVTGrp::DownloadChildren(const CDWordArray& list)
{
    // A patch reached by several ways is sent once, in the place of its first occurrence. Children
    // whose bank has no open window are passed over, since the window does the sending.
    for (DWORD value : FirstOccurrences(list)) {
        VTDataList* entry = BankEntry(ReferenceBank(value));
        if (entry != nullptr && entry->m_pEditorWnd != nullptr && IsBankFile(entry->m_pDataFile))
            entry->m_pEditorWnd->SendMessage(kSendPatch, static_cast<WPARAM>(ReferencePatch(value)), 0);
    }
}

void TVTGrp::DownloadChildrenOf(const CDWordArray& ids)
{
    // All ids share one list before anything is sent, so a child used by several of them goes out
    // once rather than once for each.
    CDWordArray list;
    for (int i = 0; i < ids.GetSize(); ++i)
        BuildListOfChildren(list, ids[i]);
    DownloadChildren(list);
}
