// The collection document's message dispatcher.
#include <algorithm>
#include <cstring>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"

LRESULT VTDBaseDoc::SendMessage(int message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case 32872:
        if (m_view != nullptr)
            m_view->InvalidateList(true);
        m_dirty = 1;
        return 0;
    case 32972:
        // A child document changed its data: names and ids are read again.
        m_dirty = 1;
        KeysChanged();
        return 0;
    case 33071:
        m_copyOnSelect = wParam != 0 ? 1 : 0;
        return 0;
    case 33072: {
        if (wParam > 2) {
            if (m_view != nullptr)
                ::MessageBox(nullptr, "Invalid Parameter for DBaseStore Parameter", "Collection Error",
                             MB_OK);
            return 0;
        }
        DataFile* copy = AllocDataDup(reinterpret_cast<DataFile*>(lParam));
        if (copy == nullptr)
            return 0;
        static constexpr int kModes[3] = {1, 0, 2};
        m_storeMode = kModes[wParam];
        Message record{};
        record.m_code = 35;
        record.m_args[0] = copy;
        if (m_view != nullptr)
            m_view->SendToWindow(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        m_storeMode = 0;
        // A copy nobody took is freed, not leaked.
        FreeDataFile(static_cast<DataFile*>(record.m_args[0]));
        return 0;
    }
    case 33073: {
        const auto key = static_cast<DWORD>(wParam);
        const auto value = static_cast<DWORD>(lParam);
        if (key == 0) {
            m_idMap.clear();
            return 0;
        }
        for (size_t i = 0; i + 1 < m_idMap.size(); i += 2) {
            if (m_idMap[i] != key)
                continue;
            if (value == 0) {
                m_idMap.erase(m_idMap.begin() + static_cast<long>(i), m_idMap.begin() + static_cast<long>(i) + 2);
                return 0;
            }
            m_idMap[i + 1] = value;
            return 1;
        }
        if (value != 0) {
            m_idMap.push_back(key);
            m_idMap.push_back(value);
        }
        return 0;
    }
    case 33074:
        if (basics->MainProgramType(-1) == 5)
            UpdateChildPatchNames(reinterpret_cast<const char*>(wParam),
                                  reinterpret_cast<const char*>(lParam));
        return 0;
    case 33083:
        return 0;
    default:
        break;
    }
    if (message >= 32768 && m_view != nullptr)
        return m_view->SendToWindow(static_cast<UINT>(message), wParam, lParam);
    return 0;
}
