// The entry of the set and collection lists, as far as their files use it; the sets add the
// rest of what an entry holds.
#pragma once

#include "hostshim/Threads.h"
#include "hostshim/Types.h"

class CWnd;
class parentChildLinks;
struct DataFile;
class VTDoc;

class VTDataList {
public:
    VTDataList() = default;
    VTDataList(const VTDataList&) = delete;
    VTDataList& operator=(const VTDataList&) = delete;
    // Frees the entry, not its data file.
    virtual ~VTDataList() = default;

    VTDataList* m_pNext = nullptr;
    DataFile* m_pDataFile = nullptr;  // none for a set held by a collection
    BYTE m_selected = 0;
    BYTE m_linkChanged = 0;           // a linked entry's data changed since it was read
    VTDoc* m_pChildDoc = nullptr;     // the set document of an entry without a data file
    // The set's use of an entry: the component's open editor or bank window, its child
    // document above, and what synchronised editing, the host and the parent/child code keep.
    CWnd* m_pEditorWnd = nullptr;
    BYTE m_synchronized = 0;
    BYTE m_hasLock = 0;               // m_lock is initialised; the parent/child code owns it
    CRITICAL_SECTION m_lock{};
    int m_paramFirst = -1;            // host parameter ids m_paramFirst..m_paramEnd - 1; -1 none
    int m_paramEnd = -1;
    parentChildLinks* m_pLinks = nullptr;
    BYTE m_searching = 0;             // a reference-list search runs for this bank
};
