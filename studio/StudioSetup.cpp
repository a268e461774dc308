// Saving and loading the studio file, and the text summary written beside it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Wnd.h"
#include "studio/StudioFile.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

using namespace studio;

namespace {

// Saving encodes the instrument list into one block of bytes, writes it and then writes a readable
// summary from the same nodes. Loading reads and decodes the whole file first, rebuilds
// instruments and drivers in record order, drops instruments left without drivers, and finally
// restores port names and resolves them to numbers. Both start from the default place in the
// settings and may let the user choose another. Port names must be in place before
// UpdatePortReferences runs.
constexpr const char* kDefaultFile = "VT12.KL9";
constexpr const char* kFilter = "Studio (*.KL9)|*.KL9|All Files (*.*)|*.*|";
// Larger than any studio the 16-bit record count allows.
constexpr long kLargestFile = 64L << 20;

// The settings block's studio folder and name become the data folder and "VT12.KL9"; copies of
// both go to folder and name (256 bytes each).
void DefaultPlace(VTBasics* services, char* folder, char* name)
{
    // These pointers lead into the settings themselves, so the two writes below change the
    // settings as well as the caller's copies. services must not be null; both callers check it
    // first.
    char* setupFolder = nullptr;
    char* setupFile = nullptr;
    services->MainGetSetupInfo(&setupFolder, &setupFile, nullptr);
    services->MainGetDataPath(setupFolder, kPathLength);
    CopyText(setupFile, kPathLength, kDefaultFile);
    CopyText(folder, kPathLength, setupFolder);
    CopyText(name, kPathLength, setupFile);
}

// The dialog's choice split into folder and a cleaned name; false when cancelled.
bool AskPlace(char* folder, char* name, const char* title, int mode)
{
    char pattern[64];
    char extension[8];
    char caption[64];
    CopyText(pattern, kFilter);
    CopyText(extension, "KL9");
    CopyText(caption, title);
    if (!SelectFile(AfxGetMainWnd(), folder, name, pattern, caption, extension, mode, 0, 0, 0))
        return false;
    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    GenSplitFileName(path, folder, name);
    // Only the name is cleaned, and only after the split, so the separators in the folder are left
    // alone.
    RemoveInvalidFilenameChars(name);
    return true;
}

// The result may point into the CString, so it is valid only while that string lives unchanged.
const char* OrUnassigned(const CString& name)
{
    return name.IsEmpty() ? "unassigned" : static_cast<const char*>(name);
}

}  // namespace

// ---- Saving -------------------------------------------------------------------------------------

int VTStudioDoc::DrvSaveSetup(int mode)
{
    // There is no saving inside a plug-in host or for program type 5; both return 0, as a failed
    // write does.
    if (m_services == nullptr || InPluginHost() || ProgramType() == 5)
        return 0;
    char folder[kPathLength];
    char name[kPathLength];
    DefaultPlace(m_services, folder, name);
    // Mode 0 saves to the default place, mode 2 does so after MainVerify, and any other mode asks
    // the user.
    if (mode == 2) {
        m_services->MainVerify(0);
    } else if (mode != 0) {
        if (AfxGetMainWnd() == nullptr || !AskPlace(folder, name, "Save Studio As...", 4))
            return 0;
    }

    // Without a data folder the name would land in the root folder.
    if (folder[0] == 0)
        return 0;
    // Two texts of up to 255 characters, the slash and the final zero come to 512 bytes, exactly
    // this size.
    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    HANDLE file = nullptr;
    int code = DiskOpenWrite(path, &file, 0);
    if (code == kDiskOk) {
        IOSetPointer();
        const std::vector<BYTE> bytes = studiofile::EncodeStudio(m_instruments);
        if (WriteTest(file, bytes.data(), static_cast<DWORD>(bytes.size())) != 0)
            code = kDiskWriteError;
        ClearPointer();
        // The title is refreshed only after a complete write.
        if (code == kDiskOk && OpenWindow() != nullptr)
            OpenWindow()->DrvSetTitle();
    }
    // The close runs after a failed open or write too and receives the code. The summary comes
    // from the nodes in memory, so it does not depend on the studio file, and its own outcome does
    // not affect the result.
    DiskAccessClose(file, code, nullptr, name);
    SaveAsTextFile(folder, name);
    return code == kDiskOk ? 1 : 0;
}

