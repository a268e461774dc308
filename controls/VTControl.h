// VTControl: the root of every editor control. A rectangle of the editor window with its
// parameter blocks: value handling, MIDI and host input, transmit rules, redraw requests, the
// designer's selection and moves, and the base record "CTRL". Its virtual slot order is shared
// with the panel libraries.
#pragma once

#include <cstddef>
#include <memory>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Gdi.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CDC;
class CWnd;
class SWordEdit;
class VTCallback;
class VTCommon;

// Size of a "CTRL" chunk without its name and help characters.
constexpr unsigned kControlChunkFixedSize = 34;
// The editor document's message that queues a redraw or show for its own thread.
constexpr UINT kMsgQueueControlRedraw = 33245;
// The editor document's message that takes a short MIDI message as if received.
constexpr UINT kMsgShortMidiIn = 32774;
// The editor document's message that sends a value changed by controller input.
constexpr UINT kMsgTransmitLater = 33237;

class VTControl {
public:
    explicit VTControl(VTCallback& callback);
    VTControl(const VTControl&) = delete;
    VTControl& operator=(const VTControl&) = delete;

    virtual ~VTControl();                                                  // 000, 001
    virtual bool Create(CWnd* parent);                                     // 002
    virtual void Destroy();                                                // 003
    virtual void LButtonDown(int flags, CPoint& point);                    // 004
    virtual void LButtonDblClk(int flags, CPoint& point);                  // 005
    virtual void LButtonUp(int flags, CPoint& point);                      // 006
    virtual void RButtonDown(int flags, CPoint& point);                    // 007
    virtual void RButtonDblClk(int flags, CPoint& point);                  // 008
    virtual void RButtonUp(int flags, CPoint& point);                      // 009
    virtual void MouseMove(int flags, CPoint& point);                      // 010
    virtual void Paint(CDC& dc);                                           // 011
    virtual int GetNumCommon();                                            // 012
    virtual VTCommon* GetCommon(int n);                                    // 013
    virtual void Copy(VTControl& source, bool newId, bool unused);         // 014
    virtual void CopyCommon(VTCommon& block, int n);                       // 015
    virtual unsigned SaveSize();                                           // 016
    virtual void Save(unsigned char* buffer, unsigned size);               // 017
    virtual void Load(unsigned char* buffer, unsigned size);               // 018
    virtual void NewDispGadget();                                          // 019
    virtual int NewDispEquiv(CDC* dc, short a, int b);                     // 020
    virtual void BuildParmEditList(CPtrArray& rows, bool unused);          // 021
    virtual void ParentNotify(unsigned code, int a, int b);                // 022
    virtual void SetCommMode(int mode);                                    // 023
    virtual void EditCommonParm(void (*fn)(VTCommon*));                    // 024
    virtual void OnActivate();                                             // 025
    virtual void SetSelected(int selected);                                // 026
    virtual int GetSelected();                                             // 027
    virtual void MoveWindow(int dx, int dy);                               // 028
    virtual void OnSize();                                                 // 029
    virtual void SetWindowPos(int x, int y);                               // 030
    virtual bool DeltaVal(int step, VTCommon* block);                      // 031
    virtual bool SetVal(int value, bool relative, VTCommon* block, int noHostNotify,
                        bool transmit, bool force, bool queued);           // 032
    virtual void CCVal(unsigned packed);                                   // 033
    virtual void CC_NRPNSetVal(VTCommon* block, int value, int activate);  // 034
    virtual void Refresh();                                                // 035
    virtual int GetData();                                                 // 036
    virtual int GetVal();                                                  // 037
    virtual int GetRawData();                                              // 038
    virtual int GetDataRaw();                                              // 039
    virtual void ShowWindow(int show);                                     // 040
    virtual void TransmitMacro();                                          // 041
    virtual void GetString(char* out, int size);                           // 042
    virtual void AllMacros();                                              // 043
    virtual int SetDefault(bool force);                                    // 044
    virtual void GetMinMax(int& min, int& max);                            // 045
    virtual void GetMinMaxRaw(int& min, int& max);                         // 046
    virtual void CopyTo(unsigned char* patch);                             // 047
    virtual void Transmit(VTCommon* block);                                // 048
    virtual void TransmitOnChange(VTCommon* block);                        // 049
    virtual void TransmitOnRelease(VTCommon* block);                       // 050
    virtual void Random(int withinPercent);                                // 051
    virtual bool canNumberEdit();                                          // 052
    virtual int SetText(const char* text);                                 // 053
    virtual void Invalidate(bool erase);                                   // 054
    virtual void NoteSetsVal(int note, int velocity);                      // 055
    virtual void OnScale(float x, float y);                                // 056
    virtual void GetRect(CRect& rect);                                     // 057
    virtual int ShowPopup();                                               // 058
    virtual bool SetValZero(int value);                                    // 059
    virtual const char* GetTypeName();                                     // 060
    virtual void SetRoundRectClipping(CDC& dc, CDC& source, int ew, int eh);  // 061
    virtual void ClearClipping(CDC& dc);                                   // 062
    virtual void Capitalize();                                             // 063
    virtual void UpdateWJControls();                                       // 064
    virtual void MIDIFlow(unsigned message, int port);                     // 065
    virtual void SysXFlow(unsigned char* data, unsigned length, int port); // 066
    virtual void MIDIOut(unsigned message);                                // 067
    virtual int VstSetValue(unsigned long id, float value);                // 068
    virtual float VstGetValue(unsigned long id, unsigned long unused);     // 069
    virtual int VstParameterName(unsigned long id, char* out);             // 070
    virtual void SetHide(int hide);                                        // 071
    virtual int GetHide();                                                 // 072
    virtual int GetPopupStyle();                                           // 073
    virtual void SetPopupStyle(int style);                                 // 074
    virtual unsigned GetPopupID();                                         // 075
    virtual void SetPopupID(unsigned id);                                  // 076
    virtual int GetPopupOffset();                                          // 077
    virtual void SetPopupOffset(int offset);                               // 078
    virtual void GetStringForValue(char* out, int size, int value);        // 079
    virtual void SetCCState(bool on);                                      // 080
    virtual bool GetCCState();                                             // 081
    virtual void SetMIDIFocus(int id);                                     // 082
    virtual void OnTimer(unsigned long tick);                              // 083
    virtual bool isEdited();                                               // 084
    virtual void MacFlipLong(unsigned& value);                             // 085
    virtual unsigned* MacFlipLong(unsigned* value);                        // 086
    virtual void MacFlipLong(int& value);                                  // 087
    virtual int BasicSelect(int flags, CPoint* point);                     // 088
    virtual void NotifyAutomation(int code);                               // 089
    virtual void NotifyVstEvent(int code);                                 // 090
    virtual void SetDropIcon(int on);                                      // 091
    virtual void SetHAlign(int align);                                     // 092
    virtual void InvalidateForce(bool erase);                              // 093
    virtual void SetDrawSelectFrame(bool on);                              // 094
    virtual bool GetDrawSelectFrame();                                     // 095
    virtual void SetDisable(bool on);                                      // 096
    virtual bool GetDisable();                                             // 097
    virtual void doPaint(CDC& dc);                                         // 098
    virtual void PaintDisable(CDC& dc);                                    // 099
    virtual void SetMin(int value, int n);                                 // 100
    virtual void SetMax(int value, int n);                                 // 101
    virtual void MainThreadDiskLoadInit();                                 // 102
    virtual bool GetBlockWindowActivate();                                 // 103
    virtual void SetBlockWindowActivate(bool on);                          // 104
    virtual void StripName(CString& name);                                 // 105
    virtual void PaintControl(CDC& dc, CDC& source, int x, int y);         // 106
    virtual bool CanMouseWheel();                                          // 107
    virtual void SetValWithInvalidateQueue(int value);                     // 108
    virtual void InvalidateQueue(VTCommon* block, bool erase);             // 109
    virtual void LButtonDownCustom(int flags, CPoint& point);              // 110
    virtual unsigned GetMemSize();                                         // 111
    virtual void SetStyle(int style);                                      // 112
    virtual void CopyProperties();                                         // 113
    virtual void PasteProperties();                                        // 114

