// The least of the collection window that the client's panes hold: the collection keeps the
// entries of its file and saves them when it changed. The collection subsystem replaces this file.
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/Wnd.h"
#include "shell/Neighbours.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

namespace {

// Paints a pane's title bar and background.
void PaintPane(CDC& dc, const CRect& client, COLORREF background, const char* title)
{
    CBrush fill(background);
    dc.FillRect(&client, &fill);
    CRect bar(client.left, client.top, client.right, client.top + 18);
    CBrush barFill(0x303030);
    dc.FillRect(&bar, &barFill);
    dc.SetBkMode(1);
    dc.SetTextColor(0xE0E0E0);
    dc.TextOut(6, 13, title);
}

class TVTDBase : public CWnd {
public:
    TVTDBase(CWnd* frame, const char* folder, const char* name)
        : m_basics(AllocVTBasics(frame)), m_folder(folder != nullptr ? folder : ""),
          m_name(name != nullptr ? name : "")
    {
        if (m_basics != nullptr && !m_folder.IsEmpty() && !m_name.IsEmpty() &&
            TFileName(FormatText("%s/%s", static_cast<const char*>(m_folder),
                                 static_cast<const char*>(m_name)))
                .Exists())
            DiskDataBaseRead(m_basics, 1, m_folder, m_name, &m_list);
    }
    ~TVTDBase() override
    {
        FreeListAndFiles(m_list);
        delete m_basics;
    }

    // Adds a copy of the data file; the collection is then saved on its save command.
    virtual int AddDataFile(DataFile* file, int)
    {
        DataFile* copy = AllocDataDup(file);
        if (copy == nullptr)
            return 0;
        auto* entry = new VTDataList;
        entry->m_pDataFile = copy;
        entry->m_pNext = m_list;
        m_list = entry;
        m_modified = true;
        Invalidate();
        return 1;
    }

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            CRect client;
            GetClientRect(&client);
            PaintPane(dc, client, 0x3C3C3C, "Collection");
            int count = 0;
            for (VTDataList* entry = m_list; entry != nullptr; entry = entry->m_pNext)
                ++count;
            dc.TextOut(6, 36, FormatText("%d entries", count));
            return 1;
        }
        if (message == WM_COMMAND && (wParam & 0xFFFF) == kCmdSetSave) {
            if (m_modified && m_basics != nullptr && !m_folder.IsEmpty() && !m_name.IsEmpty()) {
                CreateDirectory(m_folder, nullptr);
                if (DiskDataBaseWrite(m_basics, 1, m_folder, m_name, m_list, false))
                    m_modified = false;
            }
            return 1;
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }

private:
    VTBasics* m_basics;
    CString m_folder;
    CString m_name;
    VTDataList* m_list = nullptr;
    bool m_modified = false;
};

}  // namespace

CWnd* VTDBase(int mode, HMODULE, CWnd* frame, const char* folder, const char* name)
{
    return new TVTDBase(frame, mode == kDBaseNew ? nullptr : folder, mode == kDBaseNew ? nullptr : name);
}

