// PanelEXi: the logic of the device's EXi program editor, hosted by the program editor's
// template as custom control 1999. It shows, hides, enables and fills the editor's controls and
// layers, imports the engine and effect sub-templates, follows the device's program changes,
// edits, dumps and names, edits the common step sequencer and serves the editor's lists and
// tables. It has no window of its own.
#pragma once

#include <cstdint>

#include "panels/hub/ProgramPanel/ProgramPanel.h"

namespace nautilus::exi {

using nautilus::kGlobalEditor;
using nautilus::kNavigationControl;
using nautilus::kOwnControl;
using nautilus::kProgramBankCount;
using nautilus::kProgramEditor;
using nautilus::NautilusProgramBankIDs;
// Engine types of controls 40570 and 40638.
enum Engine { kNone, kAL1, kCX3, kSTR1, kMS20, kPolysix, kMOD7, kSGX1, kEP1 };

// Parameter numbers of one data generation in the next.
int UpdateV1ToV1_1Offset(int n);
int UpdateV1_1ToV2Offset(int n, int dataVersion);

}  // namespace nautilus::exi

class PanelEXi : public nautilus::ProgramPanel {
public:
    PanelEXi() = default;
    ~PanelEXi() override = default;

    void Initialize() override;
    void OnTimer(unsigned long tick) override;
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

    static constexpr int GetProgramEditorID() { return nautilus::exi::kProgramEditor; }
    static const uint16_t* GetProgramBankIDs() { return nautilus::exi::NautilusProgramBankIDs; }
    static constexpr int GetNumProgramBankIDs() { return nautilus::exi::kProgramBankCount; }

    // Fields beside the shared ones (zero unless given).
    int32_t editorLoaded[10] = {};
    uint32_t engine1ReloadAt = 0;
    uint32_t engine2ReloadAt = 0;
    // AL-1, STR-1 and MOD-7 of EXi1 and EXi2, in that order.
    uint32_t redrawDueAt[6] = {};

private:
    int EngineType(int engine) const;
    bool Addressable(VTControl* control, VTCommon* block) const override;
    int BankReferenceControl() const override { return 40771; }
    void BeforeProgramOpens() override;

    // Dispatcher work (PanelEXi.cpp).
    void EnginePage(int which);
    void HideSetControls();
    void EngineDependentEnabling();
    long EngineLevel(int engine, bool set, int value);
    void SelectEngine(int engine);
    void BusAndRouting();
    void ModulationLists(int engine);
    void Startup();
    void GraphicsRefresh();
    void EnginePanelRefresh();
    long SgxAwareRead(int engineControl, int baseVariable, long a, long b, long c, long d);
    void SgxAwareWrite(int engineControl, int baseVariable, long a, long b, long c, long d);

    // Device input, timers and the bank reference (PanelEXiInput.cpp).
    void ExiDump(const unsigned char* data, unsigned long length);
    void Hd1Dump(const unsigned char* data, unsigned long length);
    void NameFromDevice(const unsigned char* data);
    void ParameterChange(const unsigned char* data);

    // Page and control behaviours (PanelEXiPages.cpp).
    void InitLayers();
    void Macro20(long a, long b, long c, long d);
    void UpdateOscDisplayStates();
    void ConfigureBusSelect() { ProgramPanel::ConfigureBusSelect(40709); }
    void ConfigureSend1Send2();
    void LoadEffects() { ProgramPanel::LoadEffects(44); }
    void LoadEXiEditors();
    bool SwitchToHD1Editor() { return SwitchEditorTemplate(false); }
    int GetSGX1ControlVal(int control, int engine, long a, long b, long c, long d);
    void SetSGX1ControlVal(int control, int engine, int value, bool block);

    // The tone-adjust page (PanelEXiToneAdjust.cpp): its pop-ups filled from the engines'
    // catalogues, the control that shows a slot's parameter, and the sample lists' follow-up.
    void EXiToneAdjust();
    int GetAbsoluteID(int slot, int kind, int& parameter);
    void isToneAdjustSampleControl_EXi(int kind);
    long ToneAdjustValue(int selector, long a, long b, long c, long d);

    // Step sequencer and the self-test (PanelEXiSteps.cpp).
    void StepClear();
    void StepSmooth();
    void StepScale();
    void StepInsert();
    void StepCopy();
    void StepCut();
    void StepPaste();
    void StepDouble();
    void StepHalve();
    void StepScaleRange();
    void ExecuteTest();
    void MoveStep(int from, int to);
};
