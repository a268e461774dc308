// A real FTP server for the tests: helpers/ftp_server.py (pyftpdlib) on a free port of
// 127.0.0.1, started by the test and stopped with it.
#pragma once

#include <string>
#include <sys/types.h>

namespace tvtest {

class FtpServer {
public:
    FtpServer() = default;
    ~FtpServer() { Stop(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    struct Setup {
        std::string userFolder;       // what the account sees, writable
        std::string anonymousFolder;  // what anonymous users read
        std::string user;
        std::string password;
        std::string commandsFile;     // when set, every command's name is appended to it
        bool tls = false;             // TLS offered, with a certificate signed by nobody
    };
    // False (with the reason in *error) when the server did not report its port in time.
    bool Start(const Setup& setup, std::string* error);
    void Stop();
    // "127.0.0.1:<port>", the server as the FTP classes take it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace tvtest
