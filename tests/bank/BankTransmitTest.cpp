// Transmitting and synchronising the demo bank: what a transmission of chosen patches sends and
// reports, the synchronisation of the patches changed, the in-step flags inside a set, and the
// start and end of receives, with the transfers recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "helpers/DemoBank.h"

using namespace banktest;

namespace {

// Message the document sends to its window's owner after a transmission. Its WPARAM is 1 where
// chosen patches went and 0 where the whole bank did.
constexpr UINT kMsgTransmitted = 33041;

// A set document that answers whether it is synchronised and records the states it is told.
class SetDoc : public VTDoc {
public:
    SetDoc() : VTDoc(nullptr, nullptr, nullptr) { docType = 17012; }
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        // The document's question whether the set is in step; the test picks the answer through
        // synchronised.
        if (message == 33098)
            return synchronised;
        // The document's report of a state, kept as the pair of component id and new state.
        if (message == 33101)
            states.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    int synchronised = 0;
    std::vector<std::pair<int, int>> states;
};

// Fixture that gives the bank document a recording window for each test. Tests choose patches with
// Select(), start a transfer, and compare the recorded element list with Flags().
class Transmit : public DemoBankTest {
protected:
    void SetUp() override
    {
        DemoBankTest::SetUp();
        // The base SetUp can leave the document null, and its failure does not stop this function
        // from running on.
        if (m_doc != nullptr)
            m_doc->SetWnd(&m_window);
    }
    void TearDown() override
    {
        // The window is a member of this class and is destroyed before the inherited part holding
        // the document, so it is detached first.
        if (m_doc != nullptr)
            m_doc->SetWnd(nullptr);
    }

    // Replaces the selection with exactly these patches, one bit each: patch 10 sets bit 2 of byte
    // 1.
    void Select(std::initializer_list<int> patches)
    {
        std::memset(m_doc->bankStat->bits, 0, sizeof m_doc->bankStat->bits);
        for (int n : patches)
            m_doc->bankStat->bits[n / 8] |= static_cast<BYTE>(1 << (n % 8));
    }
    // Builds the element list a transfer should carry: one DWORD per patch of the bank, 1 where
    // chosen. Order and repeats in the argument make no difference.
    static std::vector<DWORD> Flags(std::initializer_list<int> patches)
    {
        std::vector<DWORD> flags(kDemoPatches, 0);
        for (int n : patches)
            flags[static_cast<size_t>(n)] = 1;
        return flags;
    }

