// VTEditDoc: the document of one patch editor. It holds the edited data file, is its own template
// (controls, variable block), keeps the copies of the patch for compare, undo and the twenty
// recall buffers, the layer states, and answers every request through its dispatcher
// SendMessage. It lives with or without a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/VTDoc.h"
#include "editor/SyxHolder.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"
#include "macro/MenuCommands.h"
#include "templates/VTTemplate.h"

class CProgressCtrl;
class VTBasics;
class VTCallback;
class VTCommon;
class VTControl;
struct DataFile;
struct Message;
struct Synth;

constexpr int kRecallBuffers = 20;
constexpr int kLayerStates = 65536;
constexpr int kMasterLayers = 2048;
constexpr int kAutomationRing = 10000;

// The recall buffers, made when one is first asked for: a document that never saves one (every
// entry of a collection) holds none.
class EdRecallBuffers {
public:
    std::vector<BYTE>& operator[](int n)
    {
        if (!m_made)
            m_made = std::make_unique<std::vector<BYTE>[]>(kRecallBuffers);
        return m_made[n];
    }
    const std::vector<BYTE>& operator[](int n) const
    {
        static const std::vector<BYTE> none;
        return m_made ? m_made[n] : none;
    }
    bool Made() const { return m_made != nullptr; }
    // Empties buffer n and gives its memory back, without making the buffers.
    void Release(int n)
    {
        if (m_made)
            std::vector<BYTE>().swap(m_made[n]);
    }

private:
    std::unique_ptr<std::vector<BYTE>[]> m_made;
};

// One undo step: a deep copy of the data file and what it was made for.
class VTEditDoc : public VTDoc, public VTTemplate {
public:
    // The document owns basics (the base deletes it) and, when it sets the flag, the file.
    explicit VTEditDoc(VTBasics* basics, DataFile* file = nullptr, VTDoc* parent = nullptr,
                       VTDoc* owner = nullptr);
    ~VTEditDoc() override;

    // ---- VTDoc side ----
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override;
    void SetParentDoc(VTDoc* parent) override;
    // An editor window (or none) is bound in the template, its controls and the callback too.
    void SetWnd(CWnd* window) override;
    void SetDataFile(DataFile* file) override;
    int GetDirty() override;
    DataFile* GetDataFile() override { return m_pDataFile; }
    DataFile* GetDataFile(int) override { return m_pDataFile; }
    DataFile* GetDataFileCopy() override;
    DataFile* GetDataFileCopy(int) override { return GetDataFileCopy(); }
    int GetDataFileCount() override { return m_pDataFile ? 1 : 0; }
    void ClearDirty() override;
    int CanClose() override;
    // Without a window the document runs its own timer; a window runs it with its own.
    void OnTimer(unsigned int id) override;
    void RemoveReferencesToDF(DataFile* file) override;

    // ---- Buffers and pointers ----
    void AllocBuffers(bool fromData);
    void ResetDataPtrs();
    void SwapDataFileData(DataFile* file);
    void InitializeVariablesAndRefresh(int reason);
    void NewActiveWindow(int reason);
    void CheckNewPatch();
    void SetFileSize(int size);
    bool inGroup();

    // ---- Backups and recall buffers ----
    // Pushes an undo backup under the current label, which then returns to its default.
    virtual void CreateBackup();
    void DeleteBackupArray();
    // The label the next backup gets (at most 254 characters).
    void SetUndoLabel(const char* label);
    void BufferSave(int n);
    void BufferLoad(int n);
    void BufferSwap(int n);
    bool BufferSaved(int n) const { return n >= 0 && n < kRecallBuffers && m_bufferSaved[n]; }
    // The bytes of a filled recall buffer (from the data's start), or null.
    const BYTE* BufferBytes(int n) const { return BufferSaved(n) ? m_buffers[n].data() : nullptr; }
    const BYTE* UneditedCopy() const { return m_unedited.data(); }
    int UneditedSize() const { return static_cast<int>(m_unedited.size()); }
    // Where Compare keeps the edited bytes while the unedited ones are heard.
    std::vector<BYTE>& CompareBuffer() { return m_compare; }

