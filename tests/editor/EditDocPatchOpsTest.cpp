// Whole-patch operations that the editor document's messages reach: initialising an undefined
// patch from the instrument INI by each of its sections, and placing a patch of a bank outside
// a set.
#include <gtest/gtest.h>

#include <fstream>

#include "MessageFixture.h"
#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"

using tvtest::MakeFile;
using tvtest::MessageFixture;

TEST(EditDocPatchOps, InitPatchBySection)
{
    struct Case {
        const char* name;
        bool undefined;
        const char* ini;
        bool stillUndefined;
        std::vector<int> bytes;  // patch bytes 0 to 3 afterwards
    };
    // The patch starts as all ones, so a byte nobody wrote stays 1. In the type section, 4660 is
    // 0x1234 in decimal. With pairs, 0I=2 and 0V=7 put 7 into byte 2, while the indexes -1 and
    // 9999 fall outside the patch and are skipped. With Version=2 the keys count from the start of
    // the file: key 8 is patch byte 0 and key 9 is byte 1, and bytes without a key become 0.
    const std::vector<Case> cases = {
        {"a defined patch is left alone", false, "[Patch Init]\nEnable=1\n0=5\n", false,
         {1, 1, 1, 1}},
        {"plain section", true, "[Patch Init]\nEnable=1\n0=5\n3=9\n", false, {5, 1, 1, 9}},
        {"type section, index and value pairs", true,
         "[Patch Init 4660 PRG]\nEnable=1\nCount=3\n0I=2\n0V=7\n1I=-1\n1V=4\n2I=9999\n2V=3\n",
         false, {1, 1, 7, 1}},
        {"type section, whole data", true,
         "[Patch Init 4660 PRG]\nEnable=1\nVersion=2\nCount=1\n8=6\n9=2\n", false, {6, 2, 0, 0}},
        {"type section without a count", true, "[Patch Init 4660 PRG]\nEnable=1\n", true,
         {1, 1, 1, 1}},
        {"nothing enabled clears the flag only", true, "[Patch Init]\nEnable=0\n0=5\n", false,
         {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFixture f;
        DataFile* file = f.data.file;
        // The undefined flag lives in the file's extra block, which therefore has to be allocated
        // before the flag can be set.
        AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
        file->m_pXtra->m_notDefined = c.undefined;
        std::memcpy(f.doc.Info()->m_dataType, "PRG", 3);
        std::memset(f.data.patch(), 1, 4);
        const std::string ini = tvtest::MakeTempDir("initpatch") + "/Demo.ini";
        // The unnamed stream is destroyed at the end of this statement, so the INI is written out
        // and closed before anything reads it.
        std::ofstream(ini) << c.ini;
        FlushProfile(ini.c_str());
        std::snprintf(f.doc.m_instrIniPath, EdPathText::kSize, "%s", ini.c_str());
        f.Send(33149);
        EXPECT_EQ(file->m_pXtra->m_notDefined != 0, c.stillUndefined);
        std::vector<int> bytes(f.data.patch(), f.data.patch() + 4);
        EXPECT_EQ(bytes, c.bytes);
        // Clearing the flag is enough to make the document dirty, even when no patch byte changed,
        // as in the case with nothing enabled.
        EXPECT_EQ(f.doc.GetDirty() != 0, c.undefined && !c.stillUndefined);
    }
}

TEST(EditDocPatchOps, PlacingABankPatchOutsideASet)
{
    MessageFixture f;
    // Gives the document a backup, so the later check for an empty list shows that placing the
    // file dropped it.
    f.doc.CreateBackup();
    DataFile* file = MakeFile(0x1234, 0, 8, 128, 128, 3);
    f.doc.m_ownsDataFile = 1;  // the placed file is the document's from now on
    // The WPARAM packs two numbers, 2 in the high word and 5 in the low word. The low word is what
    // message 33011 and variable 48 give back afterwards.
    EXPECT_EQ(f.Send(33015, 2 << 16 | 5, reinterpret_cast<LPARAM>(file)), 1);
    EXPECT_EQ(f.doc.GetDataFile(), file);
    EXPECT_EQ(f.Send(33011), 5);
    EXPECT_EQ(f.doc.m_extras.m_vars[48], 5);
    EXPECT_TRUE(f.doc.m_backups.empty());
    EXPECT_EQ(f.doc.m_extras.m_pPatch[0], 3);
    // A null file is refused with 0.
    EXPECT_EQ(f.Send(33015, 0, 0), 0);
}
