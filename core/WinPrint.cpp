// The printer for the text listings, in its least form: the default printer, no margins.
#include "core/WinPrint.h"

#include "hostshim/Dc.h"

#include "core/disk/NeighbourServices.h"

bool WinOpenPrn(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage)
{
    HDC printer = CreateDC(nullptr, nullptr, nullptr, nullptr);
    if (printer == nullptr) {
        AutoFalseMsg("Failed to create Print Page!");
        return false;
    }
    TEXTMETRIC metrics{};
    GetTextMetrics(printer, &metrics);
    const int height = metrics.tmHeight + metrics.tmExternalLeading;
    const int pageHeight = GetDeviceCaps(printer, 3);
    const int offset = GetDeviceCaps(printer, 1);
    if (dc != nullptr)
        *dc = printer;
    if (lineHeight != nullptr)
        *lineHeight = static_cast<short>(height);
    if (charWidth != nullptr)
        *charWidth = static_cast<short>(metrics.tmAveCharWidth);
    if (linesPerPage != nullptr)
        *linesPerPage = static_cast<short>(height > 0 ? (pageHeight - 2 * offset) / height : 0);
    return true;
}