    // ---- Layers and controls ----
    int GetLayerState(int layer) const;
    // Whether no layer was ever hidden (the layer states are made at the first).
    bool NoLayerStates() const { return m_layers.empty(); }
    void LayerShowHide(int show, int layer);
    void MasterLayerShowHide(int show, int master);
    void GadgetShowHide(int show, int id);
    void GadgetShowHideBlock(int show, int first, int count);
    int GetMasterLayerStateForLayer(int layer) const;
    // Shows or hides the controls of a layer: from its list for 0 to 2999, else by walking
    // the array; then records it in the callback and has the window repaint.
    void ShowHideLayer(int layer, bool show);
    // The shown layers of master m: their background controls first, then the others.
    void ShowMasterLayerBackgroundFirst(int master);
    void SetMasterLayerState(int master, bool shown) { MasterLayerShowHide(shown, master); }

    // ---- Patch operations ----
    int MemCpyMacro(int* block, int quiet);
    // Applies a completed NRPN data entry to the matching control.
    void ProcessNRPN();
    void ProcessNRPNUpDown(bool up);
    // The first enabled control whose main binding is assigned the NRPN last received.
    VTControl* GetNRPNControl();
    // Message 33269: the control with that id takes the value as controller input gives it;
    // nothing without such a control or binding.
    void SetDataOnly(int controlId, int value);
    // Hooks of other builds; nothing to do here.
    void ProgramControlW();
    int VTV11UpdateProcessing();

    // ---- Dispatcher ----
    // Holds a message until the outermost dispatch returns.
    void MessageQueue(UINT message, WPARAM wParam, LPARAM lParam);
    void ProcessMessageQueue();
    int EntryCount() const { return m_entryCount; }

    // ---- Transmit scheduling and automation ----
    void ScheduleTransmit();
    // Sends the transmissions that have come due.
    void docTimer();
    int PendingTransmits();
    // A (command, value) pair for the UI thread; any thread may call it. A full ring drops its
    // oldest pair.
    virtual void AddAutomationCmd(int command, int value);
    // Takes every pair out on the UI thread and runs it.
    void AutomationQueue();
    // The oldest pair, taken out; false when the ring is empty.
    bool TakeAutomationCmd(int& command, int& value);
    int AutomationCount();
    // Frees the ring when it holds nothing: the window that fed it has gone.
    void DropAutomationRing();
    bool HoldsAutomationRing() const { return m_ring.load(std::memory_order_acquire) != nullptr; }
    bool HoldsRecallBuffers() const { return m_buffers.Made(); }
    // The milliseconds clock; tests put their own.
    std::function<DWORD()> clock;

    // How many MIDI ports are open (output or input), and who opens a URL; tests put their own.
    std::function<int(bool output)> portCount;
    // Whether the instrument's MIDI OUT port is one of the open ports.
    bool OutPortOpen();
    int OpenPorts(bool output);
    std::function<bool(const char* url)> urlOpener;

    // ---- Messages on controls, patch data, sets and the host (EdDocMessages.cpp) ----
    // Places a data file in the editor (record code 35); the file is taken over.
    LRESULT PlaceDataFile(DataFile*& file, bool error, WPARAM wParam);
    void MacroBeforeNewPatch();
    void MacroAfterNewPatch();
    int ExecuteMacro(int n);
    void CopyDataFileProperties(DataFile* from);
    void MidiSend();
    int GetDriverParmValue(int a, int b);
    int CustomControlOnEvent(int event, unsigned long a, unsigned long b, unsigned long c);
    // Host automation (33128) and a host's parameter change (33027, 33062).
    LRESULT HostAutomation(DWORD id, LPARAM value);
    void VstSetParameter(unsigned long id, float value);
    // Appends one line of a table's controls to "Export.ID%d.Table%d.csv" (33238).
    bool ExportTableLine(int table, int mode);
    // The control at an index of the controls-by-identifier table, or null outside it.
    VTControl* ControlAtIndex(int64_t index);
    void OnStore_KeepSyncState(int mode);
    // Hands the patch to a bank document to keep at a position (record code 120).
    void StoreInBank(VTDoc* bank, int position, int mode);
    // Places a patch of bank position >> 16 as patch position & 0xFFFF (33015); 0 when the
    // current patch is kept.
    int EditPatchFromBank(unsigned long position, DataFile* file);
    void InitPatch(int force);
    void* GetTablePointer(int control, int table);
    void DiskLoad(const char* path);
    LRESULT BankStore(unsigned long destination, unsigned long patch);
    // A grid of controls the window fills; read by record codes 47, 54, 71 and message 33054.
    struct ControlMatrix {
        int rows = 0;
        int columns = 0;
        int firstSetting = 0;
        int base = 0;
        int secondSetting = 0;
        std::vector<int> multipliers;
        std::vector<VTControl*> controls;  // rows x columns, row by row
        VTControl* At(int r, int c) const
        {
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(columns) +
                             static_cast<size_t>(c);
            return r >= 0 && c >= 0 && c < columns && i < controls.size() ? controls[i] : nullptr;
        }
        int Multiplier(int c) const
        {
            return c >= 0 && static_cast<size_t>(c) < multipliers.size()
                       ? multipliers[static_cast<size_t>(c)]
                       : 0;
        }
    } m_matrix;
    // The SysEx messages gathered for the template's macros (33133 to 33138).
    SyxHolder m_syxHolder;
    // Who tells whether a file exists; tests put their own.
    std::function<bool(const char* path)> fileExists;

