// The catalogue's side of the sample reference file "SampleInfo.csv": each sample's references
// (the patches of the set that use it) and the file's lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"

namespace Nautilus {

// Gathers which patches use each sample and writes the result as comma-separated lines. AddRef
// finds the sample by bank UUID and sample number and appends the patch to that bank's
// m_references; SaveRefs later walks the same arrays, so a reference added after it has run is not
// in its text. The base class keeps no references and yields just this header, which SampleInfoV2
// puts ahead of its own lines.
const char* const Hdr = "Sample Bank,Sample Name,Sample Number,Loaded,Referenced by\n";

namespace {

// The references already in a text: joined by ",", and no patch name holds a comma.
bool Holds(const CString& text, const std::string& reference)
{
    const char* at = text;
    const size_t length = reference.size();
    while (at && *at) {
        const char* end = std::strchr(at, ',');
        const size_t size = end ? static_cast<size_t>(end - at) : std::strlen(at);
        // Comparing the sizes first makes this a whole-entry match: a reference that is merely the
        // start of a longer entry does not count as present.
        if (size == length && std::memcmp(at, reference.data(), length) == 0)
            return true;
        at = end ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace

void SampleInfo::AddRef(const Synth*, int, const char*, const unsigned char*, int, int) {}

void SampleInfo::SaveRefs(std::string& out) { out += Hdr; }

void SampleInfoV2::AddRef(const Synth* synth, int patch, const char* name, const unsigned char* uuid,
                          int sampleNumber, int kindIndex)
{
    if (!synth || !name || !uuid)
        return;
    // The extra zero byte ends the text even when m_model fills its field without a terminator.
    char model[sizeof synth->m_model + 1] = {};
    std::memcpy(model, synth->m_model, sizeof synth->m_model);
    char reference[160];
    // Patch 5 is written as (005). Text beyond 159 characters is cut, and the cut form is what
    // gets compared and stored.
    std::snprintf(reference, sizeof reference, "%s : (%.3d) %s", model, patch, name);
    const std::string text = reference;
    // One kindIndex covers two neighbouring kinds: 0 gives kinds 1 and 2, 2 gives kinds 3 and 4.
    for (int kind = kindIndex + 1; kind <= kindIndex + 2; ++kind) {
        if (kind < 1 || kind > kKindCount)
            continue;
        for (const auto& bank : m_banks[kind - 1]) {
            if (std::memcmp(bank->m_lookupUuid, uuid, kUuidLength) != 0)
                continue;
            // The device's sample numbers are not positions: the sample is found by its number.
            const int at = bank->Find(sampleNumber);
            if (at < 0 || at >= bank->m_references.GetSize())
                continue;
            CString& references = bank->m_references[static_cast<size_t>(at)];
            // A patch that uses the same sample several times is listed once.
            if (Holds(references, text))
                continue;
            if (!references.IsEmpty())
                references += ",";
            references += text.c_str();
        }
    }
}

void SampleInfoV2::SaveRefs(std::string& out)
{
    SampleInfo::SaveRefs(out);
    for (const auto& banks : m_banks)
        for (const auto& bank : banks)
            for (int i = 0; i < bank->m_references.GetSize(); ++i) {
                out += static_cast<const char*>(bank->m_longName);
                out += ',';
                // m_references sets the number of lines; where a parallel array is shorter, the
                // name falls back to the placeholder, the number to 0 and the loaded field to
                // empty.
                out += i < bank->m_names.GetSize() ? static_cast<const char*>(bank->m_names[static_cast<size_t>(i)])
                                                   : kNameNotAvailable;
                out += ',';
                out += std::to_string(i < bank->m_numbers.GetSize() ? bank->m_numbers.GetAt(i) : 0);
                out += ',';
                if (i < bank->m_loaded.GetSize() && bank->m_loaded.GetAt(i) != 0)
                    out += "Loaded";
                out += ',';
                out += static_cast<const char*>(bank->m_references[static_cast<size_t>(i)]);
                out += '\n';
            }
}

}  // namespace Nautilus
