#include "sets/SetServices.h"

#include "core/disk/NeighbourServices.h"
#include "sets/UnisynImport.h"
#include "sets/VTGrpDoc.h"

void InstallSetServices()
{
    SetDocDataListFn(&GrpDocDataList);
    // The studio window's Unisyn import opens its set in a set window.
    SetUnisynSetOpener(&OpenImportedSet);
}
