// Collection and set files: one IFF LIST of member "BANK" forms, with nested LISTs for the sets
// a collection holds.
#pragma once

#include "hostshim/Types.h"

class VTBasics;
class VTDataList;

// What a read left out of the file: links that could not be loaded, and sets nested in a
// collection. Who rewrites a file it read must not write back less than the file held.
struct DiskReadLoss {
    int links = 0;
    int nested = 0;
    bool Whole() const { return links == 0 && nested == 0; }
};

// Told of each data-file entry of the file's own list (not of nested sets, nor of links) as soon
// as it is read and completed, while its bytes are still in the cache: a reader that keeps a
// record of its own for each entry makes it here rather than in a second pass over the memory.
// An entry told is still the reader's; the read may yet fail and free it.
class DiskReadWatch {
public:
    virtual ~DiskReadWatch() = default;
    virtual void EntryRead(VTDataList* entry) = 0;
};

// Writes the list to directory/name as a set file (isSet) or a collection file, holding the
// services object's lock for the whole file; `asMember` is passed to the form writer. Afterwards
// changed link entries are written back to the files their links were loaded from (never to
// another path). Reports its own errors; true on success.
bool DiskDataBaseWrite(VTBasics* basics, short asMember, const char* directory, const char* name,
                       VTDataList* list, bool isSet);
// The same at the services object's open file, without the lock and the report: 0 or 7. The
// last argument has no effect.
int DiskDataBaseWriteToOpenFile(VTBasics* basics, short asMember, VTDataList* list,
                                bool unused = false);
// Reads directory/name (directory may be null: the current folder) into a new list; every
// member must be a "BANK" form. Links are loaded from their files, and those that cannot be
// are left out with a warning. Each entry owns its data file: free them with FreeDataFile, then
// the entries with FreeDataList. `value` has no effect. True on success. With loss given,
// nested sets are passed over and, like the links left out, counted there, and no warning is
// shown. A watch given is told of each entry read.
bool DiskDataBaseRead(VTBasics* basics, short value, const char* directory, const char* name,
                      VTDataList** list, DiskReadLoss* loss = nullptr, DiskReadWatch* watch = nullptr);
// The same from the services object's open file: 0 or an error code, with an empty list on an
// error. `id` is the list id already read, or 0 to read it.
int DiskDataBaseReadFromOpenFile(VTBasics* basics, short value, VTDataList** list, DWORD id);
// Deletes every entry from the last to the first; their data files are not freed.
void FreeDataList(VTDataList* list);
