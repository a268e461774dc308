// File dialogs without a panel: the option record, the types of a filter string, the layout of
// a multiple choice in the file buffer, the save panel's extension, the folder browser's kept
// folder and the shell stand-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/private/FileDialog.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"

namespace {

// The zero-separated strings of a buffer, up to the empty one that closes the list.
std::vector<std::string> Strings(const char* buffer, size_t size)
{
    std::vector<std::string> strings;
    // Each step passes a string and its zero. With "a" 0 "bc" 0 0 the strings start at 0 and 2,
    // and the zero at 5 ends the walk.
    for (size_t at = 0; at < size && buffer[at] != 0; at += strings.back().size() + 1)
        strings.emplace_back(buffer + at);
    return strings;
}

TEST(FileDialog, ConstructorFillsTheOptionRecord)
{
    CFileDialog dialog(false, "syx", "Bank.syx", 271, "SysEx (*.syx)|*.syx|All Files (*.*)|*.*|",
                       nullptr);
    EXPECT_EQ(dialog.m_ofn.lStructSize, 136u);
    EXPECT_EQ(dialog.m_ofn.hwndOwner, nullptr);
    // The record points into the dialog's own buffers, so it is usable only while the dialog
    // lives.
    EXPECT_EQ(dialog.m_ofn.lpstrFilter, dialog.m_szFilter);
    EXPECT_EQ(dialog.m_ofn.lpstrFile, dialog.m_szFileName);
    EXPECT_EQ(dialog.m_ofn.nMaxFile, 256u);
    EXPECT_EQ(dialog.m_ofn.Flags, 271u);
    EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, "syx");
    EXPECT_EQ(dialog.m_ofn.lpstrInitialDir, nullptr);
    EXPECT_FALSE(dialog.m_bOpenFileDialog);
    EXPECT_STREQ(dialog.m_szFileName, "Bank.syx");
    // Each bar of the filter has become a zero, and the one after the last pattern leaves the
    // empty string that closes the list.
    EXPECT_EQ(Strings(dialog.m_szFilter, sizeof dialog.m_szFilter),
              (std::vector<std::string>{"SysEx (*.syx)", "*.syx", "All Files (*.*)", "*.*"}));
    // Without a display the panel cannot be shown.
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST(FileDialog, LongNamesAndFiltersAreCutAt255Characters)
{
    const std::string longName(300, 'n');
    // "Files" and its zero take 6 bytes, so the pattern starts at offset 6 and has 255 - 6 = 249
    // characters left after the cut. Byte 255 stays free for the final zero.
    const std::string longFilter = "Files|*." + std::string(300, 'x') + "|";
    CFileDialog dialog(true, nullptr, longName.c_str(), 0, longFilter.c_str(), nullptr);
    EXPECT_EQ(std::strlen(dialog.m_szFileName), 255u);
    EXPECT_EQ(std::strlen(dialog.m_szFilter + 6), 255u - 6);
    EXPECT_EQ(dialog.m_szFilter[255], 0);
    EXPECT_TRUE(dialog.m_bOpenFileDialog);

    // A null name and a null filter count as empty texts.
    CFileDialog none(true, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_STREQ(none.m_szFileName, "");
    EXPECT_TRUE(none.GetFilterArray().empty());
}

TEST(FileDialog, FilterArrayHoldsThePatternsTypes)
{
    struct Case {
        const char* filter;
        std::vector<std::string> types;
    };
    // The types come from the patterns, not from the descriptions, in their order and with their
    // case kept. "*.*" adds no type but leaves the ones before it, as KLS and KLG show, whereas
    // "*.DAT" also discards a type already found, as with "*.syx" before it.
    const Case cases[] = {
        {"Selected Files (*.syx)|*.syx|", {"syx"}},
        {"All Files (*.*)|*.*|", {}},
        {"Set (*.KLS)|*.KLS;*.KLG|All Files (*.*)|*.*|", {"KLS", "KLG"}},
        {"KLZ Files (*.KLZ)|*.KLZ|", {"KLZ"}},
        {"All Files (*.DAT)|*.DAT|", {}},                 // every file
        {"Banks|*.syx|Data|*.DAT|Text|*.txt|", {}},       // "*.DAT" ends the walk
        {"Odd|*.a;*.|", {"a"}},                           // a pattern without text adds nothing
        {"No patterns|at all|", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        CFileDialog dialog(true, nullptr, nullptr, 0, c.filter, nullptr);
        EXPECT_EQ(dialog.GetFilterArray(), c.types);
    }
}

TEST(FileDialog, GetPathNameIsOneTextForAllDialogs)
{
    CFileDialog first(true, nullptr, "/data/one.syx", 0, nullptr, nullptr);
    CFileDialog second(true, nullptr, "/data/two.syx", 0, nullptr, nullptr);
    CString& a = first.GetPathName();
    CString& b = second.GetPathName();
    // Both calls return the same string, and the second overwrites what the first put there. A
    // caller that needs a path after asking another dialog must copy it first.
    EXPECT_EQ(&a, &b);
    EXPECT_STREQ(a, "/data/two.syx");
}

TEST(FileDialog, MultipleChoiceLaysOutFolderNamesAndAnEmptyString)
{
    // An accepted choice is laid out as the folder, then the bare names, then an empty string. The
    // result is 1 when it fits and 2 when it is refused, which includes an empty choice and files
    // from different folders. The root is the one folder here that keeps its slash.
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        size_t size;
        int result;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"two files", {"/data/a.syx", "/data/bb.syx"}, 256, 1, {"/data", "a.syx", "bb.syx"}},
        {"one file is not a full path", {"/data/a.syx"}, 256, 1, {"/data", "a.syx"}},
        {"the root's files", {"/a", "/b"}, 256, 1, {"/", "a", "b"}},
        // "/d" 0 "a" 0 "b" 0 0: 8 bytes.
        {"an exact fit", {"/d/a", "/d/b"}, 8, 1, {"/d", "a", "b"}},
        {"one byte short of the closing zero", {"/d/a", "/d/b"}, 7, 2, {}},
        {"the first path alone does not fit", {"/data/a.syx"}, 8, 2, {}},
        {"files of two folders", {"/data/a.syx", "/other/b.syx"}, 256, 2, {}},
        {"nothing chosen", {}, 256, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guard bytes behind the buffer show any write past its size.
        std::vector<char> buffer(c.size + 8, '#');
        EXPECT_EQ(HsFileBufferFromSelection(c.paths, buffer.data(), c.size), c.result);
        EXPECT_EQ(std::string(buffer.data() + c.size, 8), std::string(8, '#'));
        // After a refusal just the guard bytes are checked, so the buffer's content is left open.
        if (c.result == 1) {
            EXPECT_EQ(Strings(buffer.data(), c.size), c.strings);
        }
    }
    // Six bytes hold the five characters of "/a/bc" and the closing zero; "/a/bcd" would need
    // seven.
    char small[6];
    EXPECT_EQ(HsFileBufferFromPath("/a/bc", small, sizeof small), 1);
    EXPECT_STREQ(small, "/a/bc");
    EXPECT_EQ(HsFileBufferFromPath("/a/bcd", small, sizeof small), 2);
}

TEST(FileDialog, SavePanelTypeComesFromTheDefaultExtension)
{
    // A leading "." or "*." is removed. A lone star, before or after that, means no particular
    // extension, and so does null.
    EXPECT_EQ(HsDefaultExtension("syx"), "syx");
    EXPECT_EQ(HsDefaultExtension(".mid"), "mid");
    EXPECT_EQ(HsDefaultExtension("*.KLS"), "KLS");
    EXPECT_EQ(HsDefaultExtension("*"), "");
    EXPECT_EQ(HsDefaultExtension("*.*"), "");
    EXPECT_EQ(HsDefaultExtension(nullptr), "");

    const std::vector<std::string> types = {"KLS", "klg"};
    // Case does not matter in the comparison, but the type must follow a dot: neither "kls" nor
    // "setkls" counts as having one.
    EXPECT_TRUE(HsFileNameHasType("set.kls", types));
    EXPECT_TRUE(HsFileNameHasType("SET.KLG", types));
    EXPECT_FALSE(HsFileNameHasType("set.txt", types));
    EXPECT_FALSE(HsFileNameHasType("kls", types));
    EXPECT_FALSE(HsFileNameHasType("setkls", types));
    EXPECT_FALSE(HsFileNameHasType("set.kls", {}));
}

TEST(FolderBrowser, KeepsTheFolderWithoutItsTrailingSlash)
{
    char path[300];
    ASSERT_TRUE(HsKeepChosenFolder("/data/banks/"));
    // The result is 0 even though path is filled in, so it cannot be used to tell success.
    EXPECT_EQ(SHGetPathFromIDList(nullptr, path), 0);
    EXPECT_STREQ(path, "/data/banks");
    // The root keeps its slash, since removing it would leave an empty path.
    ASSERT_TRUE(HsKeepChosenFolder("/"));
    SHGetPathFromIDList(nullptr, path);
    EXPECT_STREQ(path, "/");
    // Too long for the kept folder: the one before stays.
    EXPECT_FALSE(HsKeepChosenFolder("/" + std::string(255, 'x')));
    SHGetPathFromIDList(nullptr, path);
    EXPECT_STREQ(path, "/");
    // Without a display nothing can be chosen.
    _browseinfo info{};
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
}

TEST(FolderBrowser, ShellAndComStandInsAnswerAsExpected)
{
    // Starting from null proves that the call itself supplied the allocator.
    Imalloc* allocator = nullptr;
    EXPECT_EQ(SHGetMalloc(&allocator), 0);
    ASSERT_NE(allocator, nullptr);
    allocator->Free(nullptr);
    allocator->Release();
    EXPECT_EQ(CoInitialize(nullptr), 0);
    CoUninitialize();
    char path[] = "/data/x.syx";
    EXPECT_EQ(MacVerifySave(path, nullptr), 2);
    CRecentFileList recent;
    EXPECT_EQ(recent.GetSize(), 0);
}

}  // namespace

namespace {

// A test's answer to the panel, and what the panel asked.
struct PanelAnswer {
    const char* path;
    HsFilePanel asked{};
    int calls = 0;
};

const char* AnswerPanel(const HsFilePanel& panel, void* context)
{
    auto* answer = static_cast<PanelAnswer*>(context);
    // The panel is copied because the test compares its fields after DoModal has returned.
    answer->asked = panel;
    ++answer->calls;
    // A null path stands for a cancelled panel.
    return answer->path;
}

TEST(FileDialog, HookAnswersThePanelWithoutADisplay)
{
    const std::string tooLong(300, 'a');
    struct Case {
        const char* path;
        intptr_t result;
        const char* buffer;
    };
    // An accepted path replaces the proposed name and gives 1. A cancel gives 2 and leaves
    // "Old.kls" in place. A path of 300 characters exceeds the 256-byte name buffer and also gives
    // 2; its null buffer entry skips the check of what the name holds then.
    for (const Case& c : {Case{"/data/Set.kls", 1, "/data/Set.kls"}, Case{nullptr, 2, "Old.kls"},
                          Case{tooLong.c_str(), 2, nullptr}}) {
        PanelAnswer answer{c.path};
        HsSetFilePanelHook(&AnswerPanel, &answer);
        CFileDialog dialog(false, "KLS", "Old.kls", 271, "VT Set (*.kls)|*.kls|", nullptr);
        dialog.m_ofn.lpstrTitle = "Save Set As...";
        dialog.m_ofn.lpstrInitialDir = "/data";
        EXPECT_EQ(dialog.DoModal(), c.result);
        // The hook holds the address of the local answer, so it is removed before that goes out of
        // scope, and before the ASSERT below can leave the test early.
        HsSetFilePanelHook(nullptr, nullptr);
        // One call per DoModal, refused paths included: the panel is not shown again after a path
        // that is too long.
        ASSERT_EQ(answer.calls, 1);
        // The constructor's false, for saving, has to reach the panel, as do the title and folder
        // set on the record afterwards.
        EXPECT_FALSE(answer.asked.open);
        EXPECT_STREQ(answer.asked.title, "Save Set As...");
        EXPECT_STREQ(answer.asked.initialFolder, "/data");
        EXPECT_STREQ(answer.asked.defaultExtension, "KLS");
        if (c.buffer != nullptr) {
            EXPECT_STREQ(dialog.m_szFileName, c.buffer);
        }
    }
}

}  // namespace
