// Fuzzes SysEx recognition: the bytes are taken as a raw stream, as a SysEx or MIDIX file and
// as a standard MIDI file, against a studio whose drivers carry the core's standard and Roland
// descriptors, so that accepted messages are copied into real data files. The same bytes also
// go through the monitor's SysEx lines and copy texts.
#include <cstdint>
#include <string>

#include "DiskFuzzSupport.h"
#include "core/SysExMap.h"
#include "midi/MonitorLines.h"
#include "midi/Recognition.h"
#include "tests/midi/helpers/RecognitionFakes.h"

namespace {

using recogtest::FakeSetWnd;
using recogtest::FakeStudio;
using recogtest::NamedWnd;
using recogtest::OwnerWnd;

std::string g_dir;

// Any whole message, copied whole into BODY; a message F0 7D 01 ... also sets the base value.
StdSysXDescriptor* WholeMessage(bool setBase)
{
    auto* d = new StdSysXDescriptor;
    d->m_isVariable = true;
    d->m_patternOffsets = {0, -1};
    d->m_patternValues = {0xF0, 0xF7};
    if (setBase) {
        d->m_patternOffsets.push_back(2);
        d->m_patternValues.push_back(0x01);
        d->m_setBase = true;
        d->m_newBaseVal = 32;
    }
    return d;
}

// Messages of manufacturer 7D, copied from byte 3 after the base value, less their last 2 bytes.
StdSysXDescriptor* BasedCopy()
{
    auto* d = new StdSysXDescriptor;
    d->m_isVariable = true;
    d->m_patternOffsets = {1};
    d->m_patternValues = {0x7D};
    d->m_useBase = true;
    d->m_copyBytes = -2;
    d->m_srcOffset = 3;
    d->m_dstOffset = 8;
    return d;
}

RolandSysXDescriptor* RolandData()
{
    auto* d = new RolandSysXDescriptor;
    d->m_rolandAddressBytes = 3;
    d->m_rolandSize = 200;
    d->m_rolandInstrumentID = 0x16;
    return d;
}

void Recognise(const uint8_t* data, size_t size)
{
    OwnerWnd owner;
    VTBasics basics(&owner);
    FakeStudio studio;
    // An open destination for the first instrument; a Set for the second; new banks for the rest.
    VTDrvList* first = studio.AddInstrument("Synth A");
    VTDrvList* based = studio.AddDriver(first, 300, BasedCopy());
    based->m_pDataFile->m_pShdr->m_keepsDefinedBits = 1;
    studio.AddDriver(first, 100, WholeMessage(true));
    VTDrvList* second = studio.AddInstrument("Synth B");
    VTDrvList* roland = studio.AddDriver(second, 200, RolandData());
    roland->m_setMember = 1;
    FakeSetWnd set(studio);
    NamedWnd bank("TVTBank");
    studio.m_setWindow = &set;
    studio.m_bankWindow = &bank;
    DataFile* open = recogtest::MakeDataFile(100, 48);
    studio.m_held.push_back(open);
    owner.m_onAsked = [&] {
        const auto& asked = owner.m_asked.back();
        owner.m_destination = asked.first == 100 ? &bank : nullptr;
        owner.m_destinationFile = open;
    };

    VTInputProcessor processor(&owner, &basics);
    processor.ProcessSysXData(data, static_cast<unsigned>(size));
    const std::string path = g_dir + "/in.bin";
    diskfuzz::WriteBytes(path, data, size);
    processor.ProcessMIDIXFile(path.c_str());
    processor.ProcessSMFFile(path.c_str());
}

void Lines(const uint8_t* data, size_t size)
{
    CPtrArray lines;
    AddSysXLines(lines, data, static_cast<DWORD>(size), 0);
    DWORD message = 0;
    for (size_t i = 0; i < size && i < 3; ++i)
        message |= DWORD(data[i]) << (8 * i);
    lines.Add(new MidiLine(message, 0));
    lines.Add(new MsgLine(std::string(reinterpret_cast<const char*>(data), size).c_str(), 0));
    for (int i = 0; i < lines.GetSize(); ++i) {
        auto* line = static_cast<TextLine*>(lines[i]);
        char text[kTextLineMaxCopy] = {};
        line->AppendString(text);
        diskfuzz::Check(std::strlen(text) < sizeof text, "a copy text overran its buffer");
        CString midi;
        line->MIDIString(midi);
        delete line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("recognition");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Recognise(data, size);
    Lines(data, size);
    return 0;
}
