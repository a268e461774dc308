// The host's parameter description written from the demo program's template: its frame, the
// value type of its parameter, the parameter line with its states, short name and default, a
// well-formed file; the short names and escaping; and when nothing is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DemoBasics.h"
#include "TempHome.h"
#include "core/DataFile.h"
#include "core/VTDrvList.h"
#include "editor/CubaseVstXml.h"
#include "hostshim/Profile.h"

namespace {

namespace fs = std::filesystem;

// The demo services, with the answer about writing the file held in a field so that a test can
// switch it off and on between two calls.
class VstXmlBasics : public tvtest::DemoBasics {
public:
    int MainCreateVstxml(int) override { return create; }
    int create = 1;
};

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps line ends as they were written, which the exact comparisons of the frame
    // need. A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CubaseVstXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tvtest::MakeTempDir("vstxml");
        // The module INI is read from the instrument folder; the template from the services'.
        fs::copy_file(fs::path(TV_RESOURCE_BUILD_DIR) / "Instruments" / "Demo Synth.ini", root / "Demo Synth.ini");
        // This path is a static of VTBasics and outlives the fixture, so TearDown empties it
        // again.
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s", root.c_str());
        instrument.m_iniFile = "Demo Synth.ini";
        std::snprintf(instrument.m_displayName, sizeof instrument.m_displayName, "Demo Synth");
        driver.m_pDataFile = tvtest::DemoProgramFile(basics);
        ASSERT_NE(driver.m_pDataFile, nullptr);
        // The list points at a member of the fixture, and driver is destroyed before instrument.
        // TearDown unlinks it first, so that no pointer to a dead object is left.
        instrument.m_drivers = &driver;
        xml = root / "Demo Synth.vstxml";
        // A known content lets a test tell a file left alone from one that was rewritten.
        std::ofstream(xml) << "old";
    }
    void TearDown() override
    {
        FreeDataFile(driver.m_pDataFile);
        driver.m_pDataFile = nullptr;
        instrument.m_drivers = nullptr;
        VTBasics::InstrumentPath[0] = 0;
    }

    fs::path root;
    fs::path xml;
    VstXmlBasics basics;
    VTDrvList instrument;
    VTDrvList driver;
};

}  // namespace

TEST(CubaseVstXmlText, ShortNamesLoseVowelsFromTheEndAndEntitiesAreEscaped)
{
    struct Case {
        const char* name;
        const char* shortName;
    };
    // Lower-case vowels go one at a time from the end until 8 characters are left or no such vowel
    // remains: Resonance loses only its last e, and the capital A of Amount stays. Outer spaces
    // count towards the length and are trimmed afterwards: the 12 characters of the Osc case lose
    // four a's to reach 8, then three spaces. Escaping comes last, so a result may exceed 8.
    const Case cases[] = {
        {"Filter Cutoff", "Fltr Ctff"},  // the last 8 of it, "ltr Ctff", go to the file
        {"Cutoff", "Cutoff"},
        {"Resonance", "Resonanc"},
        {"Env <Amount>", "Env &lt;Amnt&gt;"},
        {"  Osc aaaaa ", "Osc a"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CubaseVstXml::ShortName(c.name), c.shortName) << c.name;
    EXPECT_EQ(CubaseVstXml::ValidateString("a \"b\" & <c>"), "a &quot;b&quot; &amp; &lt;c&gt;");
    // An ampersand is escaped even where it already begins an entity, so escaping a text twice
    // changes it.
    EXPECT_EQ(CubaseVstXml::ValidateString("&amp;"), "&amp;amp;");
}

TEST_F(CubaseVstXmlTest, TheDemoTemplatesParametersAreWrittenWellFormed)
{
    EXPECT_EQ(WriteCubaseVstXml(&basics, &instrument, xml.c_str()), 1);
    const std::string text = ReadAll(xml);
    EXPECT_EQ(text.rfind("<VSTPluginProperties>\n\t<VSTParametersStructure>\n\n", 0), 0u) << text.substr(0, 200);
    const std::string tail = "\n\t</VSTParametersStructure>\n</VSTPluginProperties>\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The template's first host parameter, its cutoff knob: 0 to 127 from 0, one value text per
    // state.
    const size_t param = text.find("\t\t<Param id=\"");
    ASSERT_NE(param, std::string::npos) << text;
    const std::string line = text.substr(param, text.find('\n', param) - param);
    EXPECT_NE(line.find("name=\"Cutoff Knob\" "), std::string::npos) << line;
    EXPECT_NE(line.find("numberOfStates=\"128\" shortName=\"Ctff Knb\" defaultValue=\"0.000000\" />"),
              std::string::npos) << line;
    // The id is read from the line rather than fixed here: the same text has to return as the
    // parameter's type and as the name of the value type block.
    const size_t idAt = line.find("id=\"") + 4;
    const std::string id = line.substr(idAt, line.find('"', idAt) - idAt);
    EXPECT_NE(line.find("type=\"" + id + "\""), std::string::npos) << line;
    const size_t values = text.find("\t\t<ValueType name=\"" + id + "\">\n");
    ASSERT_NE(values, std::string::npos);
    const std::string block = text.substr(values, text.find("\t\t</ValueType>", values) - values);
    size_t entries = 0;
    for (size_t at = block.find("<Entry name="); at != std::string::npos; at = block.find("<Entry name=", at + 1))
        ++entries;
    EXPECT_EQ(entries, 128u);
    // The quotes are for the space in the file name. A missing xmllint fails the test just as
    // malformed XML does.
    const std::string check = "xmllint --noout '" + xml.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(CubaseVstXmlTest, NothingIsWrittenWhenTheSettingIsOffOrTheListIsTooLarge)
{
    basics.create = 0;
    EXPECT_EQ(WriteCubaseVstXml(&basics, &instrument, xml.c_str()), 0);
    EXPECT_EQ(ReadAll(xml), "old");
    // Writing is switched on again, so that only the VstMax value in the INI can stop the second
    // call.
    basics.create = 1;
    const std::string ini = (root / "Demo Synth.ini").string();
    WritePrivateProfileString("Instrument", "VstMax", "7501", ini.c_str());
    FlushProfile(ini.c_str());
    EXPECT_EQ(WriteCubaseVstXml(&basics, &instrument, xml.c_str()), 0);
    EXPECT_EQ(ReadAll(xml), "old");
}
