// Tables and string lists: the compiled INI's records and the instrument INI's sections.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "controls/VTCustomInterface.h"
#include "hostshim/Profile.h"
#include "templates/VTTemplate.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the lowest byte first, whatever the name says: 10 becomes 10, 0, 0, 0. The cast to
// unsigned keeps the shift well defined for negative values.
void PutLongBE(Bytes& b, int v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> s));
}

// "KLVTCINI", list 5 {"Off", "On"}, table 7 default 0 {10, 20, 30}, end.
Bytes Example()
{
    // The 1 after the eight letters is the kind of the first record, a string list; the damage
    // test overwrites this byte, at index 8.
    Bytes b = {'K', 'L', 'V', 'T', 'C', 'I', 'N', 'I', 1};
    PutLongBE(b, 5);
    PutLongBE(b, 2);
    // Each string is its length and its letters, with no terminator. The closing 2 is not part of
    // the list: it is the kind of the next record, a table.
    b.insert(b.end(), {3, 'O', 'f', 'f', 2, 'O', 'n', 2});
    PutLongBE(b, 7);
    PutLongBE(b, 0);
    PutLongBE(b, 3);
    for (int v : {10, 20, 30})
        PutLongBE(b, v);
    // A kind of 0 ends the records.
    b.push_back(0);
    return b;
}

// Returns a copy, and an empty one for a list that is not there, so a case can expect {} for "not
// loaded". Table does the same.
std::vector<std::string> List(VTTemplate& t, int n)
{
    auto* list = t.m_multiStringList.GetStringList(n);
    return list ? *list : std::vector<std::string>{};
}

std::vector<int> Table(VTTemplate& t, int n)
{
    auto* table = t.m_multiTable.GetTable(n);
    return table ? *table : std::vector<int>{};
}

TEST(CompiledIni, RecordsAndDamage)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> list5;
        std::vector<int> table7;
    };
    Bytes otherMagic = Example();
    otherMagic[0] = 'X';
    Bytes cutTable = Example();
    // The six bytes are the end mark, the four bytes of 30 and the last byte of 20. The table must
    // then be missing as a whole, not half filled, while the list read before it stays.
    cutTable.resize(cutTable.size() - 6);  // the table's last entry is cut
    Bytes unknownKind = Example();
    // The length of an unknown record cannot be known, so the intact table behind it is expected
    // to be missing too.
    unknownKind[8] = 9;
    const Case cases[] = {
        {"the example", Example(), {"Off", "On"}, {10, 20, 30}},
        {"another magic", otherMagic, {}, {}},
        {"a record past the end stops", cutTable, {"Off", "On"}, {}},
        {"an unknown kind stops", unknownKind, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new template for each case, or tables of the case before would still be there.
        VTTemplate t;
        t.ReadCompiledIniBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(List(t, 5), c.list5);
        EXPECT_EQ(Table(t, 7), c.table7);
    }
}

