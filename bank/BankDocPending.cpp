// Placeholders for the document's auditioning, exchange and transmit operations and for the
// converter into bank slots, each group compiled only while the file that defines it is
// missing (bank/CMakeLists.txt). Delete this file once all of them exist.
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"

#ifdef TV_PENDING_AUDITION
// The auditioning group changes no document state and sends nothing; its int results are a
// constant 0.
int VTBankDoc::Audition(int) { return 0; }
int VTBankDoc::BankOut(int, bool) { return 0; }
void VTBankDoc::ParentChildAudition(int, bool) {}
int VTBankDoc::SendPatchChange(int) { return 0; }
#endif
#ifdef TV_PENDING_EXCHANGE
DataFile* VTBankDoc::CreatePatch(int, DataFile*) { return nullptr; }
// The constant -1 is the value that BankFromEdit also returns for a refused transfer, so a caller
// takes the patch as not stored.
int VTBankDoc::BankFromEdit(DataFile*, int, bool) { return -1; }
void VTBankDoc::GetProperties(DataFile*, int) {}
void VTBankDoc::SetProperties(DataFile*, int) {}
bool VTBankDoc::GetPatchName(char* out, int number)
{
    out[0] = 0;
    // The number counts from the synth's index base: with a base of 1, number 1 is patch 0. The
    // base is read only when a synth exists, because this runs before the null test.
    const int n = number - (synth != nullptr ? synth->m_indexBase : 0);
    if (synth == nullptr || basics == nullptr || n < 0 ||
        static_cast<unsigned>(n) >= synth->m_patchCount)
        return false;
    basics->GetPatchName(bankFile, n, out);
    return true;
}
int VTBankDoc::FindFirstSelectedPatch()
{
    TVTBank* window = GetWnd();
    if (window == nullptr)
        return 0;
    // With a window but no selected patch the result is -1; without a window it is 0.
    for (unsigned n = 0; synth != nullptr && n < synth->m_patchCount; ++n)
        if (window->GridIsSelected(static_cast<int>(n)))
            return static_cast<int>(n);
    return -1;
}
void VTBankDoc::SaveEditedPatchInBank() {}
#endif
#ifdef TV_PENDING_TRANSMIT
bool VTBankDoc::GetLocalSync() { return localSync != 0; }
void VTBankDoc::SetLocalSync() { localSync = 1; }
void VTBankDoc::ClearLocalSync() { localSync = 0; }
bool VTBankDoc::GetIsSynchronized() { return false; }
void VTBankDoc::RequestSynchronize() {}
// Emptying the list keeps queued patch numbers from piling up, though none is sent.
void VTBankDoc::Synchronize(bool) { syncList.RemoveAll(); }
void VTBankDoc::doOnSelectedPatchSend(bool, bool) {}
void VTBankDoc::PatchSendElement(int) {}
void VTBankDoc::PatchReceiveElement(int) {}
void VTBankDoc::ReceiveStart() {}
void VTBankDoc::ReceiveEnd() {}
#endif
#ifdef TV_PENDING_CONVERT
// Zero means that nothing was converted.
int BankFromEditConvert(DataFile*, DataFile*, int) { return 0; }
int BankYamahaBankFromEd(DataFile*, DataFile*, short) { return 0; }
#endif
