// The value controls: scroll bars over GtkScrollbar, sliders over GtkScale, spin buttons as two
// arrow buttons, progress bars over GtkProgressBar, and the tool-tip control that shows nothing.
#include <algorithm>
#include <cmath>

#include "gtk/private/ControlPeers.h"
#include "gtk/private/MsgTranslate.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"

namespace {

// Direction comes from the shape of the view: 20 by 200 is vertical, while 50 by 50, or a dead
// view, is horizontal.
bool TallerThanWide(HWND view) { return HsViewIsLive(view) && view->m_height > view->m_width; }

// A position from a fraction of a range, truncated toward zero; a value a hair below a whole
// number, as the division leaves it, counts as that number.
int PositionIn(int minimum, int maximum, double fraction)
{
    // For 0 to 100 and a fraction of 0.29, the product comes out as 28.999999999999996, which a
    // plain cast would cut to 28; the small addition gives 29. Below zero it is subtracted, so
    // that -28.999999999999996 becomes -29.
    const double exact = minimum + fraction * (maximum - minimum);
    return static_cast<int>(exact + (exact >= 0 ? 1e-9 : -1e-9));
}

// ---- realize ----------------------------------------------------------------------------

void OnScrollerRealize(GtkWidget*, gpointer data)
{
    HsSafeCall("CWndScroller::init()", [&] {
        HsNativeScroller(static_cast<HsScrollerPeer*>(data)->m_view);
    });
}

// ---- change-value -----------------------------------------------------------------------

gboolean OnScrollerChange(GtkRange*, GtkScrollType scroll, gdouble value, gpointer data)
{
    return HsSafeCall("CWndView::onScroll()", [&] {
        const int code = HsScrollCode(scroll);
        // The line arrows send nothing.
        if (code >= 0)
            static_cast<HsScrollerPeer*>(data)->UserScrolled(code, value);
        // TRUE stops GtkRange from moving the knob itself. The position shown is the view's
        // m_scrollValue, which the program sets through SetValue.
        return TRUE;
    }, TRUE);
}

// ---- value-changed ----------------------------------------------------------------------

void OnSliderMoved(GtkRange* range, gpointer data)
{
    HsSafeCall("CWndView::onScroll()", [&] {
        static_cast<HsSliderPeer*>(data)->UserMoved(gtk_range_get_value(range));
    });
}

// ---- button-press-event, button-release-event, key-release-event ----------------------

// Seen before the range's own handlers, which take these events; the event goes on to them.
gboolean OnSliderPressed(GtkWidget*, GdkEvent*, gpointer data)
{
    // Remembers that a button is down, so that UserMoved does not end the gesture early and the
    // release handler knows there is one to end.
    static_cast<HsSliderPeer*>(data)->m_held = true;
    return FALSE;
}

gboolean OnSliderReleased(GtkWidget*, GdkEvent* event, gpointer data)
{
    HsSafeCall("CWndView::onScroll()", [&] {
        auto* slider = static_cast<HsSliderPeer*>(data);
        // A button release ends any gesture begun by a press, moved or not. A key release ends one
        // only if the value changed, so letting go of Tab on the slider sends nothing.
        if (event->type == GDK_KEY_RELEASE ? slider->m_moved : slider->m_held)
            slider->UserEnded();
    });
    return FALSE;
}

// ---- clicked ----------------------------------------------------------------------------

void OnStepUp(GtkButton*, gpointer data)
{
    HsSafeCall("CWndStepper::onStep()", [&] { static_cast<HsStepperPeer*>(data)->UserStepped(1); });
}

void OnStepDown(GtkButton*, gpointer data)
{
    HsSafeCall("CWndStepper::onStep()", [&] { static_cast<HsStepperPeer*>(data)->UserStepped(-1); });
}

}  // namespace

// ---- the scroller peer ------------------------------------------------------------------

bool HsScrollerPeer::Vertical() const { return TallerThanWide(m_view); }

double HsScrollerPeer::Value() const { return HsViewIsLive(m_view) ? m_view->m_scrollValue : 0; }

