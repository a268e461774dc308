// The add-in's flavours: what each passes on of a host parameter change, its questions about
// parameters, the parameter value list, the host parameter ids the templates give the set's
// components, and the parameter names, texts and properties.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/VTCommon.h"
#include "controls/VTGraphControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTToggleControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "plugins/common/HostFlavours.h"
#include "templates/KltBuilder.h"
#include "templates/VTWndo.h"
#include "tests/plugins/helpers/AddinFixture.h"

namespace {

float FloatOf(LPARAM l)
{
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(l));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class HostFlavours : public ::testing::Test {
protected:
    template <class Flavour, class... Args>
    std::unique_ptr<Flavour> Make(Args... args)
    {
        auto addin = std::make_unique<Flavour>("Addin Demo", args..., &FakeSet::Make);
        set = FakeSet::last;
        // Passed on at once: what reaches the set is there when the call returns.
        addin->StopMidiAndAutomationThread();
        return addin;
    }

    plugintest::AddinInstrument module{"VstMax=40\nZDVstMax=12\n"};
    FakeSet* set = nullptr;
    BoxRecorder boxes;
};

struct VstCase {
    float value;
    bool passed;
};

TEST_F(HostFlavours, VstPassesValuesFromZeroToOne)
{
    plugintest::RunEnvironment vst(2);
    auto addin = Make<VSTTonevaultPluginHostAddin>(static_cast<AudioEffectX*>(nullptr), 0);
    const VstCase cases[] = {{1.0f, true}, {0.0f, true}, {0.25f, true}, {1.0001f, false}, {-0.1f, false},
                             {std::nanf(""), false}};
    for (const VstCase& c : cases) {
        set->calls.clear();
        addin->SetParameter(nullptr, 7, c.value);
        const std::vector<SetCall> sent = set->Calls(kSetHostParameterIndex);
        ASSERT_EQ(sent.size(), c.passed ? 1u : 0u) << c.value;
        if (c.passed) {
            EXPECT_EQ(sent[0].wParam, 7u);
            EXPECT_EQ(FloatOf(sent[0].lParam), c.value);
        }
    }
    // While the editor reports its own change the host's echo is ignored.
    set->calls.clear();
    addin->SetIgnoreHostParameters(true);
    addin->SetParameter(nullptr, 7, 0.5f);
    EXPECT_TRUE(set->Calls(kSetHostParameterIndex).empty());

    // Values and names come from the set; a parameter it does not know is 0 and a blank.
    set->answer = [](int message, WPARAM w, LPARAM l) -> LRESULT {
        if (w != 3)
            return 0;
        if (message == 33028)
            *reinterpret_cast<float*>(l) = 0.75f;
        if (message == 33029)
            std::strcpy(reinterpret_cast<char*>(l), "Cutoff");
        return 1;
    };
    EXPECT_EQ(addin->GetParameter(nullptr, 3), 0.75f);
    EXPECT_EQ(addin->GetParameter(nullptr, 4), 0.0f);
    char name[256] = "x";
    EXPECT_TRUE(addin->GetParameterName(nullptr, 3, name));
    EXPECT_STREQ(name, "Cutoff");
    EXPECT_FALSE(addin->GetParameterName(nullptr, 4, name));
    EXPECT_STREQ(name, " ");
    EXPECT_EQ(addin->getNumAutomationParameters(), 12);
}

TEST_F(HostFlavours, AudioUnitStoresEveryValueAndPassesItOnSigned)
{
    plugintest::RunEnvironment audioUnit(6);
    auto addin = Make<AUTonevaultPluginHostAddin>(static_cast<TonevaultAU*>(nullptr));
    addin->SetParameter(nullptr, 5, 64.7f);
    float value = -1;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(addin->GetParameterListFloat(i, value));
        EXPECT_EQ(value, 0.0f) << i;
    }
    EXPECT_TRUE(addin->GetParameterListFloat(5, value));
    EXPECT_FLOAT_EQ(value, 64.7f);
    EXPECT_FALSE(addin->GetParameterListFloat(6, value));
    // A bank selector's lowest value, -1, reaches the set as -1; what no int holds is clamped.
    addin->SetParameter(nullptr, 2, -1.0f);
    addin->SetParameter(nullptr, 3, 1e20f);
    const std::vector<SetCall> sent = set->Calls(kSetHostParameterValue);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].wParam, 5u);
    EXPECT_EQ(sent[0].lParam, 64);
    EXPECT_EQ(sent[1].lParam, -1);
    EXPECT_EQ(sent[2].lParam, INT32_MAX);
    // While the unit passes an editor change to the host, the value is stored only.
    addin->SetEchoSuppression(true);
    addin->SetParameter(nullptr, 1, 9.0f);
    EXPECT_EQ(set->Calls(kSetHostParameterValue).size(), 3u);
    EXPECT_EQ(addin->GetParameter(nullptr, 1, &value), 1);
    EXPECT_EQ(value, 9.0f);
    // Beyond the list the set is asked.
    set->answer = [](int message, WPARAM w, LPARAM l) -> LRESULT {
        if (message != 33064 || w != 20)
            return 0;
        *reinterpret_cast<float*>(l) = 3.0f;
        return 1;
    };
    EXPECT_EQ(addin->GetParameter(nullptr, 20, &value), 1);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(addin->GetParameter(nullptr, 21, &value), 0);
}

