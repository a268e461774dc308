// The studio's node: an instrument with a chain of driver nodes, or a driver that carries the
// template data file of one data format. The studio document (studio/) owns and fills the nodes;
// the core reads a driver's INI name, template and buffer map.
#pragma once

#include <vector>

#include "core/SysExMap.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CBitmap;
class VTBasics;
struct DataFile;
struct VTDrvParmSync;

// An OUT (or patch-bay) port number that names no port.
constexpr BYTE kNoPort = 255;

class VTDrvList final {
public:
    VTDrvList() = default;
    // Frees the picture, the current data and the buffer map; never the template, which the
    // studio frees before deleting the node.
    ~VTDrvList();
    VTDrvList(const VTDrvList&) = delete;
    VTDrvList& operator=(const VTDrvList&) = delete;

    // Stores the module INI name (at most 39 characters); a driver (a node with a template)
    // then loads its buffer map and returns whether it loaded. 1 for an instrument.
    virtual int SetIniFile(VTBasics* basics, const char* iniName);

    bool IsDriver() const { return m_pDataFile != nullptr; }
    // The instrument folder joined with the INI name, into path (256 bytes).
    void GetIniPath(char* path) const;
    // An instrument with an INI name and an OUT port limits that port's SysEx speed to the
    // module's "MaxSysExSpeed" when it is set.
    void SetMaxSysExSpeed();
    // The driver's settings, with the port names the services report for its port numbers; the
    // instrument name only when this node has one. The target is -1 (every instance).
    void GetVTDrvParmSync(VTBasics* basics, VTDrvParmSync* sync) const;

    VTDrvList* m_next = nullptr;     // next instrument, or next driver of the same instrument
    VTDrvList* m_drivers = nullptr;  // an instrument's first driver
    DataFile* m_pDataFile = nullptr; // a driver's template, read from its driver file
    BYTE m_reserved0 = 0;
    BYTE m_sysexChannel = 0;         // device number used in SysEx, from 0
    BYTE m_midiChannel = 0;          // 0-15
    BYTE m_inPort = 0;
    BYTE m_outPort = 0;              // kNoPort: none
    BYTE m_ferruleModule = 0;        // the module's editors come from the outside template maker
    short m_deviceId = 0;            // a driver's patch number (Synth 110)
    BYTE m_patchBayCtrl = 0;
    BYTE m_selected = 0;
    BYTE m_setMember = 0;            // the driver is a component of the chosen set
    BYTE m_autoLoad = 0;             // the component is active when a set is made
    // Instrument: the name shown for the chosen set. Driver: the folder of its driver file.
    char m_setOrFolder[256] = {};
    // Instrument: its picture file. Driver: its driver file name.
    char m_bitmapOrFile[260] = {};
    CBitmap* m_picture = nullptr;    // owned
    short m_reserved1 = 0;           // kept and saved only
    short m_v40Value = 0;            // when set, the template's Synth field 166
    DataFile* m_currentData = nullptr;  // owned copy of the data last made or sent
    BYTE m_patchBayFlags = 0;        // bit 0 on, bit 1 manual, bit 2 revert
    BYTE m_patchBayChannel = 0;
    BYTE m_patchBayPort = 0;
    BYTE m_patchBayRevert = 0;
    BYTE m_componentMode = 0;        // the set number names one component, not a set
    BYTE m_choice = 0;               // the chosen set (or component)
    BYTE m_compact = 0;              // shown as a small tile
    BYTE m_icon = 0;
    CString m_iniFile;               // the module INI file name, relative to the instrument folder
    char m_displayName[64] = {};
    BYTE m_instance = 0;             // among instruments of the same name, from 0
    char m_auCode[7] = {};
    BYTE m_autoSensed = 0;
    BufferDescriptor m_sysexMap;
    // A driver's names of its patch numbers, indexed by number.
    std::vector<CString> m_deviceIdNames;
    CString m_inPortName;
    CString m_outPortName;
    CString m_patchBayPortName;
};
