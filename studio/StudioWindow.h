// TVTDrvLstWnd: the studio window. Two button bars over the studio list; the studio menu's
// commands, the private messages through which the program consults the studio, custom sets,
// channel, port and test-note commands. At most one exists, in a child frame of the main frame.
#pragma once

#include <string>
#include <vector>

#include "core/KLAttr.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "core/VTBasics.h"
#include "studio/SiteInstall.h"
#include "studio/StudioList.h"
#include "studio/TVTDrvLst.h"

class CCmdUI;
class TVTIconBar2;
struct DataFile;

class TVTDrvLstWnd : public TVTDrvLst {
public:
    TVTDrvLstWnd(void* data, CWnd* owner);
    ~TVTDrvLstWnd() override;

    using CWnd::Create;
    BOOL Create(CWnd* frame);
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- TVTDrvLst --------------------------------------------------------------------------
    VTStudioList* GetStudioList() override { return &studioList; }
    void VTBuildDriverList() override;
    void DrvSetTitle() override { UpdateWindowText(); }
    void ListBoxSelChange() override;
    void AutoUnregister(VTDrvList* instrument, void* queue) override;
    void RegisterPluginInstrument(int, VTDrvList*, CString&, int&, void*) override {}
    void CreateNewCollectionWithSelected() override;
    void AddToMru(const char* path) override;
    VTDrvList* GetDrvList() override;
    int doOnAutoConfigInstrument(bool flag) override;

    // ---- Window (StudioWindow.cpp) ---------------------------------------------------------
    int OnCreate();
    void OnSize(int width, int height);
    void OnClose();
    void OnMDIActivate(bool activate);
    void QuickMenu();
    void AutoHide(int reason);
    void UpdateWindowText();
    void RegularOpenSizeWindow();
    void OnSetDrvSize();
    void SetExtOwned(bool owned);
    void OnMenuSelect(UINT item, UINT flags);

    // Selection queries.
    int IsSelected();
    bool IsOneSelected();
    bool IsOneDriverSelected();
    bool IsEditorTypeSelected();
    bool IsLibraryTypeSelected();
    bool IsEditorOrGroupTypeSelected();
    int IsOnlyGroupTypeSelected();
    bool IsCantGETOneComponent() { return false; }
    int IsDriverList();
    void GetEditorOrGroupName(char* out);
    int GetInstrumentNameAndNum(VTDrvList* node, char* out);
    DataFile* DrvAddEmptyDataFile(int id);
    void DrvAddSetupInfo(VTDrvList* node, Synth* synth);
    DataFile* DrvLoadMidi(int mode);
    CWnd* DrvAddNewDataFile(int mode, CWnd* window);
    void UpdateZoneWindow();
    static void DeleteVTDrvList(VTDrvList* node);
    static void AdjustMap(CWnd*, DWORD& flags) { flags &= ~DWORD{0x0B}; }
    static int GetMakeListSize() { return 25; }
    // Ports present: no host link, an IN and an OUT port.
    bool isMidiInAndOutPorts();
    bool TreeView() const { return studioList.treeMode; }
    // The picture height of the standard tile (tile picture 0).
    static int TileHeight();

    // ---- Commands (StudioCommands.cpp) -----------------------------------------------------
    bool RunCommand(UINT id);
    bool UpdateCommand(UINT id, CCmdUI* ui);
    void RemoveDrivers();
    // Adds installed modules to the studio: all of them when automatic, else those chosen in
    // the module list (InstrumentChooser.cpp). 1 when one was added.
    int ChooseInstruments(bool automatic, bool unused);
    void RemoveAllDrivers();
    void ShiftInList(bool up);
    void SelectDrivers(int kind);
    void Expand(bool expand = true);
    void OnDisplayMode();
    void doDisplayMode(int mode);
    void MidiToEdit();
    CWnd* MidiToGrp(VTDrvList* node);
    CWnd* CreateNewCollection();
    void OpenEditor();
    void FastTips();
    void RegularOpen();
    void MidiToEditEnable(CCmdUI* ui);
    // Puts the list of drivers missing their SysEx map on the clipboard.
    void CopyMissingDescriptorReport();
    void OpenNewWindowEnable(CCmdUI* ui);

    // ---- Module installation (ModuleInstall.cpp) --------------------------------------------
    // Asks for archives (from the install folder, or the data folder) and installs each.
    void OnInstallFrom(bool fromCd);
    void OnInstallFromCd() { OnInstallFrom(true); }
    void OnInstallFromDisk() { OnInstallFrom(false); }
    // Installs one archive and adds its instrument; the queue is not used.
    void InstallInstrumentModule(const char* archive, void* queue);
    // Asks for modules of a site (SiteInstallDlg.cpp) and installs them.
    void OnInstallFromWeb();
    void InstallSiteModules(const site::Site& from, const std::vector<site::Module>& modules,
                            bool addToStudio);
    // Makes the module the single-instrument editor's instrument.
    void ConfigOmnitoneForInstrument(const char* name);

