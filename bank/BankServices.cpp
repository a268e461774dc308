// The bank editor's converters behind the core's conversion interface.
#include "bank/BankServices.h"

#include "bank/Converters.h"
#include "core/disk/NeighbourServices.h"

namespace {

// Adapts four free conversion functions to the VTBankConverters interface, turning each int result
// into a bool, so that code holding only the interface can run the bank conversions.
class BankConverterServices final : public VTBankConverters {
public:
    bool BankToEditConvert(DataFile* bank, DataFile* edit, int patch) override
    {
        return ::BankToEditConvert(bank, edit, patch) != 0;
    }
    bool BankYamahaBankToEd(DataFile* bank, DataFile* edit, short patch) override
    {
        return ::BankYamahaBankToEd(bank, edit, patch) != 0;
    }
    bool LayoutPairConverts(const DataFile* bank, const DataFile* edit, bool toEdit) override
    {
        return ::LayoutPairConverts(bank, edit, toEdit);
    }
    bool BankFromEdit(DataFile* edit, DataFile* bank, int patch) override
    {
        return BankStoreEdit(edit, bank, patch) != 0;
    }
};

}  // namespace

void InstallBankServices()
{
    // Built on the first call and alive until static destruction, so the pointer handed over stays
    // valid after this function returns.
    static BankConverterServices services;
    SetBankConverters(&services);
}
