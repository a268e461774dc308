// How the editor reaches documents by message: the current document, the set and the editor
// document are known to it only as VTDoc pointers. The document code installs the dispatcher
// at start-up; until then no document answers.
#pragma once

#include "hostshim/Types.h"

class VTDoc;

using VTDocSendFn = LRESULT (*)(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam);

// Null installs none.
void SetDocSender(VTDocSendFn send);
// The document's answer; 0 for a null document or without a dispatcher.
LRESULT DocSendMessage(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam);
