// The three fills of a new working data file from a picked file's bytes.
#include "studio/StudioImport.h"

#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "studio/StudioSupport.h"

namespace studioimport {

namespace {

// The format's data length when the data buffer holds it; 0 otherwise.
DWORD DataLength(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr || file->m_pBody == nullptr || s->m_dataLength > file->m_bodyLen)
        return 0;
    return s->m_dataLength;
}

void Incompatible(const Synth* s, size_t fileLength, DWORD dataLength)
{
    char make[sizeof s->m_make + 1];
    char model[sizeof s->m_model + 1];
    studio::CopyText(make, s->m_make);
    studio::CopyText(model, s->m_model);
    char text[512];
    std::snprintf(text, sizeof text,
                  "MIDIX SysEx is incompatible with %s %s.\nThe MIDIX file is %ld bytes\n"
                  "while the expected SysEx is %d bytes!\n\nUse only the first %lu bytes?",
                  make, model, static_cast<long>(fileLength), static_cast<int>(dataLength),
                  static_cast<unsigned long>(dataLength));
    studio::StudioBox(text);
}

// Every patch of a filled bank counts as defined.
void AllDefined(DataFile* file)
{
    if (file->m_pBdef != nullptr)
        std::memset(file->m_pBdef, 0, file->m_bdefLen);
}

}  // namespace

bool FillFromMidiX(DataFile* file, const BYTE* bytes, size_t length)
{
    const Synth* s = GetSynth(file);
    const DWORD data = DataLength(file);
    if (s == nullptr)
        return false;
    if (data == 0 || length < data) {
        Incompatible(s, length, data);
        return false;
    }
    if (length == data) {
        if (bytes[0] != 0xF0) {
            studio::StudioBox("This is not a MIDIX SysEx file!");
            return false;
        }
        std::memcpy(file->m_pBody, bytes, data);
        AllDefined(file);
        return true;
    }
    bool found = false;
    for (size_t p = 0; p + data <= length; ++p) {
        if (bytes[p] == 0xF0 && bytes[p + data - 1] == 0xF7) {
            std::memcpy(file->m_pBody, bytes + p, data);
            found = true;
        }
    }
    if (!found) {
        Incompatible(s, length, data);
        return false;
    }
    AllDefined(file);
    return true;
}

bool FillHeaderless(DataFile* file, const BYTE* bytes, size_t length)
{
    const Synth* s = GetSynth(file);
    const DWORD data = DataLength(file);
    if (s == nullptr || data == 0 || s->m_headerSize > data)
        return false;
    size_t count = data - s->m_headerSize;
    if (count > length)
        count = length;
    std::memcpy(file->m_pBody + s->m_headerSize, bytes, count);
    return true;
}

bool FillFromSmf(DataFile* file, const BYTE* bytes, size_t length)
{
    const DWORD data = DataLength(file);
    bool found = false;
    for (size_t p = 0; data >= 2 && p + 2 < length; ++p) {
        if (bytes[p] != 0xF0)
            continue;
        // The length quantity: its bytes with the top bit set, then its last one.
        size_t v = 0;
        while (p + 1 + v < length && (bytes[p + 1 + v] & 0x80) != 0)
            ++v;
        if (p + 1 + v >= length)
            continue;
        ++v;
        // Only one F7 can close an event of the wanted size: the one at p + data + v - 1.
        const size_t q = p + data + v - 1;
        if (q < p + 2 || q >= length || bytes[q] != 0xF7)
            continue;
        file->m_pBody[0] = 0xF0;
        std::memcpy(file->m_pBody + 1, bytes + p + 1 + v, data - 2);
        found = true;
    }
    if (!found) {
        studio::StudioBox("Matching data was not found in the MIDI file.");
        return false;
    }
    AllDefined(file);
    return true;
}

}  // namespace studioimport
