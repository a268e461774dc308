// File panels: views of a folder that take dropped files and patches.
#include "shell/VTFileLocal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"

namespace {

// Turns files dropped from the desktop and data files dropped from the program's windows into
// entries of a folder view, and lists the current view's names. A drop enters through the panel's
// MessageMap and goes to the current view, which picks an unused name, copies or writes the file,
// then reads it back from disk to build the entry. ViewChanged then refills the list box from that
// view. The views point at the panel's one folder string and hold its services pointer, which must
// be in place before a drop is handled; WM_CREATE sees to that.
constexpr DWORD kListStyle = 0x110183;
constexpr UINT kDropPathSize = 256;
// A folder holding this many files of one name is not given another.
constexpr int kMaxCopies = 100000;

// The length bounds the read, since the text need not end in a zero; a zero inside it ends the
// string early. Ten bytes holding "Lead", a zero and padding give "Lead". A null pointer or zero
// length gives an empty string.
CString PartText(const char* text, DWORD length)
{
    return text != nullptr && length > 0 ? CString(std::string(text, strnlen(text, length)).c_str())
                                          : CString();
}

bool PathExists(const std::string& path)
{
    std::string posix = path;
    // The conversion works in place, hence the copy of the caller's path.
    Win2PosixPath(posix.data(), false);
    struct stat info {};
    // lstat looks at the entry itself, so a link whose target is gone still counts as a taken
    // name.
    return lstat(posix.c_str(), &info) == 0;
}

// The patch name as a plain file name: separators and a leading dot (which could make "..")
// become '_'; an empty name becomes "Patch".
std::string PlainFileName(const char* name)
{
    std::string plain = name != nullptr ? name : "";
    for (char& c : plain)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    // Only the leading run of dots is replaced: "..a.b" becomes "__a.b", and later dots stay.
    for (char& c : plain) {
        if (c != '.')
            break;
        c = '_';
    }
    return plain.empty() ? std::string("Patch") : plain;
}

}  // namespace

// ---- entries ----------------------------------------------------------------------------------------

VTFileInfo::VTFileInfo(const char* name, const DataFile* file) : m_name(name)
{
    // Without a data file the entry has just its name; the tags stay zero and the texts empty.
    if (file == nullptr)
        return;
    // The copy is capped at the size of m_tags; a shorter block leaves the remaining bytes zero.
    if (file->m_pFind != nullptr)
        std::memcpy(m_tags, file->m_pFind, std::min<size_t>(sizeof m_tags, file->m_findLen));
    m_comment = PartText(file->m_pComm, file->m_commLen);
    m_author = PartText(file->m_pAuth, file->m_authLen);
    m_copyright = PartText(file->m_pCprt, file->m_cprtLen);
    m_song = PartText(file->m_pSong, file->m_songLen);
    m_musician = PartText(file->m_pMscn, file->m_mscnLen);
    m_band = PartText(file->m_pBand, file->m_bandLen);
    m_longName = PartText(file->m_pLnam, file->m_lnamLen);
    m_portIn = PartText(file->m_pMpin, file->m_mpinLen);
    m_portOut = PartText(file->m_pMpot, file->m_mpotLen);
}

// ---- one view ------------------------------------------------------------------------------------------

VTFileView::VTFileView(const char* name, CWnd* panel, VTBasics* basics, const CString* folder,
                       const CStringArray& extensions)
    : m_name(name), m_panel(panel), m_basics(basics), m_folder(folder)
{
    m_extensions.Copy(extensions);
}

VTFileView::~VTFileView()
{
    for (VTFileInfo* info : m_files)
        delete info;
}

std::string VTFileView::InFolder(const char* name) const
{
    // The folder and name are joined with exactly one separator: "Data" and "a.x" give "Data/a.x".
    // An empty folder gives the bare name.
    std::string path = m_folder != nullptr ? static_cast<const char*>(*m_folder) : "";
    if (!path.empty() && path.back() != '/' && path.back() != ':')
        path += '/';
    return path + name;
}

