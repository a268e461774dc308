// The MIDI device types file of the studio's instruments: the identity forms, the channel
// counts the drivers imply, escaped names, and a file that xmllint reads as well-formed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "hostshim/Profile.h"
#include "studio/DeviceTypesFile.h"
#include "studio/StudioSupport.h"
#include "tests/studio/helpers/StudioTestSupport.h"

namespace {

class DeviceTypesFile : public studiotest::StudioTest {
protected:
    // The Tone module with extra INI sections (and lines of its section "Instrument"), added
    // to the studio.
    VTDrvList* AddWith(const std::string& extra, const char* name = "Acme Tone",
                       const std::string& instrumentLines = "")
    {
        const std::string ini = Instruments() + "/Tone.ini";
        // The cached copy goes first, so that the module is read again as written here.
        FlushProfile(ini.c_str());
        std::string text = tvtest::ReadFileBytes(ini);
        const size_t at = text.find("Name=Acme Tone");
        text.replace(at, 14, std::string("Name=") + name + "\n" + instrumentLines);
        tvtest::WriteFileBytes(ini, text + "\n" + extra);
        return AddTone();
    }
    static BYTE& Byte(VTDrvList* driver, size_t offset)
    {
        return const_cast<BYTE*>(
            reinterpret_cast<const BYTE*>(studio::TemplateSynth(driver)))[offset];
    }
};

TEST_F(DeviceTypesFile, IdentityFormsAndChannelCounts)
{
    struct Case {
        const char* what;
        std::string ini;
        BYTE multi;  // byte 279 of the first driver
        const char* expected;
        bool inquiry = true;
        const char* instrumentLines = "";
    } cases[] = {
        {"one-byte ID even with ID2 and ID3",
         "[Device Inquiry]\nEnable=1\nIDSize=1\nID1=65\nID2=1\nID3=2\nFamily1=-1\nMember1=5\n", 0,
         "<InquiryResponse Manufacturer=\"41\" Family=\"00 00\" Member=\"05 00\" />"},
        {"three-byte ID",
         "[Device Inquiry]\nEnable=1\nIDSize=3\nID1=0\nID2=32\nID3=51\nFamily2=2\n", 0,
         "<InquiryResponse Manufacturer=\"00 20 33\" Family=\"00 02\" Member=\"00 00\" />"},
        {"no inquiry", "[Device Inquiry]\nEnable=0\nID1=65\n", 0, "<Receives MaxChannels=\"1\" ",
         false},
        {"multi-timbral driver", "[MIDI Device]\nMaxChannelsIn=1\n", 3,
         "<Receives MaxChannels=\"16\" ", false},
        {"channels given", "[MIDI Device]\nMaxChannelsIn=4\nMaxChannelsOut=2\n", 3,
         "<Transmits MaxChannels=\"2\" ", false},
        {"effect unit", "", 0, "IsEffectUnit=\"true\" >", false, "DeviceType=2"},
        {"effect unit transmits nothing", "", 0, "<Transmits MaxChannels=\"0\" ", false,
         "DeviceType=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.DrvClearAll(0);
        FlushProfile((Instruments() + "/Tone.ini").c_str());
        std::filesystem::copy_file(studiotest::FixtureDir() + "/modules/Tone.ini",
                                   Instruments() + "/Tone.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        VTDrvList* tone = AddWith(c.ini, "Acme Tone", c.instrumentLines);
        ASSERT_NE(tone, nullptr);
        Byte(tone->m_drivers, 279) = c.multi;
        const std::string xml = studio::MidiDeviceTypesXml("Acme", {tone});
        EXPECT_NE(xml.find(c.expected), std::string::npos) << xml;
        EXPECT_NE(xml.find("Manufacturer=\"Acme\" Model=\"Tone\""), std::string::npos) << xml;
        EXPECT_EQ(xml.find("InquiryResponse") != std::string::npos, c.inquiry);
    }
}

TEST_F(DeviceTypesFile, WrittenWellFormedWithNamesEscaped)
{
    VTDrvList* tone = AddWith("[MIDI Device]\nGM=1\n", "Acme <T&ne> \"1\"");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(studio::BuildStudioMIDIDeviceFiles(&m_basics, m_doc.GetInstrDrvList()), 1);
    const std::string path = DataFolder() + "/MIDI Devices/Acme.middev";
    const std::string xml = tvtest::ReadFileBytes(path);
    EXPECT_NE(xml.find("Model=\"&lt;T&amp;ne&gt; &quot;1&quot;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("SupportsGeneralMIDI=\"true\""), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + path + "' 2>/dev/null").c_str()), 0);
    // A maker that is no plain file name writes nothing.
    EXPECT_FALSE(studio::BuildMIDIDeviceFiles(&m_basics, "../x", {tone}));
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/x.middev"));
}

// Tone's two drivers keep maps; a second Tone shares their data-file IDs.
TEST_F(DeviceTypesFile, TheMissingMapReportNamesEachIdOnce)
{
    VTDrvList* first = AddWith("");
    VTDrvList* second = AddTone();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (VTDrvList* instrument : {first, second})
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            Byte(driver, 193) = 1;
    const int patchId = studio::TemplateSynth(first->m_drivers)->m_instrumentId;
    const int bankId = studio::TemplateSynth(first->m_drivers->m_next)->m_instrumentId;
    ASSERT_NE(patchId, bankId);
    // The patch driver's map exists but holds nothing; the bank driver has none.
    tvtest::WriteFileBytes(ModuleFolder() + "/SysXMap.ID" + std::to_string(patchId) + ".bin", "");
    const std::string report = studio::MissingDescriptorReport(&m_basics, m_doc.GetInstrDrvList());
    const std::string patchLine = "ID" + std::to_string(patchId) + ": ";
    const std::string bankLine = "ID" + std::to_string(bankId) + ": ";
    EXPECT_NE(report.find(patchLine), std::string::npos) << report;
    EXPECT_NE(report.find("file exists but no entries\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("no SysXMap.ID" + std::to_string(bankId) + ".bin file.\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find(patchLine), report.rfind(patchLine)) << report;
    EXPECT_EQ(report.find(bankLine), report.rfind(bankLine)) << report;
    // ROM banks are left out: with every driver one, nothing is reported.
    for (VTDrvList* instrument : {first, second})
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            Byte(driver, 286) = 1;
    EXPECT_EQ(studio::MissingDescriptorReport(&m_basics, m_doc.GetInstrDrvList()), "");
}

}  // namespace