    // ---- Channels, ports and test notes (StudioPortsCommands.cpp) --------------------------
    void MidiCh(int n);
    void CommCh(int n);
    void MidiInPort(int n);
    void MidiOutPort(int n);
    void PlayNote(int mode, int n);  // mode 0 chord, 1 sequence, 2 last note, 3 note n
    void MidiChEnable(CCmdUI* ui, int n);
    void CommChEnable(CCmdUI* ui, int n);
    void MidiInPortEnable(CCmdUI* ui, int n);
    void MidiOutPortEnable(CCmdUI* ui, int n);

    // ---- Messages and files (StudioMessages.cpp) -------------------------------------------
    // The answer to a record of the 0x8000 bus; handled false lets the default run.
    LRESULT OnRecord(Message* record, bool& handled);
    LRESULT OnPrivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void OnDropFiles(HANDLE drop);
    void ProcessFile(const char* path);
    int doUpdateSettings(CWnd* window);
    void Sort();
    void FillSizeLimits(int32_t* limits);
    static bool RecursiveFolderCopy(const char* source, const char* target);
    void UnisynImport(const char* path);
    // Rewrites the ".vstxml" files beside the plug-ins of the studio instrument called name
    // that already exist in the VST folders of the settings.
    void CreateCubaseXmlForPlugin(const char* name);
    int CreateCubaseXmlForPlugin(VTDrvList* instrument, const char* path);

    // ---- Custom sets (CustomSets.cpp) -------------------------------------------------------
    void SelectMakeCustomSet();
    void SelectCustomSet();
    int GetCustomSet(char* nameOut, int* exactOut, bool collectionMode);

    // ---- Fields -----------------------------------------------------------------------------
    KLAttr attr;
    CWnd* owner;
    VTBasics* basics;
    Message msgTemplate{};
    VTStudioListWnd studioList;
    TVTIconBar2* leftBar = nullptr;
    TVTIconBar2* rightBar = nullptr;
    VTDrvList* currentNode = nullptr;
    bool extOwned = false;
    bool plainNewText = false;
    bool reopenOnActivate = false;
    // Create's width and height.
    int createWidth = 0;
    int createHeight = 0;

private:
    bool InPluginHost();
    int ProgramType();
    void SaveStudio();
    void ControllerEcho();
    void SendRecord(BYTE code, void* a, void* b = nullptr, void* c = nullptr);
};

// The download dialog (16008; 16010, one module, in the single-instrument editor): the site's
// modules, another site and its account, and whether the installed instruments join the studio.
class InstallFromWebDlg : public CDialog {
public:
    InstallFromWebDlg(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void ListFiles();
    void EnableControls();
    void OnConnect();

    CListBox list;
    CButton addBox;
    VTBasics* basics = nullptr;
    bool single = false;
    site::Site current;
    std::vector<site::Module> modules;
    std::vector<site::Module> chosen;
    std::string listError;
    CString altSite, altFolder, altUser, altPassword;
    int addToStudio = 1;
};

// The install's modeless progress window (16011): what is done and its detail.
class VTDrvProgress : public CDialog {
public:
    explicit VTDrvProgress(CWnd* parent);
    void Show(const std::string& what, const std::string& detail);
};

// The text-input dialog (16000): a label and a name of at most 79 characters.
class InputDlg : public CDialog {
public:
    InputDlg(CWnd* parent, const char* label, const char* title = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CString label;
    CString title;
    CString text;
    // Says why a name is refused; null accepts every name.
    const char* (*check)(const char* name) = nullptr;
};

// The custom set dialog (15999): the stored names of the mode's file, and exact matching.
class CustomSetDlg : public CDialog {
public:
    CustomSetDlg(CWnd* parent, bool collectionMode, VTBasics* basics);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CButton exactCheck;
    CListBox list;
    bool collectionMode;
    VTBasics* basics;
    CString name;
    int exact = 0;
};

// The supported-instrument page generator (16014).
class WebGeneratorDlg : public CDialog {
public:
    WebGeneratorDlg(VTBasics* basics, VTDrvList* instruments, CWnd* window);
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    // The instrument list of mode 0 (Win) or 1 (Mac); false after a message.
    bool WriteInstrumentList(int mode);
    bool WriteOldLinks();
    bool WriteIosList();
    // Walks the instruments as the page generation does; it writes no files.
    void InstrumentPages(int mode);
    void ReadPaths();
    void WritePaths();

    VTBasics* basics;
    VTDrvList* instruments;
    CWnd* window;
    char paths[8][256] = {};
    BYTE mode = 0;
    int check = 0;
};

// The name's make and model by the make list (or the first space).
void GetMakeAndModel(const char* name, CString& make, CString& model);
// The 25 makes whose names hold a space.
extern const char* const MakeList[25];
// The program's global: out-of-range messages are held back while the generator is open.
extern int gBlockOutOfRangeMsgs;
// Text safe inside HTML (&, <, >, " and ' escaped).
CString HtmlEscape(const char* text);