void VTStudioDoc::SaveAsTextFile(const char* folder, const char* name)
{
    if (ProgramType() == 5)
        return;
    char path[2 * kPathLength + 8];
    std::snprintf(path, sizeof path, "%s/%s.txt", folder, name);
    Win2PosixPath(path, false);

    std::string text;
    char line[512];
    // The patch-bay setting is read once, so all instruments in a summary are treated alike.
    const bool patchBay = m_services != nullptr && m_services->PatchBayMode(-1) != 0;
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        // The first driver's Synth speaks for the whole instrument. An instrument without one is
        // left out of the summary.
        const Synth* s = instrument->m_drivers != nullptr
                             ? GetSynth(instrument->m_drivers->m_pDataFile)
                             : nullptr;
        if (s == nullptr)
            continue;
        text += instrument->m_displayName;
        text += "\n";
        std::snprintf(line, sizeof line, "\tMIDI IN Port: %s\n\tMIDI OUT Port: %s\n",
                      OrUnassigned(instrument->m_inPortName),
                      OrUnassigned(instrument->m_outPortName));
        text += line;
        // The SysEx channel is listed only where the device has one that is separate from its MIDI
        // channel. A stored 4 prints as 5, or as 4 for a device that counts from zero.
        if (!MidiFollowsSysEx(s) && s->m_hasChannel != 0) {
            std::snprintf(line, sizeof line, "\tSysEx Channel: %d\n",
                          s->m_channel + (s->m_channelsFromZero ? 0 : 1));
            text += line;
        }
        std::snprintf(line, sizeof line, "\tMIDI Channel: %d\n", s->m_auditionChannel + 1);
        text += line;
        // Of the flag bits, 1 enables the patch bay, 2 is the manual setting and 4 adds the revert
        // lines. The lines appear only if the general mode is on as well.
        if (patchBay && (s->m_patchBayBits & 1) != 0) {
            std::snprintf(line, sizeof line,
                          "\tPatch Bay Mode: enabled\n\tPatch Bay Port: %s\n"
                          "\tPatch Bay MIDI Channel: %d\n\tPatch Bay Cntrl #: %d\n"
                          "\tPatch Bay Manual: %s\n",
                          OrUnassigned(instrument->m_patchBayPortName), s->m_patchBayChannel + 1,
                          s->m_patchBay, (s->m_patchBayBits & 2) != 0 ? "On" : "Off");
            text += line;
            if ((s->m_patchBayBits & 4) != 0) {
                std::snprintf(line, sizeof line,
                              "\tPatch Bay Revert: On\n\tPatch Bay Revert to: %d\n",
                              s->m_patchBayRevert);
                text += line;
            }
        }
        text += "\n\n";
    }
    // The text is complete before the file is touched. A failure is reported on the monitor and
    // goes no further.
    if (!HsWriteFileSafely(path, text.data(), text.size()) && m_services != nullptr)
        m_services->MonitorMsg("Error opening Studio text output file");
}

// ---- Loading ------------------------------------------------------------------------------------

