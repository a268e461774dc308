// Starts and stops the tests' HTTPS server process.
#include "net/HttpsServer.h"

#include "TempHome.h"
#include "net/ServerProcess.h"

namespace tvtest {

namespace {

// Start hands this folder to the script and AuthorityFile reads from it, so both must take the
// path from here.
std::string CertificateFolder() { return TempHome() + "/https-certificates"; }

}  // namespace

std::string HttpsServer::AuthorityFile() { return CertificateFolder() + "/ca.pem"; }

bool HttpsServer::Start(const std::string& folder, std::string* error, Kind kind)
{
    // StartServerProcess overwrites m_pid, so a server still running from an earlier Start has to
    // be ended first or its process id would be lost.
    Stop();
    m_kind = kind;
    std::vector<std::string> args = {TV_PYTHON3, TV_HTTPS_SERVER_SCRIPT};
    if (kind == Kind::Plain)
        args.push_back("--plain");
    if (kind == Kind::Untrusted)
        args.push_back("--untrusted");
    args.push_back(folder);
    args.push_back(CertificateFolder());
    return StartServerProcess(args, TempHome() + "/https-server.log", &m_pid, &m_port, error);
}

void HttpsServer::Stop()
{
    StopServerProcess(&m_pid);
    // Until the next successful Start, Base gives an address with port 0.
    m_port = 0;
}

std::string HttpsServer::Base() const
{
    return std::string(m_kind == Kind::Plain ? "http" : "https") + "://127.0.0.1:" +
           std::to_string(m_port);
}

}  // namespace tvtest
