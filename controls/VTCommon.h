// VTCommon: the parameter block that binds one value of an editor control to the edited patch
// (range, default, where the value lives, conversion, map, transmit mode, MIDI input, host
// automation), with its "CMMN" record.
#pragma once

#include <string>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTCallback;
class VTControl;

// An Audio Unit parameter event (the plug-in wrapper fills what the block leaves) followed by
// the 32-bit value it carries.
struct VTHostEvent {
    DWORD m_eventType;
    void* m_unit;
    DWORD m_parameterId;
    DWORD m_scope;
    DWORD m_element;
    float m_value;
};

// Size of a "CMMN" record without its variable parts (tag and length included).
constexpr unsigned kCommonFixedSize = 141;
// The category label holds at most this many characters and a terminator.
constexpr int kCategoryLabelSize = 24;

// The names of the conversions and comm modes, as their property rows list them.
constexpr int kConvertCount = 18;
constexpr int kCommModeCount = 5;
extern const char* const kConvertNames[kConvertCount];
extern const char* const kCommModeNames[kCommModeCount];

class VTCommon {
public:
    VTCommon(VTControl* control, VTCallback* callback);
    VTCommon(const VTCommon&) = delete;
    VTCommon& operator=(const VTCommon&) = delete;

    virtual ~VTCommon();                                            // 000, 001
    virtual unsigned SaveSize();                                    // 002
    virtual void Save(unsigned char* buffer, unsigned size);        // 003
    virtual void Load(unsigned char* buffer, unsigned size);        // 004
    virtual void Copy(VTCommon& target);                            // 005
    virtual int GetCommMode();                                      // 006
    virtual void BuildParmEditList(CPtrArray& rows, const char* title);  // 007
    virtual void SetMap(CDWordArray& values);                       // 008
    virtual void GetMap(CDWordArray& values);                       // 009
    virtual VTControl* GetControl();                                // 010
    virtual bool VstSetValue(float value);                          // 011
    virtual bool VstGetValue(float* value);                         // 012
    virtual void NotifyAudioUnitEvent(int kind, float value);       // 013
    virtual void NotifyVstBeginEndEdit(int type);                   // 014
    virtual int VstFloatToInt(float value);                         // 015
    virtual void OnLButtonUp();                                     // 016
    virtual bool isTransmitOnRelease();                             // 017

    // Reverses the byte order of every multi-byte field (the map entries too).
    void FlipThis();
    // Replaces a macro or map buffer by a copy of data (none for length 0); false without
    // memory, the old buffer then kept.
    static bool DupBuffer(BYTE*& buffer, DWORD& length, const BYTE* data, DWORD dataLength);
    // The lower and higher of Min Value and Max Value.
    int GetLow() const { return m_min < m_max ? m_min : m_max; }
    int GetHigh() const { return m_min < m_max ? m_max : m_min; }
    int GetMapCount() const { return static_cast<int>(m_mapLength / 4); }
    // The host parameter id: instrument type id << 16 | VST id.
    DWORD HostParameterId() const;
    // Copies the learned "CC Assign", "NRPN LSB Assign" and "NRPN MSB Assign" entries of the
    // control's id from the editor INI file over the active numbers.
    void ApplyLearnedAssignments(const char* iniFile);
    // The same from the editor document's INI file, when there is one.
    void LoadLearnedAssignments();
    // That INI file for a callback's editor document: empty without a document or a file.
    static std::string LearnedIniOf(VTCallback* callback);

    VTControl* m_pControl;
    VTCallback* m_pCallback;
    BYTE* m_pActivate = nullptr;
    DWORD m_activateLength = 0;
    BYTE* m_pTransmit = nullptr;
    DWORD m_transmitLength = 0;
    BYTE m_useRetrieveMacro = 0;
    BYTE m_useStoreMacro = 0;
    BYTE m_inputMode = 0;  // 0 Scaled, 1 Linear, 2 Scaled/Linear
    BYTE* m_pRetrieve = nullptr;
    DWORD m_retrieveLength = 0;
    DWORD m_retrieveOffset = 0;
    BYTE* m_pStore = nullptr;
    DWORD m_storeLength = 0;
    DWORD m_storeOffset = 0;
    BYTE m_pens[4] = {1, 0, 2, 0};
    int m_min = 0;
    int m_max = 127;
    short m_updateCount = 0;
    WORD m_updateIds[5] = {};
    DWORD m_reservedWord = 0;
    BYTE m_convert = 0;
    BYTE m_commMode = 0;
    int* m_pMap = nullptr;
    DWORD m_mapLength = 0;  // bytes, a multiple of 4
    BYTE m_reservedBytes[2] = {};
    BYTE m_shift = 0;
    BYTE m_controller = 0;  // number + 1
    int m_default = 0;
    short m_inputOffset = 0;
    BYTE m_option = 0;
    BYTE m_oldMode = 0;
    int m_defaultW = 0;
    int m_defaultY = 0;
    int m_defaultZ = 0;
    WORD m_bitMask = 0;
    BYTE m_noteEditing = 0;
    signed char m_noteOffset = 0;
    WORD m_vstId = 0;
    BYTE m_simpleDefault = 0;
    BYTE m_activeController = 0;  // number + 1
    int m_pluginId = 0;
    BYTE m_category = 0;
    BYTE m_categoryCount = 0;
    char m_categoryLabel[kCategoryLabelSize] = {};
    BYTE m_displayIndex = 0;
    char m_hostName[256];  // emptied by the constructor (ClearTextField)
    VTHostEvent m_hostEvent = {};
    BYTE m_nrpnLsb = 0;  // number + 1
    BYTE m_nrpnMsb = 0;
    BYTE m_randomizeType = 0;
    WORD m_functionIds[8] = {};  // retrieve, store, Transmit, Activate: control id, selector
    DWORD m_reserved[4] = {};
    BYTE m_activeNrpnLsb = 0;
    BYTE m_activeNrpnMsb = 0;
};
