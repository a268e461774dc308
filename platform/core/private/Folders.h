// The install's folders as the layer finds them, for the special folders and the start-up code.
#pragma once

#include <string>

// The resource folder (nibs, PNG resources, the modules shipped with the program):
// <folder of the running executable>/../share/tonevault, so "/usr/share/tonevault" for
// /usr/bin/Tonevault and build/share/tonevault for a program in build/bin. Empty when the
// executable's path cannot be read. Computed at each call; it is not created.
std::string HsResourceFolder();

// The folder of the running executable, without a trailing slash; empty when unknown.
std::string HsExecutableFolder();
