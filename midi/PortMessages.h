// Thread messages of the MIDI port threads, and the pattern match that the ports share.
#pragma once

#include <cstddef>

#include "hostshim/Threads.h"
#include "hostshim/Types.h"

// To a receive or a sender thread: lParam a short message, status in the low byte.
constexpr UINT WM_MIDIPORT_SHORT = 32867;
// wParam a length, lParam a new[] buffer of that many bytes that the thread frees.
constexpr UINT WM_MIDIPORT_SYSEX = 32868;
// Sender thread only.
constexpr UINT WM_MIDIOUT_DELAY = 32869;     // lParam milliseconds
constexpr UINT WM_MIDIOUT_STOPPED = 32870;   // the end of a stop
constexpr UINT WM_MIDIOUT_ARMACK = 32871;    // wParam input port << 16 | time-out; lParam pattern
constexpr UINT WM_MIDIOUT_CLEARACK = 32872;
constexpr UINT WM_MIDIOUT_MODALON = 32873;
constexpr UINT WM_MIDIOUT_MODALOFF = 32874;
constexpr UINT WM_MIDIOUT_FLUSH = 32875;     // send what queue mode kept

// Posts that fail are tried again this often, 1 ms apart.
constexpr int kMidiPostTries = 10;

// Posts to the port thread *thread, which lock guards (a closing port forgets its thread under
// it); false when there is none or every try failed: the caller then still owns what it passed.
inline bool MidiPostToThread(CRITICAL_SECTION* lock, CWinThread* const* thread, UINT message,
                             WPARAM wParam, LPARAM lParam)
{
    for (int tries = 0; tries < kMidiPostTries; ++tries) {
        {
            HsCriticalLock hold(lock);
            if (*thread == nullptr)
                return false;
            if ((*thread)->PostThreadMessage(message, wParam, lParam))
                return true;
        }
        Sleep(1);
    }
    return false;
}

// Whether data (size bytes) begins with pattern (length bytes), where a pattern byte FF matches
// any byte. Data shorter than the pattern does not match; an empty pattern matches anything.
inline bool MidiPatternMatches(const BYTE* pattern, size_t length, const BYTE* data, size_t size)
{
    if (size < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (pattern[i] != 0xFF && pattern[i] != data[i])
            return false;
    }
    return true;
}
