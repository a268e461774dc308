// The desktop-file menu and the tag rename over the data folder.
#include "shell/DiskStructure.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"

namespace {

constexpr int kTagEntry = 16;
// A folder tree deeper than this is not walked further: no real data folder nests so deep.
constexpr int kMaxDepth = 32;

void CopyEntryText(char* to, const char* from, size_t size = 256)
{
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

// The folder without a closing separator.
void SetFolder(char* to, const char* folder)
{
    CopyEntryText(to, folder);
    size_t length = std::strlen(to);
    while (length > 1 && (to[length - 1] == '\\' || to[length - 1] == '/'))
        to[--length] = '\0';
}

std::string Join(const char* folder, const char* name)
{
    char path[256];
    CopyEntryText(path, folder);
    FileAppendPath(path, name);
    return path;
}

std::string PosixPath(const char* path)
{
    std::string posix = path != nullptr ? path : "";
    Win2PosixPath(posix.data(), false);
    return posix;
}

bool IsDots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Whether the entry is a symbolic link: a link to a folder above would make the walk endless.
bool IsLink(const std::string& path)
{
    struct stat info {};
    return lstat(PosixPath(path.c_str()).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The text after the last dot of the name, or an empty text.
std::string Extension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? std::string(dot + 1) : std::string();
}

bool SameText(const std::string& a, const char* b) { return macstricmp(a.c_str(), b) == 0; }

// Larger files are no data files of the program: the walk does not read them.
constexpr long kMaxFileBytes = 256L << 20;

// The file's bytes, read whole; false when it cannot be read or is too large.
bool ReadWhole(const char* path, std::string* bytes)
{
    std::FILE* in = std::fopen(PosixPath(path).c_str(), "rb");
    if (in == nullptr)
        return false;
    bool read = std::fseek(in, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(in) : -1;
    read = size >= 0 && size <= kMaxFileBytes && std::fseek(in, 0, SEEK_SET) == 0;
    if (read) {
        bytes->resize(static_cast<size_t>(size));
        read = size == 0 || std::fread(bytes->data(), 1, bytes->size(), in) == bytes->size();
    }
    std::fclose(in);
    return read;
}

// Whether the text occurs in the bytes in any letter case. Tags are kept as plain text, so a
// file without the old tag's text anywhere holds no entry to replace and need not be parsed.
bool HoldsText(const std::string& bytes, const char* text)
{
    const size_t length = std::strlen(text);
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(bytes.begin(), bytes.end(), text, text + length,
                       [&](char a, char b) { return lower(a) == lower(b); }) != bytes.end();
}

// Replaces the tag in every entry that holds its own data; a link's data lives in its own file,
// which the walk reaches by itself.
bool ReplaceInList(VTDataList* list, const char* oldTag, const char* newTag)
{
    bool changed = false;
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
        if (entry->m_pDataFile != nullptr && entry->m_pDataFile->m_linkFlag == 0)
            changed = ReplaceDataFileTag(entry->m_pDataFile, oldTag, newTag) || changed;
    return changed;
}

template <class Entry>
void FreeTree(Entry* entry)
{
    while (entry != nullptr) {
        Entry* next = entry->m_pNext;
        FreeTree(entry->m_pChild);
        delete entry;
        entry = next;
    }
}

}  // namespace

// ---- tags -------------------------------------------------------------------------------------

bool ReplaceDataFileTag(DataFile* file, const char* oldTag, const char* newTag)
{
    if (file == nullptr || file->m_pFind == nullptr || file->m_findLen < kTagEntry ||
        oldTag == nullptr || newTag == nullptr || oldTag[0] == '\0')
        return false;
    bool changed = false;
    for (DWORD at = 0; at + kTagEntry <= file->m_findLen; at += kTagEntry) {
        char* entry = file->m_pFind + at;
        const std::string text(entry, strnlen(entry, kTagEntry));
        if (!SameText(text, oldTag))
            continue;
        std::memset(entry, 0, kTagEntry);
        std::strncpy(entry, newTag, kTagEntry - 1);
        changed = true;
    }
    return changed;
}

// ---- the desktop-file menu ----------------------------------------------------------------------

DiskStructure::DiskStructure(const char* folder, UINT base) : m_base(base), m_next(base)
{
    SetFolder(m_folder, folder);
}

DiskStructure::~DiskStructure() { Free(); }

void DiskStructure::Free()
{
    FreeTree(m_root);
    m_root = nullptr;
}

int DiskStructure::Create()
{
    Free();
    m_next = m_base;
    if (m_folder[0] == '\0')
        return 0;
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile(Join(m_folder, "*.klw").c_str(), &found);
    if (search == nullptr)
        return 0;
    int count = 0;
    FileStructure* last = nullptr;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        auto* entry = new FileStructure;
        CopyEntryText(entry->m_name, found.cFileName);
        const size_t length = std::strlen(entry->m_name);
        entry->m_name[length > 4 ? length - 4 : 0] = '\0';
        CopyEntryText(entry->m_path, Join(m_folder, found.cFileName).c_str());
        entry->m_command = static_cast<int>(++m_next);
        (last != nullptr ? last->m_pNext : m_root) = entry;
        last = entry;
        ++count;
    } while (FindNextFile(search, &found));
    FindClose(search);
    return count;
}

namespace {

void AppendEntries(CMenu* menu, const FileStructure* entry)
{
    for (; entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_folder != 0) {
            CMenu sub;
            if (!sub.CreatePopupMenu())
                continue;
            AppendEntries(&sub, entry->m_pChild);
            menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), entry->m_name);
        } else if (entry->m_command != 0) {
            menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(entry->m_command), entry->m_name);
        } else {
            menu->AppendMenu(MF_SEPARATOR);
        }
    }
}