    // Latched by the window's timers when the editor's pending-edit byte was set.
    BYTE m_editModified = 0;
    BYTE m_keepSyncState = 0;
    int m_storeModeSet = 0;  // message 33206's mode + 1; 0 unset
    BYTE m_quietSend = 0;
    BYTE m_singleInstrument = 0;
    BYTE m_selection = 0;
    EdPathText m_subFolder;  // made when a template names one
    DWORD m_colours[2] = {0, 0x99FFFF};
    int m_dialogResult = 0;
    int m_afterDialogMacro = 0;
    int m_windowOption = 0;          // 33215
    CDWordArray m_windowValues;      // 33212
    int m_windowWord = 0;            // 33200
    int m_windowWord2 = 0;           // 33071
    int m_docWord = 0;               // 33177
    BYTE m_controlsMidiFocus = 1;
    VTMacroOnCommand m_onCommandMacros;  // 33160
    int m_hostTransmitPending = 0;

    // ---- Saving (EdDocSave.cpp) ----
    // Plain Save: passed to the parent window, back to the sequence, to the file it has, or
    // Save As; true when saved or passed on.
    bool doFileSave(bool force);
    // 1 when a file was written or the command passed on, else 0.
    int doFileSaveAs(bool force);
    // Writes the patch file and announces it; false (the patch stays dirty) when the write
    // failed.
    bool FileSaveIt(const char* folder, const char* name);
    int FileSaveToSeq();
    // Who asks for the save path (folder, name, filter, extension, title); tests put their own.
    // Empty when cancelled.
    std::function<CString(const char* folder, const char* name, const char* filter,
                          const char* extension, const char* title)>
        saveDialog;

    // ---- Loading operations (EdDocSave.cpp) ----
    // Copies at most 15 characters of the control's text into tag slot 0 to 7.
    void CtlToTag(int controlId, int slot);
    // Whether the parent document is a set or a collection; asked once.
    bool inGroupOrDB();
    // The per-instrument data INI: data path, instrument folder, studio instrument name,
    // ".ini"; built once. False (out empty) when the names are no plain names.
    bool GetInstrumentDataIniFile(char* out, size_t size);
    void GetTemplateDir(char* out, size_t size);
    const char* GetUnitMake();
    // The studio instrument's INI beside the instrument INI; false when the name is no plain
    // name.
    bool BuildInstrumentIniFile(char* out, size_t size);
    // Loads the template once without a window: the load's result, 1 when already loaded.
    int LoadTemplateForPlugin();
    // Host numbers of the controls "VST Map" names; run after every template load.
    void FerruleVstFixup();
    // Posts each plug-in host parameter's value to the owner window (32885) in a VST host.
    void UpdatePluginHostParameterListValues();
    // 0 off, 1 learn a CC, 2 learn an NRPN.
    int m_learnMode = 0;
    bool m_learning = false;
    EdPathText m_instrumentDataIni;  // made at the first ask
    int m_groupOrDB = -1;

