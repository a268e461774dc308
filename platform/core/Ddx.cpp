// Dialog data exchange: moves member values to and from a dialog's controls by control number,
// as texts or integer values, and the range check that only warns.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/private/ControlObject.h"
#include "core/private/View.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

namespace {

// The control's window object (the shared temporary one for a bare view), or null when the
// record has no dialog. The temporary window lets go of the view when the exchange ends, so
// that it never names a view freed later.
class Control {
public:
    Control(CDataExchange* dx, int id)
        : m_wnd(dx != nullptr && dx->m_pDlgWnd != nullptr ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr)
    {
    }
    ~Control()
    {
        if (m_wnd != nullptr && m_wnd == getTempWnd(true))
            m_wnd->m_hWnd = nullptr;
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    operator CWnd*() const { return m_wnd; }
    CWnd* operator->() const { return m_wnd; }

private:
    CWnd* m_wnd;
};

bool HasView(CWnd* control) { return control != nullptr && HsViewIsLive(control->m_hWnd); }

HsControl* ValueOf(CWnd* control)
{
    return HasView(control) ? control->m_hWnd->m_control : nullptr;
}

// The window text, at most 255 characters, as the number functions read it.
CString ShortText(CWnd* control)
{
    char text[256] = {};
    control->GetWindowText(text, sizeof text);
    return CString(text);
}

// Numbers go through the text of the control; a number without a control is left alone.
template <typename Save>
void ExchangeNumber(CDataExchange* dx, int id, const char* format, long long loaded, Save save)
{
    Control control(dx, id);
    if (!HasView(control))
        return;
    if (dx->m_bSaveAndValidate) {
        save(ShortText(control));
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, loaded);
    control->SetWindowText(text);
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id)
{
    if (m_pDlgWnd == nullptr)
        return nullptr;
    // The view form of GetDlgItem leaves the shared temporary window alone.
    HWND view = nullptr;
    m_pDlgWnd->GetDlgItem(id, &view);
    return view;
}

HWND CDataExchange::PrepareEditCtrl(int id) { return PrepareCtrl(id); }

void DDX_Text(CDataExchange* dx, int id, BYTE& value)
{
    ExchangeNumber(dx, id, "%lld", value, [&](const CString& text) {
        value = static_cast<BYTE>(std::atoi(text));
    });
}

void DDX_Text(CDataExchange* dx, int id, int16_t& value)
{
    ExchangeNumber(dx, id, "%lld", value, [&](const CString& text) {
        value = static_cast<int16_t>(std::atoi(text));
    });
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    ExchangeNumber(dx, id, "%lld", value, [&](const CString& text) { value = std::atoi(text); });
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    ExchangeNumber(dx, id, "%llu", value, [&](const CString& text) {
        value = static_cast<UINT>(std::abs(std::atoi(text)));
    });
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    ExchangeNumber(dx, id, "%lld", value, [&](const CString& text) { value = std::atol(text); });
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    Control control(dx, id);
    if (!HasView(control))
        return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<float>(std::atof(ShortText(control)));
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    control->SetWindowText(text);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    Control control(dx, id);
    if (!HasView(control))
        return;
    if (dx->m_bSaveAndValidate) {
        value = std::atof(ShortText(control));
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    control->SetWindowText(text);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    Control control(dx, id);
    if (!HasView(control))
        return;
    if (dx->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

namespace {

// The integer-value exchanges: check boxes, sliders and drop-down lists (offset 1).
void ExchangeValue(CDataExchange* dx, int id, int& value, int offset)
{
    Control item(dx, id);
    HsControl* control = ValueOf(item);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = control->GetIntValue() - offset;
    else
        control->SetIntValue(value + offset);
}

}  // namespace

void DDX_Check(CDataExchange* dx, int id, int& value) { ExchangeValue(dx, id, value, 0); }

void DDX_Check(CDataExchange* dx, int id, int8_t& value)
{
    int wide = value;
    ExchangeValue(dx, id, wide, 0);
    value = static_cast<int8_t>(wide);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) { ExchangeValue(dx, id, value, 0); }

void DDX_CBIndex(CDataExchange* dx, int id, int& index) { ExchangeValue(dx, id, index, 1); }

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    Control item(dx, id);
    if (!HasView(item))
        return;
    HsWithControlObject<CListBox>(item->m_hWnd, item, [&](CListBox& list) {
        if (dx->m_bSaveAndValidate)
            index = list.GetCurSel();
        else
            list.SetCurSel(index);
        return 0;
    });
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    Control item(dx, id);
    auto* list = dynamic_cast<CListBox*>(static_cast<CWnd*>(item));
    if (list == nullptr || !HasView(list))
        return;
    if (!dx->m_bSaveAndValidate) {
        list->SelectString(-1, value);
        return;
    }
    CString text;
    const int selected = list->GetCurSel();
    if (selected >= 0)
        list->GetText(selected, text);
    if (text.GetLength() > 255)
        text.Delete(255, text.GetLength() - 255);
    value = text;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (dx == nullptr || dx->m_pDlgWnd == nullptr || dx->m_bSaveAndValidate)
        return;
    HWND view = nullptr;
    dx->m_pDlgWnd->GetDlgItem(id, &view);
    if (!HsViewIsLive(view)) {
        control.m_hWnd = nullptr;
        return;
    }
    SetControlReference(view, &control);
    control.m_hWnd = view;
    control.m_pParentWnd = dx->m_pDlgWnd;
    // A text field reports its editing to the control object from now on.
    AttachCWndTextFieldDelegate(&control, view);
}

void DDV_MaxChars(CDataExchange*, const CString&, int) {}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    if (dx == nullptr || dx->m_pDlgWnd == nullptr || (value >= minimum && value <= maximum))
        return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Warning! DDV_MinMaxInt value out of range!! value=%d, min=%d, max=%d", value,
                  minimum, maximum);
    OutputDebugString(line);
}
