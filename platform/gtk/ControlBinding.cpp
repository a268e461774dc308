// The common creation of the list, tree and tab controls, and how they find the widget of a
// dialog's numbered control.
#include "gtk/private/ControlBinding.h"

#include <functional>
#include <string>

#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Utf8.h"

// Links a control's view, its record and its window object, and finds the GTK widget behind a
// dialog's numbered control. The widget searches go depth first and stop at the first match,
// giving null when nothing fits. HsCreateControlView works in a fixed order: live-parent check,
// PreCreateWindow, style hand-over to the record, linking, then the creation messages. The two
// scope classes change shared state when built and restore it when destroyed.
GtkWidget* HsFindWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& fits)
{
    if (fits(root))
        return root;
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* node = children; node != nullptr && found == nullptr; node = node->next)
        found = HsFindWidget(GTK_WIDGET(node->data), fits);
    g_list_free(children);
    return found;
}

GtkWidget* HsFindNamedWidget(GtkWidget* root, const std::string& name)
{
    return HsFindWidget(root, [&](GtkWidget* widget) {
        if (!GTK_IS_BUILDABLE(widget))
            return false;
        const char* id = gtk_buildable_get_name(GTK_BUILDABLE(widget));
        return id != nullptr && name == id;
    });
}

void HsDetachRecord(HsControlRecord* record)
{
    // Only a view that still names this record is detached, so a late call leaves a view alone
    // once another record has taken it over.
    if (HsViewIsLive(record->m_view) && record->m_view->m_control == record) {
        HsNativeViewDetach(record->m_view);
        record->m_view->m_control = nullptr;
    }
}

GtkWidget* HsScrolledTreeView(GtkTreeView** tree)
{
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    GtkWidget* inner = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(scroll), inner);
    // Showing the scroller alone does not show its child, so the tree is shown here.
    gtk_widget_show(inner);
    *tree = GTK_TREE_VIEW(inner);
    return scroll;
}

// Returns null without touching the record when there is no live parent; the caller still has to
// dispose of the record then. With keepView the creation reference stays, and its holder must
// release it later.
HWND HsCreateControlView(CWnd& wnd, HsControlRecord* record, const HsControlCreation& how)
{
    if (how.parent == nullptr || !HsViewIsLive(how.parent->m_hWnd))
        return nullptr;
    wnd.m_dwStyle = how.style;
    wnd.m_pParentWnd = how.parent;

    CREATESTRUCT cs{};
    cs.hInstance = AfxGetResourceHandle();
    cs.hwndParent = how.parent->m_hWnd;
    cs.cy = how.rect.bottom - how.rect.top;
    cs.cx = how.rect.right - how.rect.left;
    cs.y = how.rect.top;
    cs.x = how.rect.left;
    cs.style = static_cast<LONG>(how.style);
    // PreCreateWindow may edit cs. The view is made from cs and not from the rectangle in how, so
    // changes to position, size and style take effect.
    wnd.PreCreateWindow(cs);
    wnd.m_dwStyle = static_cast<DWORD>(cs.style);
    if (how.takeExStyle)
        wnd.m_dwExStyle = cs.dwExStyle;
    record->FromStyle(wnd.m_dwStyle, wnd.m_dwExStyle);

    HWND view = HWND__::Make(cs.x, cs.y, cs.cx, cs.cy);
    view->m_tag = how.id;
    view->m_control = record;
    view->m_hidden = (wnd.m_dwStyle & WS_VISIBLE) == 0;
    record->m_view = view;
    wnd.m_hWnd = view;
    SetControlReference(view, &wnd);
    how.parent->m_hWnd->AddChild(view);
    // The parent's view holds the view from here on.
    if (!how.keepView)
        HsReleaseView(view);
    if (how.smallFont)
        wnd.ApplySmallFont();

    if (!how.announce)
        return view;
    // The messages come last so that a handler finds the view, record and parent already linked.
    wnd.WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    wnd.WindowProc(WM_SIZE, 2, HsMakeLParam(cs.cx, cs.cy));
    wnd.WindowProc(WM_MOVE, 0, HsMakeLParam(cs.x, cs.y));
    return view;
}

GtkWidget* HsDialogControlWidget(HWND view)
{
    if (!HsViewIsLive(view))
        return nullptr;
    if (GtkWidget* own = HsWidgetOf(view))
        return own;
    if (view->m_tag < 0)
        return nullptr;
    const std::string name = std::to_string(view->m_tag);
    // The nearest ancestor with a widget ends the climb, even if the name is not found in it. A
    // tag of 1005 looks for the id "1005".
    for (HWND above = view->m_parent; above != nullptr; above = above->m_parent)
        if (GtkWidget* root = HsWidgetOf(above))
            return HsFindNamedWidget(root, name);
    return nullptr;
}

void HsNameView(GtkWidget* widget, HWND view)
{
    // GTK keeps only the bare pointer and does not hold the view; passing null clears it.
    g_object_set_data(G_OBJECT(widget), "hostshim-view", view);
}

GtkWidget* HsTreeViewIn(GtkWidget* widget)
{
    // An empty scroller yields a null child, hence the second null test below.
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget != nullptr && GTK_IS_TREE_VIEW(widget) ? widget : nullptr;
}

CWnd* HsWindowAbove(HWND view)
{
    if (!HsViewIsLive(view))
        return nullptr;
    // The climb starts at the parent, so the view's own window is not returned.
    for (HWND above = view->m_parent; above != nullptr; above = above->m_parent)
        if (CWnd* wnd = GetControlReference(above))
            return wnd;
    return nullptr;
}

HsResourceScope::HsResourceScope(HMODULE use) : m_saved(AfxGetResourceHandle())
{
    AfxSetResourceHandle(use);
}

HsResourceScope::~HsResourceScope() { AfxSetResourceHandle(m_saved); }

HsSignalHold::HsSignalHold(gpointer instance, gulong handler) : m_instance(instance), m_handler(handler)
{
    // GLib counts blocks, so holds on one handler can nest; the destructor repeats this test to
    // keep the counts paired.
    if (m_instance != nullptr && m_handler != 0)
        g_signal_handler_block(m_instance, m_handler);
}

HsSignalHold::~HsSignalHold()
{
    if (m_instance != nullptr && m_handler != 0)
        g_signal_handler_unblock(m_instance, m_handler);
}

bool HsIsUtf8Text(const char* text) { return text != nullptr && HsIsUtf8(text); }

// Text that is null or not valid UTF-8 becomes empty as a whole, because GTK accepts only UTF-8.
std::string HsUtf8OrEmpty(const char* text) { return HsIsUtf8Text(text) ? text : std::string(); }
