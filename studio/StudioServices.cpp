// What the services object asks of the studio, answered by the program's studio document.
#include "studio/StudioServices.h"

#include "core/LayerServices.h"
#include "studio/VTStudioDoc.h"

namespace {

class StudioDocServices final : public VTStudioServices {
public:
    bool GetInstrumentPath(const char* instrument, char* out) override
    {
        if (instrument == nullptr || out == nullptr)
            return false;
        return StudioDoc.GetInstrumentPath(const_cast<char*>(instrument), out) != 0;
    }
    void DrvUpdateDataFile(DataFile* file) override { StudioDoc.DrvUpdateDataFile(file); }
    int ReallocVariableSizeData(DataFile* file) override
    {
        return StudioDoc.ReallocVariableSizeData(file);
    }
};

}  // namespace

void InstallStudioServices()
{
    static StudioDocServices services;
    SetStudioServices(&services);
    InstallStudioInput();
}