void HsScrollerPeer::SetValue(double value)
{
    if (!HsViewIsLive(m_view))
        return;
    // The view keeps the position as a fraction from 0 to 1, whatever the control's range.
    // Positions outside the range therefore stop at its ends.
    m_view->m_scrollValue = std::clamp(value, 0.0, 1.0);
    // The widget's change-value reports the user alone, so showing it is quiet already.
    HsNativeScroller(m_view);
}

void HsScrollerPeer::UserScrolled(int code, double value)
{
    if (!HsViewIsLive(m_view))
        return;
    CWnd* target = HsWindowAbove(m_view);
    if (target == nullptr)
        return;
    const bool vertical = Vertical();
    // Most codes travel alone. Only a drag carries a position, worked out from the new value and
    // the target window's scroll range for this direction.
    WPARAM wParam = static_cast<WPARAM>(code);
    if (code == SB_THUMBTRACK)
        wParam = HsScrollerDragged(Widget(), m_view, vertical ? target->m_vScrollRange : target->m_hScrollRange,
                                   value);
    DispatchToMessageMap(target, vertical ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(m_view));
}

GtkWidget* HsScrollerPeer::Build()
{
    GtkWidget* bar = gtk_scrollbar_new(Vertical() ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
    ConnectTo(bar, "change-value", G_CALLBACK(OnScrollerChange));
    ConnectTo(bar, "realize", G_CALLBACK(OnScrollerRealize));
    return bar;
}

// ---- the slider peer --------------------------------------------------------------------

bool HsSliderPeer::Vertical() const { return TallerThanWide(m_view); }

// The value is pulled into the new range: 80 becomes 50 when the range turns to 0 to 50. With
// minimum above maximum it is left alone, since std::clamp requires ordered bounds.
void HsSliderPeer::SetRange(double minimum, double maximum)
{
    m_max = maximum;
    m_min = minimum;
    if (m_min <= m_max)
        m_value = std::clamp(m_value, m_min, m_max);
    if (GtkWidget* scale = Widget())
        Quietly([&] {
            // GTK refuses a range whose end lies below its start, so a reversed one such as 10 to
            // 5 is shown as 10 to 10. m_min and m_max keep what was given.
            gtk_range_set_range(GTK_RANGE(scale), m_min, std::max(m_min, m_max));
            gtk_range_set_value(GTK_RANGE(scale), m_value);
        });
    // Marks sit at values within the range, so they have to be laid out again when it changes.
    ShowTicks();
}

void HsSliderPeer::SetValue(double value)
{
    m_value = m_min <= m_max ? std::clamp(value, m_min, m_max) : value;
    if (GtkWidget* scale = Widget())
        Quietly([&] { gtk_range_set_value(GTK_RANGE(scale), m_value); });
}

void HsSliderPeer::SetTicks(int count)
{
    m_ticks = count;
    ShowTicks();
}

// The scale's values grow upward on a vertical slider, while the positions given to the program
// grow downward. With a maximum of 100, a value of 30.7 is cut to 30 and reported as 70.
// CSliderCtrl::SetPos does the reverse.
int HsSliderPeer::Position() const
{
    const int value = static_cast<int>(m_value);
    return Vertical() ? static_cast<int>(m_max) - value : value;
}

void HsSliderPeer::UserMoved(double value)
{
    m_value = value;
    m_moved = true;
    // The value is stored before the report because Position reads it. The code goes in the low
    // word and the position in the high one.
    Report(static_cast<WPARAM>(HsMakeLParam(SB_THUMBTRACK, Position())));
    // A wheel step is a whole gesture: nothing is held that would end it later.
    GdkEvent* event = gtk_get_current_event();
    const bool wheel = event != nullptr && event->type == GDK_SCROLL;
    if (event != nullptr)
        gdk_event_free(event);
    // With a button held, the end is left to its release, so a wheel turn during a drag does not
    // send it twice.
    if (wheel && !m_held)
        UserEnded();
}

void HsSliderPeer::UserEnded()
{
    // Both flags are cleared before the report, so a handler that runs during it finds the gesture
    // finished. The end message carries no position.
    m_held = false;
    m_moved = false;
    Report(SB_ENDSCROLL);
}

void HsSliderPeer::Report(WPARAM wParam) const
{
    DispatchToMessageMap(HsWindowAbove(m_view), Vertical() ? WM_VSCROLL : WM_HSCROLL, wParam,
                         reinterpret_cast<LPARAM>(m_view));
}

// Shared by Build and Take, so a slider made here and one from a dialog report in the same way.
// All handlers get the peer as data.
void HsSliderPeer::ConnectGesture(GtkWidget* scale)
{
    ConnectTo(scale, "value-changed", G_CALLBACK(OnSliderMoved));
    ConnectTo(scale, "button-press-event", G_CALLBACK(OnSliderPressed));
    ConnectTo(scale, "button-release-event", G_CALLBACK(OnSliderReleased));
    ConnectTo(scale, "key-release-event", G_CALLBACK(OnSliderReleased));
}

void HsSliderPeer::ShowTicks()
{
    GtkWidget* scale = Widget();
    if (scale == nullptr)
        return;
    // Old marks go first, as GTK adds new ones to those present. One tick lies in the middle; more
    // are spread evenly with both ends included, so five on 0 to 100 fall at 0, 25, 50, 75 and
    // 100. The m_ticks > 1 test also keeps the division from being by zero.
    gtk_scale_clear_marks(GTK_SCALE(scale));
    const GtkPositionType side = Vertical() ? GTK_POS_RIGHT : GTK_POS_BOTTOM;
    if (m_ticks == 1)
        gtk_scale_add_mark(GTK_SCALE(scale), (m_min + m_max) / 2, side, nullptr);
    for (int i = 0; m_ticks > 1 && i < m_ticks; ++i)
        gtk_scale_add_mark(GTK_SCALE(scale), m_min + i * (m_max - m_min) / (m_ticks - 1), side, nullptr);
}

GtkWidget* HsSliderPeer::Build()
{
    const bool vertical = Vertical();
    // Range and value set before the widget existed are used here. The page size is 0 because GTK
    // stops a value at the maximum less the page size, and the slider must reach its end.
    GtkAdjustment* range = gtk_adjustment_new(m_value, m_min, std::max(m_min, m_max), 1, 10, 0);
    GtkWidget* scale = gtk_scale_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, range);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    // Dragging gives whole values only, matching the integer positions sent to the program.
    gtk_range_set_round_digits(GTK_RANGE(scale), 0);
    // The maximum lies at the top of a vertical slider.
    gtk_range_set_inverted(GTK_RANGE(scale), vertical);
    Dress(scale, false);
    ConnectGesture(scale);
    return scale;
}

