// What the walks of the main road share: the demo instrument's bank as the walks fill it, the
// bytes of an entry's data file, and a click on a window or on a row of the set's components as
// the window system delivers it.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Wnd.h"
#include "midi/DemoInstrument.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace tvtest {

// The set window's Receive command.
constexpr UINT kSetReceiveCommand = 35782;

// A bank whose every patch differs from the others in name and parameters, each parameter
// inside the range of the control that shows it (the smallest range on the panel is 0..1).
inline Bytes RoadMemory(const DemoInstrument& instrument, const char* prefix)
{
    Bytes memory = instrument.Memory();
    for (size_t patch = 0; patch < DemoInstrument::kPatches; ++patch) {
        uint8_t* p = memory.data() + patch * DemoInstrument::kPatchBytes;
        char name[17];
        std::snprintf(name, sizeof name, "%s %-*zu", prefix, int(15 - std::strlen(prefix)), patch + 1);
        std::memcpy(p, name, 16);
        for (size_t i = 16; i < DemoInstrument::kPatchBytes; ++i)
            p[i] = uint8_t((patch * 7 + i * 3) % 2);
        // The knob's byte and the levels get wider values, still inside their ranges.
        p[16 + 12] = uint8_t(20 + patch * 5);
        p[16 + 3] = uint8_t(100 - patch);
    }
    return memory;
}

// The alerts of a run as a comparison takes them: when the server missed cycles meanwhile (a
// request or part of a reply may then be lost), the boxes of failed receives say nothing about
// the program and are left out, of what was shown and of what was expected alike.
inline std::vector<std::string> AlertsOverCycles(std::vector<std::string> alerts, bool cyclesMissed)
{
    if (cyclesMissed)
        std::erase_if(alerts, [](const std::string& alert) { return alert.starts_with("MIDI I/O / Receiving the "); });
    return alerts;
}

inline Bytes BodyOf(const DataFile* file)
{
    return file != nullptr && file->m_pBody != nullptr ? Bytes(file->m_pBody, file->m_pBody + file->m_bodyLen)
                                                       : Bytes{};
}

// A click, or a double click, at x, y of the window as the window system delivers it.
inline void Click(CWnd* window, int x, int y, bool twice = false)
{
    GtkWidget* widget = window != nullptr ? HsWidgetOf(window->m_hWnd) : nullptr;
    if (widget == nullptr)
        return;
    GdkWindow* at = gtk_widget_get_window(widget);
    static guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    time += 2000;
    for (int click = 0; click < (twice ? 2 : 1); ++click) {
        Button(at, GDK_BUTTON_PRESS, x, y, time);
        if (click == 1)
            Button(at, GDK_2BUTTON_PRESS, x, y, time);
        Button(at, GDK_BUTTON_RELEASE, x, y, time + 10, GDK_BUTTON1_MASK);
        time += 60;
    }
}

// Selects the component of that driver id with a click on its row.
inline bool SelectRow(CWnd* set, WORD id)
{
    VTGroupCustomCtl* control = Components(set);
    CPoint middle;
    if (!RowMiddle(control, id, middle))
        return false;
    Click(control, middle.x, middle.y);
    Pump([] { return false; }, 200);
    return true;
}

// Save Set As with the name given in the file panel's folder, as a user types it; the path.
inline std::string SaveSetAs(CMainFrame& frame, const std::string& name)
{
    struct Answer {
        std::string name;
        std::string path;
    } answer{name, {}};
    HsSetFilePanelHook(
        [](const HsFilePanel& panel, void* context) -> const char* {
            auto* a = static_cast<Answer*>(context);
            a->path = std::string(panel.initialFolder != nullptr ? panel.initialFolder : "") + "/" + a->name;
            return a->path.c_str();
        },
        &answer);
    frame.SendMessage(WM_COMMAND, kCmdSetSaveAs, 0);
    HsSetFilePanelHook(nullptr, nullptr);
    return answer.path;
}

// The collection pane that View > Collection shows, or null; the item toggles it.
inline CWnd* ShowCollection(CMainFrame& frame, int waitMs)
{
    const auto shown = [&] { return frame.SendMessage(WM_FRAME_PANEVISIBLE, 0, 0) == 1; };
    // The item toggles: one chosen while the pane's close is still settling (its check mark not
    // yet cleared) is chosen again once that is done.
    for (int tries = 0; tries < 3 && !shown(); ++tries) {
        GtkWidget* item = FindMenuItem(HsNativeOf(frame.m_pWindow)->menuBar, "Collection");
        if (item != nullptr)
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
        Pump(shown, waitMs);
    }
    return shown() ? frame.m_client.DBaseWindow() : nullptr;
}

}  // namespace tvtest
