// Adding instruments from their module INI files, making driver nodes from driver files, the
// patch names of a driver, removing, emptying and sorting the studio, and the start-up check.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "hostshim/App.h"
#include "studio/AutoSense.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

using namespace studio;

namespace {

// The plug-in kinds registered with host programs, in the order of MainPluginRegister's index.
constexpr int kPluginKinds[6] = {2, 4, 1, 16, 32, 64};

// Where the start-up message sends people whose modules are missing.
constexpr const char* kSupportForum = "https://forum.tonevault.example.org";

// A versioned module name (model, " .v", a digit, ...) names the plain model INI.
std::string PlainModuleName(const char* iniName)
{
    // "Bass .v2.ini" becomes "Bass.ini": the mark is found at 4, the character at 7 is a digit,
    // and the first 4 characters get the plain extension. A mark without a digit behind it does
    // not end the search, which goes on one character later. A null name gives an empty string.
    std::string name = iniName != nullptr ? iniName : "";
    for (size_t at = name.find(" .v"); at != std::string::npos; at = name.find(" .v", at + 1))
        if (at + 3 < name.size() && std::isdigit(static_cast<unsigned char>(name[at + 3])))
            return name.substr(0, at) + ".ini";
    return name;
}

// Tries 0, 1, 2 and so on against the whole list, so a gap left by a removed instrument is used
// again: with 0, 1 and 3 taken under this name the result is 2. Instruments of other names do not
// count.
int SmallestFreeInstance(VTDrvList* instruments, const char* name)
{
    for (int instance = 0;; ++instance) {
        bool used = false;
        for (VTDrvList* node = instruments; node != nullptr && !used; node = node->m_next)
            used = SameName(node->m_displayName, name) && node->m_instance == instance;
        if (!used)
            return instance;
    }
}

}  // namespace

// ---- Adding -------------------------------------------------------------------------------------

