// Shared by the macro language tests: byte code from hexadecimal text, and a catcher that
// answers the compiler's and uncompiler's message boxes and records what they showed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "hostshim/MsgBox.h"
#include "hostshim/Types.h"

namespace macrotest {

// Bytes from hexadecimal text; blanks and bars only set off the digits.
inline std::vector<BYTE> Hex(const std::string& text)
{
    std::vector<BYTE> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(BYTE(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Records the alerts shown while it lives.
class AlertCatcher {
public:
    AlertCatcher() { HsSetAlertHook(&AlertCatcher::Answer, this); }
    ~AlertCatcher() { HsSetAlertHook(nullptr, nullptr); }
    AlertCatcher(const AlertCatcher&) = delete;
    AlertCatcher& operator=(const AlertCatcher&) = delete;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_texts;

private:
    static int Answer(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<AlertCatcher*>(context);
        self->m_captions.push_back(alert.caption);
        self->m_texts.push_back(alert.text);
        return 0;
    }
};

}  // namespace macrotest
