// Transmitting and synchronising a bank: the in-step flags, the patches changed since the last
// synchronisation, the transmission of the whole bank or of chosen patches, single-patch
// transfers and the start and end of a receive from the instrument.
#include <algorithm>
#include <cstring>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "midi/DataFileTransfer.h"
#include "midi/OtAMidi.h"

namespace {

// To the set document.
constexpr UINT kMsgSetSynchronized = 33098;
// ClearLocalSync sends it with lParam 0, ReceiveEnd with 1 after a whole bank has arrived; wParam
// is the instrument id.
constexpr UINT kMsgComponentSynchronized = 33101;
// To the owner window.
constexpr UINT kMsgRequestSync = 33040;
// wParam is 1 when the send left some patches out by selection, 0 otherwise; lParam is the bank
// file.
constexpr UINT kMsgTransmitted = 33041;

constexpr int kTransmitDirection = 0;
constexpr int kReceiveDirection = 1;
constexpr int kStatusReceiveOne = 2;
// Compared with m_statusAnswer. It shares its number with kStatusReceiveOne, which is an argument
// of MidiIODataFile, so the two must not be mixed up.
constexpr int kStatusStopped = 2;
constexpr int kStatusSkipped = 3;

// An element list that flags patch n alone, attached to the bank.
void AttachOnePatch(DataFile* bank, unsigned count, unsigned n)
{
    // n must be below count. SetSize fills new elements with 0, so only element n needs to be set.
    auto* list = new CDWordArray;
    list->SetSize(static_cast<int>(std::min<unsigned>(count, INT32_MAX)));
    (*list)[static_cast<int>(n)] = 1;
    // The bank owns its attached list; an earlier one is freed before the pointer is replaced.
    delete bank->m_pSelection;
    bank->m_pSelection = list;
}

// Clears the pointer along with the list, so calling it on a bank without a list does nothing.
void DetachPatches(DataFile* bank)
{
    delete bank->m_pSelection;
    bank->m_pSelection = nullptr;
}

}  // namespace

// ---- In step ------------------------------------------------------------------------------------

bool VTBankDoc::GetIsSynchronized()
{
    return inGroup() && parentDoc->SendMessage(kMsgSetSynchronized, 0, 0) != 0;
}

bool VTBankDoc::GetLocalSync() { return GetIsSynchronized() || localSync != 0; }

void VTBankDoc::SetLocalSync() { localSync = 1; }

void VTBankDoc::ClearLocalSync()
{
    if (inGroup()) {
        if (GetIsSynchronized())
            return;
        parentDoc->SendMessage(kMsgComponentSynchronized,
                               synth != nullptr ? synth->m_instrumentId : 0, 0);
    }
    localSync = 0;
}

void VTBankDoc::RequestSynchronize()
{
    if (TVTBank* window = GetWnd())
        window->PostToOwner(kMsgRequestSync, 0, 0);
}

void VTBankDoc::Synchronize(bool send)
{
    if (send && !syncList.IsEmpty()) {
        // The transmission goes by the selection bits, so they are borrowed for the listed patches
        // and put back afterwards. The user's selection and bankStat->count stay as they were.
        BYTE saved[sizeof bankStat->bits];
        std::memcpy(saved, bankStat->bits, sizeof saved);
        std::memset(bankStat->bits, 0, sizeof bankStat->bits);
        for (unsigned n : syncList.Patches())
            bankops::SetBitOf(bankStat->bits, n, true);
        // The force argument keeps a bank with patch bits on the patch-list route even when no bit
        // is set; without it an empty selection would send the whole bank.
        doOnSelectedPatchSend(true, false);
        std::memcpy(bankStat->bits, saved, sizeof saved);
    }
    // Emptied also when send is false: the pending changes are then dropped without being
    // transmitted.
    syncList.RemoveAll();
}

// ---- Transmitting -------------------------------------------------------------------------------

void VTBankDoc::doOnSelectedPatchSend(bool force, bool showStatus)
{
    TVTBank* window = GetWnd();
    if (window == nullptr || basics == nullptr || synth == nullptr || bankFile == nullptr)
        return;
    const int port = synth->m_portOut;
    const unsigned count = PatchCount();
    bool anySelected = false;
    for (unsigned n = 0; n < count && !anySelected; ++n)
        anySelected = bankops::BitOf(bankStat->bits, n);

    // Patch bits together with a selection or force send the chosen patches only. In all other
    // cases, including an empty selection without force, the whole bank goes out.
    if (synth->m_usesPatchBits != 0 && (anySelected || force)) {
        auto* list = new CDWordArray;
        list->SetSize(static_cast<int>(std::min<unsigned>(count, INT32_MAX)));
        bool unselected = false;
        unsigned bytes = 0;
        // A selected patch that is not defined gets 0 in the list, so its slot is not sent.
        for (unsigned n = 0; n < count; ++n) {
            const bool selected = bankops::BitOf(bankStat->bits, n);
            (*list)[static_cast<int>(n)] =
                selected && VTBankNotDefined::GetPatchDefined(bankFile, static_cast<int>(n)) ? 1
                                                                                             : 0;
            unselected = unselected || !selected;
            if (selected)
                bytes += synth->m_patchStride;
        }
        delete bankFile->m_pSelection;
        bankFile->m_pSelection = list;
        basics->OpenVTMidiOutStatusBitmap();
        MidiOutStartModal(port);
        basics->MidiIODataFile(window, kTransmitDirection, bankFile, showStatus ? 1 : 0, nullptr);
        MidiOutEndModal(port);
        if (showStatus)
            basics->OpenVTMidiOutStatus(window, port, bytes);
        // The pointer is cleared before the list is freed and before the owner is told, so nobody
        // finds a freed list on the bank.
        bankFile->m_pSelection = nullptr;
        delete list;
        window->SendToOwner(kMsgTransmitted, unselected ? 1 : 0,
                            reinterpret_cast<LPARAM>(bankFile));
    } else {
        basics->OpenVTMidiOutStatusBitmap();
        MidiOutStartModal(port);
        basics->MidiIODataFile(window, kTransmitDirection, bankFile, 1, nullptr);
        MidiOutEndModal(port);
        basics->OpenVTMidiOutStatus(window, port, synth->m_dataLength);
        window->SendToOwner(kMsgTransmitted, 0, reinterpret_cast<LPARAM>(bankFile));
    }
    basics->DiskMidiAuto(fileRecord.folder, fileRecord.fileName, bankFile, 0, nullptr, nullptr);
}

