// VTGraphControl: an envelope of up to ten points, each with a rate (its distance from the point
// before) and a level (its height), joined by a line and optionally filled below. The designer
// chooses per point which of the two the mouse may drag. Its record is "GRPH".
#pragma once

#include "controls/VTControl.h"

struct DataFile;
class KLFileBitmap;

class VTGraphControl : public VTControl {
public:
    static constexpr int kMaxPoints = 10;
    static constexpr int kBindings = 2 * kMaxPoints;

    explicit VTGraphControl(VTCallback& callback);
    ~VTGraphControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return kBindings; }
    VTCommon* GetCommon(int n) override;
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    int VstParameterName(unsigned long id, char* out) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    void LButtonDownCustom(int flags, CPoint& point) override;
    unsigned GetMemSize() override { return sizeof(VTGraphControl); }
    using VTControl::CopyTo;
    // Writes each point's free value into another patch.
    virtual void CopyTo(DataFile* file);
    virtual void SetExponential(int segment, int value);
    virtual void SetExponentialMax(int segment, int value);

    // The points' pixel positions inside a W x H area.
    void NewGraphCalc(short (*table)[2], int w, int h);
    // Phase 0 button down, 2 drag, 1 button up; the Shift keys from the keyboard.
    void NewGraph(int x, int y, int phase);
    // The same with the Shift keys given: the left keeps the level, the right the rate.
    void NewGraphKeys(int x, int y, int phase, bool leftShift, bool rightShift);
    void NewEgGraphV8(CDC& dc, int colour, int x0, int y0, int w, int h, bool handles);
    void PaintGrid(CDC& dc, int w, int h);
    void FlipThis();
    // The grab handle's size.
    int HandleSize();
    bool RateFree(int k) const { return m_freedom[k] & 1; }
    bool LevelFree(int k) const { return m_freedom[k] & 2; }
    // The linked controls' bindings copied into the points.
    void CopyControls();

    VTCommon* m_blocks[kBindings] = {};
    BYTE m_points = 0;
    signed char m_selected = 0;
    short m_table[21][2] = {};
    BYTE m_freedom[kMaxPoints] = {};
    BYTE m_relative[kMaxPoints] = {};
    BYTE m_centerFill = 0;
    BYTE m_lineThickness = 0;
    BYTE m_bkStyle = 0;  // 0 Skin, 1 Bitmap, 2 Solid Color, 3 Background
    BYTE m_makeTransparent = 0;
    BYTE m_rounding = 1;
    BYTE m_tiling = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    KLFileBitmap* m_pBk = nullptr;
    char m_bkName[256] = {};
    BYTE m_grabStyle = 2;  // 0 Star Bitmap, 1 Crosshair, 2 Rectangle, 3 Custom Bitmap
    BYTE m_noGrid = 0;
    WORD m_links[kBindings] = {};
    int m_exponential[kBindings] = {};
    int m_exponentialMax[kBindings] = {};
    KLFileBitmap* m_pPoint = nullptr;
    char m_pointName[256] = {};
    // Plug-in builds: the envelope is drawn as its border only. Its byte ends the record (0
    // from the program on its own, which does not read it).
    BYTE m_noFill = 0;

private:
    // Value offset of a binding from its low end, mirrored when reversed.
    long long Offset(VTCommon* block);
    bool DragBinding(VTCommon* block, long long t);
    void DrawLine(CDC& dc, int colour, int x0, int y0, int dx, int dy);
    void ReloadBk();
    void ReloadPoint();
};

VTControl* CreateGraphControl(VTCallback& callback);