    // ---- Template (EdTemplateLoad.cpp) ----
    // Loads the instrument's template once: the instrument folder and the definition name.
    // False without a definition name, when already loaded, or when the loader refuses it.
    bool LoadTemplate(CProgressCtrl* progress);
    // LoadTemplate(null) with the loading count raised around it.
    bool LoadTemplateCounted();
    // The instrument folder joined with the definition name; false without a name.
    bool MainTemplatePath(char* out, size_t size);
    // The sub-templates the instrument INI lists under the template list key.
    void LoadSubTemplates();
    bool LoadSubTemplate(int index);
    // Merges the template `name` (else entry where[1] of string list where[0]) from the main
    // template's folder, placed at (where[2], where[3]); once per name.
    bool ImportTemplate(const int* where, const char* name);
    // Sets the definition name; 33174 loads it once the asking call has returned.
    void LoadNewTemplate(const char* name);
    void LoadNewTemplatePt2();
    bool TemplateMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool PluginBuild() const;
    // The plug-in id base of key "VST Id Custom Base" of section "ID Limit".
    void SetPluginIdBase();
    CStringArray m_importedTemplates;

    // ---- Patch generators for the bank editor (EdBankMix.cpp) ----
    // Each builds the list's number of patches in this document's data from the sources'
    // control values and hands each copy to the list's bank document: 0 when done, 1 when
    // nothing was made (a "Cycle" of 0, a list that does not fit), or the answer of the panel
    // library that builds them itself.
    LRESULT MixAndBlend(void** list);
    // entries: the list's length (the sources run to its end).
    LRESULT MixAll(void** list, int entries);
    // Four sources weighed per patch by the X, Y and mode lists (CDWordArray, one value each).
    LRESULT Gen4(void** list);
    LRESULT Morph(void** list);
    bool GeneratorMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A "Custom" control's library that builds the generator's patches itself runs instead;
    // false when none takes the kind (0 Mix, 1 MixAll, 2 Blend, 3 Gen4, 4 Morph).
    bool LibraryGenerates(int kind, void** list, LRESULT& result);
    // The first "Custom" control whose library builds the kind's patches itself, or null.
    VTControl* GetCustomRandomizeControl(int kind);
    // The template macro of section "Random" that builds each patch; 0 for the built-in rule.
    int GeneratorMacro(const char* key);
    // The controls the generators change: those "Slide IDs" lists when it lists any, else
    // every editing control of one randomisable binding outside "No Slide IDs" and the
    // display control (displayId, 0 none).
    std::vector<VTControl*> BuildControlListForRandomization(int displayId);
    // The generator macros' randomiser (33262 to 33265): each first gives the sources this
    // document's macro variables, then lets controls take their values as the running
    // generator picks them. RndLayer takes every control of a layer (0 to 2999; another is
    // refused with a monitor line) but the ids of the exclusion table, which applies once.
    void RndLayer(int64_t layer);
    void RndCtl(int controlId);
    // The controls of the ids of a template table, in table order.
    void RndList(int table);
    // Only an editing control of one randomisable binding, inside the window's size, takes a
    // value, and only from a source that has its id.
    void RndCtl(VTControl* control);
    void RndSyncVars();
    int m_layerExclusionTable = 0;
    // What the running generator works with; generator macros read it.
    std::vector<VTEditDoc*> m_generatorSources;
    int m_generatorKind = 0;
    int m_mixThreshold = 0;
    int m_gen4Random = 0;
    int m_gen4Y = 0;
    int m_gen4Split1 = 0;
    int m_gen4Split2 = 0;
    int m_gen4Total = 0;
    int m_gen4X = 0;
    int m_gen4YWeight = 0;
    int m_morphStep = 0;
    int m_morphCount = 0;
    // Releases the controls and shows every layer again; the next LoadTemplate loads anew.
    void ReleaseTemplate();
    bool TemplateLoaded() const { return m_templateLoaded != 0; }
    // Frees what the editor holds: backups, the mini keyboard, open dialogs and the window's
    // pictures; without keepTemplate also the template, its pictures and the imported names.
    void ReleaseEditor(bool keepTemplate);
    // Runs the template's exit macro, then its exit function.
    void MacroOnExit();
    // The instrument INI: the instrument folder and the definition name with ".ini" in place
    // of its extension; false without a definition name.
    bool CreateIni(char* out, size_t size);
    // Stamps the save time and the frame's placement into the patch; only for a window in a
    // frame, outside plug-in hosts.
    void SetXtra();
    // While a template loads, its controls are not drawn from the timer.
    bool TemplateBusy() const { return m_loadingCount > 0 || m_templateChanged != 0; }
    // Set when a control put off its redraw; the window's timer 2 draws the pending ones.
    BYTE m_renderPending = 0;
    // What the plug-in builds do at construction, as no window will load the template.
    void AutoLoadTemplate();
    BYTE m_templateLoaded = 0;
    CString m_templateListKey = "Template List";
    CString m_templateBaseKey = "Template VST Base";

