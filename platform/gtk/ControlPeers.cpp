// What the control peers share: the widget a peer shows itself in, the blocking of its own
// handlers while the program changes that widget, the commands it sends, the controls'
// creation and destruction, and the records of a loaded dialog's numbered widgets.
#include "gtk/private/ControlPeers.h"

#include <cstdlib>
#include <string>

#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"

namespace {

// The controls made in code are placed in rectangles drawn for smaller controls than GTK's
// own: they drop GTK's minimum sizes and vertical padding, so that a slider fits 20 pixels and
// a progress bar any width; a push button keeps little side padding, so that a narrow one's
// caption shows.
constexpr const char* kControlCss =
    ".hs-compact, .hs-compact button, .hs-compact entry {"
    " min-height: 0; min-width: 0; padding-top: 0; padding-bottom: 0; }"
    "button.hs-compact { padding-left: 2px; padding-right: 2px; }"
    "scrolledwindow.hs-compact scrollbar slider { min-height: 6px; min-width: 6px; }"
    "scale.hs-compact { padding: 0; }"
    "scale.hs-compact slider { min-height: 12px; min-width: 12px; margin: -5px; box-shadow: none; }"
    "progressbar.hs-compact > trough { min-width: 1px; }"
    "progressbar.hs-compact > trough > progress { min-width: 0; }"
    ".hs-small, .hs-small * { font-size: 11px; }";
// Whether the style sheet above is installed on the default screen.
bool g_cssInstalled = false;

void InstallCss()
{
    GdkScreen* screen = gdk_screen_get_default();
    if (g_cssInstalled || screen == nullptr)
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kControlCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    g_cssInstalled = true;
}

bool HoldsRadioButtons(GtkWidget* widget)
{
    if (GTK_IS_RADIO_BUTTON(widget))
        return true;
    if (!GTK_IS_CONTAINER(widget) || GTK_IS_BUTTON(widget))
        return false;
    bool found = false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* node = children; node != nullptr && !found; node = node->next)
        found = HoldsRadioButtons(GTK_WIDGET(node->data));
    g_list_free(children);
    return found;
}

// A dialog's control of a kind no peer stands for: answers from its widget.
struct WidgetPeer : HsControlPeer {
    WidgetPeer() : HsControlPeer(nullptr) {}

    // Drop-down lists: the chosen item's position + 1; ranges: the value.
    int GetIntValue() const override
    {
        GtkWidget* widget = Widget();
        if (widget != nullptr && GTK_IS_COMBO_BOX(widget))
            return gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) + 1;
        if (widget != nullptr && GTK_IS_RANGE(widget))
            return static_cast<int>(gtk_range_get_value(GTK_RANGE(widget)));
        return 0;
    }

    void SetIntValue(int value) override
    {
        GtkWidget* widget = Widget();
        Quietly([&] {
            if (widget != nullptr && GTK_IS_COMBO_BOX(widget))
                gtk_combo_box_set_active(GTK_COMBO_BOX(widget), value - 1);
            else if (widget != nullptr && GTK_IS_RANGE(widget))
                gtk_range_set_value(GTK_RANGE(widget), value);
        });
    }

    // A tree view serves as a list box.
    LRESULT ListAction(UINT code, WPARAM wParam, LPARAM lParam) override
    {
        HsListPeer* list = HsListPeerOf(m_view);
        return list != nullptr ? list->ListAction(code, wParam, lParam) : 0;
    }

protected:
    GtkWidget* Build() override { return nullptr; }
    void Take(GtkWidget* widget) override;
};

// ---- changed ----------------------------------------------------------------------------

void OnComboChanged(GtkComboBox*, gpointer data)
{
    HsSafeCall("CWndWindowController::onPopupMenu()", [&] {
        static_cast<WidgetPeer*>(data)->Command(CBN_SELCHANGE);
    });
}

void WidgetPeer::Take(GtkWidget* widget)
{
    if (GTK_IS_COMBO_BOX(widget))
        ConnectTo(widget, "changed", G_CALLBACK(OnComboChanged));
}

}  // namespace

// ---- destroy ----------------------------------------------------------------------------

void HsControlPeer::OnWidgetDestroyed(GtkWidget*, gpointer data) { static_cast<HsControlPeer*>(data)->LetGo(); }

// ---- the peer ---------------------------------------------------------------------------

HsControlPeer::~HsControlPeer()
{
    if (m_widget != nullptr && g_object_get_data(G_OBJECT(m_widget), kViewKey) == m_view)
        HsNameView(m_widget, nullptr);
    LetGo();
    if (m_holdsView)
        HsReleaseView(m_view);
}

