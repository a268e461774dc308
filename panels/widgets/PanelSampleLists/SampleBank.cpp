/*
 * Keeps a bank's samples in five parallel arrays, so that one position means the same sample in
 * the names, numbers, start offsets, load flags and reference texts. Appending, reserving and
 * emptying therefore treat all five alike. The bank's type has to be known before the UUID and the
 * names are set, because its stereo bit decides the lookup UUID's last bit and the names' endings.
 */
#include "panels/widgets/PanelSampleLists/SampleBank.h"

#include <cstring>

namespace Nautilus {

SampleBank::SampleBank() = default;

SampleBank::SampleBank(int type, const unsigned char* uuid, const char* shortName, const char* longName)
    : m_type(type)
{
    // A null UUID leaves both arrays at zero; a stereo bank still gets bit 0 below.
    if (uuid) {
        std::memcpy(m_uuid, uuid, kUuidLength);
        std::memcpy(m_lookupUuid, uuid, kUuidLength);
    }
    // A last byte of 0x10 becomes 0x11 in the lookup UUID, while m_uuid keeps 0x10.
    if (Stereo())
        m_lookupUuid[kUuidLength - 1] |= 1;
    SetShortBankName(shortName);
    SetLongBankName(longName);
}

int SampleBank::AddNameAndID(const char* name, int number, int startOffset, int loaded)
{
    // Made in place: a catalogue holds tens of thousands of names.
    m_names.emplace_back(name);
    m_numbers.push_back(static_cast<DWORD>(number));
    m_startOffsets.push_back(static_cast<DWORD>(startOffset));
    m_loaded.push_back(static_cast<DWORD>(loaded));
    m_references.emplace_back();
    return m_names.GetSize() - 1;
}

void SampleBank::Reserve(int count)
{
    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
    m_names.reserve(n);
    m_numbers.reserve(n);
    m_startOffsets.reserve(n);
    m_loaded.reserve(n);
    m_references.reserve(n);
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
    // Numbers need not equal positions, so the search runs through the array in order.
    for (int i = 0; i < m_numbers.GetSize(); ++i)
        if (m_numbers[static_cast<size_t>(i)] == static_cast<DWORD>(number))
            return i;
    return -1;
}

}  // namespace Nautilus