void HsSliderPeer::Take(GtkWidget* widget)
{
    // A dialog's scale brings its own range and value, which become the peer's. Only then are the
    // signals connected.
    GtkAdjustment* range = gtk_range_get_adjustment(GTK_RANGE(widget));
    m_min = gtk_adjustment_get_lower(range);
    m_max = gtk_adjustment_get_upper(range);
    m_value = gtk_adjustment_get_value(range);
    ConnectGesture(widget);
}

// ---- the stepper peer -------------------------------------------------------------------

void HsStepperPeer::UserStepped(int step)
{
    // The range may be given high end first, so the bounds are sorted: 100 to 0 clamps to 0
    // through 100. At a bound the value stays, but the message is still sent.
    m_value = std::clamp(m_value + step, std::min(m_min, m_max), std::max(m_min, m_max));
    const WPARAM wParam = static_cast<WPARAM>(HsMakeLParam(SB_THUMBPOSITION, m_value));
    // A stepper reports as a vertical scroll whatever its shape, with the new value beside the
    // code.
    DispatchToMessageMap(HsWindowAbove(m_view), WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(m_view));
}

GtkWidget* HsStepperPeer::Build()
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
    GtkWidget* up = gtk_button_new_from_icon_name("pan-up-symbolic", GTK_ICON_SIZE_MENU);
    GtkWidget* down = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
    for (GtkWidget* arrow : {up, down}) {
        gtk_box_pack_start(GTK_BOX(box), arrow, TRUE, TRUE, 0);
        gtk_widget_show(arrow);
    }
    Dress(box, false);
    ConnectTo(up, "clicked", G_CALLBACK(OnStepUp));
    ConnectTo(down, "clicked", G_CALLBACK(OnStepDown));
    return box;
}

