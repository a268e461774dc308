// The services object's raw MIDI send and receive: a block is cut into messages at each F7 and
// sent or captured, and a reply is received on an armed input port with a time-out that covers
// the time the reply takes on the wire.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/Settings.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/SeqVarLen.h"
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "midi/MidiInPort.h"
#include "midi/MidiTrace.h"
#include "midi/MidiTiming.h"
#include "midi/OtAMidi.h"

namespace {

// Sub-code of the message record that asks the owner window to collect a reply (environment 3).
constexpr BYTE kMsgCollectReply = 128;
// Beyond this a send is traced, and still made.
constexpr unsigned kLargeSend = 100000;
// The receive wait looks at the reply this often.
constexpr DWORD kWaitSliceMs = 20;
constexpr DWORD kPollSliceMs = 100;

// One message as a standard MIDI file event after a delta time of 6.
std::vector<BYTE> SmfEvent(const BYTE* message, unsigned length)
{
    std::vector<BYTE> event;
    DiskSeqWriteVarLen(event, 6);
    if (message[0] == 0xF0) {
        event.push_back(0xF0);
        DiskSeqWriteVarLen(event, length - 1);
        event.insert(event.end(), message + 1, message + length);
    } else if (message[0] >= 0x80) {
        event.insert(event.end(), message, message + length);
    } else {
        // A run of data bytes goes out as an escaped event.
        event.push_back(0xF7);
        DiskSeqWriteVarLen(event, length);
        event.insert(event.end(), message, message + length);
    }
    return event;
}

}  // namespace

// ---- Sending ------------------------------------------------------------------------------------

int MidiTransport::SendDataX(VTBasics& basics, unsigned char port, unsigned char* data, unsigned int length,
                        unsigned short chunk)
{
    basics.m_nextChunkSize = 0;
    return SENDDATAX(port, data, static_cast<int>(length), chunk);
}

int MidiTransport::SendDataPort(VTBasics& basics, unsigned char* data, unsigned int length, unsigned char port)
{
    if (basics.m_blockMidi || data == nullptr || length == 0)
        return 0;
    if (length > kLargeSend)
        HsDebugTrace("VTBasics::SendDataPort sending > 100000 bytes");
    if (data[0] == 0)
        return 0;
    const bool capture = basics.m_captureFile != nullptr;
    if (!capture && GetMidiOutPort(port) == nullptr) {
        TraceStep("VTBasics::SendDataPort: output port %d is not open; %d bytes not sent\n", port,
              int(length));
        return -1;
    }
    int result = 0;
    unsigned position = 0;
    while (position < length) {
        unsigned char* message = data + position;
        const auto* f7 = static_cast<unsigned char*>(std::memchr(message, 0xF7, length - position));
        const unsigned size = f7 != nullptr ? unsigned(f7 - message) + 1 : length - position;
        if (position > 0 && !capture && basics.m_firstEvent == nullptr) {
            const DWORD delay = basics.m_transmitDelay != 0 ? basics.m_transmitDelay : DWORD(MIDIDelay);
            if (delay != 0)
                basics.CreateDelayEvent(port, delay);
        }
        if (!capture) {
            basics.SendDataX(port, message, size, basics.m_nextChunkSize);
            VTBasics::ShowToMidiOutMonitors(port, message, size);
        } else if (basics.m_captureFormat == 2) {
            char hex[4];
            for (unsigned i = 0; i < size; ++i) {
                std::snprintf(hex, sizeof hex, "%2.2X ", message[i]);
                basics.m_captureText += hex;
            }
        } else {
            std::vector<BYTE> bytes = basics.m_captureFormat == 1 ? SmfEvent(message, size)
                                                           : std::vector<BYTE>(message, message + size);
            // Through the disk layer, whose files buffer what the exporter wrote before.
            if (WriteTest(basics.m_captureFile, bytes.data(), DWORD(bytes.size())) != 0) {
                TraceFault("VTBasics::SendDataPort: the capture file did not take %d bytes\n",
                      int(bytes.size()));
                result = -1;
                break;
            }
        }
        position += size;
        if (position < length) {
            const unsigned char next = data[position];
            if (capture ? next < 0x80 : next != 0xF0)
                break;
        }
    }
    basics.m_sentBytes += length;
    return result;
}

// ---- Receiving ----------------------------------------------------------------------------------

