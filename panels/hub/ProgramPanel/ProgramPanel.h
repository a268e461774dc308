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

// Each tone-adjust slot's assignment byte, from the program's base offset on.
inline constexpr int kToneAdjustOffsets[33] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48,
                                               52, 56, 60, 64, 68, 72, 76, 80, 82, 84, 86, 88, 90, 92, 94, 96};
constexpr int kToneAdjustBase = 2580;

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

    // The timer: the bank reference rebuilt when due, the editor window redrawn once after
    // `redrawAtTick`. The editor's command 33572 (a bank chosen) rebuilds the bank reference.
    void OnTimer(unsigned long tick) override;
    int OnEvent(int event, long* a, long* b, long* c) override;

protected:
    // The selectors both dispatchers answer alike: 29 and 32 (the set's program bank), 72 (its
    // identifier, -1 for the GM and g banks), 111 (device input suppressed until the device
    // acknowledges) and 201 to 204 (patch bytes); false for another selector.
    bool SharedSelector(int selector, long a, long b, long& result);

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
    // The page switch's work for the pages both program editors have alike (18, 20 to 26, 28 to
    // 39, 41 to 61 and 63 to 66); the page's selectors run on the library's own dispatcher.
    void SharedPage(int page, long a, long b, long c, long d);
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
    // Opens a program (9903 to 9932) or pattern (10001 to 10003) of the set that a link names,
    // when its bank window says it is defined (and, with `withinBank`, it is inside the bank's
    // count); 1 when taken, 0 for another identifier.
    int EditChildProgramOrPattern(int driverId, int index, bool withinBank);

    // Device input: a short message on the editor's port and channel; the program change opens
    // the program of the bank selected before it.
    void FollowShortMessage(unsigned long message, int port, bool closeDialogs);
    // Runs just before the bank opens the program the device chose.
    virtual void BeforeProgramOpens() {}
    // A SysEx message from the device that the editor takes: on the editor's input port, with
    // the device header (of `channel`, -1 any), ended by F7 and of one of the lengths the device
    // sends; the device's acknowledge ends the suppression of its input and is taken no further.
    enum class DeviceMessage { kNone, kHd1Dump, kExiDump, kName, kParameter, kZoneIdentifier };
    DeviceMessage Classify(const unsigned char* data, unsigned long length, int port, int channel);

    // The text of where the edited program comes from, rebuilt while `bankReferenceDirty` is set,
    // into the control that shows it (0: none).
    void UpdateBankReference();
    virtual int BankReferenceControl() const = 0;
    void SendName();
    // A device edit of the common effect parameters (page 15, d 12 to 18 or 49); true when it
    // was one. `activate` names the editor to the document. The lists of d 12, 13 and 49 have
    // six entries; with `sixEntries` the index of d 15 and 16 is held to six too.
    bool EffectParameterChange(const unsigned char* data, const char* activate, bool sixEntries);

    // A device edit's address (a to c in `y`, d and e in `z`) and value; page 29's second
    // block (c 1, d below 3) stands for the first's entries 128 on. Returns the page a.
    int DeviceEditAddress(const unsigned char* data, int& value, unsigned& y, unsigned& z) const;
    // Shows a device edit in a control without sending it back: the value through the block's
    // map, MIDI output blocked meanwhile (`macroBuffer`: the block's macro buffer filled first);
    // a hidden control has the document redraw what is visible.
    void SetFromDevice(VTControl* control, VTCommon* block, int value, bool macroBuffer);

    // The controls a device edit may address, in the editor's order, by their address (Default
    // Y and Z); made again when the editor's count of controls changed or a match found is no
    // longer the editor's control at its place with that address.
    struct Addressed {
        VTControl* control;
        VTCommon* block;
        int index;  // in the editor's controls
    };
    const std::vector<Addressed>* AddressedBy(VTControlArray* controls, unsigned y, unsigned z);
    // Whether a control of one parameter block takes part in the index.
    virtual bool Addressable(VTControl* control, VTCommon* block) const = 0;

private:
    int m_indexedSize = -1;
    std::unordered_map<uint64_t, std::vector<Addressed>> m_byAddress;
};

}  // namespace nautilus
