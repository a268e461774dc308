// The repairs a data file gets after it is read: the instrument's updater library, in the
// single-instrument program, then the table of renumbered instrument ids.
#include "core/DataFileUpdate.h"
#include "core/VTBasics.h"
#include "core/disk/IffDataFile.h"

void UpdateDataFileOnLoad(VTBasics* basics, DataFile* data)
{
    if (basics == nullptr || data == nullptr)
        return;
    if (basics->MainProgramType(-1) == 5)
        basics->ZDDataFileUpdateInterface(data);
    DrvCorrectIDForCollisions(data);
}
