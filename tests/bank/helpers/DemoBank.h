// Shared by the bank document's auditioning, exchange and transmit tests: the shipped demo
// instrument installed in the studio from a copy of its module, banks and programs made from
// its drivers, a services object that records what goes to the ports, the monitor and the
// transfers, and a bank window that records what the document asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"

namespace banktest {

using Bytes = std::vector<BYTE>;

constexpr WORD kDemoProgram = 7001;
constexpr WORD kDemoBank = 7002;
constexpr int kDemoPatches = 16;
constexpr int kDemoPatchBytes = 64;
constexpr DWORD kDemoBankHead = 4;  // F0 7D 0n 12 before the first patch

class RecordingBasics : public VTBasics {
public:
    struct Sent {
        int port;
        Bytes bytes;
    };
    struct Transfer {
        int mode;
        int status;
        std::vector<DWORD> elements;  // the element list attached at the time; empty for none
    };

    int SendDataPort(unsigned char* data, unsigned int length, unsigned char port) override;
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    int MidiPatchBay(Synth*) override { return ++patchBay, 1; }
    int MidiPBayRevert(Synth*) override { return ++patchBayRevert, 1; }
    int PlayTonesPort(int mode, int channel, int port) override;
    void CreateDelayEvent(int, unsigned int ms) override { delays.push_back(ms); }
    int MidiIODataFile(CWnd*, int mode, DataFile* file, int status, void*) override;
    CWnd* OpenVTMidiOutStatus(CWnd*, int, unsigned int count) override;
    int TrackMIDIInMode(bool track) override { return tracking.push_back(track), 0; }
    int DiskMidiAuto(char*, char*, DataFile*, short, char*, VTDataList*) override { return 0; }
    int MainAudition(int) override { return audition; }
    int MainBankAudition(int) override { return bankAudition; }
    int MainUseSynchronizedEditing(int) override { return syncEditing; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    int MainEditPatchUsingPatchNumber(int) override { return 0; }

    std::vector<Sent> sent;
    std::vector<std::string> monitor;
    int patchBay = 0;
    int patchBayRevert = 0;
    std::vector<int> tones;  // mode, channel, port of each call, one after another
    std::vector<unsigned> delays;
    std::vector<Transfer> transfers;
    std::vector<unsigned> statusBytes;
    std::vector<bool> tracking;
    int transferResult = 1;
    int audition = 1;
    int bankAudition = 0;
    int syncEditing = 0;
};

// A bank window that the document can talk to without being shown: which patches the grid
// selects, and what the document asked of it.
class RecordingBank : public TVTBank {
public:
    bool GridIsSelected(int n) override;
    void GridSelect(int n, bool select) override;
    void ListBoxSelChange() override { ++selectionChanges; }
    LRESULT SendToOwner(UINT message, WPARAM wParam, LPARAM) override;
    int VerifyForParentChild(int) override { return verify; }
    void UpdateEditWin(DataFile* copy) override;
    void Redisplay() override { ++redisplays; }

    std::vector<int> selected;
    int selectionChanges = 0;
    std::vector<std::pair<UINT, WPARAM>> toOwner;
    int verify = 0;
    int redisplays = 0;
    std::vector<Bytes> editorCopies;
};

// Installs the shipped demo instrument, from a copy of its module, as the studio's one
// instrument for the life of the object.
class DemoStudio {
public:
    DemoStudio();
    ~DemoStudio();
    DemoStudio(const DemoStudio&) = delete;
    DemoStudio& operator=(const DemoStudio&) = delete;

    bool Installed() const { return m_installed; }
    // New working files of the two drivers, the bank's patches all defined; the caller frees
    // them.
    DataFile* NewBank() const;
    DataFile* NewProgram() const;

private:
    VTBasics m_services;
    VTBasics* m_savedServices;
    bool m_installed = false;
};

struct DocDeleter {
    void operator()(VTBankDoc* doc) const { delete doc; }
};
using DocPtr = std::unique_ptr<VTBankDoc, DocDeleter>;
struct FileDeleter {
    void operator()(DataFile* file) const { FreeDataFile(file); }
};
using FilePtr = std::unique_ptr<DataFile, FileDeleter>;

// A document of a demo bank whose patches hold bytes of their own, all defined, over a
// recording services object.
class DemoBankTest : public ::testing::Test {
protected:
    void SetUp() override;

    DemoStudio m_studio;
    RecordingBasics* m_basics = nullptr;  // the document's
    DocPtr m_doc;
    DataFile* m_bank = nullptr;           // the document's
};

// Patch n's 64 bytes in a demo bank, and the demo program's.
Bytes BankPatch(const DataFile* bank, int n);
Bytes ProgramPatch(const DataFile* program);
// Fills patch n with bytes that differ from every other patch's.
void FillPatch(DataFile* bank, int n);
// Marks patch n of a bank not defined.
void SetUndefined(DataFile* bank, int n);
// A program dump of the demo instrument holding the bytes (device 0).
Bytes ProgramDump(const Bytes& patch);

}  // namespace banktest
