#include "controls/ControlPaint.h"

#include "hostshim/Gdi.h"

CFont* StockParameterFont()
{
    static CFont* font = [] {
        auto* made = new CFont;
        made->CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        return made;
    }();
    return font;
}
