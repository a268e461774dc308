// Patches between the demo bank and single programs: out as a program of the linked type, back
// into a slot with its texts, tags and defined state, the places a patch is refused, the free
// place found for it, and the patch names read from the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/DefinedPatches.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "helpers/DemoBank.h"

using namespace banktest;

namespace {

constexpr DWORD kSlot = 256;
constexpr DWORD kTags = 128;

// The per-patch text parts of a bank and the single strings of a program, as the tests fill
// them.
struct Texts {
    std::string comment, author;
    Bytes tags;
    bool operator==(const Texts&) const = default;
};

void GiveBankTexts(DataFile* bank)
{
    const DWORD patches = kDemoPatches;
    if (bank->m_pComm == nullptr)
        AllocChunk(&bank->m_pComm, &bank->m_commLen, patches * kSlot);
    if (bank->m_pAuth == nullptr)
        AllocChunk(&bank->m_pAuth, &bank->m_authLen, patches * kSlot);
    if (bank->m_pFind == nullptr)
        AllocChunk(&bank->m_pFind, &bank->m_findLen, patches * kTags);
}

void GiveProgramTexts(DataFile* program)
{
    FreeChunk(program->m_pComm, program->m_commLen);
    FreeChunk(program->m_pAuth, program->m_authLen);
    FreeChunk(program->m_pFind, program->m_findLen);
    AllocChunk(&program->m_pComm, &program->m_commLen, kSlot);
    AllocChunk(&program->m_pAuth, &program->m_authLen, kSlot);
    AllocChunk(&program->m_pFind, &program->m_findLen, kTags);
}

void SetTexts(DataFile* bank, int n, const char* comment, const char* author, const char* tag)
{
    std::strcpy(bank->m_pComm + n * kSlot, comment);
    std::strcpy(bank->m_pAuth + n * kSlot, author);
    std::strcpy(bank->m_pFind + n * kTags + 16, tag);
}

Texts BankTexts(const DataFile* bank, int n)
{
    const char* tags = bank->m_pFind + n * kTags;
    return {bank->m_pComm + n * kSlot, bank->m_pAuth + n * kSlot, Bytes(tags, tags + 127)};
}

Texts ProgramTexts(const DataFile* program)
{
    return {program->m_pComm, program->m_pAuth, Bytes(program->m_pFind, program->m_pFind + 127)};
}

void SetName(DataFile* bank, int n, const char* bytes, size_t length)
{
    BYTE* at = bank->m_pBody + kDemoBankHead + n * kDemoPatchBytes;
    std::memset(at, ' ', 16);
    std::memcpy(at, bytes, length);
}

class Exchange : public DemoBankTest {
protected:
    void SetUp() override
    {
        DemoBankTest::SetUp();
        if (m_bank != nullptr)
            GiveBankTexts(m_bank);
    }

    FilePtr Program()
    {
        FilePtr program(m_studio.NewProgram());
        EXPECT_NE(program, nullptr);
        if (program != nullptr)
            GiveProgramTexts(program.get());
        return program;
    }

    Bytes Body() const { return Bytes(m_bank->m_pBody, m_bank->m_pBody + m_bank->m_bodyLen); }
};

TEST_F(Exchange, BankToEditorAndBackKeepsBytesTextsTagsAndDefinedState)
{
    SetTexts(m_bank, 5, "A warm pad", "Someone", "Pads");
    SetUndefined(m_bank, 5);
    FilePtr patch(m_doc->CreatePatch(5, nullptr));
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(ProgramPatch(patch.get()), BankPatch(m_bank, 5));
    EXPECT_EQ(GetXtra(patch.get())->m_notDefined, 1);
    // The program's own text parts come from the studio's template: give them room first.
    GiveProgramTexts(patch.get());
    m_doc->GetProperties(patch.get(), 5);
    EXPECT_EQ(ProgramTexts(patch.get()), BankTexts(m_bank, 5));

    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), 9, false), 10);
    EXPECT_EQ(BankPatch(m_bank, 9), BankPatch(m_bank, 5));
    EXPECT_EQ(BankTexts(m_bank, 9), BankTexts(m_bank, 5));
    EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(m_bank, 9));
    EXPECT_EQ(m_doc->syncList.Patches(), std::vector<unsigned>{9});

    // A defined patch makes its slot defined; a suspended list records nothing.
    GetXtra(patch.get())->m_notDefined = 0;
    m_doc->syncSuspended = 1;
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), 9, false), 10);
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(m_bank, 9));
    EXPECT_EQ(m_doc->syncList.Patches(), std::vector<unsigned>{9});
}

