// VTTimerControl: an invisible control that runs its binding's activate macro at a fixed period
// or at one read from a V-variable, driven by the editor's 50 ms control timer. Its record is
// "TIMR".
#pragma once

#include "controls/VTInvisibleControl.h"

class VTTimerControl : public VTInvisibleControl {
public:
    explicit VTTimerControl(VTCallback& callback);

    void Copy(VTControl& source, bool newId, bool unused) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    // One tick of the control timer; now in milliseconds.
    void OnTimer(unsigned long now) override;
    // Milliseconds from now until its next run (0 when it is due); -1 while its period is below
    // 1 ms, which a V-variable may raise at any time.
    long long MsUntilDue(unsigned long now);
    // The frequency or the V-variable's value, in milliseconds.
    long long Period();
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTTimerControl); }

    void FlipThis();

    BYTE m_timerMode = 0;  // 0 Fixed Frequency, 1 Use Variable
    BYTE m_variable = 0;
    DWORD m_frequency = 1000;
    DWORD m_nextDue = 0;

    // The tick count at construction; tests replace it.
    static DWORD (*Clock)();
};

VTControl* CreateTimerControl(VTCallback& callback);
