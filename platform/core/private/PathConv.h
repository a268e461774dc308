// Path helpers shared by the file calls and the INI engine: the program's paths made into POSIX
// paths, and the case-insensitive match that stands in for the case-blind file systems the
// program was written for.
#pragma once

#include <string>

// The path converted with Win2PosixPath. When bareNamesInCurrentFolder is set and the path is a
// bare name (no slash, colon or backslash), it is first put into the layer's current folder,
// when one is set, as CreateFile does.
std::string HsConvertPath(const char* path, bool isDirectory, bool bareNamesInCurrentFolder);

// The path itself when it exists. Otherwise each component that does not exist under its exact
// name is replaced by an entry of its folder whose name differs only in ASCII letter case (the
// first in byte order when several do); from the first component without such an entry on, the
// rest is kept as given. Opening the result opens the existing file; creating it creates the
// exact name given unless another-case twin already exists, which is then used instead.
std::string HsMatchCase(const std::string& path);

// The layer's current folder (already converted); empty when none is set.
std::string HsCurrentFolder();