// A program made from a bank patch is known by that patch's name wherever its name is read,
// and keeps the checksum its bytes need, as they are stored and sent.
TEST_F(Exchange, ProgramFromAPatchIsNamedByItAndCarriesItsChecksum)
{
    SetName(m_bank, 7, "Warm Pad", 8);
    FilePtr patch(m_doc->CreatePatch(7, nullptr));
    ASSERT_NE(patch, nullptr);
    const Synth* s = GetSynth(patch.get());
    char built[VTBasics::kPatchNameSize] = {};
    char asked[VTBasics::kPatchNameSize] = {};
    char plain[VTBasics::kPatchNameSize] = {};
    BuildName(s, patch.get(), built);
    m_doc->basics->GetPatchName(patch.get(), 0, asked);
    DFGetName(plain, sizeof plain, patch.get(), 0);
    EXPECT_STREQ(built, "Warm Pad") << "the set's and the editor's name";
    EXPECT_STREQ(asked, "Warm Pad") << "the collection's name";
    EXPECT_STREQ(plain, "Warm Pad") << "the name of the patch being edited";
    const BYTE* body = patch->m_pBody;
    int sum = 0;
    for (int i = 4; i < 68; ++i)
        sum += body[i];
    EXPECT_EQ(body[68], (-sum) & 0x7F) << "the program's checksum";
}

TEST_F(Exchange, CreatePatchTakesTheCurrentPatchAndTheBanksSettings)
{
    m_doc->bankStat->first = 3;
    m_doc->synth->m_channel = 4;
    m_doc->synth->m_auditionChannel = 6;
    m_doc->synth->m_portOut = 2;
    FilePtr patch(m_doc->CreatePatch(-1, nullptr));
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(ProgramPatch(patch.get()), BankPatch(m_bank, 3));
    const Synth* s = GetSynth(patch.get());
    EXPECT_EQ(s->m_instrumentId, kDemoProgram);
    EXPECT_EQ(s->m_channel, 4);
    EXPECT_EQ(s->m_auditionChannel, 6);
    EXPECT_EQ(s->m_portOut, 2);
    EXPECT_STREQ(s->m_dataType, m_doc->synth->m_dataType) << "the bank's: the kind of its patches";
    EXPECT_STREQ(s->m_dataType, "Program");
    EXPECT_EQ(m_doc->CreatePatch(kDemoPatches, nullptr), nullptr);
}

TEST_F(Exchange, CreatePatchWithoutALinkedTypeInTheStudio)
{
    const auto noType = reinterpret_cast<DataFile*>(static_cast<intptr_t>(-2));
    m_doc->synth->m_secondId = 0;
    EXPECT_EQ(m_doc->CreatePatch(1, nullptr), noType);
    EXPECT_TRUE(m_basics->monitor.empty());

    m_doc->linkIdOverride = 6999;
    EXPECT_EQ(m_doc->CreatePatch(1, nullptr), noType);
    EXPECT_EQ(m_basics->monitor,
              (std::vector<std::string>{
                  "Create new SysEx failed",
                  "  The requested SysEx component information is not in the Studio doc",
                  "  Operation cancelled!!"}));
}

TEST_F(Exchange, APatchOfAnotherCompanyIsRefused)
{
    FilePtr patch = Program();
    ASSERT_NE(patch, nullptr);
    GetSynth(patch.get())->m_manufacturerId = 0x41;
    const Bytes before = Body();
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), 2, false), -1);
    EXPECT_EQ(Body(), before);
    EXPECT_TRUE(m_doc->syncList.IsEmpty());
}

TEST_F(Exchange, NumbersOutsideTheBankAreRefusedWithNothingWritten)
{
    FilePtr patch = Program();
    ASSERT_NE(patch, nullptr);
    const Bytes before = Body();
    for (int n : {kDemoPatches, kDemoPatches + 1, 0x7FFF, -2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(m_doc->BankFromEdit(patch.get(), n, false), -1);
    }
    EXPECT_EQ(Body(), before);
    EXPECT_TRUE(m_doc->syncList.IsEmpty());
}

TEST_F(Exchange, APatchWithoutAPlaceFindsTheFirstNamelessOne)
{
    RecordingBank window;
    m_doc->SetWnd(&window);
    FilePtr patch = Program();
    ASSERT_NE(patch, nullptr);
    for (int n = 0; n < kDemoPatches; ++n)
        SetName(m_bank, n, "Named", 5);

    // Every patch named and none selected: the five monitor lines.
    const Bytes before = Body();
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), -1, false), -1);
    EXPECT_EQ(m_basics->monitor,
              (std::vector<std::string>{
                  "Drag and Drop failure", "No empty locations found in the destination bank",
                  "Please pre-select specific locations in the destination bank",
                  "or clear the names in specific locations", "then drag and drop again"}));
    EXPECT_EQ(Body(), before);

    // A name of spaces and zeros is no name.
    SetName(m_bank, 11, "\0\0 ", 3);
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), -1, false), 12);
    EXPECT_EQ(BankPatch(m_bank, 11), ProgramPatch(patch.get()));

    // A selected patch is taken first and leaves the selection.
    window.selected = {7, 3};
    m_doc->bankStat->bits[0] = (1 << 3) | (1 << 7);
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), -1, false), 4);
    EXPECT_EQ(window.selected, std::vector<int>{7});
    EXPECT_EQ(m_doc->bankStat->bits[0], 1 << 7);
    // Each place chosen here ran the window's selection change.
    EXPECT_EQ(window.selectionChanges, 2);
    EXPECT_EQ(m_doc->GetDirty(), 1);
    m_doc->SetWnd(nullptr);
}

