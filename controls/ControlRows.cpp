#include "controls/ControlRows.h"

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

bool BuildHeadRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                   const char* title)
{
    rows.Add(new HeaderEdit(control, nullptr, title, "General parameters common to most controls"));
    const int tab = control.GetCallback()->GetTab();
    if (tab < 1) {
        control.VTControl::BuildParmEditList(rows, all);
        if (!all)
            return false;
    }
    if (tab <= 1 && block)
        block->BuildParmEditList(rows, nullptr);
    return tab != 1;
}
