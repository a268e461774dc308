// The least of the collection window that the client's panes hold, over the real collection
// document that VTDBase made and loaded: it stores what reaches it and saves it. The collection
// window replaces this file.
#include <cstdio>
#include <cstring>
#include <string>

#include "collection/DBaseCells.h"
#include "collection/DBaseModule.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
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

// The collection pane: a real collection document, made and loaded by VTDBase, behind the
// stand-in's face. Stores reach it as record code 35 (one data file) or 155 (an array of them).
class TVTDBase : public CWnd, public DBaseView {
public:
    TVTDBase(CWnd* frame, VTDBaseDoc* doc) : m_frame(frame), m_doc(doc) { m_doc->SetView(this); }
    ~TVTDBase() override
    {
        // A frame that is being destroyed is told of nothing more.
        if (m_doc != nullptr && (m_frame == nullptr || m_frame->m_hWnd == nullptr))
            m_doc->GetBasics()->m_ownerWnd = nullptr;
        delete m_doc;
    }

    // ---- what the document needs of its window ----
    void AddRow(const char*, int, VTDataList*) override { Redraw(); }
    void InvalidateList(bool) override { Redraw(); }
    void FocusList() override {}
    void NotifyDBaseChange() override { Redraw(); }
    void ListBoxSelChange() override {}
    void DBaseSetTitle() override {}
    CWnd* OwnerWnd() override { return m_frame; }
    bool AskSavePath(const char*, const char*, std::string*) override { return false; }
    LRESULT SendToWindow(UINT message, WPARAM, LPARAM lParam) override
    {
        return message == 0x8000 ? StoreRecord(reinterpret_cast<Message*>(lParam)) : 0;
    }

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            Paint();
            return 1;
        }
        if (message == WM_COMMAND && (wParam & 0xFFFF) == kCmdSetSave) {
            if (m_doc != nullptr && m_doc->GetDirty()) {
                CreateDirectory(m_doc->m_folder, nullptr);
                m_doc->FileSave();
            }
            return 1;
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }

    // The document's answers may be pointers (record 50 answers a data file): they pass whole.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 0x8000 && m_doc != nullptr) {
            auto* record = reinterpret_cast<Message*>(lParam);
            if (message == 0x8000 && record != nullptr && (record->m_code == 35 || record->m_code == 155))
                return StoreRecord(record);
            return m_doc->SendMessage(static_cast<int>(message), wParam, lParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void Redraw()
    {
        if (m_hWnd != nullptr)
            Invalidate();
    }

    LRESULT StoreRecord(Message* record)
    {
        if (record == nullptr || m_doc == nullptr)
            return 0;
        if (record->m_code == 35)
            return m_doc->KLMoveTo(record, 0);
        if (record->m_code != 155)
            return 0;
        // A batch saves "Default.klc" once, at its end.
        auto* files = static_cast<CPtrArray*>(record->m_args[0]);
        LRESULT stored = 0;
        m_doc->BeginStoreBatch();
        for (int i = 0; files != nullptr && i < files->GetSize(); ++i) {
            Message one{};
            one.m_code = 35;
            one.m_args[0] = files->GetAt(i);
            stored += m_doc->KLMoveTo(&one, 0);
            FreeDataFile(static_cast<DataFile*>(one.m_args[0]));  // a copy nobody took
        }
        m_doc->EndStoreBatch();
        return stored;
    }

    void Paint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        PaintPane(dc, client, 0x3C3C3C, "Collection");
        const int count = m_doc != nullptr ? m_doc->GetDataFileCount() : 0;
        dc.TextOut(6, 36, FormatText("%d entries", count));
        const DBaseCellMode mode{true, false};
        for (int i = 0; i < count && 56 + 16 * i < client.bottom; ++i)
            dc.TextOut(12, 56 + 16 * i, DBaseCellText(m_doc->Entries()[static_cast<size_t>(i)], 0, mode).c_str());
    }

    CWnd* m_frame;
    VTDBaseDoc* m_doc = nullptr;
};

}  // namespace

void InstallDBaseWindow()
{
    SetDBaseWindowMaker([](const DBaseWindowArgs& args) -> CWnd* { return new TVTDBase(args.owner, args.doc); });
}
