// VTTemplate: an editor's template (".klt"): its global record, controls, blocks, macros, free
// text, bitmap names, tables and string lists. LoadTemplate reads a file whole, walks its
// chunks, makes the controls on up to 16 worker threads and finishes them on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/EdExtras.h"
#include "editor/VTControlArray.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Threads.h"
#include "templates/MultiTable.h"
#include "templates/VTBlock.h"
#include "templates/VTSkin.h"
#include "templates/VTWndo.h"
#include "templates/WJTables.h"

class CProgressCtrl;
class KLFileBitmap;
class TVTEdit;
class VTBasics;
class VTAutomationData;
class VTCallback;
class VTControl;
struct Synth;

class VTTemplate;

// Set by the editor's message 33110: controls merged in by a later import or sub-template go
// onto this layer.
extern BYTE OverrideLayer;
extern int OverrideLayerValue;

class VTCommon;

// A parameter as a VST3 host is told it.
struct Vst3Info {
    DWORD id;               // (instrument type id << 16) | VST id
    char title[128];
    char shortTitle[128];
    char units[128];
    int64_t stepCount;
    float defaultValue;     // 0-1
};
// The record of a binding; a binding of one value has default 0.
Vst3Info MakeVst3Info(VTCommon& binding, const Synth* synth);

// Loads a template without a window and merges the sub-templates its instrument INI lists
// ("Template List"), each shifted by its "Template VST Base". Names other than plain relative
// ones inside the template's folder are skipped with a monitor line. The callbacks made are
// added to `callbacks` for the caller to delete.
struct DataFile;
bool LoadVTTemplate(VTTemplate** out, const char* path, DataFile* file, VTBasics* basics,
                    CPtrArray& callbacks);
// Merges into owner the sub-templates listed in the instrument INI section listSection (key
// "Size", then "0", "1", ...), each shifted by the key of the same number of baseSection;
// path is the main template's. The number merged.
int LoadListedSubTemplates(VTTemplate& owner, VTCallback& callback, const char* path,
                           const char* listSection, const char* baseSection, VTBasics* basics);
// Sub-template `index` of that list alone; false when it is not listed, not plain or not loaded.
bool LoadListedSubTemplate(VTTemplate& owner, VTCallback& callback, const char* path,
                           const char* listSection, const char* baseSection, VTBasics* basics,
                           int index);
// Whether a sub-template name is a plain relative name (no "..", not absolute).
bool IsPlainSubTemplateName(const char* name);

// One worker's share of a CTLS chunk; made by the loader, deleted by the last of the loader and
// the worker to let go of it.
struct ControlProcessingThreadData {
    VTTemplate* owner;
    VTCallback* callback;
    BYTE* first;       // the batch's first record
    unsigned count;    // records in the batch
    unsigned index;    // the first record's index within the chunk
    // Taken by whoever loads the batch: its worker, or the loader when it gets there first.
    std::atomic<bool> taken{false};
    // The loader's hold and its worker's: a worker that finds its batch taken may run after
    // the load has ended, and touches nothing else.
    std::atomic<int> holders{1};
};

class VTTemplate {
public:
    explicit VTTemplate(TVTEdit* window = nullptr, Synth* info = nullptr);
    virtual ~VTTemplate();                                      // 0, 1
    VTTemplate(const VTTemplate&) = delete;
    VTTemplate& operator=(const VTTemplate&) = delete;

