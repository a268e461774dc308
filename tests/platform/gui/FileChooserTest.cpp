// File dialogs and the folder browser under a display, answered through the choosers' test
// hook: what the panels restrict to, what lands in the file buffer, and what is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "TempHome.h"
#include "core/private/FileDialog.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/FileChooser.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/FileDialog.h"
#include "tests/platform/gui/helpers/ChooserFilters.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

// Calls act once ready() holds (or after five seconds), checking from a timeout so that the
// chooser loads its folder meanwhile.
void AnswerWhen(std::function<bool()> ready, std::function<void()> act)
{
    struct Wait {
        std::function<bool()> ready;
        std::function<void()> act;
        gint64 until;
    };
    auto* wait = new Wait{std::move(ready), std::move(act), g_get_monotonic_time() + 5000000};
    g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* wait = static_cast<Wait*>(data);
            if (!wait->ready() && g_get_monotonic_time() < wait->until)
                return G_SOURCE_CONTINUE;
            wait->act();
            delete wait;
            return G_SOURCE_REMOVE;
        },
        wait);
}

std::string CurrentFolder(GtkFileChooser* chooser)
{
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string text = folder != nullptr ? folder : "";
    g_free(folder);
    return text;
}

using tvtest::ChooserFilterNames;
using tvtest::ChooserPasses;
// The zero-separated strings of a buffer, up to the empty one that closes the list.
std::vector<std::string> Strings(const char* buffer)
{
    std::vector<std::string> strings;
    for (const char* at = buffer; *at != 0; at += strings.back().size() + 1)
        strings.emplace_back(at);
    return strings;
}

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        m_dir = tvtest::MakeTempDir("files");
        for (const char* name : {"a.syx", "b.syx", "notes.txt"})
            tvtest::WriteFileBytes(m_dir + "/" + name, name);
        mkdir((m_dir + "/sub").c_str(), 0755);
    }
    void TearDown() override { HsSetChooserAnswerForTests(nullptr); }

    // A new folder holding just these files.
    static std::string FolderWith(const std::vector<std::string>& names)
    {
        const std::string folder = tvtest::MakeTempDir("choice");
        for (const std::string& name : names)
            tvtest::WriteFileBytes(folder + "/" + name, name);
        return folder;
    }
    // Answers the next open panels by choosing every file of the folder (count of them).
    void ChooseAllIn(const std::string& folder, size_t count)
    {
        HsSetChooserAnswerForTests([=](GtkDialog* dialog) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            // One file is selected once, and its folder loads on the way. Selecting several one
            // at a time would drop the one before; select_all works only once the folder has
            // loaded, so it is tried until it took.
            const bool several = gtk_file_chooser_get_select_multiple(chooser);
            if (several)
                gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            else
                gtk_file_chooser_select_filename(chooser, FirstFileIn(folder).c_str());
            AnswerWhen(
                [=] {
                    if (several)
                        gtk_file_chooser_select_all(chooser);
                    return HsChosenPaths(chooser).size() == count;
                },
                [=] { gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT); });
        });
    }
    static std::string FirstFileIn(const std::string& folder)
    {
        GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
        const char* name = dir != nullptr ? g_dir_read_name(dir) : nullptr;
        const std::string path = folder + "/" + (name != nullptr ? name : "");
        if (dir != nullptr)
            g_dir_close(dir);
        return path;
    }
    // Answers the next save panels by typing these names, one per run, in the test folder.
    void TypeNames(std::vector<std::string> names, std::vector<bool>* filterChecks = nullptr)
    {
        auto runs = std::make_shared<size_t>(0);
        HsSetChooserAnswerForTests([=, this](GtkDialog* dialog) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            if (filterChecks != nullptr) {
                filterChecks->push_back(ChooserPasses(chooser, "x.SYX"));
                filterChecks->push_back(ChooserPasses(chooser, "x.txt"));
            }
            gtk_file_chooser_set_current_folder(chooser, m_dir.c_str());
            gtk_file_chooser_set_current_name(chooser, names[(*runs)++ % names.size()].c_str());
            AnswerWhen([=, this] { return CurrentFolder(chooser) == m_dir; },
                       [=] { gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT); });
        });
    }
    std::string m_dir;
};

