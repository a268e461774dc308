// The view widget: a GtkContainer with its own GdkWindow per view of the layer, placing its
// children at their frames in the layer's order, and turning GDK's drawing, mouse, wheel,
// key, drop and tooltip events into the layer's messages; plus the scrollers' widgets.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/MsgTranslate.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"

// ---- the widget type --------------------------------------------------------------------

struct HsViewWidget {
    GtkContainer parent;
    HWND view;  // null once the view has let go of the widget
};

struct HsViewWidgetClass {
    GtkContainerClass parent_class;
};

G_DEFINE_TYPE(HsViewWidget, hs_view_widget, GTK_TYPE_CONTAINER)

namespace {

// The drop target type of file names.
GtkTargetEntry g_viewUriTarget = {const_cast<char*>("text/uri-list"), 0, 0};
// The last press, to count clicks the way the program expects them.
HsClick g_lastClick;
// Mouse-ups sent to the capture window, counted for the log line.
int g_captureUps = 0;
// Where the mouse was last seen in a view, for the point of a key's message record.
struct {
    double x;
    double y;
} g_lastPointer{0, 0};
// The view painting now and its context; a paint never nests.
HWND g_paintView = nullptr;
cairo_t* g_paintCr = nullptr;

HsViewWidget* AsView(GtkWidget* widget) { return reinterpret_cast<HsViewWidget*>(widget); }

bool IsViewWidget(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_TYPE(widget, hs_view_widget_get_type());
}

// The window object the view's events go to: the one a CWndView reports to.
CWnd* Reporter(HWND view)
{
    return view != nullptr && view->m_isCWndView && view->m_enabled ? view->m_wnd : nullptr;
}

// A point in the view, y turned around for a view that counts from its bottom edge.
LPARAM Point(HWND view, double x, double y)
{
    const int px = static_cast<int>(x);
    const int py = view->m_flipped ? static_cast<int>(y) : view->m_height - static_cast<int>(y);
    return HsMakeLParam(px, py);
}

// The capture view's window object, when an event of another view must go there instead.
CWnd* CaptureTarget(HWND view)
{
    HWND capture = HsLayer().captureView;
    if (capture == nullptr || capture == view || !HsViewIsLive(capture))
        return nullptr;
    return GetControlReference(capture);
}

LPARAM ViewPointInCapture(double rootX, double rootY)
{
    POINT point{static_cast<LONG>(rootX), static_cast<LONG>(rootY)};
    ScreenToClient(HsLayer().captureView, &point);
    return HsMakeLParam(point.x, point.y);
}

// Raises the windows the children's widgets keep in the parent's window, child by child in the
// layer's order, each child's windows keeping their own order: where children overlap, a click
// goes to the one that draws on top. A control's widget has no window of its own, only input
// windows, which would otherwise stay wherever they were made.
// Each window is matched to its child once, through its owner's nearest ancestor among the
// children's widgets: a panel of many controls has many windows.
void RestackChildren(HWND parent)
{
    GtkWidget* holder = HsWidgetOf(parent);
    if (holder == nullptr || !gtk_widget_get_has_window(holder) || !gtk_widget_get_realized(holder))
        return;
    std::unordered_map<GtkWidget*, size_t> place;
    size_t n = 0;
    for (HWND child : parent->m_children) {
        if (GtkWidget* widget = HsWidgetOf(child))
            place[widget] = n;
        ++n;
    }
    struct Stacked {
        size_t child;
        GdkWindow* window;
    };
    std::vector<Stacked> order;
    GList* topFirst = gdk_window_get_children(gtk_widget_get_window(holder));
    for (GList* node = g_list_last(topFirst); node != nullptr; node = node->prev) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(node->data), &owner);
        for (auto* widget = static_cast<GtkWidget*>(owner); widget != nullptr && widget != holder;
             widget = gtk_widget_get_parent(widget))
            if (const auto found = place.find(widget); found != place.end()) {
                order.push_back({found->second, GDK_WINDOW(node->data)});
                break;
            }
    }
    g_list_free(topFirst);
    // Lowest first within a child, so each child's windows keep their own order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Stacked& a, const Stacked& b) { return a.child < b.child; });
    for (const Stacked& stacked : order)
        gdk_window_raise(stacked.window);
}

constexpr const char* kRestackPendingKey = "hostshim-restack-pending";

gboolean RestackWhenIdle(gpointer data)
{
    HsSafeCall("CWndView::restack()", [&] {
        auto* holder = static_cast<GtkWidget*>(data);
        g_object_set_data(G_OBJECT(holder), kRestackPendingKey, nullptr);
        HWND view = AsView(holder)->view;
        if (view != nullptr && HsViewIsLive(view))
            RestackChildren(view);
    });
    return G_SOURCE_REMOVE;
}

