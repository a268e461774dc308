// VTButtonControl: a push button that runs its binding's Activate macro on press or release,
// drawn from its own pictures, the two shared button pictures or as a grey bevel with a caption.
// Its record is "BTTN".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;
class ParmEdit;

class VTButtonControl : public VTControl {
public:
    explicit VTButtonControl(VTCallback& callback);
    ~VTButtonControl() override;

    bool Create(CWnd*) override { return true; }
    void Destroy() override {}
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override { LButtonDown(flags, point); }
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int flags, CPoint& point) override { RButtonDown(flags, point); }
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
    void ParentNotify(unsigned, int, int) override {}
    void OnActivate() override {}
    void GetString(char* out, int size) override;
    bool canNumberEdit() override { return false; }
    int SetText(const char* text) override;
    int ShowPopup() override { return 2; }
    void OnTimer(unsigned long now) override;
    bool isEdited() override { return false; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTButtonControl); }
    // Swaps the minimum release time.
    virtual void FlipThis();
    // Activates whatever the value.
    virtual bool SetVal(int value, bool flag);
    using VTControl::SetVal;

    // The clock of presses and releases (milliseconds); GetTickCount unless a test sets one.
    static DWORD (*Clock)();
    static constexpr int kCaptionSize = 32;  // 31 characters and the terminator

    VTCommon* m_pCommon = nullptr;
    char m_upName[256] = {};
    char m_downName[256] = {};
    char m_focusName[256] = {};
    KLFileBitmap* m_pUp = nullptr;
    KLFileBitmap* m_pDown = nullptr;
    KLFileBitmap* m_pFocus = nullptr;
    DWORD m_minRelease = 0;
    BYTE m_activateMode = 0;
    char m_caption[kCaptionSize] = {};
    BYTE m_pressed = 0;
    BYTE m_inside = 0;
    DWORD m_pressTime = 0;
    DWORD m_releasePending = 0;  // the control timer releases the button once its time is up
    BYTE m_designerOnly = 0;
    BYTE m_ignoredPress = 0;  // the last press came while a release was pending

private:
    void Activate() { VTControl::OnActivate(); }
    bool Inside(const CPoint& point) const;
    void DrawBevel(CDC& dc, int w, int h, bool down);
    void DrawCaption(CDC& dc, int w, int h, bool down);
    // A picture row's change: its picture loaded again from the new name, redrawn.
    template <int N>
    static void OnPicture(ParmEdit& row);
};

VTControl* CreateButtonControl(VTCallback& callback);
// Forgets the two shared button pictures (the cache keeps them).
void DeleteLocalKLFileBitmaps();
