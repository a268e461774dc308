#include "hostshim/Heap.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
// Set only across the second start: that it is the second, and what the caller had set.
constexpr const char* kStarted = "TV_HEAP_RESTARTED";
constexpr const char* kCallerTunables = "TV_HEAP_CALLER_TUNABLES";

bool Sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The kernel gives huge pages to a region that asks (or to all): not when they are off.
bool SystemGivesHugePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[never]") == std::string::npos &&
           line.find('[') != std::string::npos;
}

void RestoreCallerEnvironment()
{
    if (const char* caller = std::getenv(kCallerTunables))
        setenv(kTunables, caller, 1);
    else
        unsetenv(kTunables);
    unsetenv(kCallerTunables);
    unsetenv(kStarted);
}

}  // namespace

std::string HsHugePageTunables(const char* current)
{
    if (current == nullptr || current[0] == '\0')
        return kHugePages;
    if (std::strstr(current, "glibc.malloc.hugetlb") != nullptr)
        return {};
    return std::string(current) + ":" + kHugePages;
}

namespace {

// Sets the environment a start on huge pages is made with; false when no such start is wanted.
bool AskForHugePages()
{
    if (Sanitized())
        return false;
    const char* current = std::getenv(kTunables);
    const std::string tunables = HsHugePageTunables(current);
    if (tunables.empty() || !SystemGivesHugePages())
        return false;
    if (current != nullptr)
        setenv(kCallerTunables, current, 1);
    setenv(kStarted, "1", 1);
    setenv(kTunables, tunables.c_str(), 1);
    return true;
}

}  // namespace

void HsStartOnHugePageHeap(char** argv)
{
    if (std::getenv(kStarted) != nullptr) {
        RestoreCallerEnvironment();
        return;
    }
    if (argv == nullptr || argv[0] == nullptr || !AskForHugePages())
        return;
    execv("/proc/self/exe", argv);
    // Not started again: this start goes on with the heap it has.
    RestoreCallerEnvironment();
}

void HsStartProgramOnHugePageHeap(const char* program, char** argv)
{
    if (program == nullptr || argv == nullptr || argv[0] == nullptr)
        return;
    const bool asked = std::getenv(kStarted) == nullptr && AskForHugePages();
    execv(program, argv);
    if (asked)
        RestoreCallerEnvironment();
}
