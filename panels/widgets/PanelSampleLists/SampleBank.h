// One bank of the device's sample catalogue: the multisamples or drum samples of one kind of one
// sample library, with their names, numbers, load flags and start offsets.
#pragma once

#include <cstdint>
#include <vector>

#include "hostshim/Arrays.h"

namespace Nautilus {

namespace cache {
class Reader;
}

// Kinds of banks: 1 mono multisamples, 2 stereo multisamples, 3 mono drum samples, 4 stereo
// drum samples. A bank's type is its kind less one; bit 0 of either is the stereo bit.
constexpr int kKindCount = 4;
constexpr int kUuidLength = 16;

class SampleBank {
public:
    SampleBank();
    SampleBank(int type, const unsigned char* uuid, const char* shortName, const char* longName);

    // Appends a sample (its reference text empty); answers its position.
    int AddNameAndID(const char* name, int number, int startOffset, int loaded);
    // Room for that many samples.
    void Reserve(int count);
    int GetNumSamplesLoaded() const;
    // Empties the samples, reference texts included, and marks none loaded.
    void RemoveAll();
    // The name with the stereo or mono ending; an empty name changes nothing.
    void SetShortBankName(const char* name);
    void SetLongBankName(const char* name);
    bool Stereo() const { return (m_type & 1) != 0; }
    int Count() const { return m_names.GetSize(); }
    // Position of the first sample with that number, or -1.
    int Find(int number) const;

    // The cache file's record of the bank; Read takes an empty bank and answers false on a
    // wrong tag or a record cut short.
    void Write(std::vector<unsigned char>& out) const;
    bool Read(cache::Reader& in);

    CStringArray m_names;
    CDWordArray m_numbers;
    CDWordArray m_loaded;
    CDWordArray m_startOffsets;
    CStringArray m_references;
    uint8_t m_noneLoaded = 1;
    unsigned char m_uuid[kUuidLength] = {};
    // The UUID with bit 0 of its last byte set for a stereo bank.
    unsigned char m_lookupUuid[kUuidLength] = {};
    CString m_shortName;
    CString m_longName;
    int32_t m_type = 0;
};

}  // namespace Nautilus
