// VTGrpDoc: adding data files with the receive of empty components, copies and the set's name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/GrpDocShared.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr UINT kMayReceive = 33044;   // to the linking window: non-zero forbids the receive
constexpr UINT kShowText = 33085;     // a pending text to the window
using grpdoc::kRestoreEditor;
// The header byte set on an instrument's first component: its editors are not laid out one at
// a time.
using grpdoc::kNoAutoLayoutByte;

// No patch defined: the bit of every patch is set. Bytes past the patches (the part is padded
// to an even length) say nothing.
bool NothingDefined(const DataFile* file, DWORD patches)
{
    const DWORD bits = std::min<DWORD>(patches, file->m_bdefLen * 8);
    for (DWORD n = 0; n < bits; ++n)
        if (((file->m_pBdef[n / 8] >> (n % 8)) & 1) == 0)
            return false;
    return true;
}

// Deep copies of the other set's data files as new entries, stopping at the first failure.
std::vector<VTDataList*> CopyEntries(VTGrpDoc& from, VTBasics* basics)
{
    std::vector<VTDataList*> copies;
    for (VTDataList* entry : from.dataLists) {
        DataFile* copy = entry != nullptr && entry->m_pDataFile != nullptr && basics != nullptr
                             ? basics->AllocDataDup(entry->m_pDataFile)
                             : nullptr;
        if (copy == nullptr)
            break;
        copies.push_back(new VTDataList);
        copies.back()->m_pDataFile = copy;
    }
    for (size_t i = 0; i + 1 < copies.size(); ++i)
        copies[i]->m_pNext = copies[i + 1];
    return copies;
}

}  // namespace

bool NeedsReceive(const DataFile* file, int autoLoadTemp, int autoGroup)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return false;
    const bool considered = (synth->m_startUndefined != 0 && autoLoadTemp == 2 && synth->m_patchCount == 1) ||
                            (synth->m_startUndefined == 0 && autoLoadTemp != 0) || autoGroup != 0;
    if (!considered)
        return false;
    if (synth->m_romData == 0)
        return true;
    if (synth->m_usesPatchBits != 0)
        return file->m_pBdef == nullptr || file->m_bdefLen == 0 || NothingDefined(file, synth->m_patchCount);
    const DFXtra* xtra = GetXtra(file);
    return xtra != nullptr && xtra->m_notDefined != 0;
}

bool VTGrpDoc::AddDataFiles(CPtrArray* files, bool noReceive)
{
    const bool wasEmpty = dataLists.empty();
    GrpWindow* window = GetWndExists() ? GetWnd() : nullptr;
    std::vector<VTDataList*> added;
    for (int i = 0; files != nullptr && i < files->GetSize(); ++i) {
        auto* entry = new VTDataList;
        entry->m_pDataFile = static_cast<DataFile*>((*files)[i]);
        if (!added.empty())
            added.back()->m_pNext = entry;
        added.push_back(entry);
        const bool made = Add(entry);
        if (i == 0 && window != nullptr) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            if (synth != nullptr && reinterpret_cast<const BYTE*>(synth)[kNoAutoLayoutByte] == 0)
                window->ShowComponentBar();
        }
        if (!made)
            break;
    }
    // The set holds what it took; files after a failure stay the caller's.
    if (!added.empty())
        files->RemoveAt(0, static_cast<int>(added.size()));
    if (window != nullptr) {
        window->AddAllDataFiles(added.empty() ? nullptr : added.front());
        window->BuildInstrumentMenuList();
    }
    if (basics != nullptr && basics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram) {
        std::strcpy(fileRecord.name, "New");
        if (window != nullptr)
            window->GrpSetTitle();
    }
    const bool mayReceive = window == nullptr || window->mainFrame == nullptr ||
                            window->mainFrame->SendMessage(kMayReceive, 0, 0) == 0;
    if (!noReceive && wasEmpty && mayReceive && !added.empty() && basics != nullptr) {
        const int autoLoadTemp = basics->MainAutoLoadTempElements(-1);
        const int autoGroup = basics->MainAutoGroup(-1);
        std::vector<VTDataList*> receive;
        for (VTDataList* entry : added)
            if (NeedsReceive(entry->m_pDataFile, autoLoadTemp, autoGroup))
                receive.push_back(entry);
        if (!receive.empty() && window != nullptr) {
            window->CreateEditors(true);
            // Their own chain: the set's chain is rebuilt from dataLists whenever it is walked.
            for (size_t i = 0; i < receive.size(); ++i)
                receive[i]->m_pNext = i + 1 < receive.size() ? receive[i + 1] : nullptr;
            if (INNUMPORTS(nullptr) > 0 && OUTNUMPORTS(nullptr) > 0) {
                window->MidiRecvLinkedDataList(receive.front());
            } else {
                window->CreateEditors(false);
                window->PostMessage(kRestoreEditor);
            }
        }
    }
    if (window != nullptr) {
        CStringArray& texts = window->PendingTexts();
        for (int i = 0; i < texts.GetSize(); ++i)
            window->SendMessage(kShowText, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(texts[i])));
        texts.RemoveAll();
    }
    // The chain stays as the receive linked it: whoever walks the set rebuilds it first.
    GetCanSynchronize(true);
    return true;
}

VTDoc* VTGrpDoc::Duplicate()
{
    VTBasics* copyBasics = AllocVTBasics(basics != nullptr ? basics->GetMDIFrame() : nullptr);
    if (copyBasics == nullptr)
        return nullptr;
    if (basics != nullptr)
        basics->InitBasics(copyBasics);
    auto* copy = new VTGrpDoc(copyBasics);
    std::vector<VTDataList*> entries = CopyEntries(*this, basics);
    if (!entries.empty())
        copy->Add(entries.front());
    return copy;
}

bool VTGrpDoc::CopyFrom(VTGrpDoc* other, bool createDocuments)
{
    if (other == nullptr || other->dataLists.empty())
        return false;
    std::vector<VTDataList*> entries = CopyEntries(*other, basics);
    if (createDocuments && !entries.empty())
        Add(entries.front());
    else {
        std::unique_lock changing(componentsLock);
        dataLists.insert(dataLists.end(), entries.begin(), entries.end());
    }
    return true;
}

char* VTGrpDoc::GetSetName(char* buffer)
{
    const DataFile* first = GetDataFile();
    const DFXtra* xtra = GetXtra(first);
    if (dataLists.empty() || xtra == nullptr) {
        std::snprintf(buffer, 256, "%s", dataLists.empty() ? "Empty Set" : " Set");
        return buffer;
    }
    char name[sizeof xtra->m_instrumentName + 1] = {};
    std::memcpy(name, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
    if (basics != nullptr && basics->MainEnvironment(-1) == 0 && StudioDoc.GetInstrumentCount(name) >= 2)
        std::snprintf(buffer, 256, "%s (%d) Set", name, xtra->m_instance + 1);
    else
        std::snprintf(buffer, 256, "%s Set", name);
    return buffer;
}
