// Buttons and check boxes over GtkButton and GtkCheckButton, radio groups over a dialog's radio
// buttons, drop-down lists and editable combo boxes over GtkComboBoxText, and the inert bars.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/private/ControlObject.h"
#include "gtk/private/ControlPeers.h"
#include "gtk/private/SafeCall.h"

namespace {

// The choice a radio button's id names after the group's number ("1005.2"), or -1.
int ChoiceOfId(GtkWidget* radio)
{
    const char* id = gtk_buildable_get_name(GTK_BUILDABLE(radio));
    const char* dot = id != nullptr ? std::strrchr(id, '.') : nullptr;
    // Only plain digits after the last dot count: "1005.2" gives 2, while "1005", "1005." and
    // "1005.x" give -1.
    if (dot == nullptr || dot[1] == '\0')
        return -1;
    for (const char* p = dot + 1; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return -1;
    return std::atoi(dot + 1);
}

void CollectRadios(GtkWidget* widget, std::vector<GtkWidget*>& radios)
{
    // A radio button is itself a container, so this test must come before the container test. The
    // order of collection matters: HsRadioGroupPeer::Take numbers buttons by it when their ids
    // name no choice.
    if (GTK_IS_RADIO_BUTTON(widget)) {
        radios.push_back(widget);
        return;
    }
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* node = children; node != nullptr; node = node->next)
        CollectRadios(GTK_WIDGET(node->data), radios);
    g_list_free(children);
}

// ---- clicked ----------------------------------------------------------------------------

void OnButtonClicked(GtkButton*, gpointer data)
{
    HsSafeCall("CWndView::onButton()", [&] { static_cast<HsButtonPeer*>(data)->UserClicked(); });
}

// ---- toggled ----------------------------------------------------------------------------

void OnRadioToggled(GtkToggleButton* radio, gpointer data)
{
    HsSafeCall("CWndView::onRadio()", [&] {
        // Moving the choice toggles two buttons, the old one off and the new one on. Reacting only
        // to the active one sends a single command for the change.
        if (gtk_toggle_button_get_active(radio))
            static_cast<HsRadioGroupPeer*>(data)->UserChose(GTK_WIDGET(radio));
    });
}

// ---- changed ----------------------------------------------------------------------------

void OnButtonComboChanged(GtkComboBox*, gpointer data)
{
    HsSafeCall("CWndView::onPopupMenu()", [&] { static_cast<HsComboPeer*>(data)->UserChanged(); });
}

}  // namespace

// ---- the button peer --------------------------------------------------------------------

void HsButtonPeer::SetText(const char* text)
{
    // The title is stored as given; only the label falls back to empty text when it is not UTF-8.
    // Without a widget the stored title waits for Build.
    m_title = text;
    if (GtkWidget* widget = Widget())
        Quietly([&] { gtk_button_set_label(GTK_BUTTON(widget), HsUtf8OrEmpty(text).c_str()); });
}

void HsButtonPeer::SetIntValue(int value)
{
    // The value is kept unreduced, so GetCheck returns 2 after SetCheck(2), although the widget
    // can only show it as checked.
    m_check = value;
    GtkWidget* widget = Widget();
    // Setting the active state makes GTK emit "clicked", which would reach UserClicked as if the
    // user had pressed the button; Quietly is there to prevent that.
    if (widget != nullptr && GTK_IS_TOGGLE_BUTTON(widget))
        Quietly([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), value != 0); });
}

void HsButtonPeer::UserClicked()
{
    GtkWidget* widget = Widget();
    // GTK flips a toggle button before the connected handlers run, so this reads the new state. It
    // is stored before the command goes out, so a handler that calls GetCheck sees it.
    if (widget != nullptr && GTK_IS_TOGGLE_BUTTON(widget))
        m_check = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
    Command(BN_CLICKED);
}

GtkWidget* HsButtonPeer::Build()
{
    const std::string title = HsUtf8OrEmpty(m_title);
    GtkWidget* button = m_checkBox ? gtk_check_button_new_with_label(title.c_str())
                                   : gtk_button_new_with_label(title.c_str());
    // The check state is set before "clicked" is connected, so building the widget sends no
    // command.
    if (m_checkBox)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), m_check != 0);
    Dress(button, true);
    ConnectTo(button, "clicked", G_CALLBACK(OnButtonClicked));
    return button;
}

void HsButtonPeer::Take(GtkWidget* widget)
{
    // GTK returns null for a button without label text, for instance one that holds only an image.
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    m_title = label != nullptr ? label : "";
    // Every kind of toggle button is treated as a check box here, including a radio button that is
    // adopted on its own.
    m_checkBox = GTK_IS_TOGGLE_BUTTON(widget);
    if (m_checkBox)
        m_check = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
    ConnectTo(widget, "clicked", G_CALLBACK(OnButtonClicked));
}

