// What the sets install in the core at start-up: the answer to message 33102 for the
// collection files.
#pragma once

// Installs once; later calls change nothing.
void InstallSetServices();
