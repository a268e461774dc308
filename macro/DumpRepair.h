// "KURZ": repairs a bank of Kurzweil program objects received in one block: fixed-width names,
// a warning for short programs, older layouts converted, programs moved to their slots.
#pragma once

#include <cstdint>

#include "macro/MacroHost.h"

// What the instruction takes from the run.
struct KurzweilDump {
    BYTE* m_bank = nullptr;   // the current send source
    uint32_t m_length = 0;    // bytes that may be used from m_bank on
    int m_slotSize = 0;       // Y
    int m_received = 0;       // Z: programs received
    int m_slots = 0;          // W: slots in the bank
    int m_bankNumber = 0;     // X: object numbers start at 100 times it
    bool m_newLayout = false; // V16 not 0
    bool m_shortNames = false;  // V16 or V17 not 0: names 16 characters wide, else 32
};

// Storage formats of the two Kurzweil program layouts.
constexpr int kKurzweilFormatNibbles = 6;
constexpr int kKurzweilFormatPacked = 16;
constexpr int kKurzweilWorkSize = 20000;

// Every move and copy stays inside the slot it works on and inside m_length; a slot that does
// not lie wholly inside the bank is left alone.
void RepairKurzweilDump(MacroHost& host, const Synth* synth, const KurzweilDump& dump);
