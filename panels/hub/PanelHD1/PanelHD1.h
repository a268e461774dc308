// PanelHD1: the logic of the device's HD-1 program editor, hosted by the program editor's HD-1
// template as custom control 1999, and by the combination and song templates for their timbres'
// tone adjustment. It shows, hides, enables and fills the editor's controls and layers, follows
// the device's program changes, edits, dumps, names and zone identifiers, and serves the
// editor's lists and tables. It has no window of its own.
#pragma once

#include <cstdint>

#include "panels/hub/ProgramPanel/ProgramPanel.h"

namespace nautilus::hd1 {

// Parameter numbers of the earlier layout in the current one, and patch addresses of parameter
// numbers; both for the layout of data generation 3.
int TranslateParameter(int a);
int TranslateAddress(int a);

}  // namespace nautilus::hd1

class PanelHD1 : public nautilus::ProgramPanel {
public:
    PanelHD1() = default;
    ~PanelHD1() override = default;

    void Initialize() override;
    void MIDIFlow(unsigned long message, int port) override;
    void SysXFlow(unsigned char* data, unsigned long length, int port) override;
    long Fn(int selector, long a, long b, long c, long d) override;
    int GetTextResource(int list, int index, char* out) override;
    int GetTextResourceSize(int list) override;
    long GetTableResource(int table, int index) override;
    int GetTableResourceSize(int table) override;
    int PrepareToEditChild(int driverId, int index) override;
    int PostEditChild(int driverId, int index) override;
    // The bank window's generators, on its generation thread.
    int BankRandomizeSupport(int kind) override;
    int BankRandomize(int kind, unsigned long job) override;

    static constexpr int GetProgramEditorID() { return nautilus::kProgramEditor; }
    static const uint16_t* GetProgramBankIDs() { return nautilus::NautilusProgramBankIDs; }
    static constexpr int GetNumProgramBankIDs() { return nautilus::kProgramBankCount; }

    // Fields beside the shared ones (zero unless given).
    bool inCombiEditor = false;
    bool restoreNavPending = false;
    int32_t savedNavRow = 0;
    int32_t savedNavTab = 0;
    // The control the last device edit ended at, by number (-1 none): the designer may remove it
    // meanwhile.
    int32_t cachedParamControl = -1;

private:
    bool Addressable(VTControl* control, VTCommon* block) const override;
    int BankReferenceControl() const override { return inCombiEditor ? 0 : 597; }
    // The oscillator mode: 0 Single, 1 Double, 2 Drums, 3 Double Drums.
    int Mode() const { return ControlValue(10); }
    bool DoubleMode() const { return (Mode() & 1) != 0; }
    bool DrumMode() const { return Mode() >= 2; }
    void SelectTab(int row, int tab);
    // Through the control's value operation, sent to the device.
    static void SetControlTo(VTControl* control, int value);

    // Dispatcher work (PanelHD1.cpp).
    void OscillatorPage(int which);
    void HideSetControls();
    void OscillatorModePage(long a, long b, long c, long d);
    long FilterIndex(int oscillator) const;
    void VelocityZoneControls();
    void SetBusValue(int which, long b);
    void Envelopes(bool maximum);
    void BankLinkTypes();
    void Startup();
    void ClampDrumKits();
    void BankToTitle();

    // Device input and the bank reference (PanelHD1Input.cpp).
    void Hd1Dump(const unsigned char* data, unsigned long length);
    void ExiDump(const unsigned char* data, unsigned long length);
    void NameFromDevice(const unsigned char* data);
    void SysXFlowUUID(const unsigned char* data, unsigned long length);
    void ParameterChange(const unsigned char* data);
    bool DumpFits(unsigned long length, bool exact) const;

    // Page and control behaviours (PanelHD1Pages.cpp).
    void FilterEnable(int type, const int* l1, const int* l2, const int* l3, const int* l4, const int* l5,
                      const int* l6);
    void FilterRoutingBypass(int type, int a, int b, int c, int d, int e);
    void FilterPage(int oscillator);
    void MultiSampleEnable(const int* row);
    void MultiSampleRows(int oscillator);
    void UpdateOscDisplayStates();
    void ConfigureBusSelect();
    void ConfigureSend1Send2();
    void LoadEffects();
    void InitLayers();
    void Macro20(long a, long b, long c, long d);
    bool SwitchToEXiEditor();

    // The velocity zones' sample display (PanelHD1Pages.cpp).
    void ZonePickUp(long c, long d);
    void ZoneStartOffset(long a, long b, long c, long d);
    void ZoneNames(int oscillator);
    void ZonePopups();
    void ZoneLoadedState(int oscillator);
    void ZoneReset(long d);
    long ZoneIdentifier(int selector, long a, long b, long c, long d);

    // The tone-adjust glue (PanelHD1ToneAdjust.cpp).
    void ToneAdjustSetup_HD1();
    void CombiToneAdjustSetup();
    int GetAbsoluteID(int slot, int kind);
    void isToneAdjustSampleControl_HD1(int kind);
    void isToneAdjustSampleControl_Combi(int timbre, int kind);
    long ToneAdjustValue(int selector, long a, long b, long c, long d);
    void ExecuteTest();
};
