// The shared behaviour of the preference pages (see VTPropPage.h).
#include "shell/prefs/VTPropPage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/FileDialog.h"

namespace {

// WM_COMMAND packs two values into wParam: the notification code above bit 15 and the control id
// in the low 16 bits.
UINT PageNotifyCode(WPARAM wParam) { return static_cast<UINT>(wParam >> 16); }
int PageControlId(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }

}  // namespace

int HeldTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

int DecimalOf(const std::string& text)
{
    // Numbers beyond int's range are held to it before any page limit applies.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(value, INT_MAX)));
}

// hideList is kept as a bare pointer and used when the dialog opens, so it must outlive the page,
// as a literal does.
VTPropPage::VTPropPage(UINT resource, const char* className, const char* hideList)
    : CPropertyPage(resource), m_hideList(hideList)
{
    m_class.m_lpszClassName = className;
}

VTPropPage::~VTPropPage() = default;

CRuntimeClass* VTPropPage::GetRuntimeClass() { return &m_class; }

// The returned reference points into m_rows and may dangle after the next Add, so callers finish
// with it at once. With last equal to id the row covers a single control; Buttons widens it.
VTPropPage::Row& VTPropPage::Add(int id, Kind kind, Setting setting)
{
    Row row{};
    row.id = id;
    row.last = id;
    row.kind = kind;
    row.setting = std::move(setting);
    row.high = INT_MAX;
    row.low = INT_MIN;
    row.chars = 79;
    m_rows.push_back(std::move(row));
    return m_rows.back();
}

void VTPropPage::Check(int id, Setting setting, bool onlyOne)
{
    Add(id, onlyOne ? Kind::CheckOne : Kind::Check, std::move(setting));
}

void VTPropPage::Choice(int id, Setting setting, std::vector<std::string> items)
{
    Row& row = Add(id, Kind::Choice, std::move(setting));
    row.items = std::move(items);
    // The combo object has no window until DoDataExchange attaches it. Holding it by pointer keeps
    // its address when m_rows grows and moves its rows.
    row.combo = std::make_unique<CComboBox>();
}

void VTPropPage::Group(int id, Setting setting)
{
    Add(id, Kind::Group, std::move(setting)).radio = std::make_unique<CRadioBox>();
}

void VTPropPage::Buttons(int first, int last, Setting setting)
{
    Add(first, Kind::Buttons, std::move(setting)).last = last;
}

void VTPropPage::Number(int id, Setting setting, int low, int high, int shown, int chars)
{
    Row& row = Add(id, Kind::Number, std::move(setting));
    row.low = low;
    row.high = high;
    row.shown = shown;
    row.chars = chars;
}

void VTPropPage::Watch(int id) { Add(id, Kind::Watch, nullptr); }

std::vector<std::string> VTPropPage::NumberItems(int first, int last)
{
    std::vector<std::string> items;
    for (int n = first; n <= last; ++n)
        items.push_back(std::to_string(n));
    return items;
}

CComboBox* VTPropPage::Combo(int id)
{
    for (Row& row : m_rows)
        if (row.id == id && row.combo)
            return row.combo.get();
    return nullptr;
}

CRadioBox* VTPropPage::Radio(int id)
{
    for (Row& row : m_rows)
        if (row.id == id && row.radio)
            return row.radio.get();
    return nullptr;
}

const VTPropPage::Row* VTPropPage::RowOf(int id) const
{
    for (const Row& row : m_rows)
        if (id >= row.id && id <= row.last)
            return &row;
    return nullptr;
}

void VTPropPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // Nothing is saved through the exchange; OnApply writes the settings by way of Store.
    if (dx->m_bSaveAndValidate != 0)
        return;
    // Bind is virtual, so the constructor could not reach the page's own version; the first
    // exchange calls it instead. The flag keeps a later exchange from adding the rows twice.
    if (!m_bound) {
        m_bound = true;
        Bind();
    }
    for (Row& row : m_rows) {
        if (row.combo)
            DDX_Control(dx, row.id, *row.combo);
        if (row.radio)
            DDX_Control(dx, row.id, *row.radio);
    }
}

void VTPropPage::Load(Row& row)
{
    if (!row.setting)
        return;
    const int value = row.setting(-1);
    switch (row.kind) {
    case Kind::Check: SetChecked(row.id, value != 0); break;
    // A setting of 2 shows unticked here, and Apply then stores 0 for it unless the user ticks the
    // box.
    case Kind::CheckOne: SetChecked(row.id, value == 1); break;
    case Kind::Choice:
        row.combo->ResetContent();
        for (const std::string& item : row.items)
            row.combo->AddString(item.c_str());
        row.combo->SetCurSel(value);
        break;
    case Kind::Group: row.radio->SetCurSel(value); break;
    case Kind::Buttons:
        // With buttons 100 to 102, a value of 2 ticks 102 and a value of 3 ticks none; Store
        // records 0 when it finds none ticked.
        if (row.id + value <= row.last)
            SetChecked(row.id + value, true);
        break;
    case Kind::Number:
        // The sum is widened so that a value near INT_MAX cannot overflow. With shown 1, a stored
        // 0 appears as 1, and Store takes the 1 off again.
        SetDlgItemText(row.id, std::to_string(static_cast<long long>(value) + row.shown).c_str());
        break;
    case Kind::Watch: break;
    }
}