VTDrvList* VTStudioDoc::AddDrivers(const char* iniName, void* queue)
{
    const std::string name = PlainModuleName(iniName);
    // Inside a plug-in host the first node already ends the call unless the environment is 7, so
    // such a host holds one instrument. In environment 7 just a second load of the same INI is
    // refused. The refusal is silent.
    if (InPluginHost()) {
        for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
            if (VTBasics::Environment != 7 || SameExact(node->m_iniFile, name.c_str()))
                return nullptr;
    }

    char ini[kPathLength];
    if (!InstrumentFile(name.c_str(), ini) || !FileExists(ini)) {
        if (m_services != nullptr) {
            m_services->MonitorMsg("Module load operation cancelled - file does not exist");
            m_services->MonitorMsg(ini[0] != 0 ? ini : name.c_str());
        }
        return nullptr;
    }

    // The module folder and every driver file name come from the module: they must stay in
    // the instrument folder.
    const CString dir = IniText(ini, "Dir");
    char moduleFolder[kPathLength];
    const bool folderOk = StaysBelow(dir) && JoinPath(moduleFolder, VTBasics::InstrumentPath, dir);
    int count = IniInt(ini, "NumDrivers");
    // Each driver needs a line of its own in the module INI.
    const int lines = IniLineCount(ini);
    // Bounds the loop below by the size of the file: a NumDrivers of 500 in an INI of 40 lines
    // gives at most 40 passes.
    if (count > lines)
        count = lines;
    // A folder that was refused and a count of zero or less end with the same message. Nothing has
    // been allocated yet, so there is nothing to release.
    if (count <= 0 || !folderOk) {
        char text[512];
        std::snprintf(text, sizeof text, "Error!\nThere are no drivers in the file\n%s\nto load!",
                      name.c_str());
        StudioBox(text);
        return nullptr;
    }

    // Until AppendInstrument the new node belongs to this method alone, so a failure on the way
    // has to delete it here.
    auto* instrument = new VTDrvList;
    instrument->SetIniFile(m_services, name.c_str());
    CopyText(instrument->m_setOrFolder, IniText(ini, "Group0"));
    CopyText(instrument->m_bitmapOrFile, IniText(ini, "Bitmap"));
    instrument->m_icon = static_cast<BYTE>(IniInt(ini, "InstrumentIcon"));
    CopyText(instrument->m_displayName, IniText(ini, "Name", 63));
    CopyText(instrument->m_auCode, IniText(ini, "AUCode", 6));
    instrument->m_ferruleModule = IniInt(ini, "Ferrule") != 0 ? 1 : 0;
    // The display name must be set before this, because the free instance is looked for among
    // instruments of the same name.
    if (ProgramType() == 0 || ProgramType() == 4)
        instrument->m_instance =
            static_cast<BYTE>(SmallestFreeInstance(m_instruments, instrument->m_displayName));
    // Sent rather than posted: the main window has dealt with the message before the first driver
    // is read.
    if (ProgramType() == 5 && instrument->m_ferruleModule && AfxGetMainWnd() != nullptr)
        AfxGetMainWnd()->SendMessage(WM_VT_OUTSIDETEMPLATES, 1, 0);

    // Paired with ClearPointer, which is called both after the loop and on the failure path inside
    // it.
    IOSetPointer();
    // The slot the next driver goes into: first the instrument's own m_drivers, then m_next of the
    // driver before. The chain keeps the order of the INI and can be deleted from the instrument
    // at any point of the loop.
    VTDrvList** link = &instrument->m_drivers;
    for (int n = 0; n < count; ++n) {
        // The keys carry the driver's number, counted from 0. The third driver is described by
        // ID2, Group0.2, Pch2 and V40_2.
        char key[32];
        std::snprintf(key, sizeof key, "ID%d", n);
        const CString file = IniText(ini, key);
        std::snprintf(key, sizeof key, "Group0.%d", n);
        const int inSet = IniInt(ini, key) != 0 ? 1 : 0;
        std::snprintf(key, sizeof key, "Pch%d", n);
        const int patch = IniInt(ini, key);
        std::snprintf(key, sizeof key, "V40_%d", n);
        const int v40 = IniInt(ini, key);

        VTDrvList* driver = nullptr;
        // The name must be a plain file name. One with a separator or a colon is not tried at all
        // and takes the same way out as a file that failed to load.
        if (StaysBelow(file) && std::strpbrk(file, "/\\:") == nullptr)
            driver = DrvLoadDriver(file, moduleFolder, inSet, inSet, 0);
        if (driver == nullptr) {
            MessageBox(nullptr, "Failed to load Driver\nPath and Filename follow", kTitle, MB_OK);
            MessageBox(nullptr, moduleFolder, kTitle, MB_OK);
            MessageBox(nullptr, file, kTitle, MB_OK);
            // One driver that fails gives up the whole instrument. The drivers linked so far go
            // with it; the instrument is not in the studio yet, so no list needs changing.
            DeleteInstrument(instrument);
            ClearPointer();
            return nullptr;
        }
        driver->SetIniFile(m_services, name.c_str());
        driver->m_instance = instrument->m_instance;
        // With 0 the driver keeps the lowest patch, which DrvLoadDriver gave it.
        if (patch != 0)
            driver->m_deviceId = static_cast<short>(patch);
        GetPchInfo(ini, driver);
        // Not null: DrvLoadDriver turns down a file without a format header.
        Synth* s = GetSynth(driver->m_pDataFile);
        // The value is kept both in the node and in the format header; 0 leaves both as they were
        // loaded.
        if (v40 != 0) {
            driver->m_v40Value = static_cast<short>(v40);
            s->m_driverIndex = static_cast<WORD>(v40);
        }
        s->m_setup293 = instrument->m_icon;
        if (m_services != nullptr) {
            char data[kPathLength];
            char folder[sizeof s->m_folder + 1];
            m_services->MainGetDataPath(data, sizeof data);
            CopyText(folder, s->m_folder);
            m_services->CreateDirectoryTree(data, folder);
        }
        // The first driver's channels stand for the instrument as a whole.
        if (n == 0) {
            instrument->m_sysexChannel = driver->m_sysexChannel;
            instrument->m_midiChannel = driver->m_midiChannel;
        }
        *link = driver;
        link = &driver->m_next;
    }
    ClearPointer();

    // While m_installing is set the window's list is left alone; the instrument still joins the
    // studio below.
    if (TVTDrvLst* window = OpenWindow(); window != nullptr && !m_installing &&
                                          window->GetStudioList() != nullptr)
        window->GetStudioList()->AddString(instrument);
    // At least one driver exists here, since the count was above zero and a failed load has
    // already returned.
    instrument->m_sysexChannel = instrument->m_drivers->m_sysexChannel;
    AppendInstrument(instrument);

    // Automatic configuration needs the open window, the user services' consent and no stop
    // request, and is not done for program type 5. Where it is not done, the SysEx speed is set
    // directly, except in a plug-in host.
    if (TVTDrvLst* window = OpenWindow(); window != nullptr && m_services != nullptr &&
                                          m_services->MainAutoConfigInstruments(-1) != 0 &&
                                          m_stopAutoConfigure == 0 && ProgramType() != 5)
        AutoConfigInstrument(instrument, window, m_services, true, 0);
    else if (!InPluginHost())
        instrument->SetMaxSysExSpeed();

    if (ProgramType() == 4 && OpenWindow() != nullptr && !InPluginHost() &&
        m_services != nullptr) {
        CString text;
        // One text and one counter go through all the registrations of this instrument; they are
        // not started again for each kind.
        int counter = 0;
        for (int n = 0; n < 6; ++n)
            if (m_services->MainPluginRegister(n, -1) != 0)
                OpenWindow()->RegisterPluginInstrument(kPluginKinds[n], instrument, text, counter,
                                                       queue);
    }
    return instrument;
}

