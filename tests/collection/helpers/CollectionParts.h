// Patches and banks for the collection tests, and a view that records what the document asks.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"

namespace colltest {

// The settings the collection reads, fixed for a test.
class TestBasics : public VTBasics {
public:
    int MainProgramType(int) override { return programType; }
    // Non-zero: no child documents, as inside a plug-in host.
    int MainEnvironment(int) override { return environment; }
    unsigned int GetTime32() override { return now; }

    int programType = 5;
    int environment = 1;
    unsigned int now = 1000;
};

struct Patch {
    const char* name = "Init";
    WORD id = 7;
    DWORD dataLength = 16;
    bool bank = false;
    DWORD xParent = 0;  // DFXtra origin patch id
    BYTE fill = 0;
    const char* file = "Patch";
    // 0: the name lives in the names part; else the name length inside the data.
    DWORD nameInData = 0;
};

inline DataFile* MakePatch(const Patch& p)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, "Demo Module");
    synth.m_instrumentId = p.id;
    synth.m_keepsDefinedBits = p.bank ? 1 : 0;
    synth.m_patchCount = p.bank ? 4 : 1;
    synth.m_dataLength = p.dataLength;
    synth.m_patchStride = p.dataLength;
    synth.m_namesInNamePart = p.nameInData == 0 ? 1 : 0;
    synth.m_nameLength = p.nameInData;
    synth.m_instrumentKind = 3;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, std::max<DWORD>(p.dataLength, p.nameInData));
    std::memset(file->m_pBody, p.fill, file->m_bodyLen);
    if (p.nameInData == 0) {
        AllocChunk(&file->m_pName, &file->m_nameLen, 33);
        std::strncpy(file->m_pName, p.name, 32);
    } else {
        std::memset(file->m_pBody, ' ', p.nameInData);
        std::memcpy(file->m_pBody, p.name, std::min<size_t>(std::strlen(p.name), p.nameInData));
    }
    AllocChunk(&file->m_pFile, &file->m_fileLen, 64);
    std::strncpy(file->m_pFile, p.file, 63);
    DFXtra xtra{};
    std::strcpy(xtra.m_instrumentName, "Demo");
    xtra.m_parent = p.xParent;
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

inline VTDataList* EntryOf(DataFile* file)
{
    auto* entry = new VTDataList;
    entry->m_pDataFile = file;
    return entry;
}

// Stores a data file the way a drop does (code 35); the answer of KLMoveTo.
inline int Store(VTDBaseDoc& doc, DataFile* file, DataFile* inPlace = nullptr)
{
    Message record{};
    record.m_code = 35;
    record.m_args[0] = file;
    record.m_args[1] = inPlace;
    int answer = doc.KLMoveTo(&record, 0);
    if (record.m_args[0] != nullptr)
        FreeDataFile(static_cast<DataFile*>(record.m_args[0]));
    return answer;
}

inline std::vector<std::string> Names(VTDBaseDoc& doc)
{
    std::vector<std::string> names;
    for (VTDataList* entry : doc.Entries())
        names.push_back(entry->m_pDataFile != nullptr ? doc.PatchName(entry->m_pDataFile) : "<set>");
    return names;
}

// Answers every message box with its first button instead of a person, and counts them (the
// disk layer reports its own failures in boxes).
struct SilentBoxes {
    SilentBoxes()
    {
        HsSetAlertHook(
            [](const HsAlert&, void* context) {
                ++static_cast<SilentBoxes*>(context)->shown;
                return 0;
            },
            this);
    }
    ~SilentBoxes() { HsSetAlertHook(nullptr, nullptr); }
    SilentBoxes(const SilentBoxes&) = delete;
    SilentBoxes& operator=(const SilentBoxes&) = delete;
    int shown = 0;
};

// Records the document's calls on its window.
class RecordingView : public DBaseView {
public:
    void AddRow(const char* text, int icon, VTDataList* entry) override
    {
        rows.push_back(text);
        icons.push_back(icon);
        (void)entry;
    }
    void InvalidateList(bool) override { ++invalidated; }
    void FocusList() override { ++focused; }
    void NotifyDBaseChange() override { ++notified; }
    void ListBoxSelChange() override { ++selChanged; }
    void DBaseSetTitle() override { ++titled; }
    CWnd* OwnerWnd() override { return owner; }
    bool AskSavePath(const char* folder, const char* name, std::string* path) override
    {
        askedFolder = folder;
        askedName = name;
        if (savePath.empty())
            return false;
        *path = savePath;
        return true;
    }
    LRESULT SendToWindow(UINT message, WPARAM w, LPARAM l) override
    {
        sent.push_back(message);
        if (message == 0x8000 && doc != nullptr &&
            reinterpret_cast<Message*>(l)->m_code == 35)
            return doc->KLMoveTo(reinterpret_cast<Message*>(l), 0);
        (void)w;
        return 0;
    }

    int RowCount() override { return static_cast<int>(selected.size()); }
    void SelectRow(int row, bool on) override
    {
        if (row >= 0 && row < RowCount())
            selected[static_cast<size_t>(row)] = on;
    }
    int FirstSelectedRow() override
    {
        for (int i = 0; i < RowCount(); ++i)
            if (selected[static_cast<size_t>(i)])
                return i;
        return -1;
    }
    void SetSplitPos(int pos) override { splitPos = pos; }
    int Width() override { return width; }
    bool EditorPaneShown() override { return paneShown; }

    VTDBaseDoc* doc = nullptr;  // set: code 35 stores into it, as the window does
    std::vector<bool> selected;  // one per row
    int width = 0;
    bool paneShown = false;
    int splitPos = -1;
    CWnd* owner = nullptr;
    std::string savePath;       // empty: the dialog is cancelled
    std::string askedFolder, askedName;
    std::vector<std::string> rows;
    std::vector<int> icons;
    std::vector<UINT> sent;
    int invalidated = 0, focused = 0, notified = 0, selChanged = 0, titled = 0;
};

}  // namespace colltest
