// The import of another librarian's library files (IFF "FORM"/"BLSS" with one "LENT" chunk an
// entry, either byte order): each entry's device is looked up in the device map, its data
// converted into a new data file of the matching installed instrument module, which is named
// and handed to a collection.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "hostshim/Types.h"

class CWnd;
struct DataFile;
struct Synth;

// A row of the device map.
struct _SDData {
    DWORD instrumentId;  // 0: no module supports this data
    BYTE device[3];      // device[0] FF: the device is named in the entry's data
    const char* maker;
    const char* model;
    const char* dataType;
};
const _SDData* SDDeviceMap(size_t* count);

// What the import needs of the program, replaceable for tests.
struct SDImportHooks {
    // A new data file of the installed module with that instrument id, or null.
    std::function<DataFile*(int id)> newDataFile;
    // The installed data format of that id, or null.
    std::function<Synth*(int id)> infoWithId;
    // Takes the made data file: false ends the import (the file is then the import's to
    // free). kept: the collection holds this very data file, so later entries may be merged
    // into it; otherwise the hook has freed it.
    std::function<bool(DataFile* file, bool& kept)> store;
    // The question about a missing module: IDYES to go on.
    std::function<int(const std::string& text)> ask;
};

// The studio's modules, a new collection window owned by owner and the user's answers.
SDImportHooks SDImportProgramHooks(CWnd* owner);

class SDImportLibrary {
public:
    enum Result { kDone = 0, kUnreadable = 1, kNotForm = 2, kNotLibrary = 3 };
    enum Answer { kStop = 3, kNext = 4 };

    explicit SDImportLibrary(SDImportHooks hooks);
    ~SDImportLibrary();
    int Import(const char* path);
    int ImportBytes(const BYTE* data, size_t size);
    // The entries stored so far.
    int Stored() const { return m_stored; }

    int ProcessLENTBlock(const BYTE* data, size_t size);
    // The new data file, or null; row gets the matched row, merged whether the entry went into
    // an earlier data file.
    DataFile* ProcessSDMidiData(const BYTE* device, const BYTE* data, size_t length,
                                const _SDData** row, bool& merged);

private:
    DataFile* Collecting(int type);

    SDImportHooks m_hooks;
    // The bank data file that collects the entries of an instrument type, and its fill count.
    std::map<int, std::pair<DataFile*, int>> m_collecting;
    int m_stored = 0;
};

// 16-bit value i of a byte array, high byte first or low byte first; the 14-bit value i of
// two 7-bit bytes, low first.
unsigned GetSD2ByteHL(const BYTE* data, size_t i);
unsigned GetSD2ByteLH(const BYTE* data, size_t i);
unsigned GetSD7BitLH(const BYTE* data, size_t i);
// A field size as a variable-length number, advancing the data and counting down remaining;
// false when it runs past the end or beyond 28 bits.
bool SDGetBlockSize(const BYTE*& data, size_t& remaining, size_t& size);

// The studio window's command: imports the file into a new collection window.
int SDImportIntoCollection(CWnd* owner, const char* path);