TEST_F(HostFlavours, Vst3PassesEveryIndexButItsReservedOne)
{
    plugintest::RunEnvironment vst3(5);
    auto addin = Make<VST3TonevaultPluginHostAddin>();
    addin->SetReservedParameter(9);
    addin->SetParameter(9, 0.5);
    addin->SetParameter(4, 0.25);
    const std::vector<SetCall> sent = set->Calls(kSetHostParameterValue);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 4u);
    EXPECT_EQ(FloatOf(sent[0].lParam), 0.25f);
    set->answer = [](int message, WPARAM, LPARAM l) -> LRESULT {
        if (message != 33028)
            return 0;
        *reinterpret_cast<float*>(l) = 0.5f;
        return 1;
    };
    EXPECT_EQ(addin->GetParameter(4), 0.5);
    // MIDI for the host waits in order; its clock is the add-in's own.
    addin->MidiEventToHost(0x90 | 60 << 8 | 100 << 16);
    addin->MidiEventToHost(0x80 | 60 << 8);
    EXPECT_EQ(addin->TakeMidiToHost(), (std::vector<unsigned>{0x90 | 60 << 8 | 100 << 16, 0x80 | 60 << 8}));
    EXPECT_TRUE(addin->TakeMidiToHost().empty());
    addin->GetSendObject().m_mfx.routeToSet = 255;
    addin->StartMIDITime(480, nullptr, addin.get());
    EXPECT_EQ(set->Calls(WM_VT_MIDIIN).size(), 2u);
}

// Templates written for drivers 1 and 2 of the instrument: the components get the host ids of
// their templates, one after the other.
class HostIdRanges : public HostFlavours {
protected:
    HostIdRanges()
    {
        InitStaticVariablesOnce();
        synth.m_instrumentId = 1;
        synthFile.m_pShdr = &synth;
        synthFile.m_shdrLen = sizeof synth;
        callback = std::make_unique<VTCallback>(nullptr, nullptr, nullptr, &synthFile, &basics);
    }