// ---- the radio group peer ---------------------------------------------------------------

bool HsRadioGroupPeer::Select(int choice)
{
    // The choice is a tag and not a position in the list. If two entries share a tag the first one
    // wins, and an unknown tag returns false and leaves the present choice as it was.
    for (const Choice& entry : m_choices) {
        if (entry.tag != choice)
            continue;
        m_choice = choice;
        // Activating one button is enough, since GTK turns off the others in its group.
        if (Widget() != nullptr)
            Quietly([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(entry.radio), TRUE); });
        return true;
    }
    return false;
}

void HsRadioGroupPeer::UserChose(GtkWidget* radio)
{
    // The tag is recorded before the command is sent, so a handler that asks GetCurSel gets the
    // new choice.
    for (const Choice& entry : m_choices)
        if (entry.radio == radio)
            m_choice = entry.tag;
    Command(BN_CLICKED);
}

void HsRadioGroupPeer::Take(GtkWidget* widget)
{
    std::vector<GtkWidget*> radios;
    CollectRadios(widget, radios);
    for (size_t i = 0; i < radios.size(); ++i) {
        const int named = ChoiceOfId(radios[i]);
        // Ids "1005.2" and "1005.3" give the tags 2 and 3. A button whose id names no choice takes
        // its position, so the third one collected gets 2.
        const int tag = named >= 0 ? named : static_cast<int>(i);
        m_choices.push_back({radios[i], tag});
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radios[i])))
            m_choice = tag;
        ConnectTo(radios[i], "toggled", G_CALLBACK(OnRadioToggled));
    }
}

// ---- the combo-box peer -----------------------------------------------------------------

CString HsComboPeer::GetText() const
{
    // An editable combo answers with its entry text, which need not match an item; the other kind
    // answers with the chosen item, or with empty text when nothing is chosen.
    if (m_editable)
        return m_entryText;
    return m_selected >= 0 && m_selected < Count() ? m_items[static_cast<size_t>(m_selected)] : CString();
}

void HsComboPeer::SetText(const char* text)
{
    if (!m_editable)
        return;
    m_entryText = text;
    GtkWidget* widget = Widget();
    // Only a combo box created with an entry has a GtkEntry as its child, so the cast below
    // depends on this test.
    if (widget != nullptr && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
        Quietly([&] {
            gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))), HsUtf8OrEmpty(text).c_str());
        });
}

void HsComboPeer::Insert(int index, const char* text)
{
    // The index must lie between 0 and Count(); CComboBox::InsertString brings it into that range
    // before calling.
    m_items.insert(m_items.begin() + index, CString(text));
    // Keeps the same item chosen: with item 2 selected, an insertion at 1 moves the selection to
    // 3. A selection of -1 stays, being below any valid index.
    if (m_selected >= index)
        ++m_selected;
    if (GtkWidget* widget = Widget())
        Quietly([&] {
            gtk_combo_box_text_insert(GTK_COMBO_BOX_TEXT(widget), index, nullptr,
                                      HsUtf8OrEmpty(text).c_str());
        });
}

void HsComboPeer::Remove(int index)
{
    // The index must name an existing item; CComboBox::DeleteString checks it first.
    m_items.erase(m_items.begin() + index);
    // Removing the chosen item leaves no choice. Removing an earlier one shifts the choice down,
    // so with 3 selected the removal of 1 leaves 2.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    if (GtkWidget* widget = Widget())
        Quietly([&] { gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(widget), index); });
}

void HsComboPeer::Clear()
{
    // Items and choice go, but m_entryText is left as it was.
    m_items.clear();
    m_selected = -1;
    if (GtkWidget* widget = Widget())
        Quietly([&] { gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget)); });
}

void HsComboPeer::Select(int index)
{
    // -1 is accepted and clears the choice; other indices outside the list are ignored.
    if (index < -1 || index >= Count())
        return;
    m_selected = index;
    // Choosing an item replaces the typed text, while clearing the choice with -1 leaves that text
    // in place.
    if (m_editable && index >= 0)
        m_entryText = m_items[static_cast<size_t>(index)];
    if (GtkWidget* widget = Widget())
        Quietly([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(widget), index); });
}

void HsComboPeer::UserChanged()
{
    GtkWidget* widget = Widget();
    if (widget == nullptr)
        return;
    // Choice and text are copied from the widget before the command is sent, because the program's
    // handler reads them from this peer. For an editable combo "changed" also fires on typing, and
    // the active index is then -1.
    m_selected = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
    if (m_editable && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
        m_entryText = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))));
    // Typing into the editable kind changes no choice.
    if (m_selected >= 0)
        Command(CBN_SELCHANGE);
}

