/*
 * Builds the property rows that control types have in common. AddGeneralRows puts the header
 * first, then picks base and block rows by the callback's current tab, and its result tells the
 * caller whether to go on with rows of its own.
 */
#include "controls/ControlRows.h"

#include <climits>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

bool AddGeneralRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                    const char* header)
{
    return AddGeneralRows(control, block, rows, all, header, nullptr);
}

bool AddGeneralRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                    const char* header, const char* blockTitle)
{
    rows.Add(new HeaderEdit(control, nullptr, header, "General parameters common to most controls"));
    const int tab = control.GetCallback()->GetTab();
    if (tab < 1) {
        // The qualified name runs the base class's own version, even for a control whose type
        // overrides it.
        control.VTControl::BuildParmEditList(rows, all);
        // Without all, tab 0 ends here: the block's rows are left out too and the caller adds
        // none.
        if (!all)
            return false;
    }
    if (tab <= 1 && block)
        block->BuildParmEditList(rows, blockTitle);
    return tab != 1;
}

void RedrawOnEdit(ParmEdit& row) { row.m_pControl->Invalidate(false); }

CStringArray ColourNames(VTCallback* callback)
{
    CStringArray names;
    for (int i = 0; i < 16; ++i) {
        // Zeroed on every pass, so a missing callback gives sixteen empty names and the index
        // still matches the pen number.
        char name[64] = {};
        if (callback)
            callback->GetColorStr(i, name);
        names.Add(name);
    }
    return names;
}

void AddPopupRows(VTControl& control, CPtrArray& rows, unsigned char* style, unsigned* id,
                  int* offset, unsigned styles)
{
    static const char* const names[] = {"Value",    "Percentage", "Control Link",
                                        ".ini File", "Use RMB",   "No Response"};
    CStringArray shown = ListNames(names);
    // Names go from the end, so the style byte keeps its meaning as an index: styles 3 leaves
    // Value, Percentage and Control Link. Above six nothing is removed.
    while (static_cast<unsigned>(shown.GetSize()) > styles)
        shown.RemoveAt(shown.GetSize() - 1);
    rows.Add(new HeaderEdit(control, nullptr, "Popup Parameters", "Set the Popup Parameters"));
    rows.Add(new UByteListEdit(style, shown, 0, control, nullptr, "Popup Style",
                               "Select the display style of the popup", nullptr));
    rows.Add(new ULongEdit(id, 0, INT_MAX, control, nullptr, "Popup ID",
                           "The ID of the control to get values from", nullptr));
    rows.Add(new SLongEdit(offset, -INT_MAX, INT_MAX, control, nullptr, "Popup Offset",
                           "The Offset to get the correct value from the control", nullptr));
}
