// Where resource files ("DLG_<n>.ui", "MENU_<n>.ui") are looked up: an extra folder that tests
// may name first, then the install's resource folder.
#pragma once

#include <string>

// The path of the resource file with that name, or empty when no folder holds it.
std::string HsFindResourceFile(const std::string& name);
// Tests point the lookup at a folder of their own, searched before the resource folder;
// an empty path stops it. With only set, that folder alone is searched. The variable
// TONEVAULT_RESOURCES, read once, does the same as a folder without only.
void HsSetResourceFolderForTests(const std::string& folder, bool only = false);
