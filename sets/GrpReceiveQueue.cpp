// The set's receive queue: components are received from their instruments one at a time on the
// main thread. 33067 starts the next transfer, 32988 reports its end; Cancel All in the status
// window empties the queue when the running transfer ends.
#include <algorithm>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Messages.h"
#include "hostshim/Threads.h"
#include "midi/DataFileTransfer.h"
#include "sets/GrpComponentFacts.h"
#include "sets/GrpWindowParts.h"
#include "sets/VTGrpDoc.h"

using namespace grpfacts;

namespace {

// Works through pendingLists, a first-in, first-out queue of components, by messages the window
// posts to itself. The MidiRecv methods append entries and post kReceiveNext; ReceiveNext moves
// the front entry to pendingEditorList and starts its transfer; ReceiveEnded handles the result
// and posts kReceiveNext again. An empty queue at that point ends receive mode and does the
// closing work. PartsMessage connects the messages to these methods.
constexpr UINT kReceiveNext = 33067;
constexpr UINT kTransferDone = 32988;
constexpr UINT kRestoreSelection = 33078;
constexpr UINT kDeliverDataFile = 33080;
constexpr int kRetries = 10;
constexpr int kRetryPauseMs = 100;
constexpr int kResultCancelAll = 3;

// A ROM component is received only when some of its data is missing.
bool NeedsReceive(const DataFile* file)
{
    if (!IsRom(file))
        return true;
    const Synth* synth = GetSynth(file);
    if (IsBankFile(file) && synth->m_usesPatchBits != 0) {
        if (synth->m_patchCount < 1 || file->m_pBdef == nullptr)
            return false;
        // A set bit marks a patch whose data is missing. Bits count from the lowest of each byte,
        // so patch 10 is bit 2 of byte 1 (mask 4). The length check keeps a short table from being
        // read past its end.
        for (DWORD n = 0; n < synth->m_patchCount && n / 8 < file->m_bdefLen; ++n)
            if (file->m_pBdef[n / 8] & (1u << (n % 8)))
                return true;
        return false;
    }
    return !HasData(file);
}

}  // namespace

// tries counts the repeats after the first post: 10 allows 11 posts. With a pause of 100 ms the
// calling thread can be held for about 1.1 seconds before this gives up.
bool TVTGrpParts::PostRetrying(UINT message, int tries, int pauseMs)
{
    for (int attempt = 0; attempt <= tries; ++attempt) {
        if (PostMessage(message, 0, 0))
            return true;
        if (pauseMs > 0)
            Sleep(pauseMs);
    }
    return false;
}

void TVTGrpParts::MidiRecvDataList(VTDataList* entry)
{
    if (entry == nullptr)
        return;
    // Only the entry that finds the queue empty posts the start message; later ones are picked up
    // as ReceiveEnded keeps the queue going.
    const bool wasEmpty = pendingLists.empty();
    pendingLists.push_back(entry);
    if (wasEmpty)
        PostRetrying(kReceiveNext, kRetries, 0);
}

// Only appends: the entry waits until something else posts kReceiveNext.
void TVTGrpParts::AddWaitingReceive(VTDataList* entry)
{
    if (entry != nullptr)
        pendingLists.push_back(entry);
}

// Queues the components of the chain that still need data. The message is posted even when none
// was added, and ReceiveNext then does its end-of-queue work.
void TVTGrpParts::MidiRecvLinkedDataList(VTDataList* entry)
{
    for (; entry != nullptr; entry = entry->m_pNext)
        if (NeedsReceive(entry->m_pDataFile))
            pendingLists.push_back(entry);
    PostRetrying(kReceiveNext, kRetries, kRetryPauseMs);
}

