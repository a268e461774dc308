// The services object's disk operations reach the disk layer with their arguments in the
// right places (the read takes the name before the folder).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/core/DiskTestSupport.h"

using namespace disktest;

using VTBasicsDisk = DiskTest;

TEST_F(VTBasicsDisk, WritesAndReadsThroughTheServiceSlots)
{
    FilePtr written = MakePatchFile(1, 6, 0x1234);
    std::string dir = Dir();
    char name[] = "slot.syx";
    ASSERT_EQ(m_basics->DiskWrite(0, dir.data(), name, written.get(), kTypeDataFile), 1);

    FilePtr read(AllocDataFile());
    ASSERT_EQ(m_basics->DiskRead(0, name, dir.data(), nullptr, read.get(), 0), 1);
    ASSERT_EQ(read->m_bodyLen, written->m_bodyLen);
    EXPECT_EQ(std::memcmp(read->m_pBody, written->m_pBody, written->m_bodyLen), 0);

    // Folder and name swapped: nothing there, reported, and a failure.
    FilePtr missing(AllocDataFile());
    EXPECT_EQ(m_basics->DiskRead(0, dir.data(), name, nullptr, missing.get(), 0), 0);
}
