// The studio window as the program's address for the studio: the records of the 0x8000 bus and
// the private window messages, dropped files, the instrument settings dialog, sorting, the
// frame's size limits and the folder copy of the module tools.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTDrvList.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "studio/StudioModule.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindow.h"
#include "studio/StudioWindows.h"
#include "studio/VTStudioDoc.h"

namespace {

// Turns numbered records and private window messages into calls on the studio document, the
// instrument list and this window. A record's three pointer slots serve both as arguments and as
// places for results, while private messages carry their arguments in wParam and lParam. Both
// dispatchers report through "handled" whether the message was consumed, and some cases do their
// work yet report it as not consumed. Dropped paths join the same route as paths sent by message
// and go to the owner window. The settings dialog works on a temporary data file whose values are
// written back to the instrument's drivers when it is accepted. Optional windows are reached
// through function pointers that are tested before the call.
constexpr LRESULT kStudioWindowKind = 17008;
constexpr UINT WM_OPEN_BY_EXTENSION = 33018;
// Highest index accepted for the hold-off table, so the usable ports are 0 to 255.
constexpr WPARAM kMaxPort = 255;

// Record slots are void pointers even when they hold plain numbers; this reads the number back,
// and callers narrow it to the width they need.
intptr_t AsInt(void* value) { return reinterpret_cast<intptr_t>(value); }

// The length test comes first because the comparison starts four characters before the end:
// "map.bmp" has 7 characters and is compared from offset 3, while a name of 3 characters would
// start before its own beginning.
bool EndsWithBmp(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 4 && studio::SameName(name + length - 4, ".bmp");
}

// Copies through a ".tmp" file beside the target and renames it only when the whole copy
// succeeded, so a failed copy leaves an existing target as it was. An empty source gives an empty
// target. The temporary name is overwritten if it already exists.
bool CopyOneFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    const std::string temporary = to + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool good = true;
    // Reads in blocks of up to 65536 bytes: a file of 150000 bytes takes two full blocks and one
    // of 18928. After a failed write the loop reads on to the end but writes nothing more.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        good = good && std::fwrite(buffer, 1, got, out) == got;
    // A read error also ends the loop with a count of 0, so only ferror tells it apart from the
    // end of the file.
    good = std::ferror(in) == 0 && good;
    std::fclose(in);
    // The close stands before "&& good" so that it runs even after an earlier failure. Its result
    // counts because buffered bytes may reach the disk only here, and it must come before the
    // rename.
    good = std::fclose(out) == 0 && good;
    if (!good || std::rename(temporary.c_str(), to.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Answers one record by its code. The three references alias the record's slots, so assigning to
// them is how results travel back to the sender, and an input must be read before its slot is
// overwritten. Cases that set handled to false have done their work but report the record as not
// consumed.
LRESULT TVTDrvLstWnd::OnRecord(Message* record, bool& handled)
{
    handled = true;
    void*& pointer = record->m_args[0];
    void*& second = record->m_args[1];
    void*& value = record->m_args[2];
    switch (record->m_code) {
    case 2:
        UpdateWindowText();
        return 1;
    case 33: {
        DataFile* file = nullptr;
        const int made = StudioDoc.GetNewDataFile(static_cast<int>(AsInt(pointer)), static_cast<const char*>(value), &file);
        // Written even when the call failed, so the sender should go by the returned 1 or 0, which
        // requires both a nonzero result and a file.
        second = file;
        return made != 0 && file != nullptr ? 1 : 0;
    }
    case 34:
        second = this;
        return kStudioWindowKind;
    // The data file is handed over with the record. Without a list window, or with an empty list,
    // it is freed here, so the sender must not use its pointer after that.
    case 40: {
        auto* file = static_cast<DataFile*>(pointer);
        if (studioList.m_hWnd != nullptr && studioList.GetCount() > 0)
            return StudioDoc.AddDrvToList(file) & 0xFF;
        FreeDataFile(file);
        return 0;
    }
    // Describes the current node. A driver fills all three slots; another kind of node sets only
    // the third slot to the number 1 and leaves the first two as they came. Both return 1, so the
    // sender must check for that number before using the slot as a pointer. Without a node the
    // third slot is null and the result 0.
    case 41: {
        VTDrvList* node = GetDrvList();
        if (node == nullptr) {
            value = nullptr;
            return 0;
        }
        if (node->IsDriver()) {
            second = node->m_pDataFile;
            pointer = node->m_setOrFolder;
            value = node->m_bitmapOrFile;
        } else {
            value = reinterpret_cast<void*>(intptr_t{1});
        }
        return 1;
    }
    case 42:
        StudioDoc.DrvLoadSetup(0, static_cast<const char*>(pointer), static_cast<const char*>(value));
        return 1;
    case 43:
        // A null file is skipped but still answered with 1, so the result does not show that
        // anything was updated.
        if (pointer != nullptr)
            StudioDoc.DrvUpdateDataFile(static_cast<DataFile*>(pointer));
        return 1;
    case 44: {
        // The call needs three places to write to, but only the first two texts are passed on.
        // Either destination may be null; one that is given must have room for 256 bytes, the
        // limit used for the copy.
        char* setup[3] = {};
        basics->MainGetSetupInfo(&setup[0], &setup[1], &setup[2]);
        if (pointer != nullptr)
            studio::CopyText(static_cast<char*>(pointer), 256, setup[0]);
        if (second != nullptr)
            studio::CopyText(static_cast<char*>(second), 256, setup[1]);
        handled = false;
        return 0;
    }
    case 58:
        return StudioDoc.SentDataFile(static_cast<DataFile*>(pointer)) & 0xFF;
    case 70:
        SaveStudio();
        handled = false;
        return 0;
    case 84:
        FillSizeLimits(static_cast<int32_t*>(value));
        return 1;
    // Sets the channel on the instruments whose displayed name matches exactly, and on their
    // drivers. The search does not stop at the first match, so instruments sharing a name change
    // together. A null name ends the case early with handled still true.
    case 105: {
        const auto* name = static_cast<const char*>(value);
        if (name == nullptr)
            return 0;
        // Only the low 8 bits are kept: 259 would become channel 3.
        const auto channel = static_cast<BYTE>(AsInt(pointer));
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next)
            if (studio::SameExact(instrument->m_displayName, name)) {
                instrument->m_sysexChannel = channel;
                for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
                    driver->m_sysexChannel = channel;
            }
        handled = false;
        return 0;
    }
    // Reports where free space begins to the right of a studio frame standing at the left edge.
    // The output is written only when the result is 1.
    case 106: {
        auto* out = static_cast<int32_t*>(value);
        CWnd* frame = GetParent();
        if (out == nullptr || frame == nullptr)
            return 0;
        CRect place;
        frame->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates; they are converted to the outer window's client
        // area so that the test against 39 measures the distance from its left edge. Without an
        // outer window they stay screen coordinates.
        if (CWnd* outer = frame->GetParent())
            outer->ScreenToClient(&place);
        // A frame with left 40 or more does not count as docked at the left. With left 0 and right
        // 300 the value stored is 304.
        if (place.left > 39)
            return 0;
        *out = place.right + 4;
        return 1;
    }
    // The second slot is the name on the way in and the picture on the way out, so the call must
    // come before the assignments.
    case 122: {
        KLFileBitmap* picture = nullptr;
        const int result = StudioDoc.InstrumentBitmap(static_cast<int>(AsInt(value)), static_cast<const char*>(second), &picture);
        pointer = nullptr;
        second = picture;
        return result & 0xFF;
    }
    case 130:
        return StudioDoc.ReallocVariableSizeData(static_cast<DataFile*>(value)) & 0xFF;
    case 131: {
        DataFile* file = nullptr;
        const int result = StudioDoc.AllocL6TDataFile(&file);
        second = file;
        return result & 0xFF;
    }
    case 132:
        StudioDoc.SelectZDSet(static_cast<int>(AsInt(pointer)), static_cast<int>(AsInt(second)), static_cast<int>(AsInt(value)));
        handled = false;
        return 0;
    case 133:
        return StudioDoc.GetZDSet();
    case 134:
        return StudioDoc.GetChildUnitType(static_cast<int>(AsInt(pointer)), static_cast<char*>(value)) & 0xFF;
    case 136:
        StudioDoc.SetDriverParmValue(static_cast<int>(AsInt(pointer)), static_cast<int>(AsInt(second)), static_cast<int>(AsInt(value)));
        handled = false;
        return 0;
    case 140: {
        // Starting values that stand if the document leaves them unchanged. They go back as
        // numbers stored in pointer slots, not as addresses.
        int width = 1024;
        int height = 900;
        const int result = StudioDoc.GetInstrumentWidthHeight(static_cast<const char*>(pointer), &width, &height);
        second = reinterpret_cast<void*>(intptr_t{width});
        value = reinterpret_cast<void*>(intptr_t{height});
        return result & 0xFF;
    }
    default:
        handled = false;
        return 0;
    }
}

// Answers the private messages. A case that returns keeps handled true and its value is the
// answer; a case that breaks reaches the end, where handled becomes false and the result 0, even
// though its work is done. Changing a break into a return therefore changes what the caller sees.
LRESULT TVTDrvLstWnd::OnPrivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    const auto text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case WM_COMMAND:
        // The seven list keys, from up to enter, are passed on to the list window. The upper half
        // of wParam must be 0, so the same number with a notification code there is left alone, as
        // are other commands.
        if ((wParam >> 16) == 0 && (wParam & 0xFFFF) >= 33371 && (wParam & 0xFFFF) <= 33377) {
            studioList.SendMessage(message, wParam, lParam);
            return 1;
        }
        break;
    case 32867:
        ListBoxSelChange();
        break;
    case 32868:
        RegularOpenSizeWindow();
        break;
    case 32978:
        return reinterpret_cast<CString*>(lParam) != nullptr
                   ? reinterpret_cast<CString*>(lParam)->LoadString(static_cast<UINT>(wParam))
                   : 0;
    case 32979:
        return static_cast<signed char>(IsEditorOrGroupTypeSelected() ? 1 : 0);
    case 32980:
        return reinterpret_cast<LRESULT>(StudioDoc.GetDriverWithID(static_cast<int>(wParam)));
    case 32981:
        return reinterpret_cast<LRESULT>(StudioDoc.GetInstrDrvList());
    case 32982:
        // The settings dialog works on the current instrument, so the first row is selected when
        // nothing is.
        if (studioList.GetSelCount() == 0)
            studioList.SetSel(0, true);
        return doUpdateSettings(reinterpret_cast<CWnd*>(lParam));
    case 32983:
        if (auto* names = reinterpret_cast<CStringArray*>(lParam))
            StudioDoc.GetListOfSets(*names);
        break;
    case 32984:
        return StudioDoc.PluginGetInstrPos(nullptr);
    case 32985:
        StudioDoc.ZDRemoteSelectSet(reinterpret_cast<VTDrvList*>(lParam), static_cast<int>(wParam), nullptr);
        break;
    case 32986:
        StudioDoc.ZDCreateNewSet(static_cast<int>(wParam), reinterpret_cast<CWnd*>(lParam), nullptr);
        break;
    case 32987:
        // Installing modules is not part of the program yet: nothing is installed, so nothing
        // is removed either.
        break;
    case 32988:
        HsDebugTrace("Calling StudioDoc.doOnAutoconfigInstrument from TVTDrvList::WIndowProc( WM_USER+ 221)");
        StudioDoc.doOnAutoConfigInstrument(false);
        break;
    // Runs this window's own handler with true, while 32988 goes directly to the document with
    // false.
    case 32992:
        doOnAutoConfigInstrument(true);
        break;
    case 32989:
        return StudioDoc.GetZDDir(reinterpret_cast<char*>(lParam));
    case 32991:
        StudioDoc.NotifyZDDrvIDCtlID(owner);
        break;
    // The path arrives in wParam here but in lParam for 33082; both end in ProcessFile.
    case 32993:
        ProcessFile(reinterpret_cast<const char*>(wParam));
        break;
    case 32994:
        // lParam is a duration and the table holds the moment it ends: at clock 10000 a value of
        // 500 stores 10500. A value of 0 clears the entry. wParam is unsigned, so a negative port
        // turns into a huge number and is refused too.
        if (wParam <= kMaxPort)
            StudioDoc.m_holdOffTimes[wParam] = lParam != 0 ? GetCurrentTime() + static_cast<DWORD>(lParam) : 0;
        break;
    case 32995:
        if (text == nullptr)
            return 0;
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next)
            if (studio::SameName(instrument->m_displayName, text))
                return 1;
        return 0;
    // Tells whether a name is carried by more than one instrument: the document fills the array,
    // and two or more entries give 1. A null name leaves the array empty and gives 0.
    case 33066: {
        CDWordArray numbers;
        if (text != nullptr)
            StudioDoc.GetInstrumentCount(text, numbers);
        return numbers.GetSize() > 1 ? 1 : 0;
    }
    case 33067:
        StudioDoc.UpdateInstrumentDataFiles(reinterpret_cast<VTDrvList*>(lParam), -1, 0);
        break;
    case 33068:
        StudioDoc.UpdateMidiPortsStatusChanged();
        break;
    case 33069:
        StudioDoc.GetMidiPortNamesAndStoreOld();
        break;
    case 33070:
        StudioDoc.UpdateMidiPortsNewPortLists_PortAddedAndRemoved();
        break;
    case 33072:
        return StudioDoc.GetIniFile(static_cast<int>(wParam), reinterpret_cast<char*>(lParam)) & 0xFF;
    case 33074:
        // The flag is true only while OpenNewWindowEnable runs, so that call can tell this request
        // from its other uses. It must be cleared afterwards, also when no menu item was passed.
        plainNewText = true;
        if (auto* ui = reinterpret_cast<CCmdUI*>(lParam))
            OpenNewWindowEnable(ui);
        plainNewText = false;
        break;
    case 33076:
        CreateCubaseXmlForPlugin(text);
        break;
    case 33077:
        return text != nullptr ? StudioDoc.GetInstrumentCount(text) : 0;
    case 33078:
        if (auto* names = reinterpret_cast<VTDisplayNames*>(lParam))
            StudioDoc.GetDisplayName(names);
        break;
    case 33079:
        StudioDoc.AssignToDifferentDevice(reinterpret_cast<DataFile*>(lParam));
        break;
    case 33080:
        AutoHide(2);
        break;
    case 33081:
        reopenOnActivate = true;
        break;
    case 33082:
        ProcessFile(text);
        break;
    case 33083:
        // Only the first instrument with exactly this name is used. The inner break leaves the
        // loop, the one after it leaves the switch.
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); text != nullptr && instrument != nullptr;
             instrument = instrument->m_next)
            if (studio::SameExact(instrument->m_displayName, text)) {
                StudioDoc.NewFastTips(instrument, instrument->m_drivers);
                break;
            }
        break;
    // Selects the given instrument and then asks the document for a new data file there. The index
    // is counted along the instrument chain and used as a row number, so list and chain must stay
    // in the same order. An unknown instrument returns 0, with the former selection already
    // cleared.
    case 33085: {
        studioList.UnSelectAll();
        int index = 0;
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next, ++index)
            if (instrument == reinterpret_cast<VTDrvList*>(lParam)) {
                studioList.SetSel(index, true);
                return reinterpret_cast<LRESULT>(StudioDoc.DrvAddNewDataFile(0, nullptr, GetDrvList()));
            }
        return 0;
    }
    case 33086:
        return StudioDoc.GetDataFileDefn(static_cast<int>(wParam));
    case 33087:
        // The name comes in lParam, and wParam carries the address of the buffer for the path.
        return StudioDoc.GetInstrumentPath(text, reinterpret_cast<char*>(wParam));
    case 33088: {
        const StudioWindows* windows = GetStudioWindows();
        if (text == nullptr || windows == nullptr || windows->openSetFile == nullptr)
            return 0;
        // The path is split into two local buffers of 256 bytes, which live only until the hook
        // returns.
        char folder[256] = {};
        char name[256] = {};
        GenSplitFileName(text, folder, name);
        return reinterpret_cast<LRESULT>(windows->openSetFile(owner, folder, name));
    }
    default:
        break;
    }
    handled = false;
    return 0;
}

