// Picture names of template records come from downloaded modules: only names that stay inside
// the template or resource folder are loaded.
#pragma once

// True for a relative name with no ".." part (either slash separates parts); false for an
// empty, absolute or drive name.
bool IsContainedPictureName(const char* name);
