// Fuzzes the collection and set reader: the bytes are read as a collection, once skipping
// nested sets, once handing them to an owner window and once counting what it left out. What
// reads must write and read again.
#include <cstdint>
#include <string>
#include <vector>

#include "DiskFuzzSupport.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Wnd.h"

namespace {

std::string g_dir;

void FreeList(VTDataList* list)
{
    while (list) {
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}

// Holds the nested lists it is given; each list's document is its index plus one.
class OwnerWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_VT_OPENSETFROMLIST)
            return CWnd::WindowProc(message, wParam, lParam);
        m_lists.push_back(reinterpret_cast<VTDataList*>(lParam));
        return static_cast<LRESULT>(m_lists.size());
    }
    void Clear()
    {
        for (VTDataList* list : m_lists)
            FreeList(list);
        m_lists.clear();
    }
    std::vector<VTDataList*> m_lists;
};

OwnerWnd* g_owner = nullptr;

VTDataList* ListOf(VTDoc* doc)
{
    size_t n = reinterpret_cast<size_t>(doc);
    return n >= 1 && n <= g_owner->m_lists.size() ? g_owner->m_lists[n - 1] : nullptr;
}

void ReadWriteRead(VTBasics* basics, CWnd* owner)
{
    basics->m_ownerWnd = owner;
    VTDataList* list = nullptr;
    if (DiskDataBaseRead(basics, 0, g_dir.c_str(), "in.bin", &list)) {
        diskfuzz::Check(DiskDataBaseWrite(basics, 1, g_dir.c_str(), "copy.bin", list, false),
                        "a collection that was read cannot be written");
        FreeList(list);
        list = nullptr;
        diskfuzz::Check(DiskDataBaseRead(basics, 0, g_dir.c_str(), "copy.bin", &list),
                        "a collection that was written cannot be read");
    }
    FreeList(list);
    g_owner->Clear();
    basics->m_ownerWnd = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("collection");
    g_owner = new OwnerWnd;
    SetDocDataListFn(&ListOf);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diskfuzz::WriteBytes(g_dir + "/in.bin", data, size);
    VTBasics* basics = diskfuzz::Basics();
    ReadWriteRead(basics, nullptr);
    ReadWriteRead(basics, g_owner);
    // Counting what is left out never hands a nested set to the owner window.
    basics->m_ownerWnd = g_owner;
    VTDataList* list = nullptr;
    DiskReadLoss loss;
    if (DiskDataBaseRead(basics, 0, g_dir.c_str(), "in.bin", &list, &loss))
        diskfuzz::Check(g_owner->m_lists.empty() && loss.links >= 0 && loss.nested >= 0,
                        "a counted read handed a nested set on");
    FreeList(list);
    g_owner->Clear();
    basics->m_ownerWnd = nullptr;
    return 0;
}