TEST_F(FileChooserTest, OpenWithEveryFileAllowedReturnsTheFullPath)
{
    const std::string folder = FolderWith({"notes.txt"});
    ChooseAllIn(folder, 1);
    CFileDialog dialog(true, nullptr, nullptr, 0, "All Files (*.*)|*.*|", nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_STREQ(dialog.m_ofn.lpstrFile, (folder + "/notes.txt").c_str());
    EXPECT_STREQ(dialog.GetPathName(), (folder + "/notes.txt").c_str());
}

// The panel starts with the filter's types; "All Files (*.*)" in the filter is the second choice.
TEST_F(FileChooserTest, OpenPanelShowsOnlyTheFiltersTypesAndStartsInTheInitialFolder)
{
    std::vector<bool> passes;
    std::vector<std::string> filters;
    std::string folder, title;
    HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        for (const char* name : {"set.kls", "SET.KLG", "set.txt", "kls"})
            passes.push_back(ChooserPasses(chooser, name));
        filters = ChooserFilterNames(chooser);
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        AnswerWhen([chooser] { return !CurrentFolder(chooser).empty(); },
                   [&, dialog, chooser] {
                       folder = CurrentFolder(chooser);
                       gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
                   });
    });
    CFileDialog dialog(true, "KLS", nullptr, 263, "Set (*.KLS)|*.KLS;*.KLG|All Files (*.*)|*.*|",
                       nullptr);
    // The start folder in the program's own form, with backslashes.
    const std::string initial = m_dir + "\\sub";
    dialog.m_ofn.lpstrInitialDir = initial.c_str();
    dialog.m_ofn.lpstrTitle = "Load Set...";
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(passes, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(filters, (std::vector<std::string>{"*.KLS, *.KLG", "All files"}));
    EXPECT_EQ(folder, m_dir + "/sub");
    EXPECT_EQ(title, "Load Set...");

    // A filter without "*.*" offers its types alone, each named once.
    HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
        filters = ChooserFilterNames(GTK_FILE_CHOOSER(dialog));
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    });
    CFileDialog own(true, nullptr, nullptr, 299, "Files|*.KLS;*.SYX|Set|*.KLS|", nullptr);
    EXPECT_EQ(own.DoModal(), 2);
    EXPECT_EQ(filters, (std::vector<std::string>{"*.KLS, *.SYX"}));
}

TEST_F(FileChooserTest, MultipleChoiceFillsTheBufferWithFolderAndNames)
{
    const std::vector<std::vector<std::string>> cases = {
        {"a.syx", "b.syx"},
        {"a.syx"},  // one file: still the folder and the name
    };
    for (const std::vector<std::string>& names : cases) {
        SCOPED_TRACE(names.size());
        const std::string folder = FolderWith(names);
        ChooseAllIn(folder, names.size());
        std::vector<char> buffer(100000, '#');
        CFileDialog dialog(true, nullptr, nullptr, 492, "All Files (*.DAT)|*.DAT|", nullptr);
        dialog.m_ofn.lpstrFile = buffer.data();
        dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ASSERT_EQ(dialog.DoModal(), 1);
        std::vector<std::string> expected = {folder};
        expected.insert(expected.end(), names.begin(), names.end());
        EXPECT_EQ(Strings(buffer.data()), expected);
    }

    // A choice that does not fit in the buffer is not returned, and the user hears why.
    const std::string folder = FolderWith({"a.syx", "b.syx"});
    ChooseAllIn(folder, 2);
    tvtest::AlertRecorder alerts;
    CFileDialog small(true, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, nullptr);
    small.m_ofn.nMaxFile = static_cast<DWORD>(folder.size() + 8);
    EXPECT_EQ(small.DoModal(), 2);
    EXPECT_EQ(alerts.CountShowing("The names of the chosen files are too long together"), 1);
}

TEST_F(FileChooserTest, PathsOfAnyNameAreReturnedWholeOrNotAtAll)
{
    // UTF-8 names and spaces come back as they are; a path longer than the buffer is refused
    // with a message rather than cut into the name of another file.
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE9\x9F\xB3.syx";
    const std::string folder = FolderWith({name});
    for (const DWORD size : {256u, static_cast<DWORD>(folder.size() + 1 + name.size())}) {
        SCOPED_TRACE(size);
        ChooseAllIn(folder, 1);
        tvtest::AlertRecorder alerts;
        CFileDialog dialog(true, nullptr, nullptr, 0, nullptr, nullptr);
        dialog.m_ofn.nMaxFile = size;
        const bool fits = size > folder.size() + 1 + name.size();
        EXPECT_EQ(dialog.DoModal(), fits ? 1 : 2);
        EXPECT_STREQ(dialog.m_ofn.lpstrFile, fits ? (folder + "/" + name).c_str() : "");
        EXPECT_EQ(alerts.CountShowing("is longer than Tonevault can take"), fits ? 0 : 1);
    }
}