const FileStructure* FindCommand(const FileStructure* entry, int command)
{
    for (; entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_folder == 0 && entry->m_command == command)
            return entry;
        if (const FileStructure* inside = FindCommand(entry->m_pChild, command))
            return inside;
    }
    return nullptr;
}

}  // namespace

void DiskStructure::BuildMenu(CMenu* menu)
{
    if (menu != nullptr)
        AppendEntries(menu, m_root);
}

const char* DiskStructure::PathOf(UINT command) const
{
    const FileStructure* entry = command != 0 ? FindCommand(m_root, static_cast<int>(command)) : nullptr;
    return entry != nullptr ? entry->m_path : nullptr;
}

// ---- the tag rename ---------------------------------------------------------------------------------

DiskStructureUpdate::DiskStructureUpdate(CWnd* window, const char* folder, UINT base,
                                         const char* oldTag, const char* newTag, VTBasics* basics)
    : m_basics(basics), m_base(base), m_next(base), m_oldTag(oldTag), m_newTag(newTag)
{
    SetFolder(m_folder, folder);
    if (window != nullptr && window->m_hWnd != nullptr) {
        m_progress = new VTProgressDlg(window);
        if (!m_progress->Create(VTProgressDlg::kTemplate, window)) {
            delete m_progress;
            m_progress = nullptr;
        }
    }
}

DiskStructureUpdate::~DiskStructureUpdate()
{
    FreeTree(m_root);
    if (m_progress != nullptr) {
        m_progress->DestroyWindow();
        delete m_progress;
    }
}

int DiskStructureUpdate::Create()
{
    FreeTree(m_root);
    m_root = nullptr;
    m_next = m_base;
    if (m_folder[0] != '\0')
        m_root = Walk(m_folder, 0);
    return static_cast<int>(m_next - m_base);
}

FileStructureUpdate* DiskStructureUpdate::Walk(const char* folder, int depth)
{
    // The folder is read directly: the kind of each entry comes with its name, so a walk over
    // thousands of files asks the system nothing more per file.
    DIR* listing = opendir(PosixPath(folder).c_str());
    if (listing == nullptr)
        return nullptr;
    std::vector<FileStructureUpdate*> folders;
    std::vector<FileStructureUpdate*> files;
    while (const dirent* found = readdir(listing)) {
        if (IsDots(found->d_name))
            continue;
        const std::string path = Join(folder, found->d_name);
        bool isFolder = found->d_type == DT_DIR;
        if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (stat(PosixPath(path.c_str()).c_str(), &info) != 0)
                continue;
            isFolder = S_ISDIR(info.st_mode);
            // A link to a folder is never entered: one to a folder above would never end.
            if (isFolder && IsLink(path))
                continue;
        }
        auto* entry = new FileStructureUpdate;
        CopyEntryText(entry->m_path, path.c_str());
        CopyEntryText(entry->m_folderPath, folder);
        CopyEntryText(entry->m_fileName, found->d_name);
        CopyEntryText(entry->m_name, found->d_name);
        entry->m_folder = isFolder ? 1 : 0;
        if (!isFolder) {
            if (char* dot = std::strrchr(entry->m_name, '.'))
                *dot = '\0';
        }
        (isFolder ? folders : files).push_back(entry);
    }
    closedir(listing);
    // Folders first, then the files, numbered across the whole walk.
    FileStructureUpdate* first = nullptr;
    FileStructureUpdate* last = nullptr;
    auto append = [&](FileStructureUpdate* entry) {
        (last != nullptr ? last->m_pNext : first) = entry;
        last = entry;
    };
    for (FileStructureUpdate* entry : folders)
        append(entry);
    for (FileStructureUpdate* entry : files) {
        entry->m_number = static_cast<int>(++m_next);
        append(entry);
    }
    if (depth < kMaxDepth)
        for (FileStructureUpdate* entry : folders)
            entry->m_pChild = Walk(entry->m_path, depth + 1);
    return first;
}

int DiskStructureUpdate::ProcessFiles()
{
    m_rewritten = 0;
    m_leftAlone.clear();
    if (m_oldTag == nullptr || m_newTag == nullptr || m_oldTag[0] == '\0')
        return 0;
    // Each file that cannot be read is passed over without a message of its own.
    DiskQuietErrors quiet;
    ProcessList(m_root);
    return m_rewritten;
}

void DiskStructureUpdate::ProcessList(FileStructureUpdate* list)
{
    for (FileStructureUpdate* entry = list; entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_folder != 0)
            ProcessList(entry->m_pChild);
        else
            ProcessFile(*entry);
    }
}

