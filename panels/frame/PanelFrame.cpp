#include "panels/frame/PanelFrame.h"

#include <cstring>

namespace panelframe {

bool CopyListText(const char* const* list, int size, int index, char* out)
{
    if (!list || !out || index < 0 || index >= size)
        return false;
    std::strcpy(out, list[index]);
    return true;
}

}  // namespace panelframe
