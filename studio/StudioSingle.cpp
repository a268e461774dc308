// The studio's operations for the single-instrument editor and the plug-ins: plug-in settings
// and ports, the driver list, sets and their selection, new sets, the plug-in window size and
// the instrument's help document.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "studio/AutoSense.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

using namespace studio;

namespace {

// Serves the editor and the plug-ins that work on one instrument at a time, either the first node
// of m_instruments or the one whose display name matches exactly. Each instrument node carries a
// chain of driver nodes. The operations read the instrument's INI file and write ports, set
// membership and sizes into those nodes or back into the INI. Two node fields tie the set
// operations together: m_componentMode tells whether m_choice is a set number or the position of a
// single driver. An open studio window is told of a set choice and takes over the automatic
// configuration.
constexpr int kTemplateHead = 140;

// The high byte comes first: the bytes 0x01 0x2C give 300.
int BigEndian16(const BYTE* at) { return at[0] << 8 | at[1]; }

// The studio's instrument of exactly that name; null for none.
VTDrvList* ExactInstrument(VTDrvList* instruments, const char* name)
{
    // A null name matches nothing, because SameExact refuses null, so callers may pass an unset
    // name. Where several nodes share a display name, the first in the list is returned.
    for (VTDrvList* node = instruments; node != nullptr; node = node->m_next)
        if (SameExact(node->m_displayName, name))
            return node;
    return nullptr;
}

}  // namespace

// ---- Plug-in settings and ports -----------------------------------------------------------------

void VTStudioDoc::AssignPluginSettings(const char* section, const char* moduleIni, int* set,
                                       char* inName, char* outName)
{
    if (m_services == nullptr || section == nullptr)
        return;
    char data[kPathLength];
    m_services->MainGetDataPath(data, sizeof data);
    const std::string file = std::string(data) + "/Plugins/Plugins.ini";
    const char* ini = file.c_str();
    // The default -1 stands apart from a saved set 0, so the code below can tell that no set was
    // saved and look for one in the module's INI.
    const int setting = IniInt(ini, "Set", -1, section);
    const int portIn = IniInt(ini, "PortIn", 0, section);
    const int portOut = IniInt(ini, "PortOut", 0, section);
    const int commCh = IniInt(ini, "CommCh", 0, section);
    const int midiCh = IniInt(ini, "MidiCh", 0, section);
    const CString portInName = IniText(ini, "PortInName", 255, section);
    const CString portOutName = IniText(ini, "PortOutName", 255, section);
    FlushProfile(ini);
    // Both name buffers must hold kPathLength bytes. They receive the names as saved, before it is
    // known whether such a port exists.
    if (inName != nullptr)
        CopyText(inName, kPathLength, portInName);
    if (outName != nullptr)
        CopyText(outName, kPathLength, portOutName);

    // A saved name wins; a saved name that no port has leaves the port unassigned rather than
    // reaching whichever device now has the saved number.
    auto choose = [&](bool in, const CString& name, int number) {
        const int count = in ? m_services->MidiInPortsCount() : m_services->MidiOutPortsCount();
        if (!name.IsEmpty()) {
            for (int port = 0; port < count; ++port) {
                char text[kPathLength] = {};
                if (in)
                    m_services->InGetPortName(port, text);
                else
                    m_services->OutGetPortName(port, text);
                if (SameName(text, name))
                    return port;
            }
            return ResolvePortName(in, name, section);
        }
        // Without a saved name the number counts only while such a port exists: with 4 ports, 3 is
        // kept, while 4 or -1 becomes 0.
        return number >= 0 && number < count ? number : 0;
    };
    const int in = choose(true, portInName, portIn);
    const int out = choose(false, portOutName, portOut);

    // Environments 5 and 7 find the instrument by the section name, so a section that matches no
    // loaded instrument ends the call with *set unchanged. Elsewhere the first instrument is used,
    // whatever the section.
    VTDrvList* instrument = VTBasics::Environment == 5 || VTBasics::Environment == 7
                                ? ExactInstrument(m_instruments, section)
                                : m_instruments;
    if (instrument == nullptr)
        return;
    Synth record{};
    record.m_channel = static_cast<BYTE>(commCh);
    // Held to 0 to 15 before the cast: a saved 16 becomes 15 and -1 becomes 0.
    record.m_auditionChannel = static_cast<BYTE>(std::clamp(midiCh, 0, 15));
    record.m_portIn = static_cast<BYTE>(in);
    record.m_portOut = static_cast<BYTE>(out);
    SetInstrInfo(instrument->m_displayName, -1, &record, 0);

    int chosen = setting < 0 ? 0 : setting;
    // With no set saved, a plug-in takes the first set named "plugin" in any case. With Group0=All
    // and Group1=Plugin the result is 1; if no name matches, set 0 stays.
    if (setting < 0 && InPluginHost() && moduleIni != nullptr) {
        const int groups = std::min(IniInt(moduleIni, "NumGroups"), IniLineCount(moduleIni));
        for (int n = 0; n < groups; ++n) {
            char key[24];
            std::snprintf(key, sizeof key, "Group%d", n);
            if (SameName(IniText(moduleIni, key), "plugin")) {
                chosen = n;
                break;
            }
        }
    }
    if (set != nullptr)
        *set = chosen;
    instrument->SetMaxSysExSpeed();
}

