// Runs part of a test in a child process of its own, with its standard error in a file: for
// what the MIDI system does once per process (its start, the driver it chooses) and for what
// it writes to standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// Has the calling process sent signal when the process that started it ends, however that
// ends; false when that process has already gone.
inline bool EndWithParent(int signal, pid_t parent)
{
    return prctl(PR_SET_PDEATHSIG, signal) == 0 && getppid() == parent;
}

// A child's stacks, from gdb where the machine has it: where a child that had to be killed was.
inline std::string ChildStacks(pid_t pid)
{
    const std::string command = "timeout -k 5 30 gdb -nx -p " + std::to_string(pid) +
                                " -batch -ex 'thread apply all bt' 2>/dev/null";
    std::string stacks;
    if (FILE* gdb = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, gdb)) > 0;)
            stacks.append(buffer, got);
        pclose(gdb);
    }
    return stacks.find("Thread ") != std::string::npos ? stacks : std::string();
}

// How long a child may run unless its test says otherwise: far more than any child needs, and
// far less than ctest's limit, so a hang fails its own test with where it was.
constexpr int kChildBoundMs = 120000;

// body runs in the child; what it returns is the child's exit code. The child ends with _exit,
// so nothing of the parent's process (its leak check, its JACK clients) runs twice. A child
// still running after timeoutMs is killed, and its standard error says so with its stacks;
// one whose test process dies is killed with it.
inline ChildResult RunInChild(const std::function<int()>& body, int timeoutMs = kChildBoundMs)
{
    const std::string path = MakeTempDir("child") + "/stderr.txt";
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!EndWithParent(SIGKILL, parent))
            _exit(121);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0)
            _exit(120);
        close(file);
        // gdb may look at this process when the parent is about to kill it.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    ChildResult result;
    int status = 0;
    if (pid < 0)
        return result;
    std::string stacks;
    bool killed = false;
    for (int waited = 0;; waited += 50) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0)
            return result;
        if (waited >= timeoutMs) {
            stacks = ChildStacks(pid);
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
        result.errorOutput += "(killed after " + std::to_string(timeoutMs) + " ms)\n" + stacks;
    return result;
}

// A JACK server with the dummy driver under a name of the test's own, stopped when it goes out
// of scope. A server that ends without its SIGTERM keeps its slot in JACK's registry of
// servers, which holds a few: it is also stopped when the process that started it ends.
class JackServerProcess {
public:
    JackServerProcess() = default;
    explicit JackServerProcess(const std::string& name) { Start(name); }
    ~JackServerProcess() { Stop(); }
    JackServerProcess(const JackServerProcess&) = delete;
    JackServerProcess& operator=(const JackServerProcess&) = delete;

    // Whether the process started (not whether the server answers yet).
    bool Start(const std::string& name)
    {
        Stop();
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            if (!EndWithParent(SIGTERM, parent))
                _exit(126);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp("jackd", "jackd", "--no-realtime", "--sync", "-n", name.c_str(), "-d", "dummy", "-r",
                   "48000", "-p", "256", static_cast<char*>(nullptr));
            _exit(127);
        }
        return m_pid > 0;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// The instrument emulator as a program of its own (tv_emulator), as a device's ports are
// another process's: its JACK clients die with their server without touching this process's
// libjack. Killed when it goes out of scope.
class EmulatorProcess {
public:
    EmulatorProcess() = default;
    ~EmulatorProcess()
    {
        Stop();
        if (m_out >= 0)
            close(m_out);
    }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // Whether the emulator named name said its ports are there within ms.
    bool Start(const char* program, const std::string& name, int ms = 10000)
    {
        int ends[2];
        if (m_pid > 0 || pipe2(ends, O_CLOEXEC) != 0)
            return false;
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // What libjack says of its server's stop is the emulator's, not the program's.
            const int quiet = open("/dev/null", O_WRONLY);
            if (!EndWithParent(SIGKILL, parent) || dup2(ends[1], STDOUT_FILENO) < 0 || quiet < 0 ||
                dup2(quiet, STDERR_FILENO) < 0)
                _exit(126);
            execl(program, program, "--name", name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        m_out = ends[0];
        if (m_pid < 0)
            return false;
        // "ready <in port> <out port>"
        std::string line;
        for (int waited = 0; waited < ms && line.find('\n') == std::string::npos; waited += 20) {
            char buffer[256];
            const ssize_t got = read(m_out, buffer, sizeof buffer);
            if (got > 0)
                line.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EAGAIN)
                break;
            else
                usleep(20 * 1000);
        }
        std::istringstream words(line);
        std::string ready;
        words >> ready >> m_inputPort >> m_outputPort;
        return ready == "ready" && !m_outputPort.empty();
    }

    // The instrument switched off: it closes its ports, and is killed when it takes more than
    // 5 s. (A JACK server that stops soon after a client of it was killed may never free its
    // slot in JACK's registry of servers.)
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int waited = 0; waitpid(m_pid, &status, WNOHANG) == 0; waited += 20) {
            if (waited >= 5000) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            usleep(20 * 1000);
        }
        m_pid = -1;
    }

    const std::string& InputPortName() const { return m_inputPort; }
    const std::string& OutputPortName() const { return m_outputPort; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_inputPort;
    std::string m_outputPort;
};

}  // namespace tvtest