// A control's input windows exist once it is mapped: its place among its siblings follows.
// A panel maps all its controls at once, so the parent is restacked once, when they are done.
void OnControlMapped(GtkWidget* widget, gpointer)
{
    HsSafeCall("CWndView::restack()", [&] {
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (parent == nullptr || !IsViewWidget(parent) || AsView(parent)->view == nullptr ||
            g_object_get_data(G_OBJECT(parent), kRestackPendingKey) != nullptr)
            return;
        g_object_set_data(G_OBJECT(parent), kRestackPendingKey, GINT_TO_POINTER(1));
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, RestackWhenIdle, g_object_ref(parent), g_object_unref);
    });
}

void AllocateChild(HWND child)
{
    GtkWidget* widget = HsWidgetOf(child);
    if (widget == nullptr || !gtk_widget_get_visible(widget))
        return;
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(widget, &minimum, nullptr);
    // A view squeezed to no width or height shows nothing. GTK cannot lay a widget out in no
    // room (its borders would leave a negative inside), so the hidden widget keeps its
    // smallest size until the view has room again. The same for a scrolled view given less
    // room than its scroll bars need.
    const bool squeezed = GTK_IS_SCROLLED_WINDOW(widget) &&
                          (child->m_width < minimum.width || child->m_height < minimum.height);
    const bool empty = child->m_width <= 0 || child->m_height <= 0 || squeezed;
    gtk_widget_set_child_visible(widget, !empty);
    GtkAllocation frame{child->m_x, child->m_y,
                        empty ? std::max(minimum.width, 1) : child->m_width,
                        empty ? std::max(minimum.height, 1) : child->m_height};
    gtk_widget_size_allocate(widget, &frame);
}

void TakeFocus(GtkWidget* widget)
{
    gtk_widget_set_can_focus(widget, TRUE);
    gtk_widget_grab_focus(widget);
}

// ---- the widget's virtual functions -----------------------------------------------------

void Realize(GtkWidget* widget)
{
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = allocation.x;
    attributes.y = allocation.y;
    attributes.width = allocation.width;
    attributes.height = allocation.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.visual = gtk_widget_get_visual(widget);
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                            GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                            GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                            GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                            GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK;
    GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                       GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
    gtk_widget_set_window(widget, window);
    gtk_widget_register_window(widget, window);
    gtk_widget_set_realized(widget, TRUE);
    // New windows start on top; the layer's order decides.
    HWND view = AsView(widget)->view;
    if (view != nullptr && view->m_parent != nullptr)
        RestackChildren(view->m_parent);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation)
{
    gtk_widget_set_allocation(widget, allocation);
    if (gtk_widget_get_realized(widget))
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                               allocation->width, allocation->height);
    HWND view = AsView(widget)->view;
    if (view == nullptr)
        return;
    // The content view takes whatever size its window has.
    if (view->m_window != nullptr) {
        view->m_width = allocation->width;
        view->m_height = allocation->height;
    }
    for (HWND child : view->m_children)
        AllocateChild(child);
}

// The content view asks for its window's size; a non-resizable window keeps exactly that.
void PreferredSize(GtkWidget* widget, bool width, gint* minimum, gint* natural)
{
    HWND view = AsView(widget)->view;
    *minimum = *natural = 0;
    if (view == nullptr || view->m_window == nullptr)
        return;
    *natural = width ? view->m_width : view->m_height;
    *minimum = view->m_window->m_resizable ? 1 : *natural;
}

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural)
{
    PreferredSize(widget, true, minimum, natural);
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural)
{
    PreferredSize(widget, false, minimum, natural);
}

// Children in the layer's order, back to front, so that later ones draw on top.
void Forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data)
{
    HWND view = AsView(GTK_WIDGET(container))->view;
    if (view == nullptr)
        return;
    std::vector<GtkWidget*> widgets;
    for (HWND child : view->m_children)
        if (GtkWidget* widget = HsWidgetOf(child))
            widgets.push_back(widget);
    for (GtkWidget* widget : widgets)
        callback(widget, data);
}

// Destroys the widgets of the views directly inside view that sit in widget, each taking its
// own inner widgets along. Done while widget still names its view: afterwards Forall no longer
// finds them, and they would outlive widget with their views still pointing at them.
void DestroyChildWidgets(HWND view, GtkWidget* widget)
{
    for (HWND child : view->m_children) {
        GtkWidget* inner = HsWidgetOf(child);
        if (inner != nullptr && gtk_widget_get_parent(inner) == widget)
            gtk_widget_destroy(inner);
    }
}

// Children are only ever added by the layer; a removed one no longer stands for its view.
void Add(GtkContainer*, GtkWidget*) {}

void Remove(GtkContainer*, GtkWidget* widget)
{
    if (HWND view = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kViewKey))) {
        if (view->m_native == widget) {
            DestroyChildWidgets(view, widget);
            view->m_native = nullptr;
        }
        g_object_set_data(G_OBJECT(widget), kViewKey, nullptr);
    }
    if (IsViewWidget(widget))
        AsView(widget)->view = nullptr;
    gtk_widget_unparent(widget);
}

}  // namespace

