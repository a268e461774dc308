// The plug-in's send settings page at the end of an instrument's settings sheet: the shared page
// over a copy of the plug-in send object's switches, written back into the object on Apply.
#pragma once

#include "shell/prefs/VTPropMFXSet.h"

class CPropertyPage;
class DBaseMFX;
class VTBasics;

// The page's switches as the send object holds them, and back.
MFXSendSettings SendSettingsOf(const DBaseMFX& send);
void ApplySendSettings(const MFXSendSettings& settings, DBaseMFX& send);

class PluginMfxPage : public VTPropMFXSet {
public:
    // send may be null: the page then shows its controls only.
    PluginMfxPage(VTBasics* services, DBaseMFX* send);

protected:
    void StoreMore() override;

private:
    MFXSendSettings m_settings;
    DBaseMFX* m_send;
};

// The settings sheet's maker of the page (SetSettingsPluginPageMaker): sendObject is the
// plug-in's DBaseMFX, or null.
CPropertyPage* MakePluginMfxPage(VTBasics* services, void* sendObject);
