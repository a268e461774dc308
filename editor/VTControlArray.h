// VTControlArray: the controls of one template in drawing order (drawn from the last to the
// first, so the first is on top), which is also the order of hit tests and of every walk over
// the controls. Its storage is a CPtrArray's; it does not own the controls.
#pragma once

#include <functional>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class TVTEdit;
class VTCommon;
class VTControl;
class VTTemplate;

class VTControlArray : public CPtrArray {
public:
    // owner: the window that shows the controls, or null.
    explicit VTControlArray(TVTEdit* owner = nullptr) : m_owner(owner) {}
    VTControlArray(const VTControlArray&) = delete;
    VTControlArray& operator=(const VTControlArray&) = delete;

    void SetSort(bool sort) { m_sortOnAdd = sort; }
    // Appends, then re-sorts when sorting is on. The index the control was appended at (the
    // old size); -1 for null. Once sorted, an Add places the control by binary search, so
    // code that moves controls calls Sort to have the array right again.
    int Add(VTControl* control);
    // Puts a control at a place (the end when past it), without re-sorting.
    void InsertAt(int index, VTControl* control);
    // Foreground controls first; then, with an owner and the template's layer order 1 (up) or
    // 2 (down), by layer; then by x descending and y ascending; ties keep their order. Turns
    // sorting on again. Whether anything moved (always true when regrouped by layer).
    bool Sort();

    VTControl* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? static_cast<VTControl*>((*this)[static_cast<size_t>(i)])
                                       : nullptr;
    }
    // The first control with that id, or null.
    VTControl* GetControlByID(int id) const;
    // With an owner: every shown control queues its redraw and the window is invalidated.
    void InvalidateAll();
    // With an owner: every shown control invalidates itself; the argument is not used.
    void InvalidateVisible(bool erase);
    // fn(binding, argument) for every binding of every control, in order; nulls skipped.
    void ForEachCommon(void (*fn)(VTCommon* binding, void* argument), void* argument);
    // Every other shown control overlapping `control` redraws its backing on its next paint.
    void SetDrawBitmapForIntersectingControls(VTControl* control);

    // For the template, which owns the controls: deletes them all and empties the array.
    void DeleteAll();
    // Takes out and deletes the controls that match; how many went.
    int DeleteWhere(const std::function<bool(const VTControl*)>& matches);

    void SetOwner(TVTEdit* owner) { m_owner = owner; }
    // The owner set, else the editor window of the document the template belongs to.
    TVTEdit* GetOwner() const;
    // The template whose layer order and layer lists the sort follows (set by the template).
    void SetTemplate(VTTemplate* templ) { m_pTemplate = templ; }

    BYTE m_sortOnAdd = 1;
    TVTEdit* m_owner;

private:
    // 0 no layer grouping, 1 layers upwards, 2 downwards.
    int LayerOrder() const;
    void AfterSort();

    VTTemplate* m_pTemplate = nullptr;
    // The size and layer order of the last sort, while the array is known to be in order.
    int m_orderedSize = -1;
    int m_orderedLayers = 0;
};
