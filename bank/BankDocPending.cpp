// Placeholders for the document's auditioning, exchange and transmit operations until their
// definitions are linked in; each definition replaces its placeholder at link time. Delete
// this file once all of them exist.
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"

#define TV_PENDING __attribute__((weak))

TV_PENDING int VTBankDoc::Audition(int) { return 0; }
TV_PENDING int VTBankDoc::BankOut(int, bool) { return 0; }
TV_PENDING void VTBankDoc::ParentChildAudition(int, bool) {}
TV_PENDING int VTBankDoc::SendPatchChange(int) { return 0; }
TV_PENDING DataFile* VTBankDoc::CreatePatch(int, DataFile*) { return nullptr; }
TV_PENDING int VTBankDoc::BankFromEdit(DataFile*, int, bool) { return -1; }
TV_PENDING void VTBankDoc::GetProperties(DataFile*, int) {}
TV_PENDING void VTBankDoc::SetProperties(DataFile*, int) {}
TV_PENDING bool VTBankDoc::GetPatchName(char* out, int number)
{
    out[0] = 0;
    const int n = number - (synth != nullptr ? synth->m_indexBase : 0);
    if (synth == nullptr || basics == nullptr || n < 0 ||
        static_cast<unsigned>(n) >= synth->m_patchCount)
        return false;
    basics->GetPatchName(bankFile, n, out);
    return true;
}
TV_PENDING int VTBankDoc::FindFirstSelectedPatch()
{
    TVTBank* window = GetWnd();
    if (window == nullptr)
        return 0;
    for (unsigned n = 0; synth != nullptr && n < synth->m_patchCount; ++n)
        if (window->GridIsSelected(static_cast<int>(n)))
            return static_cast<int>(n);
    return -1;
}
TV_PENDING void VTBankDoc::SaveEditedPatchInBank() {}
TV_PENDING bool VTBankDoc::GetLocalSync() { return localSync != 0; }
TV_PENDING void VTBankDoc::SetLocalSync() { localSync = 1; }
TV_PENDING void VTBankDoc::ClearLocalSync() { localSync = 0; }
TV_PENDING bool VTBankDoc::GetIsSynchronized() { return false; }
TV_PENDING void VTBankDoc::RequestSynchronize() {}
TV_PENDING void VTBankDoc::Synchronize(bool) { syncList.RemoveAll(); }
TV_PENDING void VTBankDoc::doOnSelectedPatchSend(bool, bool) {}
TV_PENDING void VTBankDoc::PatchSendElement(int) {}
TV_PENDING void VTBankDoc::PatchReceiveElement(int) {}
TV_PENDING void VTBankDoc::ReceiveStart() {}
TV_PENDING void VTBankDoc::ReceiveEnd() {}
TV_PENDING int BankFromEditConvert(DataFile*, DataFile*, int) { return 0; }