// Reads the driver file into a new data file, brings its channel and patch into the format's
// limits and wraps it in a node. The caller owns the node and links it. On failure the user has
// seen a message, everything allocated here is released and the result is null.
VTDrvList* VTStudioDoc::DrvLoadDriver(const char* file, const char* folder, int inSet,
                                      int active, int addToList)
{
    DataFile* data = AllocDataFile();
    if (data == nullptr) {
        StudioBox("Internal Error. TVTDrvList::DrvLoadDriver - failed to allocate DataFile");
        return nullptr;
    }
    char name[kPathLength];
    char directory[kPathLength];
    CopyText(name, file);
    CopyText(directory, folder);
    // A driver file without a format header cannot serve as a template.
    if (m_services == nullptr ||
        !m_services->DiskRead(0, name, directory, const_cast<char*>(""), data, 0) ||
        GetSynth(data) == nullptr) {
        StudioBox("Internal Error. TVTDrvList::DrvLoadDriver DiskRead failed to load driver");
        FreeDataFile(data);
        return nullptr;
    }

    Synth* s = GetSynth(data);
    s->m_channel = DefaultSysExChannel(s);
    s->m_auditionChannel = DefaultMidiChannel(s);
    // The bytes are compared as signed, so a channel of 0xFF counts as -1 and lies below a lower
    // limit of 0. A channel outside the limits on either side goes to the lower one: with 0 to 15,
    // both 0xFF and 20 become 0.
    const auto channel = static_cast<signed char>(s->m_channel);
    if (channel < static_cast<signed char>(s->m_setup190) ||
        channel > static_cast<signed char>(s->m_setup191))
        s->m_channel = s->m_setup190;
    // Unlike the channel, the patch moves to the nearer end: with limits 16 and 31, a 5 becomes 16
    // and a 40 becomes 31.
    const int lowest = LowestPatch(s);
    const int highest = HighestPatch(s);
    if (SynthPatch(s) < lowest)
        SetSynthPatch(s, lowest);
    else if (SynthPatch(s) > highest)
        SetSynthPatch(s, highest);

    auto* driver = new VTDrvList;
    driver->m_pDataFile = data;
    CopyText(driver->m_setOrFolder, folder);
    CopyText(driver->m_bitmapOrFile, file);
    driver->m_sysexChannel = s->m_channel;
    driver->m_midiChannel = s->m_auditionChannel;
    driver->m_deviceId = static_cast<short>(lowest);
    driver->m_setMember = static_cast<BYTE>(inSet);
    driver->m_autoLoad = static_cast<BYTE>(active);

    TVTDrvLst* window = OpenWindow();
    if (addToList && window != nullptr && window->GetStudioList() != nullptr) {
        if (window->GetStudioList()->AddString(driver) == -1) {
            StudioBox("Internal Error. TVTDrvList::DrvLoadDriver - Listbox failed to add string");
            FreeDataFile(driver->m_pDataFile);
            delete driver;
            return nullptr;
        }
        window->ListBoxSelChange();
    }
    return driver;
}

