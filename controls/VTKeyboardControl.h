// VTKeyboardControl: a playable keyboard of octave pictures. Clicks and drags play notes (or hand
// each note to a global macro through two V-variables); notes arriving from MIDI are shown down.
// It has no binding and stores nothing in the patch. Its record is "KYBD".
#pragma once

#include <cstdint>

#include "controls/VTControl.h"

class KLFileBitmap;

class VTKeyboardControl : public VTControl {
public:
    explicit VTKeyboardControl(VTCallback& callback);
    ~VTKeyboardControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    VTCommon* GetCommon(int) override { return nullptr; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon&, int) override {}
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void MIDIFlow(unsigned message, int port) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTKeyboardControl); }
    // Clears every shown note.
    virtual void ClearAll();

    void CntrlPlayNote(int x, int y);
    void CntrlStopNote();
    void PaintNote(CDC& dc, int note, int flag, bool black);
    void FlipThis();
    // The left-most octave: the V-variable's when one is set.
    int BaseOctave();
    // The highest note the keys reach, wide enough for any base octave.
    int64_t LastNote();

    // Picture names and pictures: 0-2 upper up, down, black down; 3-5 the same lower; 6, 7 the
    // edge clean-up up and down; 8, 9 the upper and lower black key down of D#, G# and A#.
    char m_names[10][256] = {};
    BYTE m_octaves = 4;
    BYTE m_baseOctave = 3;
    BYTE m_octaveOffset = 0;
    BYTE m_lowerOctaves = 0;
    BYTE m_velocity = 0;
    BYTE m_midiChannel = 0;  // 0 Editor Select, 1 Omni, 2-17 channels 1-16
    BYTE m_vvarBaseOctave = 0;
    BYTE m_vvarOctaveOffset = 0;
    BYTE m_vvarNoteRecognition = 0;
    BYTE m_extraNotes = 0;
    BYTE m_globalMacro = 0;
    BYTE m_blockMidiInput = 0;
    DWORD m_noteVar = 0;
    DWORD m_velocityVar = 0;
    signed char m_currentNote = -1;
    BYTE m_noteFlags[128] = {};
    KLFileBitmap* m_pictures[10] = {};
    BYTE m_mouseHeld = 0;
    int m_lastRecognition = -1;

private:
    int OctaveWidth();   // W8
    int KeyHeight();     // PH
    int ExtraWidth();    // the partial octave's white keys, in pixels
    void SendNote(int note, int velocity);
    void ReloadPicture(int index);
};

VTControl* CreateKeyboardControl(VTCallback& callback);