static void hs_view_widget_init(HsViewWidget* self)
{
    self->view = nullptr;
    gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
    // Views take the keyboard only when clicked or asked to, never as a new window's first
    // focusable widget; TakeFocus lets them.
    gtk_widget_set_can_focus(GTK_WIDGET(self), FALSE);
}

static void hs_view_widget_class_init(HsViewWidgetClass* klass)
{
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
    widget->realize = Realize;
    widget->size_allocate = SizeAllocate;
    widget->get_preferred_width = PreferredWidth;
    widget->get_preferred_height = PreferredHeight;
    GtkContainerClass* container = GTK_CONTAINER_CLASS(klass);
    container->forall = Forall;
    container->add = Add;
    container->remove = Remove;
}

namespace {

// ---- draw -------------------------------------------------------------------------------

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer)
{
    HsSafeCall("CWndView::drawRect()", [&] {
        HWND view = AsView(widget)->view;
        if (view != nullptr && view->m_image != nullptr) {
            HsPaintImageView(view, cr);
            return;
        }
        // A window's content shows the window's background where the program draws nothing,
        // never whatever the screen held there (a frame shown before its panes exist). A window that paints its own background has just painted it
        // there; filling it again cost the display server a pass over the whole window.
        GtkWidget* top = gtk_widget_get_toplevel(widget);
        if (view != nullptr && view->m_window != nullptr &&
            (!GTK_IS_WINDOW(top) || gtk_widget_get_app_paintable(top)))
            gtk_render_background(gtk_widget_get_style_context(top), cr, 0, 0,
                                  gtk_widget_get_allocated_width(widget),
                                  gtk_widget_get_allocated_height(widget));
        if (view == nullptr || !view->m_isCWndView || view->m_wnd == nullptr)
            return;
        CWnd* wnd = view->m_wnd;
        HsBeginPaint(view, cr);
        cairo_save(cr);
        wnd->m_hPaintDC = HsHdcOf(cr);
        DispatchToMessageMap(wnd, WM_PAINT, 0, 0);
        // The handler may have destroyed the view and its window object.
        if (HsViewIsLive(view) && view->m_wnd == wnd)
            wnd->m_hPaintDC = nullptr;
        cairo_restore(cr);
        HsEndPaint();
    });
    return FALSE;  // the container then draws the children on top
}

// What GetDC drew goes over everything else in the window.
gboolean OnDrawContentAfter(GtkWidget* widget, cairo_t* cr, gpointer)
{
    HsSafeCall("CWndView::drawRect()", [&] {
        HWND view = AsView(widget)->view;
        if (view != nullptr && view->m_window != nullptr)
            HsPaintBacking(view->m_window, cr);
    });
    return FALSE;
}

// ---- button-press-event -----------------------------------------------------------------

void MouseDown(GtkWidget* widget, HWND view, const GdkEventButton* event)
{
    CWnd* wnd = Reporter(view);
    // Pressing any button ends a capture.
    HsLayer().captureView = nullptr;
    if (wnd == nullptr)
        return;
    // The view the user presses takes the keyboard, as its window makes it first responder.
    if (!gtk_widget_has_focus(widget))
        TakeFocus(widget);
    if (!HsViewIsLive(view) || view->m_wnd != wnd)
        return;

    GtkSettings* settings = gtk_widget_get_settings(widget);
    gint doubleTime = 400;
    gint doubleDistance = 5;
    g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &doubleDistance, nullptr);
    const int count = HsNextClickCount(g_lastClick, static_cast<int>(event->button), event->time,
                                       event->x_root, event->y_root, doubleTime, doubleDistance);
    g_lastClick = {static_cast<int>(event->button), event->time, event->x_root, event->y_root, count};

    const uint32_t state = event->state | HsButtonMask(static_cast<int>(event->button));
    const UINT keyState = HsKeyState(state);
    const LPARAM point = Point(view, event->x, event->y);
    const HsPress press = HsButtonPress(static_cast<int>(event->button), count, state);
    if (event->button == 1)
        HsLayer().rmbUp = press.releaseAsRight;
    if (press.askContextMenu) {
        // A right press names its place on the screen, a Control-click its place in the view.
        const LPARAM where = event->button == 1 ? point
                                                : HsMakeLParam(static_cast<int>(event->x_root),
                                                               static_cast<int>(event->y_root));
        if (DispatchToMessageMap(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view), where) != 0)
            return;
        if (!HsViewIsLive(view) || view->m_wnd != wnd)
            return;
    }
    DispatchToMessageMap(wnd, press.message, keyState, point);
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    HsSafeCall("CWndView::mouseDown()", [&] {
        // GDK follows the second press of a double click with a second event; the click
        // count already told.
        if (event->type != GDK_BUTTON_PRESS)
            return;
        if (HWND view = AsView(widget)->view)
            MouseDown(widget, view, event);
    });
    return TRUE;
}

// ---- button-release-event ---------------------------------------------------------------

