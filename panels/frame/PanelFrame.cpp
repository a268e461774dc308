/*
 * Serves numbered text lists with bounds checks: a bad list number or index gives 0 and leaves the
 * caller's buffer untouched, while a copy includes the terminating zero.
 */
#include "panels/frame/PanelFrame.h"

#include <cstring>

namespace panelframe {

int ListSize(const TextList* lists, int count, int list)
{
    return lists && list >= 1 && list < count ? static_cast<int>(lists[list].size()) : 0;
}

int ListText(const TextList* lists, int count, int list, int index, char* out)
{
    if (!out || index < 0 || index >= ListSize(lists, count, list))
        return 0;
    const std::string& text = lists[list][static_cast<size_t>(index)];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace panelframe
