// Single data files on disk, the search for moved link files, and the write-back of changed
// links, which goes only to files that links were loaded from.
#include "core/disk/IffDataFile.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffInternal.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"

namespace {

// Loads and saves one data file at a time through the disk layer, and keeps the links between data
// files usable. DiskRead and DiskWrite switch folder, open, run the form reader or writer and
// close, passing one error code along so that the close can report it. VerifyOrUpdateXFile
// repoints a link whose file turns up in the data folder. RememberLinkSource records resolved
// paths in the set below, under this mutex, and SaveChangedLink refuses a path that is not in it,
// so a link must be remembered before its edits can be written back.
std::mutex g_linkSourcesLock;
// The resolved paths of the files that linked entries were loaded from in this process.
std::set<std::string> g_linkSources;

std::string JoinPath(const char* directory, const char* name)
{
    char path[256] = {};
    std::snprintf(path, sizeof path, "%s", directory ? directory : "");
    std::string joined = path;
    FileAppendPath(path, name);
    // FileAppendPath leaves the path alone when the result does not fit; a longer path is
    // still a path.
    if (joined == path && name && *name) {
        if (!joined.empty() && joined.back() != '/' && joined.back() != ':' &&
            joined.back() != '\\')
            joined += '/';
        joined += name;
        return joined;
    }
    return path;
}

// True for one component that cannot lead through or out of a folder: "Lead" passes; "", "..",
// "a/b" and "C:x" do not.
bool IsPlainPart(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

// The components of a folder path, split at slashes, colons and backslashes.
std::vector<std::string> Components(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == ':' || *p == '\\') {
            // Empty components are dropped, so "/a//b:c" gives a, b, c.
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Splits at the last slash or backslash, as the services object's GenSplitFileName does.
void SplitInto(const std::string& path, char* folder, char* name)
{
    // "a/b/c" gives folder "a/b" and name "c"; without a separator the folder is empty. Both
    // outputs must hold 256 bytes, and longer texts are cut to 255 characters.
    size_t at = path.find_last_of("/\\");
    std::string f = at == std::string::npos ? "" : path.substr(0, at);
    std::string n = at == std::string::npos ? path : path.substr(at + 1);
    std::snprintf(folder, 256, "%s", f.c_str());
    std::snprintf(name, 256, "%s", n.c_str());
}

void SetFileName(DataFile* data, const char* name)
{
    bool plain = !std::strpbrk(name, ":\\");
    // A part of at least 256 bytes and even length is reused; a smaller or odd one is replaced by
    // a 256-byte block. A reused part keeps its text when the name holds a colon or backslash, or
    // when macstricmp finds the two equal.
    if (data->m_pFile && data->m_fileLen > 255 && !(data->m_fileLen & 1)) {
        if (plain && macstricmp(data->m_pFile, name) != 0)
            std::snprintf(data->m_pFile, data->m_fileLen, "%s", name);
        return;
    }
    FreeChunk(data->m_pFile, data->m_fileLen);
    if (AllocChunk(&data->m_pFile, &data->m_fileLen, 256))
        std::snprintf(data->m_pFile, 256, "%s", name);
}

}  // namespace

bool DiskWrite(VTBasics* basics, short asMember, const char* directory, const char* name,
               DataFile* data, short typeIndex)
{
    if (!data || !name)
        return false;
    // The name goes in before the form is written, so that the FILE chunk carries it. It is cut to
    // the existing part, and it stays in the record even when the write fails.
    if (data->m_pFile && data->m_fileLen && !std::strpbrk(name, ":\\"))
        std::snprintf(data->m_pFile, data->m_fileLen, "%s", name);
    HANDLE local = nullptr;
    // With basics the open handle lives in its m_diskFile, which a second disk operation on the
    // same object would overwrite; SaveChangedLink therefore holds a NestedDiskCall around its
    // calls.
    HANDLE& out = basics ? basics->m_diskFile : local;
    int code = DiskWriteOpen(&out, directory, name, typeIndex);
    if (code == kDiskOk)
        code = DiskWriteForm(basics, out, data, asMember != 0);
    DiskAccessClose(out, code, directory, name);
    out = nullptr;
    // Tested only after the close, because a failed commit there turns code 0 into an error.
    return code == kDiskOk;
}

bool DiskRead(VTBasics* basics, short asMember, const char* name, const char* directory,
              const char* filter, DataFile* data)
{
    if (!data || !name)
        return false;
    HANDLE local = nullptr;
    HANDLE& in = basics ? basics->m_diskFile : local;
    // DiskOpenRead does not change folders as DiskWriteOpen does, so the switch is made here;
    // DiskAccessClose undoes it.
    DiskDirectoryFix(directory, 1);
    int code = DiskOpenRead(name, &in);
    if (code == kDiskOk)
        code = DiskReadForm(basics, in, data, asMember != 0, filter, 0, 0);
    if (code == kDiskOk)
        SetFileName(data, name);
    DiskAccessClose(in, code, directory, name);
    in = nullptr;
    // A file passed over by the filter (100) also returns false, though nothing is reported for
    // it.
    return code == kDiskOk;
}

bool VerifyOrUpdateXFile(VTBasics* basics, const Synth* synth, DataFile* link)
{
    if (!link)
        return false;
    if (!DiskResolvedPath(JoinPath(link->m_linkDir, link->m_linkFile).c_str()).empty())
        return true;
    char dataPath[256] = {};
    if (basics)
        basics->MainGetDataPath(dataPath, sizeof dataPath);
    else
        std::snprintf(dataPath, sizeof dataPath, "%s", VTBasics::DataPath);
    // Elsewhere than where the link says, only plain names from the file are used, so that a
    // link cannot lead out of the data folder.
    std::vector<std::string> candidates;
    std::string file = link->m_linkFile;
    if (IsPlainPart(file)) {
        if (synth) {
            char folder[33] = {};
            // The extra zero byte ends the text even when m_folder fills its whole field.
            std::memcpy(folder, synth->m_folder, sizeof synth->m_folder);
            std::vector<std::string> parts = Components(folder);
            bool plain = !parts.empty();
            std::string sub;
            for (const std::string& part : parts) {
                // One part that is not plain rules out the whole instrument folder, as does an
                // empty one.
                plain = plain && IsPlainPart(part);
                sub += (sub.empty() ? "" : "/") + part;
            }
            if (plain)
                candidates.push_back(
                    JoinPath(JoinPath(dataPath, sub.c_str()).c_str(), file.c_str()));
        }
        std::vector<std::string> parts = Components(link->m_linkDir);
        // For a link folder "x/Banks/Lead" and file "a", the data folder is searched for "Lead/a",
        // then "Banks/Lead/a".
        size_t n = parts.size();
        if (n >= 1 && IsPlainPart(parts[n - 1]))
            candidates.push_back(
                JoinPath(JoinPath(dataPath, parts[n - 1].c_str()).c_str(), file.c_str()));
        if (n >= 2 && IsPlainPart(parts[n - 2]) && IsPlainPart(parts[n - 1]))
            candidates.push_back(JoinPath(
                JoinPath(dataPath, (parts[n - 2] + "/" + parts[n - 1]).c_str()).c_str(),
                file.c_str()));
    }
    for (const std::string& candidate : candidates) {
        if (!DiskResolvedPath(candidate.c_str()).empty()) {
            SplitInto(candidate, link->m_linkDir, link->m_linkFile);
            return true;
        }
    }
    if (basics) {
        basics->MonitorMsg("Error! Failed to find and load linked file:");
        basics->MonitorMsg(link->m_linkDir);
        basics->MonitorMsg(link->m_linkFile);
    }
    return false;
}

void RememberLinkSource(const char* directory, const char* name)
{
    // Stored resolved, so that a link spelled differently or leading through a symbolic link still
    // matches the same file in SaveChangedLink.
    std::string resolved = DiskResolvedPath(JoinPath(directory, name).c_str());
    if (resolved.empty())
        return;
    std::lock_guard<std::mutex> hold(g_linkSourcesLock);
    g_linkSources.insert(resolved);
}

bool SaveChangedLink(VTBasics* basics, VTDataList* entry, const DataFile* shared)
{
    DataFile* data = entry->m_pDataFile;
    std::string path = JoinPath(data->m_linkDir, data->m_linkFile);
    std::string resolved = DiskResolvedPath(path.c_str());
    bool known = false;
    // A file that no longer exists resolves to nothing and stays unknown, so a save never creates
    // one.
    if (!resolved.empty()) {
        std::lock_guard<std::mutex> hold(g_linkSourcesLock);
        known = g_linkSources.count(resolved) > 0;
    }
    if (!known) {
        // A path from a file's contents never decides what a save overwrites or creates.
        std::string text = "The linked file was not saved: it is not the file the link was "
                           "loaded from.\n" + path;
        AutoFalseMsg(text.c_str());
        return false;
    }
    // The link fields may change under the nested calls; the file written is the one checked.
    char directory[256], name[256];
    std::snprintf(directory, sizeof directory, "%s", data->m_linkDir);
    std::snprintf(name, sizeof name, "%s", data->m_linkFile);
    bool ok = false;
    NestedDiskCall nested(basics);
    // The link stands for the whole file here. Its flag is cleared for the write, since
    // DiskWriteForm would otherwise store a link form instead of the data, and is then put back.
    if (!shared || data->m_linkPatch == 0) {
        WORD flag = data->m_linkFlag;
        data->m_linkFlag = 0;
        ok = DiskWrite(basics, 1, directory, name, data, kTypeDataFile);
        data->m_linkFlag = flag;
    } else if (DataFile* bank = AllocDataFile()) {
        // A library member carries no header of its own: it is a patch of the shared format.
        DataFile patch = *data;
        if (!GetSynth(data)) {
            patch.m_pShdr = shared->m_pShdr;
            patch.m_shdrLen = shared->m_shdrLen;
        }
        // The whole bank is read, one patch replaced and the bank written back; a failed step
        // stops the chain before the file is touched. m_linkPatch counts from 1, so 3 replaces the
        // patch at index 2.
        ok = DiskRead(basics, 1, name, directory, "", bank) &&
             BankFromEdit(&patch, bank, data->m_linkPatch - 1) &&
             DiskWrite(basics, 1, directory, name, bank, kTypeDataFile);
        FreeDataFile(bank);
    }
    // After a failure the entry stays flagged as changed.
    if (ok)
        entry->m_linkChanged = 0;
    return ok;
}

// previous must be the entry directly before this one, or null for the head. The entry and its
// data file are gone afterwards, so a caller walking the list takes the next pointer first.
void RemoveEntry(VTDataList** list, VTDataList* previous, VTDataList* entry)
{
    if (previous)
        previous->m_pNext = entry->m_pNext;
    else
        *list = entry->m_pNext;
    FreeDataFile(entry->m_pDataFile);
    delete entry;
}

void FreeListAndFiles(VTDataList* list)
{
    while (list) {
        // Read before the delete, which ends the entry holding it.
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}
