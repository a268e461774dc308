// The module's data-file updater library: the host calls its one export for every data file it
// reads (core/DataFileUpdate.h).
#include "core/DataFileUpdate.h"
#include "panels/updater/NautilusUpdate.h"

extern "C" __attribute__((visibility("default"))) void VTDataFileUpdatePlugin(VTDataFileUpdateInterface* host)
{
    if (host)
        nautilus::update::Update(*host);
}
