// The file dialog object without its panel: the option record, the filter's types, the layout
// of the file buffer; the folder browser's kept folder and the shell and COM calls around it.
#include "hostshim/FileDialog.h"

#include <cctype>
#include <cstring>

#include "core/private/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"

const char* const kHsFileDialogCaption = "Tonevault";

namespace {

// The text GetPathName hands out, one for all file dialogs.
CString g_pathName;
// The folder SHBrowseForFolder chose last.
char g_chosenFolder[256];
// What SHGetMalloc hands out.
Imalloc g_allocator;

// Copies at most 255 bytes of text into a 256-byte buffer, cut on a character boundary.
void CopyCut(char (&buffer)[256], const char* text)
{
    std::memset(buffer, 0, sizeof buffer);
    if (text != nullptr)
        HsCopyCut(buffer, sizeof buffer, text);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    if (end.size() > text.size())
        return false;
    const std::string_view tail = text.substr(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    }
    return true;
}

// The folder of a path: everything before its last slash; "/" for the root's files.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void HsTellPathTooLong(const std::string& path, size_t size)
{
    const std::string text = "The path\n" + path + "\nis longer than Tonevault can take (" +
                             std::to_string(size > 0 ? size - 1 : 0) + " bytes).";
    MessageBox(nullptr, text.c_str(), kHsFileDialogCaption, MB_OK);
}

bool HsInOneFolder(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (FolderOf(path).empty() || FolderOf(path) != FolderOf(paths[0]))
            return false;
    }
    return true;
}

int HsFileBufferFromSelection(const std::vector<std::string>& paths, char* buffer, size_t size)
{
    if (paths.empty() || buffer == nullptr || !HsInOneFolder(paths))
        return 2;
    const std::string folder = FolderOf(paths[0]);
    size_t used = 0;
    auto append = [&](const std::string& text) {
        // Room for the text, its zero and the empty string that closes the list.
        if (used + text.size() + 2 > size)
            return false;
        std::memcpy(buffer + used, text.c_str(), text.size() + 1);
        used += text.size() + 1;
        buffer[used] = 0;
        return true;
    };
    if (!append(folder))
        return 2;
    for (const std::string& path : paths) {
        if (!append(path.substr(path.rfind('/') + 1)))
            return 2;
    }
    return 1;
}

int HsFileBufferFromPath(const std::string& path, char* buffer, size_t size)
{
    if (buffer == nullptr || path.size() + 1 > size)
        return 2;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

std::string HsDefaultExtension(const char* defaultExtension)
{
    std::string_view extension = defaultExtension != nullptr ? defaultExtension : "";
    if (extension.starts_with("*"))
        extension.remove_prefix(1);
    if (extension.starts_with("."))
        extension.remove_prefix(1);
    if (extension == "*")
        extension = {};
    return std::string(extension);
}

bool HsFileNameHasType(std::string_view name, const std::vector<std::string>& types)
{
    for (const std::string& type : types) {
        if (!type.empty() && name.size() > type.size() &&
            name[name.size() - type.size() - 1] == '.' && EndsWithIgnoringCase(name, type))
            return true;
    }
    return false;
}

std::string HsSaveType(const std::string& extension, const std::vector<std::string>& filterTypes)
{
    for (const std::string& type : filterTypes)
        if (type.size() == extension.size() && EndsWithIgnoringCase(type, extension))
            return type;
    return extension;
}

bool HsFilterNamesAllFiles(const char* filter, size_t size)
{
    if (filter == nullptr)
        return false;
    // Display names and patterns alternate; the list ends at an empty string.
    bool pattern = false;
    for (const char* text = filter; text < filter + size && *text != 0; text += std::strlen(text) + 1) {
        if (pattern && std::string_view(text) == "*.*")
            return true;
        pattern = !pattern;
    }
    return false;
}

bool HsKeepChosenFolder(const std::string& path)
{
    std::string folder = path;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.size() >= sizeof g_chosenFolder)
        return false;
    std::memcpy(g_chosenFolder, folder.c_str(), folder.size() + 1);
    return true;
}

// ---- CFileDialog --------------------------------------------------------------------------------

CFileDialog::CFileDialog(bool open, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_ofn{}, m_bOpenFileDialog(open), m_szFilter{}
{
    ReleaseCapture();
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
    m_ofn.lpstrFilter = m_szFilter;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = defaultExtension;
    CopyCut(m_szFileName, fileName);
    if (filter != nullptr)
        std::strncpy(m_szFilter, filter, 255);
    for (char& c : m_szFilter) {
        if (c == '|')
            c = 0;
    }
}

CFileDialog::~CFileDialog() = default;

CString& CFileDialog::GetPathName()
{
    g_pathName = m_ofn.lpstrFile;
    return g_pathName;
}

std::vector<std::string> CFileDialog::GetFilterArray() const
{
    std::vector<std::string> types;
    for (const char* text = m_szFilter; *text != 0 && text < m_szFilter + sizeof m_szFilter;
         text += std::strlen(text) + 1) {
        const std::string_view part = text;
        if (part == "*.*")
            continue;
        // The program's catch-all for data files: any file may be chosen.
        if (part == "*.DAT")
            return {};
        if (!part.starts_with("*."))
            continue;  // a display name
        size_t start = 0;
        while (start <= part.size()) {
            size_t end = part.find(';', start);
            if (end == std::string_view::npos)
                end = part.size();
            const std::string_view pattern = part.substr(start, end - start);
            if (pattern.size() > 2)
                types.emplace_back(pattern.substr(2));
            start = end + 1;
        }
    }
    return types;
}

// ---- the folder browser's folder, the shell and COM ---------------------------------------------

BOOL SHGetPathFromIDList(const void*, char* path)
{
    if (path != nullptr)
        std::memcpy(path, g_chosenFolder, std::strlen(g_chosenFolder) + 1);
    return 0;
}

long SHGetMalloc(Imalloc** allocator)
{
    // The program frees what the browser returned through it: it must point somewhere.
    if (allocator != nullptr)
        *allocator = &g_allocator;
    return 0;
}

long CoInitialize(void*) { return 0; }

void CoUninitialize() {}

int MacVerifySave(char*, CWnd*) { return 2; }
