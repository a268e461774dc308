// A group row of the set component control: the components of one type name, one of them shown
// in the row and the others offered in a menu.
#pragma once

#include <vector>

#include "hostshim/Geometry.h"

#include "sets/SetInstrument.h"

class CDC;

class ComponentList {
public:
    explicit ComponentList(int index);

    bool Clicked(const CPoint& point) const;
    // Draws the shown member in the group's box, with the arrow when there are two or more.
    void Draw(CDC& dc);
    // The member's place in the group, -1 when it is not one.
    int IndexOf(const VTComponent* component) const;

    std::vector<VTComponent*> components;  // not owned
    int shownIndex = -1;
    int x = 0;
    int y = 0;
    int width = kSetColumnWidth;
    int height = kSetRowHeight;
};
