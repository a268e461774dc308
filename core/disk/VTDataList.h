// The entry of the set and collection lists, as far as their files use it; the sets add the
// rest of what an entry holds.
#pragma once

#include "hostshim/Types.h"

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
};
