// The INI engine: parsed INI files in one process-wide cache, and the Win32-style profile calls
// over it. Writes change only the cached copy; files reach the disk on ServiceProfile, on
// FlushProfile and when the process ends normally.
//
// The file format, as read: lines split at line feeds, carriage returns dropped, trailing spaces
// removed, lines of any length. A section starts at a line that begins with "[name]" (letter case
// ignored) and ends at the next line that begins with "[" and ends with "]". An entry is a line
// that begins with the key (letter case ignored) directly followed by "="; its value runs up to
// the first ";" with trailing white space removed. The first section and the first entry of a
// name win. As written: every line followed by CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Threads.h"

struct IniIndex;
struct IniMissingWatch;

// One parsed INI file. Not locked itself: the profile calls below hold the profile lock while
// they use one.
class HS_API IniProfile {
public:
    // Reads the file (a program-style path; a bare name lies in the current folder). A file that
    // cannot be read gives a profile without lines.
    explicit IniProfile(const char* file);
    // Writes the file when dirty.
    ~IniProfile();
    IniProfile(const IniProfile&) = delete;
    IniProfile& operator=(const IniProfile&) = delete;

    // Replaces the lines by those of the file.
    void ReadProfile(const char* file);
    // The value cut to size - 1 characters, else the default cut the same way, copied into out;
    // returns the copied length. A profile without lines reads its file again first.
    int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                char* out, int size);
    // The value read as a decimal number when it starts (after white space) with a sign or a
    // digit; otherwise, and when missing or empty, the default.
    int GetPrivateProfileInt(const char* section, const char* key, int defaultValue);
    // Key and value: sets the entry (appending the section when missing). Key without value:
    // removes the key's first entry. Neither: removes every non-empty line of the section after
    // its header.
    void WritePrivateProfileString(const char* section, const char* key, const char* value);
    // Writes the file when dirty and clears the dirty flag.
    void Write();
    // Writes the lines to file when dirty: to a new file in the same folder, which then replaces
    // the old one, so that a failed write leaves the old file as it was.
    void WriteProfile(const char* file);
    // The file name as the caller gave it.
    const char* GetProfileName() const { return m_fileName; }
    // The converted path the lines are read from and written to.
    const std::string& GetPath() const { return m_path; }
    bool IsDirty() const { return m_dirty; }
    int GetLineCount() const { return m_lines.GetSize(); }

    // Lookups of the registry emulation; key paths are compared with letter case.
    // Whether a line begins with "[keyPath]" or "[keyPath\".
    bool VerifyKey(const char* keyPath);
    // The number of immediate subkeys of keyPath: lines "[keyPath\name]" with no backslash in name.
    int GetProfileSubClassCount(const char* keyPath);
    // The name of the index-th immediate subkey (from 0, in file order) into name, cut to
    // *nameLength - 1 characters when *nameLength is above 0, else to 255; its length into
    // *nameLength when given. false, and nothing written, when there is no such subkey.
    bool GetProfileEnumKey(const char* keyPath, int index, char* name, DWORD* nameLength);

private:
    // Whether the file was missing (not merely unreadable or empty).
    bool ReadLines(const std::string& path);
    // Reads m_path, noting where to look to learn that a missing file may have come.
    void ReadOwnFile();
    void ReadIfEmpty();
    void WriteTo(const std::string& path, const char* name);
    int FindSection(std::string_view name);
    int SectionEnd(int header);
    // The line of the key's entry in the section, -1 when none; *text gets the line's text.
    int FindKey(int header, std::string_view key, const char** text = nullptr);
    // The lines changed; the index stays only when it was kept up to date with them.
    void Changed(bool linesMoved, bool indexKept = false);
    IniIndex& Index();

    CString m_fileName;
    std::string m_path;
    CStringArray m_lines;
    // The section looked up last: its name and the line of its header (the line count when it
    // was not found); m_hasLastSection is false when none is remembered.
    std::string m_lastSection;
    int m_lastSectionLine = 0;
    bool m_hasLastSection = false;
    bool m_dirty = false;
    // Where headers and keys lie, so that a lookup does not walk the lines; kept up to date
    // through the common changes, rebuilt after the others.
    std::unique_ptr<IniIndex> m_index;
    // Set while the file is known to be missing: the folders whose change would tell it came.
    std::unique_ptr<IniMissingWatch> m_missing;
};

// The cache of parsed files, in order of first use. The process has one (GetProfileManager);
// its callers hold the profile lock.
class HS_API ProfileManager {
public:
    ProfileManager();
    // Writes every dirty profile.
    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The cached profile of file (found by its converted path, letter case ignored), or a new
    // one read from the disk and appended. Never null. A null file names the default profile.
    IniProfile* GetIniProfile(const char* file);
    int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                char* out, int size, const char* file);
    int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                             const char* file);
    void WritePrivateProfileString(const char* section, const char* key, const char* value,
                                   const char* file);
    // The same on the default profile, "Orvane Win.ini" in the user's preferences folder.
    int GetProfileString(const char* section, const char* key, const char* defaultText, char* out,
                         int size);
    int GetProfileInt(const char* section, const char* key, int defaultValue);
    void WriteProfileString(const char* section, const char* key, const char* value);
    // Writes every dirty profile; all stay cached.
    void Flush();
    // Writes the profile of file when dirty and drops it from the cache.
    void FlushProfile(const char* file);
    // Writes every dirty profile and drops all.
    void ClearAll();
    int GetCount() const { return static_cast<int>(m_profiles.size()); }

private:
    std::vector<std::unique_ptr<IniProfile>> m_profiles;
};

// The process's profile manager, made on first use; at normal process exit it writes every
// dirty profile. Use it only while holding the profile lock.
HS_API ProfileManager* GetProfileManager();
// The profile lock: one recursive critical section, existing from its first use to the end of
// the process. Every call below takes it for its whole duration.
HS_API CRITICAL_SECTION* GetProfileLock();
// Library start-up and termination: makes the lock and the manager; writes and drops every
// cached profile. The lock itself is kept, since other threads may still take it.
HS_API void InitProfileManager();
HS_API void TermProfileManager();

// The Win32-style calls; file is a program-style path, converted when opened; a null file names
// the default profile. All safe from any thread.

// Copies the value (or the default) cut to size - 1 characters; its length. 0, and out
// untouched, when section, key, default or out is null.
HS_API DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                     char* out, DWORD size, const char* file);
// Reads at most 30 characters of the value; see IniProfile::GetPrivateProfileInt.
HS_API int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                const char* file);
// Changes the cached copy (see IniProfile::WritePrivateProfileString); returns 0.
HS_API BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                      const char* file);
// The same on the default profile. GetProfileInt gives the default for a missing entry.
HS_API DWORD GetProfileString(const char* section, const char* key, const char* defaultText,
                              char* out, DWORD size);
HS_API int GetProfileInt(const char* section, const char* key, int defaultValue);
HS_API BOOL WriteProfileString(const char* section, const char* key, const char* value);
// Writes every dirty cached file; they stay cached.
HS_API void ServiceProfile();
// Writes the cached file when dirty and drops it, so that its next use reads the disk again.
HS_API void FlushProfile(const char* file);
// The lookups of the registry emulation, on the cached file.
HS_API BOOL GetProfileVerifyKey(const char* keyPath, const char* file);
HS_API BOOL GetProfileEnumKey(const char* keyPath, int index, char* name, DWORD* nameLength,
                              const char* file);
HS_API int GetProfileSubClassCount(const char* keyPath, const char* file);
