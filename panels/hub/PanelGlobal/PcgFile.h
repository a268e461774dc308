// The device's PCG file (its whole user memory): reading one into the set's banks and writing
// the set's banks as one. Numbers in the file are big-endian. The reader checks the whole file
// before it writes a byte: a refused file changes no bank.
#pragma once

#include <cstddef>
#include <vector>

struct DataFile;

namespace nautilus::pcg {

// What reading and writing reach in the set.
class Banks {
public:
    virtual ~Banks() = default;
    // The set's bank of a driver; null when the set has none.
    virtual DataFile* File(int driver) = 0;
    // The global editor's own data file.
    virtual DataFile* Global() = 0;
    // A bank whose format the device must convert first (told to the user).
    virtual void Notice(const char* text) = 0;
    virtual void Monitor(const char* text) = 0;
    // Patch `patch` of bank `driver` was written.
    virtual void PatchRead(int driver, int patch) = 0;
};

// 0, or the error number 1 to 6 (ErrorText).
int Read(const unsigned char* bytes, size_t size, Banks& banks);
const char* ErrorText(int error);

// The set's banks as a file; every bank written reads back into the same bank.
std::vector<unsigned char> Write(Banks& banks);

// The driver of a bank chunk's index, by the reader's type (0 program, 1 combination, 2 drum
// kit, 3 wave sequence, 5 set list, 6 arpeggio).
int DriverOf(int type, unsigned index);

// The old drum kit (format 2) and wave sequence (format 0) layouts grown to the current one.
std::vector<unsigned char> UpdateDrums(const unsigned char* kit, size_t size);
std::vector<unsigned char> UpdateWavesequence(const unsigned char* sequence, size_t size);

}  // namespace nautilus::pcg
