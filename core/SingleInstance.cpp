// The process-wide set of claimed instance names.
#include "core/SingleInstance.h"

#include <cstring>

// Each lookup and change of the name list runs under one critical section, and a null name is
// never found, added or removed.
SingleInstanceManager::SingleInstanceManager() { InitializeCriticalSection(&m_lock); }

SingleInstanceManager::~SingleInstanceManager() { DeleteCriticalSection(&m_lock); }

bool SingleInstanceManager::Exists(const char* name)
{
    HsCriticalLock hold(&m_lock);
    if (name == nullptr)
        return false;
    for (const CString& entry : m_names) {
        if (strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

void SingleInstanceManager::Add(const char* name)
{
    HsCriticalLock hold(&m_lock);
    // Exists takes the same lock again, so the critical section must let its owning thread
    // re-enter. Holding it over both steps keeps another thread from adding the same name between
    // the check and the append.
    if (name != nullptr && !Exists(name))
        m_names.Add(name);
}

bool SingleInstanceManager::Remove(const char* name)
{
    HsCriticalLock hold(&m_lock);
    if (name == nullptr)
        return false;
    for (int i = 0; i < m_names.GetSize(); ++i) {
        if (strcmp(m_names[i], name) == 0) {
            m_names.RemoveAt(i);
            return true;
        }
    }
    return false;
}

SingleInstanceManager& SingleInstanceManager::Instance()
{
    static SingleInstanceManager instance;
    return instance;
}