// Appends the data files of one instrument's drivers in chain order. The array gets the drivers'
// own pointers, not copies, so they are not the caller's to delete.
void VTStudioDoc::GetPluginDriverList(CPtrArray& array, const char* name)
{
    VTDrvList* instrument = m_instruments;
    // Environment 7 needs the name: a null, empty or unknown one adds nothing rather than falling
    // back on the first instrument.
    if (VTBasics::Environment == 7)
        instrument = name != nullptr && name[0] != 0 ? ExactInstrument(m_instruments, name)
                                                     : nullptr;
    if (instrument == nullptr)
        return;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        array.Add(driver->m_pDataFile);
}

// Sets the ports of the first instrument. A negative number leaves that direction as it is, so
// UpdatePluginPorts(2, -1) changes the IN port only.
void VTStudioDoc::UpdatePluginPorts(int in, int out)
{
    VTDrvList* instrument = m_instruments;
    if (instrument == nullptr)
        return;
    if (in >= 0)
        instrument->m_inPort = static_cast<BYTE>(in);
    if (out >= 0)
        instrument->m_outPort = static_cast<BYTE>(out);
    // The port is kept in three places, the instrument node, the driver node and the driver's
    // Synth, and this loop keeps them in step. A driver without a Synth still gets its own copy.
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        Synth* s = GetSynth(driver->m_pDataFile);
        if (in >= 0) {
            driver->m_inPort = static_cast<BYTE>(in);
            if (s != nullptr)
                s->m_portIn = static_cast<BYTE>(in);
        }
        if (out >= 0) {
            driver->m_outPort = static_cast<BYTE>(out);
            if (s != nullptr)
                s->m_portOut = static_cast<BYTE>(out);
        }
    }
}

// ---- Sets ---------------------------------------------------------------------------------------

int VTStudioDoc::PluginGetInstrPos(const char* name)
{
    // The name counts only in environment 7; elsewhere the first instrument answers for whatever
    // name is passed.
    VTDrvList* instrument = VTBasics::Environment == 7 && name != nullptr && name[0] != 0
                                ? ExactInstrument(m_instruments, name)
                                : m_instruments;
    if (instrument == nullptr)
        return -1;
    // In component mode m_choice is a driver's position, so it cannot be returned as a set. The
    // instrument is switched back to set 0 instead, which means that this query can change the
    // node.
    if (instrument->m_componentMode) {
        instrument->m_componentMode = 0;
        instrument->m_choice = 0;
        return 0;
    }
    return instrument->m_choice;
}

// Gives the set of the first instrument for program type 5, 0 for other types and -1 when no
// instrument is loaded. Through PluginGetInstrPos it can also end component mode.
int VTStudioDoc::GetZDSet()
{
    if (ProgramType() != 5)
        return 0;
    return PluginGetInstrPos(nullptr);
}

