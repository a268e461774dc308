// Answers the settings sheet in place of a person: once a property sheet runs, the action runs
// on it from the sheet's own loop; a sheet the action leaves open is cancelled.
#pragma once

#include <functional>

#include "hostshim/Dialog.h"
#include "hostshim/PropertySheet.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

// The property sheet showing now (the last window made, or one of its parents), or null.
inline CPropertySheet* ShownSheet()
{
    for (CWnd* wnd = CWnd::getLastCreatedCWnd(); wnd != nullptr; wnd = wnd->m_pParentWnd)
        if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd))
            return sheet->m_pWindow != nullptr && sheet->m_pSheetController != nullptr ? sheet : nullptr;
    return nullptr;
}

// Runs open (which shows a modal window) with the action answering the window that shown()
// finds once it runs; a window the action leaves open is cancelled. Whether it was answered.
template <typename Window>
bool AnswerModal(const std::function<void()>& open, const std::function<Window*()>& shown,
                 const std::function<void(Window&)>& action)
{
    bool answered = false;
    TestWnd timer;
    timer.onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM) {
        Window* window = message == WM_TIMER ? shown() : nullptr;
        if (window == nullptr || HsRunningModalDialogs() == 0)
            return 1;
        self.KillTimer(1);
        answered = true;
        action(*window);
        if (window->m_bEnded == 0)
            window->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return 1;
    };
    timer.Create(nullptr, "answer", 0, CRect(0, 0, 10, 10), nullptr, 0);
    timer.SetTimer(1, 50, nullptr);
    open();
    timer.DestroyWindow();
    return answered;
}

// Runs open (which shows the sheet) with the action answering it; whether it was answered.
inline bool AnswerSheet(const std::function<void()>& open, const std::function<void(CPropertySheet&)>& action)
{
    return AnswerModal<CPropertySheet>(open, ShownSheet, action);
}

}  // namespace tvtest
