// One row of a list control as GetItem gives it back: its text, image and data value.
#pragma once

#include <string>

#include "hostshim/ListControls.h"

namespace tvtest {

struct ListRow {
    bool found;
    std::string text;
    int image;
    LPARAM data;
};

inline ListRow ReadRow(const CListCtrl& list, int row)
{
    char text[256] = {};
    _LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    const bool found = list.GetItem(&item) != 0;
    return {found, text, item.iImage, item.lParam};
}

}  // namespace tvtest
