// The services object's studio operations, forwarded to the program's studio document.
#include "core/VTBasics.h"
#include "studio/VTStudioDoc.h"

bool VTBasics::GetInstrumentPath(char* instrument, char* out)
{
    if (instrument == nullptr || out == nullptr)
        return false;
    return StudioDoc.GetInstrumentPath(instrument, out) != 0;
}

void VTBasics::DrvUpdateDataFile(DataFile* file) { StudioDoc.DrvUpdateDataFile(file); }
