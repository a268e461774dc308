// PanelGlobal: the hub of the device's set, hosted by the global editor as custom control 11.
// It keeps the bank switches, arranges the set's windows per device mode, checks and converts
// the program-bank formats, configures quick access, page jump and bus select, serves the
// global editor's lists and tables, and handles what the device sends to the global editor.
#pragma once

#include <cstdint>
#include <vector>

#include "panels/frame/PanelFrame.h"

class VTBasics;
class VTDoc;
struct DataFile;

namespace nautilus {

constexpr int kGlobalEditor = 9884;
constexpr int kProgramEditor = 9902;
constexpr int kNavigationControl = 1294;
constexpr int kProgramBankCount = 40;

// Driver id lists, each ended by -1.
extern const int16_t PanelGlobalIDs[];
extern const int16_t NautilusEditorIDs[];
extern const int16_t CombiBankIDs[];
extern const int16_t NautilusProgramBankIDs[];
extern const int16_t NautilusDrumBankIDs[];
extern const int16_t NautilusWaveSeqBankIDs[];
extern const int16_t OtherBankIDs[];
extern const int16_t ArpBankIDs[];
// Switch controls, position for position with the id lists, ended by -1.
extern const int16_t* const SwPtrs[10];
extern const int TransferButtons[];  // ended by -1
extern const int channelCtlList[];   // 39 entries
extern const int ccCtlList[];
extern const char* const assignmentStr[];
constexpr int kAssignmentCount = 39;

// The program bank id of bank number 1 to 40, or 0.
int ProgramBankId(int bank);
// Bank number 1 to 40 of a program bank id, or 0.
int ProgramBankNumber(int id);

}  // namespace nautilus

extern "C" {
// By editor mode: the bank ids of each mode (null for none); by kind: the id lists.
__attribute__((visibility("default"))) extern const int16_t* const NautilusBankIDs[10];
__attribute__((visibility("default"))) extern const int16_t* const NautilusBankIDPtrs[10];
}

class PanelGlobal : public VTCustomInterface {
public:
    PanelGlobal();
    ~PanelGlobal() override;

    void Initialize() override;
    // The start-up sequence (hash list, bank formats, sample names, mode restore) and the end of
    // the transfer lock.
    void OnTimer(unsigned long tick) override;
    void SysXFlow(unsigned char* data, unsigned long length, int port) override;
    long Fn(int selector, long a, long b, long c, long d) override;
    int GetTextResource(int list, int index, char* out) override;
    int GetTextResourceSize(int list) override;
    long GetTableResource(int table, int index) override;
    int GetTableResourceSize(int table) override;
    void* GetTableResourcePtr(int table) override;
    void OnWindowClose() override;

    // Fields (all zero unless given).
    uint8_t m_setInitialised = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    uint8_t m_deviceId[3] = {0x00, 0x01, 0x5D};
    int32_t m_osLevel = 3;
    uint8_t m_arranged[8] = {};
    uint16_t m_arrangedExtra = 0;
    uint8_t m_switch[115] = {};
    int32_t m_transferTotal = 0;
    uint8_t m_bulkTransfer = 0;
    uint8_t m_ignoreModeMessages = 0;
    uint8_t m_namesInitialised = 0;
    uint8_t m_namesActive = 0;
    // The set's banks by driver id, looked up again at each step: the set may replace a bank's
    // data file while names arrive.
    std::vector<int> m_nameDrivers;
    int32_t m_nameFile = -1;
    int32_t m_namePatch = 0;
    int32_t m_userValues[6] = {};
    uint8_t m_formatBits[6] = {};
    uint8_t m_formatsKnown = 0;
    uint8_t m_formatsSecond = 1;
    unsigned long m_formatRequestTime = 0;
    unsigned long m_syncRequestTime = 0;
    uint8_t m_hashListReceived = 0;
    unsigned long m_lockEnd = 0;
    unsigned long m_lastTick = 0;
    uint8_t m_sampleNamesStarted = 0;
    unsigned long m_waitTextTime = 0;
    // 0 until the timer has restored the device mode once; selector 74 clears it again.
    int32_t m_modeRestoreDone = 0;
    // The wait text shown last (0 to 7 dots).
    int32_t m_waitDots = 0;
    int32_t m_modeChangeNotice = 0;
    int32_t m_editorId = nautilus::kGlobalEditor;
    int32_t m_tableIndex = 0;
    // The port of the message being handled, passed on with it.
    int m_lastPort = 0;