void MouseUp(HWND view, const GdkEventButton* event)
{
    CWnd* wnd = Reporter(view);
    if (wnd == nullptr)
        return;
    const uint32_t state = event->state & ~HsButtonMask(static_cast<int>(event->button));
    const UINT keyState = HsKeyState(state);
    const UINT message = HsButtonRelease(static_cast<int>(event->button), HsLayer().rmbUp);
    if (CWnd* capture = CaptureTarget(view)) {
        if (event->button == 1) {
            const LPARAM point = ViewPointInCapture(event->x_root, event->y_root);
            HsTrace("mouseUp to captureWnd: %d %p (%d, %d)", ++g_captureUps, static_cast<void*>(capture),
                    static_cast<int>(static_cast<int16_t>(point)),
                    static_cast<int>(static_cast<int16_t>(point >> 16)));
            DispatchToMessageMap(capture, message, keyState, point);
        } else {
            DispatchToMessageMap(capture, message, keyState, Point(view, event->x, event->y));
        }
        return;
    }
    DispatchToMessageMap(wnd, message, keyState, Point(view, event->x, event->y));
}

gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    HsSafeCall("CWndView::mouseUp()", [&] {
        if (HWND view = AsView(widget)->view)
            MouseUp(view, event);
    });
    return TRUE;
}

// ---- motion-notify-event ----------------------------------------------------------------

gboolean OnViewMotion(GtkWidget* widget, GdkEventMotion* event, gpointer)
{
    HsSafeCall("CWndView::mouseMoved()", [&] {
        HWND view = AsView(widget)->view;
        CWnd* wnd = Reporter(view);
        if (wnd == nullptr)
            return;
        g_lastPointer = {event->x, event->y};
        const UINT keyState = HsKeyState(event->state);
        if (CWnd* capture = CaptureTarget(view)) {
            // A drag with the right or other button keeps this view's point.
            const bool leftOrNone = (event->state & (kGdkButton2 | kGdkButton3)) == 0;
            DispatchToMessageMap(capture, WM_MOUSEMOVE, keyState,
                                 leftOrNone ? ViewPointInCapture(event->x_root, event->y_root)
                                            : Point(view, event->x, event->y));
            return;
        }
        DispatchToMessageMap(wnd, WM_MOUSEMOVE, keyState, Point(view, event->x, event->y));
    });
    return TRUE;
}

// ---- enter-notify-event, leave-notify-event ---------------------------------------------

gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer)
{
    HsSafeCall("CWndView::mouseEntered()", [&] {
        // Moving into or out of a child stays inside this view.
        if (event->detail == GDK_NOTIFY_INFERIOR)
            return;
        HWND view = AsView(widget)->view;
        if (CWnd* wnd = Reporter(view))
            DispatchToMessageMap(wnd, event->type == GDK_ENTER_NOTIFY ? WM_MOUSEENTER : WM_MOUSELEAVE,
                                 HsKeyState(event->state), Point(view, event->x, event->y));
    });
    return FALSE;
}

// ---- scroll-event -----------------------------------------------------------------------

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer)
{
    HsSafeCall("CWndView::scrollWheel()", [&] {
        HWND view = AsView(widget)->view;
        CWnd* wnd = Reporter(view);
        if (wnd == nullptr)
            return;
        const int amount = HsWheelAmount(HsWheelDelta(event->direction), event->state);
        if (amount == 0)
            return;
        const UINT keyState = HsKeyState(event->state);
        DispatchToMessageMap(wnd, WM_MOUSEWHEEL, HsMakeLParam(static_cast<int>(keyState), amount),
                             Point(view, event->x, event->y));
    });
    return TRUE;
}

// ---- key-press-event, key-release-event -------------------------------------------------

HsKey KeyOf(GtkWidget* widget, const GdkEventKey* event)
{
    guint base = event->keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
    gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                        static_cast<GdkModifierType>(0), 0, &base, nullptr,
                                        nullptr, nullptr);
    return HsTranslateKey(event->keyval, base, event->state);
}

// Whether a window on the parent chain takes the key before it becomes a character.
bool Consumed(CWnd* wnd, MSG& record)
{
    for (CWnd* object = wnd; object != nullptr && object->m_hWnd != nullptr;
         object = object->m_pParentWnd) {
        if (object->PreTranslateMessage(&record))
            return true;
        if (object->m_hAccelTable != nullptr &&
            TranslateAccelerator(object->m_hWnd, object->m_hAccelTable, &record))
            return true;
    }
    return false;
}

