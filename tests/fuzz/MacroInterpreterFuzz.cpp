// Fuzzes the macro interpreter: the bytes become a run's options and byte code, run against the
// fake host with a bounded step count. No input may crash or reach outside a buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "macro/EntryPoints.h"
#include "macro/Interpreter.h"
#include "tests/macro/helpers/FakeMacroHost.h"

namespace {

// The run header that comes before the byte code.
constexpr size_t kHeaderSize = 8;
// Instructions a run may take; loops of a billion passes end here.
constexpr uint64_t kStepLimit = 20000;

// Options, bit by bit.
constexpr uint8_t kAllTargets = 0x01;
constexpr uint8_t kMacroTable = 0x02;  // entries 0 to 3 are the program itself
constexpr uint8_t kCapture = 0x04;     // a captured event list takes the delays
constexpr uint8_t kVariables = 0x08;
constexpr uint8_t kFloatMode = 0x10;
constexpr uint8_t kNoSynth = 0x20;
constexpr uint8_t kSkipChecksum = 0x40;
constexpr uint8_t kTransferBlock = 0x80;  // the data-file transfer's smaller block

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    using namespace tvtest;
    if (size < kHeaderSize)
        return 0;
    const uint8_t options = input[0];
    Bytes program(input + kHeaderSize, input + size);
    Bytes data(size_t(input[1]) * 4, 0);

    FakeMacroHost host;
    FakeSynth synth;
    synth[SynthField::ChannelPos] = input[2];
    synth[SynthField::ReceiveFlags] = input[3];
    synth[SynthField::CompanyId] = input[4];
    synth[SynthField::StorageFormat] = input[5];
    synth[SynthField::MidiChannel] = input[7];
    synth[SynthField::SysExChannel] = input[7] >> 4;
    synth[SynthField::PatchSize] = int(size) * 3;
    synth[SynthField::InstrumentId] = 1;
    if (options & kAllTargets) {
        for (MacroTarget target : {MacroTarget::Document, MacroTarget::SetDocument,
                                   MacroTarget::EditWindow, MacroTarget::OwnWindow,
                                   MacroTarget::SetWindow, MacroTarget::StatusWindow,
                                   MacroTarget::TransmitWindow})
            host.m_targets.insert(target);
    }
    // Component lookups answer a window and an editor document, so those paths run too.
    host.m_answers[33162] = 0x1000;
    host.m_answers[33197] = 0x2000;
    host.m_documentTypes[0x2000] = 17001;
    host.m_hasWaitEvent = true;
    host.m_values[MacroValue::SkipChecksum] = (options & kSkipChecksum) != 0;
    // Three replies cut from the input, with the header's result (a count or a code).
    const int result = static_cast<int8_t>(input[6]);
    for (size_t i = 0; i < 3; ++i) {
        const size_t from = std::min(program.size(), i * 16);
        const size_t to = std::min(program.size(), from + 16 + i * 8);
        host.m_replies.emplace_back(Bytes(program.begin() + long(from), program.begin() + long(to)),
                                    i == 1 ? result : int(to - from));
    }
    if (options & kMacroTable)
        for (int n = 0; n < 4; ++n)
            host.m_macros[n] = program;
    Event* events = nullptr;
    if (options & kCapture) {
        events = AllocEvent(0);
        events->m_kind = kEventDelay;
        host.m_events = events;
    }
    std::vector<int> vars;
    if (options & kVariables)
        vars.assign((options & kTransferBlock) ? 2 * kVVarCount : kVVarBlockEntries, 0);

    {
        VTMacro macro(host);
        macro.SetFloatMode((options & kFloatMode) != 0);
        macro.SetRegisters(input[1], input[2], input[3], input[4]);
        macro.Run((options & kNoSynth) ? nullptr : synth.AsSynth(),
                  MacroCode{program.data(), program.size()}, data.data(),
                  unsigned(data.size()), 0, 0, 1,
                  vars.empty() ? MacroVars{} : MacroVars{vars.data(), vars.size()}, false,
                  kStepLimit);
    }
    while (events != nullptr) {
        Event* next = events->m_next;
        FreeEvent(events);
        events = next;
    }
    return 0;
}
