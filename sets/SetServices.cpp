#include "sets/SetServices.h"

#include "core/disk/NeighbourServices.h"
#include "sets/VTGrpDoc.h"

void InstallSetServices() { SetDocDataListFn(&GrpDocDataList); }
