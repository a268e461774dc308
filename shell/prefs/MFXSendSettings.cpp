// The send settings' time conversion.
#include "shell/prefs/MFXSendSettings.h"

#include <cstdio>

// Turns a typed song position into beats: "3:2:240" gives 8 + 1 + 0.5 = 9.5.
void MFXSendSettings::ConvertSendTime()
{
    int bar = 0;
    int beat = 0;
    int tick = 0;
    // One zeroed byte longer than the field, so a full field still ends for sscanf.
    char text[sizeof m_sendTimeText + 1] = {};
    for (size_t i = 0; i < sizeof m_sendTimeText && m_sendTimeText[i] != 0; ++i)
        text[i] = m_sendTimeText[i];
    if (std::sscanf(text, "%d:%d:%d", &bar, &beat, &tick) != 3 || bar < 1 || beat < 1 || tick < 0) {
        m_sendTime = 0;
        return;
    }
    m_sendTime = (bar - 1) * 4.0 + (beat - 1) + tick / 480.0;
}
