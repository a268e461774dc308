// The shipped Nautilus set walked in the running program as a user walks it: File > Open of
// the module's "Nautilus.kls", then a double click on a component's row to show its editor,
// and clicks on an editor's controls through the display.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace tvtest {

constexpr WORD kNautilusGlobal = 9884;
constexpr int kNautilusHubControl = 11;
// The global editor's layer of the wait notice, and its PCG buttons.
constexpr int kNautilusWaitLayer = 15;
constexpr int kNautilusPcgImport = 2100;
constexpr int kNautilusPcgExport = 2101;

// The boxes the run shows once AnswerNautilusBox answers them: the PCG import's question Yes,
// other questions (the missing MIDI ports at start) No, notices OK; each is kept as
// "caption / text".
inline std::vector<std::string>& NautilusBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

inline int AnswerNautilusBox(const HsAlert& alert, void*)
{
    const std::string caption = alert.caption != nullptr ? alert.caption : "";
    const std::string text = alert.text != nullptr ? alert.text : "";
    NautilusBoxes().push_back(caption + " / " + text);
    if (alert.buttonCount == 2)
        return (caption + text).find("Loading a PCG file") != std::string::npos ? 0 : 1;
    return 0;
}

inline bool BoxShown(const std::string& part)
{
    for (const std::string& box : NautilusBoxes())
        if (box.find(part) != std::string::npos)
            return true;
    return false;
}

// A picture of the window for people, in the test output: saved stays true while all are.
inline void SaveWindowPicture(CWnd* window, const char* name, bool& saved)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    saved = HsSaveWindowPng(window, path.c_str()) != 0 && saved;
}

struct SetPanelAnswer {
    std::string path;
    int asked = 0;
};

// File > Open... with the file panel answered by the set's path; the set window once the main
// window names the set, else null.
inline TVTGrp* OpenSetWithFileOpen(CMainFrame& frame, const std::string& path, int* panels = nullptr)
{
    SetPanelAnswer answer{path};
    HsSetFilePanelHook(
        [](const HsFilePanel&, void* context) -> const char* {
            auto* a = static_cast<SetPanelAnswer*>(context);
            ++a->asked;
            return a->path.c_str();
        },
        &answer);
    // As a user waits for File > Open, which stays disabled while the open set still looks up
    // its components' parents and children (the program's start opens one).
    Pump([&] {
        CWnd* set = SetWindowOf(frame);
        return set == nullptr || set->SendMessage(WM_SET_86, 0, 0) == 0;
    }, 30000);
    frame.SendMessage(WM_COMMAND, 57601, 0);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const bool named = Pump([&] { return std::string(frame.m_client.m_setName) == name; }, 30000);
    HsSetFilePanelHook(nullptr, nullptr);
    if (panels != nullptr)
        *panels = answer.asked;
    return named ? SetWindowOf(frame) : nullptr;
}

// The editor of the component, shown by a double click on its row; null when none shows.
inline TVTEdit* ShowEditorOf(TVTGrp* set, WORD id)
{
    VTDataList* entry = EntryOf(set, id);
    VTGroupCustomCtl* rows = Components(set);
    CPoint row;
    if (entry == nullptr || !RowMiddle(rows, id, row))
        return nullptr;
    DoubleClick(*rows, row);
    Pump([&] { return entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE; }, 10000);
    auto* editor = dynamic_cast<TVTEdit*>(entry->m_pEditorWnd);
    return editor != nullptr && editor->IsWindowVisible() != FALSE ? editor : nullptr;
}

inline VTControl* ControlOf(TVTEdit* editor, int id)
{
    return editor != nullptr && editor->m_pControls != nullptr ? editor->m_pControls->GetControlByID(id) : nullptr;
}

// A point of the component control over the row of the component of that driver id, as the
// control draws it (the hub arranges the banks in groups, a group's row showing its chosen
// bank); false when no row shows it.
inline bool VisibleRow(VTGroupCustomCtl* control, WORD id, CPoint& point)
{
    CRect area;
    if (control == nullptr)
        return false;
    control->GetClientRect(&area);
    for (Instrument* instrument : control->instruments)
        for (int y = 2; y < area.Height(); y += 4)
            for (int x = 8; x < area.Width() / 2; x += 16) {
                bool inList = false;
                VTComponent* hit = instrument->ComponentClicked(CPoint(x, y), inList);
                const Synth* synth = hit != nullptr ? GetSynth(hit->GetDataFile()) : nullptr;
                if (synth != nullptr && synth->m_instrumentId == id) {
                    point = CPoint(x, y);
                    return true;
                }
            }
    return false;
}

// A click in the middle of an editor's control, through the display as a user's. A control
// outside the window (a smaller window than the panel: the screen's, or the main window before
// it took its full size) is scrolled into view first, as a user would drag the scroll bars.
inline bool ClickControl(XUser& user, TVTEdit* editor, int id)
{
    VTControl* control = tvtest::ControlOf(editor, id);
    GtkWidget* panel = editor != nullptr ? HsWidgetOf(editor->m_hWnd) : nullptr;
    if (control == nullptr || panel == nullptr)
        return false;
    CRect client;
    editor->GetClientRect(&client);
    const auto into_view = [](int centre, int at, int size, int most) {
        return centre - at >= 0 && centre - at < size ? at : std::clamp(centre - size / 2, 0, std::max(most, 0));
    };
    const int x = into_view(control->m_left + control->m_width / 2, editor->m_scrollX, client.Width(),
                            editor->m_scrollMaxX);
    const int y = into_view(control->m_top + control->m_height / 2, editor->m_scrollY, client.Height(),
                            editor->m_scrollMaxY);
    if (x != editor->m_scrollX)
        editor->OnHScroll(SB_THUMBPOSITION, static_cast<UINT>(x), nullptr);
    if (y != editor->m_scrollY)
        editor->OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(y), nullptr);
    Pump([] { return false; }, 300);
    user.MoveTo(panel, control->m_left - editor->m_scrollX + control->m_width / 2,
                control->m_top - editor->m_scrollY + control->m_height / 2);
    user.Press();
    user.Release();
    return true;
}

// The text of the main window's status bar.
inline std::string StatusText(CMainFrame& frame)
{
    if (frame.m_statusBar == nullptr)
        return "";
    CString text;
    frame.m_statusBar->m_pane.GetWindowText(text);
    return static_cast<const char*>(text);
}

// The status line once it begins with the line asked for, or as it is after ten seconds; cut
// to that line's length.
inline std::string StatusLineOf(CMainFrame& frame, const std::string& line, int ms = 10000)
{
    Pump([&] { return StatusText(frame).rfind(line, 0) == 0; }, ms);
    return StatusText(frame).substr(0, line.size());
}

// The bank window of a set's bank, shown by a double click on its row; null when none shows.
inline TVTBankWindow* ShowBank(TVTGrp* set, WORD id)
{
    VTDataList* entry = EntryOf(set, id);
    CPoint row;
    if (entry == nullptr || !VisibleRow(Components(set), id, row))
        return nullptr;
    DoubleClick(*Components(set), row);
    Pump([&] { return entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE; }, 10000);
    return dynamic_cast<TVTBankWindow*>(entry->m_pEditorWnd);
}

// The global editor's hub control, and the library object it hosts; null when not loaded.
inline VTCustomControl* HubOf(TVTEdit* editor)
{
    return dynamic_cast<VTCustomControl*>(ControlOf(editor, kNautilusHubControl));
}

}  // namespace tvtest
