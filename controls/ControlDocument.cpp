// The installed document services of the controls.
#include <atomic>

#include "controls/ControlDocument.h"

namespace {

// Only the pointer is kept, so the installed table must outlive its use here. It is atomic because
// it may be replaced while another thread reads it.
std::atomic<const VTControlDocument*> g_document{nullptr};  // installed by the editor document

}  // namespace

void SetControlDocument(const VTControlDocument* document) { g_document = document; }

LRESULT ControlDocumentMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    // One load into a local makes the tests and the call use the same table, even if
    // SetControlDocument changes it in between. The functions below do likewise.
    const VTControlDocument* document = g_document;
    return document && document->sendMessage
               ? document->sendMessage(callback, message, wParam, lParam)
               : 0;
}

bool ControlDocumentBusy(VTCallback& callback)
{
    const VTControlDocument* document = g_document;
    // Without a table or a busy service the answer is false.
    return document && document->busy && document->busy(callback);
}

void ControlDocumentAutomation(VTCallback& callback, int command, int value)
{
    const VTControlDocument* document = g_document;
    // A command without a service to take it is dropped, and the caller is not told.
    if (document && document->addAutomationCmd)
        document->addAutomationCmd(callback, command, value);
}

LRESULT ControlOwnerMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    const VTControlDocument* document = g_document;
    return document && document->ownerMessage
               ? document->ownerMessage(callback, message, wParam, lParam)
               : 0;
}

bool ControlEditorIniFile(VTCallback& callback, char* path, int size)
{
    const VTControlDocument* document = g_document;
    // When no service is installed, path is left unwritten, so callers must check the result
    // before using it.
    return document && document->editorIniFile && document->editorIniFile(callback, path, size);
}

LRESULT ControlSetMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam)
{
    const VTControlDocument* document = g_document;
    return document && document->setMessage
               ? document->setMessage(callback, message, wParam, lParam)
               : 0;
}
