// Module installs from a real HTTPS site on 127.0.0.1: the listing with its digests, a whole and
// matching archive installs; a tampered, cut or untrusted one installs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/Digest.h"
#include "hostshim/Https.h"
#include "net/HttpsServer.h"
#include "studio/ModuleArchive.h"
#include "studio/SiteInstall.h"
#include "tests/studio/helpers/KlzBytes.h"
#include "tests/studio/helpers/StudioTestSupport.h"

namespace fs = std::filesystem;

namespace {

using tvtest::HttpsServer;

// Has the length of a SHA-256 digest in hex, which is enough for the parser tests; it belongs to
// no real archive.
const std::string kDigestA(64, 'a');

TEST(SiteListing, PlainNamesWithDigestsSortedWithoutCase)
{
    // Of the entries here only four come through. The others fail on a digest that is short or
    // absent, a path, a leading dot, another extension, a semicolon, or, for SynthPanel, the name
    // alone, as its digest has the right form. The first line ends in CR LF and the last has no
    // line end; both must still parse.
    const std::string text = "zeta.klz " + kDigestA + "\r\n" +
                             "Alpha One.klz " + std::string(64, 'B') + "\n" +
                             "beta.klz " + kDigestA + "\n" +
                             "SynthPanel.klz " + kDigestA + "\n" +
                             "short.klz abc\n" +
                             "../evil.klz " + kDigestA + "\n" +
                             ".hidden.klz " + kDigestA + "\n" +
                             "notes.txt " + kDigestA + "\n" +
                             "a;rm.klz " + kDigestA + "\n" +
                             "\n" + "nodigest.klz\n" + "upper.KLZ " + kDigestA;
    const std::vector<site::Module> modules = site::ParseModuleList(text);
    std::vector<std::string> names;
    for (const site::Module& m : modules)
        names.push_back(m.name + "|" + m.file + "|" + m.digest.substr(0, 2));
    // "Alpha One" keeps its space, its digest of capital B's comes back in lower case, and "upper"
    // loses its extension although that is in capitals, while the file name keeps its case.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha One|Alpha One.klz|bb", "beta|beta.klz|aa",
                                               "upper|upper.KLZ|aa", "zeta|zeta.klz|aa"}));
}

// Serves a packed copy of the Tone module from a local HTTPS server and takes the module's INI out
// of the instrument folder, so that an install has something visible to put back.
class SiteInstall : public studiotest::StudioTest {
protected:
    void SetUp() override
    {
        // Must come first: it makes the instrument folder that the archive is packed from below.
        StudioTest::SetUp();
        m_served = tvtest::MakeTempDir("site");
        fs::create_directories(m_served + "/Modules");
        std::string error;
        ASSERT_TRUE(m_server.Start(m_served, &error)) << error;
        HsHttpsSetTestAuthority(HttpsServer::AuthorityFile().c_str());
        m_site.server = m_server.Base().substr(8);
        m_site.folder = "Modules";
        // The Tone module, packed: the archive the site offers.
        m_archive = "KLZ " + std::string("\x01\0\0\0", 4);
        const std::string ini = tvtest::ReadFileBytes(Instruments() + "/Tone.ini");
        // The archive is the "KLZ " mark, a four-byte little-endian count of 1, and this one
        // entry. The count is built with an explicit length because its zero bytes would otherwise
        // end the string after the first byte.
        m_archive += Entry("Tone.ini", ini);
        tvtest::WriteFileBytes(m_served + "/Modules/Tone.klz", m_archive);
        // The digest covers the archive as served, still packed, so a change to any of its bytes
        // needs a new line here.
        tvtest::WriteFileBytes(m_served + "/Modules/Modules.txt",
                               "Tone.klz " + HsSha256Hex(m_archive.data(), m_archive.size()) +
                                   "\n");
        // Removed only after it was packed; from here on, Tone.ini in the instrument folder means
        // that an install took place.
        fs::remove(Instruments() + "/Tone.ini");
    }
    void TearDown() override
    {
        // The authority was set through a global call, not on this fixture, so it has to be taken
        // back for later tests.
        HsHttpsSetTestAuthority(nullptr);
        StudioTest::TearDown();
    }
    // KLFileCompress works from file to file, so the content passes through a temporary folder;
    // klztest::Entry then adds the name and the packed length in front.
    static std::string Entry(const std::string& name, const std::string& content)
    {
        const std::string dir = tvtest::MakeTempDir("gz");
        tvtest::WriteFileBytes(dir + "/plain", content);
        EXPECT_EQ(KLFileCompress((dir + "/plain").c_str(), (dir + "/packed").c_str()), 0);
        return klztest::Entry(name, tvtest::ReadFileBytes(dir + "/packed"));
    }
    std::vector<std::string> InstrumentFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(Instruments()))
            names.push_back(fs::relative(e.path(), Instruments()).string());
        // Directory iteration has no fixed order; sorting lets two listings be compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }
    int Install(const site::Site& from, const site::Module& module)
    {
        return site::InstallSiteModule(m_doc, &m_basics, from, module, true,
                                       [this](const std::string& what, const std::string&) {
                                           // Keeps just the first text of each progress call, in
                                           // order; the second is ignored.
                                           m_progress.push_back(what);
                                       });
    }

    std::string m_served, m_archive;
    HttpsServer m_server;
    site::Site m_site;
    std::vector<std::string> m_progress;
};

