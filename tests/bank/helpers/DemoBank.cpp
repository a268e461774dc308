// The bank tests' demo instrument, recording services object and recording bank window.
#include "DemoBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "TempHome.h"
#include "core/DefinedPatches.h"
#include "midi/DemoInstrument.h"
#include "studio/VTStudioDoc.h"

namespace banktest {

int RecordingBasics::SendDataPort(unsigned char* data, unsigned int length, unsigned char port)
{
    sent.push_back({port, Bytes(data, data + length)});
    return 0;
}

int RecordingBasics::PlayTonesPort(int mode, int channel, int port)
{
    tones.insert(tones.end(), {mode, channel, port});
    return 1;
}

int RecordingBasics::MidiIODataFile(CWnd*, int mode, DataFile* file, int status, void*)
{
    Transfer transfer{mode, status, {}};
    // The elements are copied during the call, so the record does not depend on the file's
    // selection list afterwards. No file or no selection gives an empty list.
    if (file != nullptr && file->m_pSelection != nullptr)
        for (int i = 0; i < file->m_pSelection->GetSize(); ++i)
            transfer.elements.push_back((*file->m_pSelection)[i]);
    transfers.push_back(std::move(transfer));
    return transferResult;
}

CWnd* RecordingBasics::OpenVTMidiOutStatus(CWnd*, int, unsigned int count)
{
    statusBytes.push_back(count);
    return nullptr;
}

bool RecordingBank::GridIsSelected(int n)
{
    return std::find(selected.begin(), selected.end(), n) != selected.end();
}

void RecordingBank::GridSelect(int n, bool select)
{
    // A patch is held at most once, in the order of selection, so selecting it again changes
    // nothing and one deselect removes it.
    if (!select)
        std::erase(selected, n);
    else if (!GridIsSelected(n))
        selected.push_back(n);
}

LRESULT RecordingBank::SendToOwner(UINT message, WPARAM wParam, LPARAM)
{
    toOwner.emplace_back(message, wParam);
    return 0;
}

void RecordingBank::UpdateEditWin(DataFile* copy)
{
    // The window owns the copy it is given, so the bytes have to be taken before the file is
    // freed.
    editorCopies.push_back(ProgramPatch(copy));
    FreeDataFile(copy);
}

DemoStudio::DemoStudio() : m_savedServices(StudioDoc.m_services)
{
    const std::string root = tvtest::MakeTempDir("demo");
    const std::string instruments = root + "/Instruments";
    std::filesystem::copy(std::string(TV_RESOURCE_SOURCE_DIR) + "/Instruments", instruments,
                          std::filesystem::copy_options::recursive);
    std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s",
                  instruments.c_str());
    // Both the path and the services have to be in place before AddInstrument, which loads the
    // module from the copied folder. The previous services pointer was saved in the initializer
    // list.
    StudioDoc.m_services = &m_services;
    m_installed = StudioDoc.AddInstrument("Demo Synth.ini", nullptr) != nullptr &&
                  StudioDoc.GetDriverWithID(kDemoProgram) != nullptr &&
                  StudioDoc.GetDriverWithID(kDemoBank) != nullptr;
}

DemoStudio::~DemoStudio()
{
    // The drivers go while this object's services are still installed; the old pointer must be
    // back before m_services is destroyed with the object.
    StudioDoc.DeleteAllDrivers(0);
    StudioDoc.m_services = m_savedServices;
    VTBasics::InstrumentPath[0] = 0;
}

DataFile* DemoStudio::NewBank() const
{
    DataFile* bank = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kDemoBank));
    // Every patch defined, as after a receive.
    for (int n = 0; bank != nullptr && n < kDemoPatches; ++n)
        VTBankNotDefined::SetPatchDefined(bank, n, true);
    return bank;
}

DataFile* DemoStudio::NewProgram() const
{
    return StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kDemoProgram));
}

void DemoBankTest::SetUp()
{
    ASSERT_TRUE(m_studio.Installed());
    m_basics = new RecordingBasics;
    DataFile* bank = m_studio.NewBank();
    ASSERT_NE(bank, nullptr);
    for (int n = 0; n < kDemoPatches; ++n)
        FillPatch(bank, n);
    // The document takes over both the services and the bank; m_basics and m_bank are plain
    // pointers that are valid only as long as m_doc lives.
    m_doc.reset(new VTBankDoc(m_basics, bank, nullptr, nullptr));
    m_bank = bank;
}

Bytes BankPatch(const DataFile* bank, int n)
{
    // Patch 5 starts at 4 + 5 * 64 = 324 and ends before 388.
    const BYTE* at = bank->m_pBody + kDemoBankHead + n * kDemoPatchBytes;
    return Bytes(at, at + kDemoPatchBytes);
}

Bytes ProgramPatch(const DataFile* program)
{
    const BYTE* at = program->m_pBody + 4;
    return Bytes(at, at + kDemoPatchBytes);
}

void FillPatch(DataFile* bank, int n)
{
    BYTE* at = bank->m_pBody + kDemoBankHead + n * kDemoPatchBytes;
    // The mask keeps each byte within the 7 bits allowed for data inside a SysEx message. The
    // first byte alone tells the 16 patches apart: it is 1 for patch 0, 8 for patch 1 and 106 for
    // patch 15, so the mask never wraps it.
    for (int i = 0; i < kDemoPatchBytes; ++i)
        at[i] = static_cast<BYTE>((n * 7 + i * 3 + 1) & 0x7F);
}

void SetUndefined(DataFile* bank, int n) { VTBankNotDefined::SetPatchDefined(bank, n, false); }

Bytes ProgramDump(const Bytes& patch) { return tvtest::DemoInstrument::Message(0, 0x10, patch); }

}  // namespace banktest
