// VTTransparentBitmapControl: a PNG or JPEG picture laid over the panel with one opacity, fixed
// or read from an editor V-variable so that macros can fade it. It edits no parameter and its
// record has no "CMMN" block. Its record is "TBMP".
#pragma once

#include "controls/VTControl.h"
#include "hostshim/Gdi.h"

struct ControlInfo;

class VTTransparentBitmapControl : public VTControl {
public:
    explicit VTTransparentBitmapControl(VTCallback& callback);
    ~VTTransparentBitmapControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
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
    void MainThreadDiskLoadInit() override { CreateTheBitmap(); }
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTTransparentBitmapControl); }

    // Loads the named picture; a missing file, or a name that would leave the template or
    // resource folder, keeps the image as it was.
    void CreateTheBitmap();
    // The opacity to blend with; -1 for a source that draws nothing.
    int Opacity();
    void FlipThis();

    char m_fileName[256] = {};
    DWORD m_vvar = 0;
    BYTE m_staticTransparency = 255;
    BYTE m_source = 0;  // 0 Static, 1 VVar
    CImage m_image;
};

VTControl* CreateTransparentBitmapControl(VTCallback& callback);
// The type's record: id 24, "Transparent Bitmap", "TBMP". Not in the registry's table of 29.
ControlInfo* GetInfo_TransparentBitmap();
