#include "editor/VTControlArray.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Threads.h"
#include "templates/VTTemplate.h"

namespace {

// The editor document's automation command that redraws every shown control.
constexpr int kAutomationRedrawVisible = 11;

// The place of a control in drawing order: foreground first, then layer group, then x
// descending, then y ascending. Packed into one number (1 + 17 + 16 + 16 bits, each part made
// non-negative) so that sorting a large template compares single words.
constexpr int kSortKeyBits = 50;
uint64_t SortKey(const VTControl* control, int layerOrder)
{
    const int layer = layerOrder == 1 ? control->m_layer : layerOrder == 2 ? -control->m_layer : 0;
    const bool foreground = control->m_style == 2 || control->m_style == 3;
    return uint64_t{foreground ? 0u : 1u} << 49 | uint64_t(layer + 0xFFFF) << 32 |
           uint64_t(0x7FFF - control->m_left) << 16 | uint64_t(control->m_top + 0x8000);
}

// The controls in drawing order, written over the array's own. Each key is read once, with the
// control's place in the placeBits below it: equal keys keep their order, and a plain sort of
// single numbers does the work. Whether anything moved.
template <typename Entry>
bool PutInDrawingOrder(CPtrArray& controls, int layerOrder, int placeBits)
{
    // Left uninitialised: every entry is written before it is read.
    const size_t count = controls.size();
    const std::unique_ptr<Entry[]> keyed(new Entry[count]);
    for (size_t place = 0; place < count; ++place)
        keyed[place] = static_cast<Entry>(SortKey(static_cast<VTControl*>(controls[place]), layerOrder))
                           << placeBits |
                       place;
    std::sort(keyed.get(), keyed.get() + count);
    const std::unique_ptr<void*[]> before(new void*[count]);
    std::copy(controls.begin(), controls.end(), before.get());
    const Entry placeMask = (Entry{1} << placeBits) - 1;
    bool moved = false;
    for (size_t n = 0; n < count; ++n) {
        void* control = before[static_cast<size_t>(keyed[n] & placeMask)];
        moved |= controls[n] != control;
        controls[n] = control;
    }
    return moved;
}

}  // namespace

TVTEdit* VTControlArray::GetOwner() const
{
    if (m_owner)
        return m_owner;
    if (m_pTemplate && m_pTemplate->m_pWindow)
        return m_pTemplate->m_pWindow;
    // An editor document is its own template; its window comes and goes after construction.
    auto* document = dynamic_cast<VTDoc*>(m_pTemplate);
    return document ? dynamic_cast<TVTEdit*>(document->GetDocWnd()) : nullptr;
}

int VTControlArray::LayerOrder() const
{
    if (!m_pTemplate || !GetOwner())
        return 0;
    const int order = m_pTemplate->m_wndo.m_layerOrder;
    return order == 1 || order == 2 ? order : 0;
}

int VTControlArray::Add(VTControl* control)
{
    if (!control)
        return -1;
    const int index = GetSize();
    // The layer order asks for the window: only an array kept in order needs it.
    const int layers = m_sortOnAdd ? LayerOrder() : 0;
    if (m_sortOnAdd && m_orderedSize == index && m_orderedLayers == layers) {
        const auto key = SortKey(control, layers);
        const auto at = std::upper_bound(begin(), end(), key, [&](const auto& k, void* other) {
            return k < SortKey(static_cast<VTControl*>(other), layers);
        });
        CPtrArray::InsertAt(static_cast<int>(at - begin()), control);
        m_orderedSize = GetSize();
        AfterSort();
        return index;
    }
    CPtrArray::Add(control);
    if (m_sortOnAdd)
        Sort();
    else
        m_orderedSize = -1;
    return index;
}

void VTControlArray::InsertAt(int index, VTControl* control)
{
    if (!control)
        return;
    CPtrArray::InsertAt(std::clamp(index, 0, GetSize()), control);
    m_orderedSize = -1;
}

bool VTControlArray::Sort()
{
    const int layers = LayerOrder();
    bool moved = false;
    const size_t count = size();
    if (count >= 2) {
        // A key and a place share one 64-bit word while the places fit beside the key.
        int placeBits = 1;
        while ((size_t{1} << placeBits) < count)
            ++placeBits;
        moved = placeBits <= 64 - kSortKeyBits ? PutInDrawingOrder<uint64_t>(*this, layers, placeBits)
                                               : PutInDrawingOrder<unsigned __int128>(*this, layers, 64);
        moved = moved || layers != 0;
    }
    m_orderedSize = GetSize();
    m_orderedLayers = layers;
    AfterSort();
    m_sortOnAdd = 1;
    return moved;
}

void VTControlArray::AfterSort()
{
    if (m_pTemplate && GetOwner())
        m_pTemplate->BuildLayerLists();
}

VTControl* VTControlArray::GetControlByID(int id) const
{
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* control = GetAt(i);
        if (control && control->m_id == id)
            return control;
    }
    return nullptr;
}

void VTControlArray::InvalidateAll()
{
    TVTEdit* owner = GetOwner();
    if (!owner)
        return;
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* control = GetAt(i);
        if (control && !control->GetHide())
            control->InvalidateQueue(nullptr, false);
    }
    owner->Invalidate(TRUE);
    // The values shown may all have changed (an undo, a patch received).
    owner->RefreshValueTip();
}

void VTControlArray::InvalidateVisible(bool)
{
    TVTEdit* owner = GetOwner();
    if (!owner)
        return;
    // Host automation of a plug-in asks from its own thread: the editor document redraws on
    // the editor's thread.
    if (!IsMainThread() && owner->m_pBasics && owner->m_pBasics->MainEnvironment(-1) > 0) {
        if (owner->m_pDoc)
            owner->m_pDoc->AddAutomationCmd(kAutomationRedrawVisible, 0);
        return;
    }
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* control = GetAt(i);
        if (control && !control->GetHide())
            control->Invalidate(false);
    }
}

void VTControlArray::ForEachCommon(void (*fn)(VTCommon*, void*), void* argument)
{
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* control = GetAt(i);
        if (!control)
            continue;
        for (int k = 0; k < control->GetNumCommon(); ++k)
            if (VTCommon* binding = control->GetCommon(k))
                fn(binding, argument);
    }
}

void VTControlArray::SetDrawBitmapForIntersectingControls(VTControl* control)
{
    if (!control)
        return;
    CRect rect;
    control->GetRect(rect);
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* other = GetAt(i);
        if (!other || other == control || other->GetHide())
            continue;
        CRect otherRect, overlap;
        other->GetRect(otherRect);
        if (overlap.IntersectRect(&rect, &otherRect))
            other->m_imageDirty = 1;
    }
}

void VTControlArray::DeleteAll()
{
    std::vector<void*> controls(begin(), end());
    RemoveAll();
    m_orderedSize = -1;
    for (void* control : controls)
        delete static_cast<VTControl*>(control);
}

int VTControlArray::DeleteWhere(const std::function<bool(const VTControl*)>& matches)
{
    std::vector<VTControl*> removed;
    std::vector<void*> kept;
    for (int i = 0; i < GetSize(); ++i) {
        VTControl* control = GetAt(i);
        if (control && matches(control))
            removed.push_back(control);
        else
            kept.push_back(control);
    }
    assign(kept.begin(), kept.end());
    // Taking controls out keeps the others in order.
    if (m_orderedSize >= 0)
        m_orderedSize = GetSize();
    for (VTControl* control : removed)
        delete control;
    return static_cast<int>(removed.size());
}
