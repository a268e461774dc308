// Edit fields over GtkEntry (or a GtkTextView when Return types line breaks), static texts over
// GtkLabel, and the status bar: a plain child window holding one static text as its pane.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "gtk/private/ControlPeers.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Utf8.h"

namespace {

// A static text made in code keeps inside its rectangle: a text that would wrap past its bottom
// or edge is drawn smaller, down to this part of its font, and below that cut with an ellipsis.
constexpr int kLeastTextPercent = 70;
constexpr const char* kTextScaleKey = "hs-text-scale";
// Pixels between a multi-line field's edges and its text.
constexpr int kTextMargin = 6;

// Whether the text, at scale of the label's font, fits width x height.
bool TextFits(GtkWidget* label, const char* text, double scale, int width, int height)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text);
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout)));
    const int size = static_cast<int>(pango_font_description_get_size(font) * scale);
    if (pango_font_description_get_size_is_absolute(font))
        pango_font_description_set_absolute_size(font, size);
    else
        pango_font_description_set_size(font, size);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    pango_font_description_free(font);
    g_object_unref(layout);
    return w <= width && h <= height;
}

void FitText(GtkWidget* label, GdkRectangle* area, gpointer)
{
    const char* text = gtk_label_get_text(GTK_LABEL(label));
    int percent = 100;
    bool fits = text == nullptr || *text == 0 || area->width <= 1 || area->height <= 1;
    for (; !fits; percent -= 5) {
        fits = TextFits(label, text, percent / 100.0, area->width, area->height);
        if (fits || percent == kLeastTextPercent)
            break;
    }
    const bool cut = !fits;
    const double scale = percent / 100.0;
    const int key = percent * 2 + (cut ? 1 : 0);
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(label), kTextScaleKey)) == key + 1)
        return;
    g_object_set_data(G_OBJECT(label), kTextScaleKey, GINT_TO_POINTER(key + 1));
    PangoAttrList* attributes = pango_attr_list_new();
    if (scale < 1.0)
        pango_attr_list_insert(attributes, pango_attr_scale_new(scale));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
    gtk_label_set_ellipsize(GTK_LABEL(label), cut ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    gtk_label_set_lines(GTK_LABEL(label), cut ? 1 : -1);
}

// The widget of a field that takes the keyboard: the entry, or the text view in its frame.
GtkWidget* Typed(GtkWidget* widget)
{
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        return gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

std::string TextOf(GtkWidget* typed)
{
    if (GTK_IS_ENTRY(typed))
        return gtk_entry_get_text(GTK_ENTRY(typed));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(typed));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string value(text != nullptr ? text : "");
    g_free(text);
    return value;
}

void ShowText(GtkWidget* typed, const std::string& text)
{
    if (GTK_IS_ENTRY(typed)) {
        gtk_entry_set_text(GTK_ENTRY(typed), text.c_str());
        // A number field's steppers start from the number shown, not from the one before.
        if (GTK_IS_SPIN_BUTTON(typed))
            gtk_spin_button_update(GTK_SPIN_BUTTON(typed));
    } else
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(typed)), text.c_str(), -1);
}

// ---- changed ----------------------------------------------------------------------------

void OnTextChanged(gpointer, gpointer data)
{
    HsSafeCall("CWndTextFieldDelegate::controlTextDidChange()", [&] {
        static_cast<HsEditPeer*>(data)->UserTyped();
    });
}

// ---- insert-text ------------------------------------------------------------------------

// Typing that would pass the field's limit is refused whole, keystroke by keystroke.
void Refuse(gpointer instance, long before, const gchar* text, gint length, gpointer data)
{
    const long added = g_utf8_strlen(text, length);
    if (!static_cast<HsEditPeer*>(data)->Accepts(before + added))
        g_signal_stop_emission_by_name(instance, "insert-text");
}

void OnEntryInsert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer data)
{
    HsSafeCall("CWndTextFieldFormatter::isPartialStringValid()", [&] {
        Refuse(editable, g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(editable)), -1), text, length, data);
    });
}

void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint length, gpointer data)
{
    HsSafeCall("CWndTextFieldFormatter::isPartialStringValid()", [&] {
        Refuse(buffer, gtk_text_buffer_get_char_count(buffer), text, length, data);
    });
}

// ---- activate ---------------------------------------------------------------------------

