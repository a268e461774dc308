// The single settings dialog: one bare Synth record's device settings with a name, notes and
// eight tag keys held by the caller, all in one window; and the settings picture dialog.
#pragma once

#include "core/SharedDialogs.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/Geometry.h"

class KLFileBitmap;
class TVTKey;
class VTBasics;
struct Synth;

class VTSettings : public CDialog {
public:
    static constexpr UINT kTemplate = 11;
    // The dialog's controls.
    enum : int {
        kMakeModel = 150, kName = 109, kNameLabel = 125, kNotes = 110, kNotesLabel = 103,
        kStamp = 118, kIn = 116, kOut = 4, kBayPort = 119, kSysEx = 5, kChannel = 113,
        kBayChannel = 121, kPatch = 114, kController = 115, kRevert = 124, kBayOn = 111,
        kBayManual = 122, kBayRevert = 123, kFirstKeyPlace = 130, kTagsButton = 104,
        kHelpButton = ::kHelpButton,
    };
    static constexpr int kKeyText = 16;  // a tag key's bytes in the caller's keys
    // name, notes and keys (8 texts of 16 bytes) may be null; the lengths are their buffers'.
    VTSettings(VTBasics* services, Synth* synth, char* name, char* notes, char* keys,
               unsigned nameLength, unsigned notesLength, CWnd* parent = nullptr);
    ~VTSettings() override;
    VTSettings(const VTSettings&) = delete;
    VTSettings& operator=(const VTSettings&) = delete;

    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    BOOL OnInitDialog() override;

    TVTKey* m_keyWnds[8] = {};
    Synth* m_synth;
    char* m_name;
    char* m_notes;
    char* m_keys;
    CString m_stamp;
    unsigned m_nameLength;
    unsigned m_notesLength;
    VTBasics* m_services;
    void* m_hostPorts;  // the host's port provider, taken when the dialog is made

    CEdit m_nameEdit;        // 109
    CEdit m_notesEdit;       // 110
    CComboBox m_in;          // 116
    CComboBox m_out;         // 4
    CComboBox m_bayPort;     // 119
    CComboBox m_sysex;       // 5
    CComboBox m_channel;     // 113
    CComboBox m_bayChannel;  // 121
    CComboBox m_patch;       // 114
    CComboBox m_controller;  // 115
    CComboBox m_revert;      // 124

private:
    void EnableByBayOn();
    void MakeKeys();
    void DeleteKeys();
};

// The Synth form of VTBasics::StatRequest: 1 after OK, else 0.
int RunSingleSettings(VTBasics* services, Synth* synth, char* name, char* notes, char* keys,
                      unsigned nameLength, unsigned notesLength);

// The settings picture: a child sized to the program's "Settings" button-bar picture (100 by
// 100 without it); a click closes the dialog.
class VTSettings2Win : public CWnd {
public:
    VTSettings2Win();
    ~VTSettings2Win() override;
    VTSettings2Win(const VTSettings2Win&) = delete;
    VTSettings2Win& operator=(const VTSettings2Win&) = delete;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Loads the picture of the program folder; its size, 100 by 100 without it.
    tagSIZE LoadPicture(VTBasics* services);

    KLFileBitmap* m_picture = nullptr;
};

class VTSettings2 : public CDialog {
public:
    static constexpr UINT kTemplate = 2003;
    VTSettings2(VTBasics* services, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    VTBasics* m_services;
    VTSettings2Win m_child;
};

// Runs the settings picture dialog; 1.
int VTSettings2Dlg(VTBasics* services, Synth* synth);
