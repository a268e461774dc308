// The program's MIDI ports set to the session's instrument emulator alone, as a user who has
// chosen them would leave them in the program's INI; the wait for a set's receive over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "midi/JackSession.h"
#include "midi/TransferStatus.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace tvtest {

// The set window's Send command.
constexpr UINT kSetSend = 400;

// "Cutoff", the demo program's knob at (8, 332), 48 x 48, over byte 32 of the program dump,
// whose changes go out as parameter 12.
constexpr int kKnobLeft = 8;
constexpr int kKnobTop = 332;
constexpr int kKnobSize = 48;
constexpr size_t kKnobByte = 32;
constexpr uint8_t kKnobParameter = 12;

inline void UseEmulatorPorts(JackSession& session)
{
    VTBasics paths;
    const char* ini = paths.GetVTIni(nullptr);
    WritePrivateProfileString("Midi In Ports", "OpenAll", "0", ini);
    WritePrivateProfileString("Midi In Ports", "PortCount", "1", ini);
    WritePrivateProfileString("Midi In Ports", "PortName0",
                              session.Emulator().OutputPortName().c_str(), ini);
    WritePrivateProfileString("Midi Out Ports", "OpenAll", "0", ini);
    WritePrivateProfileString("Midi Out Ports", "PortCount", "1", ini);
    WritePrivateProfileString("Midi Out Ports", "PortName0",
                              session.Emulator().InputPortName().c_str(), ini);
}

// Whether the set's receive (the new set's at start-up) ended. A request or reply lost while
// the server missed a cycle leaves it waiting: Cancel ends each wait, as a user's would, and
// what the cancelled receive left without data is received again, as a user would receive it
// (unless the set's instrument is known to be absent).
inline bool WaitForSetReceive(TVTGrp* set, bool receiveWhatIsMissing = true)
{
    const auto received = [&] { return set != nullptr && set->doc != nullptr && set->doc->receiveMode == 0; };
    bool cancelled = false;
    for (int tries = 0; tries < 4; ++tries) {
        if (!Pump(received, 10000)) {
            if (auto* status = set != nullptr && set->services != nullptr ? set->services->m_midiInStatus : nullptr)
                status->SendMessage(WM_COMMAND, kStatusCancel, 0);
            Pump(received, 5000);
            cancelled = true;
            continue;
        }
        if (!cancelled || !receiveWhatIsMissing)
            return true;
        cancelled = false;
        bool again = false;
        for (VTDataList* entry : set->doc->dataLists)
            if (const DFXtra* xtra = GetXtra(entry->m_pDataFile); xtra != nullptr && xtra->m_notDefined != 0) {
                set->MidiRecvDataList(entry);
                again = true;
            }
        if (!again)
            return true;
        // The queued receives start from a posted message.
        Pump([&] { return !received(); }, 2000);
    }
    return received() && !cancelled;
}

}  // namespace tvtest
