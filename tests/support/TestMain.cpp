// Test entry point: a private HOME first, then the main thread is recorded, then the tests.
#include <gtest/gtest.h>

#include "TempHome.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"

int main(int argc, char** argv)
{
    tvtest::SetUpTempHome();
    SetMainThread();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // No thread is still exiting when the leak check stops them all at the end.
    HsLetEndedThreadsGo();
    // Changed INI files reach the disk while the private HOME still exists.
    TermProfileManager();
    tvtest::TearDownTempHome();
    return rc;
}
