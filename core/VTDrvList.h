// The least of the studio's instrument and driver node that the core reads; the studio fills it.
#pragma once

#include "hostshim/CString.h"

struct DataFile;

class VTDrvList {
public:
    // The driver's module INI name, relative to the instrument folder.
    CString m_iniFile;
    // The driver's template: its Synth instrument id names the driver's buffer map.
    DataFile* m_pDataFile = nullptr;
};