    // A template of the driver whose numeric controls carry the host ids given; its upper id
    // is upper (0xFFFF for none).
    void WriteTemplate(WORD driverId, WORD upper, std::vector<WORD> ids, bool graph = false)
    {
        KltSource source;
        VTWndo record;
        record.m_highVstId = upper;
        record.FlipThis();
        std::memcpy(source.global + offsetof(VTWndo, m_highVstId), &record.m_highVstId, 2);
        std::vector<std::unique_ptr<VTControl>> controls;
        for (size_t i = 0; i < ids.size(); ++i) {
            auto control = std::make_unique<VTNumericControl>(*callback);
            control->m_id = static_cast<WORD>(i + 1);
            std::snprintf(control->m_name, sizeof control->m_name, "Knob %d.%d", driverId, ids[i]);
            VTCommon* block = control->GetCommon(0);
            block->m_vstId = ids[i];
            block->m_min = -1;
            block->m_max = 99;
            block->m_default = 7;
            block->m_pluginId = ids[i] + 1;  // in a plug-in the id follows the plug-in id
            block->m_category = 3;
            std::strcpy(block->m_categoryLabel, "Filter");
            source.controls.push_back(control.get());
            controls.push_back(std::move(control));
        }
        if (graph) {
            auto toggle = std::make_unique<VTToggleControl>(*callback);
            toggle->m_id = 50;
            std::strcpy(toggle->m_name, "Switch");
            toggle->GetCommon(0)->m_vstId = 3;
            toggle->GetCommon(0)->m_pluginId = 4;
            source.controls.push_back(toggle.get());
            controls.push_back(std::move(toggle));
        }
        const std::string name = "Part" + std::to_string(driverId) + ".klt";
        ASSERT_TRUE(WriteKlt((module.folder + "/" + name).c_str(), source));
        for (VTDrvList* driver = module.instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            if (GetSynth(driver->m_pDataFile)->m_instrumentId == driverId)
                SetDefn(GetSynth(driver->m_pDataFile), name.c_str());
    }

    std::vector<std::pair<int, int>> Ranges() const
    {
        std::vector<std::pair<int, int>> ranges;
        for (VTDataList* entry : set->entries)
            ranges.emplace_back(entry->m_paramFirst, entry->m_paramEnd);
        return ranges;
    }

    plugintest::RunEnvironment vst{2};
    Synth synth{};
    DataFile synthFile{};
    VTBasics basics;
    std::unique_ptr<VTCallback> callback;
};

TEST_F(HostIdRanges, ComponentsTakeTheirTemplatesIdsOneAfterTheOther)
{
    // Driver 1: ids 0 to 4; driver 2: ids 0 to 2, shifted behind them.
    WriteTemplate(1, 4, {0, 1, 2, 3, 4});
    WriteTemplate(2, 2, {0, 1, 2}, true);
    auto addin = Make<VSTTonevaultPluginHostAddin>(static_cast<AudioEffectX*>(nullptr), 1);
    EXPECT_EQ(addin->GetTemplates().GetSize(), 2);
    // Drivers 3 and 4 have no template; each range ends where the next one starts.
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int, int>>{{0, 5}, {5, 8}, {-1, -1}, {-1, -1}}));

    char text[256] = {};
    addin->vstGetParameterName(6, text);
    EXPECT_STREQ(text, "Knob 2.1");
    addin->vstGetParameterName(99, text);
    EXPECT_STREQ(text, "unassigned");
    _VTParamInfo info{};
    ASSERT_EQ(addin->vstGetParameterProperties(2, &info), 1);
    EXPECT_STREQ(info.name, "Knob 1.2");
    EXPECT_EQ(info.minimum, -1);
    EXPECT_EQ(info.maximum, 99);
    EXPECT_EQ(info.defaultValue, 7);
    EXPECT_EQ(info.toggle, 0);
    EXPECT_EQ(info.hostValue, 3);
    EXPECT_EQ(info.hostByte1, 3);
    EXPECT_STREQ(info.hostText, "Filter");
    ASSERT_EQ(addin->vstGetParameterProperties(8, &info), 1);  // the switch, 3 + 5
    EXPECT_EQ(info.toggle, 1);
    EXPECT_EQ(addin->vstGetParameterProperties(40, &info), 0);

    // A component added later takes its range from the arrays; one of no template none.
    auto* entry = new VTDataList;
    entry->m_pDataFile = MakeDriverFile(2, 11);
    addin->AssignVstMinMax(entry);
    EXPECT_EQ(entry->m_paramFirst, 5);
    EXPECT_EQ(entry->m_paramEnd, 8);
    entry->m_pDataFile->m_pShdr->m_instrumentId = 3;
    addin->AssignVstMinMax(entry);
    EXPECT_EQ(entry->m_paramFirst, -1);
    FreeDataFile(entry->m_pDataFile);
    delete entry;
}

// The display text of a host parameter: the text the open editor of the component whose range
// holds it shows for the parameter's value.
TEST_F(HostIdRanges, DisplayTextsComeFromTheComponentsOpenEditor)
{
    WriteTemplate(1, 4, {0, 1, 2, 3, 4});
    WriteTemplate(2, 2, {0, 1, 2});
    auto addin = Make<VSTTonevaultPluginHostAddin>(static_cast<AudioEffectX*>(nullptr), 1);
    VTDataList* second = set->entries[1];
    auto* services = AllocVTBasics(nullptr);
    DataFile* file = AllocDataDup(second->m_pDataFile);
    file->m_pBody[0] = 42;
    VTEditDoc editor(services, file);
    editor.m_ownsDataFile = 1;
    ASSERT_TRUE(editor.TemplateLoaded()) << "a plug-in's editor document loads its template itself";
    CWnd window;
    second->m_pChildDoc = &editor;
    second->m_pEditorWnd = &window;
    char text[256] = "kept";
    addin->vstGetParameterDisplay(6, text);  // id 1 of the second component, which starts at 5
    EXPECT_STREQ(text, "42");
    std::strcpy(text, "kept");
    addin->vstGetParameterDisplay(2, text);  // the first component has no editor open
    EXPECT_STREQ(text, "kept");
    second->m_pChildDoc = nullptr;
    second->m_pEditorWnd = nullptr;
}

