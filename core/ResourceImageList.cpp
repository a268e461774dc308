/*
 * Loads ranges of bitmap resources into one image list and owns the bitmaps beside it, so both
 * live equally long.
 */
#include "core/ResourceImageList.h"

ResourceImageList::ResourceImageList(int size, std::initializer_list<std::pair<unsigned, unsigned>> ranges)
{
    int count = 0;
    // Both ends belong to the range, so 10 to 12 counts 3.
    for (const auto& [first, last] : ranges)
        count += static_cast<int>(last - first + 1);
    list.Attach(ImageList_Create(size, size, 0, count, 0));
    for (const auto& [first, last] : ranges) {
        for (unsigned id = first; id <= last; ++id) {
            auto bitmap = std::make_unique<CBitmap>();
            bitmap->LoadBitmap(id);
            ImageList_Add(list.m_hImageList, bitmap->Record() != nullptr ? bitmap->Record()->bmImage : nullptr,
                          nullptr);
            bitmaps.push_back(std::move(bitmap));
        }
    }
}
