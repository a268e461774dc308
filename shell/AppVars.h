// VTAppVars, the main frame's store of (key, value) pairs.
#pragma once

#include "core/KLAttr.h"
#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTAppVars {
public:
    // Replaces the value of an existing key, else appends the pair.
    void SetAppVar(DWORD key, DWORD value);
    // The value of the first pair with the key; -1 (all bits set) when there is none.
    DWORD GetAppVar(DWORD key) const;
    // The smallest key from 1 up that no pair uses, appended with the value 0.
    DWORD GetAppVarGUID();

    // Keys and values one after the other.
    CDWordArray m_vars;
};
