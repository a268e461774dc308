// What every panel library has of the frame: only its Part's names exported, only Hostshim
// (and libcrypto) needed, the module entry's reasons, independent objects and base results.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/panels/NautilusHost.h"

namespace {

// Inspects built panel libraries from outside with nm and readelf, then loads one and calls it
// through its exported symbols and interface objects. Run collects a command's output in pieces of
// up to 511 characters and expects a zero exit status; Exports and Needed turn that text into sets
// of names, which two tests compare with the table of library cases. The later tests open their
// own PanelLibrary and declare it before the objects made from it, so it is destroyed after them.
std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

std::set<std::string> Exports(const char* path)
{
    std::set<std::string> names;
    std::istringstream lines(Run(std::string("nm -D --defined-only '") + path + "'"));
    for (std::string line; std::getline(lines, line);) {
        // nm puts the name last, as in "0000000000001139 T DllMain", so the text after the last
        // space is the symbol.
        const size_t space = line.rfind(' ');
        if (space != std::string::npos)
            names.insert(line.substr(space + 1));
    }
    return names;
}

std::set<std::string> Needed(const char* path)
{
    std::set<std::string> names;
    std::istringstream lines(Run(std::string("readelf -d '") + path + "'"));
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("(NEEDED)");
        const size_t from = line.find('[');
        // A line such as "(NEEDED) Shared library: [libc.so.6]" gives libc.so.6. The tag test
        // keeps out other bracketed entries, such as a SONAME or RUNPATH.
        if (open != std::string::npos && from != std::string::npos)
            names.insert(line.substr(from + 1, line.find(']') - from - 1));
    }
    return names;
}

struct LibraryCase {
    const char* path;
    std::set<std::string> exports;
};

const LibraryCase kLibraries[] = {
    {TV_PANEL_GLOBAL_LIBRARY,
     {"DllMain", "MacInstanceInitialize", "MacInstanceName", "GetCustomInterface",
      "NautilusBankIDs", "NautilusBankIDPtrs"}},
    {TV_PANEL_PARENTCHILD_LIBRARY,
     {"DllMain", "MacInstanceInitialize", "MacInstanceName", "GetParentChildInterface"}},
    {TV_TEST_PANEL_LIBRARY,
     {"DllMain", "MacInstanceInitialize", "MacInstanceName", "GetCustomInterface",
      "GetMultiCustomInterface"}},
};

TEST(PanelFrame, ExportsOnlyItsPartsNames)
{
    // Comparing whole sets fails for a missing name and for an extra one, so a helper that becomes
    // visible by accident shows up here.
    for (const LibraryCase& library : kLibraries)
        EXPECT_EQ(Exports(library.path), library.exports) << library.path;
}

TEST(PanelFrame, NeedsOnlyHostshimAndTheRuntimes)
{
    const std::set<std::string> allowed = {"libHostshim.so", "libcrypto.so.3", "libc.so.6",
                                           "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};
    for (const LibraryCase& library : kLibraries) {
        const std::set<std::string> needed = Needed(library.path);
        EXPECT_TRUE(needed.count("libHostshim.so")) << library.path;
        // The runtimes may be absent: the loop checks that nothing outside the list is needed, not
        // that the whole list is used.
        for (const std::string& name : needed)
            EXPECT_TRUE(allowed.count(name)) << library.path << " needs " << name;
    }
}

TEST(PanelFrame, ModuleEntryAnswersEveryReason)
{
    tvtest::PanelLibrary library(TV_PANEL_GLOBAL_LIBRARY);
    using Entry = int (*)(void*, unsigned, void*);
    auto entry = library.Symbol<Entry>("DllMain");
    ASSERT_NE(entry, nullptr);
    // A detach before any attach, then attach, the other reasons, detach twice.
    for (unsigned reason : {1u, 0u, 2u, 3u, 1u, 1u})
        EXPECT_EQ(entry(nullptr, reason, nullptr), 1) << reason;
    using Initialize = void* (*)(const char*);
    using Name = const char* (*)();
    auto initialize = library.Symbol<Initialize>("MacInstanceInitialize");
    auto name = library.Symbol<Name>("MacInstanceName");
    ASSERT_TRUE(initialize && name);
    void* record = initialize("PanelGlobal");
    // The second call hands back the first record and does not rename it, so the name read below
    // is still the one given first.
    EXPECT_EQ(initialize("Other"), record);
    EXPECT_STREQ(name(), "PanelGlobal");
}

TEST(PanelFrame, ObjectsShareOnlyTheLibrarysStatics)
{
    tvtest::PanelLibrary library(TV_PANEL_GLOBAL_LIBRARY);
    std::unique_ptr<VTCustomInterface> first(library.Make());
    std::unique_ptr<VTCustomInterface> second(library.Make());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // Both values are set through the first object alone; the second already exists by then and
    // must still read 0 for both.
    first->Fn(55, 2, 1234, 0, 0);
    first->Fn(85, 0, 1, 0, 0);
    EXPECT_EQ(first->Fn(54, 2, 0, 0, 0), 1234);
    EXPECT_EQ(second->Fn(54, 2, 0, 0, 0), 0);
    EXPECT_EQ(first->Fn(86, 0, 0, 0, 0), 1);
    EXPECT_EQ(second->Fn(86, 0, 0, 0, 0), 0);
    // The initialised global data and the pattern are the library's, one copy for all.
    EXPECT_EQ(first->GetTableResourcePtr(1), second->GetTableResourcePtr(1));
    EXPECT_NE(first->GetTableResourcePtr(3), nullptr);
}

TEST(PanelFrame, UnoverriddenOperationsGiveTheBaseResults)
{
    tvtest::PanelLibrary library(TV_PANEL_GLOBAL_LIBRARY);
    std::unique_ptr<VTCustomInterface> panel(library.Make());
    ASSERT_TRUE(panel);
    _VTPoint point = {3, 4};
    // This call has no result to compare; it just has to return.
    panel->LButtonDown(0, point);
    EXPECT_EQ(panel->SaveSize(), 0u);
    EXPECT_EQ(panel->OnEvent(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(panel->SetText("x"), 0);
    EXPECT_EQ(panel->GetVal(), 0);
    EXPECT_EQ(panel->PrepareToEditChild(1, 2), 0);
    EXPECT_EQ(panel->CreateCustomPatchList(nullptr, nullptr), 0);
    EXPECT_EQ(panel->BankRandomizeSupport(0), 0);
    // Unlike its neighbours, this base result is 1, not 0.
    EXPECT_EQ(panel->BankRandomize(0, 0), 1);
    EXPECT_EQ(panel->PostEditChild(1, 2), 0);
    EXPECT_EQ(panel->CanMouseWheel(), 0);
    EXPECT_EQ(panel->DeltaVal(1), 0);
}

}  // namespace