void KeyDown(GtkWidget* widget, HWND view, const GdkEventKey* event)
{
    CWnd* wnd = Reporter(view);
    const HsKey key = KeyOf(widget, event);
    if (wnd == nullptr || key.character == 0)
        return;
    const LPARAM codeParam = static_cast<LPARAM>(key.macCode) << 16;
    DispatchToMessageMap(wnd, WM_KEYDOWN, key.value, codeParam);
    if (!HsViewIsLive(view) || view->m_wnd != wnd)
        return;

    MSG record{};
    record.hwnd = view;
    record.message = WM_CHAR;
    record.wParam = key.value;
    record.lParam = codeParam & 0xFF0000;
    record.time = static_cast<uint64_t>(event->time / 1000.0 / 3 * 50);
    record.pt = {static_cast<LONG>(g_lastPointer.x), static_cast<LONG>(g_lastPointer.y)};
    if (Consumed(wnd, record))
        return;
    if (key.typesCharacter && HsViewIsLive(view) && view->m_wnd == wnd)
        DispatchToMessageMap(wnd, WM_CHAR, key.character & 0xFF, codeParam & 0xF0000);
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    return HsSafeCall("CWndView::keyDown()", [&] {
        HWND view = AsView(widget)->view;
        if (Reporter(view) == nullptr || KeyOf(widget, event).character == 0)
            return FALSE;
        KeyDown(widget, view, event);
        return TRUE;
    }, FALSE);
}

gboolean OnKeyRelease(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    return HsSafeCall("CWndView::keyUp()", [&] {
        HWND view = AsView(widget)->view;
        CWnd* wnd = Reporter(view);
        const HsKey key = KeyOf(widget, event);
        if (wnd == nullptr || key.character == 0)
            return FALSE;
        DispatchToMessageMap(wnd, WM_KEYUP, key.character, static_cast<LPARAM>(key.macCode) << 16);
        return TRUE;
    }, FALSE);
}

// ---- drag-motion, drag-drop, drag-data-received -----------------------------------------

bool TakesDrops(HWND view) { return view != nullptr && view->m_acceptsFiles && view->m_enabled; }

gboolean OnViewDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    return HsSafeCall("CWndView::draggingEntered()", [&] {
        HWND view = AsView(widget)->view;
        const GdkDragAction offered = gdk_drag_context_get_actions(context);
        GdkDragAction action = (offered & GDK_ACTION_LINK) ? GDK_ACTION_LINK
                               : (offered & GDK_ACTION_COPY) ? GDK_ACTION_COPY
                                                             : static_cast<GdkDragAction>(0);
        if (!TakesDrops(view) || gtk_drag_dest_find_target(widget, context, nullptr) == GDK_NONE)
            action = static_cast<GdkDragAction>(0);
        gdk_drag_status(context, action, time);
        return action != 0 ? TRUE : FALSE;
    }, FALSE);
}

gboolean OnViewDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    return HsSafeCall("CWndView::performDragOperation()", [&] {
        GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
        if (!TakesDrops(AsView(widget)->view) || target == GDK_NONE) {
            gtk_drag_finish(context, FALSE, FALSE, time);
            return TRUE;
        }
        gtk_drag_get_data(widget, context, target, time);
        return TRUE;
    }, FALSE);
}

void OnViewDragData(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                guint, guint time, gpointer)
{
    bool done = false;
    HsSafeCall("CWndView::performDragOperation()", [&] {
        HWND view = AsView(widget)->view;
        HsDropList list = HsDropListFromUris(gtk_selection_data_get_uris(data));
        if (!TakesDrops(view) || list.paths.empty())
            return;
        done = true;
        gtk_drag_finish(context, TRUE, FALSE, time);
        DispatchToMessageMap(view->m_wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
    });
    if (!done)
        gtk_drag_finish(context, FALSE, FALSE, time);
}

// ---- query-tooltip ----------------------------------------------------------------------

gboolean OnQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean, GtkTooltip* tooltip, gpointer)
{
    return HsSafeCall("CWndView::tooltip()", [&] {
        HWND view = AsView(widget)->view;
        if (view == nullptr)
            return FALSE;
        CWnd* wnd = view->m_wnd != nullptr ? view->m_wnd : GetControlReference(view);
        for (const HsTooltip& tip : view->m_tooltips) {
            if (x < tip.x || y < tip.y || x >= tip.x + tip.width || y >= tip.y + tip.height)
                continue;
            if (wnd == nullptr || wnd->m_tooltipText.IsEmpty())
                return FALSE;
            gtk_tooltip_set_text(tooltip, wnd->m_tooltipText);
            GdkRectangle area{tip.x, tip.y, tip.width, tip.height};
            gtk_tooltip_set_tip_area(tooltip, &area);
            return TRUE;
        }
        return FALSE;
    }, FALSE);
}

// ---- the scroller's change-value --------------------------------------------------------

// The layer's scrollers hold a position from 0 to 1 and a knob size; the adjustment runs
// from 0 to 1 with the knob size as its page.
void ShowScroller(GtkWidget* widget, HWND view)
{
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(widget));
    const double page = std::clamp(view->m_knobProportion, 0.0, 1.0);
    const double value = std::clamp(view->m_scrollValue * (1 - page), 0.0, 1 - page);
    // A scroller told what it shows already is left alone: a configured adjustment redraws its
    // bar, and with it the window below, whose paint may set its bar again (for ever).
    if (gtk_adjustment_get_lower(adjustment) == 0 && gtk_adjustment_get_upper(adjustment) == 1 &&
        gtk_adjustment_get_page_size(adjustment) == page &&
        gtk_adjustment_get_value(adjustment) == value)
        return;
    gtk_adjustment_configure(adjustment, value, 0, 1, 0.05, page > 0 ? page : 0.1, page);
}

