// What the device's two program-editor libraries share: the way to the host (controls, values,
// layers, variables, the set's and the editor document's messages, the other libraries), the
// set's program banks, the enabling rules both pages use, the program change chosen on the
// device, the bank reference text, the program name sent and the index of the controls a
// device edit addresses. Compiled into each program-editor library.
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

namespace nautilus {

constexpr int kGlobalEditor = 9884;
constexpr int kProgramEditor = 9902;
constexpr int kNavigationControl = 1294;
constexpr int kOwnControl = 1999;
constexpr int kProgramBankCount = 51;

// The program name message: 24 characters, character i at byte NameByte(i).
constexpr unsigned long kNameLength = 38;
constexpr int kNameCharacters = 24;
constexpr int NameByte(int i) { return 10 + i / 7 * 8 + i % 7; }

// The set's program banks by index: A to T, a to t, GM, g(1) to g(9), g(d).
extern const uint16_t NautilusProgramBankIDs[kProgramBankCount];
// The bank of a bank select, 0 for none.
int BankForBankSelect(int msb, int lsb);

class ProgramPanel : public VTCustomInterface {
public:
    // A selector control with its first layer and the mode controls of its last page's pairs.
    struct SelectorPageRow {
        int selector, base;
        int mode[2];
        int pair[2][2];
    };
    int32_t dataVersion = 3;
    int32_t currentBankIndex = 0;
    uint8_t bankSelectMsb = 0;
    uint8_t bankSelectLsb = 0;
    bool effectsLoaded = false;
    bool bankReferenceDirty = false;
    uint32_t lastTimerTick = 0;
    uint8_t midiProgram = 0;
    bool suppressDeviceInput = false;
    int32_t globalEditorId = kGlobalEditor;
    uint32_t redrawAtTick = 0;

protected:
    // Host access.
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
    bool ExiProgram() const;
    void ShowLayer(int layer);
    void HideLayer(int layer);
    bool ProgramMode() const;

    // Enabling rules and layers.
    void EnableControlList(const int* list, int count, bool disable);
    void LFOEnable(int wave, int a, int b);
    void KeyboardTrackEnable(int a, int b, int c, int d, int e, int f, int g);
    void OrderPair(int low, int high);
    void SetLayerTo(int layer);
    // A page chosen by a selector control: its seven layers from `base`, the one of the control's
    // value shown; on the last, the pairs follow their mode controls (the first off while its
    // mode is non-zero, the second unless it is 1). A hidden selector control changes nothing.
    void SelectorPage(const SelectorPageRow& row);

    // The bus select `control`: the 20 device values of its list, text list 49.
    void ConfigureBusSelect(int control);
    // Where the chain of insert effects that starts at insert v (1 to 12) ends, counted from 0.
    int InsertChainEnd(int v) const;
    // Once per object: the effect sub-template (entry 1 of text list `textList`), its macros run
    // while the window is hidden.
    void LoadEffects(int textList);
    // Loads the other engine's template when the program is of that engine (`toExi`: the EXi
    // template for an EXi program), naming the engine in the editor's header either way; in a
    // set the header's second identifier becomes the first program bank of that engine. True
    // when the template changes.
    bool SwitchEditorTemplate(bool toExi);

    // The set's program banks: the current index from the set, a new one chosen, its window
    // shown with its title in `titleControl`.
    long BankIndexFromSet();
    void SelectBankIndex(long b, int titleControl);
    void ShowBank(int titleControl);
    long ProgramChangeWithBank();

    // Device input: a short message on the editor's port and channel; the program change opens
    // the program of the bank selected before it.
    void FollowShortMessage(unsigned long message, int port, bool closeDialogs);
    // Runs just before the bank opens the program the device chose.
    virtual void BeforeProgramOpens() {}
    // The text of where the edited program comes from, rebuilt while `bankReferenceDirty` is set,
    // into the control that shows it (0: none).
    void UpdateBankReference();
    virtual int BankReferenceControl() const = 0;
    void SendName();

    // The controls a device edit may address, in the editor's order, by their address (Default
    // Y and Z); made again whenever the editor's controls are not those it was made from.
    struct Addressed {
        VTControl* control;
        VTCommon* block;
    };
    const std::vector<Addressed>* AddressedBy(VTControlArray* controls, unsigned y, unsigned z);
    // Whether a control of one parameter block takes part in the index.
    virtual bool Addressable(VTControl* control, VTCommon* block) const = 0;

private:
    std::vector<void*> m_indexedControls;
    std::unordered_map<uint64_t, std::vector<Addressed>> m_byAddress;
};

}  // namespace nautilus
