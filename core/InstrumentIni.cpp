// The per-user overlay of instrument INI files.
#include "core/InstrumentIni.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/SmallServices.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"
#include "hostshim/Utf8.h"

namespace {

// Redirects the settings of an instrument module to a writable per-user file. Both readers build
// the overlay path, probe it with OverlayValue and fall back to the module's file, while the
// writer touches only the overlay. The path is rebuilt on each call, so nothing is kept between
// calls. This text is the default handed to the probe, which tells an absent key from an empty
// value.
constexpr char kMissing[] = "\x01missing";

// The conversion works in place, so it is given a copy and the caller's path stays unchanged.
std::string Native(const char* path)
{
    std::string text = path;
    Win2PosixPath(text.data(), false);
    return text;
}

// The search starts at 1 to skip the root slash, and the part after the last slash is never made:
// "/a/b/x.ini" makes "/a" and "/a/b". The result of mkdir is ignored because the folders usually
// exist already.
void MakeFolders(const std::string& file)
{
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
        ::mkdir(file.substr(0, at).c_str(), 0755);
}

int CopyOut(const std::string& text, char* out, int size)
{
    // Stops a negative size from turning into a huge size_t below.
    if (!out || size <= 0)
        return 0;
    return static_cast<int>(HsCopyCut(out, static_cast<size_t>(size), text));
}

// Whether the overlay holds the key, with its value.
bool OverlayValue(const std::string& overlay, const char* section, const char* key,
                  std::string& value)
{
    if (overlay.empty() || !key)
        return false;
    char text[1024];
    GetPrivateProfileString(section, key, kMissing, text, sizeof text, overlay.c_str());
    if (std::strcmp(text, kMissing) == 0)
        return false;
    value = text;
    return true;
}

}  // namespace

std::string InstrumentIniOverlay(const char* moduleIni)
{
    if (!moduleIni || !*moduleIni)
        return {};
    const std::string path = Native(moduleIni);
    char support[1024];
    GetApplicationSupportPath(support, sizeof support);
    const size_t at = path.rfind("/Instruments/");
    // 13 is the length of "/Instruments/", so "/opt/Instruments/Foo/a.ini" leaves "Foo/a.ini".
    // Since rfind is used, the last such folder in the path counts.
    std::string tail = at == std::string::npos ? path : path.substr(at + 13);
    while (!tail.empty() && tail[0] == '/')
        tail.erase(0, 1);
    // No part of the tail may climb out of the overlay folder.
    for (size_t dots = tail.find(".."); dots != std::string::npos; dots = tail.find("..", dots))
        tail.replace(dots, 2, "__");
    return std::string(support) + "/Instrument Settings/" + tail;
}

int InstrumentIniInt(const char* section, const char* key, int defaultValue, const char* moduleIni)
{
    const std::string overlay = InstrumentIniOverlay(moduleIni);
    std::string value;
    // The text only proves that the key is there; the number is parsed by a second read of the
    // overlay.
    if (OverlayValue(overlay, section, key, value))
        return GetPrivateProfileInt(section, key, defaultValue, overlay.c_str());
    return moduleIni && *moduleIni ? GetPrivateProfileInt(section, key, defaultValue, moduleIni)
                                   : defaultValue;
}

int InstrumentIniString(const char* section, const char* key, const char* defaultText, char* out,
                        int size, const char* moduleIni)
{
    const std::string overlay = InstrumentIniOverlay(moduleIni);
    std::string value;
    if (OverlayValue(overlay, section, key, value))
        return CopyOut(value, out, size);
    if (!moduleIni || !*moduleIni)
        return CopyOut(defaultText ? defaultText : "", out, size);
    return static_cast<int>(
        GetPrivateProfileString(section, key, defaultText, out, static_cast<DWORD>(size), moduleIni));
}

bool InstrumentIniWrite(const char* section, const char* key, const char* value,
                        const char* moduleIni)
{
    const std::string overlay = InstrumentIniOverlay(moduleIni);
    if (overlay.empty())
        return false;
    // The folders must exist before the file can be created in them.
    MakeFolders(overlay);
    WritePrivateProfileString(section, key, value, overlay.c_str());
    return true;
}

int InstrumentIniLineCount(const char* moduleIni)
{
    if (!moduleIni || !*moduleIni)
        return 0;
    const std::string overlay = InstrumentIniOverlay(moduleIni);
    // A line present in both files counts twice, so this is an upper bound, not an exact count.
    return IniLineCount(moduleIni) + IniLineCount(overlay.c_str());
}
