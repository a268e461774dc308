// File panels: named views of a folder limited to the file extensions an instrument's components
// use. Files dropped from the desktop are copied in, patches dropped from the program's windows
// saved there; each becomes an entry of the current view, which the panel's list shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Wnd.h"

class VTBasics;
struct DataFile;

// What messages 32877 and 32878 carry: the view's name and its extensions, each without its dot.
using FileViewParameters = std::pair<CString*, CStringArray*>;

// One file entry: its name, its first eight tags and its texts.
struct VTFileInfo {
    explicit VTFileInfo(const char* name, const DataFile* file);

    CString m_name;
    BYTE m_tags[128] = {};
    CString m_comment;
    CString m_author, m_copyright, m_song, m_musician, m_band, m_longName, m_portIn, m_portOut;
};

// One named view of the panel's folder.
class VTFileView {
public:
    VTFileView(const char* name, CWnd* panel, VTBasics* basics, const CString* folder,
               const CStringArray& extensions);
    ~VTFileView();
    VTFileView(const VTFileView&) = delete;
    VTFileView& operator=(const VTFileView&) = delete;

    // The name ends with one of the extensions (any case) and has something before it.
    bool IsValidFilename(const char* name) const;
    // Reads folder/name as a single data file and records it; whether an entry was added.
    bool AddFile(const char* name);
    // Saves a dropped patch in the folder under its patch name and records it; a bank is freed
    // and refused. The data file is the view's either way.
    bool DropDataFile(DataFile* file);
    void HandleDropFiles(HANDLE drop);
    // Copies a file of a valid name into the folder under a name no file there has yet, and
    // records it; whether it was copied.
    bool CopyFileToFolder(const char* path);
    // The first of name, name_1, name_2, ... (the number before the last dot) that no file of
    // the folder has.
    CString GetUniqueFilename(const char* name) const;

    CString m_name;
    std::vector<VTFileInfo*> m_files;  // owned
    CWnd* m_panel;
    VTBasics* m_basics;
    const CString* m_folder;  // the panel's, shared by its views
    CStringArray m_extensions;

private:
    std::string InFolder(const char* name) const;
};

// The views of one panel.
class VTLocalFileView {
public:
    VTLocalFileView() = default;
    virtual ~VTLocalFileView();
    VTLocalFileView(const VTLocalFileView&) = delete;
    VTLocalFileView& operator=(const VTLocalFileView&) = delete;

    // Makes the named view current, making it first when there is none of that name.
    void CreateFileView(const FileViewParameters& parameters);
    // Makes the first view of exactly that name current; another name changes nothing.
    void SelectFileView(const char* name);
    void DropDataFile(DataFile* file);
    void HandleDropFiles(HANDLE drop);
    VTFileView* CurrentView() const;

    std::vector<VTFileView*> m_views;  // owned, in the order they were made
    int m_current = -1;
    CString m_folder;
    CWnd* m_viewPanel = nullptr;
    VTBasics* m_viewBasics = nullptr;

protected:
    // The current view's entries changed, or another view became current.
    virtual void ViewChanged() {}
};

// Kept by the single-instrument client for its second panel; nothing fills its remote texts.
class VTRemoteFileView : public VTLocalFileView {
public:
    CString m_server, m_user, m_password, m_directory;
    CStringArray m_remoteNames;
};

// The panel window: a list of the current view's file names.
class VTFileLocal : public CWnd, public VTLocalFileView {
public:
    static constexpr int kKind = 17015;   // the window kind, answered to sub-code 34
    static constexpr UINT kListId = 2;

    // view: the client's view object the panel is built over (kept, not used). basics: the
    // services object of the panel's parent, used when the parent gives none at creation.
    VTFileLocal(VTLocalFileView* view, VTBasics* basics, const char* folder);
    ~VTFileLocal() override;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    VTLocalFileView* m_clientView;
    CListBox m_list;
    VTBasics* m_basics;

protected:
    void ViewChanged() override;
};
