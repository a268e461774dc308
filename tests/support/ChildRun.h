// Runs part of a test in a child process of its own, with its standard error in a file: for
// what the MIDI system does once per process (its start, the driver it chooses) and for what
// it writes to standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempHome.h"

namespace tvtest {

struct ChildResult {
    int exitCode = -1;         // the body's answer; -1 when the child did not end by itself
    std::string errorOutput;   // what it wrote to standard error
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(errorOutput);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
};

// body runs in the child; what it returns is the child's exit code. The child ends with _exit,
// so nothing of the parent's process (its leak check, its JACK clients) runs twice. A child
// still running after timeoutMs (0: no limit) is killed, and its standard error says so.
inline ChildResult RunInChild(const std::function<int()>& body, int timeoutMs = 0)
{
    const std::string path = MakeTempDir("child") + "/stderr.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0)
            _exit(120);
        close(file);
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    ChildResult result;
    int status = 0;
    if (pid < 0)
        return result;
    bool killed = false;
    for (int waited = 0;; waited += 50) {
        const pid_t ended = waitpid(pid, &status, timeoutMs > 0 ? WNOHANG : 0);
        if (ended == pid)
            break;
        if (ended < 0)
            return result;
        if (waited >= timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        usleep(50 * 1000);
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    std::ifstream in(path);
    result.errorOutput.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (killed)
        result.errorOutput += "(killed after " + std::to_string(timeoutMs) + " ms)\n";
    return result;
}

// Starts a JACK server with the dummy driver under the given name; its process id, or -1.
inline pid_t StartJackServer(const std::string& name)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execlp("jackd", "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000",
               "-p", "256", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

inline void StopJackServer(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace tvtest
