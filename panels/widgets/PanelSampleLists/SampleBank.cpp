#include "panels/widgets/PanelSampleLists/SampleBank.h"

#include <cstring>

namespace Nautilus {

SampleBank::SampleBank() = default;

SampleBank::SampleBank(int type, const unsigned char* uuid, const char* shortName, const char* longName)
    : m_type(type)
{
    if (uuid) {
        std::memcpy(m_uuid, uuid, kUuidLength);
        std::memcpy(m_lookupUuid, uuid, kUuidLength);
    }
    if (Stereo())
        m_lookupUuid[kUuidLength - 1] |= 1;
    SetShortBankName(shortName);
    SetLongBankName(longName);
}

int SampleBank::AddNameAndID(const char* name, int number, int startOffset, int loaded)
{
    m_names.Add(name);
    m_numbers.Add(static_cast<DWORD>(number));
    m_startOffsets.Add(static_cast<DWORD>(startOffset));
    m_loaded.Add(static_cast<DWORD>(loaded));
    return m_references.Add("");
}

int SampleBank::GetNumSamplesLoaded() const
{
    int loaded = 0;
    for (DWORD flag : m_loaded)
        loaded += flag != 0;
    return loaded;
}

void SampleBank::RemoveAll()
{
    m_names.RemoveAll();
    m_numbers.RemoveAll();
    m_loaded.RemoveAll();
    m_startOffsets.RemoveAll();
    // The texts belong to the samples: kept, a refilled bank would show old texts at the new
    // samples' places.
    m_references.RemoveAll();
    m_noneLoaded = 1;
}

void SampleBank::SetShortBankName(const char* name)
{
    if (!name || !*name)
        return;
    m_shortName = name;
    m_shortName += Stereo() ? " s" : " m";
}

void SampleBank::SetLongBankName(const char* name)
{
    if (!name || !*name)
        return;
    m_longName = name;
    m_longName += Stereo() ? " stereo" : " mono";
}

int SampleBank::Find(int number) const
{
    for (int i = 0; i < m_numbers.GetSize(); ++i)
        if (m_numbers[static_cast<size_t>(i)] == static_cast<DWORD>(number))
            return i;
    return -1;
}

}  // namespace Nautilus
