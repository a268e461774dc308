// VTSMFFile: the SysEx messages of a standard MIDI file, sent with a pause after each.
#include "shell/VTSMFFile.h"

#include <vector>

#include "core/VTBasics.h"

VTSMFFile::VTSMFFile(HANDLE file, int port, VTBasics* basics)
    : m_file(nullptr, file), m_port(port), m_basics(basics)
{
}

int VTSMFFile::LoadSMFFile() { return m_file.LoadSMFFile(); }

int VTSMFFile::ProcessSysXData(CWnd*)
{
    if (m_basics == nullptr)
        return 0;
    m_file.WalkTracks([&](const BYTE* message, DWORD length) {
        // The sender may keep the bytes: it gets a copy of its own.
        std::vector<unsigned char> copy(message, message + length);
        m_basics->SendDataPort(copy.data(), length, static_cast<unsigned char>(m_port));
        m_basics->CreateDelayEvent(m_port, kPauseMs);
        ++m_sent;
    });
    return 0;
}