    bool isReversed(VTCommon* block);
    int GetLowVal(VTCommon* block);
    int GetHighVal(VTCommon* block);
    // higher - lower + 1; low gets the lower bound. A range of more values than an int holds
    // wraps: RangeSpan gives the exact count.
    int GetRange(VTCommon* block, int* low = nullptr);
    long long RangeSpan(VTCommon* block, int* low = nullptr);
    void LimitVal(VTCommon* block, int& value);
    bool isbackground() { return m_style == 1; }
    bool isForeground() { return m_style == 2 || m_style == 3; }
    // Whether the editor runs inside a plug-in host (a run environment above 0).
    bool InPluginHost() const;
    // Inside a plug-in host, whether the editor has no window (the host closed the view).
    bool EditorClosedInHost() const;
    bool isAllBackground() { return m_style == 1 || m_style == 2; }
    bool isEditCtl() { return m_style == 0 || m_style == 3; }
    static void FlipLong(unsigned& value);
    static void FlipWord(unsigned short& value);
    void FlipThis();
    // The compact record: tag, length, "CTRL", one "CMMN", then the type's tail.
    unsigned QuickSaveSize(VTCommon* block, unsigned tailLength);
    void QuickSave(unsigned char* buffer, unsigned size, const char* tag, VTCommon* block,
                   const unsigned char* tail, unsigned tailLength);
    // Returns the tail bytes copied; -1 when the tag differs.
    int QuickLoad(unsigned char* buffer, unsigned size, const char* tag, VTCommon* block,
                  unsigned char* tail, unsigned tailCapacity);
    // The block to use: the given one, else the main block (null without one).
    VTCommon* BlockOrMain(VTCommon* block) { return block ? block : GetCommon(-1); }
    // Transmits the block's value: the Transmit macro or function with its current value.
    void TransmitValue(VTCommon* block);
    // GetString's text of one value of a block, at most size - 1 characters.
    void ValueText(VTCommon* block, int value, bool signedStyle, char* out, int size);
    VTCallback* GetCallback() { return m_pCallback; }
    // The help text, most often empty: kept apart from the control and made on the first
    // write (a template of hundreds of controls is built at once). EditHelp's field holds
    // kHelpSize bytes and stays where it is while the control lives.
    static constexpr size_t kHelpSize = 256;
    const char* Help() const { return m_help ? m_help.get() : ""; }
    char* EditHelp();
    bool HasHelp() const { return m_help != nullptr; }
    // Copies another control's help text (none kept for an empty one where there was none).
    void CopyHelp(const VTControl& source);

