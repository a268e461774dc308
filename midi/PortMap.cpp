// The port maps and the path of the port profile.
#include "midi/PortMap.h"

#include <algorithm>
#include <cstring>

// Holds the device choice for each direction as an OpenAll flag or a list of names, next to the
// INI path of each profile. Adding, removing and looking up names all compare the exact text.
PortMap PortInMap;
PortMap PortOutMap;

namespace {

std::string g_inIniPath;
std::string g_outIniPath;

void SetOnce(std::string& stored, const char* path)
{
    // An empty path does not count as set, so a later call can still store a real one.
    if (stored.empty() && path != nullptr)
        stored = path;
}

}  // namespace

int PortMap::GetPort(const char* name) const
{
    // Comes before the null test, so with OpenAll even a null name yields 1.
    if (m_openAll)
        return 1;
    if (name == nullptr)
        return 0;
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end() ? 1 : 0;
}

bool PortMap::Opens(const char* name, bool device) const
{
    return m_openAll ? device : GetPort(name) != 0;
}

void PortMap::AddPortName(const char* name)
{
    if (name != nullptr && std::find(m_names.begin(), m_names.end(), name) == m_names.end())
        m_names.emplace_back(name);
}

void PortMap::ClearPort(const char* name)
{
    if (name == nullptr)
        return;
    auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found != m_names.end())
        m_names.erase(found);
}

bool PortMap::GetPortNameForOpenPort(int index, char* buffer) const
{
    if (buffer == nullptr || index < 0 || size_t(index) >= m_names.size())
        return false;
    constexpr size_t kNameSize = 256;
    std::strncpy(buffer, m_names[size_t(index)].c_str(), kNameSize - 1);
    // strncpy writes no terminator when the name has 255 or more characters.
    buffer[kNameSize - 1] = 0;
    return true;
}

void SetInAMidiIniPath(const char* path) { SetOnce(g_inIniPath, path); }
void SetOtAMidiIniPath(const char* path) { SetOnce(g_outIniPath, path); }
const char* GetInAMidiIniPath() { return g_inIniPath.c_str(); }
const char* GetOtAMidiIniPath() { return g_outIniPath.c_str(); }
