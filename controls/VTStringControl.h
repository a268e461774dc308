// VTStringControl: a text shown and edited through an entry dialog: a name in the patch bytes
// (in one of 35 character formats), a text part of the edited data file or the name of another
// patch of the set. Its record is "STRG".
#pragma once

#include "controls/VTControl.h"

class CDialog;
struct DataFile;

constexpr int kStringVoiceTypeCount = 35;
extern const char* const kStringVoiceTypeNames[kStringVoiceTypeCount];
constexpr int kStringLargeLimit = 4999;

class VTStringControl : public VTControl {
public:
    explicit VTStringControl(VTCallback& callback);
    ~VTStringControl() override;

    bool Create(CWnd*) override { return false; }
    void Destroy() override {}
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void NewDispGadget() override {}
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool DeltaVal(int, VTCommon*) override { return false; }
    void GetString(char* out, int size) override;
    void Random(int) override {}
    int SetText(const char* text) override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTStringControl); }
    virtual bool SetVal(int) { return false; }         // 115
    virtual bool DeltaVal(int) { return false; }       // 116
    virtual void CopyTo(DataFile*) {}                  // 117
    virtual int GetNumChars();                         // 118
    using VTControl::CopyTo;
    using VTControl::SetVal;

    // The text by Edit Property, at most size - 1 characters.
    void GetNameString(char* text, int size);
    // The entry dialog for the current text: the long one above 255 characters.
    CDialog* MakeEntryDialog();
    // After the dialog: stores an accepted text and runs the notify macro.
    void ProcessDialog(int result, const char* text);

    BYTE m_numChars = 11;
    BYTE m_voiceType = 0;
    BYTE m_rounding = 0;
    BYTE m_fontSelect = 2;
    BYTE m_useSkinColours = 1;
    BYTE m_justification = 2;
    BYTE m_backgroundStyle = 0;
    BYTE m_bitmapFont = 0;
    BYTE m_bitmapNumber = 0;
    BYTE m_cTerminator = 0;
    DWORD m_transparentColor = 0x808080;
    WORD m_numCharsLarge = 0;
    WORD m_altDrvId = 0;
    WORD m_altCtlId = 0;
    BYTE m_editProperty = 0;
    BYTE m_notifyMacro = 0;
    VTCommon* m_pCommon = nullptr;
    char m_popupTitle[256] = {};
};

VTControl* CreateStringControl(VTCallback& callback);
