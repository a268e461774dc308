// The file dialogs' panels and the folder browser over GtkFileChooserDialog, run modally.
#include "hostshim/FileDialog.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "core/private/FileDialog.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/FileChooser.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Utf8.h"

namespace {

// The types a filter lets through, for the custom filter's test.
struct TypeList {
    // Owned by the GTK filter it is attached to: RestrictToTypes allocates it, and the filter's
    // destroy callback deletes it.
    std::vector<std::string> types;
};

// ---- signals -------------------------------------------------------------------------------

gboolean PassesTypes(const GtkFileFilterInfo* info, gpointer data)
{
    return HsSafeCall(
        "file filter",
        [&] {
            // The display name is preferred and the file name is the fallback; an entry that has
            // neither is rejected. RestrictToTypes asks GTK for both, which is why either can be
            // read here.
            const char* name = info->display_name != nullptr ? info->display_name : info->filename;
            return name != nullptr &&
                   HsFileNameHasType(name, static_cast<TypeList*>(data)->types);
        },
        false);
}

// ---- panels --------------------------------------------------------------------------------

// A filter that lets only files of the types through, letter case ignored as on the file
// systems the program was written for; folders stay visible. A type the filter names twice is
// shown once.
void RestrictToTypes(GtkFileChooser* chooser, std::vector<std::string> types)
{
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string name;
    // The types already named in the label. Putting a dot before a type makes it look like a file
    // name, so the same test that matches files also finds repeats: "wav" then "mid" gives "*.wav,
    // *.mid", and a second "wav" adds nothing.
    std::vector<std::string> shown;
    for (const std::string& type : types) {
        if (HsFileNameHasType("." + type, shown))
            continue;
        shown.push_back(type);
        name += (name.empty() ? "*." : ", *.") + type;
    }
    gtk_file_filter_set_name(filter, name.c_str());
    // The list is moved into the heap copy here, so the label loop above has to finish first. GTK
    // calls the test later, while the panel is open, which is why the list cannot live on this
    // stack frame.
    gtk_file_filter_add_custom(filter,
                               static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME |
                                                               GTK_FILE_FILTER_DISPLAY_NAME),
                               PassesTypes, new TypeList{std::move(types)},
                               [](gpointer data) { delete static_cast<TypeList*>(data); });
    gtk_file_chooser_add_filter(chooser, filter);
    // Adding a filter only lists it; this line makes it the one in force when the panel opens.
    gtk_file_chooser_set_filter(chooser, filter);
}

// The second choice of a panel whose program filter names "*.*": every file.
void OfferAllFiles(GtkFileChooser* chooser)
{
    // Added without being selected, so it stays a choice the user has to make. RestrictToTypes has
    // to run first for its filter to be listed above this one.
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "All files");
    gtk_file_filter_add_pattern(filter, "*");
    gtk_file_chooser_add_filter(chooser, filter);
}

// The GTK window that holds the view, or null when the view has no widget or the widget is not yet
// inside a window. The panel is then opened without a parent.
GtkWindow* OwnerWindow(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr)
        return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // For a widget outside a window GTK returns the topmost widget it can find, which need not be
    // a window, hence the type check.
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Both buttons are bound to response codes here, and the callers compare with GTK_RESPONSE_ACCEPT
// alone, so Cancel and closing the panel are treated alike. The caller destroys the returned
// widget.
GtkWidget* NewChooser(const char* title, GtkWindow* owner, GtkFileChooserAction action,
                      const char* acceptLabel)
{
    return gtk_file_chooser_dialog_new(title, owner, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                       acceptLabel, GTK_RESPONSE_ACCEPT, nullptr);
}