TEST(CompiledIni, ARecordForANumberInsideTheArrayButNeverLoadedIsMade)
{
    VTTemplate t;
    t.m_multiTable.GetEntry(10, 0, 0);  // the arrays reach 10; tables 0-9 are not loaded
    t.m_multiStringList.GetTableSize(10);
    // The two calls make two temporaries of equal content; both live until the whole call is over.
    t.ReadCompiledIniBuffer(Example().data(), Example().size());
    EXPECT_EQ(List(t, 5), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(Table(t, 7), (std::vector<int>{10, 20, 30}));
}

class IniTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test programs that run side by side off each other's file.
        path = std::string(tmp ? tmp : "/tmp") + "/tables-" + std::to_string(::getpid()) + ".ini";
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The gaps are deliberate: table 5 has a key 9 beyond its size of 4, and list 2 has size 2
        // but no key 1. The autoload section names table 5.
        std::fputs("[Table 5]\nsize=4\n0=1\n1=2\n2=3\n3=7\n9=99\n"
                   "[StringList 2]\nsize=2\n0=Saw\n\n"
                   "[Table autoload]\nSize=1\n0=5\n",
                   f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

TEST_F(IniTables, LookupsFromTheInstrumentIni)
{
    VTTemplate t;
    MultiTable& tables = t.m_multiTable;
    tables.SetIniFile(path.c_str());
    // This must be the first lookup: it fixes 7 as the default stored with table 5, which entry 3
    // happens to equal.
    EXPECT_EQ(tables.GetEntry(5, 0, 7), 1);  // loads the table with default 7
    // An entry equal to the stored default gives the caller's default.
    EXPECT_EQ(tables.GetEntry(5, 3, 0), 0);
    EXPECT_EQ(tables.GetEntry(5, 9, 0), 99);  // outside the table: the key itself
    // The reverse lookup: the value 3 stands at index 2.
    EXPECT_EQ(tables.GetTableIndex(5, 3), 2);
    EXPECT_EQ(tables.GetTableSize(5), 4);
    // A table without a section has size -1, which tells it from an empty one.
    EXPECT_EQ(tables.GetTableSize(6), -1);
    EXPECT_EQ(tables.GetEntry(-1, 0, 4), 4);
    EXPECT_FALSE(tables.isInTable(5, 42));

    MultiStringList& lists = t.m_multiStringList;
    lists.SetIniFile(path.c_str());
    char text[256];
    lists.GetEntry(2, 1, text, "none");
    EXPECT_STREQ(text, "none");  // a missing key gives the default
    lists.GetEntry(2, 0, text, "");
    EXPECT_STREQ(text, "Saw");
    EXPECT_EQ(lists.GetTableSize(2), 2);
}

TEST_F(IniTables, AutoloadFillsTheListedTables)
{
    VTTemplate t;
    t.m_multiTable.SetIniFile(path.c_str());
    t.m_multiTable.AutoLoad();
    EXPECT_EQ(Table(t, 5), (std::vector<int>{1, 2, 3, 7}));
}

// A panel library with table 3 {4, 5, 6} and list 2 {"Saw", "Square"}.
class TableLibrary : public VTCustomInterface {
public:
    int GetTableResourceSize(int table) override { return table == 3 ? 3 : 0; }
    // Entry 2 of table 3 is 4 + 2 = 6. The size of 0 for other tables is what sends a lookup on to
    // the INI.
    long GetTableResource(int table, int index) override { return table == 3 ? 4 + index : 0; }
    int GetTextResourceSize(int list) override { return list == 2 ? 2 : 0; }
    int GetTextResource(int list, int index, char* out) override
    {
        // The bound of 256 matches the buffers the tests pass in.
        std::snprintf(out, 256, "%s", index == 0 ? "Saw" : "Square");
        return 1;
    }
};

// A Custom control, with its library or, before it has loaded one, without.
class CustomWithLibrary : public tvtest::TestControl, public VTLibraryOwner {
public:
    CustomWithLibrary(VTCallback& cb, VTCustomInterface* library)
        : TestControl(cb, 0), m_library(library)
    {
        m_type = 26;
    }
    VTCustomInterface* LibraryObject() override { return m_library; }
    // Not owned: the test keeps the library alive for as long as the control may ask for it.
    VTCustomInterface* m_library;
};

TEST_F(IniTables, CustomControlsLibrariesComeBeforeTheIni)
{
    // Appends, so the sections SetUp wrote remain. Table 3 now exists in both places with
    // different sizes, 3 in the library and 1 here, so the result shows which one answered.
    FILE* f = std::fopen(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("[Table 3]\nsize=1\n0=77\n[StringList 4]\nsize=1\n0=Tri\n", f);
    std::fclose(f);
    // Has to follow the write and precede the lookups, so that they see the added sections.
    FlushProfile(path.c_str());
    Synth synth = {};
    DataFile file = {};
    file.m_pShdr = &synth;
    VTBasics basics;
    tvtest::RecordingCallback cb(&file, &basics);
    // Declared before the template and so destroyed after it, as the controls in the template
    // point here.
    TableLibrary library;
    VTTemplate t;
    // The first Custom control has no library yet: the next one answers.
    t.m_controls.Add(new CustomWithLibrary(cb, nullptr));
    t.m_controls.Add(new CustomWithLibrary(cb, &library));
    t.BuildLayerLists();
    t.m_multiTable.SetIniFile(path.c_str());
    t.m_multiStringList.SetIniFile(path.c_str());

    EXPECT_EQ(t.m_multiTable.GetTableSize(3), 3) << "the library's table, not the INI's";
    EXPECT_EQ(t.m_multiTable.GetEntry(3, 2, 0), 6);
    EXPECT_EQ(t.m_multiTable.GetEntry(5, 1, 0), 2) << "no library has table 5: the INI's";
    char text[256];
    t.m_multiStringList.GetEntry(2, 1, text, "");
    EXPECT_STREQ(text, "Square") << "the library's list, not the INI's";
    // The library reports size 0 for list 4, so this text comes from the appended section.
    t.m_multiStringList.GetEntry(4, 0, text, "");
    EXPECT_STREQ(text, "Tri");
}

}  // namespace