void TVTDrvLstWnd::OnDropFiles(HANDLE drop)
{
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a path.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 256);
    for (UINT i = 0; i < count; ++i) {
        char path[256] = {};
        DragQueryFile(drop, i, path, sizeof path);
        ProcessFile(path);
    }
}

// Passes a path to the owner window, then sends record 152. SendMessage returns only after the
// message is processed, so the local buffer used by OnDropFiles lives long enough.
void TVTDrvLstWnd::ProcessFile(const char* path)
{
    // Five characters is the shortest name with a three-letter extension, such as "a.mid"; shorter
    // paths are ignored, as is a path that arrives without an owner window.
    if (path == nullptr || std::strlen(path) < 5 || owner == nullptr)
        return;
    owner->SendMessage(WM_OPEN_BY_EXTENSION, 0, reinterpret_cast<LPARAM>(path));
    SendRecord(152, nullptr);
}

// Does nothing when the import hook is not installed or the path is null.
void TVTDrvLstWnd::UnisynImport(const char* path)
{
    const StudioWindows* windows = GetStudioWindows();
    if (windows != nullptr && windows->unisynImport != nullptr && path != nullptr)
        windows->unisynImport(this, path);
}

// Lets the user edit the settings shared by an instrument's drivers. The dialog gets a temporary
// data file built from the first driver's header, plus lists of the drivers that have a channel or
// device ID of their own. A nonzero result means the values are to be applied; 0 is also returned
// when the dialog could not be prepared.
int TVTDrvLstWnd::doUpdateSettings(CWnd* window)
{
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(GetDrvList());
    // Stored before the checks, so currentNode becomes null when no instrument is found.
    currentNode = instrument;
    // The first driver must have a header because the temporary copy is made from it; later
    // drivers without one are skipped.
    if (instrument == nullptr || instrument->m_drivers == nullptr || instrument->m_drivers->m_pDataFile == nullptr ||
        instrument->m_drivers->m_pDataFile->m_pShdr == nullptr)
        return 0;
    // Brings the instrument's setup into the headers before the first one is copied below; in the
    // other order the copy would miss it.
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        if (driver->m_pDataFile != nullptr && driver->m_pDataFile->m_pShdr != nullptr)
            StudioDoc.DrvAddSetupInfo(instrument, driver->m_pDataFile->m_pShdr);
    const DataFile* first = instrument->m_drivers->m_pDataFile;
    DataFile* copy = AllocDataFile();
    if (copy == nullptr)
        return 0;
    // The header is a copy of the first driver's, while the extra block is new and receives the
    // instrument's name and instance below. From here on the early exit must free the copy as
    // well.
    AllocChunk(&copy->m_pShdr, &copy->m_shdrLen, sizeof(Synth), first->m_pShdr);
    AllocChunk(&copy->m_pXtra, &copy->m_xtraLen, sizeof(DFXtra));
    if (copy->m_pShdr == nullptr || copy->m_pXtra == nullptr) {
        FreeDataFile(copy);
        return 0;
    }
    // The copy stands for the whole instrument, so the first driver's model name and device ID
    // flag are cleared.
    copy->m_pShdr->m_model[0] = 0;
    copy->m_pShdr->m_hasDeviceId = 0;
    studio::CopyText(copy->m_pXtra->m_instrumentName, instrument->m_displayName);
    copy->m_pXtra->m_instance = instrument->m_instance;
    // The two channel arrays run in parallel: the dialog receives the data files, and the nodes
    // are kept to bring the channels back afterwards. A driver can be in the channel and the
    // device ID lists at once.
    CPtrArray ownChannel;
    CPtrArray ownChannelNodes;
    CPtrArray withDeviceId;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        Synth* format = driver->m_pDataFile != nullptr ? driver->m_pDataFile->m_pShdr : nullptr;
        if (format == nullptr)
            continue;
        if (driver->m_setMember != 0 && studio::SynthByte(format, 284) != 0) {
            StudioDoc.AddSetupInfo(driver, format);
            ownChannel.Add(driver->m_pDataFile);
            ownChannelNodes.Add(driver);
        }
        if (format->m_hasDeviceId != 0) {
            StudioDoc.AddSetupInfo(driver, format);
            withDeviceId.Add(driver->m_pDataFile);
        }
    }
    // The lists hold the drivers' real data files, not copies, so what the dialog changes there is
    // read back from the drivers' own headers below.
    const int result = basics->StatRequest(window != nullptr ? window : this, copy, basics, 3, 0, &ownChannel,
                                           &withDeviceId, nullptr);
    if (result != 0) {
        StudioDoc.SetInstrInfo(instrument->m_displayName, instrument->m_instance, copy->m_pShdr, 0);
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            StudioDoc.SetInstrInfo(driver->m_displayName, driver->m_instance, copy->m_pShdr, 0);
        // Runs after SetInstrInfo, so a driver's own channel is the last value written here. The
        // header needs no null check because only drivers with one were added.
        for (int i = 0; i < ownChannelNodes.GetSize(); ++i) {
            auto* driver = static_cast<VTDrvList*>(ownChannelNodes.GetAt(i));
            driver->m_midiChannel = driver->m_pDataFile->m_pShdr->m_auditionChannel;
        }
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            if (driver->m_pDataFile != nullptr && driver->m_pDataFile->m_pShdr != nullptr &&
                driver->m_pDataFile->m_pShdr->m_hasDeviceId != 0)
                driver->m_deviceId = static_cast<short>(driver->m_pDataFile->m_pShdr->m_deviceId |
                                                        driver->m_pDataFile->m_pShdr->m_deviceIdHigh << 8);
        StudioDoc.UpdateInstrumentDataFiles(instrument, -1, 0);
        instrument->SetMaxSysExSpeed();
        studioList.Invalidate(FALSE);
    }
    // From here on the steps also run when the dialog returned 0: the copy is released, the
    // controller echo is refreshed if a row is selected, and the studio is saved outside a plug-in
    // host.
    FreeDataFile(copy);
    if (studioList.GetSelCount() > 0)
        ControllerEcho();
    if (!InPluginHost())
        SaveStudio();
    return result;
}

