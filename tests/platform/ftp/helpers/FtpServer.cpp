// Starts and stops the tests' FTP server process.
#include "FtpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "TempHome.h"

extern char** environ;

namespace tvtest {

bool FtpServer::Start(const Setup& setup, std::string* error)
{
    Stop();
    int out[2];
    if (pipe(out) != 0) {
        *error = "no pipe";
        return false;
    }
    // The server's own messages go to a file in the private HOME, for a failing test to show.
    const std::string log = TempHome() + "/ftp-server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args = {TV_PYTHON3, TV_FTP_SERVER_SCRIPT};
    if (setup.tls)
        args.push_back("--tls");
    if (!setup.commandsFile.empty()) {
        args.push_back("--commands");
        args.push_back(setup.commandsFile);
    }
    for (const std::string* arg :
         {&setup.userFolder, &setup.anonymousFolder, &setup.user, &setup.password})
        args.push_back(*arg);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, TV_PYTHON3, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        m_pid = -1;
        *error = std::string("cannot start ") + TV_PYTHON3;
        return false;
    }
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 15000) > 0) {
        char chunk[64];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        line.append(chunk, static_cast<size_t>(got));
    }
    close(out[0]);
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) {
        *error = "the FTP server did not start; its log: " + ReadFileBytes(log);
        Stop();
        return false;
    }
    return true;
}

void FtpServer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    m_port = 0;
}

}  // namespace tvtest