bool VTFileView::IsValidFilename(const char* name) const
{
    if (name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const CString& extension : m_extensions) {
        // For the extension "abc" tail is 4: "x.ABC" has length 5, a dot at index 1 and a matching
        // rest, so it passes. ".abc" has length 4 and fails the length test, having nothing before
        // the dot.
        const size_t tail = std::strlen(extension) + 1;  // the dot and the extension
        if (length > tail && name[length - tail] == '.' &&
            macstricmp(name + length - tail + 1, static_cast<const char*>(extension)) == 0)
            return true;
    }
    return false;
}

bool VTFileView::AddFile(const char* name)
{
    if (name == nullptr || m_folder == nullptr)
        return false;
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return false;
    bool added = false;
    {
        // A copied file that is not a data file leaves no entry, and no message.
        DiskQuietErrors quiet;
        if (DiskRead(m_basics, 1, name, *m_folder, "", file)) {
            m_files.push_back(new VTFileInfo(name, file));
            added = true;
        }
    }
    // The entry holds its own copies of the tags and texts, so the data file can go whether or not
    // the read succeeded.
    FreeDataFile(file);
    return added;
}

CString VTFileView::GetUniqueFilename(const char* name) const
{
    const std::string whole = name != nullptr ? name : "";
    if (!PathExists(InFolder(whole.c_str())))
        return CString(whole.c_str());
    // The last dot splits the name: if "a.b.x" is taken, "a.b_1.x" is tried next. A name without a
    // dot gets the number at its end.
    const size_t dot = whole.rfind('.');
    const std::string stem = dot == std::string::npos ? whole : whole.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : whole.substr(dot);
    for (int n = 1; n < kMaxCopies; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (!PathExists(InFolder(candidate.c_str())))
            return CString(candidate.c_str());
    }
    // An empty result means every numbered name was taken; both callers check for it before
    // touching the disk.
    return CString();
}

bool VTFileView::CopyFileToFolder(const char* path)
{
    if (path == nullptr || m_folder == nullptr || m_folder->IsEmpty())
        return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    if (!IsValidFilename(name))
        return false;
    const CString unique = GetUniqueFilename(name);
    if (unique.IsEmpty())
        return false;
    // CopyFile never replaces a file that appeared meanwhile.
    if (!CopyFile(path, InFolder(unique).c_str(), TRUE))
        return false;
    // The result is ignored on purpose of the contract: true means the file was copied, even when
    // it could not be read as a data file and got no entry.
    AddFile(unique);
    return true;
}

// Takes ownership of the file: every path after the null check frees it, so the caller must not
// use it again.
bool VTFileView::DropDataFile(DataFile* file)
{
    if (file == nullptr)
        return false;
    const Synth* synth = GetSynth(file);
    if (IsBankFile(file) || m_folder == nullptr || m_folder->IsEmpty() || synth == nullptr) {
        FreeDataFile(file);
        return false;
    }
    char patchName[VTBasics::kPatchNameSize] = {};
    // The name is built from the file's contents, so this must come before the file is freed.
    BuildName(synth, file, patchName);
    const CString unique = GetUniqueFilename(PlainFileName(patchName).c_str());
    bool saved = false;
    // True needs both the write and the read back to succeed; if only the read fails, the file
    // stays in the folder without an entry.
    if (!unique.IsEmpty() &&
        DiskWrite(m_basics, 1, *m_folder, unique, file, kTypeDataFile))
        saved = AddFile(unique);
    FreeDataFile(file);
    return saved;
}

void VTFileView::HandleDropFiles(HANDLE drop)
{
    if (drop == nullptr)
        return;
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a path.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[kDropPathSize] = {};
        // Each file stands alone: one that is refused does not stop the rest.
        if (DragQueryFile(drop, i, path, sizeof path) > 0)
            CopyFileToFolder(path);
    }
}

// ---- the views of a panel -----------------------------------------------------------------------------

VTLocalFileView::~VTLocalFileView()
{
    for (VTFileView* view : m_views)
        delete view;
}