    // The device's format bit of program bank 1 to 40 (true: EXi).
    bool BankFormatBit(int bank) const;
    void SetBankFormatBit(int bank, bool exi);

private:
    // Host access.
    VTCallback* Callback() const { return panelframe::CallbackOf(m_pAccess); }
    VTBasics* Basics() const;
    bool InSet() const;
    VTDoc* SetDoc() const;
    intptr_t SetMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const;
    intptr_t SetRecord(int code, intptr_t a, intptr_t b, intptr_t c, int64_t* value = nullptr) const;
    intptr_t EditorMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const;
    DataFile* SetDataFile(int id) const;
    VTControl* Control(int id) const;
    bool ControlHidden(VTControl* control) const;
    void SetControl(int id, int value);
    int ControlValue(int id) const;
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    void RedrawControl(VTControl* control);
    long CallLibrary(int control, int selector, int a, int b, int c, int d) const;
    long CallLibraryEx(int editor, int control, int selector, int a, int b, int c, int d) const;
    void Monitor(const char* text) const;
    const Synth* Info() const;

    // Selectors.
    void InitSet();
    void InitEditorVars();
    void SelectKind(int kind, bool select);
    void ReceiveKind(int kind);
    void SendKind(int kind);
    void BulkSend();
    void ResetSwitchesFromSet();
    void TestBankIntegrity(int bankId);
    void InitEditorMode(int mode);
    void ArrangeItem(int id, bool editor);
    void SetUpAfterLoad();
    void ConfigureBusSelect();
    void BusSelectDependents();
    long BankFormatChange(int bank);
    long BankSelectFor(int format, int bankId, int fallback) const;
    long BankSelectForSet(int bankId, int fallback);
    bool ProgramBankTypeForID(int id) const;
    bool ProgramBankTypeForDF(DataFile* file) const;
    int GetBankSelectForDF(DataFile* file) const;
    long TestDuplicate(bool controller, long value);
    void DisableTransferButtons(long ms);
    void EnableTransferButtons();
    void ConfigQuickAccess();
    void ShowHideActionControls(int slot, int action);
    void ConfigPageJump(int slot, int count);
    void SendQuickAccess(int slot, int value);
    void UpdateQuickAccessAction(int slot, int value);
    void ArrangeDrumTrack();
    void HideIfProgramType8();

    // Replies (the device's messages).
    bool Accepts(const unsigned char* data, unsigned long length, int port) const;
    void FullGlobalDump(const unsigned char* data, unsigned long length);
    bool RecvBulkDump(const unsigned char* data, unsigned long length, int* storedId);
    void AfterBulkCopy(DataFile* file, int index);
    void ErrorReport(int code) const;
    void ModeChange(int mode);
    void PassOn(unsigned char* data, unsigned long length);
    void ParameterChange(unsigned char* data, unsigned long length);
    bool SetMatchingControl(const unsigned char* address, int value);

    // Bank hashes and the name-request cycle.
    DataFile* HashDataFile(int driver) const;
    void ProcessHash(const unsigned char* data, unsigned long length);
    void ProcessHashCollection(const unsigned char* data, unsigned long length);
    void UpdateControlsBasedOnHash(int driver, bool differs);
    void InitLoadNames();
    void RequestNextName();
    void RequestName();
    void ProcessNameMsg(const unsigned char* data, unsigned long length);
    void EndNames();

    // PCG files.
    void OpenNautilusPCG();
    void CreateNautilusPCG();
};
