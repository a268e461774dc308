// An image list of the program's bitmap resources, holding the pictures it lists for as long
// as it lives; trees share one made at first use.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "hostshim/Gdi.h"

class ResourceImageList {
public:
    // The resources of each inclusive range of numbers, in order; a missing one keeps its place
    // with no picture.
    ResourceImageList(int size, std::initializer_list<std::pair<unsigned, unsigned>> ranges);
    ResourceImageList(const ResourceImageList&) = delete;
    ResourceImageList& operator=(const ResourceImageList&) = delete;

    CImageList list;

private:
    std::vector<std::unique_ptr<CBitmap>> bitmaps;
};
