// Fuzzes the netrc reader and writer: the bytes are a netrc file. Setting a password must
// either be refused or give a file that reads back that password and reads as before for every
// other account.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/private/Ftp.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "netrc fuzzer: %s\n", what);
        abort();
    }
}

// What an account reads: found or not, and the password.
std::string Lookup(std::string_view text, const char* host, const char* login)
{
    std::string password;
    return HsNetrcFindPassword(text, host, login, &password) ? "found:" + password : "none";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const char* const kOthers[][2] = {
        {"o", "z"}, {"ftp.example.com", "other"}, {"h", "u"}, {"ftp.example.com", "me "}};
    std::string before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = Lookup(text, kOthers[i][0], kOthers[i][1]);

    std::string after;
    if (!HsNetrcSetPassword(text, "ftp.example.com", "me", "pa ss\"\\#", &after))
        return 0;
    Check(Lookup(after, "ftp.example.com", "me") == "found:pa ss\"\\#",
          "the password set does not read back");
    for (int i = 0; i < 4; ++i)
        Check(Lookup(after, kOthers[i][0], kOthers[i][1]) == before[i],
              "another account reads differently");
    // Setting it again changes nothing more.
    std::string again;
    Check(HsNetrcSetPassword(after, "ftp.example.com", "me", "pa ss\"\\#", &again) && again == after,
          "setting the same password twice changed the file");
    return 0;
}
