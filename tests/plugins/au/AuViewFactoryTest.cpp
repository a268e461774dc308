// The view library on its own, as a host loads it: it brings in nothing but itself, and its
// factory calls into a unit only when the unit's record is this build's and its link exists.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <set>
#include <string>

#include "plugins/au/AuAbi.h"

namespace {

// Checks the view library in two ways: by comparing the names of the process's loaded objects
// before and after dlopen, and by calling the exported factory with hand-made records. Each
// record's Lookup is FakeUnit's, so a static counter shows whether the factory asked the unit for
// anything, and captured stderr shows which line it logged. The first snapshot has to come before
// the library's first load in the process, so the tests depend on their order.
std::set<std::string> LoadedObjects()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name != nullptr ? info->dlpi_name : "");
            // Zero keeps the iteration going; another value would end it at this object and leave
            // the rest out of the set.
            return 0;
        },
        &names);
    return names;
}

TvAuViewFactoryProc Factory()
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call. The handle is
    // kept open, so the returned pointer stays valid and a second call finds the library already
    // loaded.
    void* file = dlopen(TV_AU_VIEW, RTLD_NOW | RTLD_LOCAL);
    return file != nullptr ? reinterpret_cast<TvAuViewFactoryProc>(dlsym(file, "TonevaultAU_ViewFactory")) : nullptr;
}

TEST(AuViewLibrary, LoadsNothingButItself)
{
    const std::set<std::string> before = LoadedObjects();
    ASSERT_NE(Factory(), nullptr) << dlerror();
    std::set<std::string> added;
    for (const std::string& name : LoadedObjects())
        if (before.count(name) == 0)
            added.insert(name);
    EXPECT_EQ(added, std::set<std::string>{TV_AU_VIEW}) << "neither the platform layer nor the instrument";
}

// A record of some build whose property 64000 gives what link says; counts the calls.
struct FakeUnit {
    static int lookups;
    static void* link;
    static void* Lookup(int32_t selector)
    {
        // Counted before the selector is looked at, so a count of 0 means the unit was asked for
        // no function whatever.
        ++lookups;
        return selector == kTvAuGetPropertySelect ? reinterpret_cast<void*>(&GetProperty) : nullptr;
    }
    static TvAuStatus GetProperty(TvAuComponent*, uint32_t id, uint32_t, uint32_t, void* data, uint32_t* size)
    {
        if (id != kTvAuPropertyLink || *size < sizeof link)
            return kTvAuErrInvalidProperty;
        std::memcpy(data, &link, sizeof link);
        // A null link is still copied out, but with an error status.
        return link != nullptr ? kTvAuNoErr : kTvAuErrInvalidPropertyValue;
    }
};
int FakeUnit::lookups = 0;
void* FakeUnit::link = nullptr;

TEST(AuViewLibrary, GivesNoViewForAForeignRecordOrAUnitWithoutLink)
{
    TvAuViewFactoryProc factory = Factory();
    ASSERT_NE(factory, nullptr);
    // Any address would do: a foreign record's property is never read.
    static void* notALink[4] = {};
    struct Case {
        const char* what;
        const char* symbol;
        uint32_t version;
        void* link;
        int lookups;
        const char* line;
    };
    const Case cases[] = {
        {"another entry symbol", "SomeoneElsesEntry", TVAU_VERSION, notALink, 0, "VT AU Plugin: the unit is not of this build\n"},
        {"another version", TVAU_ENTRY_SYMBOL, 0x000B0000u, notALink, 0, "VT AU Plugin: the unit is not of this build\n"},
        {"no entry symbol", nullptr, TVAU_VERSION, notALink, 0, "VT AU Plugin: the unit is not of this build\n"},
        {"this build without a link", TVAU_ENTRY_SYMBOL, TVAU_VERSION, nullptr, 1,
         "VT AU Plugin: failed to get link from VTAUPlugin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TvAuComponent record{};
        record.Lookup = &FakeUnit::Lookup;
        record.entrySymbol = c.symbol;
        record.version = c.version;
        // The count is static and would carry over from the case before.
        FakeUnit::lookups = 0;
        FakeUnit::link = c.link;
        testing::internal::CaptureStderr();
        EXPECT_EQ(factory(&record), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << "one log line";
        EXPECT_EQ(FakeUnit::lookups, c.lookups);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(factory(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VT AU Plugin: the unit is not of this build\n");
}

}  // namespace
