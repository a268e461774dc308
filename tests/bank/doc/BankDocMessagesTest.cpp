// The bank document's dispatcher, with a recording window in place of the bank window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "helpers/BankDocSupport.h"
#include "midi/VTMacroHost.h"

namespace {

using banktest::BankShape;
using banktest::BdefBit;
using banktest::FakeBank;
using banktest::MakeBank;

// Packs a float into a message parameter by its bit pattern, the form in which messages such as
// 33128 carry values. A cast would convert the number instead: 2.7f would arrive as 2, and 1.0f as
// 1 rather than 0x3F800000.
LPARAM Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives each test its own document on a four-patch bank, numbered 0 to 3. Tests send a message to
// `doc`, then check its public fields, the bytes of `bank` and the calls that `window` recorded.
class BankDocMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        banktest::MakeInstrumentFolder();  // no INI: construction leaves the bytes alone
        Make(BankShape{});
    }
    // `doc` is destroyed only after this, with the fixture; detaching first means its destruction
    // has no window to call.
    void TearDown() override
    {
        if (doc)
            doc->SetWnd(nullptr);
    }
    // Can be called again within a test for a bank of another shape. The old document is detached
    // first because it lives on until the assignment of the new one replaces it.
    void Make(const BankShape& shape)
    {
        if (doc)
            doc->SetWnd(nullptr);
        bank = MakeBank(shape);
        doc = std::make_unique<VTBankDoc>(new VTBasics, bank, nullptr, nullptr);
        doc->SetWnd(&window);
        // Drops whatever construction and attaching recorded, so tests count only the calls they
        // cause.
        window.calls.clear();
    }
    // Writes the selection record directly, without a message, so the window sees nothing. 0xAA
    // has four bits set, which a selection of one patch would not give, so a test can tell whether
    // the bit set was left alone, rewritten or cleared.
    void Select(WORD first)
    {
        doc->bankStat->selected = 1;
        doc->bankStat->first = doc->bankStat->last = first;
        doc->bankStat->count = 1;
        doc->bankStat->bits[0] = 0xAA;
    }

    FakeBank window;
    DataFile* bank = nullptr;
    // Declared after `window`, so it is destroyed before it.
    std::unique_ptr<VTBankDoc> doc;
};

