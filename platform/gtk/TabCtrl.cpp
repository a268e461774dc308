// CTabCtrl: a row of linked toggle buttons, one of them down, standing for a segmented control.
// The labels and the selection live in the layer; the buttons show them.
#include <algorithm>
#include <vector>

#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/Segments.h"
#include "hostshim/PropertySheet.h"

namespace {

// Keeps a tab row's labels and selection in an HsSegments record and mirrors them in linked GTK
// toggle buttons. A record is made either by CTabCtrl::Create or, for a box that came with a
// dialog, on the first HsSegmentsOfView. A user's press goes through OnToggled, which selects the
// tab and then sends TCN_SELCHANGE to the parent. Changes made from code raise m_quiet, so the
// buttons' own signals are not taken for presses.
constexpr const char* kSegmentsKey = "hostshim-segments";
// Each button carries its index under this key, and OnToggled reads it back.
constexpr const char* kSegmentKey = "hostshim-segment";

GtkWidget* FitsBox(GtkWidget* widget) { return widget != nullptr && GTK_IS_BOX(widget) ? widget : nullptr; }

// The record has no CTabCtrl as its owner, so the deletions by owner in CTabCtrl leave it alone.
HsSegments* MakeDialogSegments(HWND view, GtkWidget* box)
{
    auto* segments = new HsSegments(nullptr);
    segments->m_view = view;
    HsNameView(box, view);
    segments->Bind(box);
    return segments;
}

// ---- toggled ----------------------------------------------------------------------------

// The user pressed a tab: it is the selected one, also when it was already, and the parent
// hears of it.
void OnToggled(GtkToggleButton* button, gpointer data)
{
    HsSafeCall("CWndView::onTab()", [&] {
        auto* segments = static_cast<HsSegments*>(data);
        // Setting a button from code emits "toggled" as well. Without this check Select would call
        // itself again through the signal and send false notifications.
        if (segments->m_quiet)
            return;
        const int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kSegmentKey));
        // Pressing the tab that is down would lift it; Select pushes it down again, so one stays
        // chosen. It runs before the notification because the receiver reads m_selected.
        segments->Select(index);
        HWND view = segments->m_view;
        CWnd* parent = HsWindowAbove(view);
        if (parent == nullptr)
            return;
        // The header lives on the stack, so a receiver may use it only during the call.
        NMHDR header{view, static_cast<UINT>(view->m_tag), TCN_SELCHANGE};
        DispatchToMessageMap(parent, WM_NOTIFY, static_cast<WPARAM>(view->m_tag),
                             reinterpret_cast<LPARAM>(&header));
    });
}

void OnBoxDestroy(GtkWidget*, gpointer data) { static_cast<HsSegments*>(data)->ForgetWidgets(); }

}  // namespace

// ---- the segments -----------------------------------------------------------------------

HsSegments::HsSegments(CTabCtrl* owner) : m_owner(owner) { HsLiveRecords<HsSegments>().insert(this); }

HsSegments::~HsSegments()
{
    HsLiveRecords<HsSegments>().erase(this);
    HsDetachRecord(this);
    ForgetWidgets();
}

const CWnd* HsSegments::MadeBy() const { return m_owner; }

// Drops the widget pointers without destroying anything. The labels and the selection remain, and
// Bind can show them in another box.
void HsSegments::ForgetWidgets()
{
    m_box = nullptr;
    m_buttons.clear();
}

void HsSegments::SetEnabled(bool enabled)
{
    // Remembered even without a box; Bind applies it later.
    m_enabled = enabled;
    if (m_box != nullptr)
        gtk_widget_set_sensitive(m_box, enabled);
}

void* HsSegments::MakeNativeWidget()
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    Bind(box);
    return box;
}

void HsSegments::Bind(GtkWidget* box)
{
    m_box = box;
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "linked");
    gtk_widget_set_sensitive(box, m_enabled);
    g_signal_connect(box, "destroy", G_CALLBACK(OnBoxDestroy), this);
    ShowSegments();
}

