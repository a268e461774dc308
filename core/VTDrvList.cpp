// The studio node's own operations: release, the INI name with the buffer map, the SysEx speed
// limit of an instrument's OUT port and the device-settings record of a driver.
#include "core/VTDrvList.h"

#include <cstring>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/LayerServices.h"
#include "core/DataFileServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/Gdi.h"
#include "hostshim/Profile.h"
#include "hostshim/Utf8.h"

namespace {

// Room for 39 characters and the ending zero.
constexpr int kIniNameLength = 40;

void CopyName(char* out, size_t size, const char* text)
{
    HsCopyCut(out, size, text != nullptr ? text : "");
}

}  // namespace

VTDrvList::~VTDrvList()
{
    delete m_picture;
    FreeDataFile(m_currentData);
}

int VTDrvList::SetIniFile(VTBasics* basics, const char* iniName)
{
    char name[kIniNameLength];
    CopyName(name, sizeof name, iniName);
    // The name is cut in the fixed buffer first, so the member never holds more than 39
    // characters. It is stored before LoadBin, which is handed this node.
    m_iniFile = name;
    // The template must be in place before this call. Without it the node counts as an instrument:
    // the answer is 1 and no map is loaded.
    if (m_pDataFile == nullptr)
        return 1;
    return m_sysexMap.LoadBin(basics, this) ? 1 : 0;
}

void VTDrvList::GetIniPath(char* path) const
{
    CopyName(path, 256, VTBasics::InstrumentPath);
    FileAppendPath(path, m_iniFile);
}

void VTDrvList::SetMaxSysExSpeed()
{
    // Port 0 is a real port; only kNoPort means none.
    if (m_pDataFile != nullptr || m_iniFile.IsEmpty() || m_outPort == kNoPort)
        return;
    char ini[256];
    GetIniPath(ini);
    const int speed = InstrumentIniInt("Instrument", "MaxSysExSpeed", 0, ini);
    // A missing key reads as 0, which leaves the port's present speed alone.
    if (speed != 0)
        TransportServices().SetMaxSysExSpeed(m_outPort, speed);
}

void VTDrvList::GetVTDrvParmSync(VTBasics* basics, VTDrvParmSync* sync) const
{
    if (sync == nullptr)
        return;
    // Without a display name the record keeps whatever instrument name it already had, so the
    // caller should fill or clear that field beforehand.
    if (m_displayName[0] != 0)
        CopyName(sync->m_instrumentName, sizeof sync->m_instrumentName, m_displayName);
    sync->m_instance = m_instance;
    const Synth* s = GetSynth(m_pDataFile);
    sync->m_id = s != nullptr ? s->m_instrumentId : 0;
    sync->m_secondId = 0;
    sync->m_channel = m_sysexChannel;
    sync->m_auditionChannel = m_midiChannel;
    sync->m_portIn = m_inPort;
    sync->m_portOut = m_outPort;
    sync->m_patchBay = m_patchBayCtrl;
    sync->m_options[0] = m_patchBayFlags;
    sync->m_options[1] = m_patchBayChannel;
    sync->m_options[2] = m_patchBayPort;
    sync->m_options[3] = m_patchBayRevert;
    // Emptied first, so the three names are valid empty strings when there is no services object
    // to ask.
    sync->m_midiInName[0] = sync->m_midiOutName[0] = sync->m_patchBayName[0] = 0;
    if (basics != nullptr) {
        basics->InGetPortName(m_inPort, sync->m_midiInName);
        basics->OutGetPortName(m_outPort, sync->m_midiOutName);
        basics->OutGetPortName(m_patchBayPort, sync->m_patchBayName);
    }
    sync->m_newInstance = -1;
}
