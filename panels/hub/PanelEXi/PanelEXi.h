// PanelEXi: the logic of the device's EXi program editor, hosted by the program editor's
// template as custom control 1999. It shows, hides, enables and fills the editor's controls and
// layers, imports the engine and effect sub-templates, follows the device's program changes,
// edits, dumps and names, edits the common step sequencer and serves the editor's lists and
// tables. It has no window of its own.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "panels/frame/PanelFrame.h"

class VTBasics;
class VTCommon;
class VTControlArray;
class VTDoc;
struct DataFile;

namespace nautilus::exi {

constexpr int kGlobalEditor = 9884;
constexpr int kProgramEditor = 9902;
constexpr int kNavigationControl = 1294;
constexpr int kOwnControl = 1999;
constexpr int kProgramBankCount = 51;
// Engine types of controls 40570 and 40638.
enum Engine { kNone, kAL1, kCX3, kSTR1, kMS20, kPolysix, kMOD7, kSGX1, kEP1 };

// The set's program banks by index: A to T, a to t, GM, g(1) to g(9), g(d).
extern const uint16_t NautilusProgramBankIDs[kProgramBankCount];
// The bank of a bank select, 0 for none.
int BankForBankSelect(int msb, int lsb);
// Parameter numbers of one data generation in the next.
int UpdateV1ToV1_1Offset(int n);
int UpdateV1_1ToV2Offset(int n, int dataVersion);

}  // namespace nautilus::exi

class PanelEXi : public VTCustomInterface {
public:
    PanelEXi() = default;
    ~PanelEXi() override = default;

    void Initialize() override;
    void OnTimer(unsigned long tick) override;
    int OnEvent(int event, long* a, long* b, long* c) override;
    void MIDIFlow(unsigned long message, int port) override;
    void SysXFlow(unsigned char* data, unsigned long length, int port) override;
    long Fn(int selector, long a, long b, long c, long d) override;
    int GetTextResource(int list, int index, char* out) override;
    int GetTextResourceSize(int list) override;
    long GetTableResource(int table, int index) override;
    int GetTableResourceSize(int table) override;
    int PrepareToEditChild(int driverId, int index) override;
    int PostEditChild(int driverId, int index) override;

    static constexpr int GetProgramEditorID() { return nautilus::exi::kProgramEditor; }
    static const uint16_t* GetProgramBankIDs() { return nautilus::exi::NautilusProgramBankIDs; }
    static constexpr int GetNumProgramBankIDs() { return nautilus::exi::kProgramBankCount; }

    // Fields (zero unless given).
    int32_t dataVersion = 3;
    int32_t editorLoaded[10] = {};
    int32_t currentBankIndex = 0;
    uint8_t bankSelectMsb = 0;
    uint8_t bankSelectLsb = 0;
    bool effectsLoaded = false;
    bool bankReferenceDirty = false;
    uint32_t engine1ReloadAt = 0;
    uint32_t engine2ReloadAt = 0;
    uint32_t lastTimerTick = 0;
    uint8_t midiProgram = 0;
    bool suppressDeviceInput = false;
    int32_t globalEditorId = nautilus::exi::kGlobalEditor;
    // AL-1, STR-1 and MOD-7 of EXi1 and EXi2, in that order.
    uint32_t redrawDueAt[6] = {};
    uint32_t redrawAtTick = 0;

private:
    // Host access (PanelEXi.cpp).
    VTCallback* Callback() const { return panelframe::CallbackOf(m_pAccess); }
    VTBasics* Basics() const;
    bool InSet() const;
    VTDoc* SetDoc() const;
    intptr_t SetMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const;
    intptr_t EditorMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const;
    int EditorId() const;
    VTControl* Control(int id) const;
    int ControlValue(int id) const;
    void SetControl(int id, int value);
    void Disable(int id, bool disable);
    void Hide(int id);
    void Redraw(int id);
    int Var(int n) const;
    void SetVar(int n, int value);
    long CallFn(int control, int selector, int a = 0, int b = 0, int c = 0, int d = 0) const;
    long Navigate(int call, int p = 0, int q = 0, int r = 0, int s = 0) const;
    int Macro(int n) const;
    int MacroWXYZ(int n, int w, int x, int y, int z) const;
    int Parameter(int offset) const;
    int EngineType(int engine) const;
    bool ExiProgram() const;
    void ShowLayer(int layer);
    void HideLayer(int layer);

    // Dispatcher work (PanelEXi.cpp).
    void EnginePage(int which);
    void HideSetControls();
    void EngineDependentEnabling();
    void OrderPair(int low, int high);
    long BankIndexFromSet();
    void SelectBankIndex(long b);
    void ShowBank();
    long EngineLevel(int engine, bool set, int value);
    void SelectEngine(int engine);
    void BusAndRouting();
    void ModulationLists(int engine);
    void Startup();
    void GraphicsRefresh();
    long ProgramChangeWithBank();
    void EnginePanelRefresh();
    long SgxAwareRead(int engineControl, int baseVariable, long a, long b, long c, long d);
    void SgxAwareWrite(int engineControl, int baseVariable, long a, long b, long c, long d);

    // Device input, timers and the bank reference (PanelEXiInput.cpp).
    bool ProgramMode() const;
    void ProgramChangeFromDevice();
    void ExiDump(const unsigned char* data, unsigned long length);
    void Hd1Dump(const unsigned char* data, unsigned long length);
    void NameFromDevice(const unsigned char* data);
    void ParameterChange(const unsigned char* data);
    // The controls a device edit may address, in the editor's order, by their address (Default
    // Y and Z); made again whenever the editor's controls are not those it was made from.
    struct Addressed {
        VTControl* control;
        VTCommon* block;
    };
    const std::vector<Addressed>* AddressedBy(VTControlArray* controls, unsigned y, unsigned z);
    std::vector<void*> m_indexedControls;
    std::unordered_map<uint64_t, std::vector<Addressed>> m_byAddress;
    void UpdateBankReference();
    void SendName();

    // Page and control behaviours (PanelEXiPages.cpp).
    void EnableControlList(const int* list, int count, bool disable);
    void LFOEnable(int wave, int a, int b);
    void KeyboardTrackEnable(int a, int b, int c, int d, int e, int f, int g);
    void InitLayers();
    void SetLayerTo(int layer);
    void Macro20(long a, long b, long c, long d);
    void UpdateOscDisplayStates();
    void ConfigureBusSelect();
    void ConfigureSend1Send2();
    void LoadEffects();
    void LoadEXiEditors();
    bool SwitchToHD1Editor();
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