// The start folder (in the program's path form) and, for a save panel, the proposed name.
void ApplyInitialState(GtkFileChooser* chooser, const tagOFN& ofn, bool open)
{
    if (ofn.lpstrInitialDir != nullptr && *ofn.lpstrInitialDir != 0) {
        // Win2PosixPath works in the buffer it is given, so it gets a copy and the caller's string
        // stays as it was.
        std::string folder = ofn.lpstrInitialDir;
        Win2PosixPath(folder.data(), true);
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    // An open panel has no name field to propose a name in.
    if (open || ofn.lpstrFile == nullptr || *ofn.lpstrFile == 0 || !HsIsUtf8(ofn.lpstrFile))
        return;
    std::string name = ofn.lpstrFile;
    // GTK wants a bare name here, and the proposal may carry a folder in either path style:
    // "C:\Songs\a.mid" and "/songs/a.mid" both become "a.mid".
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    gtk_file_chooser_set_current_name(chooser, name.c_str());
}

// True for whatever stands at the path, a folder included. A failing stat, for example for lack of
// access to the folder, counts as "not there".
bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs the save panel until the user settles on a name. A name given without the default
// extension gets it; when that makes it the name of an existing file, the user is asked first,
// since the panel only asked about the name as typed.
std::string RunSavePanel(GtkWidget* chooser, const std::string& extension)
{
    // The same panel is shown again when the user declines to replace a file, so the folder and
    // name can be corrected. An empty result means cancelled.
    for (;;) {
        if (HsRunChooser(chooser) != GTK_RESPONSE_ACCEPT)
            return std::string();
        const std::vector<std::string> paths = HsChosenPaths(GTK_FILE_CHOOSER(chooser));
        if (paths.empty())
            return std::string();
        std::string path = paths[0];
        // The path is final when no extension is wanted or it already has the right one. Otherwise
        // "song" with extension "mid" goes on as "song.mid", a name the panel has not checked.
        if (extension.empty() || HsFileNameHasType(path, {extension}))
            return path;
        path += "." + extension;
        if (!FileExists(path))
            return path;
        // The question shows the name without its folder. Were there no slash, rfind would give
        // npos, and adding 1 wraps to 0, so the whole path would be shown.
        const std::string question =
            "A file named \"" + path.substr(path.rfind('/') + 1) +
            "\" already exists.\nDo you want to replace it?";
        if (MessageBox(nullptr, question.c_str(), kHsFileDialogCaption,
                       MB_YESNO | MB_ICONWARNING) == IDYES)
            return path;
    }
}

}  // namespace

// Copies the chosen paths out of GTK's list, which belongs to the caller: each string is freed as
// it is copied and the list cells afterwards. No choice gives an empty vector.
std::vector<std::string> HsChosenPaths(GtkFileChooser* chooser)
{
    std::vector<std::string> paths;
    GSList* list = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = list; item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(list);
    return paths;
}

namespace {
// While a hook is set, DoModal asks it for the path instead of opening a panel. The context
// pointer is handed back to it unchanged.
HsFilePanelHook g_filePanelHook = nullptr;
void* g_filePanelContext = nullptr;
}  // namespace

// Replaces the hook that was set before; passing null brings the native panels back.
void HsSetFilePanelHook(HsFilePanelHook hook, void* context)
{
    g_filePanelHook = hook;
    g_filePanelContext = context;
}

