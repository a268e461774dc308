// VTControlArray: the controls of one editor in their order. It owns them and deletes them
// when it is emptied or destroyed.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class VTControl;

class VTControlArray {
public:
    VTControlArray() = default;
    ~VTControlArray();
    VTControlArray(const VTControlArray&) = delete;
    VTControlArray& operator=(const VTControlArray&) = delete;

    void SetSort(bool sort) { m_sort = sort; }
    void Add(VTControl* control);
    // Puts a control at a place (the end when past it), without re-sorting.
    void InsertAt(int index, VTControl* control);
    // By descending left edge, then ascending top edge (stable).
    void Sort();
    int GetSize() const { return static_cast<int>(m_controls.size()); }
    VTControl* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_controls[static_cast<size_t>(i)] : nullptr;
    }
    // The first control with that id, or null.
    VTControl* GetControlByID(int id) const;
    // Marks every control for redraw.
    void InvalidateAll();
    // Marks every shown control for redraw.
    void InvalidateVisible(bool erase);
    // Deletes every control.
    void RemoveAll();
    // Takes out and deletes the controls that match; how many went.
    int RemoveWhere(const std::function<bool(const VTControl*)>& matches);

private:
    std::vector<VTControl*> m_controls;
    bool m_sort = false;
};
