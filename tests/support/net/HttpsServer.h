// A real HTTPS server for the download tests: https_server.py on a free port of 127.0.0.1,
// started by the test and stopped with it. Its certificates are made per run in the private
// HOME; the tests trust only its "ca.pem" (HsHttpsSetTestAuthority).
#pragma once

#include <string>
#include <sys/types.h>

namespace tvtest {

class HttpsServer {
public:
    HttpsServer() = default;
    ~HttpsServer() { Stop(); }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    enum class Kind { Trusted, Untrusted, Plain };
    // Serves folder. False (with the reason in *error) when the server did not report its port
    // in time.
    bool Start(const std::string& folder, std::string* error, Kind kind = Kind::Trusted);
    void Stop();
    // "https://127.0.0.1:<port>" ("http://" for a plain server), without a closing slash.
    std::string Base() const;
    // The authority the tests trust.
    static std::string AuthorityFile();

private:
    pid_t m_pid = -1;
    int m_port = 0;
    Kind m_kind = Kind::Trusted;
};

}  // namespace tvtest