GtkWidget* HsComboPeer::Build()
{
    GtkWidget* combo = m_editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
    for (const CString& item : m_items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), HsUtf8OrEmpty(item).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), m_selected);
    if (m_editable) {
        // Has to follow the setting of the active item: GTK writes the chosen item's text into the
        // entry, which would replace the kept text.
        gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))),
                           HsUtf8OrEmpty(m_entryText).c_str());
        gtk_combo_box_set_wrap_width(GTK_COMBO_BOX(combo), 0);
    }
    Dress(combo, true);
    // Connected last, so that filling the new widget is not reported as a user's change.
    ConnectTo(combo, "changed", G_CALLBACK(OnButtonComboChanged));
    return combo;
}

void HsComboPeer::Take(GtkWidget* widget)
{
    GtkComboBox* combo = GTK_COMBO_BOX(widget);
    m_editable = gtk_combo_box_get_has_entry(combo);
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (bool more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        // gtk_tree_model_get hands out a newly allocated string, which must be freed here. A row
        // without text is still added, as an empty item, so that positions in m_items match the
        // widget's rows.
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        m_items.emplace_back(text != nullptr ? text : "");
        g_free(text);
    }
    m_selected = gtk_combo_box_get_active(combo);
    if (m_editable)
        m_entryText = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))));
    ConnectTo(widget, "changed", G_CALLBACK(OnButtonComboChanged));
}

LRESULT HsComboPeer::ListAction(UINT code, WPARAM wParam, LPARAM lParam)
{
    // What lParam means depends on the code: it is the input text for 110 and 114, and the buffer
    // to be filled for 115.
    const auto* text = reinterpret_cast<const char*>(lParam);
    // The actions go through a CComboBox and not straight to the peer, so that the strings and
    // item data kept by that object change together with the items.
    return HsWithControlObject<CComboBox>(m_view, GetControlReference(m_view), [&](CComboBox& combo) -> LRESULT {
        switch (code) {
        case 110:
            combo.AddString(text);
            return 1;
        case 111:
            combo.SetCurSel(static_cast<int>(wParam));
            return 1;
        case 112:
            return combo.GetCurSel();
        case 113:
            return combo.DeleteString(static_cast<UINT>(wParam));
        case 114:
            return combo.InsertString(static_cast<int>(wParam), text);
        case 115:
            return combo.GetLBText(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
        case 118:
            combo.ResetContent();
            return 0;
        default:
            return 0;
        }
    });
}

// ---- CButton, CBitmapButton, CRadioBox ----------------------------------------------------

CButton::CButton() = default;

CRuntimeClass* CButton::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CButton"); }

BOOL CButton::Create(const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // A control that is already live cannot be created again; this leaves its existing peer
    // untouched.
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    // HsCreatePeerControl deletes the peer if creation fails, and DestroyWindow deletes it later
    // otherwise, so nothing is freed here.
    auto* peer = new HsButtonPeer(this);
    peer->m_title = HsUtf8OrEmpty(title).c_str();
    return HsCreatePeerControl(*this, peer, {style, rect, parent, id, false, true});
}

void CButton::SetCheck(int check)
{
    if (auto* peer = HsPeerOf<HsButtonPeer>(this))
        peer->SetIntValue(check);
}

int CButton::GetCheck() const
{
    auto* peer = HsPeerOf<HsButtonPeer>(this);
    return peer != nullptr ? peer->m_check : 0;
}

CRuntimeClass* CBitmapButton::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CBitmapButton"); }

CRuntimeClass* CRadioBox::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CRadioBox"); }

int CRadioBox::SetCurSel(int choice)
{
    if (!HsViewIsLive(m_hWnd))
        return 0;
    // Select takes a tag. The result is 1 for any live control, whether or not a button has that
    // tag.
    if (auto* group = HsPeerOf<HsRadioGroupPeer>(this))
        group->Select(choice);
    return 1;
}

int CRadioBox::GetCurSel() const
{
    auto* group = HsPeerOf<HsRadioGroupPeer>(this);
    // 0 is returned without a group, and also when the choice has the tag 0.
    return group != nullptr ? group->m_choice : 0;
}

// ---- CComboBox --------------------------------------------------------------------------

CComboBox::CComboBox() = default;

CRuntimeClass* CComboBox::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CComboBox"); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd))
        return FALSE;
    RECT frame = rect;
    // Win32 programs count the opened list in a combo box's height, whereas GTK opens its list in
    // a separate popup. A height of 120 is therefore cut to 16, while one of 32 or less stays.
    if (rect.bottom - rect.top > 32)
        frame.bottom = frame.top + 16;
    // Strings and data left from an earlier creation must not be matched with the new, empty peer.
    m_itemData.RemoveAll();
    m_strings.RemoveAll();
    return HsCreatePeerControl(*this, new HsComboPeer(this), {style, frame, parent, id, false, true});
}