void HsControlPeer::LetGo()
{
    if (m_widget == nullptr)
        return;
    // The instances inside the widget go with it; their handlers must not outlive them.
    for (gpointer source : m_sources)
        g_signal_handlers_disconnect_matched(source, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    m_sources.clear();
    GtkWidget* widget = m_widget;
    m_widget = nullptr;
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(widget);
}

void HsControlPeer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widget != nullptr)
        gtk_widget_set_sensitive(m_widget, enabled);
}

void* HsControlPeer::MakeNativeWidget()
{
    return HsSafeCall("control widget", [&]() -> void* {
        LetGo();
        GtkWidget* widget = Build();
        if (widget == nullptr)
            return nullptr;
        Keep(widget);
        gtk_widget_set_sensitive(widget, m_enabled);
        return widget;
    }, static_cast<void*>(nullptr));
}

void HsControlPeer::Adopt(HWND view, GtkWidget* widget)
{
    m_view = view;
    HsRetainView(view);
    m_holdsView = true;
    m_enabled = gtk_widget_get_sensitive(widget);
    Take(widget);
    Keep(widget);
    // Focus changes inside the dialog find the control's view.
    HsNameView(widget, view);
}

void HsControlPeer::Keep(GtkWidget* widget)
{
    m_widget = GTK_WIDGET(g_object_ref(widget));
    g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroyed), this);
}

void HsControlPeer::ConnectTo(gpointer instance, const char* signal, GCallback handler)
{
    g_signal_connect(instance, signal, handler, this);
    for (gpointer source : m_sources)
        if (source == instance)
            return;
    m_sources.push_back(instance);
}

void HsControlPeer::Block(bool block)
{
    for (gpointer source : m_sources) {
        if (block)
            g_signal_handlers_block_matched(source, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        else
            g_signal_handlers_unblock_matched(source, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    }
}

void HsControlPeer::Command(UINT code) const
{
    if (!HsViewIsLive(m_view))
        return;
    const WPARAM wParam = static_cast<WPARAM>(code) << 16 | (static_cast<WPARAM>(m_view->m_tag) & 0xFFFF);
    DispatchToMessageMap(HsWindowAbove(m_view), WM_COMMAND, wParam, reinterpret_cast<LPARAM>(m_view));
}

void HsControlPeer::Dress(GtkWidget* widget, bool smallFont)
{
    InstallCss();
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_add_class(style, "hs-compact");
    if (smallFont)
        gtk_style_context_add_class(style, "hs-small");
}

// ---- making and ending controls ---------------------------------------------------------

BOOL HsCreatePeerControl(CWnd& wnd, HsControlPeer* peer, const HsControlCreation& how)
{
    HsControlCreation kept = how;
    kept.keepView = true;
    if (HsCreateControlView(wnd, peer, kept) == nullptr) {
        delete peer;
        return FALSE;
    }
    return TRUE;
}

HsControlWnd::~HsControlWnd() { DestroyWindow(); }

BOOL HsControlWnd::DestroyWindow()
{
    HWND view = m_hWnd;
    auto* peer = HsViewIsLive(view) ? dynamic_cast<HsControlPeer*>(view->m_control) : nullptr;
    const bool owned = peer != nullptr && peer->m_owner == this;
    // The handler of 209 may delete this object: nothing below reads a member.
    const BOOL result = CWnd::DestroyWindow();
    if (owned) {
        // A queued message may still hold the view; it must not name the peer.
        if (HsViewIsLive(view) && view->m_control == peer)
            view->m_control = nullptr;
        delete peer;
        HsReleaseView(view);
    }
    return result;
}

// ---- a dialog's controls ----------------------------------------------------------------

HsControl* HsAdoptDialogControl(HWND view, GtkWidget* widget)
{
    HsControlPeer* peer;
    if (GTK_IS_BUTTON(widget))
        peer = new HsButtonPeer(nullptr);
    else if (GTK_IS_COMBO_BOX_TEXT(widget))
        peer = new HsComboPeer(nullptr);
    else if (GTK_IS_ENTRY(widget) || GTK_IS_TEXT_VIEW(widget))
        peer = new HsEditPeer(nullptr);
    else if (GTK_IS_LABEL(widget))
        peer = new HsStaticPeer(nullptr);
    else if (GTK_IS_SCALE(widget))
        peer = new HsSliderPeer(nullptr);
    else if (GTK_IS_PROGRESS_BAR(widget))
        peer = new HsProgressPeer(nullptr);
    else if (HoldsRadioButtons(widget))
        peer = new HsRadioGroupPeer(nullptr);
    else
        peer = new WidgetPeer;
    peer->Adopt(view, widget);
    return peer;
}
