#include "editor/TVTEdit.h"

#include <cctype>

TVTEdit::TVTEdit(EdExtras* extras, VTEditDoc* doc, CWnd* owner)
    : m_pExtras(extras), m_pDoc(doc), m_pOwnerWnd(owner)
{
}

int CutLabelAtCaretDigit(char* label, int length)
{
    if (!label)
        return 0;
    int i = 0;
    for (; i < length && label[i]; ++i) {
        if (label[i] == '^' && i + 1 < length &&
            std::isdigit(static_cast<unsigned char>(label[i + 1]))) {
            label[i] = '\0';
            return i;
        }
    }
    return i;
}

void TVTEdit::ShowValueTip(VTControl* control) { m_valueTipControl = control; }

void TVTEdit::HideValueTip() { m_valueTipControl = nullptr; }