void CComboBox::Keep()
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return;
    const int count = peer->Count();
    // m_strings and m_itemData run parallel to the peer's items. They fall behind when the peer
    // was filled without this object, as Take does for a dialog's list. Only the counts are
    // compared, and the strings are copied again when either differs.
    if (m_strings.GetSize() == count && m_itemData.GetSize() == count)
        return;
    m_strings.RemoveAll();
    for (const CString& item : peer->m_items)
        m_strings.Add(item);
    m_itemData.SetSize(count);
}

int CComboBox::AddString(const char* text)
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return -1;
    // Must run before the insertion. Afterwards the peer would be one item ahead, Keep would copy
    // the new text too, and the Add below would enter it twice.
    Keep();
    const CString kept(text != nullptr ? text : "");
    peer->Insert(peer->Count(), kept);
    m_strings.Add(kept);
    m_itemData.Add(0);
    return peer->Count() - 1;
}

int CComboBox::InsertString(int index, const char* text)
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return -1;
    Keep();
    // An index outside the list means the end: with three items, -1, 3 and 9 all insert at 3.
    const int at = index >= 0 && index <= peer->Count() ? index : peer->Count();
    const CString kept(text != nullptr ? text : "");
    peer->Insert(at, kept);
    m_strings.InsertAt(at, kept);
    m_itemData.InsertAt(at, 0);
    return at;
}

int CComboBox::DeleteString(UINT index)
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return 0;
    Keep();
    // The index is unsigned, so a caller's -1 turns into a huge number and is caught by this
    // single test.
    if (index >= static_cast<UINT>(peer->Count()))
        return -1;
    const int at = static_cast<int>(index);
    peer->Remove(at);
    m_strings.RemoveAt(at);
    m_itemData.RemoveAt(at);
    return at;
}

void CComboBox::ResetContent()
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return;
    // No Keep is needed first, since all three lists end up empty.
    peer->Clear();
    m_strings.RemoveAll();
    m_itemData.RemoveAll();
}

int CComboBox::GetCount() const
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    return peer != nullptr ? peer->Count() : 0;
}

int CComboBox::SetCurSel(int index)
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr)
        return -1;
    // Select ignores an index outside the list, yet the index is returned as given; GetCurSel
    // tells what is really chosen.
    peer->Select(index);
    return index;
}

int CComboBox::GetCurSel() const
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    return peer != nullptr ? peer->m_selected : -1;
}

int CComboBox::SetTopIndex(int index)
{
    // GTK opens a combo box's list at its chosen item; there is nothing to scroll before.
    return index;
}

int CComboBox::GetLBText(int index, char* buffer) const
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    if (peer == nullptr || index < 0 || index >= peer->Count())
        return -1;
    // The kept copy; an item the object has not kept yet shows its title.
    const CString text = index < m_strings.GetSize() ? m_strings.GetAt(index)
                                                     : peer->m_items[static_cast<size_t>(index)];
    // The terminating zero is copied as well, and the buffer's size is not known here: the text
    // "Start" returns 5 but needs 6 bytes. A null buffer just asks for the length.
    if (buffer != nullptr)
        std::memcpy(buffer, static_cast<const char*>(text), static_cast<size_t>(text.GetLength()) + 1);
    return text.GetLength();
}

void CComboBox::GetLBText(int index, CString& text) const
{
    auto* peer = HsPeerOf<HsComboPeer>(this);
    // On a bad index the caller's text keeps its old value.
    if (peer == nullptr || index < 0 || index >= peer->Count())
        return;
    text = index < m_strings.GetSize() ? m_strings.GetAt(index) : peer->m_items[static_cast<size_t>(index)];
}

unsigned long CComboBox::GetItemData(int index) const
{
    // The index is checked against both the data and the peer's items, as the two counts can
    // differ until Keep runs. 0 stands for an invalid index as well as for a stored 0.
    return index >= 0 && index < m_itemData.GetSize() && index < GetCount() ? m_itemData.GetAt(index) : 0;
}

int CComboBox::SetItemData(int index, unsigned long value)
{
    // Gives each item a slot first, so data can be set on a dialog's list that this object has not
    // touched before.
    Keep();
    if (index < 0 || index >= m_itemData.GetSize() || index >= GetCount())
        return -1;
    m_itemData.SetAt(index, value);
    return 0;
}

// ---- CControlBar, CToolBar --------------------------------------------------------------

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() = default;
CRuntimeClass* CControlBar::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CControlBar"); }
CRuntimeClass* CToolBar::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CToolBar"); }
