// VTGridControl: one parameter's values as a grid of labelled cells; a click on cell k stores
// the lower bound + k. Its record is "GRID".
#pragma once

#include <vector>

#include "controls/VTControl.h"

class KLFileBitmap;

class VTGridControl : public VTControl {
public:
    explicit VTGridControl(VTCallback& callback);
    ~VTGridControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void GetString(char* out, int size) override;
    int ShowPopup() override { return 2; }
    void GetStringForValue(char* out, int size, int value) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    bool CanMouseWheel() override;
    unsigned GetMemSize() override { return sizeof(VTGridControl); }
    virtual void EnableTab(int cell, int enable);  // 115

    // The cell under a point (limited to the last value's), or -1 without a block.
    int CellAt(const CPoint& point);
    void Click(CPoint& point);
    // Cell k's rectangle.
    CRect CellRect(int k);
    // Cell k's label, at most 255 characters.
    void Label(int k, char* out);
    bool CellEnabled(int k) const;
    void ReloadBitmaps();

    std::vector<BYTE> m_enable;
    VTCommon* m_pCommon = nullptr;
    BYTE m_direction = 0;
    BYTE m_displayStyle = 0;
    BYTE m_selectStyle = 0;
    BYTE m_alignStyle = 1;
    BYTE m_transparent = 0;
    BYTE m_fontSelect = 0;
    BYTE m_hideText = 0;
    BYTE m_dragEditing = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    char m_displayName[256] = {};
    char m_highlightName[256] = {};
    char m_tabs[16][256] = {};
    BYTE m_rounding = 0;
    BYTE m_bitmapFont = 0;
    BYTE m_bitmapNumber = 0;
    BYTE m_columns = 1;
    BYTE m_rows = 1;
    WORD m_iniList = 0;
    KLFileBitmap* m_pDisplay = nullptr;
    KLFileBitmap* m_pHighlight = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_selectedColumn = 0;
    int m_selectedRow = 0;
    CRect m_selectedRect;
};

VTControl* CreateGridControl(VTCallback& callback);
