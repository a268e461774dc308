// The set list: the set files of its folder by name, the 30-minute refresh, and opening a set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "shell/ShellMessages.h"
#include "shell/VTSetList.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::FrameUnderTest;

namespace {

std::vector<std::string> Listed(VTSetList& list)
{
    CStringArray names;
    list.SendMessage(WM_SETLIST_NAMES, 0, reinterpret_cast<LPARAM>(&names));
    std::vector<std::string> out;
    for (int i = 0; i < names.GetSize(); ++i)
        out.emplace_back(static_cast<const char*>(names[i]));
    // Sorted here, so the comparisons do not depend on the order in which the list gives its
    // names.
    std::sort(out.begin(), out.end());
    return out;
}

std::string SetListFirstComponent(FrameUnderTest& f)
{
    // Both a missing set window and an empty set end in "", which the tests below read as "no set
    // has been opened".
    CWnd* set = f.frame->m_client.SetWindow();
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
    const Synth* synth = list != nullptr ? GetSynth(list->m_pDataFile) : nullptr;
    return synth != nullptr ? std::string(synth->m_make) : std::string();
}

// The list pane of the frame's client, looking at folder.
VTSetList& ListIn(FrameUnderTest& f, const std::string& folder)
{
    auto* list = static_cast<VTSetList*>(f.frame->m_client.SetListWindow());
    // The buffer has a fixed size, so a longer path is cut and not written past its end. The
    // refresh has to come after this, so that the entries are read from the new folder.
    std::snprintf(list->m_folder, sizeof list->m_folder, "%s", folder.c_str());
    list->SendMessage(WM_SETLIST_REFRESH);
    return *list;
}

}  // namespace

TEST(SetList, ListsTheSetFilesOfItsFolderByName)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("setlist");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "A.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "B.kls", {tvtest::MakeDataFile("Beta", 8)}));
    // A folder named like a set file and another kind of file stay out.
    CreateDirectory((folder + "/C.kls").c_str(), nullptr);
    tvtest::WriteFileBytes(folder + "/Notes.txt", "x");
    // The folder is filled before the list looks at it, since files added later show only after
    // another refresh. The names come back without their ending.
    VTSetList& list = ListIn(f, folder);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"A", "B"}));
}

TEST(SetList, OpensTheChosenSetThroughTheClient)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("setlist");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "A.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    VTSetList& list = ListIn(f, folder);
    // The checks below need exactly one entry, so that 0 is a valid index and 1 is the first one
    // past the end.
    ASSERT_EQ(list.m_list.GetCount(), 1);

    // An index past the entries does nothing.
    list.SendMessage(WM_SETLIST_OPEN, 1);
    EXPECT_EQ(SetListFirstComponent(f), "");
    list.SendMessage(WM_SETLIST_OPEN, 0);
    EXPECT_EQ(SetListFirstComponent(f), "Alpha");

    // The frame forwards its own request to the list.
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "B.kls", {tvtest::MakeDataFile("Beta", 8)}));
    // B.kls was written after the list was read; the second entry appears only because the frame
    // passes this refresh on.
    f.frame->SendMessage(WM_FRAME_SETLIST_REFRESH);
    EXPECT_EQ(list.m_list.GetCount(), 2);
    CString second;
    // The order of the entries is not taken for granted: the text of entry 1 decides which
    // component the opened set must show.
    list.m_list.GetText(1, second);
    f.frame->SendMessage(WM_FRAME_SETLIST_OPEN, 1);
    EXPECT_EQ(SetListFirstComponent(f), second == "B" ? "Beta" : "Alpha");
}

TEST(SetList, RefreshKeepsAnUnchangedListAndItsSelection)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("setlist");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "A.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "B.kls", {tvtest::MakeDataFile("Beta", 8)}));
    VTSetList& list = ListIn(f, folder);
    list.m_list.SetCurSel(1);
    // The timer message is sent by hand instead of waiting 30 minutes. The folder has not changed,
    // so the selection must survive.
    list.SendMessage(WM_TIMER, VTSetList::kRefreshTimer);
    EXPECT_EQ(list.m_list.GetCurSel(), 1);

    ASSERT_TRUE(tvtest::WriteSetFile(folder, "C.kls", {tvtest::MakeDataFile("Gamma", 8)}));
    list.SendMessage(WM_TIMER, VTSetList::kRefreshTimer);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"A", "B", "C"}));
    // A changed folder replaces the entries, and the selection goes with them: -1 means that
    // nothing is selected.
    EXPECT_EQ(list.m_list.GetCurSel(), -1);
}

TEST(SetList, OnlyADoubleClickOpensUnlessSingleClicksAreAsked)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("setlist");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "A.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    VTSetList& list = ListIn(f, folder);
    // The messages below name only the list and the event, so the entry to open has to be selected
    // beforehand.
    list.m_list.SetCurSel(0);
    // WM_COMMAND carries the notification code in the upper 16 bits of wParam and the control's id
    // in the lower ones.
    const WPARAM selected = static_cast<WPARAM>(LBN_SELCHANGE) << 16 | VTSetList::kListId;
    const WPARAM doubled = static_cast<WPARAM>(LBN_DBLCLK) << 16 | VTSetList::kListId;
    list.SendMessage(WM_COMMAND, selected);
    EXPECT_EQ(SetListFirstComponent(f), "");
    list.SendMessage(WM_COMMAND, doubled);
    EXPECT_EQ(SetListFirstComponent(f), "Alpha");

    f.frame->SendMessage(WM_SET_CLOSEEDITORS);  // not the frame's: nothing changes
    // Sent to the set window itself, the message empties the set. Without this, the "Alpha"
    // expected at the end could still be the one the double click opened.
    f.frame->m_client.SetWindow()->SendMessage(WM_SET_CLOSEEDITORS);
    EXPECT_EQ(SetListFirstComponent(f), "");
    f.frame->SendMessage(WM_FRAME_CLIENT84, 1);  // single clicks open from now on
    list.SendMessage(WM_COMMAND, selected);
    EXPECT_EQ(SetListFirstComponent(f), "Alpha");
}
