// A tiny updater library for the tests: it turns data files of instrument id 700 into the layout
// of id 701 through the host object, as an instrument module's updater would.
#include "core/DataFileUpdate.h"

extern "C" __attribute__((visibility("default"))) void VTDataFileUpdatePlugin(
    VTDataFileUpdateInterface* host)
{
    if (host->GetID() != 700 || host->SetFileSize(7) != kUpdateDone)
        return;
    host->copyBlock(0, 2, 2);    // old bytes 2 and 3 become new bytes 0 and 1
    host->copyByte(2, 0);        // old byte 0 becomes new byte 2
    host->copyBits(3, 1, 0x0F);  // the low nibble of old byte 1
    const unsigned char tail[] = {0x7E, 0xF7};
    host->copyBuffer(4, tail, 2);
    // The first letter of the host's instrument name, to show the last slot answers.
    const char* ini = host->GetIniName();
    const unsigned char letter = static_cast<unsigned char>(ini[0]);
    host->copyBuffer(6, &letter, 1);
    host->SetVoiceSize(7);
    host->SetID(701);
    char name[] = "Updated";
    host->SetInstrumentName(name);
}
