// Module archives: names, the directory, unpacking into the instrument folder through a staging
// folder (nothing changes unless every entry unpacked whole; links are never written through),
// the whole-file gzip functions and installing a module into the studio.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "studio/ModuleArchive.h"
#include "tests/studio/helpers/KlzBytes.h"
#include "tests/studio/helpers/StudioTestSupport.h"

namespace fs = std::filesystem;

namespace {

using klztest::Entry;
using klztest::Gzip;
using klztest::Le32;

// One file to pack: the name as it stands in the archive, with backslashes between folders, and
// the content before compression.
struct File {
    std::string name;
    std::string content;
};

std::string Archive(const std::vector<File>& files)
{
    // The count is taken from the list, so it agrees with the entries here. Cases that need a
    // wrong count or a broken entry put their bytes together by hand.
    std::string bytes = "KLZ " + Le32(files.size());
    for (const File& f : files)
        bytes += Entry(f.name, Gzip(f.content));
    return bytes;
}

// Every path below root with its content ("<dir>" for folders, "-> target" for links).
std::vector<std::string> Tree(const fs::path& root)
{
    std::vector<std::string> out;
    std::error_code error;
    // The error_code forms do not throw: a missing root gives an empty list. The iterator does not
    // go into linked folders, so what lies behind a link is not listed.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const std::string rel = fs::relative(it->path(), root).string();
        // Links are tested first because is_directory follows them and would show a linked folder
        // as a plain one.
        if (it->is_symlink())
            out.push_back(rel + " -> " + fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            out.push_back(rel + " <dir>");
        else
            out.push_back(rel + " = " + tvtest::ReadFileBytes(it->path().string()));
    }
    // The order of directory iteration is unspecified, so the list is sorted before it is
    // compared.
    std::sort(out.begin(), out.end());
    return out;
}

class ModuleArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = tvtest::MakeTempDir("klz");
        // The target is a subfolder, so module.klz written beside it does not show up in
        // Tree(m_folder).
        m_folder = m_root + "/Instruments";
        fs::create_directories(m_folder);
        // A file from before the install, to show that neither a success nor a refusal touches it.
        tvtest::WriteFileBytes(m_folder + "/Old.ini", "old");
    }
    klz::InstallResult Install(const std::string& bytes, std::string* error)
    {
        const std::string path = m_root + "/module.klz";
        // InstallArchive takes a path, so the bytes go through a file, which is overwritten by the
        // next call.
        tvtest::WriteFileBytes(path, bytes);
        return klz::InstallArchive(path, m_folder, error);
    }
    std::string m_root, m_folder;
};

