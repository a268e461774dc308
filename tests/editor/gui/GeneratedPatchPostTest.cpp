// The patches the generators make for a bank document that has a window: run on a worker thread
// as the bank runs them, each record is posted to the window, which hands it to its document on
// the main thread and frees it, as the bank window does; the four-corner generator sends its
// records straight to the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "GeneratorFixture.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::Entry;
using tvtest::Generation;

namespace {

constexpr UINT kRecordPosted = 32777;
constexpr int kMixAndBlend = 33224, kMixAll = 33225, kGen4 = 33226, kMorph = 33227;

// Runs generator `message` over count patches into the fixture's bank; blend picks Blend.
LRESULT Generate(Generation& g, int message, int count, bool blend = false)
{
    VTDoc* bank = &g.bank;
    switch (message) {
    case kMixAll: {
        void* list[] = {Entry(count), bank, &g.Working(), g.Source(1), g.Source(2), g.Source(3)};
        return g.Working().SendMessage(kMixAll, std::size(list), reinterpret_cast<LPARAM>(list));
    }
    case kGen4: {
        CDWordArray x, y, modes;
        for (int i = 0; i < count; ++i) {
            x.Add(50);
            y.Add(50);
            modes.Add(0);
        }
        void* list[] = {Entry(count), &x,          &y,          &modes,      bank,
                        &g.Working(), g.Source(1), g.Source(2), g.Source(3), g.Source(4)};
        return g.Working().SendMessage(kGen4, 0, reinterpret_cast<LPARAM>(list));
    }
    default: {
        const int kind = message == kMorph ? 2 : blend ? 1 : 0;
        void* list[] = {bank, g.Source(1), g.Source(2), Entry(0), Entry(count), Entry(kind)};
        return g.Working().SendMessage(message, 0, reinterpret_cast<LPARAM>(list));
    }
    }
}

}  // namespace

TEST(GeneratedPatchPost, ABankWithAWindowGetsEachPatchOnTheMainThread)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    struct Case {
        const char* label;
        int message;
        bool blend;
        bool posted;
    };
    const Case cases[] = {
        {"Mix", kMixAndBlend, false, true},
        {"Blend", kMixAndBlend, true, true},
        {"MixAll", kMixAll, false, true},
        {"Morph", kMorph, false, true},
        {"Gen4", kGen4, false, false},
    };
    constexpr int kPatches = 3;
    for (const Case& c : cases) {
        Generation g("");
        tvtest::TestWnd window;
        ASSERT_TRUE(window.Create(nullptr, "Bank", 0, CRect(0, 0, 200, 100), nullptr, 0));
        g.bank.SetWnd(&window);
        std::vector<std::thread::id> handledOn;
        window.onMessage = [&](tvtest::TestWnd&, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message != kRecordPosted)
                return 0;
            handledOn.push_back(std::this_thread::get_id());
            g.bank.SendMessage(0x8000, wParam, lParam);
            std::free(reinterpret_cast<void*>(lParam));
            return 1;
        };

        LRESULT result = -1;
        std::thread worker([&] { result = Generate(g, c.message, kPatches, c.blend); });
        worker.join();
        ASSERT_EQ(result, 0) << c.label;
        EXPECT_EQ(g.bank.patches.size(), c.posted ? 0u : size_t{kPatches})
            << c.label << ": posted records wait for the main thread";

        for (int i = 0; i < 200 && g.bank.patches.size() < size_t{kPatches}; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        ASSERT_EQ(g.bank.patches.size(), size_t{kPatches}) << c.label;
        for (size_t i = 0; i < g.bank.patches.size(); ++i)
            EXPECT_EQ(g.bank.patches[i].number, static_cast<int>(i) + 1) << c.label;
        EXPECT_EQ(handledOn.size(), c.posted ? size_t{kPatches} : 0u) << c.label;
        for (const std::thread::id& id : handledOn)
            EXPECT_EQ(id, std::this_thread::get_id()) << c.label;
        g.bank.SetWnd(nullptr);
        window.DestroyWindow();
    }
}

TEST(GeneratedPatchPost, PatchesPostedToABankWindowThatClosedFirstAreFreedQuietly)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    constexpr int kPatches = 3;
    Generation g("");
    auto window = std::make_unique<tvtest::TestWnd>();
    ASSERT_TRUE(window->Create(nullptr, "Bank", 0, CRect(0, 0, 200, 100), nullptr, 0));
    g.bank.SetWnd(window.get());
    std::thread([&] { Generate(g, kMixAndBlend, kPatches); }).join();
    // The user closes the bank before the main thread gets to the patches.
    g.bank.SetWnd(nullptr);
    window->DestroyWindow();
    window.reset();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(g.bank.patches.empty());
    // The records and their patches are gone: the leak check at exit finds none of them.
}