void VTStudioDoc::DrvLoadSetup(int ask, const char* folderIn, const char* nameIn)
{
    if (m_services == nullptr)
        return;
    m_services->MidiInPortsCount();
    m_services->MidiOutPortsCount();
    // Set before anything can fail, so it stays 1 even if the user cancels or no file is found.
    m_fileOpened = 1;
    char folder[kPathLength];
    char name[kPathLength];
    DefaultPlace(m_services, folder, name);
    if (ask) {
        if (AfxGetMainWnd() == nullptr || !AskPlace(folder, name, "Open Studio", 0))
            return;
    } else {
        // The caller's place is used only if both halves are given; otherwise the default stands.
        if (folderIn != nullptr && nameIn != nullptr) {
            CopyText(folder, folderIn);
            CopyText(name, nameIn);
        }
        // Inside a plug-in host a studio is loaded only when the user asks for it.
        if (InPluginHost())
            return;
    }

    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, &bytes, kLargestFile)) {
        // Program types 1 and 5, and setups with fewer than 11 installed instruments, go straight
        // to building a studio. Others are asked first.
        bool build = ProgramType() == 1 || ProgramType() == 5 || NumInstalledInstruments() < 11;
        if (!build)
            build = MessageBox(nullptr, "No Studio definition found!\nBuild a Studio?", kTitle,
                               MB_YESNO) == IDYES;
        if (build && OpenWindow() != nullptr)
            OpenWindow()->VTBuildDriverList();
        return;
    }

    IOSetPointer();
    const studiofile::Image image = studiofile::Decode(bytes.data(), bytes.size());
    if (image.verdict != studiofile::Verdict::Studio) {
        if (image.verdict == studiofile::Verdict::OldDriverList)
            StudioBox("This is an old Driver List! Please select\nBuild Studio from the Studio "
                      "Menu to build a new Studio.");
        else if (image.verdict == studiofile::Verdict::NotStudio)
            StudioBox("Error! This file does not contain a Studio");
        ClearPointer();
        return;
    }
    // The present studio is discarded only now that the new file has been read and recognised, so
    // a wrong file leaves it intact.
    DrvClearAll(0);

    // driverLink is the place where the next driver will be hooked in: first the instrument's
    // m_drivers, then the m_next of the driver last added. This keeps file order without walking
    // the list.
    VTDrvList* current = nullptr;
    VTDrvList** driverLink = nullptr;
    for (const studiofile::Record& record : image.records) {
        auto* node = new VTDrvList;
        studiofile::DecodeRecord(record, *node);
        node->SetIniFile(m_services, node->m_iniFile);
        if (ProgramType() == 5 && node->m_ferruleModule && AfxGetMainWnd() != nullptr)
            AfxGetMainWnd()->SendMessage(WM_VT_OUTSIDETEMPLATES, 1, 0);
        // The first record becomes an instrument whatever its kind, so current and driverLink are
        // set before any driver needs them.
        if (current == nullptr || studiofile::StartsInstrument(record)) {
            AppendInstrument(node);
            current = node;
            driverLink = &node->m_drivers;
            continue;
        }
        // A driver whose file is missing or unreadable is dropped; the records after it still
        // load, so one lost module does not take the rest of the studio with it.
        char driverPath[2 * kPathLength];
        std::snprintf(driverPath, sizeof driverPath, "%s/%s", node->m_setOrFolder,
                      node->m_bitmapOrFile);
        DataFile* data = FileExists(driverPath) ? AllocDataFile() : nullptr;
        if (data == nullptr ||
            !m_services->DiskRead(0, node->m_bitmapOrFile, node->m_setOrFolder,
                                  const_cast<char*>(""), data, 0) ||
            GetSynth(data) == nullptr) {
            // driverLink has not moved, so the next driver that loads takes the dropped one's
            // place in the chain.
            FreeDataFile(data);
            delete node;
            continue;
        }
        node->m_pDataFile = data;
        node->m_selected = 0;
        Synth* s = GetSynth(data);
        // A nonzero value from the studio record replaces the driver index that came with the
        // module file.
        if (node->m_v40Value != 0)
            s->m_driverIndex = static_cast<WORD>(node->m_v40Value);
        s->m_setup293 = current->m_icon;
        // Called a second time, now that the node has its data file.
        node->SetIniFile(m_services, node->m_iniFile);
        char ini[kPathLength];
        if (InstrumentFile(node->m_iniFile, ini))
            GetPchInfo(ini, node);
        *driverLink = node;
        driverLink = &node->m_next;
    }

    // Walking by the address of each link allows an instrument to be unlinked without knowing its
    // predecessor. After a removal the link already leads to the next one, so it must not advance.
    // Only instruments that remain reach the window's list.
    for (VTDrvList** link = &m_instruments; *link != nullptr;) {
        VTDrvList* instrument = *link;
        if (instrument->m_drivers == nullptr) {
            *link = instrument->m_next;
            DeleteInstrument(instrument);
            continue;
        }
        if (OpenWindow() != nullptr && OpenWindow()->GetStudioList() != nullptr)
            OpenWindow()->GetStudioList()->AddString(instrument);
        link = &instrument->m_next;
    }

    // Blocks were written in studio order, so the n-th block of a name and instance belongs to
    // the n-th instrument of that name and instance: instruments that share both (every
    // instance is 0 outside the full editor) each get their own ports back.
    std::vector<VTDrvList*> named;
    for (const studiofile::Extras& extras : image.extras)
        for (VTDrvList* instrument = m_instruments; instrument != nullptr;
             instrument = instrument->m_next)
            if (SameExact(instrument->m_displayName, extras.name) &&
                instrument->m_instance == extras.instance &&
                std::find(named.begin(), named.end(), instrument) == named.end()) {
                // Only the names are taken from the block. The numbers follow from them in
                // UpdatePortReferences, which also passes both on to the drivers.
                instrument->m_inPortName = extras.inPort;
                instrument->m_outPortName = extras.outPort;
                instrument->m_patchBayPortName = extras.patchBayPort;
                named.push_back(instrument);
                break;
            }
    UpdatePortReferences();

    if (OpenWindow() != nullptr) {
        OpenWindow()->ListBoxSelChange();
        // A studio decoded with an error is still shown, but the title is not updated for it.
        if (image.error == 0)
            OpenWindow()->DrvSetTitle();
    }
    ClearPointer();
}