void DiskStructureUpdate::ProcessFile(const FileStructureUpdate& file)
{
    if (m_progress != nullptr)
        m_progress->UpdateMessage(file.m_path);
    const std::string extension = Extension(file.m_fileName);
    for (const char* skipped : {"klw", "syx", "kl9", "kl6", "kl5", "ini"})
        if (SameText(extension, skipped))
            return;
    std::string bytes;
    if (!ReadWhole(file.m_path, &bytes) || !HoldsText(bytes, m_oldTag))
        return;
    bool written = false;
    if (SameText(extension, "kll")) {
        written = ProcessLibrary(file);
    } else if (SameText(extension, "kls") || SameText(extension, "klg") ||
               SameText(extension, "klc") || SameText(extension, "kld")) {
        written = ProcessDataBase(file);
    } else {
        written = ProcessDataFile(file, bytes);
    }
    if (written)
        ++m_rewritten;
}

void DiskStructureUpdate::LeaveAlone(const FileStructureUpdate& file, const char* reason)
{
    const std::string line = std::string("Tag rename left alone (") + reason + "): " + file.m_path;
    m_leftAlone.push_back(line);
    if (m_basics != nullptr)
        m_basics->MonitorMsg(line.c_str());
}

namespace {

// Whether the file may be replaced: a read-only file is the user's to keep, also from a user
// whom the system would let write it.
bool Writable(const char* path)
{
    const std::string posix = PosixPath(path);
    struct stat info {};
    return stat(posix.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           access(posix.c_str(), W_OK) == 0;
}

}  // namespace

bool DiskStructureUpdate::ProcessLibrary(const FileStructureUpdate& file)
{
    DataFile* shared = AllocDataFile();
    if (shared == nullptr)
        return false;
    VTDataList* list = nullptr;
    DiskReadLoss loss;
    bool written = false;
    if (DiskLibraryRead(m_basics, 0, file.m_folderPath, file.m_fileName, &list, shared, &loss) &&
        ReplaceInList(list, m_oldTag, m_newTag)) {
        if (!loss.Whole())
            LeaveAlone(file, "links it could not load");
        else if (!Writable(file.m_path))
            LeaveAlone(file, "read-only");
        else if (!DiskLibraryWrite(m_basics, 0, file.m_folderPath, file.m_fileName, list, shared))
            LeaveAlone(file, "could not be written");
        else
            written = true;
    }
    FreeListAndFiles(list);
    FreeDataFile(shared);
    return written;
}

bool DiskStructureUpdate::ProcessDataBase(const FileStructureUpdate& file)
{
    VTDataList* list = nullptr;
    DiskReadLoss loss;
    bool written = false;
    if (DiskDataBaseRead(m_basics, 6, file.m_folderPath, file.m_fileName, &list, &loss) &&
        ReplaceInList(list, m_oldTag, m_newTag)) {
        const bool isSet = SameText(Extension(file.m_fileName), "kls") ||
                           SameText(Extension(file.m_fileName), "klg");
        if (!loss.Whole())
            LeaveAlone(file, loss.links > 0 ? "links it could not load" : "sets it holds");
        else if (!Writable(file.m_path))
            LeaveAlone(file, "read-only");
        else if (!DiskDataBaseWrite(m_basics, 1, file.m_folderPath, file.m_fileName, list, isSet))
            LeaveAlone(file, "could not be written");
        else
            written = true;
    }
    FreeListAndFiles(list);
    return written;
}

bool DiskStructureUpdate::ProcessDataFile(const FileStructureUpdate& file, const std::string& bytes)
{
    // Only a single data file is opened as one: "FORM", its length, "BANK", then its first
    // chunk, the header ("SHDR") or, as this program writes its files, the channels ("CHNL").
    if (bytes.size() < 16 || bytes.compare(0, 4, "FORM") != 0 || bytes.compare(8, 4, "BANK") != 0 ||
        (bytes.compare(12, 4, "SHDR") != 0 && bytes.compare(12, 4, "CHNL") != 0))
        return false;
    DataFile* data = AllocDataFile();
    if (data == nullptr)
        return false;
    bool written = false;
    if (DiskRead(m_basics, 1, file.m_fileName, file.m_folderPath, "", data) &&
        data->m_linkFlag == 0 && ReplaceDataFileTag(data, m_oldTag, m_newTag)) {
        if (!Writable(file.m_path))
            LeaveAlone(file, "read-only");
        else if (!DiskWrite(m_basics, 1, file.m_folderPath, file.m_fileName, data, kTypeDataFile))
            LeaveAlone(file, "could not be written");
        else
            written = true;
    }
    FreeDataFile(data);
    return written;
}

// ---- commands for the studio window ------------------------------------------------------------------

void DrvOpenNewEditor(CWnd* window)
{
    if (window != nullptr)
        window->SendMessage(WM_COMMAND, 890, 0);
}

void DrvOpenNewLibrary(CWnd* window)
{
    if (window != nullptr)
        window->SendMessage(WM_COMMAND, 813, 0);
}