void VTLocalFileView::CreateFileView(const FileViewParameters& parameters)
{
    if (parameters.first == nullptr)
        return;
    const char* name = *parameters.first;
    for (size_t i = 0; i < m_views.size(); ++i) {
        // An existing view keeps the extensions it was made with; those in this request are
        // ignored.
        if (m_views[i]->m_name == name) {
            m_current = static_cast<int>(i);
            ViewChanged();
            return;
        }
    }
    // Stands in for a missing extension list; with no extensions, IsValidFilename refuses every
    // name.
    static const CStringArray kNone;
    // The view gets the address of m_folder, so a later change of folder reaches all views at
    // once.
    m_views.push_back(new VTFileView(name, m_viewPanel, m_viewBasics, &m_folder,
                                     parameters.second != nullptr ? *parameters.second : kNone));
    m_current = static_cast<int>(m_views.size()) - 1;
    ViewChanged();
}

void VTLocalFileView::SelectFileView(const char* name)
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        if (name != nullptr && m_views[i]->m_name == name) {
            m_current = static_cast<int>(i);
            ViewChanged();
            return;
        }
    }
}

VTFileView* VTLocalFileView::CurrentView() const
{
    // The range check covers the initial -1, so a panel without views gives null.
    return m_current >= 0 && m_current < static_cast<int>(m_views.size()) ? m_views[m_current] : nullptr;
}

void VTLocalFileView::DropDataFile(DataFile* file)
{
    if (VTFileView* view = CurrentView()) {
        view->DropDataFile(file);
        ViewChanged();
    }
}

void VTLocalFileView::HandleDropFiles(HANDLE drop)
{
    if (VTFileView* view = CurrentView()) {
        view->HandleDropFiles(drop);
        ViewChanged();
    }
}

// ---- the panel window -----------------------------------------------------------------------------------

VTFileLocal::VTFileLocal(VTLocalFileView* view, VTBasics* basics, const char* folder)
    : m_clientView(view), m_basics(basics)
{
    m_folder = folder != nullptr ? folder : "";
    m_viewPanel = this;
    m_viewBasics = basics;
}

VTFileLocal::~VTFileLocal()
{
    // Destroying the window here, while m_list and the views still exist, lets messages sent
    // during the teardown find a whole object.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

CRuntimeClass* VTFileLocal::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "VTFileLocal";
    return &m_runtimeClass;
}

void VTFileLocal::ViewChanged()
{
    // Views can be made before the window exists; WM_CREATE fills the list for them later.
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.ResetContent();
    if (VTFileView* view = CurrentView())
        for (const VTFileInfo* info : view->m_files)
            m_list.AddString(info->m_name);
}

int VTFileLocal::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The parents of a panel do not answer the services question the host windows answer
        // (their own message of that number means something else): the client hands the panel
        // its parent's services object; without one, the parent's frame is asked.
        if (m_basics == nullptr)
            m_basics = GetVTBasics(GetParent());
        m_viewBasics = m_basics;
        // Views made before the window was created still hold the earlier pointer, so the settled
        // one is handed to each.
        for (VTFileView* view : m_views)
            view->m_basics = m_basics;
        // Returning -1 from WM_CREATE makes the creation of the panel window fail.
        if (!m_list.Create(kListStyle, CRect(0, 0, 100, 100), this, kListId))
            return -1;
        DragAcceptFiles(TRUE);
        ViewChanged();
        return 0;
    }
    case WM_DROPFILES:
        HandleDropFiles(reinterpret_cast<HANDLE>(wParam));
        return 1;
    case WM_SIZE:
        // A size message may arrive before the list has been created.
        if (m_list.m_hWnd != nullptr) {
            CRect client;
            GetClientRect(&client);
            m_list.MoveWindow(0, 0, client.Width(), client.Height());
        }
        return 0;
    case WM_USER: {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (record == nullptr)
            return 0;
        if (record->m_code == 34)
            return kKind;
        // The answer is 1 whatever came of the drop, so the sender does not learn whether the
        // patch was saved.
        if (record->m_code == 35) {
            DropDataFile(static_cast<DataFile*>(record->m_args[0]));
            return 1;
        }
        return 0;
    }
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
