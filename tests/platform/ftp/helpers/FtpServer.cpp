// Starts and stops the tests' FTP server process.
#include "FtpServer.h"

#include <vector>

#include "TempHome.h"
#include "net/ServerProcess.h"

namespace tvtest {

bool FtpServer::Start(const Setup& setup, std::string* error)
{
    // A repeated Start ends the earlier process before m_pid is overwritten.
    Stop();
    std::vector<std::string> args = {TV_PYTHON3, TV_FTP_SERVER_SCRIPT};
    if (setup.tls)
        args.push_back("--tls");
    if (!setup.commandsFile.empty()) {
        args.push_back("--commands");
        args.push_back(setup.commandsFile);
    }
    // These four go by position, after the options; an empty one is passed too, so the later ones
    // keep their places.
    for (const std::string* arg :
         {&setup.userFolder, &setup.anonymousFolder, &setup.user, &setup.password})
        args.push_back(*arg);
    if (!StartServerProcess(args, TempHome() + "/ftp-server.log", &m_pid, &m_port, error)) {
        *error = "the FTP server did not start: " + *error;
        return false;
    }
    return true;
}

void FtpServer::Stop()
{
    StopServerProcess(&m_pid);
    // Address() ends in ":0" until the next successful Start.
    m_port = 0;
}

}  // namespace tvtest
