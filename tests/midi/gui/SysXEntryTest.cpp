// The raw SysEx entry under a display: the dialog loads from the resource folder, starts in
// hexadecimal, and gives back the typed bytes as a "Raw SysEx" data file; its warnings keep it
// open for the text to be corrected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/SysXMessageDlg.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

using Bytes = std::vector<BYTE>;

class SysXEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
    }
};

Bytes Body(const DataFile* file)
{
    return Bytes(file->m_pBody, file->m_pBody + GetSynth(file)->m_dataLength);
}

}  // namespace

TEST_F(SysXEntry, TypedBytesComeBackAsARawSysExFileInEitherBase)
{
    struct Case {
        const char* name;
        int base;
        const char* text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"hexadecimal, as the dialog starts", VTSysXMessageDlg::kHexadecimal,
         "F0 43 10 7F F7", {0xF0, 0x43, 0x10, 0x7F, 0xF7}},
        {"C numbers, separated by commas and lines", 0, "0xF0, 67,\n16 0177 247",
         {0xF0, 0x43, 0x10, 0x7F, 0xF7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int shownBase = -1;
        tvtest::DialogAnswer answer(VTSysXMessageDlg::kTemplate, [&](CDialog& dialog) {
            auto& entry = static_cast<VTSysXMessageDlg&>(dialog);
            shownBase = entry.m_base.GetCurSel();
            entry.m_base.SetCurSel(c.base);
            dialog.SetDlgItemText(VTSysXMessageDlg::kText, c.text);
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        });
        VTBasics basics;
        DataFile* file = basics.VTSysXMessage(nullptr);
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(shownBase, VTSysXMessageDlg::kHexadecimal);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Body(file), c.bytes);
        EXPECT_STREQ(file->m_pFile, "Raw SysEx");
        EXPECT_EQ(GetXtra(file)->m_notDefined, 0);
        FreeDataFile(file);
    }
}

TEST_F(SysXEntry, WarningsKeepTheDialogOpenAndCancelGivesNothing)
{
    tvtest::AlertRecorder alerts(0);  // the first button: OK, or Yes
    tvtest::DialogAnswer answer(VTSysXMessageDlg::kTemplate, [&](CDialog& dialog) {
        dialog.SetDlgItemText(VTSysXMessageDlg::kText, " , \n ");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_NE(dialog.m_pWindow, nullptr);  // still open
        dialog.SetDlgItemText(VTSysXMessageDlg::kText, "");
        // "Cancel operation?" answered Yes.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    VTBasics basics;
    EXPECT_EQ(basics.VTSysXMessage(nullptr), nullptr);
    EXPECT_EQ(alerts.CountShowing("Warning! No MIDIX file created!"), 1);
    EXPECT_EQ(alerts.CountShowing("No SysX message!"), 1);
}