void VTStudioDoc::GetListOfSets(CStringArray& names)
{
    if (m_instruments != nullptr)
        GetSetNamesForInstrument(m_instruments->m_displayName, names);
}

// Returns NumGroups as the INI has it, while GetSetNamesForInstrument stops at the line count.
// Index the names by the size of their array, not by this number.
int VTStudioDoc::GetNumSetsForInstrument(const char* name)
{
    VTDrvList* instrument = getDrvList(name, -1);
    char ini[kPathLength];
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return 0;
    return IniInt(ini, "NumGroups");
}

// Appends without clearing the array. A set without a name still adds an entry, which keeps the
// n-th added name that of set n.
void VTStudioDoc::GetSetNamesForInstrument(const char* name, CStringArray& names)
{
    VTDrvList* instrument = getDrvList(name, -1);
    char ini[kPathLength];
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return;
    // The line count bounds the loop when NumGroups is far too large: NumGroups=1000000 in a file
    // of 200 lines ends after 200 names.
    const int count = std::min(IniInt(ini, "NumGroups"), IniLineCount(ini));
    for (int n = 0; n < count; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "Group%d", n);
        names.Add(IniText(ini, key));
    }
}

// Loads the membership only. m_choice and the instrument's own m_selected stay as they are, so the
// caller has to record the chosen set separately.
void VTStudioDoc::AssignGroupForInstrument(const char* name, int set)
{
    VTDrvList* instrument = getDrvList(name, -1);
    char ini[kPathLength];
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return;
    int position = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
         driver = driver->m_next, ++position) {
        // The key pairs the set with the driver's place in the chain: for set 2 the third driver
        // reads Group2.2, and a missing key means not a member. Reordering m_drivers would
        // therefore change what the sets contain.
        char key[32];
        std::snprintf(key, sizeof key, "Group%d.%d", set, position);
        const BYTE member = IniInt(ini, key) != 0 ? 1 : 0;
        driver->m_selected = 0;
        driver->m_setMember = member;
        driver->m_autoLoad = member;
    }
}

// Takes the given node, else the instrument of that name, else the first one. It records the
// choice in the node but does not read the drivers' membership, which AssignGroupForInstrument
// does.
void VTStudioDoc::ZDRemoteSelectSet(VTDrvList* node, int set, const char* name)
{
    if (m_instruments == nullptr)
        return;
    int position = 0;
    VTDrvList* instrument = node;
    if (node != nullptr) {
        for (VTDrvList* at = m_instruments; at != nullptr && at != node; at = at->m_next)
            ++position;
    } else {
        instrument = name != nullptr && name[0] != 0 ? ExactInstrument(m_instruments, name)
                                                     : m_instruments;
    }
    // In component mode m_choice is a driver's position, and a set number written over it would
    // point at another driver.
    if (instrument == nullptr || instrument->m_componentMode)
        return;
    instrument->m_choice = static_cast<BYTE>(set);
    instrument->m_selected = 1;
    if (TVTDrvLst* window = OpenWindow(); window != nullptr && window->GetStudioList() != nullptr)
        window->GetStudioList()->SelectGroup(position, set);
}

void VTStudioDoc::SelectZDSet(int driverId, int controlId, int set)
{
    if (ProgramType() != 5)
        return;
    m_rememberedDriverId = driverId;
    m_rememberedControlId = controlId;
    ZDRemoteSelectSet(nullptr, set, nullptr);
}

// Passes on the ids that SelectZDSet stored. An id of 0 counts as nothing remembered, so no
// message goes out while either is 0.
void VTStudioDoc::NotifyZDDrvIDCtlID(CWnd* window)
{
    if (window == nullptr || (!InPluginHost() && ProgramType() != 5) ||
        m_rememberedDriverId == 0 || m_rememberedControlId == 0)
        return;
    // The reply carries a window's address as a number; a reply of 0 ends the call without a
    // notice.
    auto* target = reinterpret_cast<CWnd*>(window->SendMessage(WM_VT_GETSETWINDOW));
    if (target != nullptr)
        target->SendMessage(WM_VT_NOTIFYIDS, static_cast<WPARAM>(m_rememberedDriverId),
                            static_cast<LPARAM>(m_rememberedControlId));
}