gboolean OnViewScrollerChange(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer)
{
    return HsSafeCall("CWndView::onScroll()", [&] {
        HWND scroller = HsViewOfWidget(GTK_WIDGET(range));
        if (scroller == nullptr || scroller->m_parent == nullptr)
            return TRUE;
        CWnd* wnd = scroller->m_parent->m_wnd;
        const int code = HsScrollCode(scroll);
        if (wnd == nullptr || code < 0)
            return TRUE;
        const bool vertical = scroller->m_height > scroller->m_width;
        if ((vertical ? wnd->m_bVScrollGuard : wnd->m_bHScrollGuard) != 0)
            return TRUE;
        WPARAM wParam = static_cast<WPARAM>(code);
        if (code == 5)
            wParam = HsScrollerDragged(GTK_WIDGET(range), scroller,
                                       vertical ? wnd->m_vScrollRange : wnd->m_hScrollRange, value);
        DispatchToMessageMap(wnd, vertical ? WM_VSCROLL : WM_HSCROLL, wParam,
                             reinterpret_cast<LPARAM>(scroller));
        return TRUE;
    }, TRUE);
}

// ---- making and dropping widgets --------------------------------------------------------

void ConnectViewSignals(GtkWidget* widget, HWND view)
{
    g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), nullptr);
    if (view->m_window != nullptr)
        g_signal_connect_after(widget, "draw", G_CALLBACK(OnDrawContentAfter), nullptr);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButtonRelease), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnViewMotion), nullptr);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnCrossing), nullptr);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnCrossing), nullptr);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), nullptr);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKeyRelease), nullptr);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnViewDragMotion), nullptr);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnViewDragDrop), nullptr);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnViewDragData), nullptr);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(OnQueryTooltip), nullptr);
}

void ApplyAcceptFiles(GtkWidget* widget, bool accept)
{
    if (accept)
        gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), &g_viewUriTarget, 1,
                          static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    else
        gtk_drag_dest_unset(widget);
}

// A dialog's layout is a GtkFixed that the layer does not lay out: a view made in code
// inside it stands at its frame there, its size asked for.
void PlaceInLayout(HWND view, GtkWidget* widget)
{
    GtkWidget* layout = gtk_widget_get_parent(widget);
    if (layout == nullptr || !GTK_IS_FIXED(layout))
        return;
    const bool empty = view->m_width <= 0 || view->m_height <= 0;
    gtk_widget_set_child_visible(widget, !empty);
    gtk_widget_set_size_request(widget, std::max(view->m_width, 1), std::max(view->m_height, 1));
    gtk_fixed_move(GTK_FIXED(layout), widget, view->m_x, view->m_y);
}

// The layout destroys its children with itself, with no word to the layer: the view lets go
// of the widget first, its own children's widgets going with it as Remove does.
void OnLayoutChildDestroyed(GtkWidget* widget, gpointer)
{
    HWND view = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kViewKey));
    if (view == nullptr || view->m_native != widget)
        return;
    DestroyChildWidgets(view, widget);
    view->m_native = nullptr;
    g_object_set_data(G_OBJECT(widget), kViewKey, nullptr);
    if (IsViewWidget(widget))
        AsView(widget)->view = nullptr;
}

// Shown scrollers whose widgets wait for the next drawing: a window made small often shows its
// bars only until it is sized to its place, and making a bar's widget costs far more than the
// rest of it.
std::vector<HWND> g_pendingScrollers;
guint g_pendingIdle = 0;
bool g_makingScrollers = false;

void QueueScroller(HWND view)
{
    if (std::find(g_pendingScrollers.begin(), g_pendingScrollers.end(), view) == g_pendingScrollers.end())
        g_pendingScrollers.push_back(view);
    // Before GTK lays out and draws its windows.
    if (g_pendingIdle == 0)
        g_pendingIdle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer) -> gboolean {
            g_pendingIdle = 0;
            HsMakePendingScrollers();
            return G_SOURCE_REMOVE;
        }, nullptr, nullptr);
}

// Gives a view and its subtree widgets under a parent widget: a view widget, or the layout
// of a dialog loaded from a file.
void Attach(HWND view, GtkWidget* parent)
{
    // A hidden scroller gets its widget when it is first shown: most never are, and a
    // window's bars are made at every open. A shown one gets it before its window draws.
    if (view->m_native != nullptr || (view->m_isScroller && view->m_hidden))
        return;
    if (view->m_isScroller && !g_makingScrollers) {
        QueueScroller(view);
        return;
    }
    GtkWidget* widget = HsMakeViewWidget(view);
    view->m_native = widget;
    if (GTK_IS_FIXED(parent)) {
        gtk_fixed_put(GTK_FIXED(parent), widget, view->m_x, view->m_y);
        g_signal_connect(widget, "destroy", G_CALLBACK(OnLayoutChildDestroyed), nullptr);
        PlaceInLayout(view, widget);
    } else {
        gtk_widget_set_parent(widget, parent);
    }
    if (!IsViewWidget(widget))
        g_signal_connect_after(widget, "map", G_CALLBACK(OnControlMapped), nullptr);
    gtk_widget_set_visible(widget, !view->m_hidden);
    for (HWND child : view->m_children)
        Attach(child, widget);
    if (!view->m_tooltips.empty())
        HsNativeTooltips(view);
}

