// The registry calls, emulated over one INI file, "Orvane Preferences.ini" in the user's
// preferences folder, through the INI engine (its cache, lock and flushing).
//
// A key is the section named by its full path, parts joined by backslashes; a value named N is
// the entry N with its text and the entry "NType" with its type in decimal (a value without a
// name is named "Default"). Every root designates the same store.
#pragma once

#include "hostshim/Types.h"

// Root keys: small integers, never freed. The program opens its keys from HKEY_CURRENT_USER.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(1)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(2)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(3)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(4)))
// Handles below this value are roots; others are keys opened or created by the calls below.
constexpr uintptr_t HS_HKEY_ROOT_LIMIT = 128;

// The store's value types (its own numbers).
constexpr DWORD REG_DWORD = 1;  // a 32-bit integer, stored as decimal text
constexpr DWORD REG_SZ = 2;     // a string; also the type of a value whose type entry is missing

constexpr LONG ERROR_SUCCESS = 0;

// The file's name in the user's preferences folder.
constexpr const char* HS_REGISTRY_FILE_NAME = "Orvane Preferences.ini";

// 0 when a line of the store begins with "[subKey]" or "[subKey\" (letter case counts); then
// *result gets a new handle for the parent's path followed by subKey. -1 otherwise, and *result
// is left as it was.
HS_API LONG RegOpenKeyEx(HKEY parent, const char* subKey, DWORD options, DWORD access,
                         HKEY* result);
// *result gets a new handle for the parent's path followed by subKey; the store is not touched
// (a key's section appears with its first value). 0.
HS_API LONG RegCreateKey(HKEY parent, const char* subKey, HKEY* result);
// As RegCreateKey; the other arguments are not used and disposition is not written.
HS_API LONG RegCreateKeyEx(HKEY parent, const char* subKey, DWORD reserved, char* keyClass,
                           DWORD options, DWORD access, void* security, HKEY* result,
                           DWORD* disposition);
// Frees an opened or created handle; roots are ignored. 0.
HS_API LONG RegCloseKey(HKEY key);
// Reads the value's type into *type, then a string into data (cut to *size - 1 characters, *size
// becoming its length + 1) or an integer (*size becoming 4). A missing value reads as an empty
// string of size 1. 1 for a root, else 0.
HS_API LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                            DWORD* size);
// Stores a string (at most size - 1 characters, 255 when size is 0) or an integer with its type,
// in the cached store. 1 for a root, else 0.
HS_API LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type,
                          const BYTE* data, DWORD size);
// The name of the index-th immediate subkey (in file order) of the key, or of the key's path
// followed by a backslash and keyClass when keyClass is given; its length into *nameLength.
// 1 for a root, else 0, also past the last subkey (then nothing is written).
HS_API LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                         char* keyClass, DWORD* classLength, void* lastWriteTime);
// The number of immediate subkeys (of the path extended by keyClass as above) into *subKeys and
// 256 into *maxSubKeyLength; the other outputs are not written. 1 for a root, else 0.
HS_API LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classLength, DWORD* reserved,
                            DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                            DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                            DWORD* securityDescriptor, void* lastWriteTime);
