// The instrument settings sheet: a modal property sheet whose pages write the device settings,
// texts and per-driver values straight into the data file (or drivers) the caller gives. The
// services object reaches it through the studio services (InstallStudioServices).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/PropertySheet.h"

class TVTKey;
class VTBasics;
class VTDrvList;
struct DataFile;
struct Synth;

// The pages in the order they appear, by their resource numbers.
enum class SettingsPage {
    Midi = 2016,
    PatchBay = 2018,
    Info = 2017,
    Properties = 2019,
    CustomizeMidi = 2020,
    CustomizePch = 2021,
    Device = 2022,
};

// What decides which pages the sheet shows.
struct SettingsPageChoice {
    unsigned pages = 0;         // the caller's flag word; only its low 8 bits count
    bool patchBayOn = false;    // the services' patch-bay setting
    int programType = 0;        // of the services object StatRequest is called on
    int midiDrivers = 0;        // entries of the MIDI-driver list (0 when not given)
    int patchDrivers = 0;       // entries of the patch-driver list (0 when not given)
    int devices = 0;            // studio instruments carrying the data file's instrument name
};

std::vector<SettingsPage> SettingsPagesFor(const SettingsPageChoice& choice);

// The sheet's title: "Settings", with the instrument named outside program type 5.
CString SettingsTitle(const DataFile* file, int programType);

// Inside a plug-in host the sheet ends with the plug-in's send settings page: the plug-in layer
// installs the maker at its start. The maker gets the services and what the services' main window
// answers to 33056 (the plug-in's send object, or null); the sheet owns the page it returns.
using SettingsPluginPageMaker = CPropertyPage* (*)(VTBasics* services, void* sendObject);
void SetSettingsPluginPageMaker(SettingsPluginPageMaker maker);

// Runs the sheet (the data-file form of VTBasics::StatRequest): 1 after OK, else 0; 0 without
// pages or a header.
int RunSettingsSheet(VTBasics& self, CWnd* parent, DataFile* file, VTBasics* services,
                     unsigned pages, int patchIndex, CPtrArray* midiDrivers,
                     CPtrArray* patchDrivers);

// What every page shares: its resource, class name and the services object.
class VTSettingsPageBase : public CPropertyPage {
public:
    VTSettingsPageBase(SettingsPage page, const char* className, VTBasics* services);
    CRuntimeClass* GetRuntimeClass() override;

protected:
    // Hides or disables one of the page's controls.
    void Hide(int id);
    void Enable(int id, bool on);
    // Fills a drop-down list with the numbers first..last (each shown plus shown).
    static void FillNumbers(CComboBox& list, int first, int last, int shown = 0);
    CRuntimeClass m_class{};
    VTBasics* m_services;
};

class VTSettingsMidi : public VTSettingsPageBase {
public:
    VTSettingsMidi(VTBasics* services, DataFile* file);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CComboBox m_in;       // 116
    CComboBox m_out;      // 4
    CComboBox m_sysex;    // 5
    CComboBox m_channel;  // 113
    CComboBox m_patch;    // 114

private:
    void FillIn();
    void FillOut();
    // Runs a port dialog and chooses again the port of the remembered name.
    void ChoosePortsAgain(bool in);
    DataFile* m_file;
    // The rows the lists showed when the page opened or was last applied; only another row is
    // stored. -2 once a port dialog filled a list again.
    int m_shownIn = -1;
    int m_shownOut = -1;
};

class VTSettingsPatchBay : public VTSettingsPageBase {
public:
    VTSettingsPatchBay(VTBasics* services, DataFile* file);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CComboBox m_port;        // 119
    CComboBox m_channel;     // 121
    CComboBox m_controller;  // 115
    CComboBox m_revert;      // 124

private:
    void EnableByOn();
    DataFile* m_file;
};

class VTSettingsInfo : public VTSettingsPageBase {
public:
    VTSettingsInfo(VTBasics* services, DataFile* file);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CEdit m_name;   // 109
    CEdit m_notes;  // 110
    int m_patchIndex = 0;

private:
    bool m_filling = false;
    DataFile* m_file;
};

class VTSettingsProperties : public VTSettingsPageBase {
public:
    VTSettingsProperties(VTBasics* services, DataFile* file);
    ~VTSettingsProperties() override;
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CEdit m_texts[6];  // 112 to 117
    CListBox m_patches;  // 2061
    int m_patchIndex = 0;

    // The tag keys, made outside program type 5 when the file has a FIND part.
    std::array<std::unique_ptr<TVTKey>, 8> m_keys;

private:
    // A patch's six texts and eight tag keys.
    using Texts = std::array<std::string, 14>;
    // As the data file holds them, an empty long name shown as the patch name.
    Texts StoredTexts(int patch) const;
    Texts ShownTexts() const;
    void FillTexts();
    // Keeps the current patch's texts when the user changed them (or they differ from the
    // file, as a shown long name does).
    void KeepEdits();
    void MakeKeys();
    void DestroyKeys();
    bool m_filling = false;
    DataFile* m_file;
    std::map<int, Texts> m_edits;  // by patch, until Apply
};

class VTSettingsCustomizeMidi : public VTSettingsPageBase {
public:
    VTSettingsCustomizeMidi(VTBasics* services, CPtrArray* drivers);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CListBox m_drivers;    // 2062
    CComboBox m_channels;  // 2060

private:
    void FillDrivers(int chosen);
    CPtrArray* m_list;
    std::vector<BYTE> m_working;
};

class VTSettingsCustomizePch : public VTSettingsPageBase {
public:
    VTSettingsCustomizePch(VTBasics* services, CPtrArray* drivers);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CListBox m_drivers;  // 2061
    CComboBox m_values;  // 2063

private:
    void FillDrivers(int chosen);
    CPtrArray* m_list;
    std::vector<int> m_working;
};

class VTSettingsDevice : public VTSettingsPageBase {
public:
    VTSettingsDevice(VTBasics* services, DataFile* file);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    CListBox m_devices;  // 2061
    int DeviceCount() const { return static_cast<int>(m_instances.size()); }

private:
    DataFile* m_file;
    CStringArray m_lines;
    std::vector<int> m_instances;
};
