// VTMidiFilterControl: an invisible trigger that runs its binding's activate macro when an
// incoming short message matches its filter — a channel message with optional data bytes, a
// real-time message, or an RPN or NRPN assembled from controllers. Its record is "MFLT".
#pragma once

#include "controls/VTInvisibleControl.h"

class VTMidiFilterControl : public VTInvisibleControl {
public:
    explicit VTMidiFilterControl(VTCallback& callback);

    void Copy(VTControl& source, bool newId, bool unused) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    // message = status | data 1 << 8 | data 2 << 16.
    void MIDIFlow(unsigned message, int port) override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTMidiFilterControl); }

    void FlipThis();

    BYTE m_filter = 7;  // 0-6 channel messages 0x80-0xE0, 7 Real Time, 8 Note On/Off, 9 RPN, 10 NRPN
    signed char m_byte1 = -1;  // -1 any
    signed char m_byte2 = -1;
    BYTE m_realTimeFilter = 0;  // 0 All, else one status of kRealTimeStatus
    BYTE m_channelSelect = 0;   // 0 the editor's channel, 1-16, 17 All
    short m_parameter = 0;      // the RPN or NRPN to watch; -1 any NRPN
    // Assembled from the controllers while the editor is open.
    WORD m_currentParameter = 0;
    WORD m_parameterValue = 0;
    BYTE m_lsbSeen = 0;

private:
    void Run(int value);
    void ParameterController(int controller, int d);
};

VTControl* CreateMidiFilterControl(VTCallback& callback);
