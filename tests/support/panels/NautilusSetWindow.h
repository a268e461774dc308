// The shipped Nautilus set in a set window without a display: the set file read from the built
// module into a set document and its window, which binds the module's parent/child library
// through its own search, as a set opened with File > Open does. Object bytes are written and
// read at the object's own offsets through the set document's byte records (sub-codes 103 and
// 102), the path the editors and macros take, apart from the library's callback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "sets/ParentChild.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "tests/support/panels/NautilusSet.h"

namespace tvtest {

// The host's buffer for one reference text.
constexpr size_t kNamesBuffer = 50000;

class NautilusSetWindow {
public:
    // Every component of the set, or the global editor (whose template the library is found
    // beside) and those with the IDs given.
    explicit NautilusSetWindow(std::initializer_list<WORD> keep = {})
        : path(TV_NAUTILUS_SET),
          record(std::make_shared<NautilusSetBasics::Record>()),
          basics(new NautilusSetBasics(record, path.parent_path().parent_path().string()))
    {
        VTDataList* list = nullptr;
        read = DiskDataBaseRead(basics, 0, path.parent_path().c_str(), path.filename().c_str(), &list);
        if (keep.size() > 0)
            list = Kept(list, keep);
        auto* doc = new VTGrpDoc(basics);
        doc->Add(list);
        window = std::make_unique<TVTGrp>(doc, path.parent_path().c_str(), path.filename().c_str(), nullptr, nullptr,
                                          nullptr, nullptr, nullptr, 0, false, nullptr);
        window->AddAllDataFiles(doc->GrpBuildDataList());
        window->OpenParentChildDll();
    }
    NautilusSetWindow(const NautilusSetWindow&) = delete;
    NautilusSetWindow& operator=(const NautilusSetWindow&) = delete;

    VTGrpDoc* Doc() const { return window->doc; }
    ParentChildDll* Library() const { return window->parentChildDll; }
    ParentChildCallback* Callback() const { return window->parentChildCallback; }
    DataFile* Bank(WORD id) const
    {
        VTDataList* entry = window->BankEntry(id);
        return entry != nullptr ? entry->m_pDataFile : nullptr;
    }

    // The access object of the global editor's hub control, through which the editor's panels
    // read bank bytes; null when the hub does not load.
    VTAccess* EditorAccess() const
    {
        VTDataList* entry = window->BankEntry(9884);
        auto* editor = entry != nullptr ? dynamic_cast<VTEditDoc*>(entry->m_pChildDoc) : nullptr;
        if (editor == nullptr || (editor->m_controls.GetSize() == 0 && !editor->LoadTemplate(nullptr)))
            return nullptr;
        auto* hub = dynamic_cast<VTCustomControl*>(editor->m_controls.GetControlByID(11));
        VTCustomInterface* library = hub != nullptr ? hub->GetCustomInterface() : nullptr;
        return library != nullptr ? library->m_pAccess : nullptr;
    }

    // Logical byte `offset` of patch `patch` of component `id`, -1 when the set refuses it.
    int Get(WORD id, int patch, int offset) const
    {
        Message r = Record(102, id, patch, offset);
        if (Doc()->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r)) == 0)
            return -1;
        const int64_t value = r.m_value;
        return static_cast<int>(value);
    }
    bool Put(WORD id, int patch, int offset, int value) const
    {
        Message r = Record(103, id, patch, offset);
        r.m_value = value;
        return Doc()->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r)) != 0;
    }
    // 16 bits, low byte first.
    int GetWord(WORD id, int patch, int offset) const
    {
        const int low = Get(id, patch, offset);
        const int high = Get(id, patch, offset + 1);
        return low < 0 || high < 0 ? -1 : high * 256 + low;
    }
    void PutWord(WORD id, int patch, int offset, int value) const
    {
        Put(id, patch, offset, value & 0xFF);
        Put(id, patch, offset + 1, value >> 8);
    }
    // The object's name: its first 24 bytes, padded with blanks.
    void Name(WORD id, int patch, const std::string& name) const
    {
        for (int i = 0; i < 24; ++i)
            Put(id, patch, i, i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : ' ');
    }
    // A program bank of HD-1 programs: its type name.
    void MakeHD1(WORD id) const
    {
        if (DataFile* file = Bank(id))
            std::strncpy(file->m_pShdr->m_dataType, "HD-1", sizeof file->m_pShdr->m_dataType);
    }
    // The reference text the library writes into the host's buffer.
    std::string NamesFor(int id, int patch) const
    {
        std::vector<char> text(kNamesBuffer, '\x7F');
        Library()->GetNamesFor(id, patch, text.data());
        text.back() = 0;
        return text.data();
    }

    std::filesystem::path path;
    std::shared_ptr<NautilusSetBasics::Record> record;
    NautilusSetBasics* basics;  // the set document's
    std::unique_ptr<TVTGrp> window;
    bool read = false;

private:
    static Message Record(BYTE code, WORD id, int patch, int offset)
    {
        Message r{};
        r.m_code = code;
        r.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(offset));
        r.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(id));
        r.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(patch));
        return r;
    }
    static VTDataList* Kept(VTDataList* list, std::initializer_list<WORD> keep)
    {
        VTDataList* first = nullptr;
        VTDataList** tail = &first;
        while (list != nullptr) {
            VTDataList* entry = list;
            list = list->m_pNext;
            entry->m_pNext = nullptr;
            const Synth* s = GetSynth(entry->m_pDataFile);
            if (s != nullptr && (s->m_instrumentId == 9884 ||
                                 std::find(keep.begin(), keep.end(), s->m_instrumentId) != keep.end())) {
                *tail = entry;
                tail = &entry->m_pNext;
                continue;
            }
            FreeDataFile(entry->m_pDataFile);
            FreeDataList(entry);
        }
        return first;
    }
};

}  // namespace tvtest
