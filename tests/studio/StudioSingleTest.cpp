// The single-instrument and plug-in operations: plug-in settings and ports, sets and their
// selection, the plug-in window size, and the single instrument's name.
#include <filesystem>
#include <fstream>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/KLFileBitmap.h"
#include "helpers/StudioTestSupport.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "studio/SingleInstrument.h"

namespace studiotest {
namespace {

// Each test loads the Tone module through AddTone, runs one operation of m_doc on it, and then
// checks the list node, its drivers and the Synth records behind them. Settings pass through real
// INI files in the test's folders, so a test must write its file before it makes the call that
// reads it. Warnings are looked up in m_basics and alerts in m_alerts.
class Single : public StudioTest {
protected:
    // Plugins.ini of the data folder with one section for the test module.
    void PluginSettings(const std::string& keys)
    {
        std::filesystem::create_directories(DataFolder() + "/Plugins");
        // Opening the stream empties the file first, so a second call replaces the section instead
        // of adding to it.
        std::ofstream(DataFolder() + "/Plugins/Plugins.ini") << "[Tone]\n" << keys;
    }
    void Assign(int* set = nullptr)
    {
        m_doc.AssignPluginSettings("Tone", (Instruments() + "/Tone.ini").c_str(), set, nullptr,
                                   nullptr);
    }
};

TEST_F(Single, PluginSettingsChooseThePortsByName)
{
    m_basics.m_inPorts = {"In A", "In B", "In C"};
    m_basics.m_outPorts = {"Out A", "Out B"};
    VTDrvList* tone = AddTone();
    // Names and numbers disagree on purpose. "in b" matches "In B" in any case and gives port 1
    // although PortIn says 2, and "Out A" gives 0 although PortOut says 1. MidiCh=20 is held at
    // 15.
    PluginSettings("PortInName=in b\nPortOutName=Out A\nPortIn=2\nPortOut=1\nCommCh=4\n"
                   "MidiCh=20\n");
    Assign();
    EXPECT_EQ(tone->m_inPort, 1);
    EXPECT_EQ(tone->m_outPort, 0);
    EXPECT_EQ(tone->m_sysexChannel, 4);
    EXPECT_EQ(tone->m_midiChannel, 15);
    // The port must also reach the driver's own Synth record, not just the instrument's node.
    EXPECT_EQ(GetSynth(tone->m_drivers->m_pDataFile)->m_portIn, 1);
}

TEST_F(Single, PluginSettingsWithoutAUsablePort)
{
    m_basics.m_inPorts = {"In A", "In B", "In C"};
    m_basics.m_outPorts = {"Out A"};
    VTDrvList* tone = AddTone();
    // A saved name that no port has leaves the port unassigned; a number past the ports is 0.
    PluginSettings("PortInName=Unplugged\nPortIn=1\nPortOut=7\nMidiCh=-1\n");
    Assign();
    EXPECT_EQ(tone->m_inPort, kNoPort);
    EXPECT_EQ(tone->m_outPort, 0);
    EXPECT_EQ(tone->m_midiChannel, 0);
    EXPECT_TRUE(m_basics.MonitorSays("\"Unplugged\""));
}

TEST_F(Single, ThePluginSetIsChosenOnlyInsidePluginHosts)
{
    AddTone();
    PluginSettings("Set=-1\n");
    // Starts at a value no set has, so the 0 below must have been written by the call.
    int set = 99;
    Assign(&set);
    EXPECT_EQ(set, 0);
    VTBasics::Environment = 2;
    Assign(&set);
    EXPECT_EQ(set, 1);  // "Group1" is named "Plugin"
}

TEST_F(Single, PluginPortsReachEveryDriverAndTemplate)
{
    VTDrvList* tone = AddTone();
    tone->m_outPort = 4;
    // -1 stands for "leave this port alone": the OUT port stays 4 in the node and 0 in the driver
    // records, while the IN port becomes 2 in all of them.
    m_doc.UpdatePluginPorts(2, -1);
    EXPECT_EQ(tone->m_inPort, 2);
    EXPECT_EQ(tone->m_outPort, 4);
    for (VTDrvList* driver = tone->m_drivers; driver != nullptr; driver = driver->m_next) {
        EXPECT_EQ(driver->m_inPort, 2);
        EXPECT_EQ(GetSynth(driver->m_pDataFile)->m_portIn, 2);
        EXPECT_EQ(GetSynth(driver->m_pDataFile)->m_portOut, 0);
    }
}

TEST_F(Single, SetsOfTheInstrument)
{
    VTDrvList* tone = AddTone();
    CStringArray names;
    m_doc.GetListOfSets(names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(std::string(names[1]), "Plugin");
    // Instruments are found by name in any case, here in lower case and below in upper case.
    EXPECT_EQ(m_doc.GetNumSetsForInstrument("acme tone"), 2);

    // Choosing group 1 has to mark the second driver both as a member and as loaded automatically.
    m_doc.AssignGroupForInstrument("ACME TONE", 1);
    EXPECT_EQ(tone->m_drivers->m_next->m_setMember, 1);
    EXPECT_EQ(tone->m_drivers->m_next->m_autoLoad, 1);

    // No instrument is passed, and the choice still lands on the only one loaded.
    m_doc.ZDRemoteSelectSet(nullptr, 1, nullptr);
    EXPECT_EQ(tone->m_choice, 1);
    EXPECT_EQ(tone->m_selected, 1);
    EXPECT_EQ(m_doc.PluginGetInstrPos(nullptr), 1);

    // One chosen component is reported once as 0 and then forgotten.
    tone->m_componentMode = 1;
    // While m_componentMode is set, selecting set 0 leaves m_choice at 1.
    m_doc.ZDRemoteSelectSet(tone, 0, nullptr);
    EXPECT_EQ(tone->m_choice, 1);
    EXPECT_EQ(m_doc.PluginGetInstrPos(nullptr), 0);
    EXPECT_EQ(tone->m_componentMode, 0);
    EXPECT_EQ(m_doc.PluginGetInstrPos(nullptr), 0);

    EXPECT_EQ(m_doc.GetZDSet(), 0);  // not the single-instrument editor
}

TEST_F(Single, TheRememberedIdsReachTheSetWindow)
{
    AddTone();
    // Program type 5 is the single-instrument editor. Without it GetZDSet answers 0, as the test
    // above shows.
    VTBasics::ProgramType = 5;
    RecordingWnd target;
    RecordingWnd frame;
    // The frame answers the query with the address of the target window, and the ids are then sent
    // to that window. The empty call list below shows that the frame is not even asked before
    // something has been selected.
    frame.m_answers = {{WM_VT_GETSETWINDOW, reinterpret_cast<LRESULT>(&target)}};
    m_doc.NotifyZDDrvIDCtlID(&frame);
    EXPECT_TRUE(frame.m_calls.empty());  // nothing remembered yet
    // The first two arguments come back as wParam and lParam of the notification, the third as the
    // chosen set.
    m_doc.SelectZDSet(0x0102, 17, 1);
    m_doc.NotifyZDDrvIDCtlID(&frame);
    ASSERT_EQ(target.m_calls.size(), 1u);
    EXPECT_EQ(target.m_calls[0].message, WM_VT_NOTIFYIDS);
    EXPECT_EQ(target.m_calls[0].wParam, 0x0102u);
    EXPECT_EQ(target.m_calls[0].lParam, 17);
    EXPECT_EQ(m_doc.GetZDSet(), 1);
}

TEST_F(Single, PluginWindowSizes)
{
    AddTone();
    int width = 0;
    int height = 0;
    // An unknown instrument returns 0 but still fills in the default size, so a caller has usable
    // numbers either way.
    EXPECT_EQ(m_doc.GetInstrumentWidthHeight("Nowhere", &width, &height), 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 900);
    EXPECT_EQ(m_doc.GetInstrumentWidthHeight("Acme Tone", &width, &height), 1);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
}

// Writes an editor template's first 140 bytes: width, height and parameter count.
void WriteTemplate(const std::string& path, int width, int height, int parameters)
{
    std::string head(140, '\0');
    // Each number is two bytes, high byte first: 600 is 0x0258 and is stored as 0x02, 0x58.
    head[16] = static_cast<char>(width >> 8);
    head[17] = static_cast<char>(width);
    head[18] = static_cast<char>(height >> 8);
    head[19] = static_cast<char>(height);
    head[132] = static_cast<char>(parameters >> 8);
    head[133] = static_cast<char>(parameters);
    std::ofstream(path, std::ios::binary) << head;
}

TEST_F(Single, WindowSizesComeFromTheEditorTemplates)
{
    // A second module in the Tone folder with its own layout. Its parameter count must come from
    // VstMaxCustom, not from the template.
    std::ofstream(Instruments() + "/Custom.ini")
        << "[Instrument]\nName=Custom\nDir=Tone\nNumDrivers=1\nID0=patch.syn9\n"
           "CustomLayout=1\nVstMaxCustom=50\n";
    VTDrvList* tone = AddTone();
    VTDrvList* custom = m_doc.AddDrivers("Custom.ini", nullptr);
    ASSERT_NE(custom, nullptr);
    // Both patch drivers name the template "Tone.kld"; the bank of the first is not looked at.
    for (VTDrvList* instrument : {tone, custom})
        SetDefn(GetSynth(instrument->m_drivers->m_pDataFile), "Tone.kld");
    WriteTemplate(Instruments() + "/Tone.kld", 600, 400, 30);

    m_doc.OnPluginWidthHeight();
    // The custom layout keeps its own size but gets its parameter count; the sizes go to the
    // user's overlay of the module files, read through it.
    EXPECT_EQ(InstrumentIniInt("Instrument", "PluginWidth", 0,
                                   (Instruments() + "/Custom.ini").c_str()),
              0);
    // 50 is the value of VstMaxCustom; the shared template would have given 30.
    EXPECT_EQ(InstrumentIniInt("Instrument", "VstMax", 0,
                                   (Instruments() + "/Custom.ini").c_str()),
              50);
    const std::string ini = Instruments() + "/Tone.ini";
    // The window is larger than the template's 600 by 400: 204 wider and 16 higher. The parameter
    // count is taken over unchanged.
    EXPECT_EQ(InstrumentIniInt("Instrument", "PluginWidth", 0, ini.c_str()), 804);
    EXPECT_EQ(InstrumentIniInt("Instrument", "PluginHeight", 0, ini.c_str()), 416);
    EXPECT_EQ(InstrumentIniInt("Instrument", "VstMax", 0, ini.c_str()), 30);
}

TEST_F(Single, InstrumentPictureByNameOrDataFileId)
{
    VTDrvList* tone = AddTone();
    ASSERT_NE(tone, nullptr);
    const Synth* driver = GetSynth(tone->m_drivers->m_pDataFile);
    ASSERT_NE(driver, nullptr);
    std::filesystem::copy_file(std::string(TV_FIXTURE_DIR) + "/sets/picture_200x100.png",
                               ModuleFolder() + "/Tone.png");
    struct Case {
        const char* what;
        int id;
        const char* name;
        int width;  // 0: no picture
    };
    const Case cases[] = {
        {"by name, any case", 0, "ACME TONE", 200},
        {"an unknown name falls back to the id", driver->m_instrumentId, "Other", 200},
        {"by id", driver->m_instrumentId, nullptr, 200},
        {"no such instrument", 9999, "Other", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a bad pointer, so the call has to store a result in every case, including null
        // when there is no picture. A pointer left as it was would crash at GetWidth.
        KLFileBitmap* picture = reinterpret_cast<KLFileBitmap*>(1);
        EXPECT_EQ(m_doc.InstrumentBitmap(c.id, c.name, &picture), 1);
        EXPECT_EQ(picture != nullptr ? picture->GetWidth() : 0, c.width);
        // The picture belongs to the caller. Deleting null does nothing.
        delete picture;
    }
    // An unknown instrument is passed over in silence; only a known one whose file is gone is
    // reported, as checked next.
    EXPECT_TRUE(m_basics.m_monitor.empty());

    std::filesystem::remove(ModuleFolder() + "/Tone.png");
    KLFileBitmap* picture = nullptr;
    EXPECT_EQ(m_doc.InstrumentBitmap(0, "Acme Tone", &picture), 1);
    EXPECT_EQ(picture, nullptr);
    EXPECT_TRUE(m_basics.MonitorSays("Failed to find the following instrument bitmap file"));
    EXPECT_TRUE(m_basics.MonitorSays("Tone.png"));
}

TEST_F(Single, TheEmptyStudioHasNoWindowSizes)
{
    m_doc.OnPluginWidthHeight();
    EXPECT_EQ(m_alerts.CountShowing("No instruments loaded"), 1);
}

TEST_F(Single, TheSingleInstrumentIsReadWhereItIsWritten)
{
    // The preferences file supplies the name as long as the main INI has none. Setting a name
    // writes it to the main INI, which then wins, and setting an empty name brings "Shipped" back.
    std::ofstream(VTBasics::PreferencesIni) << "[Omnitone]\nInstrument=Shipped\n";
    EXPECT_EQ(std::string(GetSingleInstrument(&m_basics)), "Shipped");
    SetSingleInstrument(&m_basics, "Installed");
    EXPECT_EQ(std::string(GetSingleInstrument(&m_basics)), "Installed");
    EXPECT_STREQ(VTBasics::InstrumentStr, "Installed");
    // The choice reaches the disk at once, in the main INI.
    EXPECT_NE(FileBytes(m_basics.GetVTIni(nullptr)).find("Instrument=Installed"),
              std::string::npos);
    SetSingleInstrument(&m_basics, "");
    EXPECT_EQ(std::string(GetSingleInstrument(&m_basics)), "Shipped");
}

}  // namespace
}  // namespace studiotest
