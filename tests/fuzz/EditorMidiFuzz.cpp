// Fuzzes the editor document's MIDI input over the demo program's template: short messages
// (NRPN and data entry included), SysEx for the controls, port changes and the document timer
// running on the input's own clock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "midi/InAMidi.h"

namespace {

int Silent(const HsAlert&, void*) { return 0; }

constexpr DWORD kHeader = 4;
constexpr DWORD kPatch = 66;

VTEditDoc* g_doc = nullptr;
DWORD g_now = 1000;

// Bytes above 0x7F start a message; 0xF0 a SysEx to the next 0xF7; 0xF9 n moves the clock by
// 2n ms and runs the timer; 0xFD p takes input from port p & 3 from then on.
void Feed(const uint8_t* data, size_t size)
{
    uint32_t port = 0;
    size_t at = 0;
    while (at < size) {
        const uint8_t b = data[at++];
        MidiInRecord record = {};
        record.port = port;
        if (b == 0xF0) {
            size_t end = at;
            while (end < size && data[end] != 0xF7)
                ++end;
            const uint32_t length = static_cast<uint32_t>(std::min(end + 1, size) - (at - 1));
            std::vector<unsigned char> block(sizeof length + length);
            std::memcpy(block.data(), &length, sizeof length);
            std::memcpy(block.data() + sizeof length, data + at - 1, length);
            record.kind = kMidiInSysEx;
            record.data = block.data();
            g_doc->SendMessage(32774, 0, reinterpret_cast<LPARAM>(&record));
            at = std::min(end + 1, size);
        } else if (b == 0xF9 && at < size) {
            g_now += 2u * data[at++];
            g_doc->OnTimer(1);
        } else if (b == 0xFD && at < size) {
            port = data[at++] & 3;
        } else if (b & 0x80) {
            uint64_t message = b;
            for (int shift = 8; shift <= 16 && at < size && !(data[at] & 0x80); shift += 8)
                message |= static_cast<uint64_t>(data[at++]) << shift;
            record.kind = kMidiInShort;
            record.message = message;
            g_doc->SendMessage(32769, 0, reinterpret_cast<LPARAM>(&record));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThread();
    HsSetAlertHook(&Silent, nullptr);
    DataFile* file = AllocDataFile();
    Synth synth = {};
    synth.m_dataLength = kHeader + kPatch;
    synth.m_headerSize = kHeader;
    synth.m_paramCount = 64;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, kHeader + kPatch);
    g_doc = new VTEditDoc(new VTBasics, file);
    g_doc->m_ownsDataFile = 1;
    g_doc->clock = [] { return g_now; };
    std::ifstream in(std::string(TV_RESOURCE_BUILD_DIR) + "/Instruments/Demo Synth/Demo Program.klt",
                     std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    // Without the template's controls the input would reach nothing worth fuzzing.
    if (bytes.empty() ||
        !g_doc->LoadTemplateBuffer(*g_doc->Callback(), bytes.data(),
                                   static_cast<unsigned>(bytes.size()), "", nullptr, false,
                                   nullptr, true) ||
        g_doc->m_controls.GetSize() == 0) {
        std::fprintf(stderr, "the demo template did not load\n");
        std::abort();
    }
    for (int i = 0; i < g_doc->m_controls.GetSize(); ++i) {
        // Give some controls NRPN numbers so that data entry reaches them.
        VTCommon* binding = g_doc->m_controls.GetAt(i)->GetCommon(0);
        if (binding && i % 3 == 0) {
            binding->m_nrpnMsb = static_cast<BYTE>(1 + i % 4);
            binding->m_nrpnLsb = static_cast<BYTE>(1 + i);
            binding->m_inputMode = static_cast<BYTE>(i % 2);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    Feed(data, size);
    return 0;
}