void OnEntryActivate(GtkEntry*, gpointer data)
{
    HsSafeCall("CWndView::onEdit()", [&] { static_cast<HsEditPeer*>(data)->UserPressedReturn(); });
}

// ---- notify::is-focus -------------------------------------------------------------------

// The window's focus moved (not the window's own activation, which leaves it).
void OnFocusMoved(GtkWidget* widget, GParamSpec*, gpointer data)
{
    HsSafeCall("CWndTextFieldDelegate::controlTextDidEndEditing()", [&] {
        if (!gtk_widget_is_focus(widget))
            static_cast<HsEditPeer*>(data)->UserLeft();
    });
}

}  // namespace

// ---- the edit peer ----------------------------------------------------------------------

void HsEditPeer::SetText(const char* text)
{
    // The field keeps a line feed for each line break and readers give it back as CR LF, so a
    // CR LF set here is one break: kept whole, it would read back as CR CR LF.
    m_text.clear();
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p)
        if (!(p[0] == '\r' && p[1] == '\n'))
            m_text += *p;
    if (GtkWidget* typed = Typed(Widget()))
        Quietly([&] { ShowText(typed, HsIsUtf8(m_text) ? m_text : std::string()); });
}

int HsEditPeer::GetIntValue() const { return std::atoi(m_text.c_str()); }

void HsEditPeer::SetIntValue(int value) { SetText(std::to_string(value).c_str()); }

void HsEditPeer::FromStyle(DWORD style, DWORD exStyle)
{
    m_multiLine = (style & ES_WANTRETURN) != 0;
    m_verticalBar = m_multiLine && (style & WS_VSCROLL) != 0;
    m_bordered = (style & ES_BORDER) != 0 || (exStyle & ES_EX_BEZEL) != 0;
}

bool HsEditPeer::HasFocus() const
{
    GtkWidget* typed = Typed(Widget());
    return typed != nullptr && gtk_widget_is_focus(typed);
}

void HsEditPeer::UserTyped()
{
    GtkWidget* typed = Typed(Widget());
    if (typed == nullptr)
        return;
    m_text = TextOf(typed);
    CWnd* delegate = m_delegate != nullptr && CWndListVerify(m_delegate) ? m_delegate : nullptr;
    if (!m_editing) {
        m_editing = true;
        if (delegate != nullptr) {
            HsTopWindow* window = HsViewIsLive(m_view) ? m_view->TopWindow() : nullptr;
            DispatchToMessageMap(delegate, WM_SETFOCUS,
                                 reinterpret_cast<WPARAM>(window != nullptr ? window->m_firstResponder : nullptr), 0);
        }
        Command(EN_SETFOCUS);
    }
    // A field without a delegate reports to its dialog as the dialog's controllers do.
    if (delegate == nullptr)
        Command(EN_UPDATE);
    Command(EN_CHANGE);
}

void HsEditPeer::UserPressedReturn() { Command(EN_KILLFOCUS); }

void HsEditPeer::UserLeft()
{
    GtkWidget* typed = Typed(Widget());
    if (!m_editing || typed == nullptr)
        return;
    m_editing = false;
    // A window closing takes the focus along; nobody is left to tell.
    GtkWidget* top = gtk_widget_get_toplevel(typed);
    if (gtk_widget_in_destruction(typed) || (top != nullptr && gtk_widget_in_destruction(top)))
        return;
    if (m_delegate != nullptr && CWndListVerify(m_delegate))
        DispatchToMessageMap(m_delegate, WM_KILLFOCUS, 0, 0);
    Command(EN_KILLFOCUS);
}

GtkWidget* HsEditPeer::Build()
{
    const std::string shown = HsIsUtf8(m_text) ? m_text : std::string();
    if (!m_multiLine) {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(entry), m_bordered);
        // The field's rectangle decides its width, not GTK's default of some 20 characters.
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        gtk_entry_set_text(GTK_ENTRY(entry), shown.c_str());
        gtk_editable_set_editable(GTK_EDITABLE(entry), m_editable);
        Dress(entry, false);
        Connect(entry);
        return entry;
    }
    GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
    // An overlaid bar shows only while the pointer is over it: a field that asks for its bar
    // keeps a real one, so a long text shows that there is more of it.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_NEVER,
                                   m_verticalBar ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC);
    if (m_verticalBar)
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(frame), FALSE);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame), m_bordered ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
    GtkWidget* text = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
    // The text keeps off the field's edges, as a one-line field's does.
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), kTextMargin);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(text), kTextMargin);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(text), kTextMargin / 2);
    gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(text), kTextMargin / 2);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), m_editable);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), shown.c_str(), -1);
    gtk_container_add(GTK_CONTAINER(frame), text);
    gtk_widget_show(text);
    // A field one line high keeps its scroll bar: the bar's slider asks little length.
    Dress(frame, false);
    Connect(text);
    return frame;
}