// Runs a change that gives a view's widget to its parent or shows or hides it there. GTK
// redraws the whole parent for each child it gains or shows, its other children included; only
// the child's area changes. An editor's open drew its whole main frame so.
template <typename Change>
void RedrawingOnlyChild(HWND view, GtkWidget* parent, Change change)
{
    // A child's place is in its parent's own window.
    GdkWindow* window = gtk_widget_get_realized(parent) && gtk_widget_get_has_window(parent)
                            ? gtk_widget_get_window(parent)
                            : nullptr;
    cairo_region_t* pending = window != nullptr ? gdk_window_get_update_area(window) : nullptr;
    change();
    if (window == nullptr)
        return;
    if (cairo_region_t* whole = gdk_window_get_update_area(window))
        cairo_region_destroy(whole);
    if (pending != nullptr) {
        gdk_window_invalidate_region(window, pending, TRUE);
        cairo_region_destroy(pending);
    }
    if (view->m_width > 0 && view->m_height > 0) {
        const GdkRectangle area{view->m_x, view->m_y, view->m_width, view->m_height};
        gdk_window_invalidate_rect(window, &area, TRUE);
    }
}

}  // namespace

// ---- the layer's calls ------------------------------------------------------------------

WPARAM HsScrollerDragged(GtkWidget* widget, HWND scroller, const HsScrollRange& limits, double value)
{
    // The knob follows the mouse; its new place is the position the window hears.
    const double page = std::clamp(scroller->m_knobProportion, 0.0, 1.0);
    scroller->m_scrollValue = page < 1 ? std::clamp(value / (1 - page), 0.0, 1.0) : 0.0;
    const int position = static_cast<int>(scroller->m_scrollValue * (limits.max - limits.min) + limits.min);
    ShowScroller(widget, scroller);
    return static_cast<WPARAM>(HsMakeLParam(5, position));
}

GtkWidget* HsMakeViewWidget(HWND view)
{
    GtkWidget* widget = nullptr;
    if (view->m_control != nullptr)
        widget = static_cast<GtkWidget*>(view->m_control->MakeNativeWidget());
    if (widget != nullptr) {
        // A control draws and takes its events in a widget of its own.
    } else if (view->m_isScroller) {
        const bool vertical = view->m_height > view->m_width;
        widget = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL,
                                   nullptr);
        ShowScroller(widget, view);
        g_signal_connect(widget, "change-value", G_CALLBACK(OnViewScrollerChange), nullptr);
    } else {
        widget = GTK_WIDGET(g_object_new(hs_view_widget_get_type(), nullptr));
        AsView(widget)->view = view;
        ConnectViewSignals(widget, view);
        if (view->m_acceptsFiles)
            ApplyAcceptFiles(widget, true);
    }
    g_object_set_data(G_OBJECT(widget), kViewKey, view);
    return widget;
}

HWND HsViewOfWidget(GtkWidget* widget)
{
    for (; widget != nullptr; widget = gtk_widget_get_parent(widget))
        if (auto* view = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kViewKey)))
            return view;
    return nullptr;
}

void HsNativeViewAttach(HWND view)
{
    if (!HsViewIsLive(view) || view->m_parent == nullptr)
        return;
    GtkWidget* parent = HsWidgetOf(view->m_parent);
    if (parent == nullptr)
        return;
    // A dialog's pane stands for its layout; only views made in code get widgets there, as
    // its numbered controls are the layout's own widgets.
    if (GTK_IS_FIXED(parent) && view->m_isCWndView) {
        Attach(view, parent);
        return;
    }
    if (!IsViewWidget(parent))
        return;
    RedrawingOnlyChild(view, parent, [&] {
        Attach(view, parent);
        RestackChildren(view->m_parent);
        AllocateChild(view);
    });
}

void HsNativeViewDetach(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr)
        return;
    DestroyChildWidgets(view, widget);
    if (IsViewWidget(widget))
        AsView(widget)->view = nullptr;
    view->m_native = nullptr;
    g_object_set_data(G_OBJECT(widget), kViewKey, nullptr);
    gtk_widget_destroy(widget);
}

void HsNativeViewFrame(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr)
        return;
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent != nullptr && GTK_IS_FIXED(parent))
        PlaceInLayout(view, widget);
    else if (parent != nullptr && IsViewWidget(parent) && gtk_widget_get_realized(parent))
        AllocateChild(view);
    else
        gtk_widget_queue_resize(widget);
}