// Sorts the document first, then rebuilds the rows in its order, because other code uses a row
// number as the instrument's position.
void TVTDrvLstWnd::Sort()
{
    if (studioList.GetCount() == 0)
        return;
    StudioDoc.Sort();
    // The count is read once, and row 0 is deleted that many times, since the remaining rows move
    // up after each deletion.
    for (int rows = studioList.GetCount(); rows > 0; --rows)
        studioList.DeleteString(0);
    for (int i = 0; i < StudioDoc.GetInstrumentCount(); ++i)
        studioList.AddString(StudioDoc.GetInstrument(i));
    // The rows were replaced, so whatever depends on the selection is refreshed.
    ListBoxSelChange();
}

// Slots 0 and 2 receive the smallest and largest width, slots 1 and 3 the smallest and largest
// height. With a border of 16, a standard picture of 300 and a compact one of 200, type 5 gets
// widths from 216 to 316. A picture that is not loaded counts as width 0.
void TVTDrvLstWnd::FillSizeLimits(int32_t* limits)
{
    if (limits == nullptr)
        return;
    const int border = 2 * (GetSystemMetrics(4) + GetSystemMetrics(28));
    const int standard = StudioPictureWidth(0);
    const int compact = StudioPictureWidth(4);
    const int type = ProgramType();
    limits[2] = border + standard;
    // These types get equal limits, so their width is fixed at that of the standard tiles.
    if (type == 6 || type == 7) {
        limits[0] = standard + border;
    } else if (type == 5) {
        limits[0] = border + compact;
    } else {
        // The remaining types add the same system metric to both width limits, so the range
        // between them stays as wide as for type 5.
        limits[0] = border + compact + GetSystemMetrics(9);
        limits[2] += GetSystemMetrics(9);
    }
    // Equal limits fix the height at one row of tiles, or three for type 6. For other types slots
    // 1 and 3 keep what the sender put there.
    if (type == 1 || type == 5 || type == 6 || type == 7) {
        const int tiles = type == 6 ? 3 : 1;
        const int height = GetSystemMetrics(5) + 2 * GetSystemMetrics(6) + 2 * GetSystemMetrics(28) + 32 +
                           TileHeight() * tiles;
        limits[1] = height;
        limits[3] = height;
    }
}

