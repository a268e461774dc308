// What a nib reference holds: the top-level objects of the ".ui" files loaded into it.
#pragma once

#include <vector>

#include "gtk/private/WrapGtk.h"

struct HsNibRef {
    std::vector<GObject*> objects;  // one reference each, in load order
};