TEST_F(FileChooserTest, SavePanelWithADefaultExtensionKeepsToThatType)
{
    std::vector<bool> filter;
    TypeNames({"dump"}, &filter);
    CFileDialog withType(false, "syx", "Bank.syx", 271, nullptr, nullptr);
    ASSERT_EQ(withType.DoModal(), 1);
    EXPECT_STREQ(withType.m_ofn.lpstrFile, (m_dir + "/dump.syx").c_str());
    EXPECT_EQ(filter, (std::vector<bool>{true, false}));

    // The type added as the filter spells it.
    TypeNames({"Mein Satz"});
    CFileDialog set(false, "KLS", nullptr, 271, "VT Set (*.kls)|*.kls|All Files (*.*)|*.*|", nullptr);
    ASSERT_EQ(set.DoModal(), 1);
    EXPECT_STREQ(set.m_ofn.lpstrFile, (m_dir + "/Mein Satz.kls").c_str());

    filter.clear();
    TypeNames({"notes.any"}, &filter);
    CFileDialog anyName(false, nullptr, nullptr, 271, "Text|*.txt|", nullptr);
    ASSERT_EQ(anyName.DoModal(), 1);
    EXPECT_STREQ(anyName.m_ofn.lpstrFile, (m_dir + "/notes.any").c_str());
    EXPECT_EQ(filter, (std::vector<bool>{true, true}));
}

TEST_F(FileChooserTest, SavePanelAsksBeforeTheAddedExtensionReplacesAFile)
{
    // "a" becomes "a.syx", which exists: the first answer keeps it, so the panel asks again.
    // With "ab.syx" beside it, the name entry has no single completion to turn "a" into.
    tvtest::WriteFileBytes(m_dir + "/ab.syx", "ab");
    TypeNames({"a", "c"});
    {
        tvtest::AlertRecorder alerts(1);  // No
        CFileDialog dialog(false, "syx", nullptr, 271, nullptr, nullptr);
        ASSERT_EQ(dialog.DoModal(), 1);
        EXPECT_STREQ(dialog.m_ofn.lpstrFile, (m_dir + "/c.syx").c_str());
        EXPECT_EQ(alerts.CountShowing("a.syx", "replace"), 1);
    }
    TypeNames({"a"});
    tvtest::AlertRecorder alerts(0);  // Yes
    CFileDialog dialog(false, "syx", nullptr, 271, nullptr, nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_STREQ(dialog.m_ofn.lpstrFile, (m_dir + "/a.syx").c_str());
}

TEST_F(FileChooserTest, FolderBrowserKeepsTheChosenFolder)
{
    std::string title;
    HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        gtk_file_chooser_set_current_folder(chooser, (m_dir + "/sub").c_str());
        AnswerWhen([=, this] { return CurrentFolder(chooser) == m_dir + "/sub"; },
                   [=] { gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT); });
    });
    _browseinfo info{};
    info.lpszTitle = "Select the Data Path";
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(title, "Select the Data Path");
    char path[260];
    EXPECT_EQ(SHGetPathFromIDList(chosen, path), 0);
    EXPECT_EQ(std::string(path), m_dir + "/sub");

    HsSetChooserAnswerForTests(
        [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
    // The folder chosen before is still there.
    SHGetPathFromIDList(nullptr, path);
    EXPECT_EQ(std::string(path), m_dir + "/sub");
}

}  // namespace

// A person types a path into the open panel, as far as a folder and the start of a name, and
// cancels; run in a process of its own without a session bus, as on a machine that has none.
// GTK keeps what the panel remembers, and writes nothing to standard error.
TEST(FileChooserQuiet, TypingAPathWithoutASessionBusWritesNothingToStandardError)
{
    const std::string folder = tvtest::MakeTempDir("typed");
    for (const char* name : {"alpha.syx", "beta.syx"})
        tvtest::WriteFileBytes(folder + "/" + name, name);
    const std::string runtime = tvtest::MakeTempDir("runtime");
    const tvtest::ChildResult child = tvtest::RunInChild(
        [&] {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            if (!HsInitGtk())
                return 1;
            bool typed = false;
            HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
                GtkWidget* window = GTK_WIDGET(dialog);
                // Typing a slash opens the panel's location field; the rest goes there, a key
                // at a time with the field's completion working in between.
                const std::string keys = folder + "/al";
                auto at = std::make_shared<size_t>(0);
                AnswerWhen([] { return true; }, [=, &typed] {
                    for (; *at < keys.size(); ++*at) {
                        const guint key = gdk_unicode_to_keyval(static_cast<guchar>(keys[*at]));
                        tvtest::Key(window, GDK_KEY_PRESS, key, 0);
                        tvtest::Key(window, GDK_KEY_RELEASE, key, 0);
                        tvtest::Settle(30);
                    }
                    typed = true;
                    tvtest::Settle(300);
                    gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
                });
            });
            CFileDialog dialog(true, nullptr, nullptr, 0, "SysEx (*.syx)|*.syx|", nullptr);
            const intptr_t answer = dialog.DoModal();
            HsSetChooserAnswerForTests(nullptr);
            // What the panel remembers is written a moment after it closes.
            tvtest::Settle(500);
            return typed && answer == 2 ? 0 : 2;
        },
        60000);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.errorOutput, "");
}