    VTCallback* Callback() const { return m_pCallback.get(); }
    Synth* Info() const { return m_pInfo; }

    std::vector<std::unique_ptr<BackupData>> m_backups;
    CString m_undoLabel = "Original Patch";
    int m_skinStyle = 0;
    // "ShowAutomationInMonitor" of section "Preferences".
    bool m_showAutomationInMonitor = false;
    // Set while values are mixed, blended, generated or morphed: controls transmit nothing.
    bool m_mixing = false;

    DataFile* m_pBankFile = nullptr;
    int m_patchNumber = -1;
    BYTE m_dirty = 0;
    BYTE m_privateDirty = 0;
    BYTE m_closeBlockedA = 0;
    BYTE m_closeBlockedB = 0;
    int m_ownsDataFile = 0;
    BYTE m_transmitSuppressed = 0;
    BYTE m_layoutChanged = 0;
    int m_loadingCount = 0;
    int m_portFilter = 0;
    int m_activationReason = 0;
    bool m_ccOmni = false;
    bool m_noCC38 = false;
    BYTE m_lastInputPort = 0;
    // NRPN reception: parameter MSB, LSB, data entry MSB, LSB; 255 none.
    BYTE m_nrpn[4] = {255, 255, 255, 255};
    BYTE m_nrpnChannel = 255;
    DWORD m_dataEntryDeadline = 0;
    bool m_dataEntryPending = false;
    bool m_realTimePass = false;
    int m_realTimePort = 0;
    DWORD m_uiThread = 0;

    // ---- What the editor window keeps here ----
    // Non-hidden controls in control-array order: drawing style 1, and every other one.
    std::vector<VTControl*> m_backgroundControls;
    std::vector<VTControl*> m_foregroundControls;
    // Set while a new template is put in place: the window paints its background only.
    BYTE m_templateChanged = 0;
    // 1 when the window is embedded in a host window.
    int m_hostedMode = 0;
    // Off while controls are updated in bulk: a press does not make the file the active one.
    BYTE m_makeActive = 1;
    BYTE m_pluginEnvironment = 0;
    // The document's copy of the progress bar while a template loads; null otherwise.
    CProgressCtrl* m_pProgress = nullptr;

private:
    struct QueuedMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct PendingTransmit {
        DWORD flags;
        DWORD due;
    };

