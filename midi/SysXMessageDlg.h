// Raw SysEx entry: the user types one or more messages as numbers and gets them back as a data
// file of the MIDI-X pseudo-instrument named "Raw SysEx" (VTBasics::VTSysXMessage).
#pragma once

#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/Types.h"

class VTBasics;
struct DataFile;

// The bytes of the typed text: letters and digits form tokens, anything else separates them;
// each token is read as a number in base 16 (hexadecimal) or as a C number (decimal, "0x" hex,
// leading 0 octal), a token that is no number in that base giving its valid prefix or 0, and
// its low byte kept. Nothing checks that the bytes form SysEx.
std::vector<BYTE> ParseSysXText(const char* text, bool hexadecimal);

class VTSysXMessageDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 27;
    static constexpr int kText = 101;
    static constexpr int kBase = 102;
    static constexpr int kHexadecimal = 1;  // the choice of the base group; 0 is C numbers
    static constexpr int kHelp = 998;
    static constexpr int kTextLimit = 2500000;

    VTSysXMessageDlg(VTBasics* basics, CWnd* parent, int initialBase);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The data file made by OK; the caller owns it. Null until then.
    DataFile* TakeResult();

    CRadioBox m_base;
    CEdit m_text;

private:
    // Writes the bytes to a file of their own and loads it as a MIDI-X data file; false (after
    // telling the user) when the file cannot be written.
    bool MakeResult(const std::vector<BYTE>& bytes);

    int m_initialBase;
    bool m_baseBound = false;
    DataFile* m_result = nullptr;
};
