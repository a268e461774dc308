// A control's picture held by name: loaded through the editor's cache only when the name stays
// inside the template or resource folder, and given back to the cache when replaced.
#pragma once

class KLFileBitmap;
class VTCallback;

// Gives the held picture back (when any) and clears the slot.
void ReleasePicture(VTCallback& callback, KLFileBitmap*& slot);
// Loads the named picture into an empty slot when wanted and the name is contained; a slot
// already holding a picture is kept.
void LoadPicture(VTCallback& callback, KLFileBitmap*& slot, const char* name, bool wanted = true);
// Releases, then loads again.
void ReloadPicture(VTCallback& callback, KLFileBitmap*& slot, const char* name, bool wanted = true);