    virtual VTControl* GetControlByID(int id);                  // 2
    virtual void BuildCommonsByVstID(bool unused);              // 3
    virtual VTCommon* GetCommonByVstID(int id);                 // 4
    virtual void PluginIdToVstId();                             // 5
    virtual void SetInfo(Synth* info) { m_pInfo = info; }       // 6
    virtual void BuildParameterList(CDWordArray& out, int base);  // 7
    virtual Synth* GetInfo() { return m_pInfo; }                // 8
    virtual int GetParameterInfo(int id, char* name, int& min, int& max, int& unused);  // 9
    virtual int GetParameterValueStrings(int id, CStringArray& out);  // 10
    virtual void OffsetVstId(int offset);                       // 11
    // In the VST plug-in environment every binding's VST id becomes its place in the list.
    virtual void SetVstIDsForAutomationManager(VTAutomationData* data);  // 12
    virtual int GetParameterValueString(unsigned id, float value, char* out);  // 13
    virtual int GetParameterStringValue(unsigned id, char* text, double& value);  // 14
    virtual int GetParameterInfo2(int id, char* name, int& min, int& max, int& unused,
                                  unsigned& kind);              // 15
    virtual int GetStringListForControl(int id, CStringArray& out);  // 16

    // The host parameter records, run environment 4 only.
    void BuildVst3ParameterList();

    void InitializeTemplate();
    // merge false fills this template and its own global record; merge true adds the file's
    // controls above layer 0 and its macros from 100 up to a loaded template, its GLBL going
    // into `record`. False when the file cannot be read, is no template, or is refused.
    bool LoadTemplate(VTCallback& callback, const char* path, CProgressCtrl* progress,
                      bool merge, VTWndo* record, bool mainThreadInit);
    // The same over a file already in memory; the buffer is descrambled in place.
    bool LoadTemplateBuffer(VTCallback& callback, BYTE* buffer, unsigned length,
                            const char* path, CProgressCtrl* progress, bool merge,
                            VTWndo* record, bool mainThreadInit);
    // The whole file in a buffer from AllocMem (free it with FreeMem), or null.
    static char* LoadTemplateIntoMemory(const char* path, unsigned& length);
    // The instrument's INI file (instrument true: the module's, else the data folder's);
    // cached. False when no path can be made.
    bool BuildIniFile(char* out, bool instrument);
    // While this template's controls load for a callback: the learned-bindings INI file their
    // bindings read (empty when there is none), looked for once; otherwise null.
    const std::string* LearnedIniWhileLoading(const VTCallback* callback) const
    {
        return callback != nullptr && callback == m_learnedIniFor ? &m_learnedIni : nullptr;
    }
    void ReleaseTemplate();
    // Loads the template's pictures through the callback (the editor window asks again in
    // authoring mode).
    void CreateBitmaps(CProgressCtrl* progress);
    void BuildLayerLists();
    void BuildControlsByID();
    void RunActBuf();
    EdExtras* GetEdExtras() { return &m_extras; }
    // The template's own skin, made with the default values at first use, and its pictures.
    VTSkin& OwnSkin();
    VTSkinData& OwnSkinData();
    // The macro places and their lengths, kEdMacroCount each, made at first use.
    BYTE** MacroPlaces();
    DWORD* MacroLengths();
    // Stores the services and points the tables and string lists at the instrument INI,
    // loading their autoload sections.
    void SetBasics(VTBasics* basics);
    void ConfigMultiStringList();
    void ConfigMultiTable();
    // Loads the autoload sections of the INI beside the template, then points the tables and
    // lists at the instrument INI again.
    void AutoLoadMultiStringListsAndTables(const char* templatePath);
    // The tables and lists of the ".ini.bin" beside the template, when it has one.
    void ReadCompiledIni(const char* templatePath);
    // The same over the file's bytes.
    void ReadCompiledIniBuffer(const unsigned char* data, size_t length);

    // Replaces a descrambling slot's bytes in place (slot 0 TEXT, 1 MACR, 2 CTLS bodies),
    // running the slot's counter on.
    void WJDecrypt(BYTE* buffer, unsigned length, int slot, VTWndo* record = nullptr);
    // The descrambler's tables; the program's own unless set.
    void SetDescrambleTables(const WJTableSet* tables) { m_pTables = tables; }

