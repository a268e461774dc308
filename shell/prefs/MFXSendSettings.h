// The switches of the plug-in's transport send object (plugins/common's DBaseMFX) that decide
// when the host's song sends its list of data files to the instruments, as the settings page
// edits them; the plug-in layer copies them from and back into its object, which the plug-in
// client window gives (message 33056).
#pragma once

#include "hostshim/Types.h"

constexpr UINT kAskSendObject = 33056;  // to the plug-in client window: its DBaseMFX, or null

class MFXSendSettings {
public:
    virtual ~MFXSendSettings() = default;
    // Recomputes m_sendTime from m_sendTimeText ("bar:beat:tick", counted from 1:1:0, four
    // beats a bar, 480 ticks a beat) in beats; text that does not parse gives 0.
    virtual void ConvertSendTime();

    BYTE m_sendOnLoad = 1;
    BYTE m_sendOnStart = 0;
    BYTE m_sendOnLoop = 0;
    BYTE m_sendOnStop = 0;
    BYTE m_sendOnProgramChange = 0;
    BYTE m_triggerProgram = 0;         // 0-127
    BYTE m_passProgramChange = 1;
    BYTE m_channelFilter = 0;          // 0 all channels, 1-16 one
    BYTE m_sendElementOnProgramChange = 0;
    BYTE m_bankElementSwitch = 0;
    BYTE m_sendAtTime = 0;
    BYTE m_selectElementOnProgramChange = 0;
    char m_sendTimeText[20] = "1:1:0";
    double m_sendTime = 0;
    BYTE m_sendKinds[3] = {};          // plain patches, variable-size patches, banks
    BYTE m_sendFirstAlways = 0;
    BYTE m_sendEveryKind = 0;
    BYTE m_routeToEditor = 0;          // 0 or 0xFF
    BYTE m_routeToEditorPort = 0;      // 0 or 0xFF
    BYTE m_selection[2] = {};
};
