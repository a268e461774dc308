// VTKbdDisplayControl: a piano keyboard drawn from octave pictures, showing for each note of its
// binding's range whether the key is down, as the binding's retrieve path answers while a
// V-variable holds the note. Clicks and drags report notes through that V-variable and an event
// code stored as the binding's value. Its record is "KBDD".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

constexpr int kKbdPictures = 6;

class VTKbdDisplayControl : public VTControl {
public:
    explicit VTKbdDisplayControl(VTCallback& callback);
    ~VTKbdDisplayControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int flags, CPoint& point) override;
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
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTKbdDisplayControl); }

    // Reports the note under a point: code 0 left press, 1 drag onto another key, 2 left
    // release, 3 right press, 4 right release.
    void CntrlPlayNote(int x, int y, int code);
    void PaintNote(CDC& dc, int note, int state, bool black, int shift);
    // The white-key index of the first displayed note.
    int CalcPixelOffset();
    void FlipThis();
    void ReloadPicture(int index);

    VTCommon* m_pCommon = nullptr;
    char m_names[kKbdPictures][256] = {};
    signed char m_noteOffset = 0;
    BYTE m_reportDrag = 0;
    WORD m_vvar = 0;
    BYTE m_lowerOctaves = 0;
    BYTE m_reportLeftUp = 0;
    BYTE m_reportRightDown = 0;
    BYTE m_reportRightUp = 0;
    BYTE m_cleanLeftEdge = 0;
    BYTE m_cleanRightEdge = 0;
    int m_lastNote = -1;
    KLFileBitmap* m_pPictures[kKbdPictures] = {};
    BYTE m_leftDragActive = 0;
    BYTE m_rightActive = 0;

private:
    // Octave step, white-key width and key height, from picture 0 or the plain geometry.
    int OctaveStep();
    int KeyWidth() { return OctaveStep() / 7; }
    int KeyHeight();
    KLFileBitmap* Picture(int index) { return m_pPictures[index]; }
    void CleanEdge(CDC& dc, int w, bool right);
};

VTControl* CreateKbdDisplayControl(VTCallback& callback);
