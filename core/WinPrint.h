// Opening the printer for the program's text listings. Nothing prints on this platform: the
// printer context is the platform's placeholder and the printing calls only show their messages.
#pragma once

#include "hostshim/Wnd.h"

// Opens the printer's drawing context and gives the text line height, the average character
// width and the lines per page; false (after telling the user) when there is no printer.
bool WinOpenPrn(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage);
