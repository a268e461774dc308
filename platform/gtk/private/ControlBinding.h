// What the list, tree and tab controls share: the record behind a control's view, the common
// creation steps, the widget of a dialog's numbered control they bind to, and the guards that
// keep the program's own changes from notifying.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/private/View.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Wnd.h"

// The record behind a control's view. A control made with Create owns its record, which keeps
// the control's state without a display and mirrors it in a widget when the view has one; a
// control of a dialog gets a record that its widget owns.
struct HsControlRecord : HsControl {
    HWND m_view = nullptr;  // may have been freed: check with HsViewIsLive
    bool m_enabled = true;

    bool IsEnabled() const override { return m_enabled; }
    // Told the control's style once PreCreateWindow has run, before the view is made.
    virtual void FromStyle(DWORD style, DWORD exStyle) {}
};

// The records of one kind that exist, so that a control never follows a stale pointer. A
// record adds itself when made and takes itself out when deleted.
template <typename T>
std::unordered_set<const T*>& HsLiveRecords()
{
    static std::unordered_set<const T*> live;
    return live;
}

template <typename T>
bool HsRecordIsLive(const T* record)
{
    return record != nullptr && HsLiveRecords<T>().count(record) != 0;
}

// Deletes the records of that kind that the control object made (T::MadeBy()).
template <typename T>
void HsDeleteRecordsMadeBy(const CWnd* maker)
{
    std::vector<const T*> made;
    for (const T* record : HsLiveRecords<T>())
        if (record->MadeBy() == maker)
            made.push_back(record);
    for (const T* record : made)
        delete record;
}

// Takes a record off its view before the record goes: the view's widget, which calls back into
// the record, is destroyed first.
void HsDetachRecord(HsControlRecord* record);

// A new GtkScrolledWindow (floating) holding a new GtkTreeView, both shown but the window.
GtkWidget* HsScrolledTreeView(GtkTreeView** tree);

struct HsControlCreation {
    DWORD style;
    RECT rect;
    CWnd* parent;
    UINT id;
    bool takeExStyle;  // the list control also takes the extended style back from the record
    bool smallFont;
    bool announce = true;  // 208, 228 and 245 follow (the edit field sends none)
    bool keepView = false;  // the window object, not the parent's view alone, holds the view
};

// The common creation of a control: the style and parent stored, the creation record through
// PreCreateWindow, a view with the id as tag and the record as its control, registered for
// wnd, added to the parent's view (hidden without style 0x2), then 208, 228 and 245 to wnd.
// The parent's view holds the view (and with keepView wnd too, until it lets go of it). Null,
// with nothing made, when the parent has no view.
HWND HsCreateControlView(CWnd& wnd, HsControlRecord* record, const HsControlCreation& how);

// The first widget below root (root included), depth first, that fits; null when none does.
GtkWidget* HsFindWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& fits);
// The widget below root (root included) whose GtkBuilder id is name, or null.
GtkWidget* HsFindNamedWidget(GtkWidget* root, const std::string& name);

// The widget of a dialog's numbered control: the view's own widget, or the widget whose
// GtkBuilder id is the view's number in the dialog's widgets above it. Null when none.
GtkWidget* HsDialogControlWidget(HWND view);

// Makes a dialog's widget stand for the control's view, so that its focus reaches the view.
void HsNameView(GtkWidget* widget, HWND view);

// The tree view a dialog's list is: the widget itself, or the one inside a scrolled window.
// Null for any other widget.
GtkWidget* HsTreeViewIn(GtkWidget* widget);

// The window object registered for the nearest view above this one, or null.
CWnd* HsWindowAbove(HWND view);

// The record of type T behind a view: the control's own record, or the one kept on the
// dialog widget that fits (made by make on first use and owned by the widget). Null without.
template <typename T>
T* HsRecordOfView(HWND view, const char* key, GtkWidget* (*fits)(GtkWidget*),
                  T* (*make)(HWND, GtkWidget*))
{
    if (!HsViewIsLive(view))
        return nullptr;
    if (auto* own = dynamic_cast<T*>(view->m_control))
        return own;
    GtkWidget* widget = fits(HsDialogControlWidget(view));
    if (widget == nullptr)
        return nullptr;
    if (auto* kept = static_cast<T*>(g_object_get_data(G_OBJECT(widget), key)))
        return kept;
    T* made = make(view, widget);
    g_object_set_data_full(G_OBJECT(widget), key, made, [](gpointer data) { delete static_cast<T*>(data); });
    return made;
}

// Makes a module's resource handle current for a scope.
class HsResourceScope {
public:
    explicit HsResourceScope(HMODULE use);
    ~HsResourceScope();
    HsResourceScope(const HsResourceScope&) = delete;
    HsResourceScope& operator=(const HsResourceScope&) = delete;

private:
    HMODULE m_saved;
};

// Holds a signal handler back for a scope, while the program changes the widget.
class HsSignalHold {
public:
    HsSignalHold(gpointer instance, gulong handler);
    ~HsSignalHold();
    HsSignalHold(const HsSignalHold&) = delete;
    HsSignalHold& operator=(const HsSignalHold&) = delete;

private:
    gpointer m_instance;
    gulong m_handler;
};

// Whether the text is there and UTF-8: texts cross to the widgets as UTF-8 only (paths and
// typed names are UTF-8; a single-byte text from data would not read back as it was set).
bool HsIsUtf8Text(const char* text);
// The text, or empty when it is not UTF-8.
std::string HsUtf8OrEmpty(const char* text);
