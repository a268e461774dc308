// The claimed-name set: duplicates, letter case, removal order and concurrent use.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/SingleInstance.h"

// The second Add of "Alpha" leaves no second entry, so one Remove is enough and the next one
// answers false. Taking out "Beta" from the middle must not disturb its neighbours.
TEST(SingleInstance, KeepsNamesOnceExactlyAndInOrder)
{
    SingleInstanceManager names;
    names.Add("Alpha");
    names.Add("Alpha");
    names.Add("Beta");
    names.Add("Gamma");
    EXPECT_TRUE(names.Exists("Alpha"));
    EXPECT_FALSE(names.Exists("alpha"));
    EXPECT_FALSE(names.Remove("Delta"));

    EXPECT_TRUE(names.Remove("Beta"));
    EXPECT_FALSE(names.Exists("Beta"));
    EXPECT_TRUE(names.Remove("Alpha"));
    EXPECT_FALSE(names.Remove("Alpha"));
    EXPECT_TRUE(names.Exists("Gamma"));
}

// Four threads share the one process-wide instance and only ten names, so they keep meeting on the
// same entries.
TEST(SingleInstance, SerialisesThreads)
{
    SingleInstanceManager& names = SingleInstanceManager::Instance();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&names] {
            for (int i = 0; i < 200; ++i) {
                std::string name = "Synth" + std::to_string(i % 10);
                // Each thread follows its Add with a Remove of the same name. Whatever the
                // interleaving, the last call for a name is a Remove, so the set must hold none of
                // them after the join.
                names.Add(name.c_str());
                names.Remove(name.c_str());
            }
        });
    }
    for (auto& w : workers)
        w.join();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(names.Exists(("Synth" + std::to_string(i)).c_str()));
}
