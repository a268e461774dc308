// The setting the program starts itself again with, and the caller's environment it gives back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
        if (now != nullptr && c.caller != nullptr) {
            EXPECT_STREQ(now, c.caller);
        }
        EXPECT_EQ(std::getenv("TV_HEAP_RESTARTED"), nullptr);
        EXPECT_EQ(std::getenv("TV_HEAP_CALLER_TUNABLES"), nullptr);
    }
    unsetenv("GLIBC_TUNABLES");
}

// The launcher's form: the program gets the arguments, and the setting when a start on huge
// pages is wanted; a program that cannot be started leaves the caller's environment as it was.
TEST(HugePageHeap, TheLauncherStartsTheProgramOrReturnsWithTheEnvironmentAsItWas)
{
    setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2", 1);
    char name[] = "program";
    char* argv[] = {name, nullptr};
    HsStartProgramOnHugePageHeap("/nonexistent/tonevault-program", argv);
    ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
    EXPECT_EQ(std::getenv("TV_HEAP_RESTARTED"), nullptr);
    EXPECT_EQ(std::getenv("TV_HEAP_CALLER_TUNABLES"), nullptr);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        char shell[] = "sh";
        char option[] = "-c";
        char script[] = "echo \"$1|$TV_HEAP_RESTARTED|$TV_HEAP_CALLER_TUNABLES|$GLIBC_TUNABLES\"";
        char given[] = "given";
        char* shellArgv[] = {shell, option, script, shell, given, nullptr};
        HsStartProgramOnHugePageHeap("/bin/sh", shellArgv);
        _exit(127);
    }
    close(ends[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    unsetenv("GLIBC_TUNABLES");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    // Asked for huge pages (no sanitizer, the system gives them), or started as called.
    const std::string asked = "given|1|glibc.malloc.arena_max=2|glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1\n";
    const std::string plain = "given|||glibc.malloc.arena_max=2\n";
    EXPECT_TRUE(said == asked || said == plain) << said;
}