// Returns 1 when the chosen path or paths were written to lpstrFile, and 2 when nothing was chosen
// or no panel could be shown. A result other than 1 from the buffer functions is passed on after
// the user has been told that the path does not fit.
intptr_t CFileDialog::DoModal()
{
    // The hook comes before the checks for a running GTK and the main thread, so it also answers
    // where no panel could be opened. It supplies a single path, even for a dialog that allows
    // several files.
    if (g_filePanelHook != nullptr && m_ofn.lpstrFile != nullptr && m_ofn.nMaxFile != 0) {
        const HsFilePanel panel{m_bOpenFileDialog, m_ofn.lpstrTitle, m_ofn.lpstrInitialDir,
                                m_ofn.lpstrFile, m_ofn.lpstrDefExt};
        const char* chosen = g_filePanelHook(panel, g_filePanelContext);
        if (chosen == nullptr)
            return 2;
        const int result = HsFileBufferFromPath(chosen, m_ofn.lpstrFile, m_ofn.nMaxFile);
        if (result != 1)
            HsTellPathTooLong(chosen, m_ofn.nMaxFile);
        return result;
    }
    if (!HsNativeActive() || !IsMainThread() || m_ofn.lpstrFile == nullptr || m_ofn.nMaxFile == 0)
        return 2;
    const bool open = m_bOpenFileDialog;
    // Selecting several files makes sense for opening only; the flag is ignored for a save panel.
    const bool several = open && (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    // Left empty for an open panel, since a file that exists needs no extension added. For saving
    // it becomes both the filter and the extension RunSavePanel appends.
    const std::string extension =
        open ? std::string() : HsSaveType(HsDefaultExtension(m_ofn.lpstrDefExt), GetFilterArray());
    const char* title = m_ofn.lpstrTitle != nullptr && *m_ofn.lpstrTitle != 0
                            ? m_ofn.lpstrTitle
                            : (open ? "Open" : "Save");
    GtkWidget* chooser =
        NewChooser(title, OwnerWindow(m_ofn.hwndOwner),
                   open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE,
                   open ? "_Open" : "_Save");
    if (chooser == nullptr)
        return 2;
    GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser);
    // Files without a local path are kept out, because the result is handed back as a path in a
    // plain buffer.
    gtk_file_chooser_set_local_only(fileChooser, TRUE);
    if (open) {
        gtk_file_chooser_set_select_multiple(fileChooser, several);
        // With no types in the program's filter no GTK filter is set at all, and the panel shows
        // every file.
        if (std::vector<std::string> types = GetFilterArray(); !types.empty()) {
            RestrictToTypes(fileChooser, std::move(types));
            if (HsFilterNamesAllFiles(m_szFilter, sizeof m_szFilter))
                OfferAllFiles(fileChooser);
        }
    } else {
        gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
        if (!extension.empty())
            RestrictToTypes(fileChooser, {extension});
    }
    ApplyInitialState(fileChooser, m_ofn, open);

    // Stays empty when the user cancels, whichever panel was shown; the single check below covers
    // both.
    std::vector<std::string> paths;
    if (open) {
        if (HsRunChooser(chooser) == GTK_RESPONSE_ACCEPT)
            paths = HsChosenPaths(fileChooser);
    } else if (std::string path = RunSavePanel(chooser, extension); !path.empty()) {
        paths.push_back(std::move(path));
    }
    // The panel goes away before any of the messages below appear, and before each return that
    // follows.
    gtk_widget_destroy(chooser);
    if (paths.empty())
        return 2;
    // Only names follow the folder in the buffer: files found elsewhere (a search, the recent
    // files) cannot be returned with them.
    if (several && !HsInOneFolder(paths)) {
        MessageBox(nullptr, "Please choose files of one folder only.", kHsFileDialogCaption, 1);
        return 2;
    }
    const size_t size = m_ofn.nMaxFile;
    const int result = several ? HsFileBufferFromSelection(paths, m_ofn.lpstrFile, size)
                               : HsFileBufferFromPath(paths[0], m_ofn.lpstrFile, size);
    if (result != 1 && !several)
        HsTellPathTooLong(paths[0], size);
    else if (result != 1)
        MessageBox(nullptr, "The names of the chosen files are too long together: please "
                            "choose fewer files.", kHsFileDialogCaption, MB_OK);
    return result;
}

// Returns a non-null marker when a folder was chosen and null otherwise. The marker is not a
// pointer to anything and must not be dereferenced or freed.
LPITEMIDLIST SHBrowseForFolder(_browseinfo* info)
{
    if (!HsNativeActive() || !IsMainThread())
        return nullptr;
    const char* title = info != nullptr && info->lpszTitle != nullptr && *info->lpszTitle != 0
                            ? info->lpszTitle
                            : "Choose a Folder";
    GtkWidget* chooser = NewChooser(title, OwnerWindow(info != nullptr ? info->hwndOwner : nullptr),
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Choose");
    if (chooser == nullptr)
        return nullptr;
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    std::string folder;
    if (HsRunChooser(chooser) == GTK_RESPONSE_ACCEPT) {
        if (const std::vector<std::string> paths = HsChosenPaths(GTK_FILE_CHOOSER(chooser));
            !paths.empty())
            folder = paths[0];
    }
    gtk_widget_destroy(chooser);
    if (folder.empty())
        return nullptr;
    // The marker is returned only once the path has been stored; otherwise the caller would take
    // it for a choice and ask for a path that was not kept.
    if (!HsKeepChosenFolder(folder)) {
        HsTellPathTooLong(folder, 256);
        return nullptr;
    }
    // A handle that only says "chosen": the path is kept for SHGetPathFromIDList.
    return reinterpret_cast<LPITEMIDLIST>(1);
}
