// VTSysXFilterControl: an invisible control that matches each SysEx message its editor receives
// against up to 32 byte criteria and, on a match, takes bytes into V-variables, the edited
// patch, its activate macro and another data file of the set. Its record is "SYSX".
#pragma once

#include "controls/VTControl.h"

// Criterion values of Byte 0 .. Byte 31.
constexpr BYTE kSysXAny = 0;        // any value below 0x80
constexpr BYTE kSysXF7 = 242;       // 0xF7
constexpr BYTE kSysXVBase = 243;    // VBase+0 .. VBase+9: any value below 0x80, stored
constexpr BYTE kSysXEnd = 253;      // matching stops and succeeds
constexpr int kSysXCriteria = 254;  // names in the Byte rows

class VTSysXFilterControl : public VTControl {
public:
    explicit VTSysXFilterControl(VTCallback& callback);
    ~VTSysXFilterControl() override;

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void SysXFlow(unsigned char* data, unsigned length, int port) override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTSysXFilterControl); }
    // Multi-byte fields are kept in native order; records are converted on the way.
    void FlipThis() {}

    // Whether the message passes the criteria; VBase criteria met on the way are stored.
    bool Matches(const unsigned char* data, unsigned length);
    // The name of a criterion value ("-- any value --", "F0 (240)", "VBase+3", "End").
    static const char* CriterionName(int value);

    VTCommon* m_pCommon = nullptr;
    BYTE m_bytes[32] = {};
    WORD m_vvarSysExOffset = 0;
    WORD m_vvarOffset = 0;
    WORD m_vvarBytes = 0;
    WORD m_variableBase = 0;
    DWORD m_directSysExOffset = 0;
    DWORD m_dstOffset = 0;
    int m_directBytes = 0;
    DWORD m_msgSize = 0;
    WORD m_memBltEnableVar = 0;
    WORD m_memBltSrcOfsVar = 0;
    WORD m_memBltDstIdVar = 0;
    WORD m_memBltDstOfsVar = 0;
    WORD m_memBltBytesVar = 0;

private:
    void WriteTail(unsigned char* tail);  // 66 bytes
    void ReadTail(const unsigned char* tail, unsigned count);
    void DirectCopy(const unsigned char* data, unsigned length);
    void MemoryBlit(const unsigned char* data, unsigned length);
};

VTControl* CreateSysXFilterControl(VTCallback& callback);
