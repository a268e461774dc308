// The plug-in send settings page: the send object's switches and the services' defaults for
// routing the host's MIDI to the editor.
#pragma once

#include "shell/prefs/MFXSendSettings.h"
#include "shell/prefs/VTPropPage.h"

class VTPropMFXSet : public VTPropPage {
public:
    // mfx may be null: the page then only shows its controls.
    explicit VTPropMFXSet(MFXSendSettings* mfx);
    MFXSendSettings* m_mfx;

protected:
    void Bind() override;
    void Arrange() override;
    void StoreMore() override;
    bool Command(int id, UINT code) override;

private:
    // Sending on a program change and sending its element exclude each other.
    void ProgramChangeRule();
    void ElementRule();
};

// The trigger program number stored for typed text: within 0-127, anything beyond 127.
int TriggerProgramOf(const std::string& text);