void VTStudioDoc::GetPchInfo(const char* iniPath, VTDrvList* driver)
{
    // The names stay untouched for a driver without data or a format that has no device ID.
    const Synth* s = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
    if (s == nullptr || s->m_hasDeviceId == 0)
        return;
    const int lowest = LowestPatch(s);
    const int highest = HighestPatch(s);
    // The vector is indexed by the ID itself, so it reaches up to the highest and the entries
    // below the lowest stay empty. With 16 to 31 it has 32 entries, of which 0 to 15 are blank. An
    // ID without a name in the INI shows its number as text.
    driver->m_deviceIdNames.assign(static_cast<size_t>(highest) + 1, CString());
    char section[32];
    std::snprintf(section, sizeof section, "Patchize %d", s->m_instrumentId);
    for (int n = lowest; n <= highest; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", n);
        const CString name = IniText(iniPath, key, 255, section);
        driver->m_deviceIdNames[static_cast<size_t>(n)] = name.IsEmpty() ? CString(key) : name;
    }
}

// ---- Removing -----------------------------------------------------------------------------------

void VTStudioDoc::DeleteDrivers(VTDrvList* instrument)
{
    VTDrvList* driver = instrument->m_drivers;
    // The chain is cut off first, so the instrument does not point at drivers that are being
    // deleted.
    instrument->m_drivers = nullptr;
    while (driver != nullptr) {
        VTDrvList* next = driver->m_next;
        // With m_keepDataFiles set the nodes go but their data files live on, for whoever else
        // holds them.
        if (!m_keepDataFiles)
            FreeDataFile(driver->m_pDataFile);
        driver->m_pDataFile = nullptr;
        delete driver;
        driver = next;
    }
}

void VTStudioDoc::DeleteInstrument(VTDrvList* instrument)
{
    // Does not unlink: a node that is in m_instruments must be taken out by the caller first, as
    // RemoveInstrumentUsingFilename does.
    if (instrument == nullptr)
        return;
    DeleteDrivers(instrument);
    delete instrument;
}

void VTStudioDoc::DeleteAllDrivers(int)
{
    // The head is cleared before the first delete, so the studio is already empty to anything that
    // looks at it meanwhile.
    VTDrvList* node = m_instruments;
    m_instruments = nullptr;
    while (node != nullptr) {
        VTDrvList* next = node->m_next;
        DeleteInstrument(node);
        node = next;
    }
}

void VTStudioDoc::DrvClearAll(int unregister)
{
    // Unregistering reads the nodes and therefore comes before they are deleted.
    if (unregister && OpenWindow() != nullptr)
        for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
            OpenWindow()->AutoUnregister(node, nullptr);
    DeleteAllDrivers(0);
    TVTDrvLst* window = OpenWindow();
    if (unregister && window != nullptr && AfxGetMainWnd() != nullptr)
        AfxGetMainWnd()->SendMessage(WM_VT_STUDIOCLEARED);
    if (window != nullptr && window->GetStudioList() != nullptr) {
        VTStudioList* list = window->GetStudioList();
        list->ResetContent();
        // The same form as a list's own notification: control number in the low word, selection
        // change in the high word, the list's handle as the last parameter.
        window->SendMessage(WM_COMMAND,
                            TVTDrvLst::kListControl | TVTDrvLst::kListSelChange << 16,
                            reinterpret_cast<LPARAM>(list->m_hWnd));
        window->ListBoxSelChange();
    }
}