    RecordingBank m_window;
};

TEST_F(Transmit, ChosenPatchesGoOneByOneOnlyWhenDefined)
{
    m_doc->synth->m_usesPatchBits = 1;
    SetUndefined(m_bank, 3);
    // The undefined patch 3 lies between two defined ones, so leaving it out must not end the list
    // early.
    Select({2, 3, 4});
    m_doc->doOnSelectedPatchSend(false, true);
    ASSERT_EQ(m_basics->transfers.size(), 1u);
    EXPECT_EQ(m_basics->transfers[0].mode, 0);
    EXPECT_EQ(m_basics->transfers[0].elements, Flags({2, 4}));
    // The status counts every selected patch, defined or not.
    EXPECT_EQ(m_basics->statusBytes, std::vector<unsigned>{3 * kDemoPatchBytes});
    EXPECT_EQ(m_window.toOwner, (std::vector<std::pair<UINT, WPARAM>>{{kMsgTransmitted, 1}}));
    // The element list is attached to the bank only for the send and is gone when the call
    // returns.
    EXPECT_EQ(m_bank->m_pSelection, nullptr);
}

TEST_F(Transmit, WithoutPerPatchBitsTheWholeBankGoes)
{
    // The selection has no effect here: the instrument takes no single patches, so the transfer
    // has no element list.
    Select({2});
    m_doc->doOnSelectedPatchSend(false, false);
    ASSERT_EQ(m_basics->transfers.size(), 1u);
    EXPECT_TRUE(m_basics->transfers[0].elements.empty());
    EXPECT_EQ(m_basics->transfers[0].status, 1);
    EXPECT_EQ(m_basics->statusBytes, std::vector<unsigned>{1030});
    EXPECT_EQ(m_window.toOwner, (std::vector<std::pair<UINT, WPARAM>>{{kMsgTransmitted, 0}}));

    // Without a window nothing is sent.
    m_doc->SetWnd(nullptr);
    m_doc->doOnSelectedPatchSend(true, true);
    // The count is still that of the first call, although this one asked to send.
    EXPECT_EQ(m_basics->transfers.size(), 1u);
}

TEST_F(Transmit, SynchronisingSendsTheChangedPatchesAndLeavesTheSelection)
{
    m_doc->synth->m_usesPatchBits = 1;
    Select({0});
    // Copied beforehand because synchronising sends through the same path of chosen patches and
    // must leave the user's own selection bits as they were.
    const BankStat before = *m_doc->bankStat;

    // An empty list sends nothing.
    m_doc->Synchronize(true);
    EXPECT_TRUE(m_basics->transfers.empty());

    // Added out of order and with 5 twice; the transfer must still carry 1 and 5 once each.
    m_doc->syncList.Add(5);
    m_doc->syncList.Add(1);
    m_doc->syncList.Add(5);
    m_doc->Synchronize(true);
    ASSERT_EQ(m_basics->transfers.size(), 1u);
    EXPECT_EQ(m_basics->transfers[0].elements, Flags({1, 5}));
    EXPECT_EQ(0, std::memcmp(m_doc->bankStat->bits, before.bits, sizeof before.bits));
    EXPECT_TRUE(m_doc->syncList.IsEmpty());

    // Without sending, the list is only emptied.
    m_doc->syncList.Add(2);
    m_doc->Synchronize(false);
    EXPECT_EQ(m_basics->transfers.size(), 1u);
    EXPECT_TRUE(m_doc->syncList.IsEmpty());
}

TEST_F(Transmit, SinglePatchesGoAndComeOnlyWhereTheInstrumentTakesThem)
{
    // Per-patch transfer is not switched on yet, so both calls do nothing.
    m_doc->PatchSendElement(2);
    m_doc->PatchReceiveElement(2);
    EXPECT_TRUE(m_basics->transfers.empty());

    m_doc->synth->m_usesPatchBits = 1;
    SetUndefined(m_bank, 3);
    m_doc->PatchSendElement(3);
    // The first number past the bank is refused, just like the undefined patch before it.
    m_doc->PatchSendElement(kDemoPatches);
    EXPECT_TRUE(m_basics->transfers.empty());
    m_doc->PatchSendElement(2);
    ASSERT_EQ(m_basics->transfers.size(), 1u);
    EXPECT_EQ(m_basics->transfers[0].elements, Flags({2}));
    EXPECT_EQ(m_bank->m_pSelection, nullptr);

    // A receive keeps its list until it ends.
    m_doc->PatchReceiveElement(3);
    ASSERT_EQ(m_basics->transfers.size(), 2u);
    EXPECT_EQ(m_basics->transfers[1].mode, 1);
    EXPECT_EQ(m_basics->transfers[1].status, 2);
    EXPECT_EQ(m_basics->transfers[1].elements, Flags({3}));
    EXPECT_EQ(m_doc->receiving, 1);
    EXPECT_EQ(m_doc->receivingElement, 1);
    // Unlike a send, the receive is still running after the call, so its element list has to stay
    // attached, and the document refuses to close.
    EXPECT_NE(m_bank->m_pSelection, nullptr);
    EXPECT_EQ(m_doc->CanClose(), 0);
    m_basics->m_receiveOutcome.taken = 1;  // the patch arrived whole
    // Ends the receive: the flag and the list are cleared, tracking is switched off again, and the
    // patch that arrived makes the document dirty.
    m_doc->SendMessage(32988, 0, 0);
    EXPECT_EQ(m_doc->receiving, 0);
    EXPECT_EQ(m_bank->m_pSelection, nullptr);
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_doc->GetDirty(), 1);
}

TEST_F(Transmit, AReceiveThatCannotStartLeavesNothingRunning)
{
    // Makes the recorded transfers report failure, so both kinds of receive below break off at the
    // start.
    m_basics->transferResult = 0;
    m_doc->SendMessage(32987, 0, 0);
    EXPECT_EQ(m_doc->receiving, 0);
    // Tracking is switched on before the transfer is tried, so the failure path has to switch it
    // off again.
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, false}));

    m_doc->synth->m_usesPatchBits = 1;
    // Cleared so the second receive shows its own on and off pair.
    m_basics->tracking.clear();
    m_doc->PatchReceiveElement(4);
    EXPECT_EQ(m_doc->receiving, 0);
    EXPECT_EQ(m_doc->receivingElement, 0);
    EXPECT_EQ(m_bank->m_pSelection, nullptr);
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, false}));
}

TEST_F(Transmit, InASynchronisedSetTheBankIsInStepWhateverItsOwnFlag)
{
    SetDoc set;
    m_doc->SetParentDoc(&set);
    m_doc->inGroupKnown = 0;
    set.synchronised = 1;
    EXPECT_TRUE(m_doc->GetIsSynchronized());
    EXPECT_TRUE(m_doc->GetLocalSync());
    m_doc->SetLocalSync();
    // While the set is in step, clearing has no effect on the bank's flag, and the set hears
    // nothing.
    m_doc->ClearLocalSync();
    EXPECT_EQ(m_doc->localSync, 1);
    EXPECT_TRUE(set.states.empty());

    // Out of step, the set is told that this component is.
    set.synchronised = 0;
    m_doc->ClearLocalSync();
    EXPECT_EQ(m_doc->localSync, 0);
    EXPECT_EQ(set.states, (std::vector<std::pair<int, int>>{{kDemoBank, 0}}));
    EXPECT_FALSE(m_doc->GetLocalSync());
    // The set is a local object and dies before the fixture's document, which must not keep
    // pointing to it.
    m_doc->SetParentDoc(nullptr);
}

}  // namespace
