// The shell, bank-editor and set services that the disk code calls, as their layers install them.
#include "core/disk/NeighbourServices.h"

#include <atomic>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// Installed by the set code; answers message 33102 for a document.
DocDataListFn g_docDataList = nullptr;

// Installed by the bank editor.
VTBankConverters g_neutralConverters;
std::atomic<VTBankConverters*> g_bankConverters{nullptr};

}  // namespace

int AutoFalseMsg(const char* text)
{
    MessageBox(CWnd::FromHandlePermanent(GetMainWndHandle()), text, "Cancel", 17);
    return 0;
}

bool VTBankConverters::BankToEditConvert(DataFile*, DataFile*, int) { return false; }
bool VTBankConverters::BankYamahaBankToEd(DataFile*, DataFile*, short) { return false; }
bool VTBankConverters::LayoutPairConverts(const DataFile*, const DataFile*, bool) { return false; }
bool VTBankConverters::BankFromEdit(DataFile*, DataFile*, int) { return false; }

void SetBankConverters(VTBankConverters* converters) { g_bankConverters = converters; }

VTBankConverters& BankConverters()
{
    VTBankConverters* installed = g_bankConverters.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_neutralConverters;
}

bool BankFromEdit(DataFile* edit, DataFile* bank, int patch)
{
    return BankConverters().BankFromEdit(edit, bank, patch);
}

// The services object's slots for the conversions.
bool VTBasics::BankToEditConvert(DataFile* bank, DataFile* edit, int patch)
{
    return BankConverters().BankToEditConvert(bank, edit, patch);
}

bool VTBasics::BankYamahaBankToEd(DataFile* bank, DataFile* edit, short patch)
{
    return BankConverters().BankYamahaBankToEd(bank, edit, patch);
}

void SetDocDataListFn(DocDataListFn fn) { g_docDataList = fn; }

VTDataList* DocDataList(VTDoc* doc) { return doc && g_docDataList ? g_docDataList(doc) : nullptr; }
