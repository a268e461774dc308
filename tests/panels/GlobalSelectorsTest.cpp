// PanelGlobal's dispatcher: value conversions, the bank-format check before a send, bank
// selects, special-function duplicates, bank switches by kind and the unchecked indexes.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/panels/NautilusHost.h"

namespace {

using Selectors = tvtest::NautilusGlobalHost;

TEST_F(Selectors, ConvertNoneValues)
{
    const std::tuple<int, long, long> cases[] = {
        {25, 255, -1}, {25, 254, 254}, {25, -1, -1}, {25, 0, 0},
        {26, -1, 255}, {26, -300, 255}, {26, 0, 0},  {26, 255, 255},
    };
    for (const auto& [selector, b, result] : cases)
        EXPECT_EQ(panel->Fn(selector, 0, b, 0, 0), result) << selector << " " << b;
}

TEST_F(Selectors, FormatCheckBeforeSendingAProgramBank)
{
    // Formats unknown: 2 before anything else.
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 2);
    // The device holds banks 1 and 7 in EXi.
    Feed(DeviceMessage({0x61, 40, 0x02, 0x01, 0, 0, 0, 0}));
    callback->inSet = false;
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 3);
    callback->inSet = true;
    EXPECT_EQ(panel->Fn(56, 0, 0, 0, 0), 0);
    EXPECT_TRUE(tvtest::Alerts().empty());
    // Bank 1's data are HD-1; it has no data file in the set yet.
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 4);
    callback->set.Add(9903, 2, 5675).Define(0);
    button = 1;  // No
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 5);
    EXPECT_TRUE(basics.m_cancelTransfer);
    EXPECT_TRUE(callback->runs.empty());
    button = 0;  // Yes
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 0);
    ASSERT_EQ(callback->runs.size(), 1u);
    EXPECT_EQ(callback->runs[0], (tvtest::HubMacroRun{41, 0, 0, 0, 0}));
    ASSERT_EQ(tvtest::Alerts().size(), 2u);
    EXPECT_NE(tvtest::Alerts()[1].find("The current format of  is HD-1.\n\nIn order to transmit the bank, the format must be changed from EXi to HD-1."), std::string::npos)
        << tvtest::Alerts()[1];
    // Now the device holds bank 1 in HD-1 too: no question.
    EXPECT_EQ(panel->Fn(56, 0, 1, 0, 0), 0);
    EXPECT_EQ(tvtest::Alerts().size(), 2u);
    // Bank 7 is the device's bank 64; its data say EXi, the device too.
    callback->set.Add(9909, 1, 5675).Slot(0)[2552] = 0x03;
    EXPECT_EQ(panel->Fn(56, 0, 7, 0, 0), 0);
    callback->Bank(9909)->Slot(0)[2552] = 0x00;
    EXPECT_EQ(panel->Fn(56, 0, 7, 0, 0), 0);
    EXPECT_EQ(callback->runs.back(), (tvtest::HubMacroRun{41, 64, 0, 0, 0}));
}

TEST_F(Selectors, BankSelectWithFormatsUnknown)
{
    for (long bank : {0L, 9903L, 10435L})
        for (long fallback : {0L, 5L}) {
            EXPECT_EQ(panel->Fn(72, 0, bank, fallback, 0), 30976);
            EXPECT_EQ(panel->Fn(72, 1, bank, fallback, 0), 0);
        }
}

