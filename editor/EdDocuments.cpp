/*
 * Passes a message on to a document's own dispatcher, tolerating null.
 */
#include "editor/EdDocuments.h"

#include "core/VTDoc.h"

LRESULT DocSendMessage(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam)
{
    return doc ? doc->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}