// Rebuilds all the buttons from the labels. Does nothing without a box, since Bind calls it once
// there is one.
void HsSegments::ShowSegments()
{
    if (m_box == nullptr)
        return;
    m_quiet = true;
    for (GtkWidget* button : m_buttons)
        gtk_widget_destroy(button);
    m_buttons.clear();
    for (int index = 0; index < Count(); ++index) {
        GtkWidget* button = gtk_toggle_button_new_with_label(m_labels[static_cast<size_t>(index)].c_str());
        g_object_set_data(G_OBJECT(button), kSegmentKey, GINT_TO_POINTER(index));
        // The state is set before the handler is connected, so creating the selected button does
        // not look like a press.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), index == m_selected);
        g_signal_connect(button, "toggled", G_CALLBACK(OnToggled), this);
        gtk_box_pack_start(GTK_BOX(m_box), button, FALSE, FALSE, 0);
        gtk_widget_show(button);
        m_buttons.push_back(button);
    }
    m_quiet = false;
}

// Labels that still fit are kept and new ones start empty. If the selected tab is cut off, nothing
// is selected: with tab 3 chosen, a count of 3 gives -1.
void HsSegments::SetCount(int count)
{
    m_labels.resize(static_cast<size_t>(std::max(count, 0)));
    if (m_selected >= Count())
        m_selected = -1;
    ShowSegments();
}

void HsSegments::SetLabel(int index, const std::string& label)
{
    if (index < 0 || index >= Count())
        return;
    m_labels[static_cast<size_t>(index)] = label;
    // The label is stored first and shown only if there is a button; otherwise ShowSegments uses
    // it later.
    if (static_cast<size_t>(index) < m_buttons.size())
        gtk_button_set_label(GTK_BUTTON(m_buttons[static_cast<size_t>(index)]), label.c_str());
}

// An index out of range selects nothing and lifts every button. The parent is not notified.
void HsSegments::Select(int index)
{
    m_selected = index >= 0 && index < Count() ? index : -1;
    m_quiet = true;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_buttons[i]), static_cast<int>(i) == m_selected);
    m_quiet = false;
}

int HsSegments::NaturalWidth() const
{
    if (m_box == nullptr)
        return 0;
    gint minimum = 0;
    gint natural = 0;
    gtk_widget_get_preferred_width(m_box, &minimum, &natural);
    return natural;
}

HsSegments* HsSegmentsOfView(HWND view)
{
    return HsRecordOfView<HsSegments>(view, kSegmentsKey, FitsBox, MakeDialogSegments);
}

// ---- CTabCtrl ---------------------------------------------------------------------------

CTabCtrl::CTabCtrl() = default;

CTabCtrl::~CTabCtrl()
{
    DestroyWindow();
    HsDeleteRecordsMadeBy<HsSegments>(this);
}

// Refused while a live view exists. A record left from an earlier view is deleted first, so the
// control has one at most.
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd) || parent == nullptr)
        return FALSE;
    HsDeleteRecordsMadeBy<HsSegments>(this);
    auto* segments = new HsSegments(this);
    if (HsCreateControlView(*this, segments, {style, rect, parent, id, false, true}) == nullptr) {
        // On failure the new record is still owned here and has to be freed.
        delete segments;
        return FALSE;
    }
    return TRUE;
}

BOOL CTabCtrl::InsertItem(int index, const char* label)
{
    HsSegments* segments = HsSegmentsOfView(m_hWnd);
    if (segments == nullptr)
        return FALSE;
    // The row grows by at least one, and the label goes to the last place. With 3 tabs, index 3
    // gives 4 tabs; index 5 gives 6, with 3 and 4 left empty.
    const int count = std::max(segments->Count(), index) + 1;
    segments->SetCount(count);
    segments->SetLabel(count - 1, HsIsUtf8Text(label) ? label : "init");
    return TRUE;
}

BOOL CTabCtrl::InsertItem(int, tagTCITEM*) { return FALSE; }

BOOL CTabCtrl::InsertItem(int index, const char* label, int) { return InsertItem(index, label); }

BOOL CTabCtrl::InsertItem(UINT, int index, const char* label, int, LPARAM)
{
    return InsertItem(index, label);
}

BOOL CTabCtrl::DeleteAllItems()
{
    HsSegments* segments = HsSegmentsOfView(m_hWnd);
    if (segments == nullptr)
        return FALSE;
    segments->SetCount(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    HsSegments* segments = HsSegmentsOfView(m_hWnd);
    return segments != nullptr ? segments->Count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    HsSegments* segments = HsSegmentsOfView(m_hWnd);
    return segments != nullptr ? segments->m_selected : -1;
}

// Returns the index it was given, not the previous selection, and -1 only when there is no tab row
// or -1 was passed.
int CTabCtrl::SetCurSel(int index)
{
    HsSegments* segments = HsSegmentsOfView(m_hWnd);
    if (segments == nullptr)
        return -1;
    segments->Select(index);
    return index;
}
