// The setting the program starts itself again with, and the caller's environment it gives back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hostshim/Heap.h"

TEST(HugePageHeap, TheSettingAddsHugePagesUnlessTheCallerChose)
{
    struct Case {
        const char* current;
        const char* expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsHugePageTunables(c.current), c.expected) << (c.current ? c.current : "(unset)");
}

TEST(HugePageHeap, TheSecondStartGivesTheCallersEnvironmentBack)
{
    char name[] = "program";
    char* argv[] = {name, nullptr};
    struct Case {
        const char* caller;  // what the caller had, null for unset
    } cases[] = {{nullptr}, {"glibc.malloc.arena_max=2"}};
    for (const Case& c : cases) {
        setenv("TV_HEAP_RESTARTED", "1", 1);
        setenv("GLIBC_TUNABLES", HsHugePageTunables(c.caller).c_str(), 1);
        if (c.caller != nullptr)
            setenv("TV_HEAP_CALLER_TUNABLES", c.caller, 1);
        HsStartOnHugePageHeap(argv);  // returns: this is the second start
        const char* now = std::getenv("GLIBC_TUNABLES");
        EXPECT_EQ(now == nullptr, c.caller == nullptr);
        if (now != nullptr && c.caller != nullptr)
            EXPECT_STREQ(now, c.caller);
        EXPECT_EQ(std::getenv("TV_HEAP_RESTARTED"), nullptr);
        EXPECT_EQ(std::getenv("TV_HEAP_CALLER_TUNABLES"), nullptr);
    }
    unsetenv("GLIBC_TUNABLES");
}