TEST(ModuleArchiveNames, OnlyPlainRelativePathsAreTaken)
{
    struct Case {
        // Both slashes separate parts. A name is refused as a whole when it is empty or has an
        // empty part, "." or "..", a drive colon or a line break, so "Sub\.\x" is not shortened to
        // "Sub\x".
        const char* name;
        std::vector<std::string> parts;  // empty: refused
    } cases[] = {
        {"a.ini", {"a.ini"}},
        {"Sub\\a.ini", {"Sub", "a.ini"}},
        {"Sub/Deeper\\b c.syx", {"Sub", "Deeper", "b c.syx"}},
        {"..\\x", {}},
        {"\\x", {}},
        {"/etc/passwd", {}},
        {"C:x", {}},
        {"Sub\\..\\..\\x", {}},
        {"Sub\\.\\x", {}},
        {"Sub\\\\x", {}},
        {"Sub\\", {}},
        {"", {}},
        {"a\nb", {}},
        {"..", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts;
        // The parts are compared just for accepted names, so the test sets no rule for what a
        // refused name leaves in them.
        EXPECT_EQ(klz::SplitEntryName(c.name, &parts), !c.parts.empty()) << c.name;
        if (!c.parts.empty()) {
            EXPECT_EQ(parts, c.parts) << c.name;
        }
    }
}

TEST_F(ModuleArchive, UnpacksEveryEntryOrNothing)
{
    const std::string good = Archive({{"Sub\\a.ini", "alpha"}, {"b.ini", "beta"}});
    std::string tampered = good;
    // A gzip stream ends with four CRC bytes and four size bytes, so the sixth byte from the end
    // is the third one of the CRC. XOR with a value other than zero is sure to change it.
    tampered[tampered.size() - 6] ^= 0x5A;  // inside the last entry's CRC
    // The first entry is good and the second is not, so an unpacker that wrote straight into the
    // folder would leave a.ini behind.
    std::string badSecond = "KLZ " + Le32(2) + Entry("a.ini", Gzip("alpha")) +
                            Entry("b.ini", "not gzip at all");
    // An archive without files is valid and installs nothing. In "twice" the second name is
    // refused for its "..", before the two could count as equal; "same name twice" covers true
    // duplicates. The last case announces 1000 bytes of data and holds two.
    struct Case {
        const char* what;
        std::string bytes;
        klz::InstallResult result;
        const char* says;
    } cases[] = {
        {"two files", good, klz::InstallResult::Installed, ""},
        {"no files", "KLZ " + Le32(0), klz::InstallResult::Installed, ""},
        {"bad magic", "KLX " + Le32(0), klz::InstallResult::BadMagic,
         "Invalid File Header on read"},
        {"too short for a magic", "KL", klz::InstallResult::BadMagic, "Invalid File Header"},
        {"cut short", good.substr(0, good.size() - 10), klz::InstallResult::Refused, "ends"},
        {"tampered data", tampered, klz::InstallResult::Refused, "b.ini"},
        {"second entry not gzip", badSecond, klz::InstallResult::Refused, "b.ini"},
        {"parent folder", Archive({{"a.ini", "x"}, {"..\\x", "x"}}), klz::InstallResult::Refused,
         "not a plain relative path"},
        {"absolute", Archive({{"\\x", "x"}}), klz::InstallResult::Refused, "relative"},
        {"drive", Archive({{"C:x", "x"}}), klz::InstallResult::Refused, "relative"},
        {"twice", Archive({{"a.ini", "x"}, {"A\\..\\a.ini", "y"}}), klz::InstallResult::Refused,
         "relative"},
        {"same name twice", Archive({{"a.ini", "x"}, {"a.ini", "y"}}),
         klz::InstallResult::Refused, "twice"},
        {"file and folder", Archive({{"a", "x"}, {"a\\b", "y"}}), klz::InstallResult::Refused,
         "a\\b"},
        {"count too large", "KLZ " + Le32(0xFFFFFFFFu), klz::InstallResult::Refused, "at most"},
        {"size past the end", "KLZ " + Le32(1) + "\x01" "a" + Le32(1000) + "xx",
         klz::InstallResult::Refused, "ends inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is built anew for each case, or the files of the successful one would appear
        // in the trees of those after it.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        tvtest::WriteFileBytes(m_folder + "/Old.ini", "old");
        std::string error;
        EXPECT_EQ(Install(c.bytes, &error), c.result) << error;
        // An empty text is found in any string, so the cases that install check no message here.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Chosen by the case's name and not by its result, since "no files" also reports Installed
        // but leaves just the old file.
        const std::vector<std::string> expected =
            std::string(c.what) == "two files"
                ? std::vector<std::string>{"Old.ini = old", "Sub <dir>", "Sub/a.ini = alpha",
                                           "b.ini = beta"}
                : std::vector<std::string>{"Old.ini = old"};
        // Never a staging folder left behind.
        EXPECT_EQ(Tree(m_folder), expected);
    }
}

TEST_F(ModuleArchive, ASecondInstallReplacesAndALinkIsNeverWrittenThrough)
{
    std::string error;
    ASSERT_EQ(Install(Archive({{"Sub\\a.ini", "one"}}), &error), klz::InstallResult::Installed);
    // The folder Sub exists by now, so this install has to replace a file inside it.
    ASSERT_EQ(Install(Archive({{"Sub\\a.ini", "two"}}), &error), klz::InstallResult::Installed);
    EXPECT_EQ(tvtest::ReadFileBytes(m_folder + "/Sub/a.ini"), "two");

    const std::string canary = tvtest::MakeTempDir("canary");
    tvtest::WriteFileBytes(canary + "/a.ini", "canary");
    fs::create_directory_symlink(canary, m_folder + "/Linked");
    const std::vector<std::string> before = Tree(m_folder);
    // New.ini comes before the bad entry and could be placed without trouble; the unchanged tree
    // shows that the refusal came before anything was moved in.
    EXPECT_EQ(Install(Archive({{"New.ini", "n"}, {"Linked\\a.ini", "evil"}}), &error),
              klz::InstallResult::Refused);
    EXPECT_NE(error.find("link"), std::string::npos) << error;
    EXPECT_EQ(Tree(m_folder), before);
    // Tree(m_folder) shows the link but not what is behind it, so the linked folder needs its own
    // check.
    EXPECT_EQ(Tree(canary), std::vector<std::string>{"a.ini = canary"});

    // A file link is replaced by the file, its target left alone.
    fs::create_symlink(canary + "/a.ini", m_folder + "/File.ini");
    // A link in the place of the file is replaced, unlike a link used as a folder on the way to
    // it, which is refused above.
    EXPECT_EQ(Install(Archive({{"File.ini", "mine"}}), &error), klz::InstallResult::Installed);
    EXPECT_FALSE(fs::is_symlink(m_folder + "/File.ini"));
    EXPECT_EQ(tvtest::ReadFileBytes(m_folder + "/File.ini"), "mine");
    EXPECT_EQ(tvtest::ReadFileBytes(canary + "/a.ini"), "canary");

    // A file that cannot be opened has its own result, apart from BadMagic for one that opens with
    // wrong first bytes.
    EXPECT_EQ(klz::InstallArchive(m_root + "/missing.klz", m_folder, &error),
              klz::InstallResult::NotOpened);
}

TEST(ModuleArchiveInflate, WholeGzipWithinTheCap)
{
    const std::string big(100000, 'z');
    const std::string packed = Gzip(big);
    std::string out, error;
    EXPECT_TRUE(klz::InflateEntry(reinterpret_cast<const unsigned char*>(packed.data()),
                                  packed.size(), big.size(), &out, &error));
    EXPECT_EQ(out, big);
    // The cap counts unpacked bytes and is inclusive: 100000 passes with a cap of 100000 and fails
    // with 99999.
    EXPECT_FALSE(klz::InflateEntry(reinterpret_cast<const unsigned char*>(packed.data()),
                                   packed.size(), big.size() - 1, &out, &error));
    EXPECT_NE(error.find("more than allowed"), std::string::npos);
    // Gzip allows several streams one after another, which unpack to their joined contents.
    // Stopping after the first would give "ab".
    const std::string two = Gzip("ab") + Gzip("cd");
    EXPECT_TRUE(klz::InflateEntry(reinterpret_cast<const unsigned char*>(two.data()), two.size(),
                                  100, &out, &error));
    EXPECT_EQ(out, "abcd");
    // Nothing at all, a stream cut in half and plain text all fail here, whereas KLFileUncompress
    // below copies a file that is not gzip.
    for (const std::string& bad : {std::string(), packed.substr(0, packed.size() / 2),
                                   std::string("plain text")})
        EXPECT_FALSE(klz::InflateEntry(reinterpret_cast<const unsigned char*>(bad.data()),
                                       bad.size(), 1 << 20, &out, &error));
}

TEST(ModuleArchiveGzip, WholeFilesBothWays)
{
    const std::string dir = tvtest::MakeTempDir("gz");
    const std::string plain = dir + "/plain.bin", packed = dir + "/packed.gz",
                      back = dir + "/back.bin";
    std::string content;
    // The cast keeps the low byte of i * 7, which runs through all 256 values, zero included, so a
    // copy that stops at a zero byte would be noticed. The content starts 00 07, so the plain file
    // cannot pass for gzip below.
    for (int i = 0; i < 70000; ++i)
        content += static_cast<char>(i * 7);
    tvtest::WriteFileBytes(plain, content);
    EXPECT_EQ(KLFileCompress(plain.c_str(), packed.c_str()), 0);
    // 1F 8B are the two bytes that open a gzip file.
    EXPECT_EQ(tvtest::ReadFileBytes(packed).substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(KLFileUncompress(packed.c_str(), back.c_str()), 0);
    EXPECT_EQ(tvtest::ReadFileBytes(back), content);
    // Not gzip: copied unchanged.
    EXPECT_EQ(KLFileUncompress(plain.c_str(), back.c_str()), 0);
    EXPECT_EQ(tvtest::ReadFileBytes(back), content);
    // Cut short: a failed copy, no target left.
    const std::string cut = dir + "/cut.gz";
    tvtest::WriteFileBytes(cut, tvtest::ReadFileBytes(packed).substr(0, 200));
    // The first 200 bytes still open as gzip, so the file is not copied as plain data; the stream
    // then ends too early, which gives 3.
    EXPECT_EQ(KLFileUncompress(cut.c_str(), back.c_str()), 3);
    // back.bin held the whole copy from the step before, so a failed run removes an older target
    // as well.
    EXPECT_FALSE(fs::exists(back));
    // A cap below the whole file: refused, no target left; at the size exactly: whole.
    EXPECT_EQ(KLFileUncompress(packed.c_str(), back.c_str(), content.size() - 1), kGzipTooLarge);
    EXPECT_FALSE(fs::exists(back));
    EXPECT_EQ(KLFileUncompress(packed.c_str(), back.c_str(), content.size()), 0);
    EXPECT_EQ(tvtest::ReadFileBytes(back), content);
    // 1 stands for a source that cannot be opened and 2 for a target that cannot be created, in
    // both directions.
    EXPECT_EQ(KLFileCompress((dir + "/none").c_str(), packed.c_str()), 1);
    EXPECT_EQ(KLFileUncompress((dir + "/none").c_str(), back.c_str()), 1);
    EXPECT_EQ(KLFileCompress(plain.c_str(), (dir + "/no/such/x.gz").c_str()), 2);
    EXPECT_EQ(KLFileUncompress(packed.c_str(), (dir + "/no/such/x").c_str()), 2);
}

// Adds nothing to StudioTest; it gives the install test a suite name of its own.
class ModuleInstall : public studiotest::StudioTest {};

// The test module packed as an archive installs into a fresh instrument folder and is added.
TEST_F(ModuleInstall, AnArchiveOfAModuleAddsItsInstrument)
{
    // The module is read from the instrument folder and must be packed before that folder is
    // emptied below.
    std::vector<File> files;
    for (const auto& entry : fs::recursive_directory_iterator(Instruments())) {
        if (!entry.is_regular_file())
            continue;
        const std::string rel = fs::relative(entry.path(), Instruments()).string();
        // Takes Tone.ini and the files below the folder Tone, and leaves other modules out.
        if (rel == "Tone.ini" || rel.starts_with("Tone/")) {
            std::string name = rel;
            // Relative paths come with forward slashes here, while the archive names in these
            // tests use backslashes.
            std::replace(name.begin(), name.end(), '/', '\\');
            files.push_back({name, tvtest::ReadFileBytes(entry.path().string())});
        }
    }
    const std::string archives = tvtest::MakeTempDir("archives");
    tvtest::WriteFileBytes(archives + "/Tone.klz", Archive(files));
    // The same good content as Tone.klz, so its refusal can come from the file name alone.
    tvtest::WriteFileBytes(archives + "/Bad$Name.klz", Archive(files));
    tvtest::WriteFileBytes(archives + "/Broken.klz", "KLX ");
    // The folder starts empty, so the instrument counted later must have come from the archive.
    fs::remove_all(Instruments());
    fs::create_directories(Instruments());

    EXPECT_EQ(InstallModuleArchive(m_doc, &m_basics, (archives + "/Bad$Name.klz").c_str()), 0);
    EXPECT_EQ(m_alerts.CountShowing("not a plain module name"), 1);
    EXPECT_EQ(InstallModuleArchive(m_doc, &m_basics, (archives + "/Broken.klz").c_str()), 0);
    EXPECT_EQ(m_alerts.CountShowing("File Read Error", "Invalid File Header on read"), 1);
    // Neither refused archive may have added an instrument; this also gives the count of 1 below a
    // known start.
    EXPECT_EQ(m_doc.GetInstrumentCount(), 0);

    EXPECT_EQ(InstallModuleArchive(m_doc, &m_basics, (archives + "/Tone.klz").c_str()), 1);
    EXPECT_EQ(m_doc.GetInstrumentCount(), 1);
    // The instrument must be there on disk too, with the file from its subfolder.
    EXPECT_TRUE(fs::exists(Instruments() + "/Tone/patch.syn9"));
    // The single-instrument editor installs nothing.
    VTBasics::ProgramType = 5;
    // The same archive installed a moment ago, so the program type makes the difference; the count
    // stays at 1.
    EXPECT_EQ(InstallModuleArchive(m_doc, &m_basics, (archives + "/Tone.klz").c_str()), 0);
    EXPECT_EQ(m_doc.GetInstrumentCount(), 1);
}

}  // namespace
