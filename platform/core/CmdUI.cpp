// The command-state records of message 251: the CCmdUI base and MacCmdUI, which writes the
// state into its creator's variables.
#include <cstdio>

#include "hostshim/Wnd.h"

CCmdUI::CCmdUI() : m_bHandled(0), m_nID(0), m_bFnDefined(0) {}

CCmdUI::~CCmdUI() = default;

void CCmdUI::Enable(BOOL)
{
    std::fputs("CCmdUI::Enable() - internal error: base class called - should never happen\n",
               stderr);
}

int CCmdUI::SetCheck(int)
{
    std::fputs("CCmdUI::SetCheck() - internal error: base class called - should never happen\n",
               stderr);
    return 0;
}

void CCmdUI::SetText(const char*)
{
    std::fputs("CCmdUI::SetText() - internal error: base class called - should never happen\n",
               stderr);
}

BOOL CCmdUI::GetFnDefined() { return m_bFnDefined; }

void CCmdUI::SetFnDefined(BOOL defined) { m_bFnDefined = defined ? 1 : 0; }

MacCmdUI::MacCmdUI(UINT id, BYTE& enable, BYTE& available, int16_t& check, char* text)
    : m_enable(enable), m_available(available), m_check(check), m_text(text)
{
    m_nID = id;
    // 9999 marks an item that is never available; its byte is left as the creator set it.
    if (id != 9999)
        m_available = 1;
    m_check = 0;
}

void MacCmdUI::Enable(BOOL on)
{
    m_enable = on ? 1 : 0;
    m_bHandled = 1;
    if (on)
        m_bFnDefined = 1;
}

int MacCmdUI::SetCheck(int state)
{
    m_check = state != 0 ? 1 : 0;
    return m_check;
}

void MacCmdUI::SetRadio(BOOL on) { m_check = static_cast<int16_t>(on); }

void MacCmdUI::SetText(const char* text)
{
    if (m_text == nullptr || text == nullptr)
        return;
    // A menu title loses its mnemonic ampersands and the shortcut after the tab.
    char title[256];
    int length = 0;
    for (int i = 0; i < 255 && text[i] != '\0' && text[i] != '\t'; ++i)
        if (text[i] != '&')
            title[length++] = text[i];
    if (length > 254)
        length = 254;
    title[length] = '\0';
    for (int i = 0; i <= length; ++i)
        m_text[i] = title[i];
}

BOOL MacCmdUI::GetHandled() { return m_bHandled; }

void MacCmdUI::SetHandled(BOOL handled) { m_bHandled = handled ? 1 : 0; }
