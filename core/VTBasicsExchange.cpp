// The services object's exports of patch-name lists and MIDI files: the writers are the
// collection layer's, reached through the collection services it installs.
#include "core/LayerServices.h"
#include "core/VTBasics.h"

int VTBasics::DiskMidi(char* path, char* name, DataFile* file, short mode, char* extra,
                       VTDataList* list)
{
    return CollectionServices().DiskMidi(*this, path, name, file, mode, extra, list);
}

// Only the data file and the list say what was sent; the files refreshed are the preferences'.
int VTBasics::DiskMidiAuto(char*, char*, DataFile* file, short, char*, VTDataList* list)
{
    return CollectionServices().DiskMidiAuto(*this, file, list);
}

int VTBasics::DiskMidiCubaseInstrument(char* path, char* name, DataFile* file, char*,
                                       VTDataList* list)
{
    return CollectionServices().DiskMidiCubaseInstrument(*this, path, name, file, list);
}

int VTBasics::DiskMidiXMLInstrument(char* path, char* name, DataFile* file, char*,
                                    VTDataList* list)
{
    return CollectionServices().DiskMidiXMLInstrument(*this, path, name, file, list);
}
