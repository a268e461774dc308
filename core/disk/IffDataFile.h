// The program's IFF data files: a DataFile as a FORM of chunks or a link form, single files,
// libraries of members sharing one header, and the search for a linked file that moved.
#pragma once

#include "hostshim/Types.h"

class VTBasics;
class VTDataList;
struct DiskReadLoss;
struct DataFile;
struct Synth;

// Sizes of texts and chunks as the files store them: text length + 2 with bit 0 cleared (the
// text, its zero and a pad byte when needed); n rounded up to even.
DWORD IFFSize(const char* text);
DWORD IFFSize(DWORD n);
inline DWORD VTMod(DWORD n) { return n >= 0xFFFFFFFEu ? 0xFFFFFFFEu : (n + 1) & ~DWORD{1}; }
// True when one of the block's whole 8-byte words is nonzero (a shorter tail is not looked at).
bool isBlockActive(const void* block, DWORD length);

// Reads a chunk's big-endian length and its bytes (and the pad byte of an odd length) into a new
// zero-filled block of at least `minimum` bytes, rounded up to even. Returns the chunk length,
// -2 when reading fails or the chunk is longer than the rest of the file, -6 when memory is
// exhausted. *block and *length get the block and its size (release with FreeMem).
int ReadIff(HANDLE file, BYTE** block, DWORD* length, DWORD minimum);
// Writes one chunk: the id, the length rounded up to even, the bytes and a zero pad byte when the
// length is odd. 0, or 6 when a write fails.
int WriteFormSection(HANDLE file, const char* id, const void* bytes, DWORD length);

// Writes the data file as one form at the file's position: a member form ("BANK") when asMember
// is set, else a single data file whose form type follows the "SaveAsV5" key of section
// "Tonevault" of the main INI (basics may be null: then "SYN9"). A link is written as a link
// form. The record is left as it was, but for its instrument id copy. 0, or 7 on a write failure.
int DiskWriteForm(VTBasics* basics, HANDLE file, DataFile* data, bool asMember);
// A zeroed data-file record for a form about to be read from the file, taken with the file's
// parts when they share one allocation; freed as any other (FreeDataFile). Null when memory is
// exhausted.
DataFile* AllocDataFileFor(HANDLE file);
// Reads one form into the data file. `id` is the form id already read, or 0 to read it. mode 0
// reads a file or a collection member, 1 a library's shared form, 2 a library member; members and
// modes 1 and 2 are completed with their extension and missing parts. A nonempty filter that the
// tag text does not hold ends the read with 100. 0 or a disk error code; on an error the parts
// read are freed (the link fields stay). basics may be null: then nothing is completed but the
// extension.
int DiskReadForm(VTBasics* basics, HANDLE file, DataFile* data, bool asMember, const char* filter,
                 int mode, DWORD id);

// The services object's operations; each reports its own errors and is true on success.
// Writes the data file to directory/name (the FILE part takes the name).
bool DiskWrite(VTBasics* basics, short asMember, const char* directory, const char* name,
               DataFile* data, short typeIndex);
// Reads directory/name into the data file (mode 0) and puts the name into its FILE part. Note the
// order: name, then directory.
bool DiskRead(VTBasics* basics, short asMember, const char* name, const char* directory,
              const char* filter, DataFile* data);
// Writes a library: the shared data file as its "PROP" form, then each member. Afterwards every
// member flagged as changed that links to a file is written back to that file, but only to a
// file that a link was loaded from in this process and that still exists. `unused` has no effect.
bool DiskLibraryWrite(VTBasics* basics, short unused, const char* directory, const char* name,
                      VTDataList* members, DataFile* shared);
// Reads a library into a new list of members (each owning its data file; free each with
// FreeDataFile, then the entries with FreeDataList) and the shared data file. Links are loaded
// from their files; a member whose file cannot be found or read is left out (and counted in
// loss when given).
bool DiskLibraryRead(VTBasics* basics, short unused, const char* directory, const char* name,
                     VTDataList** members, DataFile* shared, DiskReadLoss* loss = nullptr);

// Looks for the file a link names: where it says, then in the data folder under the
// instrument folder of synth (may be null), under the link folder's last component, and under its
// last two components. A file found elsewhere than where the link says becomes the link's folder
// and name. False, with lines for the MIDI monitor, when there is none. Names taken from the link
// are used in the data folder only when they are plain names (no separator, no "..").
bool VerifyOrUpdateXFile(VTBasics* basics, const Synth* synth, DataFile* link);

// The repairs that follow a read of a data file with a header: the instrument's updater library
// (in the single-instrument program type) and the corrections of renumbered instrument ids. Runs
// before the studio's update of the header.
void UpdateDataFileOnLoad(VTBasics* basics, DataFile* data);