void HsEditPeer::Take(GtkWidget* widget)
{
    GtkWidget* typed = Typed(widget);
    m_multiLine = GTK_IS_TEXT_VIEW(typed);
    m_editable = GTK_IS_ENTRY(typed) ? gtk_editable_get_editable(GTK_EDITABLE(typed))
                                     : gtk_text_view_get_editable(GTK_TEXT_VIEW(typed));
    m_text = TextOf(typed);
    Connect(typed);
}

void HsEditPeer::Connect(GtkWidget* typed)
{
    if (GTK_IS_ENTRY(typed)) {
        ConnectTo(typed, "changed", G_CALLBACK(OnTextChanged));
        ConnectTo(typed, "insert-text", G_CALLBACK(OnEntryInsert));
        ConnectTo(typed, "activate", G_CALLBACK(OnEntryActivate));
    } else {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(typed));
        ConnectTo(buffer, "changed", G_CALLBACK(OnTextChanged));
        ConnectTo(buffer, "insert-text", G_CALLBACK(OnBufferInsert));
    }
    ConnectTo(typed, "notify::is-focus", G_CALLBACK(OnFocusMoved));
}

// ---- the static-text peer ---------------------------------------------------------------

void HsStaticPeer::SetText(const char* text)
{
    m_text = text;
    if (GtkWidget* label = Widget())
        gtk_label_set_text(GTK_LABEL(label), HsUtf8OrEmpty(text).c_str());
}

GtkWidget* HsStaticPeer::Build()
{
    GtkWidget* label = gtk_label_new(HsUtf8OrEmpty(m_text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), m_centred ? 0.5F : 0.0F);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_justify(GTK_LABEL(label), m_centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    Dress(label, true);
    g_signal_connect(label, "size-allocate", G_CALLBACK(FitText), nullptr);
    return label;
}

void HsStaticPeer::Take(GtkWidget* widget)
{
    m_text = gtk_label_get_text(GTK_LABEL(widget));
    m_centred = gtk_label_get_xalign(GTK_LABEL(widget)) > 0.25F;
}

// ---- CEdit ------------------------------------------------------------------------------

CEdit::CEdit() : m_nLimit(255) {}

CRuntimeClass* CEdit::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CEdit"); }

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return TRUE;
    auto* peer = new HsEditPeer(this);
    peer->m_delegate = this;
    HsControlCreation how{style, rect, parent, id, true, false};
    how.announce = false;
    return HsCreatePeerControl(*this, peer, how);
}

void CEdit::GetWindowText(char* buffer, int size) const
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    if (peer == nullptr || buffer == nullptr || size <= 0)
        return;
    const std::string& text = HsIsUtf8(peer->m_text) ? peer->m_text : std::string();
    const size_t copied = HsUtf8Fit(text, static_cast<size_t>(size - 1));
    for (size_t i = 0; i < copied; ++i)
        buffer[i] = text[i] == '\n' ? '\r' : text[i];
    buffer[copied] = '\0';
}

void CEdit::SetWindowText(const char* text)
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    if (peer == nullptr)
        return;
    std::string kept;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p)
        if (*p != '\n')
            kept += *p;
    if (HsIsUtf8(kept))
        peer->SetText(kept.c_str());
    // The parent hears of it as of typing: the program reacts to a set text as to typed text.
    CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : HsWindowAbove(m_hWnd);
    if (parent == nullptr)
        return;
    const WPARAM number = static_cast<WPARAM>(m_hWnd->m_tag) & 0xFFFF;
    const auto view = reinterpret_cast<LPARAM>(m_hWnd);
    parent->WindowProc(WM_COMMAND, static_cast<WPARAM>(EN_UPDATE) << 16 | number, view);
    if (CWndListVerify(parent))
        parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(EN_CHANGE) << 16 | number, view);
}

