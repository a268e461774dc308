// The entry of the set and collection lists. Made zero-filled with its two values at -1; the
// destructor frees the record alone, never what it points to.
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
    // Frees the entry, not its data file, child document or lock.
    virtual ~VTDataList() = default;

    VTDataList* m_pNext = nullptr;    // rebuilt from the owner's array on demand
    DataFile* m_pDataFile = nullptr;  // none for a set held by a collection
    CWnd* m_pEditorWnd = nullptr;     // the bank or editor window open on this entry
    BYTE m_selected = 0;
    BYTE m_linkChanged = 0;           // a linked entry's data changed since it was read
    BYTE m_synchronized = 0;
    BYTE m_hasLock = 0;               // m_lock is initialised; whoever set it deletes it
    int m_paramFirst = -1;            // host parameter ids m_paramFirst..m_paramEnd - 1; -1 none
    int m_paramEnd = -1;
    parentChildLinks* m_pLinks = nullptr;
    CRITICAL_SECTION m_lock{};
    BYTE m_searching = 0;             // a reference-list search runs for this bank
    // A data-file entry's bank or editor document, or a set entry's set document.
    VTDoc* m_pChildDoc = nullptr;
};
