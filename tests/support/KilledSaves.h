// Saves killed at random moments: a child process saves two versions of a file in turn, over
// and over, and is killed with SIGKILL; the file must then read back whole as one of the two,
// and after one more save no temporary of it may be left.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "TempHome.h"
#include "hostshim/SafeFile.h"

namespace tvtest {

// save(version) saves version 0 or 1 of the file at path; false when it failed.
inline void KillDuringSaves(const std::string& path, const std::function<bool(int)>& save, int kills = 100)
{
    const std::filesystem::path target(path);
    std::string versions[2];
    const auto start = std::chrono::steady_clock::now();
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(save(v));
        versions[v] = ReadFileBytes(path);
    }
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start).count() / 2;
    ASSERT_NE(versions[0], versions[1]);
    const std::string prefix = HsSafeFileTemporaryPrefix(target.filename().string());
    auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                ++count;
        return count;
    };
    std::mt19937 random(20261215);
    // Half the kills fall anywhere in the first three saves after the saving process started;
    // the other half wait until the child is inside a save (its temporary is there), so that
    // kills fall inside saves however long a loaded machine keeps the child from running.
    const long windowUs = 3 * oneSave + 1000;
    std::uniform_int_distribution<long> anywhereUs(0, windowUs);
    std::uniform_int_distribution<long> insideUs(0, oneSave / 2);
    int leftBehind = 0;
    // A loaded machine makes each kill slow (the child waits for a core): after two minutes
    // the kills stop once a score of them were made and one fell inside a save.
    const auto enough = start + std::chrono::minutes(2);
    for (int kill = 0; kill < kills; ++kill) {
        if (kill >= 20 && leftBehind > 0 && std::chrono::steady_clock::now() > enough)
            break;
        SCOPED_TRACE("kill " + std::to_string(kill));
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            // Says it runs, so that the time to the kill counts from here.
            if (write(started[1], "1", 1) != 1)
                _exit(4);
            for (int v = 0;; v ^= 1)
                if (!save(v))
                    _exit(3);
        }
        close(started[1]);
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        if (kill % 2 == 0) {
            usleep(static_cast<useconds_t>(anywhereUs(random)));
        } else {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (temporaries() == 0 && std::chrono::steady_clock::now() < giveUp)
                usleep(200);
            usleep(static_cast<useconds_t>(insideUs(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: a save failed";
        const std::string now = ReadFileBytes(path);
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "read back " << now.size() << " bytes, not one of the two versions";
        leftBehind += temporaries() > 0 ? 1 : 0;
        ASSERT_TRUE(save(kill & 1));
        ASSERT_EQ(temporaries(), 0) << "a temporary of the file is left after a save";
    }
    // Not a requirement, but a kill that never left a temporary says the kills missed the saves.
    EXPECT_GT(leftBehind, 0) << "no kill fell inside a save";
}

}  // namespace tvtest
