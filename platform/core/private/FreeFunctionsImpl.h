// What the free functions of the windowing interface read from the toolkit, and the pure
// lookups over it that the tests drive with tables.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

// The monitors as the system metrics need them, y running down; all zero without a display.
struct HsScreenInfo {
    bool hasMain = false;
    int mainVisibleWidth = 0;   // the primary monitor without panels and docks
    int mainVisibleHeight = 0;
    int menuBarHeight = 0;      // the program's menu bar (inside its main window here)
    RECT largest{};             // the largest monitor (the first of equal ones)
    RECT all{};                 // the union of all monitors
};
HsScreenInfo HsScreens();
// GetSystemMetrics over the given monitors.
int HsSystemMetric(int index, const HsScreenInfo& screens);
// Whether the metric depends on the monitors; the others are fixed sizes.
bool HsMetricNeedsScreens(int index);
// The keyboard's current GDK modifier mask; 0 without a display.
UINT HsModifierState();
// Whether the record is one of GetSysColorBrush's.
bool HsIsSysColorBrush(const void* object);
// The system's clipboard (a GtkClipboard); null, with a line on the error output the first
// time, without a display.
void* HsClipboard();