void CEdit::SetLimitText(int limit)
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    if (peer == nullptr)
        return;
    // A negative limit means none, as the program's callers expect; typing is never refused
    // altogether by one.
    peer->m_maxLength = limit < 0 ? -1 : limit;
    m_nLimit = limit;
}

void CEdit::GetSel(int& start, int& end) const
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    if (peer == nullptr)
        return;
    start = end = 0;
    if (!peer->HasFocus())
        return;
    GtkWidget* typed = Typed(peer->Widget());
    if (GTK_IS_EDITABLE(typed)) {
        gtk_editable_get_selection_bounds(GTK_EDITABLE(typed), &start, &end);
        if (end < start)
            std::swap(start, end);
        return;
    }
    GtkTextIter from, to;
    gtk_text_buffer_get_selection_bounds(gtk_text_view_get_buffer(GTK_TEXT_VIEW(typed)), &from, &to);
    start = gtk_text_iter_get_offset(&from);
    end = gtk_text_iter_get_offset(&to);
}

void CEdit::SetSel(int start, int end, int)
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    GtkWidget* typed = peer != nullptr ? Typed(peer->Widget()) : nullptr;
    if (typed == nullptr)
        return;
    gtk_widget_grab_focus(typed);
    if (GTK_IS_EDITABLE(typed)) {
        gtk_editable_select_region(GTK_EDITABLE(typed), start, end);
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(typed));
    GtkTextIter from, to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
    gtk_text_buffer_get_iter_at_offset(buffer, &to, end);
    gtk_text_buffer_select_range(buffer, &from, &to);
}

void CEdit::Copy()
{
    auto* peer = HsPeerOf<HsEditPeer>(this);
    if (peer == nullptr || !HsIsUtf8(peer->m_text))
        return;
    const std::string& text = peer->m_text;
    HANDLE block = GlobalAlloc(0, text.size() + 1);
    if (block == nullptr)
        return;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard()) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    SetClipboardData(1, block);
    CloseClipboard();
    // The clipboard keeps its own copy of the text.
    GlobalFree(block);
}

BOOL CEdit::ShowWindow(int command)
{
    if (!HsViewIsLive(m_hWnd))
        return FALSE;
    // The program's dialogs hide and show fields while they set up and expect them to follow.
    CWnd::ShowWindow(command);
    return TRUE;
}

void AttachCWndTextFieldDelegate(CWnd* wnd, HWND field)
{
    if (!HsViewIsLive(field))
        return;
    if (auto* peer = dynamic_cast<HsEditPeer*>(field->m_control))
        peer->m_delegate = wnd;
}

// ---- CStatic ----------------------------------------------------------------------------

CStatic::CStatic() = default;

CRuntimeClass* CStatic::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CStatic"); }

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return TRUE;
    auto* peer = new HsStaticPeer(this);
    peer->m_text = HsUtf8OrEmpty(text).c_str();
    return HsCreatePeerControl(*this, peer, {style, rect, parent, id, false, true});
}

// ---- CStatusBar -------------------------------------------------------------------------

namespace {

// The pane lies inside the bar: 2 pixels in from both sides, from row 1 down.
RECT PaneRect(const CWnd& bar)
{
    RECT client{};
    bar.GetClientRect(&client);
    return {client.left + 2, 1, client.right - 2, client.bottom};
}

}  // namespace

CStatusBar::CStatusBar() = default;

CRuntimeClass* CStatusBar::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CStatusBar"); }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (parent == nullptr || !HsViewIsLive(parent->m_hWnd))
        return TRUE;
    RECT strip{};
    parent->GetClientRect(&strip);
    strip.top = strip.bottom - 16;
    return CWnd::Create(nullptr, "", style, strip, parent, id);
}

int CStatusBar::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    if (message == WM_SIZE) {
        OnSize(static_cast<UINT>(wParam), static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF));
        return 1;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

int CStatusBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_pane.Create("", 3, PaneRect(*this), this, 1);
    return 0;
}

void CStatusBar::OnSize(UINT, int, int)
{
    if (!HsViewIsLive(m_pane.m_hWnd))
        return;
    const RECT pane = PaneRect(*this);
    m_pane.MoveWindow(&pane, TRUE);
}

BOOL CStatusBar::SetPaneText(int, const char* text, BOOL)
{
    if (!HsViewIsLive(m_hWnd) || !HsViewIsLive(m_pane.m_hWnd))
        return FALSE;
    m_pane.SetWindowText(text);
    return TRUE;
}
