// The loader's control workers: batches, file order, a worker that never starts. Also built
// with ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <vector>

#include "tests/templates/helpers/TemplateFiles.h"

namespace {

using namespace tvtest;

TEST_F(TemplateLoaderTest, RecordsAreSplitIntoBatchesOfWorkers)
{
    struct Case {
        int records;
        std::vector<unsigned> batches;
    };
    const Case cases[] = {
        {14, {14}},
        {15, std::vector<unsigned>(15, 1)},
        {31, [] {
             std::vector<unsigned> b(15, 2);
             b.push_back(1);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        ProbedTemplate t;
        EXPECT_TRUE(Load(t, Template(Records(c.records))));
        EXPECT_EQ(t.batches, c.batches);
        ASSERT_EQ(Count(t), c.records);
        for (int i = 0; i < c.records; ++i)
            EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);  // in file order
    }
}


TEST_F(TemplateLoaderTest, ABatchWhoseWorkerNeverStartsIsNotWaitedFor)
{
    ProbedTemplate t;
    t.fail = {2};  // the batch of records 2 and 3
    t.m_startTries = 2;
    EXPECT_TRUE(Load(t, Template(Records(31))));
    EXPECT_EQ(Count(t), 29);
    EXPECT_EQ(t.GetControlByID(22), nullptr);
    EXPECT_EQ(t.GetControlByID(23), nullptr);
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_EQ(tvtest::Alerts()[0], "Internal Error|CreateControlProcessingThread failed!");
}


}  // namespace