    // Puts merged controls among the controls in drawing order, each hidden when the editor
    // document hides its layer, and finishes them on the main thread when the load asks; the
    // controls then belong to the template and `merged` is emptied.
    void MergeControls(VTCallback& callback, std::vector<VTControl*>& merged);

    // Worker entry points.
    static UINT StartControlProcessingThread(void* data);
    void ExecuteControlProcessingThread(ControlProcessingThreadData& data);
    // Loads the batch unless another thread has taken it; a worker's load counts as running
    // until it ends.
    static void LoadBatch(ControlProcessingThreadData& data, bool worker);
    static void LetGo(ControlProcessingThreadData* data);
    void LoadControl(VTCallback& callback, BYTE* record, unsigned index);

    // How often starting a worker is tried, with 100 ms between tries.
    int m_startTries = 100;

    VTWndo m_wndo;
    VTControlArray m_controls;
    std::vector<VTBlock*> m_blocks;
    CString m_text;
    BYTE m_hasCustomSkin = 0;
    // The template's own skin, made when its file has one: a document that is never drawn
    // holds none.
    std::unique_ptr<VTSkin> m_skin;
    std::unique_ptr<VTSkinData> m_skinData;
    // kEdMacroCount places each once the first macro is read; empty before.
    std::vector<BYTE*> m_macros;
    std::vector<DWORD> m_macroLengths;
    std::vector<std::vector<VTControl*>> m_layers;  // by layer 0-2999, once controls are listed
    std::vector<VTControl*> m_serviceControls;
    std::vector<VTControl*> m_customControls;
    std::vector<VTControl*> m_controlsById;
    std::vector<VTCommon*> m_commonsByVstId;
    std::vector<Vst3Info> m_hostParameters;
    int m_lastVstOffset = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_pluginIdOffset = 0;
    int m_counters[8] = {};
    EdExtras m_extras;
    TVTEdit* m_pWindow;
    VTBasics* m_pBasics = nullptr;
    Synth* m_pInfo;
    VTCallback* m_pCallback = nullptr;
    std::vector<DWORD> m_newerTypes;
    VTWndo* m_pActive = &m_wndo;
    BYTE m_merging = 0;
    BYTE m_mainThreadInit = 1;
    std::vector<VTControl*> m_mergeControls;
    EdPathText m_dataIniPath;
    EdPathText m_instrIniPath;
    BYTE m_bitmapsCreated = 0;
    MultiStringList m_multiStringList{this};
    MultiTable m_multiTable{this};

    std::vector<KLFileBitmap*> m_bitmaps;  // not owned
    VTSkin* m_pSkin = nullptr;  // the template's own skin, or null
    bool m_refresh = true;

protected:
    // Starts one worker thread (one try); null when it could not be started.
    virtual CWinThread* BeginWorker(ControlProcessingThreadData* data);

private:
    // Steps of the chunk walk; false ends the load with false.
    bool ReadGlobal(const BYTE* body, unsigned length);
    void ReadBlocks(const BYTE* body, unsigned length);
    void ReadBitmapNames(const BYTE* body, unsigned length);
    void ReadMacros(BYTE* body, unsigned length);
    void ReadText(BYTE* body, unsigned length);
    // The CTLS records from `body` to the end of the file.
    void ReadControls(VTCallback& callback, BYTE* body, unsigned available, unsigned count,
                      CProgressCtrl* progress);
    bool CreateControlProcessingThread(ControlProcessingThreadData* data);
    // A line for the monitor window about a damaged or refused part of a template.
    void Report(const char* text);

    const WJTableSet* m_pTables;
    std::string m_learnedIni;
    const VTCallback* m_learnedIniFor = nullptr;
    // Guards the load target, the processed count and the workers loading a batch; the last of
    // them to end wakes the loader through m_workersDone.
    std::mutex m_loadLock;
    std::condition_variable m_workersDone;
    std::vector<VTControl*>* m_pLoadTarget = nullptr;
    unsigned m_processed = 0;
    int m_workersRunning = 0;
};
