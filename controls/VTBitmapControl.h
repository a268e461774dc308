// VTBitmapControl: the passive decoration of a panel: a picture from a file or the template's
// bitmap list, frames, fills, ellipses, rounded panels, lines, arrows and wave symbols. It has
// no parameter block. Its record is "BMAP".
#pragma once

#include "controls/VTControl.h"

// Declares a panel element that shows something but holds no parameter, so it reports no parameter
// blocks and answers most input calls with empty bodies. What appears is decided by m_bitmapType
// together with a handful of byte fields whose meaning depends on that type. The picture pointer
// is filled from the file name by CreateTheBitmap, which MainThreadDiskLoadInit calls.
class KLFileBitmap;

constexpr int kBitmapTypeCount = 25;
extern const char* const kBitmapTypeNames[kBitmapTypeCount];

class VTBitmapControl : public VTControl {
public:
    explicit VTBitmapControl(VTCallback& callback);
    ~VTBitmapControl() override;

    // Reports success without creating a window.
    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int, CPoint&) override {}
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    VTCommon* GetCommon(int) override { return nullptr; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon&, int) override {}
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void GetString(char*, int) override {}
    bool canNumberEdit() override { return false; }
    int SetText(const char*) override { return 0; }
    void MainThreadDiskLoadInit() override { CreateTheBitmap(); }
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTBitmapControl); }
    void SetStyle(int style) override;
    void CopyProperties() override;
    void PasteProperties() override;
    virtual bool SetVal(int) { return false; }    // 115
    // These one-argument forms would hide the base class's overloads of the same names, which the
    // using lines below bring back into view.
    virtual bool DeltaVal(int) { return false; }  // 116
    using VTControl::DeltaVal;
    using VTControl::SetVal;

    void CreateTheBitmap();
    // The skin group a rectangle of the type (1, 3 or 10) takes at that size.
    static int SkinGroup(int type, int w, int h);

    // Holds at most 255 characters and a terminator, which matches the single length byte in the
    // record.
    char m_bitmapFile[256] = {};
    BYTE m_bitmapType = 1;
    BYTE m_foreColor = 1;
    BYTE m_backColor = 0;
    BYTE m_borderThickness = 0;
    BYTE m_borderColor = 0;
    BYTE m_fillPattern = 0;
    // Its meaning follows the type: list index for 8 and 9, title strip height for 10 to 12,
    // stroke width for 13 to 16 and 22 to 24.
    BYTE m_value = 0;
    BYTE m_makeTransparent = 0;
    // Used and saved only while m_makeTransparent is set.
    DWORD m_transparentColor = 0xC0C0C0;
    BYTE m_tiled = 0;
    BYTE m_xRounding = 0;
    BYTE m_yRounding = 0;
    // When not 0, DrawPicture prefers the framed drawing to transparency.
    BYTE m_frameSize = 0;
    // Null until a picture is loaded; released by the destructor.
    KLFileBitmap* m_pBitmap = nullptr;

private:
    void Select(int flags, bool authoring);
    void DrawPicture(CDC& dc, CDC& source, KLFileBitmap* picture, bool tiled, int w, int h);
};

VTControl* CreateBitmapControl(VTCallback& callback);
