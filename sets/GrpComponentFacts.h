// What the set window reads of a component's data file: whether it holds data, is active,
// linked, has a template; its names for messages and menus.
#pragma once

#include <cstdio>
#include <cstring>

#include "core/DataFile.h"

namespace grpfacts {

// A component holds data unless its extension says it has none.
inline bool HasData(const DataFile* file)
{
    const DFXtra* xtra = GetXtra(file);
    return file != nullptr && (xtra == nullptr || xtra->m_notDefined == 0);
}

inline bool IsInactive(const DataFile* file)
{
    const DFXtra* xtra = GetXtra(file);
    return xtra != nullptr && xtra->m_setFlag != 0;
}

inline bool IsLinked(const DataFile* file) { return file != nullptr && file->m_linkFlag != 0; }

inline bool HasTemplate(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_defn[0] != 0;
}

// No instrument header marks a component that opens without data yet.
inline bool OpensWithoutData(const DataFile*) { return false; }

// The ROM and not-sent-with-a-set flag.
inline bool IsRom(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_romData != 0;
}

// A fixed-width text field as a terminated string.
template <size_t N>
inline void FieldText(const char (&field)[N], char* out, size_t size)
{
    std::snprintf(out, size, "%.*s", static_cast<int>(N), field);
}

// The data name shown for a component (its model text).
inline void DataName(const DataFile* file, char* out, size_t size)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr) {
        if (size > 0)
            out[0] = 0;
        return;
    }
    FieldText(synth->m_model, out, size);
}

// The studio instrument name, or without one the make.
inline void InstrumentName(const DataFile* file, char* out, size_t size)
{
    const DFXtra* xtra = GetXtra(file);
    if (xtra != nullptr && xtra->m_instrumentName[0] != 0) {
        FieldText(xtra->m_instrumentName, out, size);
        return;
    }
    const Synth* synth = GetSynth(file);
    if (synth != nullptr)
        FieldText(synth->m_make, out, size);
    else if (size > 0)
        out[0] = 0;
}

// "instrument model", as the questions name a component.
inline void InstrumentAndModel(const DataFile* file, char* out, size_t size)
{
    char instrument[40];
    char model[40];
    InstrumentName(file, instrument, sizeof instrument);
    DataName(file, model, sizeof model);
    std::snprintf(out, size, "%s %s", instrument, model);
}

// Appends a fixed-width folder field to path (256 bytes) with a separator.
template <size_t N>
inline void AppendFolder(char* path, const char (&field)[N])
{
    char folder[N + 1];
    FieldText(field, folder, sizeof folder);
    if (folder[0] == 0)
        return;
    const size_t length = std::strlen(path);
    std::snprintf(path + length, 256 - length, "%s%s", length > 0 && path[length - 1] != '/' ? "/" : "", folder);
}

}  // namespace grpfacts