// Differs from the next overload in the order of its arguments and in refusing a null window even
// when force is set.
CWnd* VTStudioDoc::ZDCreateNewSet(CWnd* window, int force, const char* name)
{
    if (window == nullptr)
        return nullptr;
    return ZDCreateNewSet(force, window, name);
}

CWnd* VTStudioDoc::ZDCreateNewSet(int force, CWnd* window, const char* name)
{
    VTDrvList* instrument = name != nullptr && name[0] != 0
                                ? ExactInstrument(m_instruments, name)
                                : m_instruments;
    if (instrument == nullptr)
        return nullptr;
    instrument->m_selected = 1;
    // A reply of 0 means that the present set may be closed. With force the question is skipped;
    // without force a null window counts as a refusal.
    const bool mayReplace =
        force || (window != nullptr && window->SendMessage(WM_VT_SETMAYCLOSE, kVTSetForAnother) == 0);
    if (!mayReplace)
        return nullptr;
    // The editors are told to close only once the replacement is agreed, and before the new data
    // file is added, so a refusal leaves them open.
    if (window != nullptr)
        window->SendMessage(WM_VT_SETCLOSEEDITORS);
    return DrvAddNewDataFile(0, window, instrument);
}

// ---- Plug-in window size ------------------------------------------------------------------------

int VTStudioDoc::GetInstrumentWidthHeight(const char* name, int* width, int* height)
{
    // These sizes stand in when there is no main window to measure.
    int clientWidth = 1024;
    int clientHeight = 900;
    if (CWnd* main = AfxGetMainWnd()) {
        RECT client{};
        main->GetClientRect(&client);
        clientWidth = client.right - client.left;
        clientHeight = client.bottom - client.top;
    }
    char ini[kPathLength] = {};
    // An instrument that is not loaded can still have a module file, so its name with ".ini" is
    // tried below. That guess has to exist on disk before it is read.
    VTDrvList* instrument = ExactInstrument(m_instruments, name);
    bool known = false;
    if (instrument != nullptr)
        known = InstrumentFile(instrument->m_iniFile, ini);
    else if (name != nullptr)
        InstrumentFile((std::string(name) + ".ini").c_str(), ini);
    int w = 0;
    int h = 0;
    if (ini[0] != 0 && (known || FileExists(ini))) {
        w = IniInt(ini, "PluginWidth", 500);
        h = IniInt(ini, "PluginHeight", 300);
        const int widest = InPluginHost() ? GetSystemMetrics(1) : clientWidth;
        const int highest = InPluginHost() ? GetSystemMetrics(0) : clientHeight;
        w = std::min(w, widest);
        h = std::min(h, highest);
    }
    // When the instrument is not loaded and no usable size was read, the caller gets the client
    // area and a result of 0. A PluginWidth of 0 leads here too.
    if (instrument == nullptr && (w < 1 || h < 1)) {
        *width = clientWidth;
        *height = clientHeight;
        return 0;
    }
    *width = w;
    *height = h;
    return 1;
}

int VTStudioDoc::GetInstrumentCustomLayout(const char* name)
{
    VTDrvList* instrument = ExactInstrument(m_instruments, name);
    char ini[kPathLength];
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return 0;
    return IniInt(ini, "CustomLayout");
}

