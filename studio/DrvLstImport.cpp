// The studio window's import of another librarian's library: the import itself belongs to the
// collection layer, reached through its installed services.
#include "core/LayerServices.h"
#include "hostshim/FileDialog.h"
#include "studio/TVTDrvLst.h"

void TVTDrvLst::SDImport()
{
    CFileDialog dialog(true, "lib", nullptr, 0, "Sound Diver 3 Library (*.lib)|*.lib|", this);
    dialog.m_ofn.lpstrTitle = "Import Sound Diver Library...";
    if (dialog.DoModal() != 1)
        return;
    // Unreadable or foreign files end the import without a word, as the command has it.
    SDImport(dialog.GetPathName().GetBuffer(0));
}

int TVTDrvLst::SDImport(const char* path)
{
    return CollectionServices().ImportSoundDiverLibrary(GetParent(), path);
}