// Copies a folder with its subfolders and goes on after a failure, so one bad file does not stop
// the rest; the result is true only if no attempted copy failed. Bitmaps, links, special files and
// entries that cannot be examined are left out without counting as failures.
bool TVTDrvLstWnd::RecursiveFolderCopy(const char* source, const char* target)
{
    if (source == nullptr || target == nullptr)
        return false;
    // The result is ignored because the target may already exist. If it could not be created,
    // copying a file into it fails and shows up in the result.
    mkdir(target, 0755);
    DIR* folder = opendir(source);
    if (folder == nullptr)
        return false;
    bool good = true;
    while (const dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        // Without this the recursion would enter the folder itself and its parent.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string from = std::string(source) + "/" + name;
        const std::string to = std::string(target) + "/" + name;
        struct stat facts{};
        // Links are not followed: a link could lead the copy out of the module's folder.
        if (lstat(from.c_str(), &facts) != 0 || S_ISLNK(facts.st_mode))
            continue;
        if (S_ISDIR(facts.st_mode))
            good = RecursiveFolderCopy(from.c_str(), to.c_str()) && good;
        else if (S_ISREG(facts.st_mode) && !EndsWithBmp(name))
            good = CopyOneFile(from, to) && good;
    }
    closedir(folder);
    return good;
}

