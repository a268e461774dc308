// The registry calls over the INI engine: keys are sections of one INI file, values are entries.
#include <cstring>
#include <string>

#include "hostshim/CString.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"

namespace {

// Turns key handles into text paths and hands each path to the profile functions as a section
// name. A handle is either a small root number or a pointer to a heap string holding the path, so
// each call that uses a handle tells the two apart first. Open and create hand out such strings,
// and the caller owns them until RegCloseKey. A value takes two entries, its text and a companion
// holding its type number, which the set call writes and the query call reads back to choose a
// format. Value, enumeration and info calls on a bare root return 1.
bool IsRootKey(HKEY key) { return reinterpret_cast<uintptr_t>(key) < HS_HKEY_ROOT_LIMIT; }

// The key's path: none for a root, else the text the handle holds.
std::string KeyPath(HKEY key)
{
    return IsRootKey(key) ? std::string() : std::string(*static_cast<const CString*>(key));
}

// Joins the two texts with no separator: under a root the path is subKey itself, while parent "A"
// with "B" gives "AB". The new string is released by RegCloseKey.
HKEY NewKey(HKEY parent, const char* subKey)
{
    return new CString((KeyPath(parent) + subKey).c_str());
}

std::string StoreFile()
{
    char folder[4096];
    if (GetUserPreferencesPath(folder, sizeof folder) == 0)
        return {};  // no store: lookups give their defaults and nothing is written
    return std::string(folder) + "/" + HS_REGISTRY_FILE_NAME;
}

// The key's path, followed by a backslash and the class text when one is given.
std::string SubKeyParent(HKEY key, const char* keyClass)
{
    std::string path = KeyPath(key);
    if (keyClass != nullptr && keyClass[0] != 0)
        path.append("\\").append(keyClass);
    return path;
}

}  // namespace

LONG RegOpenKeyEx(HKEY parent, const char* subKey, DWORD options, DWORD access, HKEY* result)
{
    if (subKey == nullptr || result == nullptr)
        return -1;
    // Only the subkey text is looked for, also under an opened parent: the program opens all
    // its keys from a root, so the subkey alone names the key.
    if (!GetProfileVerifyKey(subKey, StoreFile().c_str()))
        return -1;
    *result = NewKey(parent, subKey);
    return 0;
}

// Builds a handle without touching the file. A null result still reports success, and a null
// subKey yields a second handle with the parent's path.
LONG RegCreateKey(HKEY parent, const char* subKey, HKEY* result)
{
    if (result != nullptr)
        *result = NewKey(parent, subKey != nullptr ? subKey : "");
    return 0;
}

LONG RegCreateKeyEx(HKEY parent, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                    DWORD access, void* security, HKEY* result, DWORD* disposition)
{
    return RegCreateKey(parent, subKey, result);
}

LONG RegCloseKey(HKEY key)
{
    // Root numbers were never allocated, so only string handles may reach delete.
    if (!IsRootKey(key))
        delete static_cast<CString*>(key);
    return 0;
}

// A missing value is no error: the call returns 0 with empty text or the number 0. With no type
// entry the value is read as REG_SZ.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size)
{
    // Done before the root test, so a caller that ignores the return value still finds an empty
    // string. A stated size of 0 leaves no byte to write.
    if (data != nullptr && (size == nullptr || *size > 0))
        data[0] = 0;
    if (IsRootKey(key))
        return 1;
    const std::string section = KeyPath(key);
    const std::string file = StoreFile();
    const std::string value = name != nullptr ? name : "Default";
    const std::string typeEntry = value + "Type";
    // The type and the value are read under two separate takings of the profile lock.
    const int valueType =
        GetPrivateProfileInt(section.c_str(), typeEntry.c_str(), REG_SZ, file.c_str());
    if (type != nullptr)
        *type = static_cast<DWORD>(valueType);
    if (valueType == REG_SZ) {
        char scratch[256];
        char* out = data != nullptr ? reinterpret_cast<char*>(data) : scratch;
        // Without data the text goes to scratch, just to learn its length. With data but no size,
        // room is 256, so the caller's buffer must hold that much.
        const DWORD room = data != nullptr && size != nullptr ? *size : sizeof scratch;
        const DWORD length =
            GetPrivateProfileString(section.c_str(), value.c_str(), "", out, room, file.c_str());
        // Counts the terminator, so "abc" reports 4.
        if (size != nullptr)
            *size = length + 1;
    } else if (valueType == REG_DWORD) {
        const int32_t number = GetPrivateProfileInt(section.c_str(), value.c_str(), 0, file.c_str());
        // A buffer under four bytes is left without the number, yet size still comes back as 4.
        if (data != nullptr && (size == nullptr || *size >= sizeof number))
            std::memcpy(data, &number, sizeof number);
        if (size != nullptr)
            *size = sizeof number;
    }
    return 0;
}

// Numbers are stored as signed decimal text, so 0xFFFFFFFF becomes "-1" and the query's signed
// read restores the same bits. For REG_DWORD four bytes are read from data whatever size says.
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size)
{
    if (IsRootKey(key))
        return 1;
    std::string text;
    if (type == REG_SZ) {
        if (data != nullptr) {
            // size counts the terminator.
            const size_t most = size > 0 ? size - 1 : 255;
            const char* chars = reinterpret_cast<const char*>(data);
            text.assign(chars, strnlen(chars, most));
        }
    } else if (type == REG_DWORD) {
        int32_t number = 0;
        if (data != nullptr)
            std::memcpy(&number, data, sizeof number);
        text = std::to_string(number);
    } else {
        MessageBox(nullptr, "RegSetValueEx - undefined storage type", "Error", 1);
    }
    const std::string section = KeyPath(key);
    const std::string file = StoreFile();
    const std::string value = name != nullptr ? name : "Default";
    WritePrivateProfileString(section.c_str(), value.c_str(), text.c_str(), file.c_str());
    // For a value named "Volume" this writes "VolumeType", the name RegQueryValueEx builds, so
    // both suffixes must stay alike.
    WritePrivateProfileString(section.c_str(), (value + "Type").c_str(),
                              std::to_string(type).c_str(), file.c_str());
    return 0;
}

// Here keyClass is an input that narrows the path. The return is 0 for any index, so a loop takes
// its bound from RegQueryInfoKey, which counts under the same path.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                  char* keyClass, DWORD* classLength, void* lastWriteTime)
{
    if (IsRootKey(key))
        return 1;
    GetProfileEnumKey(SubKeyParent(key, keyClass).c_str(), static_cast<int>(index), name,
                      nameLength, StoreFile().c_str());
    return 0;
}

LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                     DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                     void* lastWriteTime)
{
    if (IsRootKey(key))
        return 1;
    if (subKeys != nullptr)
        *subKeys = static_cast<DWORD>(
            GetProfileSubClassCount(SubKeyParent(key, keyClass).c_str(), StoreFile().c_str()));
    if (maxSubKeyLength != nullptr)
        *maxSubKeyLength = 256;
    return 0;
}
