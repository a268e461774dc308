// Fuzzes the update of an instrument definition file: the bytes are the user's file, which is
// read, updated with a small bank list and turned back into text, twice.
#include <cstdint>
#include <string>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/MasterIns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BankSelectNames list(nullptr);
    list.SetMake("Demo Synth");
    list.SetMethod(1);
    list.AddPatch("Bank", 3, 1, 0, 0, "A01", "Piano", 0, "");
    list.AddPatch("Drums", -1, -1, 0, 5, "A06", "Kit", 0, "Drum");
    list.Bank(1).KeyNames(5)[36] = "Kick";
    MasterIns ins(list, "Title", size > 0 && data[0] % 2 == 0);
    ins.LoadText(std::string(reinterpret_cast<const char*>(data), size));
    if (!ins.Update())
        return 0;
    const std::string once = ins.Text();
    MasterIns again(list, "Title", size > 0 && data[0] % 2 == 0);
    again.LoadText(once);
    again.Update();
    return 0;
}
