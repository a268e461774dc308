/*
 * Supplies fallback colours and a shared font for painting without a skin.
 */
#include "controls/ControlColours.h"

#include "hostshim/Gdi.h"
#include "templates/VTSkin.h"

namespace {

constexpr DWORD kStockPalette[16] = {
    0x000000, 0xE8E8E8, 0x40C8FF, 0x30B0F0, 0x808080, 0xC0C0C0, 0x0000C0, 0x00A000,
    0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x404040, 0x60E0FF, 0xFFFFFF, 0x202020};

}  // namespace

DWORD SkinColour(const VTSkin* skin, int index)
{
    // The mask keeps the index within sixteen entries: 17 reads entry 1.
    return skin ? skin->colours[index & 15] : kStockPalette[index & 15];
}

CFont* StockParameterFont()
{
    // Callers share this one font and must not delete it.
    static CFont* font = [] {
        auto* made = new CFont;
        made->CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        return made;
    }();
    return font;
}
