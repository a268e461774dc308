/*
 * Cuts a byte buffer into SysEx messages and serves them by index. m_data keeps the bytes, while
 * m_starts and m_lengths run in parallel, one entry per F0, so they must be filled and cleared
 * together.
 */
#include "editor/SyxHolder.h"

#include <climits>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "studio/StudioSupport.h"

int SyxHolder::Load(const char* path)
{
    Clear();
    std::vector<BYTE> bytes;
    if (!path || !studio::ReadWholeFile(path, &bytes, LONG_MAX))
        return -1;
    if (!bytes.empty() && !LoadBytes(bytes.data(), bytes.size()))
        MessageBox(nullptr, "No SysX Data!", "Editor", MB_OK);
    return 0;
}

bool SyxHolder::LoadBytes(const BYTE* bytes, size_t length)
{
    Clear();
    size_t end = length;
    while (end > 0 && bytes[end - 1] != 0xF7)
        --end;
    // With an F0 at byte 0 the loop records a start at once, so back() after it is valid.
    if (end == 0 || bytes[0] != 0xF0)
        return false;
    m_data.assign(bytes, bytes + end);
    // F0 01 F7 F0 02 03 F7 gives starts 0 and 3; length 3 is added at the second F0, length 4
    // after the loop.
    for (size_t i = 0; i < end; ++i) {
        if (m_data[i] != 0xF0)
            continue;
        if (!m_starts.empty())
            m_lengths.push_back(static_cast<DWORD>(i - m_starts.back()));
        m_starts.push_back(i);
    }
    m_lengths.push_back(static_cast<DWORD>(end - m_starts.back()));
    return true;
}

void SyxHolder::Clear()
{
    m_data.clear();
    m_starts.clear();
    m_lengths.clear();
}

DWORD SyxHolder::GetBytes() const
{
    DWORD total = 0;
    for (DWORD length : m_lengths)
        total += length;
    return total;
}

DWORD SyxHolder::GetElementBytes(int i) const { return Valid(i) ? m_lengths[i] : 0; }

int SyxHolder::GetElementData(int i, int64_t position) const
{
    if (!Valid(i) || position < 0 || position >= m_lengths[i])
        return -1;
    // Bytes read as 0 to 255, so -1 stays distinct.
    return m_data[m_starts[i] + static_cast<size_t>(position)];
}

void SyxHolder::Transmit(VTBasics* basics, int port, int i)
{
    if (basics && Valid(i))
        basics->SendDataPort(m_data.data() + m_starts[i], m_lengths[i], static_cast<BYTE>(port));
}