    // The callback the document owns, linked both ways with the template.
    void MakeCallback();
    void Recall(int n, bool swap);
    void ShowHideWhere(int show, const std::function<bool(const VTControl*)>& matches);
    void Monitor(const char* text);
    LRESULT SetPort(bool output, int64_t port);
    LRESULT OpenStringListUrl(int list, int key);
    bool VarIndexAllowed(int index);
    LRESULT RunMacroBlock(const int* values);
    LRESULT RunMacroWXYZ(int macro, int* values);
    LRESULT BufferOperation(int n, int operation);
    LRESULT ControlRange(int id, int selector);
    void MoveLayer(int64_t layer, DWORD offset, bool toPosition);
    LRESULT Dispatch(int message, WPARAM wParam, LPARAM lParam);
    LRESULT RecordMessage(WPARAM wParam, LPARAM lParam);
    // Handlers of EdDocMessages.cpp; false when the number is not theirs.
    bool MoreRecordCodes(Message* record, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool ControlMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool DataMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool SetAndHostMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT ControlParameter(int id, int operation, int value);
    // Record code 116: entry of String List control id from key of "StringList <list>".
    void SetCharStrEntryFromIni(int id, int entry, int list, int key);
    LRESULT ToSet(UINT message, WPARAM wParam, LPARAM lParam);
    bool EntryPath(int list, int key, char* out);
    void ReportNoLibrary(VTControl* control);
    VTCommon* BindingOfHostId(uint64_t id);
    LRESULT MidiInput(LPARAM lParam);
    void ControlChange(DWORD message);
    LRESULT ToWindow(UINT message, WPARAM wParam, LPARAM lParam);
    void FillSynthVariables();
    void RunAutomationCmd(int command, int value);
    DWORD Now() const;
    int DataLength() const;
    BYTE* PatchBytes() const;
    void Dirty();
    // Tells the window that its timers have work: an edit to latch, a transmission scheduled,
    // an NRPN begun.
    void WakeWindowTimers();
    struct GeneratorRun;
    // The frame all four generators share: library first, the control list, the display
    // control's steps, each patch built and delivered.
    LRESULT RunGenerator(const GeneratorRun& run, void** list);
    void StartFrom(VTEditDoc& source);
    // Without `post` the record is sent even to a destination with a window.
    void DeliverPatch(VTDoc* destination, int number, bool post);
    // The source the running generator's draw picks for one value: Mix and Blend by the
    // threshold, MixAll any, Gen4 by the point's corners; null when the sources do not fit.
    VTEditDoc* DrawnSource();
    // Each binding of control from the namesake in a source drawn for it.
    void CopyDrawnBindings(VTControl& control);
    // Gen4's weighted average of the corners' main values of control's namesakes.
    int Gen4Average(VTControl& control);
    // Morph's value for patch m_morphStep of m_morphCount between va and vb.
    int MorphValue(int va, int vb, bool toggle) const;

    DataFile* m_pDataFile = nullptr;
    // The instrument record is the template's own (VTTemplate::m_pInfo): one field, so the
    // template's INI paths and host parameters follow the edited file.
    std::unique_ptr<VTCallback> m_pCallback;
    // Empty while every layer is shown: made at the first layer hidden.
    std::vector<bool> m_layers;
    std::vector<bool> m_masterLayers;
    EdRecallBuffers m_buffers;
    bool m_bufferSaved[kRecallBuffers] = {};
    std::vector<BYTE> m_unedited;
    std::vector<BYTE> m_compare;
    BYTE m_refreshGuard = 0;
    int m_inSetCache = -1;
    bool m_templateChangePending = false;

    std::vector<QueuedMessage> m_queue;
    // Messages for after the call that is running: queued at the next outermost message.
    std::vector<QueuedMessage> m_deferred;
    int m_entryCount = 0;

    std::mutex m_scheduleLock;
    std::vector<PendingTransmit> m_schedule;
    DWORD m_lastTransmit = 0;

    // The automation ring: one producer and one consumer. Writers, on any thread, hold
    // m_automationWriter among themselves, so that one writes at a time; the one reader, the UI
    // thread, takes no lock. Pair n lies in slot n % kAutomationRing as one 64-bit word: its
    // value, its command and the low 24 bits of n + 1 (0: no pair yet). A writer never waits
    // for the reader, and the reader does not read `head` while pairs come: it takes the slot of
    // pair `tail` when it holds that pair, stops when it holds an earlier one, and when it holds
    // a later one the ring was full and dropped its oldest pairs, which the reader skips.
    struct AutomationRing {
        std::atomic<uint64_t> slots[kAutomationRing];
        alignas(64) std::atomic<uint64_t> head{0};  // pairs written
        alignas(64) std::atomic<uint64_t> tail{0};  // pairs taken or dropped
    };
    // Made at the first pair, which needs a window: a document without one never holds it.
    // Made and freed by a writer's hold; the reader, on the thread that frees it, reads m_ring.
    std::unique_ptr<AutomationRing> m_ringStore;
    std::atomic<AutomationRing*> m_ring{nullptr};
    // Set while a writer writes a pair, makes or frees the ring. Released by a plain store, so
    // that a pair costs one locked instruction; a writer that finds it set yields until it is
    // clear (its holder writes a pair and leaves). On a cache line of its own: every pair
    // writes it, and the reader reads m_ring for every pair it takes.
    alignas(64) std::atomic<bool> m_automationWriter{false};
};
