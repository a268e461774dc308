// Where the program keeps things: program, resource, preferences, application-support,
// instrument and data folders, their registry keys, and the INI files read at start-up.
#pragma once

#include <string>

// The maker and product names of the registry keys and the folder levels.
constexpr const char* kCompanyDefault = "Orvane";
constexpr const char* kProductName = "Omnitone";
constexpr const char* kProductKey = "SOFTWARE\\Orvane\\Omnitone";
constexpr const char* kVersionKey = "12.0";
constexpr const char* kVersionFolder = "v12";
constexpr const char* kPreferencesIniName = "Preferences.ini";

// Once per process, on the first services object (and by ConfigBasics): empties the path strings
// and sets the environment and the program type to -1.
void InitStaticVariablesOnce();
// Start-up, after the application's first services object exists: environment 0, the program
// and resource folders, the registry keys, the user's folders, the instrument and data folders.
void ConfigBasics();
// PreferencesIni, the company, application and instrument names, and the three "v12" folders.
void ConfigCommonPaths();
// In a plug-in environment, the settings base name becomes the environment's name.
// The folders the instrument and data paths start as: the user's instruments folder, and the
// company's and application's folder in the documents folder (empty without one).
std::string DefaultInstrumentFolder();
std::string DefaultDataFolder();
void SetConfigStr();
void AssertPaths();  // no effect

// Process-wide paths for code that holds no services object. buffer/size: at most size - 1
// characters copied; the length copied is returned.
int mainGetProgramPath(char* buffer, int size);
int mainGetResourcePath(char* buffer, int size);
// Replaces the cached resource folder (null forgets it), for a host whose resources lie
// elsewhere than beside the executable.
void mainSetResourcePath(const char* path);
// The user's preferences folder with the company, application and "v12" levels, made on first
// use.
int mainGetPreferencesPath(char* buffer, int size);
// The keys "Company" and "Name" of section "Application" of the resource folder's Preferences.ini.
int mainGetCompanyName(char* buffer, int size);
int mainGetApplicationName(char* buffer, int size);
// The user's (made) or the machine-wide (never made) application-support folder with the
// company and application levels, without "v12".
int mainGetApplicationSupportPath(char* buffer, int size);
int mainGetApplicationSupportPathSystem(char* buffer, int size);
// Appends "/" company, "/" application and "/v12" to path (256 bytes), creating each level.
void AppendCompanyAndApplication(char* path);

// Reads value name of the instrument's "12.0" key, or of the product's own "12.0" key when there
// is no instrument or the application is the product itself, into out (256 bytes). 1 when the
// value was read, else 0 with out empty.
int mainGetKey(int programType, const char* applicationName, const char* instrument,
               const char* name, char* out);

// Creates the folder and every missing level above it ("/", ":" or "\" separate levels); a path
// with no separator past its first character creates nothing. Failures are silent.
void CreateDirectoryRecursive(char* path);

// Whether path (Windows or POSIX form), with symbolic links followed, lies inside folder: at any
// depth, or directly in it when `directly`. A path that cannot be resolved is not inside.
bool PathInsideFolder(const char* folder, const char* path, bool directly = false);
// The path of a name taken from data, with its ending, directly inside folder: empty unless the
// name is plain (IsPlainName, no control characters) and the path, links followed, stays
// directly inside the folder. The path need not exist.
std::string PlainNameInFolder(const char* folder, const char* name, const char* ending = "");

// The codes listed in a "… Remove" section of Preferences.ini ("Count", then the keys "0", "1",
// … in hexadecimal; empty entries skipped), plus 1 each when the section begins with
// "Main Menu". Returns how many were stored in codes (at most max).
int ReadMenuRemoveCodes(const char* ini, const char* section, unsigned* codes, int max);
// The walk of one menu code: the submenu positions to enter (code modulo 256 while the code is
// 256 or more, the code then becoming code / 256 - 1) and last the position of the item to
// remove. Returns the number of positions written (at most max).
int MenuCodePath(unsigned code, int* positions, int max);
