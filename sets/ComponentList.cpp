// A group row of the set component control.
#include "sets/ComponentList.h"

#include "hostshim/Dc.h"

// Places one group's row below the set header by its index, tests clicks against it, draws its
// shown component and finds a component's place in the group.
ComponentList::ComponentList(int index) : y(kSetHeaderHeight + kSetRowHeight * index) {}

// Right and bottom edges are excluded, so a point between adjoining rows belongs to one.
bool ComponentList::Clicked(const CPoint& p) const
{
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
}

void ComponentList::Draw(CDC& dc)
{
    if (shownIndex < 0 || shownIndex >= static_cast<int>(components.size()))
        return;
    const CRect box(x, y, x + width, y + height);
    components[shownIndex]->Draw(dc, &box, components.size() >= 2);
}

int ComponentList::IndexOf(const VTComponent* component) const
{
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i] == component)
            return static_cast<int>(i);
    return -1;
}
