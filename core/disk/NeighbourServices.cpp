// The least of the shell, bank-editor and set services that the disk code calls.
#include "core/disk/NeighbourServices.h"

#include <cstdint>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// Installed by the set code; answers message 33102 for a document.
DocDataListFn g_docDataList = nullptr;

}  // namespace

int AutoFalseMsg(const char* text)
{
    MessageBox(CWnd::FromHandlePermanent(GetMainWndHandle()), text, "Cancel", 17);
    return 0;
}

bool BankFromEdit(DataFile* edit, DataFile* bank, int patch)
{
    const Synth* es = GetSynth(edit);
    const Synth* bs = GetSynth(bank);
    if (es && bs && es->m_manufacturerId && bs->m_manufacturerId &&
        es->m_manufacturerId != bs->m_manufacturerId) {
        AutoFalseMsg("Bank and Patch data are not from the same Company!");
        return false;
    }
    if (patch == -1) {
        AutoFalseMsg("Error, a patch location in the bank is not seleted!");
        return false;
    }
    bool copied = false;
    if (es && bs && patch >= 0 && es->m_paramCount == bs->m_paramCount &&
        es->m_storageFormat == bs->m_storageFormat && edit->m_pBody && bank->m_pBody) {
        uint64_t from = uint64_t{es->m_headerSize} + es->m_paramOffset;
        uint64_t to = uint64_t{bs->m_headerSize} + bs->m_paramOffset;
        uint64_t at = uint64_t(patch) * bs->m_patchStride;
        if (from <= edit->m_bodyLen && to <= bank->m_bodyLen && at <= 0xFFFFFFFFu) {
            copied = BankTransferBytes(bs, edit->m_pBody + from,
                                       static_cast<int>(edit->m_bodyLen - from),
                                       bank->m_pBody + to, static_cast<int>(bank->m_bodyLen - to),
                                       0, static_cast<unsigned>(at), bs->m_paramCount) != 0;
        }
    }
    if (!copied) {
        AutoFalseMsg("Transfer failed! The sizes of the SysEx buffers are different");
        return false;
    }
    if (DFXtra* x = GetXtra(bank))
        x->m_notDefined = 0;
    if (bank->m_pBdef && static_cast<DWORD>(patch / 8) < bank->m_bdefLen)
        bank->m_pBdef[patch / 8] &= static_cast<BYTE>(~(1u << (patch % 8)));
    return true;
}

void SetDocDataListFn(DocDataListFn fn) { g_docDataList = fn; }

VTDataList* DocDataList(VTDoc* doc) { return doc && g_docDataList ? g_docDataList(doc) : nullptr; }
