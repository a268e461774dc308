// Parent/child references of a bank in a set: swapped patches of a child bank turn the
// references of every multi, and the warning before a used patch is overwritten.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/BankRefs.h"
#include "bank/VTBankDoc.h"
#include "core/VTBasics.h"
#include "helpers/BankDocSupport.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"

namespace {

using banktest::BankShape;
using banktest::FakeBank;
using banktest::MakeBank;

// The child's header carries this number in m_legacy202 and FakeSetWindow hands out the multis
// only for the same number, so the two sides have to agree.
constexpr WORD kPartnerType = 99;

class FakeSetDoc : public VTDoc {
public:
    FakeSetDoc() : VTDoc(nullptr, nullptr, nullptr) { SetDocType(kDocTypeSet); }
};

// The editor window that shows one multi at a time: its references per multi.
class FakeEditor : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || record == nullptr)
            return 0;
        // The multi is looked up for each message through current, so one editor serves one multi
        // after another. operator[] adds an empty vector for a number the map does not hold.
        std::vector<short>& refs = multis[*current];
        switch (record->m_code) {
        case '/': {
            auto* out = static_cast<short*>(record->m_args[0]);
            std::copy(refs.begin(), refs.end(), out);
            record->m_args[1] = reinterpret_cast<void*>(intptr_t{0});
            record->m_args[2] = reinterpret_cast<void*>(intptr_t{128});
            return static_cast<LRESULT>(refs.size());
        }
        // m_args[0] is an index into the references, not a patch number, and has to lie within
        // them; m_args[2] is the new reference.
        case '6':
            refs[static_cast<size_t>(reinterpret_cast<intptr_t>(record->m_args[0]))] =
                static_cast<short>(reinterpret_cast<intptr_t>(record->m_args[2]));
            return 0;
        case '9': stored.push_back(static_cast<int>(reinterpret_cast<intptr_t>(record->m_args[2])));
            return 0;
        default: return 0;
        }
    }
    std::map<int, std::vector<short>> multis;
    // Points at the current member of MultiBankWindow and has to be set before the first 0x8000
    // message, which dereferences it.
    int* current = nullptr;
    std::vector<int> stored;
};

// The window of the multi bank: it shows the multi the swap asks for.
class MultiBankWindow : public FakeBank {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 33012)
            return reinterpret_cast<LRESULT>(bank);
        return FakeBank::WindowProc(message, wParam, lParam);
    }
    void SetCurrentPatch(int n) override { current = n; }
    void BankBackground(bool restart) override { Record("background", restart); }
    DataFile* bank = nullptr;
    int current = -1;
};

// The set window: the multis of the partner type, their window and their editor.
class FakeSetWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == 0x8000) {
            auto* record = reinterpret_cast<Message*>(lParam);
            // Another type gets 0, so the multis can be reached only through the child's partner
            // type.
            if (record->m_code == '2' &&
                reinterpret_cast<intptr_t>(record->m_args[0]) == kPartnerType)
                return reinterpret_cast<LRESULT>(multis);
            return 0;
        }
        if (message == 33071) {
            reinterpret_cast<CPtrArray*>(lParam)->Add(bankWindow);
            return 1;
        }
        if (message == 33072)
            return reinterpret_cast<LRESULT>(editor);
        return 0;
    }
    DataFile* multis = nullptr;
    CWnd* bankWindow = nullptr;
    CWnd* editor = nullptr;
};

// The child bank's window, inside the set.
class ChildWindow : public FakeBank {
public:
    CWnd* SetWindow() override { return set; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 33012)
            return reinterpret_cast<LRESULT>(bank);
        return FakeBank::WindowProc(message, wParam, lParam);
    }
    CWnd* set = nullptr;
    DataFile* bank = nullptr;
};

class BankRefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        banktest::MakeInstrumentFolder();
        VTBasics settings;
        settings.MainAutoDefinePatchesAndBanks(0);
        // The setting outlives the VTBasics object it is changed through: -1 reads the present
        // value, and TearDown puts it back through an object of its own.
        showRelations = settings.MainShowParentChildRelationships(-1);
        settings.MainShowParentChildRelationships(1);
    }
    void TearDown() override
    {
        VTBasics settings;
        settings.MainShowParentChildRelationships(showRelations);
        // The mark is global and would otherwise carry a finished test's bank and window into the
        // next test.
        MarkPtr = nullptr;
        MarkWindow = nullptr;
    }
    int showRelations = 0;
};

// Each reference has to be turned by its old value. Multi 0 holds 3, 7, 5 and must become 7, 3, 5;
// replacing 3 by 7 and afterwards 7 by 3 would give 3, 3, 5. Multi 1 refers to patch 7 twice, so
// stopping at the first hit would fail, and multi 2 holds only one of the two patches. The
// references 0, 1, 5 and 15 name neither patch and stay.
TEST_F(BankRefs, SwappingTwoChildPatchesTurnsEveryReferenceToThem)
{
    BankShape childShape;
    childShape.count = 16;
    DataFile* child = MakeBank(childShape);
    // MakeBank sets every bit, which means not defined; clearing them makes all 16 patches
    // defined.
    std::memset(child->m_pBdef, 0, child->m_bdefLen);
    child->m_pShdr->m_bankOption = 1;  // used by multis
    child->m_pShdr->m_legacy202 = kPartnerType;

    BankShape multiShape;
    multiShape.count = 3;
    multiShape.instrumentId = 7100;
    multiShape.type = "Multis";
    DataFile* multis = MakeBank(multiShape);

    FakeEditor editor;
    MultiBankWindow multiWindow;
    multiWindow.bank = multis;
    editor.current = &multiWindow.current;
    editor.multis = {{0, {3, 7, 5}}, {1, {7, 7, 1}}, {2, {0, 3, 15}}};
    FakeSetWindow set;
    set.multis = multis;
    set.bankWindow = &multiWindow;
    set.editor = &editor;

    FakeSetDoc setDoc;
    ChildWindow window;
    window.set = &set;
    window.bank = child;
    VTBankDoc doc(new VTBasics, child, &setDoc, nullptr);
    doc.SetWnd(&window);

    doc.bankStat->selected = 1;
    doc.bankStat->bits[0] = 1 << 3;
    // BankMark works on the selection as it stands, so bit 3 has to be set before the call. The
    // bits are then overwritten with patch 7, the other side of the swap. Patch n is bit n % 8 of
    // byte n / 8.
    doc.BankMark();
    doc.bankStat->bits[0] = 1 << 7;
    doc.BankCopySwap(1, doc.bankStat);

    EXPECT_EQ(editor.multis[0], (std::vector<short>{7, 3, 5}));
    EXPECT_EQ(editor.multis[1], (std::vector<short>{3, 3, 1}));
    EXPECT_EQ(editor.multis[2], (std::vector<short>{0, 7, 15}));
    EXPECT_EQ(editor.stored, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(multiWindow.Names().back(), "background");
    doc.SetWnd(nullptr);
    // The child went to the document, which frees it; the multis were only lent to the set window,
    // so the test frees them.
    FreeDataFile(multis);
}

// Nothing sets m_legacy202 here, so the child has no partner type to look up: the call must return
// 1 after a single alert.
TEST_F(BankRefs, WithoutAPartnerTypeTheMultisStayAsTheyAre)
{
    BankShape shape;
    DataFile* child = MakeBank(shape);
    child->m_pShdr->m_bankOption = 1;
    std::vector<std::string> alerts;
    HsSetAlertHook(
        [](const HsAlert& alert, void* context) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(alert.text);
            return 0;
        },
        &alerts);
    ChildWindow window;
    const BYTE bits[128] = {1};
    EXPECT_EQ(ParentChildSwap(&window, child, false, &window, nullptr, nullptr, bits, bits), 1);
    // The hook holds a pointer to the local alerts, so it has to be removed before the test
    // returns.
    HsSetAlertHook(nullptr, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("No Child/Parent ID"), std::string::npos);
    FreeDataFile(child);
}

