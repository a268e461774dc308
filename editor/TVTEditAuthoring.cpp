// TVTEdit: switching template authoring on and off, with the property inspector along the
// window's right edge while it is on.
#include <algorithm>

#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTBlockSetupDlg.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "editor/WJList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "templates/ControlProcessors.h"
#include "templates/VTAuthoringDialogs.h"

namespace {

constexpr int kInspectorWidth = 240;
constexpr int kInspectorId = 24992;
constexpr int kScreenWidth = 12;  // the platform's system metric of the screen width

}  // namespace

WJList* TVTEdit::Inspector() { return static_cast<WJList*>(m_pWJListEdit); }

void TVTEdit::RebuildInspector()
{
    if (WJList* inspector = Inspector())
        inspector->BuildList();
}

void TVTEdit::ClearInspector()
{
    if (WJList* inspector = Inspector())
        inspector->ClearList();
}

void TVTEdit::CreateWJListEdit()
{
    if (m_pWJListEdit != nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    auto* inspector = new WJList(*this);
    m_pWJListEdit = inspector;
    if (inspector->Create(nullptr, "", WS_VISIBLE,
                          CRect(client.Width() - kInspectorWidth, 0, client.Width(), client.Height()), this,
                          kInspectorId)) {
        PositionWJListEdit();
        InitScroll();
    }
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    CRect rect;
    frame->GetWindowRect(&rect);
    const int screen = GetSystemMetrics(kScreenWidth);
    int right = rect.right + kInspectorWidth;
    if (screen > 0)
        right = std::min(right, static_cast<int>(screen) - 1);
    const int width = std::max<int>(right - rect.left, rect.Width());
    frame->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    PositionWJListEdit();
}

void TVTEdit::DestroyWJListEdit(bool shrink)
{
    if (m_pWJListEdit == nullptr)
        return;
    CWnd* frame = GetParent();
    if (shrink && frame != nullptr) {
        CRect rect;
        frame->GetWindowRect(&rect);
        const int width = std::max<int>(rect.Width() - kInspectorWidth, 1);
        frame->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    WJList* inspector = Inspector();
    m_pWJListEdit = nullptr;
    m_inspectorTab = -1;
    if (inspector->GetSafeHwnd() != nullptr)
        inspector->DestroyWindow();
    delete inspector;
}

bool TVTEdit::WJEnableAllowed()
{
    return m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) == 0 && IsSeparateEditor();
}

void TVTEdit::OnWJEnable()
{
    if (m_wjMode) {
        m_wjMode = false;
        if (m_pWJListEdit != nullptr) {
            DestroyWJListEdit(true);
            InitScroll();
        }
    } else {
        char name[16] = {};
        const char* ini = m_pBasics != nullptr ? m_pBasics->GetVTIni(name) : nullptr;
        if (ini != nullptr && GetPrivateProfileInt("Defaults", "WJ Warning", 1, ini) != 0) {
            HMODULE previous = AfxGetResourceHandle();
            AfxSetResourceHandle(VTEditInstance());
            WJEditingMessageDlg notice(this);
            notice.DoModal();
            AfxSetResourceHandle(previous);
            if (notice.m_dontShow)
                WritePrivateProfileString("Defaults", "WJ Warning", "0", ini);
        }
        m_wjMode = true;
        CreateWJListEdit();
        char path[1024] = {};
        if (m_pDoc != nullptr && m_pWndo != nullptr && m_pDoc->BuildIniFile(path, true)) {
            const int macro = GetPrivateProfileInt("Template", "SetLoadSyncMacro", 0, path);
            if (macro != 0)
                m_pWndo->m_loadSyncMacro = static_cast<BYTE>(macro);
        }
    }
    if (m_pControls != nullptr)
        m_pControls->InvalidateAll();
}

void TVTEdit::ExecuteControlProcessor(int number, bool redraw)
{
    VTControlArray* controls = m_pDoc != nullptr ? &m_pDoc->m_controls : m_pControls;
    if (controls == nullptr || number < 0 || number >= kProcessorCount)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        if (control != nullptr && (AllControls != 0 || control->GetSelected() != 0))
            ControlFns[number](*control);
    }
    if (redraw) {
        controls->Sort();
        controls->InvalidateAll();
    }
}

void TVTEdit::OnBlockSetup()
{
    if (m_pDoc == nullptr)
        return;
    HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTEditInstance());
    VTBlockSetup dialog(*m_pDoc, this);
    dialog.DoModal();
    AfxSetResourceHandle(previous);
}
