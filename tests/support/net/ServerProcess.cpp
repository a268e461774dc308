// Starts and stops the tests' server processes.
#include "net/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "TempHome.h"

extern char** environ;

namespace tvtest {

bool StartServerProcess(const std::vector<std::string>& args, const std::string& log, pid_t* pid,
                        int* port, std::string* error)
{
    *port = 0;
    int out[2];
    if (pipe(out) != 0) {
        *error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: its standard output must become the pipe
    // before the pipe's own descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // posix_spawn wants writable char pointers, so argv points into these copies, which must
    // outlive the call.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end too, a child that died early would not end the pipe,
    // and the poll below would wait its full 120 s.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        *pid = -1;
        *error = "cannot start " + args[0];
        return false;
    }
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    // Making the certificates of a run takes a moment, and on a loaded machine Python's start
    // alone took over 30 s.
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 120000) > 0) {
        char chunk[64];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        // A read may bring part of the line, such as "80" and then "81\n", so the pieces are
        // joined until the newline.
        line.append(chunk, static_cast<size_t>(got));
    }
    close(out[0]);
    *port = std::atoi(line.c_str());
    // atoi gives 0 for an empty or non-numeric line, so a timeout and an early exit both end here.
    if (*port <= 0) {
        *error = "the server did not start; its log: " + ReadFileBytes(log);
        StopServerProcess(pid);
        *port = 0;
        return false;
    }
    return true;
}

void StopServerProcess(pid_t* pid)
{
    // A pid of -1 must not reach kill, where it means every process the caller may signal.
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        int status = 0;
        // Blocks until the child has ended, and collects it so that no zombie remains.
        waitpid(*pid, &status, 0);
    }
    *pid = -1;
}

}  // namespace tvtest
