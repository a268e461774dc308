// Puts the studio document in place as what the layers below ask of the studio: the services
// object's studio operations and the recognition of incoming SysEx (again is harmless).
#pragma once

#include "hostshim/Types.h"

void InstallStudioServices();
// Recognition alone (InstallStudioServices includes it).
void InstallStudioInput();
