// Two walks of the main frame over the data folder: the desktop files offered in its right-click
// menu, and the rename of a tag throughout the user's files. Also the two commands the main frame
// passes on to the studio window.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Types.h"

class CMenu;
class CWnd;
class VTBasics;
class VTProgressDlg;
struct DataFile;

// One entry of a desktop-file tree.
struct FileStructure {
    FileStructure* m_pNext = nullptr;
    FileStructure* m_pChild = nullptr;
    char m_name[256] = {};  // files: without the dot and extension
    char m_path[256] = {};  // folder, separator, file name
    int m_folder = 0;
    int m_command = 0;      // 0 for folders
};

// The desktop files (".klw") directly in a folder, numbered from the base number + 1.
class DiskStructure {
public:
    DiskStructure(const char* folder, UINT base);
    ~DiskStructure();
    DiskStructure(const DiskStructure&) = delete;
    DiskStructure& operator=(const DiskStructure&) = delete;

    // Lists the folder again; the number of entries.
    int Create();
    // Appends the entries: folders as pop-ups, files as commands, entries without a number as
    // separators.
    void BuildMenu(CMenu* menu);
    // The path of the file a command number stands for, or null.
    const char* PathOf(UINT command) const;
    const FileStructure* Root() const { return m_root; }

private:
    void Free();

    char m_folder[256] = {};
    UINT m_base;
    UINT m_next;
    FileStructure* m_root = nullptr;
};

// One entry of a tag-rename tree.
struct FileStructureUpdate {
    FileStructureUpdate* m_pNext = nullptr;
    FileStructureUpdate* m_pChild = nullptr;
    char m_name[256] = {};
    char m_path[256] = {};
    char m_folderPath[256] = {};
    char m_fileName[256] = {};
    BYTE m_folder = 0;
    int m_number = 0;
};

// Renames a tag in every library, set, collection and single data file under a folder; only
// files that carried the old tag and read back whole are written, each through a safe save.
class DiskStructureUpdate {
public:
    // window, when it has a system window, gets a progress dialog over it for the walk.
    DiskStructureUpdate(CWnd* window, const char* folder, UINT base, const char* oldTag,
                        const char* newTag, VTBasics* basics);
    ~DiskStructureUpdate();
    DiskStructureUpdate(const DiskStructureUpdate&) = delete;
    DiskStructureUpdate& operator=(const DiskStructureUpdate&) = delete;

    // Walks the whole folder (never into a symbolic link); the number of files found.
    int Create();
    // Rewrites every file that carries the old tag; the number of files rewritten.
    int ProcessFiles();

    // Files that carried the tag but were left as they were, each with the reason; every one is
    // also named on the MIDI monitor.
    const std::vector<std::string>& LeftAlone() const { return m_leftAlone; }
    const FileStructureUpdate* Root() const { return m_root; }

private:
    FileStructureUpdate* Walk(const char* folder, int depth);
    void ProcessList(FileStructureUpdate* list);
    void ProcessFile(const FileStructureUpdate& file);
    bool ProcessLibrary(const FileStructureUpdate& file);
    bool ProcessDataBase(const FileStructureUpdate& file);
    bool ProcessDataFile(const FileStructureUpdate& file, const std::string& bytes);
    void LeaveAlone(const FileStructureUpdate& file, const char* reason);

    VTBasics* m_basics;
    char m_folder[256] = {};
    UINT m_base;
    UINT m_next;
    FileStructureUpdate* m_root = nullptr;
    const char* m_oldTag;
    const char* m_newTag;
    VTProgressDlg* m_progress = nullptr;
    int m_rewritten = 0;
    std::vector<std::string> m_leftAlone;
};

// Puts newTag in place of every tag entry of the data file whose text is oldTag, in any letter
// case; whether one was replaced.
bool ReplaceDataFileTag(DataFile* file, const char* oldTag, const char* newTag);

// Send the new-editor (890) and new-library (813) commands to a window.
void DrvOpenNewEditor(CWnd* window);
void DrvOpenNewLibrary(CWnd* window);