// Message 33128 takes a float patch number. A negative value clears the selection whatever wParam
// is; otherwise only wParam 0 with a number inside the bank selects, and a refusal must leave the
// earlier selection untouched.
TEST_F(BankDocMessages, HostSelectionTakesOnlyPatchesOfTheBank)
{
    struct Case {
        const char* name;
        WPARAM wParam;
        float value;
        LRESULT result;
        bool selected;   // bankStat.selected afterwards (a selection of patch 1 precedes)
        WORD first;
        bool posted;     // 33132 posted to the window
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2.7 is cut to patch 2, and 4.0 is the first value outside a bank of four. NaN compares false
    // with everything, so a test for "too large" alone would let it through, and converting it or
    // 1e9 to a WORD is undefined.
    const Case cases[] = {
        {"a negative value clears the record", 0, -1.0f, 0, false, 0, false},
        {"negative with wParam 1 clears too", 1, -0.5f, 0, false, 0, false},
        {"wParam 1 does nothing", 1, 2.0f, 0, true, 1, false},
        {"a value in the bank selects its patch", 0, 2.7f, 1, true, 2, true},
        {"the patch count is outside", 0, 4.0f, 0, true, 1, false},
        {"far outside", 0, 1e9f, 0, true, 1, false},
        {"not a number", 0, nan, 0, true, 1, false},
        {"infinity", 0, inf, 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renewed for every case, since a negative value in the case before has cleared the
        // record.
        Select(1);
        window.calls.clear();
        EXPECT_EQ(doc->SendMessage(33128, c.wParam, Bits(c.value)), c.result);
        EXPECT_EQ(doc->bankStat->selected != 0, c.selected);
        EXPECT_EQ(doc->bankStat->first, c.first);
        if (c.selected)
            EXPECT_EQ(doc->bankStat->bits[0], 0xAA);  // the bit set is left as it is
        else
            EXPECT_EQ(doc->bankStat->bits[0], 0);
        ASSERT_EQ(window.calls.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(window.calls[0].a, 33132);
            EXPECT_EQ(window.calls[0].b, c.first);
            EXPECT_EQ(doc->bankStat->count, 1);
            EXPECT_EQ(doc->bankStat->last, c.first);
        }
    }
}

// Message 33129 answers through the float that lParam points to. It returns 0 and writes nothing
// when wParam is 1, and a null pointer is refused with 0 as well.
TEST_F(BankDocMessages, CurrentPatchForTheHost)
{
    // -5 is no patch number, so a value left unwritten shows up in the checks.
    float value = -5.0f;
    EXPECT_EQ(doc->SendMessage(33129, 0, reinterpret_cast<LPARAM>(&value)), 1);
    EXPECT_EQ(value, 1.0f);  // nothing selected
    Select(3);
    EXPECT_EQ(doc->SendMessage(33129, 0, reinterpret_cast<LPARAM>(&value)), 1);
    EXPECT_EQ(value, 3.0f);
    value = -5.0f;
    EXPECT_EQ(doc->SendMessage(33129, 1, reinterpret_cast<LPARAM>(&value)), 0);
    EXPECT_EQ(value, -5.0f);
    EXPECT_EQ(doc->SendMessage(33129, 0, 0), 0);
}

// The limits fit a value counted in thousandths: with four patches 0.0035 still selects, while
// 0.004 would be patch 4 and is refused. Only the window's calls are compared here, not which
// patch they name.
TEST_F(BankDocMessages, HostParameterTwoSelectsAPatchOfTheBank)
{
    const struct {
        float value;
        bool selects;
    } cases[] = {{0.002f, true}, {0.0035f, true}, {0.004f, false}, {0.5f, false},
                 {-0.001f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        window.calls.clear();
        // The result is 0 whether or not a patch is selected, so the recorded calls are the only
        // way to tell the cases apart.
        EXPECT_EQ(doc->SendMessage(33062, 2, Bits(c.value)), 0);
        EXPECT_EQ(window.Names(), c.selects ? (std::vector<std::string>{"deselectAll", "select",
                                                                        "RealListBoxSelChange"})
                                            : std::vector<std::string>{});
        // The flag must be down again after every call, including the refused ones.
        EXPECT_EQ(doc->inParameterSet, 0);
    }
    window.calls.clear();
    doc->SendMessage(33062, 3, Bits(0.002f));  // other indices do nothing
    EXPECT_TRUE(window.calls.empty());
}

// Message 33038 turns an index into a command and hands it to the window as message 202. Index 22
// is the last one that sends anything; 23 and 1000 check that larger ones are ignored.
TEST_F(BankDocMessages, WindowCommandsByIndex)
{
    const struct {
        WPARAM index;
        long long command;
    } cases[] = {{0, 57603}, {5, 211}, {21, 35782}, {22, 57632}, {23, -1}, {1000, -1}};
    // A command of -1 in the table means that no call is expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        window.calls.clear();
        EXPECT_EQ(doc->SendMessage(33038, c.index, 0), 0);
        if (c.command < 0) {
            EXPECT_TRUE(window.calls.empty());
        } else {
            ASSERT_EQ(window.calls.size(), 1u);
            EXPECT_EQ(window.calls[0].a, 202);
            EXPECT_EQ(window.calls[0].b, c.command);
        }
    }
}

// Message 33138 changes the patch count, but only for the bank's own instrument id and a count
// other than 0. With a 6-byte header and 8-byte patches, six patches with per-patch bits give 6 +
// 48 = 54 bytes and the 5-byte tail goes; two without them give 6 + 5 + 16 = 27 and it stays.
TEST_F(BankDocMessages, ResizeKeepsTheTailOnlyWithoutPerPatchBits)
{
    struct Case {
        const char* name;
        bool perPatchBits;
        unsigned tail;
        WPARAM id;
        LPARAM count;
        DWORD length;  // data length afterwards
        DWORD patches;
    };
    const Case cases[] = {
        {"per-patch bits: header and patches", true, 5, 7000, 6, 6 + 6 * 8, 6},
        {"without: the bytes after the last patch stay", false, 5, 7000, 2, 6 + 5 + 2 * 8, 2},
        {"growing keeps the tail too", false, 5, 7000, 7, 6 + 5 + 7 * 8, 7},
        {"another instrument", false, 5, 7001, 6, 6 + 5 + 4 * 8, 4},
        {"no count", true, 0, 7000, 0, 6 + 4 * 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankShape shape;
        shape.header = 6;
        shape.perPatchBits = c.perPatchBits;
        Make(shape);
        Synth* s = bank->m_pShdr;
        // The tail is added by hand after construction. Reallocating may move the body, so the
        // document has to recompute its pointers before the resize uses them.
        s->m_dataLength += c.tail;
        AllocChunk(&bank->m_pBody, &bank->m_bodyLen, s->m_dataLength);
        doc->ResetDataPtrs();
        doc->SendMessage(33138, c.id, c.count);
        EXPECT_EQ(DWORD{s->m_dataLength}, c.length);
        EXPECT_EQ(DWORD{s->m_patchCount}, c.patches);
        // The buffer may be larger than the data it holds, so only a lower bound is checked.
        EXPECT_GE(bank->m_bodyLen, c.length);
        // The resize may move the body too; a pointer kept from before would then refer to the old
        // buffer.
        EXPECT_EQ(doc->firstPatch, bank->m_pBody + 6);
        EXPECT_EQ(doc->pendingIds.GetSize(), static_cast<int>(c.patches));
        if (c.patches > 4) {
            EXPECT_TRUE(BdefBit(bank, c.patches - 1));  // new patches are not defined
        }
    }
}

// Message 33142 looks for a place in a fixed order: a defined patch of the wanted name, the first
// undefined patch, the first blank name, then -1. The lowest number wins within a step, so with
// "Bass" defined at 2 and 3 the answer is 2.
TEST_F(BankDocMessages, APlaceForANamedPatch)
{
    struct Case {
        const char* name;
        const char* wanted;
        std::vector<const char*> names;
        std::vector<bool> defined;
        LRESULT place;
    };
    const Case cases[] = {
        {"the defined patch of that name", "Bass", {"Piano", "", "Bass", "Bass"},
         {true, false, true, true}, 2},
        {"an undefined patch of that name does not count", "Bass", {"Piano", "Bass", "", "Bass"},
         {true, false, false, true}, 3},
        {"else the first undefined patch", "Organ", {"Piano", "", "Bass", "Pad"},
         {true, true, false, false}, 2},
        {"no name: the first undefined patch", nullptr, {"", "", "Bass", "Pad"},
         {true, true, false, true}, 2},
        {"else the first empty or blank name", nullptr, {"Piano", "   ", "", "Pad"},
         {true, true, true, true}, 1},
        {"else none", "", {"Piano", "Strings", "Bass", "Pad"}, {true, true, true, true}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(BankShape{});
        bank->m_pShdr->m_namesInNamePart = 1;
        // Each name has a fixed slot of 33 bytes, so the name of patch 2 starts at byte 66.
        AllocChunk(&bank->m_pName, &bank->m_nameLen, 4 * 33);
        for (unsigned n = 0; n < 4; ++n) {
            std::strcpy(bank->m_pName + n * 33, c.names[n]);
            VTBankNotDefined::SetPatchDefined(bank, static_cast<int>(n), c.defined[n]);
        }
        EXPECT_EQ(doc->SendMessage(33142, 0, reinterpret_cast<LPARAM>(c.wanted)), c.place);
    }
}

TEST_F(BankDocMessages, ParentChildTextsRefuseNumbersTheirArraysDoNotHold)
{
    // The set filled texts for two patches of four.
    doc->relationTexts.SetSize(2);
    // Patches 2 and 3 exist in the bank but have no entry in these arrays, so checking a number
    // against the patch count would not be enough.
    doc->relationState.SetSize(2);
    const char* text = "used by Multi 1";
    for (WPARAM n : {2u, 3u, 4u, 1000u})
        doc->SendMessage(33143, n, reinterpret_cast<LPARAM>(text));
    EXPECT_TRUE(window.calls.empty());
    // 1 is the last number the arrays hold: the text is stored, the state becomes 2 and the window
    // gets 33024 for that patch alone.
    doc->SendMessage(33143, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(doc->relationTexts[1], text);
    EXPECT_EQ(doc->relationState[1], 2);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].a, 33024);
    EXPECT_EQ(window.calls[0].b, 1);

    doc->libraryMode = 1;
    doc->pendingIds.SetSize(2);
    // 0xFFFFFFFF would become -1 as an int and slip past a check of the upper limit only. The size
    // checked below shows that a refused number does not grow the array either.
    for (WPARAM n : {2u, 3u, 4u, 0xFFFFFFFFu})
        doc->SendMessage(33149, n, 99);
    doc->SendMessage(33149, 1, 99);
    EXPECT_EQ(doc->pendingIds[1], 99u);
    EXPECT_EQ(doc->pendingIds.GetSize(), 2);
    doc->SendMessage(33144, 0, 0);
    EXPECT_EQ(doc->relationState[1], 0);
}

// The lParam of 33154 means "not defined", the reverse of the last argument of SetPatchDefined: 0
// defines patch 2 and 1 undefines patch 1. The final checks rely on the state these two calls
// leave.
TEST_F(BankDocMessages, DefinedStateOfPatches)
{
    VTBankNotDefined::SetPatchDefined(bank, 1, true);
    EXPECT_EQ(doc->SendMessage(33134, 1, 0), 1);
    EXPECT_EQ(doc->SendMessage(33134, 2, 0), 0);
    EXPECT_EQ(doc->SendMessage(33134, 9, 0), 0);
    doc->SendMessage(33154, 2, 0);
    EXPECT_FALSE(BdefBit(bank, 2));
    doc->SendMessage(33154, 1, 1);
    EXPECT_TRUE(BdefBit(bank, 1));
    doc->SendMessage(33154, 40, 0);  // outside: nothing
    // Without per-patch bits 33193 answers the whole file's flag.
    bank->m_pXtra->m_notDefined = 1;
    EXPECT_EQ(doc->SendMessage(33193, 2, 0), 1);
    bank->m_pShdr->m_usesPatchBits = 1;
    EXPECT_EQ(doc->SendMessage(33193, 2, 0), 0);
    EXPECT_EQ(doc->SendMessage(33193, 1, 0), 1);
}

TEST_F(BankDocMessages, SimpleStateMessages)
{
    EXPECT_EQ(doc->SendMessage(33012, 0, 0), reinterpret_cast<LRESULT>(bank));
    EXPECT_EQ(doc->SendMessage(33010, 0, 0), 0);
    doc->fileRecord.modified = 1;
    EXPECT_EQ(doc->GetDirty(), 1);
    EXPECT_EQ(doc->SendMessage(33010, 0, 0), 1);
    doc->SendMessage(33013, 0, 0);
    EXPECT_EQ(doc->GetDirty(), 0);
    EXPECT_EQ(doc->SendMessage(33126, 0, 0), 7000);
    EXPECT_EQ(doc->SendMessage(33141, 0, 0), 0);
    EXPECT_EQ(doc->SendMessage(32875, 0, 0), 1);
    doc->SendMessage(32968, 0, 0);
    EXPECT_EQ(doc->hosted, 2);
    // The field ends up one above the wParam: 4 is kept as 5.
    doc->SendMessage(33195, 4, 0);
    EXPECT_EQ(doc->verifyOverride, 5);
    // Patch 3 is sent twice but listed once, and patch 2, sent while syncing is suspended, is not
    // listed at all.
    doc->SendMessage(33117, 3, 0);
    doc->SendMessage(33117, 3, 0);
    doc->syncSuspended = 1;
    doc->SendMessage(33117, 2, 0);
    EXPECT_EQ(doc->syncList.Patches(), (std::vector<unsigned>{3}));
    Message record{};
    record.m_code = 'x';
    // Numbers outside the bank store nothing and change nothing.
    for (intptr_t number : {intptr_t{-1}, intptr_t{4}, intptr_t{1} << 40}) {
        record.m_args[0] = reinterpret_cast<void*>(number);
        EXPECT_EQ(doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)), -1);
    }
    EXPECT_EQ(doc->GetDirty(), 0);
}

// Messages the document does not handle itself go to the window from 0x8000 up, and the window's
// answer, 77 here, comes back. 0x7FFF lies just below and is dropped.
TEST_F(BankDocMessages, OthersGoToTheWindowFromPrivateMessagesUp)
{
    EXPECT_EQ(doc->SendMessage(33300, 4, 5), 77);
    Message record{};
    record.m_code = 2;
    // A record with code 2 is passed on, unlike the 'x' record of the test before, which the
    // document answers itself.
    EXPECT_EQ(doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)), 77);
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].a, 33300);
    EXPECT_EQ(window.calls[1].a, 0x8000);
    EXPECT_EQ(doc->SendMessage(0x7FFF, 0, 0), 0);
    // These four lie above 0x8000 too, yet they are answered with 0 and never reach the window.
    for (UINT quiet : {33049u, 33050u, 33057u, 33256u})
        EXPECT_EQ(doc->SendMessage(static_cast<int>(quiet), 0, 0), 0);
    EXPECT_EQ(window.calls.size(), 2u);
    doc->SetWnd(nullptr);
    EXPECT_EQ(doc->SendMessage(33300, 4, 5), 0);
}

