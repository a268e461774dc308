// The message a second start sends the running program: a greeting, then absolute UTF-8 paths,
// each ended by a zero byte. Read as outside input: anything else is refused whole.
#include <cstring>
#include <string_view>

#include "hostshim/HandOver.h"
#include "hostshim/Utf8.h"

namespace {

constexpr std::string_view kGreeting("TVOPEN1\n", 8);

bool AcceptablePath(std::string_view path)
{
    return !path.empty() && path.size() <= kHsHandOverMaxPath && path[0] == '/' && HsIsUtf8(path);
}

}  // namespace

std::string HsHandOverMessage(const std::vector<std::string>& paths)
{
    std::string message(kGreeting);
    for (const std::string& path : paths) {
        message += path;
        message += '\0';
    }
    return message;
}

bool HsParseHandOver(const uint8_t* data, size_t size, std::vector<std::string>* paths)
{
    if (data == nullptr || paths == nullptr || size < kGreeting.size() || size > kHsHandOverMaxBytes)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, kGreeting.size()) != kGreeting)
        return false;
    std::vector<std::string> found;
    for (size_t at = kGreeting.size(); at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        // Every path ends with its zero: a message cut short is no message.
        if (end == std::string_view::npos || found.size() == kHsHandOverMaxPaths)
            return false;
        const std::string_view path = bytes.substr(at, end - at);
        if (!AcceptablePath(path))
            return false;
        found.emplace_back(path);
        at = end + 1;
    }
    *paths = std::move(found);
    return true;
}
