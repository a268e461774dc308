// VTNoteCounterControl: an invisible control counting the note-ons that come from the
// instrument within a note and velocity window. It wraps or stops at the end of its binding's
// range, resets on one note, and publishes the count, the last note and a 128-bit map of the
// held keys in V-variables. Its record is "NCNT".
#pragma once

#include "controls/VTInvisibleControl.h"

class VTNoteCounterControl : public VTInvisibleControl {
public:
    explicit VTNoteCounterControl(VTCallback& callback);

    void Copy(VTControl& source, bool newId, bool unused) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void MIDIFlow(unsigned message, int port) override;
    unsigned GetMemSize() override { return sizeof(VTNoteCounterControl); }

    void FlipThis();

    int m_counter = 0;
    BYTE m_running = 1;
    int m_counterVar = -1;   // -1 none
    int m_lastNoteVar = -1;  // -1 none
    int m_mapVar = 0;        // first of four words; -1 none
    BYTE m_executeType = 0;  // 0 None, 1 On Step, 2 On Stop/Wrap
    signed char m_resetNote = -1;
    BYTE m_runType = 0;  // 0 Wrap, 1 1-shot
    BYTE m_upperNote = 127;
    BYTE m_lowerNote = 0;
    BYTE m_upperVelocity = 127;
    BYTE m_lowerVelocity = 1;

private:
    void Publish(int var, int value);
};

VTControl* CreateNoteCounterControl(VTCallback& callback);