int MidiTransport::GetDataVector(VTBasics& basics, unsigned char* buffer, unsigned int length, unsigned char port)
{
    if (buffer == nullptr)
        return -1;
    const bool hosted = VTBasics::Environment == 3;
    MidiInPort* in = nullptr;
    if (!hosted) {
        in = GetOpenMidiInPort(port);
        if (in == nullptr) {
            TraceStep("VTBasics::GetDataVector: input port %d is not open\n", port);
            return -1;
        }
    }
    basics.m_receiveCursor = buffer;
    basics.m_receiveEnd = buffer + length;
    basics.m_receiveState = kMidiInArmed;
    // Before arming, so that a reply that comes at once is not reset away; also before a
    // pre-wait, so that an earlier receive's signal does not end this one.
    ResetEvent(basics.m_waitEvent);
    if (hosted) {
        if (basics.m_ownerWnd != nullptr) {
            Message record{};
            record.m_code = kMsgCollectReply;
            record.m_args[2] = &basics;
            basics.m_ownerWnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
        }
    } else {
        VTBasics::SysExPatterns& patterns = basics.Patterns();
        const BYTE* ignore[2] = {patterns.m_ignorePatterns[0], patterns.m_ignorePatterns[1]};
        in->SetReceive(buffer, buffer + length, kMidiInArmed, basics.m_receiveMode, basics.m_receiveSkip, length,
                       basics.m_waitEvent, patterns.m_headerPattern, patterns.m_headerLength, ignore, patterns.m_ignoreLengths,
                       patterns.m_ignoreCount, patterns.m_endPattern, patterns.m_endLength);
    }
    if (!basics.m_deferredRequest.empty()) {
        std::vector<BYTE> request;
        request.swap(basics.m_deferredRequest);
        basics.SendDataPort(request.data(), unsigned(request.size()), basics.m_deferredPort);
    }

    auto reached = [&] { return hosted ? basics.m_receiveCursor : in->GetReceivePtr(); };
    auto state = [&] { return hosted ? basics.m_receiveState.load() : in->GetReceiveState(); };
    // Ends the receive: the port lets go of the buffer before it goes back to the caller.
    auto finish = [&] {
        BYTE* end = hosted ? basics.m_receiveCursor : in->ClearReceive();
        basics.m_receiveState = kMidiInIdle;
        return end != nullptr ? end : buffer;
    };

    // The time-out covers the reply's time on the wire; while bytes still arrive at its end it
    // is extended, so that a reply is never cut while it is coming. With a status window open
    // (and no time-out set) only the window ends the wait.
    bool timedOut = false;
    DWORD timeout = INFINITE;
    if (basics.m_receiveTimeout != 0 || (basics.m_midiInStatus == nullptr && !basics.m_pollingMode))
        timeout = MidiReceiveTimeoutMs(length, basics.m_receiveTimeout);
    if (basics.m_preWait != 0 && !basics.m_pollingMode) {
        const DWORD preWait = basics.m_preWait;
        basics.m_preWait = 0;
        Sleep(preWait);
        if (reached() == buffer) {
            finish();
            return -19;
        }
    }
    const DWORD start = GetCurrentTime();
    DWORD deadline = start + timeout;
    BYTE* lastSeen = reached();
    DWORD lastChange = start;
    for (;;) {
        if (basics.m_pollingMode) {
            if (basics.m_cancelTransfer) {
                finish();
                return -1;
            }
        } else if (WaitForSingleObject(basics.m_waitEvent, kWaitSliceMs) == WAIT_OBJECT_0) {
            break;
        }
        const int now = state();
        if (now == kMidiInCancelled)
            basics.m_receiveFailed = true;
        if (now == kMidiInIdle || now == kMidiInCancelled)
            break;
        const DWORD tick = GetCurrentTime();
        if (BYTE* seen = reached(); seen != lastSeen) {
            lastSeen = seen;
            lastChange = tick;
        }
        if (timeout != INFINITE && static_cast<int32_t>(tick - deadline) >= 0) {
            if (tick - lastChange >= kMidiReceiveMarginMs) {
                timedOut = true;
                break;
            }
            deadline = lastChange + kMidiReceiveMarginMs;
        }
        if (basics.m_pollingMode)
            Sleep(kPollSliceMs);
    }

    if (in != nullptr && in->WasCancelled()) {
        finish();
        basics.m_receiveFailed = true;
        return -1;
    }
    const int ended = state();
    if (timedOut || ended == kMidiInCancelled) {
        if (ended == kMidiInCancelled)
            basics.m_receiveFailed = true;
        if (reached() == buffer) {
            finish();
            return -19;
        }
    }
    if (basics.m_statusAnswer == 2 || basics.m_statusAnswer == 3 || basics.m_receiveFailed) {
        finish();
        return -1;
    }
    Sleep(2);
    const BYTE* end = finish();
    // A SysEx reply that had begun and had not reached its F7 when its time ran out is cut:
    // handing its bytes back would let a part pass for the whole.
    if (timedOut && ended == kMidiInReceiving && basics.m_receiveMode == 0) {
        TraceFault("VTBasics::GetDataVector: input port %d: a reply was cut after %d bytes\n", port,
              int(end - buffer));
        return -2;
    }
    return static_cast<int>(end - buffer);
}
