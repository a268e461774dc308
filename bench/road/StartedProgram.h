// A program started in a process of its own with a private HOME, its standard error read line by
// line: the road's benchmarks that start the real program share it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace roadbench {

using Clock = std::chrono::steady_clock;

constexpr int kEndWaitMs = 20000;

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A program in a process of its own, its standard error read line by line.
class Started {
public:
    Started(const std::string& program, const std::string& home,
            const std::vector<std::string>& settings)
    {
        std::vector<std::string> variables = {
            "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache"};
        variables.insert(variables.end(), settings.begin(), settings.end());
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('=') + 1);
            bool replaced = false;
            for (const std::string& given : variables)
                replaced = replaced || given.rfind(name, 0) == 0;
            if (!replaced)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : variables)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, pipeEnds[1], STDERR_FILENO);
        // A tool to start it under (strace, perf) when measuring where the time goes.
        std::string path = program;
        std::vector<char*> argv;
        std::vector<std::string> wrapper;
        if (const char* words = std::getenv("TV_START_WRAPPER")) {
            std::istringstream split(words);
            for (std::string word; split >> word;)
                wrapper.push_back(word);
        }
        for (std::string& word : wrapper)
            argv.push_back(word.data());
        argv.push_back(path.data());
        argv.push_back(nullptr);
        m_start = Clock::now();
        if (posix_spawnp(&m_pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        close(pipeEnds[1]);
        m_errors = pipeEnds[0];
    }

    ~Started()
    {
        End();
        if (m_errors >= 0)
            close(m_errors);
    }

    pid_t Pid() const { return m_pid; }
    // The last line read from its standard error: where a start that never got ready stood.
    const std::string& LastLine() const { return m_lastLine; }
    Clock::time_point StartTime() const { return m_start; }

    // Reads standard error until a line that starts with the text; the milliseconds from the
    // start to that line, or a negative number when the program ended or time ran out first.
    // meanwhile runs about every 100 ms while nothing comes.
    double WaitForLine(const std::string& text, int timeoutMs,
                       const std::function<void()>& meanwhile = nullptr)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (size_t at; (at = m_pending.find('\n')) != std::string::npos;) {
                const std::string line = m_pending.substr(0, at);
                m_pending.erase(0, at + 1);
                m_lastLine = line;
                if (std::getenv("TV_START_TIMELINE") != nullptr)
                    std::fprintf(stderr, "%8.1f %s\n", MsSince(m_start), line.c_str());
                if (line.rfind(text, 0) == 0)
                    return MsSince(m_start);
            }
            if (m_pid < 0 || m_errors < 0 || Clock::now() >= end)
                return -1;
            pollfd wait{m_errors, POLLIN, 0};
            if (poll(&wait, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = read(m_errors, buffer, sizeof buffer);
                if (got <= 0)
                    return -1;
                m_pending.append(buffer, size_t(got));
            } else if (meanwhile) {
                meanwhile();
            }
        }
    }

    // Asks the program to end as a logout does, then makes sure it has.
    void End()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kEndWaitMs);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() >= end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            // Its standard error is drained, so that a program writing on its way out goes on.
            char buffer[4096];
            pollfd wait{m_errors, POLLIN, 0};
            if (poll(&wait, 1, 50) > 0 && read(m_errors, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_errors = -1;
    std::string m_pending;
    std::string m_lastLine;
    Clock::time_point m_start;
};

}  // namespace roadbench
