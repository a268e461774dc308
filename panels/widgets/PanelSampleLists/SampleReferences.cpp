// The catalogue's side of the sample reference file "SampleInfo.csv": each sample's references
// (the patches of the set that use it) and the file's lines.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/DataFile.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"

namespace Nautilus {

const char* const Hdr = "Sample Bank,Sample Name,Sample Number,Loaded,Referenced by\n";

namespace {

// The references in a text: joined by ",", and no patch name holds a comma.
void Gather(const CString& text, std::unordered_set<std::string>& refs)
{
    refs.clear();
    const char* at = text;
    while (at && *at) {
        const char* end = std::strchr(at, ',');
        refs.emplace(at, end ? static_cast<size_t>(end - at) : std::strlen(at));
        at = end ? end + 1 : nullptr;
    }
}

}  // namespace

void SampleInfo::BeginRefPass()
{
    const unsigned number = m_refPass.number + 1;
    m_refPass = RefPass();
    m_refPass.open = true;
    m_refPass.number = number;
}

void SampleInfo::EndRefPass()
{
    // Texts the pass did not meet may be gone: their places are forgotten.
    std::erase_if(m_seenRefs, [this](const auto& seen) { return seen.second.pass != m_refPass.number; });
    const unsigned number = m_refPass.number;
    m_refPass = RefPass();
    m_refPass.number = number;
}

void SampleInfo::AddRef(const Synth*, int, const char*, const unsigned char*, int, int) {}

void SampleInfo::SaveRefs(std::string& out) { out += Hdr; }

void SampleInfoV2::AddRef(const Synth* synth, int patch, const char* name, const unsigned char* uuid,
                          int sampleNumber, int kindIndex)
{
    if (!synth || !name || !uuid)
        return;
    RefPass& pass = m_refPass;
    if (!pass.open) {
        const unsigned number = pass.number;
        pass = RefPass();
        pass.number = number;
    }
    if (!pass.open || synth != pass.synth || patch != pass.patch || pass.name != name) {
        char model[sizeof synth->m_model + 1] = {};
        std::memcpy(model, synth->m_model, sizeof synth->m_model);
        char reference[160];
        std::snprintf(reference, sizeof reference, "%s : (%.3d) %s", model, patch, name);
        pass.text = reference;
        pass.synth = synth;
        pass.patch = patch;
        pass.name = name;
    }
    const std::string& text = pass.text;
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
            // Within a pass only AddRef changes the texts; outside one each use looks again.
            SeenRefs& seen = m_seenRefs[&references];
            if (!pass.open || seen.pass != pass.number) {
                if (seen.text != static_cast<const char*>(references)) {
                    seen.text = references;
                    Gather(references, seen.refs);
                }
                seen.pass = pass.number;
            }
            if (!seen.refs.insert(text).second)
                continue;
            if (!references.IsEmpty()) {
                references += ",";
                seen.text += ',';
            }
            references += text.c_str();
            seen.text += text;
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
