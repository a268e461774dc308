// The plug-in's send settings page over its send object.
#include "plugins/common/PluginMfxPage.h"

#include <cstring>
#include <iterator>

#include "plugins/common/SendObjects.h"

namespace {

// The page's switches and the set block's fields they stand for.
struct SwitchField {
    BYTE MFXSendSettings::*page;
    BYTE DBaseBlock::*block;
};
// Both copy directions walk this one table, so a row added here is read from the send object and
// written back without further code. The two members of a row must stand for the same switch,
// since nothing else ties the names together: m_sendOnProgramChange, for example, travels as
// wholeSet.
const SwitchField kSwitches[] = {
    {&MFXSendSettings::m_sendOnLoad, &DBaseBlock::onLoad},
    {&MFXSendSettings::m_sendOnStart, &DBaseBlock::onStart},
    {&MFXSendSettings::m_sendOnLoop, &DBaseBlock::onLoop},
    {&MFXSendSettings::m_sendOnStop, &DBaseBlock::onStop},
    {&MFXSendSettings::m_sendOnProgramChange, &DBaseBlock::wholeSet},
    {&MFXSendSettings::m_passProgramChange, &DBaseBlock::consume},
    {&MFXSendSettings::m_channelFilter, &DBaseBlock::channelFilter},
    {&MFXSendSettings::m_sendElementOnProgramChange, &DBaseBlock::component},
    {&MFXSendSettings::m_bankElementSwitch, &DBaseBlock::withinBank},
    {&MFXSendSettings::m_sendAtTime, &DBaseBlock::atTime},
    {&MFXSendSettings::m_selectElementOnProgramChange, &DBaseBlock::chooseOnly},
    {&MFXSendSettings::m_sendFirstAlways, &DBaseBlock::firstComponent},
    {&MFXSendSettings::m_sendEveryKind, &DBaseBlock::sendEvery},
};
// The three kinds of components sent, and the two selection bytes.
BYTE DBaseBlock::* const kKinds[] = {&DBaseBlock::patchKind, &DBaseBlock::variableSize, &DBaseBlock::bankKind};
// The position in kKinds and in this table is the index into m_sendKinds and m_selection, so
// reordering either one changes which page control drives which field.
BYTE DBaseBlock::* const kSelections[] = {&DBaseBlock::reserved11, &DBaseBlock::reserved15};

}  // namespace

MFXSendSettings SendSettingsOf(const DBaseMFX& send)
{
    MFXSendSettings s;
    const DBaseBlock& d = send.m_dbas;
    for (const SwitchField& f : kSwitches)
        s.*f.page = d.*f.block;
    for (size_t i = 0; i < std::size(kKinds); ++i)
        s.m_sendKinds[i] = d.*kKinds[i];
    for (size_t i = 0; i < std::size(kSelections); ++i)
        s.m_selection[i] = d.*kSelections[i];
    s.m_triggerProgram = send.m_bankBlock.program;
    std::memcpy(s.m_sendTimeText, d.timeText, sizeof s.m_sendTimeText);
    // The conversion follows the copy of the time text because it takes no argument and can work
    // only on what the settings object already holds.
    s.ConvertSendTime();
    s.m_routeToEditor = send.m_mfx.routeToSet;
    s.m_routeToEditorPort = send.m_mfx.routeToPort;
    return s;
}

void ApplySendSettings(const MFXSendSettings& s, DBaseMFX& send)
{
    DBaseBlock& d = send.m_dbas;
    for (const SwitchField& f : kSwitches)
        d.*f.block = s.*f.page;
    for (size_t i = 0; i < std::size(kKinds); ++i)
        d.*kKinds[i] = s.m_sendKinds[i];
    for (size_t i = 0; i < std::size(kSelections); ++i)
        d.*kSelections[i] = s.m_selection[i];
    send.m_bankBlock.program = s.m_triggerProgram;
    std::memcpy(d.timeText, s.m_sendTimeText, sizeof d.timeText);
    // The page's text may fill the whole field, so the last byte is forced to zero before the send
    // object reads it as a string.
    d.timeText[sizeof d.timeText - 1] = 0;
    send.m_mfx.routeToSet = s.m_routeToEditor;
    send.m_mfx.routeToPort = s.m_routeToEditorPort;
    // The object is told last, when every field has its new value, so that it does not act on a
    // half-copied block.
    send.SettingsChanged();
}

// The base class is built before m_settings, so it may keep the address passed here but must not
// read through it yet. The values are filled in by the constructor's body.
PluginMfxPage::PluginMfxPage(VTBasics* services, DBaseMFX* send)
    : VTPropMFXSet(send != nullptr ? &m_settings : nullptr), m_send(send)
{
    m_basics = services;
    if (send != nullptr)
        m_settings = SendSettingsOf(*send);
}

void PluginMfxPage::StoreMore()
{
    // The inherited step runs first, so that whatever it changes in m_settings is part of what is
    // then copied into the send object.
    VTPropMFXSet::StoreMore();
    if (m_send != nullptr)
        ApplySendSettings(m_settings, *m_send);
}

CPropertyPage* MakePluginMfxPage(VTBasics* services, void* sendObject)
{
    return new PluginMfxPage(services, static_cast<DBaseMFX*>(sendObject));
}
