// The shipped Nautilus set without a window, in real documents: the set file read from the
// built module into a set document, whose components become bank documents and editor
// documents; an editor's template is loaded on demand, its custom controls loading the built
// panel libraries from the module's "Linux" folder. The services record what goes to the ports
// (the send path) and the macro runs with W to Z; boxes are answered through the alert hook; the
// clock the libraries' timers see is the test's; SysEx reaches a custom control as the input
// layer hands it on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedBasics.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGrpDoc.h"

namespace tvtest {

// Services that read the built module and share one record: every copy the set makes for its
// documents records into the set's.
class NautilusSetBasics : public ScriptedBasics {
public:
    struct Record {
        std::vector<Bytes> sends;         // what went to the ports, each with its port below
        std::vector<int> sendPorts;
        std::vector<std::string> monitor;
        std::vector<std::string> boxes;   // "caption / text" of each box, answered `answer`
    };
    NautilusSetBasics(std::shared_ptr<Record> record, std::string instruments)
        : m_record(std::move(record)), m_instruments(std::move(instruments))
    {
    }
    VTBasics* DupBasics() override
    {
        auto* copy = new NautilusSetBasics(m_record, m_instruments);
        InitBasics(copy);
        return copy;
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_instruments.c_str());
        return 1;
    }
    int SendDataPort(unsigned char* data, unsigned int length, unsigned char port) override
    {
        m_record->sends.emplace_back(data, data + length);
        m_record->sendPorts.push_back(port);
        return ScriptedBasics::SendDataPort(data, length, port);
    }
    void MonitorMsg(const char* text) override { m_record->monitor.emplace_back(text != nullptr ? text : ""); }

private:
    std::shared_ptr<Record> m_record;
    std::string m_instruments;
};

class NautilusSet {
public:
    // The set file of the built module, `TV_NAUTILUS_SET`.
    NautilusSet()
        : m_path(TV_NAUTILUS_SET),
          record(std::make_shared<NautilusSetBasics::Record>()),
          basics(new NautilusSetBasics(record, m_path.parent_path().parent_path().string()))
    {
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                auto* set = static_cast<NautilusSet*>(self);
                set->record->boxes.push_back(std::string(alert.caption ? alert.caption : "") + " / " +
                                             (alert.text ? alert.text : ""));
                return set->answer;
            },
            this);
        VTDataList* list = nullptr;
        read = DiskDataBaseRead(basics, 0, m_path.parent_path().c_str(), m_path.filename().c_str(), &list);
        doc = std::make_unique<VTGrpDoc>(basics);
        made = read && doc->Add(list);
    }
    ~NautilusSet()
    {
        doc.reset();
        HsSetAlertHook(nullptr, nullptr);
    }
    NautilusSet(const NautilusSet&) = delete;
    NautilusSet& operator=(const NautilusSet&) = delete;

    VTDataList* Entry(WORD id) const { return doc->GetDataListForID(id); }
    DataFile* Bank(WORD id) const
    {
        VTDataList* entry = Entry(id);
        return entry != nullptr ? entry->m_pDataFile : nullptr;
    }
    // The editor document of a component, its template loaded once; null when it has none.
    VTEditDoc* Editor(WORD id)
    {
        VTDataList* entry = Entry(id);
        auto* editor = entry != nullptr ? dynamic_cast<VTEditDoc*>(entry->m_pChildDoc) : nullptr;
        if (editor != nullptr && editor->m_controls.GetSize() == 0 && !editor->LoadTemplate(nullptr))
            return nullptr;
        return editor;
    }
    // A custom control of an editor and the library it hosts; null when not loaded.
    VTCustomControl* Custom(WORD editor, int control)
    {
        VTEditDoc* doc = Editor(editor);
        VTControl* found = doc != nullptr ? doc->m_controls.GetControlByID(control) : nullptr;
        return dynamic_cast<VTCustomControl*>(found);
    }
    // The global editor's control 11 with the hub library loaded; null when it is not.
    VTCustomControl* Hub()
    {
        VTCustomControl* hub = Custom(9884, 11);
        return hub != nullptr && hub->GetCustomInterface() != nullptr ? hub : nullptr;
    }
    // The time the libraries' timers are told, in ms: every custom control of the loaded
    // editors gets it as the editor's timer hands it on.
    void Clock(unsigned long now)
    {
        for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
            if (auto* editor = dynamic_cast<VTEditDoc*>(entry->m_pChildDoc))
                for (int i = 0; i < editor->m_controls.GetSize(); ++i)
                    if (auto* custom = dynamic_cast<VTCustomControl*>(editor->m_controls.GetAt(i)))
                        if (VTCustomInterface* library = custom->GetCustomInterface())
                            library->OnTimer(now);
    }
    // A SysEx message from input port `port`, handed to the custom control as the input layer does.
    static void Feed(VTCustomControl* control, std::vector<BYTE> message, int port)
    {
        if (control != nullptr)
            control->SysXFlow(message.data(), static_cast<unsigned>(message.size()), port);
    }

    std::filesystem::path m_path;
    std::shared_ptr<NautilusSetBasics::Record> record;
    NautilusSetBasics* basics;  // the set document's: it deletes them
    std::unique_ptr<VTGrpDoc> doc;
    bool read = false;
    bool made = false;
    int answer = 0;  // the button pressed in every box: 0 the first (Yes, OK)
};

// A test over the shipped set whose hub has loaded.
class NautilusSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
        ASSERT_TRUE(set.made);
        hub = set.Hub();
        ASSERT_NE(hub, nullptr);
    }
    NautilusSet set;
    VTCustomControl* hub = nullptr;
};

}  // namespace tvtest
