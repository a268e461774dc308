// How the editor reaches documents by message: the current document, the set and the editor
// document are known to it only as VTDoc pointers.
#pragma once

#include "hostshim/Types.h"

class VTDoc;

// The document's answer through its dispatcher; 0 for a null document.
LRESULT DocSendMessage(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam);