void VTPropPage::Store(Row& row)
{
    if (!row.setting)
        return;
    switch (row.kind) {
    case Kind::Check:
    case Kind::CheckOne: row.setting(Checked(row.id) ? 1 : 0); break;
    case Kind::Choice:
        // Without a choice the setting keeps its value (a negative value would only read).
        if (row.combo->GetCurSel() >= 0)
            row.setting(row.combo->GetCurSel());
        break;
    case Kind::Group: row.setting(row.radio->GetCurSel()); break;
    case Kind::Buttons: {
        int chosen = 0;
        for (int id = row.id; id <= row.last; ++id)
            if (Checked(id)) {
                chosen = id - row.id;
                break;
            }
        row.setting(chosen);
        break;
    }
    case Kind::Number: {
        // The limits apply after shown is taken off, so they are in stored units. With shown 1 and
        // limits 0 to 15, a typed 20 becomes 19 and is held to 15, and an empty field becomes -1
        // and is held to 0. If low lets a negative value through, the accessor reads instead of
        // storing.
        const long long typed = DecimalOf(Text(row.id, row.chars));
        const long long value = typed - row.shown;
        row.setting(static_cast<int>(std::max<long long>(row.low, std::min<long long>(value, row.high))));
        break;
    }
    case Kind::Watch: break;
    }
}

BOOL VTPropPage::OnInitDialog()
{
    // The base call comes first because it runs the data exchange, which attaches the combo boxes
    // and radio groups that Load fills.
    const BOOL result = CPropertyPage::OnInitDialog();
    // Filling an edit field sends EN_CHANGE back through MessageMap; the flag keeps that from
    // marking a page the user has not touched. Arrange follows the rows because it may depend on
    // their ticks, and the INI's hide list comes last so that it has the final word.
    m_loading = true;
    if (m_basics != nullptr) {
        for (Row& row : m_rows)
            Load(row);
        Arrange();
        if (m_hideList != nullptr)
            m_basics->HidePreferenceControls(this, m_hideList);
    }
    m_loading = false;
    return result;
}

int VTPropPage::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = PageControlId(wParam);
        const UINT code = PageNotifyCode(wParam);
        // The page's own handler goes first, and a true result ends the matter. Otherwise a change
        // to a control in the table marks the page modified, and the rest goes to the base class.
        if (Command(id, code))
            return 1;
        const bool change = code == BN_CLICKED || code == CBN_SELCHANGE || code == EN_CHANGE;
        if (change && RowOf(id) != nullptr) {
            if (!m_loading)
                SetModified(true);
            return 1;
        }
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTPropPage::OnApply()
{
    if (m_basics != nullptr) {
        // Rows are written before StoreMore, so a page's extra step sees the table's settings
        // already stored.
        for (Row& row : m_rows)
            Store(row);
        StoreMore();
    }
    CancelToClose();
    return CPropertyPage::OnApply();
}

void VTPropPage::Hide(int id)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(SW_HIDE);
}

void VTPropPage::Enable(int id, bool on)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(on ? TRUE : FALSE);
}

std::string VTPropPage::Text(int id, int chars) const
{
    // The buffer has one character more than chars for the terminator, which GetDlgItemText counts
    // in its limit; the text is then cut to its real length.
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    GetDlgItemText(id, text.data(), chars + 1);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// This and the next two tests use m_basics without a null check, so call them where it is known to
// be set, as in Arrange and StoreMore.
bool VTPropPage::InPlugin() const { return m_basics->MainEnvironment(-1) != 0; }

bool VTPropPage::HostKeepsPorts() const
{
    const int environment = m_basics->MainEnvironment(-1);
    return environment == 3 || environment == 4;
}

bool VTPropPage::SingleInstrument() const { return m_basics->MainProgramType(-1) == 5; }

bool VTPropPage::Checked(int id) const { return IsDlgButtonChecked(id) != 0; }

void VTPropPage::SetChecked(int id, bool on) { CheckDlgButton(id, on ? 1 : 0); }

std::string VTPropPage::ChooseFolder(const char* prompt)
{
    BROWSEINFO info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = prompt;
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (chosen == nullptr)
        return {};
    char path[256] = {};
    SHGetPathFromIDList(chosen, path);
    return path;
}