TEST_F(BankRefs, NamesAreAskedOfTheSetOnlyWhenShown)
{
    class RecordingSet : public CWnd {
    public:
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            messages.push_back(message);
            return 0;
        }
        std::vector<UINT> messages;
    } set;
    BankShape shape;
    DataFile* child = MakeBank(shape);
    child->m_pShdr->m_bankOption = 1;
    FakeSetDoc setDoc;
    ChildWindow window;
    window.set = &set;
    VTBankDoc doc(new VTBasics, child, &setDoc, nullptr);
    doc.SetWnd(&window);
    doc.libraryMode = 1;
    doc.BankBackground(false, true);  // the window suppresses it
    EXPECT_TRUE(set.messages.empty());
    doc.BankBackground(false);
    EXPECT_EQ(set.messages, std::vector<UINT>{33142});
    doc.namesBusy = 1;
    doc.BankBackground(false);  // a fill is running
    EXPECT_EQ(set.messages.size(), 1u);
    VTBasics settings;
    settings.MainShowParentChildRelationships(0);
    // Cleared again so that only the setting switched off above can hold the message back in the
    // next call.
    doc.namesBusy = 0;
    doc.BankBackground(true);
    EXPECT_EQ(set.messages.size(), 1u);
    doc.SetWnd(nullptr);
}

// A child patch that multis use: the warning and what each answer means.
TEST_F(BankRefs, OverwritingAUsedPatchAsksFirst)
{
    BankShape shape;
    shape.count = 4;
    DataFile* child = MakeBank(shape);
    std::memset(child->m_pBdef, 0, child->m_bdefLen);
    child->m_pShdr->m_bankOption = 1;
    // Names take 33 bytes each, so patch 1's name starts at offset 33 of the 4 * 33 = 132 bytes.
    AllocChunk(&child->m_pName, &child->m_nameLen, 33 * 4);
    child->m_pShdr->m_namesInNamePart = 1;
    std::strcpy(child->m_pName + 33, "Bass");
    FakeBank window;
    VTBankDoc doc(new VTBasics, child, nullptr, nullptr);
    doc.SetWnd(&window);
    VTBasics settings;
    const int storeIn = settings.MainStoreIn(-1);
    settings.MainStoreIn(0);
    // Longer than the warning keeps, which forces the cut: 250 characters and three dots make the
    // 253 checked below.
    const std::string users(300, 'M');
    std::memcpy(doc.nameBuffers + 512, users.c_str(), 300);

    struct Answer {
        const char* button;
        int expected;
    } const answers[] = {{"Yes", 0}, {"No", 1}, {"Cancel", 2}};
    for (const Answer& a : answers) {
        struct Context {
            const char* button;
            std::string text;
        } context{a.button, {}};
        HsSetAlertHook(
            [](const HsAlert& alert, void* c) {
                auto* ctx = static_cast<Context*>(c);
                ctx->text = alert.text;
                // The button is found by its label, so the test does not depend on the order of
                // the buttons; -1 means the label was not offered.
                for (int i = 0; i < alert.buttonCount; ++i)
                    if (std::strcmp(alert.buttons[i], ctx->button) == 0)
                        return i;
                return -1;
            },
            &context);
        EXPECT_EQ(doc.VerifyForParentChild(1), a.expected) << a.button;
        // Header and users keep 250 characters together.
        EXPECT_EQ(context.text.size(), 253u);
        EXPECT_EQ(context.text.substr(250), "...");
    }
    // A patch no multi uses, and a swap's own moves, ask nothing.
    EXPECT_EQ(doc.VerifyForParentChild(2), 0);
    HsSetAlertHook(nullptr, nullptr);
    settings.MainStoreIn(storeIn);
    doc.SetWnd(nullptr);
}

}  // namespace
