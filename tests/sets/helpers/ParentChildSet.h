// A set for the parent/child tests: a multi bank (ID 10) whose patches name their children by
// the test library's rules (byte 0 the child bank, bytes 1 to 4 the child patches, 0x7F none),
// child banks of IDs 20 and 21, a services object that finds the test library where a test put
// it, and component windows that record what they are sent.
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/SetComponents.h"

namespace pctest {

constexpr WORD kMultiBank = 10;
constexpr WORD kChildBank = 20;
constexpr WORD kOtherChildBank = 21;
constexpr BYTE kNone = 0x7F;
constexpr int kPatchBytes = 12;
constexpr int kNameAt = 6;  // a patch's name: 4 characters

class PcBasics : public VTBasics {
public:
    PcBasics() : VTBasics(nullptr) {}
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", instruments.c_str());
        return 1;
    }
    int MainGetProgramPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", program.c_str());
        return 1;
    }
    int MainShowParentChildRelationships(int) override { return showReferences ? 1 : 0; }
    int MainProgramType(int) override { return programType; }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    int MidiIODataFile(CWnd* window, int mode, DataFile* file, int status, void* event) override
    {
        const Synth* s = GetSynth(file);
        sent.push_back(s != nullptr ? s->m_dataLength : 0);
        return transmits ? VTBasics::MidiIODataFile(window, mode, file, status, event) : 1;
    }

    std::string instruments;
    std::string program;
    bool showReferences = true;
    int programType = 3;
    bool transmits = false;  // data files go out through the MIDI ports
    std::vector<std::string> monitor;
    std::vector<DWORD> sent;
};

// A component window: answers the record codes and messages a bank window answers, and keeps
// what it was sent.
class BankWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER && lParam != 0) {
            auto* record = reinterpret_cast<Message*>(lParam);
            codes.push_back(record->m_code);
            if (record->m_code == 52 && !heldName.empty()) {
                std::snprintf(static_cast<char*>(record->m_args[1]), 256, "%s", heldName.c_str());
                return 1;
            }
            if (record->m_code == 53 && holdsAt >= 0) {
                record->m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(holdsAt));
                return 1;
            }
            if (record->m_code == 55)
                return copyAnswer;
            if (record->m_code == 34)
                return kind;
            if (record->m_code == 107)
                return refuses ? 1 : 0;
            return 0;
        }
        messages.push_back({message, wParam});
        if (message == 33015)
            return reinterpret_cast<LRESULT>(buffer);
        return 0;
    }
    std::vector<int> codes;
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::string heldName;
    int holdsAt = -1;
    LRESULT copyAnswer = -1;
    LRESULT kind = 17000;
    bool refuses = false;
    char* buffer = nullptr;
};

struct Bank {
    WORD id;
    DWORD patches = 4;
    const char* unitType = "MU";
    WORD related = 0;  // the multi bank of a child bank, the child bank of a multi bank
    bool multis = false;
    bool children = false;
    const char* definition = "Alpha/Alpha.klt";
    const char* instrument = "Alpha";
};

inline DataFile* MakeBank(const Bank& b)
{
    DataFile* file = setstest::MakeComponent(
        {.id = b.id, .bank = true, .instrument = b.instrument, .patches = b.patches, .paramBytes = kPatchBytes,
         .stride = kPatchBytes, .fill = kNone});
    Synth* s = GetSynth(file);
    std::strncpy(s->m_unitType, b.unitType, sizeof s->m_unitType);
    std::strncpy(s->m_defn, b.definition, sizeof s->m_defn - 1);
    s->m_legacy202 = b.related;
    s->m_bankSelect1 = b.multis ? 1 : 0;
    s->m_bankOption = b.children ? 1 : 0;
    s->m_secondId = static_cast<WORD>(b.id + 100);
    s->m_nameOffset = kNameAt;
    s->m_nameLength = 4;
    for (DWORD p = 0; p < b.patches; ++p) {
        BYTE* patch = file->m_pBody + p * kPatchBytes;
        patch[0] = 0;
        std::snprintf(reinterpret_cast<char*>(patch + kNameAt), 5, "P%d", static_cast<int>(b.id * 10 + p) % 1000);
    }
    return file;
}

// Patch p of the bank refers to the children (patches of childBank).
inline void Refer(DataFile* bank, int p, WORD childBank, std::initializer_list<int> children)
{
    BYTE* patch = bank->m_pBody + static_cast<size_t>(p) * kPatchBytes;
    patch[0] = static_cast<BYTE>(childBank);
    int k = 1;
    for (int child : children)
        patch[k++] = static_cast<BYTE>(child);
}

// A set window without a display over banks, each with a recording window.
struct PcSet {
    explicit PcSet(std::initializer_list<Bank> banks) : basics(new PcBasics), doc(new VTGrpDoc(basics))
    {
        VTDataList* chain = nullptr;
        VTDataList** tail = &chain;
        for (const Bank& b : banks) {
            *tail = new VTDataList;
            (*tail)->m_pDataFile = MakeBank(b);
            tail = &(*tail)->m_pNext;
        }
        doc->Add(chain);
        window = std::make_unique<TVTGrp>(doc, "", "Refs.kls", nullptr, nullptr, nullptr, nullptr, nullptr, 0, false,
                                          nullptr);
        window->AddAllDataFiles(doc->GrpBuildDataList());
        windows.resize(doc->dataLists.size());
        for (size_t i = 0; i < windows.size(); ++i)
            doc->dataLists[i]->m_pEditorWnd = &windows[i];
    }
    ~PcSet()
    {
        if (window != nullptr)
            Close();
    }
    void Close()
    {
        for (VTDataList* entry : doc->dataLists)
            entry->m_pEditorWnd = nullptr;
        window.reset();
    }
    DataFile* File(WORD id) { return window->BankEntry(id)->m_pDataFile; }
    BankWnd& Window(WORD id)
    {
        for (size_t i = 0; i < doc->dataLists.size(); ++i)
            if (GetSynth(doc->dataLists[i]->m_pDataFile)->m_instrumentId == id)
                return windows[i];
        return windows.front();
    }

    PcBasics* basics;
    VTGrpDoc* doc;  // the window's
    std::deque<BankWnd> windows;
    std::unique_ptr<TVTGrp> window;
};

// Puts the test library where the set's template folder looks first.
inline std::string InstallLibrary(const std::string& instruments, const std::string& file)
{
    const std::filesystem::path folder = std::filesystem::path(instruments) / "Alpha" / "Linux";
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / file;
    std::filesystem::copy_file(TV_TEST_PARENTCHILD_LIBRARY, target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
}

inline std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace pctest
