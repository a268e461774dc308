// Updates of data files on load: the host object that an instrument's updater library changes a
// data file through, and the table of renumbered instrument ids.
#pragma once

#include "hostshim/Types.h"

class VTBasics;
struct DataFile;

// Results of the operations that change data.
constexpr int kUpdateDone = 0;
constexpr int kUpdateNoOldData = 1;  // SetFileSize has not set old data aside (or did already)
constexpr int kUpdateNoMemory = 2;   // SetFileSize could not allocate the new data
constexpr int kUpdateOutside = 3;    // an offset, index or length lies outside the data

// Handed to the updater library for one call. Updater libraries are built separately and call
// through the slots, so their order is fixed. `to` offsets address the new data (the file's BODY),
// `from` offsets the old data as read; a logical byte is read and written through the storage
// format of the file's Synth record.
class VTDataFileUpdateInterface {
public:
    VTDataFileUpdateInterface(VTBasics* basics, DataFile* file);
    VTDataFileUpdateInterface(const VTDataFileUpdateInterface&) = delete;
    VTDataFileUpdateInterface& operator=(const VTDataFileUpdateInterface&) = delete;

    // Frees the old data.
    virtual ~VTDataFileUpdateInterface();  // 000 complete, 001 deleting
    virtual int GetID();                   // 002: Synth 198
    virtual void SetID(int id);            // 003
    // Sets the data read aside and installs a zero-filled block of length (rounded up to even);
    // the Synth data length becomes length. Once per update: kUpdateNoOldData the second time.
    virtual int SetFileSize(int length);   // 004
    virtual void SetVoiceSize(int size);   // 005: Synth 54
    virtual void SetHeaderSize(int size);  // 006: Synth 46
    virtual void SetVoiceBytes(int count); // 007: Synth 180
    virtual void SetVoiceOfs(int offset);  // 008: Synth 184
    virtual int copyBlock(int to, int from, int length);                      // 009
    virtual int copyByte(int to, int from);                                   // 010
    // new[to] = (new[to] & ~mask) | (old[from] & mask)
    virtual int copyBits(int to, int from, unsigned char mask);               // 011
    // Bit `bit` of new[to] becomes bit `shift` of old[from].
    virtual int copyBit(int to, int bit, int from, int shift);                // 012
    virtual int copyBuffer(int to, const unsigned char* bytes, int length);   // 013
    // The studio brings the file's device record up to date from its driver.
    virtual void PerformDrvAutoUpdate();                                      // 014
    virtual int copyFormatBlock(int to, int from, int toIndex, int fromIndex, int count);  // 015
    virtual int copyFormatByte(int to, int from, int toIndex, int fromIndex);             // 016
    virtual int copyFormatBits(int to, int from, int toIndex, int fromIndex,
                               unsigned char mask);                                       // 017
    virtual int copyFormatBit(int to, int from, int toIndex, int bit, int fromIndex,
                              int shift);                                                 // 018
    // `ignored` has no effect.
    virtual int copyFormatBuffer(int to, int ignored, int toIndex, const unsigned char* values,
                                 int count);                                              // 019
    // Logical byte `index` of the old data at `from`; 0 without old data or outside it.
    virtual int GetSrcByte(int from, int index);                                         // 020
    // Into the DFXtra studio instrument name (at most 31 characters).
    virtual void SetInstrumentName(char* name);                                          // 021
    // Logical byte `index` at `to` takes the bits of `mask` from value; needs no old data.
    virtual int copyFormatBits(int to, int index, int value, unsigned char mask);         // 022
    // The services object's instrument name.
    virtual const char* GetIniName();                                                    // 023

    VTBasics* m_basics;
    DataFile* m_file;
    // The data as read, set aside by SetFileSize; null until then. Freed with m_oldLength.
    BYTE* m_oldData = nullptr;
    DWORD m_oldLength = 0;
    // Set by the first SetFileSize, also when the file had no data to set aside.
    bool m_resized = false;
};

// The one export of an updater library.
constexpr const char* kUpdaterExport = "VTDataFileUpdatePlugin";
using VTDataFileUpdatePluginFn = void (*)(VTDataFileUpdateInterface* host);

// Applies the table of renumbered instrument ids: the first row whose old id and names match
// the file's Synth record gives its new id. Nothing happens for a null file or one without a
// Synth record. The disk reader calls it after the updater.
void DrvCorrectIDForCollisions(DataFile* file);
