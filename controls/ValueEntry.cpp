/*
 * Turns a right click or a typed number on a value control into a call on that control or its
 * callback, which do the actual work.
 */
#include "controls/ValueEntry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "controls/VTControl.h"
#include "editor/VTCallback.h"

void RightClickByPopupStyle(VTControl& control, int style, int flags, CPoint& point)
{
    VTCallback* callback = control.GetCallback();
    if (style == 0)
        callback->CreateTextEditWindow(&control, 0, true);
    else if (style >= 1 && style <= 3)
        callback->RightClickMenuPopup(&control);
    else if (style == 4)
        control.LButtonDblClk(flags, point);
}

int SetTypedValue(VTControl& control, VTCommon* block, const char* text, int popupOffset)
{
    if (!text || !block)
        return 0;
    // Subtracting in 64 bits and then clamping avoids int overflow; with popupOffset 1 the text
    // "10" passes 9 to SetVal.
    const long long value = static_cast<long long>(std::atoi(text)) - popupOffset;
    control.SetVal(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), false, block,
                   0, true, false, false);
    return 1;
}
