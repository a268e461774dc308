/*
 * Fills and empties a picture slot; ReloadPicture has to release first, because LoadPicture skips
 * a filled slot, and an unwanted or refused name then leaves the slot null.
 */
#include "controls/PictureSlots.h"

#include "controls/PictureNames.h"
#include "editor/VTCallback.h"

void ReleasePicture(VTCallback& callback, KLFileBitmap*& slot)
{
    if (slot)
        callback.FreeBitmap(slot);
    slot = nullptr;
}

void LoadPicture(VTCallback& callback, KLFileBitmap*& slot, const char* name, bool wanted)
{
    if (wanted && !slot && IsContainedPictureName(name))
        slot = callback.LoadBitmap(name);
}

void ReloadPicture(VTCallback& callback, KLFileBitmap*& slot, const char* name, bool wanted)
{
    ReleasePicture(callback, slot);
    LoadPicture(callback, slot, name, wanted);
}
