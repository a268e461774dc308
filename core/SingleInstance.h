// A process-wide set of claimed names, so that a second editor instance in one process can
// see that an instrument is already taken.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Threads.h"

class SingleInstanceManager {
public:
    SingleInstanceManager();
    ~SingleInstanceManager();
    SingleInstanceManager(const SingleInstanceManager&) = delete;
    SingleInstanceManager& operator=(const SingleInstanceManager&) = delete;

    // Exact comparison, letter case included.
    bool Exists(const char* name);
    // Appends the name unless it is there already.
    void Add(const char* name);
    // Removes the first equal name, keeping the order of the rest; false when absent.
    bool Remove(const char* name);

    // The one instance of the process.
    static SingleInstanceManager& Instance();

private:
    CRITICAL_SECTION m_lock;
    CStringArray m_names;
};
