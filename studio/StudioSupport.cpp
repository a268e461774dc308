// The studio's small shared helpers.
#include "studio/StudioSupport.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Utf8.h"

namespace studio {

// Provides stateless helpers for the rest of the studio: bounded text copies, name comparison,
// instrument INI reads, path checks, file reads and access to the patch and channel bytes of a
// Synth. Texts and joined paths are cut to kPathLength or refused, so callers can work with fixed
// buffers of 256 bytes.
void CopyText(char* out, size_t size, const char* text)
{
    HsCopyCut(out, size, text != nullptr ? text : "");
}

bool SameName(const char* a, const char* b) { return macstricmp(a, b) == 0; }

bool SameExact(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

CString IniText(const char* file, const char* key, int maxChars, const char* section)
{
    char value[kPathLength] = {};
    // The size includes the terminator: 255 characters need 256 bytes, and a larger request is cut
    // to that.
    const int size = maxChars + 1 < kPathLength ? maxChars + 1 : kPathLength;
    InstrumentIniString(section, key, "", value, size, file);
    return CString(value);
}

int IniInt(const char* file, const char* key, int defaultValue, const char* section)
{
    return InstrumentIniInt(section, key, defaultValue, file);
}

bool StaysBelow(const char* relative)
{
    if (relative == nullptr || relative[0] == 0 || relative[0] == '/' || relative[0] == '\\')
        return false;
    const std::string_view rel = relative;
    for (size_t start = 0; start <= rel.size();) {
        // A colon ends a level just as the slashes do, so "a:.." is refused. "a..b" passes,
        // because only a level that is exactly ".." counts.
        size_t end = rel.find_first_of("/:\\", start);
        if (end == std::string_view::npos)
            end = rel.size();
        if (rel.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool JoinPath(char* out, const char* folder, const char* name)
{
    const std::string joined = std::string(folder != nullptr ? folder : "") + "/" +
                               (name != nullptr ? name : "");
    // With the terminator, 255 characters are the most that fit. A longer path is refused whole,
    // since a cut one could name another file.
    if (joined.size() >= kPathLength) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

bool FileExists(const char* path)
{
    return path != nullptr && path[0] != 0 && !DiskResolvedPath(path).empty();
}

bool ReadWholeFile(const char* path, std::vector<BYTE>* bytes, long limit)
{
    HANDLE file = nullptr;
    if (DiskOpenRead(path, &file) != kDiskOk)
        return false;
    const long length = DiskFileLength(file);
    bool ok = length >= 0;
    if (ok) {
        // A file longer than limit is cut to it and still counts as read.
        bytes->resize(static_cast<size_t>(length < limit ? length : limit));
        ok = ReadTest(file, bytes->data(), static_cast<DWORD>(bytes->size())) == 0;
    }
    DiskClose(file);
    return ok;
}

void StudioBox(const char* text) { MessageBox(nullptr, text, kTitle, MB_OK); }

void SetSysExChannel(Synth* synth, BYTE channel)
{
    synth->m_channel = channel;
    if (MidiFollowsSysEx(synth))
        synth->m_auditionChannel = channel;
}

int LowestPatch(const Synth* s) { return s->m_minDeviceHigh << 8 | s->m_minDeviceLow; }
int HighestPatch(const Synth* s) { return s->m_maxDeviceHigh << 8 | s->m_maxDeviceLow; }
int SynthPatch(const Synth* s) { return s->m_deviceIdHigh << 8 | s->m_deviceId; }

void SetSynthPatch(Synth* s, int patch)
{
    // Patch 0x0123 is stored as 0x23 and 0x01, which SynthPatch joins again.
    s->m_deviceId = static_cast<BYTE>(patch);
    s->m_deviceIdHigh = static_cast<BYTE>(patch >> 8);
}

BYTE HoldChannel(const Synth* s, BYTE channel)
{
    // As a signed byte 0xFF is -1: with limits 0 and 15 it is raised to 0, but with a lowest of
    // 0xFF it is kept.
    const auto lowest = static_cast<signed char>(s->m_setup190);
    const auto highest = static_cast<signed char>(s->m_setup191);
    const auto value = static_cast<signed char>(channel);
    if (value < lowest)
        return static_cast<BYTE>(lowest);
    if (value > highest)
        return static_cast<BYTE>(highest);
    return channel;
}

}  // namespace studio
