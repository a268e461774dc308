// The program editors' generators run on a worker thread, as the bank window's generation
// thread runs them: the sources, which are the bank window's copies, keep their bytes, nothing
// goes to the device, and an EXi refusal's box waits for the main thread and shows there once.
// Also built with ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hostshim/App.h"
#include "tests/support/panels/ProgramRandomRun.h"

namespace {

using tvtest::ProgramRandomRun;

std::vector<BYTE> Bytes(VTEditDoc& doc)
{
    DataFile* file = doc.Callback()->GetDataFile();
    return {file->m_pBody, file->m_pBody + file->m_bodyLen};
}

TEST(ProgramRandomThreads, AWorkerMakesTheProgramsAndTheMainThreadShowsTheRefusal)
{
    tvtest::NautilusSet set;
    ASSERT_TRUE(set.made);
    ASSERT_NE(set.Hub(), nullptr);
    struct Case {
        const ProgramRandomRun::Engine* engine;
        int engine1[2];  // EXi 1 of A and B
        size_t made;
        size_t boxes;
    };
    const Case cases[] = {
        {&ProgramRandomRun::kHD1, {0, 0}, 4, 0},
        {&ProgramRandomRun::kEXi, {1, 1}, 4, 0},
        {&ProgramRandomRun::kEXi, {1, 2}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine->text + std::to_string(c.engine1[1]));
        ProgramRandomRun run(set, *c.engine, 2);
        ASSERT_TRUE(run.made);
        for (int s = 0; s < 2; ++s) {
            ProgramRandomRun::Set(run.Source(s), 40570, c.engine1[s]);
            // Values to morph between, in the first oscillator's layer.
            for (int c2 = 0; c2 < run.Source(s).m_controls.GetSize(); ++c2) {
                VTControl* control = run.Source(s).m_controls.GetAt(c2);
                if (control->m_layer == 1 && control->m_type == 0 && control->GetNumCommon() == 1)
                    run.Source(s).Callback()->SetDataOnly(control->GetCommon(0), s == 0 ? 10 : 90, false);
            }
        }
        const std::vector<BYTE> a = Bytes(run.Source(0)), b = Bytes(run.Source(1));
        set.record->sends.clear();
        set.record->boxes.clear();
        LRESULT result = -1;
        std::thread worker([&] { result = run.Morph(4); });
        worker.join();
        EXPECT_EQ(result, c.made > 0 ? 0 : 1);
        EXPECT_EQ(run.bank->programs.size(), c.made);
        EXPECT_EQ(Bytes(run.Source(0)), a);
        EXPECT_EQ(Bytes(run.Source(1)), b);
        EXPECT_TRUE(set.record->sends.empty());
        EXPECT_TRUE(set.record->boxes.empty());
        HsRunPendingEvents();
        HsRunPendingEvents();
        EXPECT_EQ(set.record->boxes.size(), c.boxes);
    }
}

}  // namespace
