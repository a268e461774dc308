// SHA-256 over OpenSSL's digest interface.
#include "hostshim/Digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Each byte becomes two lowercase digits, high half first, so 0x0f gives "0f" and a 32-byte
// SHA-256 digest gives 64 characters.
std::string Hex(const unsigned char* digest, unsigned length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// Ends the computation: the context takes no more data afterwards. An empty string means failure,
// since a real digest always yields text.
std::string Finish(EVP_MD_CTX* context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return std::string();
    return Hex(digest, length);
}

}  // namespace

std::string HsSha256Hex(const void* data, size_t length)
{
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data, length) != 1)
        return std::string();
    return Finish(context.get());
}

std::string HsSha256FileHex(const char* posixPath)
{
    if (posixPath == nullptr)
        return std::string();
    const int fd = open(posixPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // A context that could not be created leaves ok false, which skips the loop but still reaches
    // the close below.
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    unsigned char chunk[65536];
    while (ok) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before it delivered any bytes, so the same read is simply
        // tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        // End of file leaves ok true, so an empty file gets the digest of zero bytes; a read error
        // has just cleared it.
        if (got <= 0)
            break;
        ok = EVP_DigestUpdate(context.get(), chunk, static_cast<size_t>(got)) == 1;
    }
    close(fd);
    return ok ? Finish(context.get()) : std::string();
}