TEST_F(BankDocMessages, WithoutAWindowEveryWindowStepIsSkipped)
{
    // The recording window still exists, so a call through a pointer kept from before would show
    // in its list.
    doc->SetWnd(nullptr);
    const int messages[] = {32874, 32970, 32971, 33037, 33038, 33040, 33041, 33043, 33063,
                            33064, 33132, 33146, 33194, 33197, 33198, 33199};
    for (int message : messages)
        EXPECT_EQ(doc->SendMessage(message, 1, 0), 0) << message;
    EXPECT_EQ(doc->SendMessage(33039, 1, 0), 0);
    EXPECT_EQ(doc->SendMessage(33128, 0, Bits(2.0f)), 1);  // selects, posts nothing
    EXPECT_TRUE(window.calls.empty());
}

// A program change on the bank's channel selects the patch; others reach nothing here.
TEST_F(BankDocMessages, ProgramChangesFromTheInstrument)
{
    VTBasics* basics = doc->GetBasics();
    // The setting is read here and put back at the end, so the test leaves it as it was found.
    const int respond = basics->MainBankRespondToPatchChange(-1);
    // The channel is compared with the low four bits of the status byte, counted from 0: 2 matches
    // 0xC2 but not 0xC3.
    bank->m_pShdr->m_auditionChannel = 2;
    BYTE input[16] = {1};
    // Puts a status and a number at bytes 8 and 9 of the input record and returns the names of the
    // window calls that this one message caused.
    const auto program = [&](BYTE status, BYTE number) {
        input[8] = status;
        input[9] = number;
        window.calls.clear();
        doc->SendMessage(32774, 0, reinterpret_cast<LPARAM>(input));
        return window.Names();
    };
    basics->MainBankRespondToPatchChange(1);
    const std::vector<std::string> selects{"deselectAll", "select", "RealListBoxSelChange"};
    EXPECT_EQ(program(0xC2, 3), selects);
    EXPECT_TRUE(program(0xC3, 3).empty());  // another channel
    EXPECT_TRUE(program(0xC2, 4).empty());  // beyond the bank
    EXPECT_TRUE(program(0xB2, 3).empty());
    // With the response switched off, the same message that selected patch 3 above does nothing.
    basics->MainBankRespondToPatchChange(0);
    EXPECT_TRUE(program(0xC2, 3).empty());
    basics->MainBankRespondToPatchChange(respond);
}

// Macros reach a bank document through its VTDoc operations.
TEST_F(BankDocMessages, MacrosReachTheDocument)
{
    InstallDocumentMacros();
    VTBasics basics;
    basics.SetDoc(doc.get());
    VTMacroHost host(basics, nullptr);
    EXPECT_EQ(host.SendTo(MacroTarget::Document, 33126, 0, 0), 7000);
    EXPECT_EQ(host.DocumentType(reinterpret_cast<LRESULT>(doc.get())), 17000);
    EXPECT_EQ(host.DocumentInstrumentId(), 7000);
    // Both registrations are undone while `doc` still exists, so neither is left referring to a
    // destroyed document.
    basics.SetDoc(nullptr);
    SetMacroDocuments(MacroDocuments{});
}

}  // namespace