TEST_F(HostIdRanges, OfTwoComponentsStartingTogetherTheFirstGivesItsRangeUp)
{
    // Driver 1's template has no upper id: driver 2 starts at the same id.
    WriteTemplate(1, 0xFFFF, {0});
    WriteTemplate(2, 3, {0, 1, 2, 3});
    auto addin = Make<VSTTonevaultPluginHostAddin>(static_cast<AudioEffectX*>(nullptr), 1);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int, int>>{{-1, -1}, {0, 4}, {-1, -1}, {-1, -1}}));
    // An automation list in place: no ranges are given, names are the list's.
    addin->GetAutomation().m_names.Add("From the list");
    addin->GetAutomation().m_pluginIds.Add(0x00020001);
    EXPECT_EQ(addin->getNumAutomationParameters(), 1);
    char text[256] = "kept";
    addin->vstGetParameterName(0, text);
    EXPECT_STREQ(text, "From the list");
    addin->vstGetParameterName(1, text);
    EXPECT_STREQ(text, "From the list");
}

// The block the set finds for an id: its name, a graph point's rate or level, its range and
// host fields.
TEST_F(HostIdRanges, ControlInfoNamesTheBlockTheSetFinds)
{
    auto addin = Make<VSTTonevaultPluginHostAddin>(static_cast<AudioEffectX*>(nullptr), 0);
    VTGraphControl graph(*callback);
    std::strcpy(graph.m_name, "Amp EG");
    VTCommon* level = graph.m_blocks[3];
    level->m_min = 0;
    level->m_max = 127;
    level->m_default = 64;
    VTToggleControl toggle(*callback);
    std::strcpy(toggle.m_name, "Mute");
    std::strcpy(toggle.GetCommon(0)->m_hostName, "Mute Switch");
    set->answer = [&](int message, WPARAM w, LPARAM l) -> LRESULT {
        if (message != 33096)
            return 0;
        if (w == 3 && l == 1)
            return reinterpret_cast<LRESULT>(level);
        if (w == (2u << 16 | 9) && l == 1)
            return reinterpret_cast<LRESULT>(static_cast<VTControl*>(&toggle));
        return 0;
    };
    _VTParamInfo info{};
    ASSERT_EQ(addin->GetControlInfo(3, info, 1), 1);
    EXPECT_STREQ(info.name, "Amp EG Level 1");
    EXPECT_EQ(info.maximum, 127);
    EXPECT_EQ(info.defaultValue, 64);
    EXPECT_EQ(info.toggle, 0);
    // An id naming a component is answered with the control: its first block counts.
    ASSERT_EQ(addin->GetControlInfo(2 << 16 | 9, info, 1), 1);
    EXPECT_STREQ(info.name, "Mute Switch");
    EXPECT_EQ(info.toggle, 1);
    EXPECT_EQ(addin->GetControlInfo(4, info, 1), 0);

    // The instrument-info INI: the module's "Dir", then the application's name.
    std::filesystem::create_directories(module.folder + "/Info");
    std::ofstream(module.folder + "/Addin Demo.ini", std::ios::app) << "Dir=Info\n";
    FlushProfile((module.folder + "/Addin Demo.ini").c_str());
    std::ofstream(module.folder + "/Info/Addin Demo.ini")
        << "[Control 2:9]\nName=Resonance\nMin=1\nMax=100\nDflt=50\nTogl=0\n"
           "[VST Ctl 4]\nName=Drive\nTogl=1\n";
    EXPECT_EQ(std::string(addin->GetInstrumentInfoIni()), module.folder + "/Info/Addin Demo.ini");
    _VTParamInfo fromIni{};
    addin->GetVTParameterInfo(2 << 16 | 9, fromIni);
    EXPECT_STREQ(fromIni.name, "Resonance");
    EXPECT_EQ(fromIni.minimum, 1);
    EXPECT_EQ(fromIni.maximum, 100);
    EXPECT_EQ(fromIni.defaultValue, 50);
    addin->GetVSTParameterInfo(4, fromIni);
    EXPECT_STREQ(fromIni.name, "Drive");
    EXPECT_EQ(fromIni.toggle, 1);
}

}  // namespace