TEST_F(SiteInstall, AListedArchiveWithItsDigestInstallsAndJoinsTheStudio)
{
    std::vector<site::Module> modules;
    std::string error;
    ASSERT_TRUE(site::ListSite(&m_basics, m_site, &modules, &error)) << error;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(Install(m_site, modules[0]), 1);
    EXPECT_TRUE(fs::exists(Instruments() + "/Tone.ini"));
    EXPECT_EQ(m_doc.GetInstrumentCount(), 1);
    EXPECT_EQ(m_progress.front(), "Downloading Tone.klz");
    // The download is gone from the data folder.
    for (const auto& entry : fs::directory_iterator(DataFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".Tone.klz"), std::string::npos)
            << entry.path();
}

TEST_F(SiteInstall, ATamperedCutOrUntrustedDownloadInstallsNothing)
{
    // Taken after SetUp removed Tone.ini, so a case that installed the module would differ from
    // this list.
    const std::vector<std::string> before = InstrumentFiles();
    // Holds the digest of the intact archive in every case, so altered bytes cannot match it.
    site::Module module{"Tone", "Tone.klz",
                        HsSha256Hex(m_archive.data(), m_archive.size())};
    // Serves the same folder as the trusted server, so the archive it offers is intact and only
    // the trust in the server differs.
    HttpsServer untrusted;
    std::string error;
    ASSERT_TRUE(untrusted.Start(m_served, &error, HttpsServer::Kind::Untrusted)) << error;
    std::string tampered = m_archive;
    // Flips one bit and leaves the length alone, so the size gives nothing away and the digest has
    // to catch it.
    tampered[tampered.size() - 20] ^= 1;
    // The first two cases damage the served file and must be stopped by the digest. The other
    // three leave it intact and change the server or the folder, so they must fail earlier, with
    // the download.
    struct Case {
        const char* what;
        std::string server, folder;
        std::string served;  // what Modules/Tone.klz holds
        const char* says;
    } cases[] = {
        {"tampered", m_site.server, "Modules", tampered, "digest does not match"},
        {"truncated", m_site.server, "Modules", m_archive.substr(0, m_archive.size() - 9),
         "digest does not match"},
        {"cut download", m_site.server, "cut/Modules", m_archive, "download failed"},
        {"untrusted", untrusted.Base().substr(8), "Modules", m_archive, "download failed"},
        {"missing", m_site.server, "Elsewhere", m_archive, "download failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so the damage of one does not carry over to the next.
        tvtest::WriteFileBytes(m_served + "/Modules/Tone.klz", c.served);
        // The recorder keeps its alerts across the cases, so each is measured from the count
        // before it: the third starts at 2 and must end at 3.
        const int shown = static_cast<int>(m_alerts.Alerts().size());
        EXPECT_EQ(Install({c.server, c.folder, "", ""}, module), 0);
        ASSERT_EQ(static_cast<int>(m_alerts.Alerts().size()), shown + 1);
        EXPECT_NE(m_alerts.Alerts().back().text.find(c.says), std::string::npos)
            << m_alerts.Alerts().back().text;
        EXPECT_EQ(InstrumentFiles(), before);
        EXPECT_EQ(m_doc.GetInstrumentCount(), 0);
        // The folder starts empty, so this also catches a partial download left behind.
        EXPECT_TRUE(fs::is_empty(DataFolder()));
    }
}

}  // namespace
