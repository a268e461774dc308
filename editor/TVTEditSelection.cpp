// The editor window's selection tests and the substitution of control values into texts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "controls/VTControl.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"

// Stops at the first selected control; no document counts as no selection.
bool TVTEdit::IsGadgetSelected()
{
    if (!m_pDoc)
        return false;
    const VTControlArray& controls = m_pDoc->m_controls;
    for (int i = 0; i < controls.GetSize(); ++i)
        if (VTControl* control = controls.GetAt(i); control && control->GetSelected())
            return true;
    return false;
}

// The list is emptied even without a document, so no old entries survive. It gets the document's
// own control pointers, in array order.
void TVTEdit::BuildSelectedControlList(CPtrArray& list)
{
    list.RemoveAll();
    if (!m_pDoc)
        return;
    const VTControlArray& controls = m_pDoc->m_controls;
    for (int i = 0; i < controls.GetSize(); ++i)
        if (VTControl* control = controls.GetAt(i); control && control->GetSelected())
            list.Add(control);
}

// With deselect false this only repaints the controls and the selection stays.
void TVTEdit::EdHiAllX(bool deselect)
{
    if (!m_pDoc)
        return;
    VTControlArray& controls = m_pDoc->m_controls;
    if (!deselect) {
        controls.InvalidateAll();
        return;
    }
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        if (control && control->GetSelected()) {
            control->SetSelected(0);
            control->Invalidate(false);
        }
    }
    // The current gadget is cleared even when no control was selected.
    if (VTCallback* callback = m_pDoc->Callback())
        callback->SetCurrentGadget(nullptr);
}

// Replaces "[[Ctl#n]]" by the string of control n: "Cut [[Ctl#5]] Hz" becomes "Cut 64 Hz" when
// control 5 shows 64. The caller's buffer must hold 256 bytes, because the result may be longer
// than the text.
void TVTEdit::SubPopupVariables(char* text)
{
    if (!text || !m_pDoc)
        return;
    constexpr size_t kWork = 1024;
    constexpr size_t kResult = 255;
    char work[kWork];
    size_t used = 0;
    // Every append is cut at the work buffer's end: many long value texts would overrun it.
    auto append = [&](const char* from, size_t count) {
        // One byte of the work buffer is always left over.
        count = std::min(count, kWork - 1 - used);
        std::memcpy(work + used, from, count);
        used += count;
    };
    bool inserted = false;
    const char* at = text;
    while (*at) {
        if (at[0] != '[' || at[1] != '[' || at[2] == 0) {
            append(at++, 1);
            continue;
        }
        const char* inner = at + 2;
        if (strncasecmp(inner, "Ctl#", 4) == 0) {
            const int id = static_cast<int>(std::strtol(inner + 4, nullptr, 10));
            if (VTControl* control = m_pDoc->GetControlByID(id)) {
                char value[kResult + 1] = {};
                control->GetString(value, sizeof value);
                append(value, strnlen(value, kResult));
                inserted = true;
            }
        }
        // An unknown tag or control is dropped with its brackets, and a missing "]]" drops the
        // rest of the text.
        const char* close = std::strstr(inner, "]]");
        at = close ? close + 2 : inner + std::strlen(inner);
    }
    // Without a substitution the text stays untouched, unknown tags included.
    if (!inserted)
        return;
    used = std::min(used, kResult);
    std::memcpy(text, work, used);
    text[used] = 0;
}