TEST_F(Selectors, SpecialFunctionDuplicates)
{
    // Assignment 0 ("Program Up") on channel 778 / controller 646, assignment 1 on 652 / 772.
    for (int id : {778, 646, 652, 772})
        AddControl(id);
    SetValue(778, 1);
    SetValue(646, 10);
    SetValue(652, 1);
    SetValue(772, 11);
    callback->vars[200] = 778;
    EXPECT_EQ(panel->Fn(70, 0, -255, 0, 0), 0);
    EXPECT_EQ(panel->Fn(70, 0, 2, 0, 0), 0);
    callback->vars[200] = 646;
    EXPECT_EQ(panel->Fn(71, 0, 11, 0, 0), 1);
    EXPECT_EQ(panel->Fn(71, 0, 12, 0, 0), 0);
    SetValue(646, 11);
    callback->vars[200] = 778;
    EXPECT_EQ(panel->Fn(70, 0, -255, 0, 0), 1);
    // A controller of -1 never duplicates; a control outside the lists answers 0.
    SetValue(646, -1);
    SetValue(772, -1);
    EXPECT_EQ(panel->Fn(70, 0, -255, 0, 0), 0);
    callback->vars[200] = 999;
    EXPECT_EQ(panel->Fn(70, 0, -255, 0, 0), 0);
}

TEST_F(Selectors, SelectAndDeselectBanksByKind)
{
    // The first two combination switches (offsets 3 and 4) and a hidden third (offset 5).
    AddControl(37, 3);
    AddControl(38, 4);
    AddControl(39, 5).SetHide(1);
    panel->Fn(15, 0, 0, 0, 0);
    for (long kind : {3L, 6L, 7L})
        panel->Fn(14, kind, 0, 0, 0);
    for (long offset : {3L, 4L, 5L})
        EXPECT_EQ(panel->Fn(12, offset, 0, 0, 0), 0) << offset;
    panel->Fn(14, 0, 0, 0, 0);
    EXPECT_EQ(panel->Fn(12, 3, 0, 0, 0), 1);
    EXPECT_EQ(panel->Fn(12, 4, 0, 0, 0), 1);
    EXPECT_EQ(panel->Fn(12, 5, 0, 0, 0), 0);  // hidden switches are not selected
    panel->Fn(13, 5, 1, 0, 0);
    panel->Fn(15, 0, 0, 0, 0);
    for (long offset : {3L, 4L, 5L})
        EXPECT_EQ(panel->Fn(12, offset, 0, 0, 0), 0) << offset;
}

TEST_F(Selectors, UncheckedIndexesAnswerZeroAndChangeNothing)
{
    panel->Fn(55, 5, 42, 0, 0);
    for (long index : {-1L, 6L, 100000L, LONG_MIN}) {
        panel->Fn(55, index, 7, 0, 0);
        EXPECT_EQ(panel->Fn(54, index, 0, 0, 0), 0) << index;
    }
    EXPECT_EQ(panel->Fn(54, 5, 0, 0, 0), 42);
    const std::pair<long, long> table[] = {{0, 2}, {1, 7}, {2, 12}, {3, 0}, {11, 0}, {12, 0}, {-1, 0}, {1 << 20, 0}};
    for (const auto& [index, value] : table) {
        panel->Fn(85, 0, index, 0, 0);
        EXPECT_EQ(panel->Fn(87, 0, 0, 0, 0), value) << index;
    }
}

TEST_F(Selectors, EveryAnswerFitsTheHostsThirtyTwoBits)
{
    // The host hands Fn's answer on as an int: no selector may answer more.
    Feed(DeviceMessage({0x61, 40, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
    const long arguments[] = {INT_MIN, -255, -1, 0, 1, 255, 30000, INT_MAX};
    for (int selector = 0; selector <= 100; ++selector) {
        if (selector == 2 || selector == 56)  // 2 has no action; 56 asks the user
            continue;
        for (long value : arguments) {
            const long answer = panel->Fn(selector, value % 8 < 0 ? 0 : value % 8, value, value, value);
            EXPECT_GE(answer, INT_MIN) << selector;
            EXPECT_LE(answer, INT_MAX) << selector;
        }
    }
}

TEST_F(Selectors, InitialisingNamesTheHelpFileAndTheDevice)
{
    EXPECT_EQ(callback->helpFile, "NAUTILUS_Param_Guide_E1.pdf");
    EXPECT_EQ(callback->vars[999], 0x00015D);
    EXPECT_EQ(panel->Fn(58, 0, 0, 0, 0), 3);
}

}  // namespace