int VTStudioDoc::RemoveInstrumentUsingFilename(const char* name)
{
    // The name comes without its extension. Working on the link rather than the node lets the
    // first instrument be taken out like any other. Just the first match is removed; 1 tells that
    // there was one.
    const std::string file = std::string(name != nullptr ? name : "") + ".ini";
    for (VTDrvList** link = &m_instruments; *link != nullptr; link = &(*link)->m_next) {
        VTDrvList* node = *link;
        if (SameName(node->m_iniFile, file.c_str())) {
            *link = node->m_next;
            DeleteInstrument(node);
            return 1;
        }
    }
    return 0;
}

void VTStudioDoc::Sort()
{
    // The nodes are ordered in a vector by exchanging pairs and then linked anew; the nodes
    // themselves do not move in memory. The comparison is by byte, so "Zeta" comes before "alpha".
    std::vector<VTDrvList*> nodes;
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        nodes.push_back(node);
    for (size_t p = 0; p + 1 < nodes.size(); ++p)
        for (size_t q = p + 1; q < nodes.size(); ++q)
            if (std::strcmp(nodes[q]->m_displayName, nodes[p]->m_displayName) < 0)
                std::swap(nodes[p], nodes[q]);
    m_instruments = nullptr;
    // The closing null after the loop matters: the node that is now last may still point at one
    // that has moved ahead of it, which would make the chain a ring. With no nodes it just empties
    // the head.
    VTDrvList** link = &m_instruments;
    for (VTDrvList* node : nodes) {
        *link = node;
        link = &node->m_next;
    }
    *link = nullptr;
}

// ---- Whole studio -------------------------------------------------------------------------------

void VTStudioDoc::BuildList(VTBasics*, CStringArray& names, const char* pattern)
{
    WIN32_FIND_DATA entry{};
    // No match is reported here as a null handle, and the names are left as they were. Otherwise
    // file names without their folder are added behind what the array already holds.
    HANDLE find = FindFirstFile(pattern, &entry);
    if (find == nullptr)
        return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.Add(entry.cFileName);
    } while (FindNextFile(find, &entry));
    FindClose(find);
}

int VTStudioDoc::NumInstalledInstruments()
{
    CStringArray names;
    BuildList(m_services, names, (std::string(VTBasics::InstrumentPath) + "/*.ini").c_str());
    return names.GetSize();
}

void VTStudioDoc::LoadStudio()
{
    // The old studio goes first, as AddDrivers appends. A module that fails to load is passed over
    // and the others still load.
    DeleteAllDrivers(0);
    CStringArray names;
    BuildList(m_services, names, (std::string(VTBasics::InstrumentPath) + "/*.ini").c_str());
    for (int i = 0; i < names.GetSize(); ++i)
        AddDrivers(names[static_cast<size_t>(i)], nullptr);
}

int VTStudioDoc::InstallInstruments()
{
    // Sent before the modules are counted, so whatever the main window does in answer is finished
    // by then.
    if (AfxGetMainWnd() != nullptr)
        AfxGetMainWnd()->SendMessage(WM_VT_STUDIOCHECK);
    if (NumInstalledInstruments() != 0)
        return 0;
    if (ProgramType() == 5) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "The program is unable to find the required instrument module resources "
                      "at\n\n \t%s\n\n \tPlease reinstall the software.\n\nIf the modules are "
                      "still missing afterwards, please describe the problem, with this "
                      "message, on the instrument editors' support forum at %s.",
                      VTBasics::InstrumentPath, kSupportForum);
        MessageBox(nullptr, text, "Error finding Instrument Module", MB_OK);
        return 0;
    }
    if (TVTDrvLst* window = OpenWindow()) {
        m_installing = 1;
        window->SendMessage(WM_COMMAND, TVTDrvLst::kInstallCommand, 0);
        m_installing = 1;
    }
    char* folder = nullptr;
    char* file = nullptr;
    if (m_services != nullptr) {
        m_services->MainGetSetupInfo(&folder, &file, nullptr);
        const std::string setup = std::string(folder) + "/" + file;
        // The setup is written just when there is none, so an existing one is not overwritten at
        // start-up.
        if (!FileExists(setup.c_str()))
            DrvSaveSetup(0);
    }
    // Posted, so the window takes it up after this call has returned.
    if (TVTDrvLst* window = OpenWindow())
        window->PostMessage(TVTDrvLst::kAfterStartupCheck);
    return 1;
}
