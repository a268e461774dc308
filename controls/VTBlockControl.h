// VTBlockControl: a small picture button standing for one named block of the patch; a click pops
// up the editor's block-copy menu for it. It has no binding. In some program types it neither
// draws nor reacts. Its record is "BLCK".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTBlockControl : public VTControl {
public:
    explicit VTBlockControl(VTCallback& callback);
    ~VTBlockControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool isEdited() override { return false; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTBlockControl); }

    void FlipThis() {}
    void ReloadPicture();

    char m_blockName[256] = {};
    char m_pictureName[256] = {};
    KLFileBitmap* m_pPicture = nullptr;
    BYTE m_inert = 0;
};

VTControl* CreateBlockControl(VTCallback& callback);
// The type's cleanup: forgets the shared "BlockCopyButton.png" without releasing it.
void DeleteBlockKLFileBitmaps();