// ---- Plug-in parameter files --------------------------------------------------------------------

void TVTDrvLstWnd::CreateCubaseXmlForPlugin(const char* name)
{
    if (name == nullptr || name[0] == 0 || basics == nullptr)
        return;
    VTDrvList* instrument = StudioDoc.getDrvList(name, -1);
    if (instrument == nullptr) {
        basics->MonitorMsg("Failed to find an instrument module matching the name");
        basics->MonitorMsg("  vstxml file has not been updated");
        char line[300];
        std::snprintf(line, sizeof line, "  %s", name);
        basics->MonitorMsg(line);
        return;
    }
    const std::string ini = static_cast<const char*>(instrument->m_iniFile);
    if (ini.size() < 4)
        return;
    // Drops the last four characters, taken to be the extension: "Synth.ini" becomes "Synth" and
    // leads to "Synth.dll" and "Synth.vstxml".
    const std::string stem = ini.substr(0, ini.size() - 4);
    const int folders = std::min(basics->MainVSTPathsCount(-1), 10);
    for (int i = 0; i < folders; ++i) {
        const char* folder = basics->MainVSTPaths(i);
        if (folder == nullptr || folder[0] == 0)
            continue;
        const std::string library = std::string(folder) + "/" + stem + ".dll";
        const std::string xml = std::string(folder) + "/" + stem + ".vstxml";
        const char* missing = !studio::FileExists(library.c_str()) ? library.c_str()
                              : !studio::FileExists(xml.c_str()) ? xml.c_str() : nullptr;
        if (missing != nullptr) {
            char line[600];
            std::snprintf(line, sizeof line, "File not found: %s", missing);
            basics->MonitorMsg(line);
            continue;
        }
        CreateCubaseXmlForPlugin(instrument, xml.c_str());
    }
}

// The writing itself is done by an optional hook, whose result is returned; without the hook the
// result is 0.
int TVTDrvLstWnd::CreateCubaseXmlForPlugin(VTDrvList* instrument, const char* path)
{
    const StudioWindows* windows = GetStudioWindows();
    if (windows == nullptr || windows->writeVstXml == nullptr)
        return 0;
    return windows->writeVstXml(basics, instrument, path);
}