// ---- the progress peer ------------------------------------------------------------------

void HsProgressPeer::SetRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    Show();
}

void HsProgressPeer::SetValue(double value)
{
    m_value = value;
    Show();
}

double HsProgressPeer::Fraction() const
{
    // A value of 10 in a range of -10 to 30 gives 20 / 40, or 0.5. An empty or reversed range
    // shows an empty bar, which also avoids dividing by zero.
    return m_max > m_min ? std::clamp((m_value - m_min) / (m_max - m_min), 0.0, 1.0) : 0.0;
}

void HsProgressPeer::Show()
{
    // Without a widget nothing is lost: the numbers are stored, and Build shows the same Fraction.
    if (GtkWidget* bar = Widget())
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), Fraction());
}

GtkWidget* HsProgressPeer::Build()
{
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), Fraction());
    Dress(bar, false);
    return bar;
}

void HsProgressPeer::Take(GtkWidget* widget)
{
    // Fraction worked backwards: a bar a quarter full, with a range of 0 to 100, gives 25.
    m_value = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)) * (m_max - m_min) + m_min;
}

// ---- CScrollBar -------------------------------------------------------------------------

CScrollBar::CScrollBar() : m_nLineStep(1), m_nPageSize(1), m_nMin(0), m_nMax(1) {}

CRuntimeClass* CScrollBar::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CScrollBar"); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    if (!HsCreatePeerControl(*this, new HsScrollerPeer(this), {style, rect, parent, id, false, false}))
        return FALSE;
    if (HsViewIsLive(m_hWnd)) {
        // A small knob the user can drag, where a window's own bars size theirs to the page.
        m_hWnd->m_knobProportion = 0.1;
        // Shows the knob size just set, which must be on the view before this call.
        HsNativeScroller(m_hWnd);
    }
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT)
{
    auto* scroller = HsPeerOf<HsScrollerPeer>(this);
    if (scroller == nullptr || info == nullptr || m_nMin == m_nMax)
        return FALSE;
    // A vertical bar keeps its fraction turned round, and SetScrollPos stores it that way. A
    // stored 0.75 on a range of 0 to 100 is therefore position 25. An empty range was refused
    // above, having no positions to tell apart.
    const double fraction = scroller->Vertical() ? 1 - scroller->Value() : scroller->Value();
    info->nMin = m_nMin;
    info->nMax = m_nMax;
    info->nPage = static_cast<UINT>(m_nPageSize);
    info->nPos = PositionIn(m_nMin, m_nMax, fraction);
    // Both positions are the same, as no separate one is kept for a drag under way.
    info->nTrackPos = info->nPos;
    return TRUE;
}

int CScrollBar::SetScrollPos(int position, BOOL)
{
    auto* scroller = HsPeerOf<HsScrollerPeer>(this);
    if (scroller == nullptr || m_nMin == m_nMax)
        return -1;
    // Position 50 in 0 to 200 is 0.25, stored as 0.75 on a vertical bar. The check above keeps the
    // divisor from being zero.
    const double fraction = static_cast<double>(position - m_nMin) / (m_nMax - m_nMin);
    scroller->SetValue(scroller->Vertical() ? 1 - fraction : fraction);
    return position;
}

// ---- CSliderCtrl ------------------------------------------------------------------------

CSliderCtrl::CSliderCtrl() : m_nLineSize(1), m_nPageSize(1) {}

CRuntimeClass* CSliderCtrl::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CSliderCtrl"); }

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    return HsCreatePeerControl(*this, new HsSliderPeer(this), {style, rect, parent, id, false, false});
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (auto* slider = HsPeerOf<HsSliderPeer>(this))
        slider->SetRange(minimum, maximum);
}

