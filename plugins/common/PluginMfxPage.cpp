// The plug-in's send settings page over its send object.
#include "plugins/common/PluginMfxPage.h"

#include <cstring>

#include "plugins/common/SendObjects.h"

MFXSendSettings SendSettingsOf(const DBaseMFX& send)
{
    MFXSendSettings s;
    const DBaseBlock& d = send.m_dbas;
    s.m_sendOnLoad = d.onLoad;
    s.m_sendOnStart = d.onStart;
    s.m_sendOnLoop = d.onLoop;
    s.m_sendOnStop = d.onStop;
    s.m_sendOnProgramChange = d.wholeSet;
    s.m_triggerProgram = send.m_bankBlock.program;
    s.m_passProgramChange = d.consume;
    s.m_channelFilter = d.channelFilter;
    s.m_sendElementOnProgramChange = d.component;
    s.m_bankElementSwitch = d.withinBank;
    s.m_sendAtTime = d.atTime;
    s.m_selectElementOnProgramChange = d.chooseOnly;
    std::memcpy(s.m_sendTimeText, d.timeText, sizeof s.m_sendTimeText);
    s.ConvertSendTime();
    s.m_sendKinds[0] = d.patchKind;
    s.m_sendKinds[1] = d.variableSize;
    s.m_sendKinds[2] = d.bankKind;
    s.m_sendFirstAlways = d.firstComponent;
    s.m_sendEveryKind = d.sendEvery;
    s.m_routeToEditor = send.m_mfx.routeToSet;
    s.m_routeToEditorPort = send.m_mfx.routeToPort;
    s.m_selection[0] = d.reserved11;
    s.m_selection[1] = d.reserved15;
    return s;
}

void ApplySendSettings(const MFXSendSettings& s, DBaseMFX& send)
{
    DBaseBlock& d = send.m_dbas;
    d.onLoad = s.m_sendOnLoad;
    d.onStart = s.m_sendOnStart;
    d.onLoop = s.m_sendOnLoop;
    d.onStop = s.m_sendOnStop;
    d.wholeSet = s.m_sendOnProgramChange;
    send.m_bankBlock.program = s.m_triggerProgram;
    d.consume = s.m_passProgramChange;
    d.channelFilter = s.m_channelFilter;
    d.component = s.m_sendElementOnProgramChange;
    d.withinBank = s.m_bankElementSwitch;
    d.atTime = s.m_sendAtTime;
    d.chooseOnly = s.m_selectElementOnProgramChange;
    std::memcpy(d.timeText, s.m_sendTimeText, sizeof d.timeText);
    d.timeText[sizeof d.timeText - 1] = 0;
    d.patchKind = s.m_sendKinds[0];
    d.variableSize = s.m_sendKinds[1];
    d.bankKind = s.m_sendKinds[2];
    d.firstComponent = s.m_sendFirstAlways;
    d.sendEvery = s.m_sendEveryKind;
    send.m_mfx.routeToSet = s.m_routeToEditor;
    send.m_mfx.routeToPort = s.m_routeToEditorPort;
    d.reserved11 = s.m_selection[0];
    d.reserved15 = s.m_selection[1];
    send.SettingsChanged();
}

PluginMfxPage::PluginMfxPage(VTBasics* services, DBaseMFX* send)
    : VTPropMFXSet(send != nullptr ? &m_settings : nullptr), m_send(send)
{
    m_basics = services;
    if (send != nullptr)
        m_settings = SendSettingsOf(*send);
}

void PluginMfxPage::StoreMore()
{
    VTPropMFXSet::StoreMore();
    if (m_send != nullptr)
        ApplySendSettings(m_settings, *m_send);
}

CPropertyPage* MakePluginMfxPage(VTBasics* services, void* sendObject)
{
    return new PluginMfxPage(services, static_cast<DBaseMFX*>(sendObject));
}
