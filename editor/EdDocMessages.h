// What the editor document's messages need of the parts around it: the library of a custom
// control, and the layer override the template loader reads.
#pragma once

#include "hostshim/Types.h"

class VTControl;
class VTCustomInterface;

// A control that hosts a panel library answers with it; the custom control type implements
// this beside VTControl.
class VTCustomLibraryHost {
public:
    virtual ~VTCustomLibraryHost() = default;
    virtual VTCustomInterface* GetCustomInterface() = 0;
};

// The library of a custom control (type 26), or null.
VTCustomInterface* CustomLibraryOf(VTControl* control);