    VTCallback* m_pCallback;
    WORD m_id = 0;
    WORD m_oldId = 0;
    WORD m_type = 0;
    short m_left = 0;
    short m_top = 0;
    short m_width = 0;
    short m_height = 0;
    BYTE m_style = 0;         // 0 Edit Ctrl, 1 Background, 2 Foreground, 3 Foreground Edit
    BYTE m_createHidden = 0;
    WORD m_layer = 0;
    char m_name[256];  // emptied by the constructor (ClearTextField)
    BYTE m_frameStyle = 0;
    BYTE m_lock = 0;
    BYTE m_initTransparency = 0;
    BYTE m_noKbdFocus = 0;
    BYTE m_selected = 0;
    int m_hidden = 0;
    CBitmap m_image;
    BYTE m_imageDirty = 1;
    int m_lastX = 0;
    int m_lastY = 0;
    SWordEdit* m_positionRows[4] = {};  // Left Edge, Top Edge, Width, Height
    BYTE m_ccState = 1;
    BYTE m_midiFocus = 0;
    BYTE m_excludeFromWindowSize = 0;
    BYTE m_htmlHelp = 0;
    int m_transparency = 0;
    BYTE m_drawSelectFrame = 1;
    BYTE m_disabled = 0;
    BYTE m_blockWindowActivate = 0;
    BYTE m_changed = 0;
    BYTE m_redrawPending = 0;
    // Visibility asked from another thread, applied by the window's timer: 0 none, 2 show,
    // anything else hide.
    BYTE m_pendingVisibility = 0;
    int m_ownWindow = 0;

private:
    std::unique_ptr<char[]> m_help;
};

// The shared font of the designer's property rows: the stock GUI font at three quarters of
// its size, face "Arial". Made once, kept for the whole run.
void VTEditControlInitialize();
CFont* VTEditControlArial();
HMODULE VTEditControlInstance();

// Removes the parts between "[[" and "]]" (an unclosed part runs to the end).
void StripHiddenParts(CString& name);

// Empties a fixed text field without filling it: every reader stops at the first 0, and the
// last byte ends a text cut to the field. Zero-filling the many 256-byte fields was most of
// the cost of building a control (a template of hundreds converts at once).
template <size_t N>
void ClearTextField(char (&field)[N])
{
    field[0] = 0;
    field[N - 1] = 0;
}
