// The device-settings record that the services object sends to every open document of an
// instrument, so that all its data files follow one channel, port and option change.
#pragma once

#include "hostshim/Types.h"

struct VTDrvParmSync {
    char m_instrumentName[256];  // the studio instrument, or the Synth make without a DFXtra
    BYTE m_instance;             // DFXtra byte 88; 0 without a DFXtra
    WORD m_id;                   // Synth 198
    WORD m_secondId;             // Synth 200; 0 matches nothing
    BYTE m_channel;              // Synth 67
    BYTE m_auditionChannel;      // Synth 189
    BYTE m_portIn;               // Synth 173
    BYTE m_portOut;              // Synth 174
    BYTE m_patchBay;             // Synth 188
    BYTE m_options[4];           // Synth 280-283
    char m_midiInName[256];      // MPIN; empty when the file has none
    char m_midiOutName[256];     // MPOT
    char m_patchBayName[256];    // MPBY
    short m_newInstance;         // -1 leaves the instance unchanged
};
