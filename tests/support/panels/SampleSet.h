// The shipped Nautilus set headless with its sample catalogue filled by the device emulator: the
// global editor's PanelSampleLists asks (macros 38 and 39 through the editor's send path) and
// the emulator's replies come back through the global editor's input port. The editors that
// show sample pop-ups get string-list controls of the names the catalogue looks for, each
// bound to a byte of the editor's patch.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "core/VTBasics.h"
#include "editor/VTEditDoc.h"
#include "midi/NautilusDevice.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "tests/support/panels/NautilusSet.h"
#include "tests/support/panels/SampleCatalogue.h"

namespace tvtest {

class SampleSetTest : public NautilusSetTest {
public:
    static constexpr WORD kGlobal = 9884;

    // The catalogue object of an editor's control 8; null when it has none.
    PanelSampleLists* Lists(WORD editor)
    {
        VTCustomControl* control = set.Custom(editor, 8);
        return control != nullptr ? static_cast<PanelSampleLists*>(control->GetCustomInterface()) : nullptr;
    }
    // A whole pass of the catalogue of that version, answered by the emulator; false when the
    // global editor has no catalogue or the pass did not end.
    bool FeedCatalogue(int version = 3)
    {
        PanelSampleLists* global = Lists(kGlobal);
        VTEditDoc* editor = set.Editor(kGlobal);
        if (global == nullptr || editor == nullptr)
            return false;
        global->m_version = version;
        global->Initialize();
        const int port = editor->Callback()->GetInfo()->m_portIn;
        set.record->sends.clear();
        global->Fn(58, 0, 0, 0, 0);
        size_t answered = 0;
        for (int i = 0; i < 1000 && answered < set.record->sends.size(); ++i) {
            const Bytes request = set.record->sends[answered++];
            for (const Bytes& reply : device.Handle(request))
                NautilusSet::Feed(set.Custom(kGlobal, 8), reply, port);
        }
        return answered > 0 && !global->GetSampleInfo()->m_waiting;
    }
    // A string-list control of the editor, named, bound to byte `offset` of its patch.
    VTCharStrControl* AddList(WORD editor, int id, const std::string& name, int offset)
    {
        VTEditDoc* doc = set.Editor(editor);
        if (doc == nullptr)
            return nullptr;
        auto* list = static_cast<VTCharStrControl*>(CreateCharStrControl(*doc->Callback()));
        list->m_id = static_cast<WORD>(id);
        std::snprintf(list->m_name, sizeof list->m_name, "%s", name.c_str());
        list->m_pCommon->m_retrieveOffset = list->m_pCommon->m_storeOffset = static_cast<DWORD>(offset);
        list->m_pCommon->m_min = 0;
        list->m_pCommon->m_max = 127;
        doc->m_controls.Add(list);
        return list;
    }
    // Stores a value as the patch holds it, whatever the control's map.
    static void Store(VTControl* control, int value)
    {
        VTCommon* block = control->GetCommon(-1);
        CDWordArray map;
        block->GetMap(map);
        CDWordArray none;
        block->SetMap(none);
        control->m_pCallback->SetDataOnly(block, value, false);
        block->SetMap(map);
    }
    static std::vector<std::string> Entries(const VTCharStrControl* list)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < list->m_numStrings; ++i)
            entries.emplace_back(&list->m_table[static_cast<size_t>(i) * list->m_numChars]);
        return entries;
    }
    static std::vector<int> Map(VTControl* control)
    {
        CDWordArray values;
        control->GetCommon(-1)->GetMap(values);
        return std::vector<int>(values.begin(), values.end());
    }
    // The selected bank of an editor (its variables 1200 to 1215).
    void Select(WORD editor, const std::array<uint8_t, 16>& uuid)
    {
        VTAccess* access = Lists(editor)->m_pAccess;
        for (int i = 0; i < 16; ++i)
            access->SetVar(1200 + i, uuid[static_cast<size_t>(i)]);
    }

    NautilusDevice device{0};
};

}  // namespace tvtest