void CSliderCtrl::SetPos(int position)
{
    // On a vertical slider the position is counted from the maximum, so the range is to be set
    // first. SetPos(70) with a maximum of 100 stores 30; raising the maximum to 200 afterwards
    // makes GetPos return 170.
    if (auto* slider = HsPeerOf<HsSliderPeer>(this))
        slider->SetValue(slider->Vertical() ? slider->m_max - position : position);
}

int CSliderCtrl::GetPos() const
{
    auto* slider = HsPeerOf<HsSliderPeer>(this);
    return slider != nullptr ? slider->Position() : 0;
}

BOOL CSliderCtrl::SetTic(int count)
{
    auto* slider = HsPeerOf<HsSliderPeer>(this);
    if (slider == nullptr)
        return FALSE;
    slider->SetTicks(count);
    return TRUE;
}

int CSliderCtrl::SetLineSize(int size)
{
    if (HsPeerOf<HsSliderPeer>(this) == nullptr)
        return -1;
    m_nLineSize = size;
    return 0;
}

int CSliderCtrl::SetPageSize(int size)
{
    if (HsPeerOf<HsSliderPeer>(this) == nullptr)
        return -1;
    m_nPageSize = size;
    return 0;
}

// ---- CSpinButtonCtrl --------------------------------------------------------------------

CSpinButtonCtrl::CSpinButtonCtrl() : m_nBase(10), m_pBuddy(nullptr) {}

CRuntimeClass* CSpinButtonCtrl::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CSpinButtonCtrl"); }

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    return HsCreatePeerControl(*this, new HsStepperPeer(this), {style, rect, parent, id, false, false});
}

int CSpinButtonCtrl::SetBase(int base)
{
    // Only 16 and 10 are kept, with 10 standing in for any other base, though the caller gets back
    // the number it passed.
    m_nBase = base == 16 ? 16 : 10;
    return base;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    m_pBuddy = buddy;
    return buddy;
}

void CSpinButtonCtrl::SetRange(int low, int high)
{
    if (auto* stepper = HsPeerOf<HsStepperPeer>(this)) {
        // The value is not brought into the new range here; the next step does that.
        stepper->m_min = low;
        stepper->m_max = high;
    }
}

void CSpinButtonCtrl::SetRange32(int low, int high) { SetRange(low, high); }

int CSpinButtonCtrl::SetPos(int position)
{
    auto* stepper = HsPeerOf<HsStepperPeer>(this);
    if (stepper == nullptr)
        return -1;
    // Stored as given and without a message to the parent. With a range of 0 to 100, SetPos(150)
    // holds until the next click, which brings it to 100.
    stepper->m_value = position;
    return position;
}

// ---- CProgressCtrl ----------------------------------------------------------------------

CProgressCtrl::CProgressCtrl() = default;

CRuntimeClass* CProgressCtrl::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CProgressCtrl"); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    if (!HsCreatePeerControl(*this, new HsProgressPeer(this), {style, rect, parent, id, false, false}))
        return FALSE;
    // A progress bar has an identifier and no number.
    if (HsViewIsLive(m_hWnd)) {
        m_hWnd->m_identifier = "test";
        m_hWnd->m_tag = -1;
    }
    return TRUE;
}

void CProgressCtrl::SetRange(short low, short high) { SetRange32(low, high); }

void CProgressCtrl::SetRange32(int low, int high)
{
    if (auto* bar = HsPeerOf<HsProgressPeer>(this))
        bar->SetRange(low, high);
}

int CProgressCtrl::SetPos(int position)
{
    auto* bar = HsPeerOf<HsProgressPeer>(this);
    if (bar == nullptr)
        return -1;
    // The value is stored unclamped and only the fraction shown is limited. Position 150 fills a
    // bar of 0 to 100, and shows as 0.75 if the range later becomes 0 to 200.
    bar->SetValue(position);
    return position;
}

// ---- CToolTipCtrl -----------------------------------------------------------------------

CToolTipCtrl::CToolTipCtrl() = default;

CRuntimeClass* CToolTipCtrl::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CToolTipCtrl"); }

// Succeeds without making a view, so callers that test the result carry on.
BOOL CToolTipCtrl::Create(CWnd*, DWORD) { return TRUE; }
