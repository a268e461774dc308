#include "editor/VTControlArray.h"

#include <algorithm>

#include "controls/VTControl.h"

VTControlArray::~VTControlArray() { RemoveAll(); }

void VTControlArray::Add(VTControl* control)
{
    if (!control)
        return;
    m_controls.push_back(control);
    if (m_sort)
        Sort();
}

void VTControlArray::InsertAt(int index, VTControl* control)
{
    if (!control)
        return;
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_controls.size());
    m_controls.insert(m_controls.begin() + static_cast<std::ptrdiff_t>(at), control);
}

void VTControlArray::Sort()
{
    std::stable_sort(m_controls.begin(), m_controls.end(), [](VTControl* a, VTControl* b) {
        CRect ra, rb;
        a->GetRect(ra);
        b->GetRect(rb);
        if (ra.left != rb.left)
            return ra.left > rb.left;
        return ra.top < rb.top;
    });
}

VTControl* VTControlArray::GetControlByID(int id) const
{
    for (VTControl* control : m_controls) {
        if (control->m_id == id)
            return control;
    }
    return nullptr;
}

void VTControlArray::InvalidateAll()
{
    for (VTControl* control : m_controls)
        control->Invalidate(false);
}

void VTControlArray::InvalidateVisible(bool erase)
{
    for (VTControl* control : m_controls) {
        if (!control->GetHide())
            control->Invalidate(erase);
    }
}

void VTControlArray::RemoveAll()
{
    std::vector<VTControl*> controls;
    controls.swap(m_controls);
    for (VTControl* control : controls)
        delete control;
}

int VTControlArray::RemoveWhere(const std::function<bool(const VTControl*)>& matches)
{
    std::vector<VTControl*> removed;
    std::vector<VTControl*> kept;
    for (VTControl* control : m_controls)
        (matches(control) ? removed : kept).push_back(control);
    m_controls.swap(kept);
    for (VTControl* control : removed)
        delete control;
    return static_cast<int>(removed.size());
}
