// The collection window's rules without a window: its first place, the splitter's release, the
// texts of its transmit and save items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collection/DBaseWindowRules.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

// The width is the screen's less 4, 1440 - 4 = 1436. The height is the larger of the rows' height
// and three quarters of the screen, but at most what fits below the caption.
TEST(DBaseWindowRules, FirstPlaceFollowsTheScreenUnlessARectangleWasSaved)
{
    // Metrics 4 = 6 = 0, 5 = 28, 11 = 15 on a screen of 1440 × 900.
    const DBaseScreen screen{0, 28, 0, 15, 1440, 900};
    // All zeros: a rectangle without a size counts as not saved, so this row has to agree with "5
    // entries".
    const DBaseRect noSaved{};
    // Only x is off the screen. It goes to 0, while the saved y, width and height are kept.
    const DBaseRect farX{5000, 20, 800, 500};
    struct Case {
        const char* what;
        int entries;
        const DBaseRect* saved;
        DBaseRect expected;
    };
    const Case cases[] = {
        // 16 × 40 + 62 = 702, less metric 11 once the width had to shrink.
        {"40 entries", 40, nullptr, {0, 0, 1436, 687}},
        // Three quarters of the screen height (675), less 15.
        {"5 entries", 5, nullptr, {0, 0, 1436, 660}},
        // Far more than fit: the screen less the caption and 4, less 15.
        {"1000 entries", 1000, nullptr, {0, 0, 1436, 853}},
        {"zero saved size", 5, &noSaved, {0, 0, 1436, 660}},
        {"saved x off the screen", 5, &farX, {0, 20, 800, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For 5 entries the rows need 16 × 5 + 62 = 142, so 675 wins and 660 remains. For 1000
        // they need 16062, which is cut to 900 - 28 - 4 = 868 and leaves 853.
        EXPECT_EQ(DBaseInitialRect(c.entries, screen, c.saved), c.expected);
    }
}

// The release point is held between 4 and the width at the start, and the list gets 2 pixels less
// than the split.
TEST(DBaseWindowRules, SplitterReleaseKeepsFourPixelsAndTheStartWidth)
{
    struct Case {
        int x;
        int widthAtStart;
        int split;
        int listWidth;
    };
    const Case cases[] = {
        {2, 900, 4, 2},        // the least split gives a list 2 wide
        {-3, 900, 4, 2},
        {300, 900, 300, 298},
        {900, 900, 900, 898},  // at or past the start width: that width
        {1200, 900, 900, 898},
        {70000, 900, 900, 898},  // compared as 16-bit values: 70000 reads as 4464
        {65536 + 300, 900, 300, 298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Just the low 16 bits of x count, read with a sign: -3 stays negative and gives 4, 65836
        // reads as 300, and 70000 as 4464, which is past 900 and gives 900.
        const int split = DBaseSplitAfterRelease(c.x, c.widthAtStart);
        EXPECT_EQ(split, c.split);
        EXPECT_EQ(DBaseListWidthForSplit(split), c.listWidth);
    }
}

TEST(DBaseWindowRules, TextsOfTransmitAndSave)
{
    colltest::Patch a;
    a.file = "A";
    colltest::Patch b;
    b.file = "B";
    DataFile* fa = colltest::MakePatch(a);
    DataFile* fb = colltest::MakePatch(b);
    // The instrument's name is the studio's (the extension's), the model the header's.
    for (DataFile* file : {fa, fb}) {
        std::strncpy(GetXtra(file)->m_instrumentName, "K", sizeof GetXtra(file)->m_instrumentName);
        std::strncpy(GetSynth(file)->m_model, "X", sizeof GetSynth(file)->m_model);
    }
    // The list entries live on the stack and merely point at the two files, which the test frees
    // itself once the texts are checked.
    VTDataList ea;
    ea.m_pDataFile = fa;
    VTDataList eb;
    eb.m_pDataFile = fb;
    EXPECT_EQ(DBaseTransmitText({}), "Transmit");
    // Each entry reads as its file name, then instrument and model in brackets; a comma separates
    // the entries.
    EXPECT_EQ(DBaseTransmitText({&ea, &eb}), "Transmit A (K X), B (K X)");
    // A selection of thousands is cut after 256 characters.
    std::vector<VTDataList*> many(2000, &ea);
    const std::string cut = DBaseTransmitText(many);
    EXPECT_EQ(cut.size(), 259u);
    EXPECT_EQ(cut.substr(256), "...");
    FreeDataFile(fa);
    FreeDataFile(fb);

    struct SaveCase {
        int type;
        int environment;
        const char* save;
        const char* saveAs;
    };
    const SaveCase saves[] = {
        {0, 0, "&Save Collection", "Save Collection &As..."},
        {5, 0, "Save", "Save As..."},
        {4, 1, "&Save Collection", "Save a Copy of the Collection &As..."},
    };
    for (const SaveCase& c : saves) {
        SCOPED_TRACE(c.type);
        // The save text depends on the program type alone, while the text for saving under another
        // name takes the environment as well.
        EXPECT_STREQ(DBaseSaveText(c.type), c.save);
        EXPECT_STREQ(DBaseSaveAsText(c.type, c.environment), c.saveAs);
    }
}

// The pane is 1000 wide. With an entry selected its saved split decides, and 84 stands in when
// there is none, even though the preference is 300. The preference comes in when the saved split
// is too wide or nothing is selected, and it must fit as well.
TEST(DBaseWindowRules, EditorPaneListWidth)
{
    colltest::Patch p;
    DataFile* file = colltest::MakePatch(p);
    struct Case {
        const char* what;
        bool selected;
        short saved;
        int preference;
        int expected;
    };
    const Case cases[] = {
        {"no saved split", true, 0, 300, 84},
        {"saved split fits", true, 250, 300, 250},
        {"saved split too wide: the preference", true, 995, 300, 300},
        {"saved split too wide, no preference", true, 995, 0, 84},
        {"nothing selected: the preference", false, 250, 300, 300},
        {"nothing selected, preference too wide", false, 250, 995, 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved split is kept with the patch, in m_bankLayout of its extension, so one file
        // serves all rows.
        GetXtra(file)->m_bankLayout = c.saved;
        EXPECT_EQ(DBaseEditorListWidth(c.selected ? file : nullptr, c.selected, c.preference, 1000), c.expected);
    }
    FreeDataFile(file);
}

TEST(DBaseWindowRules, CopyToTheInstrument)
{
    // The mode: into the bank 1, with the Option key held 32768, else 0.
    EXPECT_EQ(DBaseCopyMode(true, true), 1u);
    EXPECT_EQ(DBaseCopyMode(false, true), 32768u);
    EXPECT_EQ(DBaseCopyMode(false, false), 0u);
    // The id map: the first pair of the old id gives the new one; no pair keeps the id.
    const std::vector<DWORD> pairs = {7, 70, 9, 90, 7, 71};
    EXPECT_EQ(DBaseMappedId(pairs, 7), 70);
    EXPECT_EQ(DBaseMappedId(pairs, 9), 90);
    EXPECT_EQ(DBaseMappedId(pairs, 8), 8);
    EXPECT_EQ(DBaseMappedId({}, 7), 7);

    colltest::Patch p;
    DataFile* patch = colltest::MakePatch(p);
    // Type 5 names the model alone; type 3 puts the instrument's name before it. Without a patch
    // there is nothing to name and a general text is used.
    EXPECT_EQ(DBaseCopyToEditorText(patch, 5), "Copy to Demo Module Editor");
    EXPECT_EQ(DBaseCopyToEditorText(patch, 3), "Copy to Demo Demo Module Editor");
    EXPECT_EQ(DBaseCopyToEditorText(nullptr, 3), "Copy to...");
    EXPECT_EQ(DBaseCopyToBankText(patch), "Copy to bank...");
    // The bank text names the instrument once a second id is set; before that it was the general
    // one for the same patch.
    GetSynth(patch)->m_secondId = 12;
    EXPECT_EQ(DBaseCopyToBankText(patch), "Copy to Demo Demo Module Bank");
    FreeDataFile(patch);
}

TEST(DBaseWindowRules, AuditionOfASelectionChange)
{
    colltest::Patch p;
    DataFile* patch = colltest::MakePatch(p);
    // The patch is already made, so changing the description now affects just the bank made next.
    p.bank = true;
    DataFile* bank = colltest::MakePatch(p);
    struct Case {
        const char* what;
        int selected;
        int setting;
        DataFile* file;
        int expected;
    };
    // The kinds run against the settings: setting 1 gives kind 2 and setting 2 gives kind 1.
    // Anything but one selected patch gives 0, and a null file stands for a set.
    const Case cases[] = {
        {"setting 1: send and play", 1, 1, patch, 2},
        {"setting 2: send only", 1, 2, patch, 1},
        {"setting off", 1, 0, patch, 0},
        {"a bank is never auditioned", 1, 1, bank, 0},
        {"two selected", 2, 1, patch, 0},
        {"a set", 1, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DBaseAuditionKind(c.selected, c.setting, c.file), c.expected);
    }
    FreeDataFile(patch);
    FreeDataFile(bank);
}

TEST(DBaseWindowRules, InitialiseQuestionWarnsWhenTheInstrumentIsOverwritten)
{
    EXPECT_EQ(DBaseInitQuestion("K", "X", false), "K X has no SysEx.\nWould you like to initialize it?");
    const std::string warned = DBaseInitQuestion("K", "X", true);
    // Just the end of the warning is compared; the wording before it may change without failing
    // this test.
    EXPECT_NE(warned.find("overwriting the existing X.\nAre you sure?"), std::string::npos);
}

}  // namespace

// A bank is named after its model even when a patch name is given. A patch without a name falls
// back to the file's name, and an empty folder gives "/data" with no slash at the end.
TEST(DBaseWindowRules, WhereAnEntryIsOfferedToBeSaved)
{
    struct Case {
        const char* what;
        bool bank;
        const char* folder;     // the instrument's folder in the data folder
        const char* extension;  // the instrument's
        const char* patchName;
        const char* fileName;
        DBaseEntrySave save;
    };
    const Case cases[] = {
        {"a patch by its name", false, "Demo", "SYX", "Fat Bass", "Entry",
         {"/data/Demo", "Fat Bass", "SYX", "VT Data (*.SYX)|*.SYX|All Files (*.*)|*.*|"}},
        {"a bank by its model", true, "Demo", "BNK", "Fat Bass", "Entry",
         {"/data/Demo", "Demo Module", "BNK", "VT Data (*.BNK)|*.BNK|All Files (*.*)|*.*|"}},
        {"no name: the file's; no extension: DAT shown, none given", false, "", "", "", "Entry",
         {"/data", "Entry", "", "VT Data (*.DAT)|*.DAT|All Files (*.*)|*.*|"}},
    };
    for (const Case& c : cases) {
        colltest::Patch p;
        p.bank = c.bank;
        p.file = c.fileName;
        DataFile* file = colltest::MakePatch(p);
        Synth* synth = GetSynth(file);
        std::snprintf(synth->m_folder, sizeof synth->m_folder, "%s", c.folder);
        // Copies the characters without an ending zero; for the empty extension nothing is copied.
        std::memcpy(synth->m_romExtension, c.extension, std::strlen(c.extension));
        const DBaseEntrySave save = DBaseEntrySavePlace(file, c.patchName, "/data");
        EXPECT_EQ(save.folder, c.save.folder) << c.what;
        EXPECT_EQ(save.name, c.save.name) << c.what;
        // With no extension the filter shows DAT but the extension answered stays empty, so a
        // caller must not take one for the other.
        EXPECT_EQ(save.extension, c.save.extension) << c.what;
        EXPECT_EQ(save.filter, c.save.filter) << c.what;
        FreeDataFile(file);
    }
}

TEST(DBaseWindowRules, AFindAnswersANameHoldingTheTextOrATagThatIsIt)
{
    DataFile* tagged = colltest::MakePatch({});
    // 128 bytes make eight tag slots of 16 characters each. They are cleared first, so unused
    // slots read as empty text.
    AllocChunk(&tagged->m_pFind, &tagged->m_findLen, 128);
    std::memset(tagged->m_pFind, 0, tagged->m_findLen);
    std::strcpy(tagged->m_pFind + 16, "Warm Pad");
    // Slot 7 starts at byte 112 and is filled to the very end of the block with no closing zero,
    // so a search that looked for one would run past the memory.
    std::memcpy(tagged->m_pFind + 7 * 16, "ABCDEFGHIJKLMNOP", 16);  // 16 characters: 15 count
    DataFile* plain = colltest::MakePatch({});
    struct Case {
        const char* text;
        const char* shown;
        DataFile* file;
        bool found;
    };
    const Case cases[] = {
        {"bright", "Bright Lead", plain, true},    // in the name, any case
        {"Lead ", "Bright Lead", plain, false},
        {"warm pad", "Init", tagged, true},       // a tag, any case, in any slot
        {"Warm", "Init", tagged, false},          // a tag is the whole text, not a part
        {"ABCDEFGHIJKLMNO", "Init", tagged, true},
        {"ABCDEFGHIJKLMNOP", "Init", tagged, false},
        {"Warm Pad", "Init", plain, false},       // no tags part
        {"Warm Pad", "Set", nullptr, false},
        {"", "Bright Lead", tagged, false},
    };
    // The shown name matches on a part, a tag on the whole text. The blank in "Lead " is not
    // trimmed, and an empty text finds nothing, though every name would hold it.
    for (const Case& c : cases)
        EXPECT_EQ(DBaseFindMatches(c.shown, c.file, c.text), c.found) << c.text << " in " << c.shown;
    EXPECT_EQ(DBaseFindNothingText("Pad"), "No entry of the collection has a name holding \"Pad\" or the tag \"Pad\".");
    FreeDataFile(tagged);
    FreeDataFile(plain);
}

TEST(DBaseWindowRules, PathsAnOpenPanelChoseAndLinksThatAreRefused)
{
    // The written zero and the one the literal adds make two, which end the list after a single
    // full path.
    const char one[] = "/data/Bank.syx\0";
    EXPECT_EQ(DBaseChosenPaths(one, sizeof one), (std::vector<std::string>{"/data/Bank.syx"}));
    // With several files the first part is the folder and the rest are names joined to it. Two
    // zeros in a row end the list, so "garbage" is not read although it lies within the size
    // given.
    const char several[] = "/data\0A.KLS\0B.syx\0\0garbage";
    EXPECT_EQ(DBaseChosenPaths(several, sizeof several), (std::vector<std::string>{"/data/A.KLS", "/data/B.syx"}));
    const char unended[] = {'/', 'd', '\0', 'A'};  // the buffer's end stops the last name
    EXPECT_EQ(DBaseChosenPaths(unended, sizeof unended), (std::vector<std::string>{"/d/A"}));
    EXPECT_TRUE(DBaseChosenPaths("", 1).empty());
    // The extension decides, in any case of letters. ".KLS" has nothing before the dot and "KLS"
    // has no dot, so neither counts as a file with that extension.
    for (const char* name : {"Mein Satz.KLS", "set.kls", "Dump.SYX", "Tone.l6t"})
        EXPECT_TRUE(DBaseLinkRefused(name)) << name;
    for (const char* name : {"Bank.DAT", ".KLS", "KLS", "Program"})
        EXPECT_FALSE(DBaseLinkRefused(name)) << name;
}