void TVTGrpParts::ReceiveNext()
{
    VTBasics* basics = Basics();
    if (basics == nullptr)
        return;
    const auto stopReceiving = [&] {
        if (receiveModeFlag != nullptr)
            *receiveModeFlag = 0;
        basics->TrackMIDIInMode(false);
        basics->m_severalQueued = false;
    };
    if (pendingLists.empty()) {
        stopReceiving();
        CreateEditors(false);
        if ((customCtl != nullptr && customCtl->GetCurSel() < 0) || !IsWindowVisible())
            PostMessage(kRestoreSelection, 0, 0);
        RestartParentChildQueue();
        return;
    }
    // Tested before the front entry is removed, so the count includes the transfer about to start.
    if (pendingLists.size() > 1)
        basics->m_severalQueued = true;
    pendingEditorList = pendingLists.front();
    pendingLists.erase(pendingLists.begin());
    // The flag is switched on by the first transfer of a run only, so TrackMIDIInMode(true) is not
    // repeated for each component.
    if (receiveModeFlag != nullptr && *receiveModeFlag == 0) {
        *receiveModeFlag = 1;
        basics->TrackMIDIInMode(true);
    }
    basics->m_patchesDone = 0;
    DataFile* file = pendingEditorList->m_pDataFile;
    // Pairs with VariableSizeRecover in ReceiveEnded, so it has to come before the transfer
    // touches the file.
    basics->VariableSizeBackup(file);
    // A transfer that did not start ends receive mode here instead of leaving it to the end of the
    // queue.
    if (file == nullptr || basics->MidiIODataFile(this, 1, file, 1, nullptr) == 0) {
        stopReceiving();
        RestartParentChildQueue();
    }
}

void TVTGrpParts::ReceiveEnded()
{
    VTBasics* basics = Basics();
    if (basics == nullptr)
        return;
    if (VTDataList* entry = pendingEditorList) {
        DataFile* file = entry->m_pDataFile;
        const VTBasics::ReceiveOutcome outcome = basics->m_receiveOutcome;
        if (basics->VariableSizeRecover(file) != 0 && entry->m_pEditorWnd != nullptr) {
            CWnd* window = entry->m_pEditorWnd;
            // The pointer is cleared before the window closes, so the entry no longer refers to a
            // window that is going away. A selected component can then get a new one from
            // OpenEditWin below.
            entry->m_pEditorWnd = nullptr;
            window->SendMessage(WM_CLOSE, 0, 0);
        }
        // Only data that arrived make a component synchronised: a failed receive, or an Ok on an
        // empty one, leaves it as it was.
        if (outcome.taken > 0 && HasData(file)) {
            const bool selected = SelectedEntry() == entry;
            if (CWnd* window = entry->m_pEditorWnd) {
                Message record = doc->hostLink;
                record.m_code = 121;  // redraw everything
                window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
                if (selected && !window->IsWindowVisible())
                    ShowComponentWindow(entry);
            } else if (selected) {
                OpenEditWin(entry, 1, 0);
            }
            // An answer of 2 or Cancel All, or a single failure, keeps the component from being
            // marked synchronised, even though the data that arrived is shown.
            const int result = basics->m_statusAnswer;
            if (result != 2 && result != kResultCancelAll && outcome.failures == 0 && doc != nullptr)
                doc->SetDataListSynchronized(entry, 1);
        }
        if (doc != nullptr)
            doc->GetIsSynchronized();
        TellFailedReceive(*basics, this, file);
    }
    // Cancel All drops only the entries not yet started. kReceiveNext is still posted below, so
    // ReceiveNext finds the queue empty and leaves receive mode in the usual way.
    if (basics->m_statusAnswer == kResultCancelAll)
        pendingLists.clear();
    // Reset so that one answer does not count for the next transfer too.
    basics->m_statusAnswer = 0;
    PostRetrying(kReceiveNext, kRetries, kRetryPauseMs);
    // A close that waited for the transfer is passed to the parent now; the flag is cleared first
    // so that it happens once.
    if (basics->m_closeAfterTransfer) {
        basics->m_closeAfterTransfer = false;
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_CLOSE, 0, 0);
    }
}

void TVTGrpParts::ZDGetSet()
{
    if (doc != nullptr)
        MidiRecvLinkedDataList(doc->GrpBuildDataList());
}

// True means the message was handled here. Only kDeliverDataFile gives an answer other than 0.
bool TVTGrpParts::PartsMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    answer = 0;
    switch (message) {
    case kReceiveNext:
        ReceiveNext();
        return true;
    case kTransferDone:
        ReceiveEnded();
        return true;
    case kDeliverDataFile:
        answer = DeliverDataFile(wParam != 0, reinterpret_cast<DataFile*>(lParam));
        return true;
    default:
        return false;
    }
}