void VTBankDoc::PatchSendElement(int n)
{
    // A patch outside the bank or not defined is skipped without a message.
    if (basics == nullptr || synth == nullptr || synth->m_usesPatchBits == 0 || n < 0 ||
        static_cast<unsigned>(n) >= PatchCount() || !VTBankNotDefined::GetPatchDefined(bankFile, n))
        return;
    TVTBank* window = GetWnd();
    AttachOnePatch(bankFile, PatchCount(), static_cast<unsigned>(n));
    basics->MidiIODataFile(window, kTransmitDirection, bankFile, 1, nullptr);
    // The send is over when MidiIODataFile returns, so the list can go at once; a receive has to
    // keep it until ReceiveEnd.
    DetachPatches(bankFile);
    if (window != nullptr)
        window->SendToOwner(kMsgTransmitted, 1, reinterpret_cast<LPARAM>(bankFile));
}

// ---- Receiving ----------------------------------------------------------------------------------

void VTBankDoc::PatchReceiveElement(int n)
{
    if (basics == nullptr || synth == nullptr || synth->m_usesPatchBits != 1 || n < 0 ||
        static_cast<unsigned>(n) >= PatchCount())
        return;
    // The flags are set before the transfer starts and taken back if it returns 0. Otherwise the
    // receive runs on after this method and ReceiveEnd clears them.
    receiving = 1;
    basics->TrackMIDIInMode(true);
    receivingElement = 1;
    // The list stays attached while the receive runs; its end (32988) frees it.
    AttachOnePatch(bankFile, PatchCount(), static_cast<unsigned>(n));
    if (basics->MidiIODataFile(wnd, kReceiveDirection, bankFile, kStatusReceiveOne, nullptr) == 0) {
        receiving = 0;
        receivingElement = 0;
        basics->TrackMIDIInMode(false);
        DetachPatches(bankFile);
    }
}

void VTBankDoc::ReceiveStart()
{
    if (basics == nullptr || bankFile == nullptr)
        return;
    // Pairs with VariableSizeRecover in ReceiveEnd, so it has to come before the receive is
    // started.
    basics->VariableSizeBackup(bankFile);
    receiving = 1;
    receivingElement = 0;
    basics->TrackMIDIInMode(true);
    if (basics->MidiIODataFile(wnd, kReceiveDirection, bankFile, 1, nullptr) == 0) {
        receiving = 0;
        basics->TrackMIDIInMode(false);
    }
}

void VTBankDoc::ReceiveEnd()
{
    if (basics == nullptr || bankFile == nullptr)
        return;
    // Copied first, so that the tests below judge this receive whatever the calls in between do to
    // basics.
    const VTBasics::ReceiveOutcome outcome = basics->m_receiveOutcome;
    receiving = 0;
    basics->TrackMIDIInMode(false);
    // Frees the list PatchReceiveElement left attached; after a whole-bank receive without a list
    // it has no effect.
    DetachPatches(bankFile);
    if (basics->VariableSizeRecover(bankFile) != 0)
        ResetDataPtrs();
    // Only what arrived whole changed the bank.
    if (outcome.taken > 0) {
        fileRecord.modified = 1;
        std::strcpy(undoLabel, "Bank or elements loaded from Instrument");
        CreateBackup();
    }

    // Read before the flag is cleared for the next receive.
    const bool wholeBank = receivingElement == 0;
    receivingElement = 0;
    TVTBank* window = GetWnd();
    if (window != nullptr) {
        window->Redisplay();
        window->BankBackground(false);
        window->RecalcParentChildLine(-1, false);
    }
    // Called before the early return, so failures are reported for a bank outside a group too.
    TellFailedReceive(*basics, window, bankFile);
    if (window == nullptr || !inGroup() || outcome.taken == 0)
        return;
    if (editOnSelect != 0 && bankStat->count != 0)
        window->EditPatchInGroup(true);
    // The set hears that the bank is in step only when a whole bank came in without failures and
    // the answer was neither stopped nor skipped. Receiving a single patch never reports it.
    if (wholeBank && outcome.failures == 0) {
        const int state = basics->m_statusAnswer;
        if (state == kStatusStopped || state == kStatusSkipped)
            return;
        if (CWnd* set = window->SetWindow())
            set->SendMessage(kMsgComponentSynchronized,
                             synth != nullptr ? synth->m_instrumentId : 0, 1);
    }
}
