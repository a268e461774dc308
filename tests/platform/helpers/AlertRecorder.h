// Answers the alerts shown while it lives, in place of a person, and records what they showed.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "hostshim/MsgBox.h"

namespace tvtest {

class AlertRecorder {
public:
    struct Alert {
        std::string caption;
        std::string text;
    };

    // answer: the button pressed (0, 1 or 2), as the alert hook reports it.
    explicit AlertRecorder(int answer = 0) : m_answer(answer) { HsSetAlertHook(&Hook, this); }
    ~AlertRecorder() { HsSetAlertHook(nullptr, nullptr); }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    std::vector<Alert> Alerts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_alerts;
    }
    // How many alerts showed both texts, each in the caption or in the informative text.
    int CountShowing(const std::string& first, const std::string& second = "")
    {
        int count = 0;
        for (const Alert& alert : Alerts()) {
            const std::string all = alert.caption + "\n" + alert.text;
            if (all.find(first) != std::string::npos && all.find(second) != std::string::npos)
                ++count;
        }
        return count;
    }

private:
    static int Hook(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<AlertRecorder*>(context);
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_alerts.push_back({alert.caption != nullptr ? alert.caption : "",
                                  alert.text != nullptr ? alert.text : ""});
        return self->m_answer;
    }

    int m_answer;
    std::mutex m_lock;
    std::vector<Alert> m_alerts;
};

}  // namespace tvtest