// Measures the templates of the loaded instruments and stores the results in their INI files,
// where GetInstrumentWidthHeight later reads PluginWidth and PluginHeight.
void VTStudioDoc::OnPluginWidthHeight()
{
    if (m_instruments == nullptr) {
        StudioBox("No instruments loaded to determine width, height, and VST Max");
        return;
    }
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        char ini[kPathLength];
        if (instrument->m_drivers == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
            continue;
        const bool custom = IniInt(ini, "CustomLayout") != 0;
        // The margin is added to the template's width: 600 asks for 804 in the standard layout. A
        // custom layout's figure serves only the test for 0 below and is not written.
        const int margin = custom ? 24 : 204;
        int width = 0;
        int height = 0;
        int parameters = 0;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            const Synth* s = GetSynth(driver->m_pDataFile);
            char defn[80];
            // The template name comes from data, so StaysBelow has to pass before a path is built
            // from it. Bank formats and drivers without a Synth or a template name are not
            // measured.
            if (s == nullptr || IsBankFormat(s) || GetDefn(s, defn, sizeof defn)[0] == 0 ||
                !StaysBelow(defn))
                continue;
            const std::string path = std::string(VTBasics::InstrumentPath) + "/" + defn;
            HANDLE file = nullptr;
            if (DiskOpenRead(path.c_str(), &file) != kDiskOk)
                continue;
            // kTemplateHead has to stay above 133, the offset of the last byte used below.
            BYTE head[kTemplateHead] = {};
            const bool read = ReadTest(file, head, sizeof head) == 0;
            // Closed before the result is looked at, so a failed read leaves no handle open.
            DiskClose(file);
            if (!read)
                continue;
            const int templateWidth = BigEndian16(head + 16);
            const int templateHeight = BigEndian16(head + 18);
            width = std::max(width, templateWidth + margin);
            if (templateHeight > height + 16)
                height = templateHeight + 16;
            // The width is the largest found, but the parameters add up over the templates: 40 and
            // 60 give 100.
            parameters += BigEndian16(head + 132);
            char model[sizeof s->m_model + 1];
            CopyText(model, s->m_model);
            char line[256];
            std::snprintf(line, sizeof line, "%s %s: Width=%d Height=%d\n",
                          instrument->m_displayName, model, templateWidth, templateHeight);
            HsDebugTrace(line);
        }
        // No template could be measured, so the INI keeps the values it has.
        if (width == 0 || height == 0)
            continue;
        char value[16];
        // Modules with m_ferruleModule set and custom layouts keep the size already in their INI;
        // VstMax is still updated for them.
        if (!instrument->m_ferruleModule && !custom) {
            std::snprintf(value, sizeof value, "%d", width);
            InstrumentIniWrite(kInstrumentSection, "PluginWidth", value, ini);
            std::snprintf(value, sizeof value, "%d", height);
            InstrumentIniWrite(kInstrumentSection, "PluginHeight", value, ini);
        }
        if (parameters != 0) {
            // VstMaxCustom can raise the sum but not lower it: a sum of 100 becomes 128 with
            // VstMaxCustom=128 and stays 100 with 64.
            std::snprintf(value, sizeof value, "%d",
                          std::max(parameters, IniInt(ini, "VstMaxCustom")));
            InstrumentIniWrite(kInstrumentSection, "VstMax", value, ini);
        }
        FlushProfile(ini);
    }
}

// ---- Help document and pictures -----------------------------------------------------------------

int VTStudioDoc::FastTips(const char* name)
{
    VTDrvList* instrument = ExactInstrument(m_instruments, name);
    if (instrument == nullptr)
        return 0;
    NewFastTips(instrument, instrument->m_drivers);
    return 1;
}

// The folder comes from the driver node, where m_setOrFolder is a path; in an instrument node the
// same field holds the caption of the chosen set or component.
int VTStudioDoc::NewFastTips(VTDrvList* instrument, VTDrvList* driver)
{
    if (instrument == nullptr || driver == nullptr || m_services == nullptr)
        return 0;
    // The order decides which document opens: those with the instrument's name precede the general
    // ones, and the html folder comes last. Patterns with a single %s leave the second argument
    // unused, which snprintf permits.
    static const char* const kDocuments[] = {
        "%s/FastTips %s.rtf", "%s/FastTips %s.pdf",  "%s/FastTips %s.html",
        "%s/FastTips.rtf",    "%s/FastTips.pdf",     "%s/FastTips.html",
        "%s/html/FastTips %s.html", "%s/html/FastTips.html",
    };
    for (const char* pattern : kDocuments) {
        char path[2 * kPathLength];
        std::snprintf(path, sizeof path, pattern, driver->m_setOrFolder,
                      instrument->m_displayName);
        // A document that no application opens is reported as not shown.
        if (FileExists(path))
            return m_services->OpenFileExt(path) != 0 ? 1 : 0;
    }
    return 0;
}

