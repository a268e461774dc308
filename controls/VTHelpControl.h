// VTHelpControl: a small picture button that opens a help document at a page, or asks a custom
// control's library to show help. Inert (not painted, opens nothing) in the single-instrument
// editor program types. Its record is "HELP".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTHelpControl : public VTControl {
public:
    explicit VTHelpControl(VTCallback& callback);
    ~VTHelpControl() override;

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    VTCommon* GetCommon(int) override { return nullptr; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool isEdited() override { return false; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTHelpControl); }
    // Multi-byte fields are kept in native order; records are converted on the way.
    void FlipThis() {}

    // Frees the button's own picture and loads it again from Bitmap File when there is a name.
    void ReloadBitmap();

    char m_bitmapFile[256] = {};
    char m_helpFile[256] = {};
    BYTE m_helpType = 0;
    int m_pageNumber = 0;
    WORD m_helpDriver = 0;
    WORD m_helpControl = 0;
    WORD m_helpFunction = 0;
    KLFileBitmap* m_pImage = nullptr;
    BYTE m_inert = 0;
};

VTControl* CreateHelpControl(VTCallback& callback);
// Forgets the shared "HelpButton.png" (the cache keeps it).
void DeleteHelpBitmaps();
