// The services object's disk operations: data files, libraries, collections and editor
// definitions, forwarded to the disk layer.
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/KldReader.h"
#include "core/disk/VTDataList.h"

int VTBasics::DiskLibraryRead(short mode, char* path, char* name, VTDataList** list,
                              DataFile* file)
{
    return ::DiskLibraryRead(this, mode, path, name, list, file) ? 1 : 0;
}

int VTBasics::DiskDataBaseRead(short mode, char* path, char* name, VTDataList** list)
{
    return ::DiskDataBaseRead(this, mode, path, name, list) ? 1 : 0;
}

// The first text is the file name, the second its folder; the last argument has no effect.
int VTBasics::DiskRead(short mode, char* name, char* directory, char* filter, DataFile* file,
                       short)
{
    return ::DiskRead(this, mode, name, directory, filter, file) ? 1 : 0;
}

int VTBasics::DiskLibraryWrite(short mode, char* path, char* name, VTDataList* list,
                               DataFile* file)
{
    return ::DiskLibraryWrite(this, mode, path, name, list, file) ? 1 : 0;
}

int VTBasics::DiskDataBaseWrite(short mode, char* path, char* name, VTDataList* list, bool isSet)
{
    return ::DiskDataBaseWrite(this, mode, path, name, list, isSet) ? 1 : 0;
}

int VTBasics::DiskWrite(short mode, char* path, char* name, DataFile* file, short type)
{
    return ::DiskWrite(this, mode, path, name, file, type) ? 1 : 0;
}

int VTBasics::DiskDriverRead(int mode, char* path, char* name, EdExtras* extras, short a,
                             short b, short c, short d)
{
    return ::DiskDriverRead(mode, path, name, extras, a, b, c, d) ? 1 : 0;
}
