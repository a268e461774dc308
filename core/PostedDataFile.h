// The release for a data file posted to a window that takes it over.
#pragma once

#include "hostshim/Types.h"

// For PostOwnedMessage, when lParam is a data file its handler takes over: frees the file of
// a message that never reached its window.
void ReleasePostedDataFile(WPARAM wParam, LPARAM lParam);
