/*
 * Connects the controls to the editor around them without the controls having to know its classes.
 * Each function takes the callback it is given, looks up the edit document, set document or window
 * behind it, and forwards the message or reads a flag there. InstallEditorServices hands the table
 * of these functions to SetControlDocument.
 */
#include "editor/EditorServices.h"

#include "controls/ControlDocument.h"
#include "core/VTBasics.h"
#include "editor/EdDocuments.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"

namespace {

LRESULT EditDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DocSendMessage(callback.GetEditDoc(), message, wParam, lParam);
}

LRESULT SetDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DocSendMessage(callback.GetGrpDoc(), message, wParam, lParam);
}

bool Mixing(VTCallback& callback)
{
    TVTEdit* window = callback.GetWnd();
    return window && window->m_pDoc && window->m_pDoc->m_mixing;
}

// Plug-in notices are plain records for the wrapper; the standalone program has no wrapper.
LRESULT OwnerMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    VTBasics* basics = callback.GetVTBasics();
    TVTEdit* window = callback.GetWnd();
    // Answers 0 without sending when the environment is 0 or below, or when there is no owner
    // window.
    if (!basics || basics->MainEnvironment(-1) <= 0 || !window || !window->m_pOwnerWnd)
        return 0;
    return window->m_pOwnerWnd->SendMessage(message, wParam, lParam);
}

const VTControlDocument kEditorDocument = {EditDocMessage, Mixing, nullptr, OwnerMessage,
                                           SetDocMessage, nullptr};

}  // namespace

// The table has static storage, so the pointer stays valid while the program runs.
void InstallEditorServices() { SetControlDocument(&kEditorDocument); }