void HsNativeViewVisible(HWND view)
{
    if (GtkWidget* widget = HsWidgetOf(view)) {
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (parent == nullptr || !IsViewWidget(parent)) {
            gtk_widget_set_visible(widget, !view->m_hidden);
        } else {
            RedrawingOnlyChild(view, parent, [&] {
                gtk_widget_set_visible(widget, !view->m_hidden);
                if (!view->m_hidden)
                    AllocateChild(view);
            });
        }
    } else if (view->m_isScroller) {
        if (!view->m_hidden)
            HsNativeViewAttach(view);
    } else if (GtkWidget* control = HsDialogControlWidget(view)) {
        // A dialog's control is its layout's widget, which the view does not hold.
        gtk_widget_set_visible(control, !view->m_hidden);
    }
}

void HsNativeRestack(HWND parent)
{
    if (HsWidgetOf(parent) == nullptr)
        return;
    RestackChildren(parent);
    if (GtkWidget* widget = HsWidgetOf(parent))
        gtk_widget_queue_draw(widget);
}

void HsNativeInvalidate(HWND view, const RECT* rect)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr)
        return;
    if (rect == nullptr)
        gtk_widget_queue_draw(widget);
    else
        gtk_widget_queue_draw_area(widget, rect->left, rect->top, rect->right - rect->left,
                                   rect->bottom - rect->top);
}

void HsMakePendingScrollers(HWND owner)
{
    std::vector<HWND> pending;
    if (owner == nullptr) {
        pending.swap(g_pendingScrollers);
    } else {
        const auto own = std::stable_partition(g_pendingScrollers.begin(), g_pendingScrollers.end(),
                                               [&](HWND view) { return !HsViewIsLive(view) || view->m_parent != owner; });
        pending.assign(own, g_pendingScrollers.end());
        g_pendingScrollers.erase(own, g_pendingScrollers.end());
    }
    g_makingScrollers = true;
    for (HWND view : pending) {
        // A view that went, or a bar hidden again, has no widget to get.
        if (HsViewIsLive(view) && view->m_isScroller && !view->m_hidden && view->m_native == nullptr)
            HsNativeViewAttach(view);
    }
    g_makingScrollers = false;
}

void HsNativeUpdate(HWND view)
{
    // The window's own bars are drawn with it; those of the windows inside it come before the
    // next frame, as they are drawn with those windows.
    HsMakePendingScrollers(view);
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr || !gtk_widget_get_realized(widget))
        return;
    // GTK has no other way to draw at once outside its frame clock.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gdk_window_process_updates(gtk_widget_get_window(widget), TRUE);
#pragma GCC diagnostic pop
}

void HsNativeFocus(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr)
        return;
    // A window that has the focus already is not presented again: that costs round trips to
    // the X server, and windows take the focus many times as they are made.
    if (GtkWidget* top = gtk_widget_get_toplevel(widget);
        GTK_IS_WINDOW(top) && !gtk_window_is_active(GTK_WINDOW(top)))
        gtk_window_present(GTK_WINDOW(top));
    if (IsViewWidget(widget))
        TakeFocus(widget);
    else
        gtk_widget_grab_focus(widget);
}

void HsNativeScroller(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget != nullptr && GTK_IS_RANGE(widget))
        ShowScroller(widget, view);
}

void HsNativeScrollPixels(HWND view, const RECT& area, int dx, int dy)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget == nullptr || !gtk_widget_get_realized(widget) || !IsViewWidget(widget))
        return;
    const cairo_rectangle_int_t box{area.left, area.top, area.right - area.left, area.bottom - area.top};
    cairo_region_t* region = cairo_region_create_rectangle(&box);
    gdk_window_move_region(gtk_widget_get_window(widget), region, dx, dy);
    cairo_region_destroy(region);
}

void HsNativeViewAcceptFiles(HWND view)
{
    GtkWidget* widget = HsWidgetOf(view);
    if (widget != nullptr && IsViewWidget(widget))
        ApplyAcceptFiles(widget, view->m_acceptsFiles);
}

void HsNativeTooltips(HWND view)
{
    if (GtkWidget* widget = HsWidgetOf(view))
        gtk_widget_set_has_tooltip(widget, !view->m_tooltips.empty());
}

// ---- painting ---------------------------------------------------------------------------

void HsBeginPaint(HWND view, cairo_t* cr)
{
    g_paintView = view;
    g_paintCr = cr;
}

void HsEndPaint()
{
    g_paintView = nullptr;
    g_paintCr = nullptr;
}

cairo_t* HsCurrentPaint(HWND view) { return view == nullptr || view == g_paintView ? g_paintCr : nullptr; }

bool HsNativeNeedsToDraw(HWND view, const RECT& rect)
{
    cairo_t* cr = HsCurrentPaint(view);
    if (cr == nullptr)
        return false;
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return rect.left < x2 && rect.right > x1 && rect.top < y2 && rect.bottom > y1;
}

LRESULT DispatchToMessageMap(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wnd == nullptr)
        return 0;
    return HsSafeCall("CWndView message", [&] { return wnd->WindowProc(message, wParam, lParam); },
                      static_cast<LRESULT>(0));
}
