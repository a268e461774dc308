// VTAppVars.
#include "shell/AppVars.h"

void VTAppVars::SetAppVar(DWORD key, DWORD value)
{
    // Steps over whole pairs, so a value that happens to equal the key is not taken for one.
    for (int i = 0; i + 1 < m_vars.GetSize(); i += 2) {
        if (m_vars[i] == key) {
            m_vars[i + 1] = value;
            return;
        }
    }
    m_vars.Add(key);
    m_vars.Add(value);
}

DWORD VTAppVars::GetAppVar(DWORD key) const
{
    for (int i = 0; i + 1 < m_vars.GetSize(); i += 2)
        if (m_vars[i] == key)
            return m_vars[i + 1];
    // A stored value of 0xFFFFFFFF looks the same as a missing key.
    return 0xFFFFFFFFu;
}

DWORD VTAppVars::GetAppVarGUID()
{
    DWORD key = 1;
    for (;;) {
        bool used = false;
        for (int i = 0; i + 1 < m_vars.GetSize() && !used; i += 2)
            used = m_vars[i] == key;
        if (!used)
            break;
        ++key;
    }
    // Appending at once reserves the key: with 1, 2 and 4 in use this call returns 3 and the next
    // 5.
    m_vars.Add(key);
    m_vars.Add(0);
    return key;
}
