// Small dialogs of the editor window: a number prompt (GetNumber), a control's typed value
// (VTGetNewValue), the layers in use (VTLayerList) and the paste overrides (VTPasteOverride).
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTControlArray;

// What the editor's paste of controls reads (besides OverrideLayer and its value).
extern BYTE MaintainCurrentIDs;
extern BYTE OffsetLayerBy;
extern int16_t OffsetLayerValue;

class GetNumber : public CDialog {
public:
    static constexpr UINT kTemplate = 12009;
    static constexpr int kMessage = 12132, kNumber = 12015;
    explicit GetNumber(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    const char* m_message = nullptr;
    int m_number = 0;
};

class VTGetNewValue : public CDialog {
public:
    static constexpr UINT kTemplate = 12035;
    static constexpr int kValue = 12163, kLowest = 12162, kHighest = 12164;
    // Posted to itself once it shows, to place the caret after a typed first character.
    static constexpr UINT kMsgPlaceCaret = 32867;
    explicit VTGetNewValue(CWnd* owner = nullptr) : CDialog(kTemplate, owner), m_pOwner(owner) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void EnableOk();

    bool m_currentValue = false;
    CString m_lowest;
    CString m_highest;
    CString m_title;
    CWnd* m_pOwner;
    CEdit m_field;
    CString m_value;
};

class VTLayerList : public CDialog {
public:
    static constexpr UINT kTemplate = 12030;
    static constexpr int kList = 12004;
    explicit VTLayerList(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    const VTControlArray* m_pControls = nullptr;
    CListBox m_list;
};

class VTPasteOverride : public CDialog {
public:
    static constexpr UINT kTemplate = 12029;
    explicit VTPasteOverride(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The five paste globals into the dialog, and back after OK.
    void Load();
    void Store() const;

    int m_overrideLayer = 0;
    int m_overrideLayerValue = 0;
    int m_maintainIds = 0;
    int m_offsetLayer = 0;
    int m_offsetLayerValue = 0;
};
