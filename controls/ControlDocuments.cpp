// Document access of the controls.
#include "controls/ControlDocuments.h"
#include "editor/EdDocuments.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"

LRESULT EditDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The document is asked of the callback at each call, not kept, so a change of document takes
    // effect at once.
    return DocSendMessage(callback.GetEditDoc(), message, wParam, lParam);
}

LRESULT SetDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DocSendMessage(callback.GetGrpDoc(), message, wParam, lParam);
}

LRESULT OwnerMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    TVTEdit* edit = callback.GetWnd();
    // Both the editor window and its owner may be null. SendMessage returns only after the owner
    // has handled the message.
    return edit && edit->m_pOwnerWnd ? edit->m_pOwnerWnd->SendMessage(message, wParam, lParam)
                                     : 0;
}

VTEditDoc* EditDocument(VTCallback& callback)
{
    TVTEdit* edit = callback.GetWnd();
    return edit ? edit->m_pDoc : nullptr;
}
