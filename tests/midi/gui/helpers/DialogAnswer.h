// Answers the next modal dialog of a resource number in place of a person: once it shows, the
// action runs on it from the main loop (the dialog's own nested loop), as a click would.
#pragma once

#include <functional>
#include <memory>

#include "hostshim/Dialog.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

class DialogAnswer {
public:
    DialogAnswer(int templateNumber, std::function<void(CDialog& dialog)> action)
        : m_template(templateNumber), m_action(std::move(action))
    {
        m_timer.onMessage = [this](TestWnd& self, UINT message, WPARAM, LPARAM) {
            if (message != WM_TIMER)
                return 0;
            auto* dialog = dynamic_cast<CDialog*>(CWnd::getLastCreatedCWnd());
            if (dialog == nullptr || dialog->m_nIDTemplate != m_template ||
                dialog->m_pWindow == nullptr || HsRunningModalDialogs() == 0)
                return 1;
            self.KillTimer(1);
            m_answered = true;
            m_action(*dialog);
            return 1;
        };
        m_timer.Create(nullptr, "answer", 0, CRect(0, 0, 10, 10), nullptr, 0);
        m_timer.SetTimer(1, 50, nullptr);
    }
    ~DialogAnswer() { m_timer.DestroyWindow(); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    bool Answered() const { return m_answered; }

private:
    int m_template;
    std::function<void(CDialog&)> m_action;
    bool m_answered = false;
    TestWnd m_timer;
};

}  // namespace tvtest
