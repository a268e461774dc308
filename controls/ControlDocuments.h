// How controls, parameter blocks and the panel libraries' host object reach the editor
// document, the set document and the editor window's owner: through the editor's service
// object, its window and the document dispatcher.
#pragma once

#include "hostshim/Types.h"

class VTCallback;
class VTEditDoc;

// The editor document's answer to a message; 0 without a document.
LRESULT EditDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
// The set document's answer; 0 outside a set.
LRESULT SetDocMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
// The editor window's owner's answer (the plug-in wrapper's notices); 0 without a window.
LRESULT OwnerMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
// The editor document behind the editor window, or null.
VTEditDoc* EditDocument(VTCallback& callback);