// Both buffers must hold kPathLength bytes. They are emptied first, so an early return still
// leaves valid texts, and an empty picture means that none is named.
void VTStudioDoc::GetPathAndFilenameForDriver(VTDrvList* instrument, char* folder, char* picture)
{
    folder[0] = picture[0] = 0;
    char ini[kPathLength];
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return;
    CopyText(picture, kPathLength, IniText(ini, "Bitmap"));
    // A Dir that is empty, absolute or has a ".." level is not joined, and the folder then stays
    // empty.
    const CString dir = IniText(ini, "Dir");
    if (StaysBelow(dir))
        std::snprintf(folder, kPathLength, "%s/%s", VTBasics::InstrumentPath,
                      static_cast<const char*>(dir));
}

// *out tells whether a picture was found: it stays null if not, while the result is 1 either way
// once out is given. The new object is not kept here, so the caller has to delete it.
int VTStudioDoc::InstrumentBitmap(int id, const char* name, KLFileBitmap** out)
{
    if (out == nullptr)
        return 1;
    *out = nullptr;
    // The name is tried first; the id serves when the name is null or finds nothing.
    VTDrvList* instrument = name != nullptr ? getDrvList(name, -1) : nullptr;
    if (instrument == nullptr)
        instrument = GetInstrumentDrvList(GetDriverWithID(id));
    if (instrument == nullptr)
        return 1;
    char folder[kPathLength];
    char picture[kPathLength];
    GetPathAndFilenameForDriver(instrument, folder, picture);
    char path[2 * kPathLength];
    // Two texts of at most 255 characters, the slash and the terminator need 512 bytes, just the
    // size of path.
    std::snprintf(path, sizeof path, "%s/%s", folder, picture);
    if (picture[0] != 0 && FileExists(path)) {
        *out = new KLFileBitmap(path);
        return 1;
    }
    if (m_services != nullptr) {
        m_services->MonitorMsg("Failed to find the following instrument bitmap file");
        m_services->MonitorMsg(path);
    }
    return 1;
}

// Tries the large pictures, then falls back on InstrumentBitmap. It needs a name: a null or
// unknown one gives 0, and the id is not tried in its place.
int VTStudioDoc::InstrumentBitmapForCollection(int id, const char* name, KLFileBitmap** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    VTDrvList* instrument = name != nullptr ? getDrvList(name, -1) : nullptr;
    if (instrument == nullptr)
        return 0;
    char folder[kPathLength];
    char picture[kPathLength];
    GetPathAndFilenameForDriver(instrument, folder, picture);
    const size_t length = std::strlen(picture);
    if (length > 4) {
        // The large picture: the "Bitmap" name with "_ipad.jpg" (else "_ipad.png") for its
        // extension.
        for (const char* ending : {"_ipad.jpg", "_ipad.png"}) {
            char path[2 * kPathLength + 16];
            // The last four characters are dropped as the extension: "piano.jpg" has 9, so 5 are
            // kept and "piano_ipad.jpg" is tried first.
            std::snprintf(path, sizeof path, "%s/%.*s%s", folder, static_cast<int>(length - 4), picture, ending);
            if (FileExists(path)) {
                *out = new KLFileBitmap(path);
                return 1;
            }
        }
    }
    return InstrumentBitmap(id, name, out);
}

// An open studio window does all the work. Otherwise the first instrument is configured here, and
// the setup is saved even when no instrument is loaded.
int VTStudioDoc::doOnAutoConfigInstrument(bool flag)
{
    if (TVTDrvLst* window = OpenWindow())
        return window->doOnAutoConfigInstrument(flag);
    int result = 0;
    if (m_instruments != nullptr)
        result = AutoConfigInstrument(m_instruments, nullptr, m_services, flag, 0);
    DrvSaveSetup(0);
    return result;
}