TEST_F(Exchange, TheParentChildCheckCanCancelOrSkip)
{
    RecordingBank window;
    m_doc->SetWnd(&window);
    FilePtr patch = Program();
    ASSERT_NE(patch, nullptr);
    const Bytes before = Body();
    window.verify = 2;
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), 4, false), -1);
    window.verify = 1;
    EXPECT_EQ(m_doc->BankFromEdit(patch.get(), 4, false), -2);
    EXPECT_EQ(Body(), before);
    m_doc->SetWnd(nullptr);
}

TEST_F(Exchange, PatchNamesLoseTrailingSpacesAndZeros)
{
    static const char piano[] = "Piano\0\0 ";
    SetName(m_bank, 3, piano, sizeof piano - 1);
    char name[81];
    EXPECT_TRUE(m_doc->GetPatchName(name, 3));
    EXPECT_STREQ(name, "Piano");
    // Zeros inside the name stay part of it as spaces.
    SetName(m_bank, 4, "A\0B", 3);
    EXPECT_TRUE(m_doc->GetPatchName(name, 4));
    EXPECT_STREQ(name, "A B");

    // Numbers are displayed numbers: the display offset first.
    m_doc->synth->m_indexBase = 1;
    EXPECT_TRUE(m_doc->GetPatchName(name, 4));
    EXPECT_STREQ(name, "Piano");
    EXPECT_FALSE(m_doc->GetPatchName(name, 0));
    EXPECT_FALSE(m_doc->GetPatchName(name, kDemoPatches + 1));
    EXPECT_STREQ(name, "");

    // Names kept in the name part.
    m_doc->synth->m_namesInNamePart = 1;
    // The demo bank keeps its names in its data alone: a name part of its own here.
    ASSERT_EQ(m_bank->m_pName, nullptr);
    m_bank->m_nameLen = kDemoPatches * 33;
    m_bank->m_pName = ::AllocMem(m_bank->m_nameLen);
    ASSERT_NE(m_bank->m_pName, nullptr);
    std::strcpy(m_bank->m_pName + 2 * 33, "From the list");
    EXPECT_TRUE(m_doc->GetPatchName(name, 3));
    EXPECT_STREQ(name, "From the list");
}

// The demo bank finds its INI by its definition and model names: a cleared patch starts as
// "Init Program" with every parameter 0.
TEST_F(Exchange, TheDemoBanksInitialValuesComeFromItsIni)
{
    SetUndefined(m_bank, 3);
    ASSERT_EQ(m_doc->InitPatch(3), 1);
    Bytes expected(kDemoPatchBytes, 0);
    std::memcpy(expected.data(), "Init Program    ", 16);
    EXPECT_EQ(BankPatch(m_bank, 3), expected);
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(m_bank, 3));
    char name[81];
    EXPECT_TRUE(m_doc->GetPatchName(name, 3));
    EXPECT_STREQ(name, "Init Program");
}

TEST_F(Exchange, SavingTheEditorsPatchStoresItWhereTheEditorSaysOnlyWhenChanged)
{
    // An editor document that answers the bank's questions.
    class Editor : public VTDoc {
    public:
        Editor() : VTDoc(nullptr, nullptr, nullptr) {}
        LRESULT SendMessage(int message, WPARAM, LPARAM) override
        {
            asked.push_back(message);
            switch (message) {
            case 33010: return changed;
            case 33011: return 6;
            case 33012: return reinterpret_cast<LRESULT>(file);
            default: return 0;
            }
        }
        int changed = 0;
        DataFile* file = nullptr;
        std::vector<int> asked;
    };
    RecordingBank window;
    m_doc->SetWnd(&window);
    FilePtr patch = Program();
    ASSERT_NE(patch, nullptr);
    Editor editor;
    editor.file = patch.get();
    m_doc->editorDoc = &editor;
    m_doc->editMode = 1;

    const Bytes before = Body();
    m_doc->SaveEditedPatchInBank();
    EXPECT_EQ(Body(), before);
    EXPECT_EQ(editor.asked, std::vector<int>{33010});

    editor.changed = 1;
    editor.asked.clear();
    m_doc->SaveEditedPatchInBank();
    EXPECT_EQ(BankPatch(m_bank, 6), ProgramPatch(patch.get()));
    // The editor shows patch 6 itself: it gets a copy of what was stored.
    EXPECT_EQ(window.editorCopies, std::vector<Bytes>{ProgramPatch(patch.get())});
    EXPECT_EQ(editor.asked.back(), 33013);
    EXPECT_EQ(m_doc->GetDirty(), 1);
    m_doc->editorDoc = nullptr;
    m_doc->SetWnd(nullptr);
}

}  // namespace
