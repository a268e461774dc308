// The skin dialogs: VTSkinsDlg edits the editor module's default skin or a template's own skin
// and keeps the named skins of "VTSkins.ini"; VTClrDlg edits the 16-colour table; VTGetSkinName
// asks for a name; VTSliderCtrl is a slider for dialogs.
#pragma once

#include <memory>
#include <string>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "templates/VTSkin.h"

class VTBasics;

// Selects name in the combo box (ignoring case), adding it first when missing; without a name
// the "Default Name" of section "Skins".
void DefaultName(VTBasics* basics, CComboBox* combo, const char* name);
// A picture name ending in ".png" or ".bmp" (any case) is kept and false returned; any other
// is cleared and true returned.
bool TestFileName(char* name);
// Asks the window's first child to redraw its editor.
void VTEditSearch(CWnd* window);
// The skins file of the application-support folder.
std::string SkinsIni(VTBasics* basics);

class VTSliderCtrl : public CSliderCtrl {
public:
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnVScroll(UINT code, UINT position, CScrollBar* bar);
};

class VTGetSkinName : public CDialog {
public:
    static constexpr UINT kTemplate = 11977;
    explicit VTGetSkinName(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    CString m_name;
};

class VTClrDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 11993;
    VTClrDlg(VTSkin* skin, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    VTSkin* m_pSkin;
    DWORD m_colours[kSkinColours];
    // The views that draw each colour in place of buttons 117-132.
    std::unique_ptr<CWnd> m_swatches[kSkinColours];

private:
    void ShowSwatch(int index);
};

class VTSkinsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 11988;
    static constexpr int kGroups = 117, kFirstName = 101, kFirstTiled = 12099, kEnvelope = 119,
                         kTextBackMode = 125, kTextMode = 139, kBorderMode = 122,
                         kBackgroundMode = 136, kTextBackBitmap = 128, kBackgroundBitmap = 137,
                         kSliders[6] = {144, 154, 155, 156, 157, 158}, kToggleOn = 145,
                         kToggleOff = 161, kFirstStyle = 12131, kFirstColourName = 12115,
                         kSkins = 138, kSave = 140, kDelete = 141, kApply = 130, kBrowse = 129,
                         kTextColour = 133, kEditColour = 142, kTextBackColour = 134,
                         kBackgroundColour = 12078, kFonts[8] = {146, 159, 160, 162, 163, 164, 165, 166},
                         kMacFonts = 12170, kColourTable = 147, kRestore = 153, kHelp = 998;
    VTSkinsDlg(VTBasics* basics, VTSkin* skin, VTSkinData* data, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The controls into the working copy, and back.
    void GetSkin();
    void SetSkin();
    void BuildSkinList(const char* select);
    // False when nothing was written (a refused replacement).
    bool SaveSkin(const char* name);
    void SaveSkinClicked();
    void DeleteSkin();
    void ChooseTheColor(DWORD* colour);
    void SelectFont(int font);

    VTBasics* m_pBasics;
    VTSkin* m_pSkin;
    VTSkinData* m_pData;
    bool m_custom = false;
    int m_group = 0;
    VTSkin m_work;
    VTSkin m_backup;
    CComboBox m_skins;
    CListBox m_groupList;
    CRadioBox m_radios[4];

private:
    void ReadGroup();
    void ShowGroup();
    void LoadNamed(const char* name);
    void DropFiles(HANDLE drop);
};

// Opens the dialog on the editor module's default skin.
void VTSkins(CWnd* parent, VTBasics* basics);
