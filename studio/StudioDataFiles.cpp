// Working data files made from the drivers' templates: single files, set components, new sets,
// banks and editors filled from picked files, the copy of data last sent to each driver, and
// the components a single-instrument set lacks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/PostedDataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "studio/StudioImport.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindows.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

using namespace studio;

namespace {

// Stays null until SetStudioWindows is called, so each use below tests the table and the wanted
// callback before calling it.
const StudioWindows* g_windows = nullptr;

// Room for 32 characters and the closing zero. It is also the stride of the name part, where the
// name of patch 2 begins at byte 2 * 33 = 66.
constexpr int kNameEntry = 33;
// Far more than any dump a format describes.
constexpr long kLargestPick = 256L << 20;

void SetInstrumentOf(DataFile* file, const VTDrvList* instrument, BYTE instance)
{
    // The whole field is cleared first, so a shorter name leaves no tail of the longer one behind
    // it. A null instrument gives an empty name but still sets the instance; a file without the
    // extra part is left as it is.
    DFXtra* x = GetXtraHead(file);
    if (x == nullptr)
        return;
    std::memset(x->m_instrumentName, 0, sizeof x->m_instrumentName);
    CopyText(x->m_instrumentName, instrument != nullptr ? instrument->m_displayName : "");
    x->m_instance = instance;
}

// Marks a set component: new, and inactive unless it is loaded with the set.
void MarkComponent(DataFile* file, bool active)
{
    // The flag is set but never cleared here, so passing active for a file that already carries it
    // does not make the file active again. OnOpenAndTransmit reads the same flag to decide what it
    // sends.
    if (DFXtra* x = GetXtraHead(file)) {
        x->m_createdByReader = 1;
        if (!active)
            x->m_setFlag = 1;
    }
}

// Entries below the starting index stay untouched, which lets a caller undo its own additions to
// an array that already held files. The array is cut back to that index so that no freed pointer
// remains in it.
void FreeFiles(CPtrArray& files, int from)
{
    for (int i = from; i < files.GetSize(); ++i)
        FreeDataFile(static_cast<DataFile*>(files[static_cast<size_t>(i)]));
    files.SetSize(from);
}

// The bank-select value of a ROM bank's names: -2 the patch's bits 0-6, -3 its bits 7-13.
int BankSelect(const Synth* s, signed char code)
{
    // For patch 300, code -2 gives 300 & 0x7F = 44 and code -3 gives 300 >> 7 = 2. Code -1 and
    // codes from 0 up come back unchanged; those below -3 give 0.
    const int patch = SynthPatch(s);
    if (code == -2)
        return patch & 0x7F;
    if (code == -3)
        return (patch >> 7) & 0x7F;
    return code < -1 ? 0 : code;
}

// The bank data of a bank file: from its first patch to the end of its data.
bool BankData(DataFile* file, const Synth* s, BYTE** data, int* length)
{
    // At least one byte must follow the header, so a true result means a length above zero. On
    // false the outputs are not written. The pointer lies inside the file's own body and must not
    // be freed or outlive it.
    if (file->m_pBody == nullptr || s->m_headerSize >= file->m_bodyLen)
        return false;
    *data = file->m_pBody + s->m_headerSize;
    *length = static_cast<int>(file->m_bodyLen - s->m_headerSize);
    return true;
}

// The result counts from the start of the bank data that BankData returns, not from the start of
// the body, so the two must be used together.
unsigned NamePosition(const Synth* s, int patch)
{
    return BankRealOfs(s, static_cast<unsigned>(patch) * s->m_patchStride) + s->m_paramOffset;
}

// Writes the names of a ROM bank from the editor's bank-name INI.
void LoadRomBankNames(DataFile* file)
{
    // The file must have a Synth, as the fields are read without a null test. Each early return
    // below leaves the names that the file already has.
    const Synth* s = GetSynth(file);
    const DFXtra* x = GetXtraHead(file);
    char defn[80];
    GetDefn(s, defn, sizeof defn);
    if (x == nullptr || !s->m_romData || s->m_patchChangeStyle == 0 ||
        s->m_patchChangeStyle == 5 || s->m_patchChangeStyle == 6 || defn[0] == 0)
        return;
    // One byte more than the field, so a name that fills it completely still has room for its
    // closing zero.
    char instrument[sizeof x->m_instrumentName + 1];
    CopyText(instrument, x->m_instrumentName);
    // Both texts become parts of a path. The instrument name must also be free of separators,
    // because it has to be one file name inside the defn folder.
    if (!StaysBelow(defn) || !StaysBelow(instrument) || std::strpbrk(instrument, "/\\:"))
        return;
    const std::string ini = std::string(VTBasics::InstrumentPath) + "/" + defn + "/" +
                            instrument + ".ini";
    // With patch 300, an MSB code of -3 and an LSB code of -2, the section is "MSB2:LSB44".
    char section[40];
    std::snprintf(section, sizeof section, "MSB%d:LSB%d", BankSelect(s, s->m_bankSelectMsb),
                  BankSelect(s, s->m_bankSelectLsb));
    BYTE* data = nullptr;
    int length = 0;
    if (!BankData(file, s, &data, &length))
        return;
    // Both the patch count and the number of lines in the INI bound the loop, so a short or absent
    // INI does not cost a lookup for each patch of a large bank.
    for (DWORD i = 0; i < s->m_patchCount && i < static_cast<DWORD>(IniLineCount(ini.c_str()));
         ++i) {
        char key[16];
        char entry[256] = {};
        std::snprintf(key, sizeof key, "%u", static_cast<unsigned>(i));
        GetPrivateProfileString(section, key, "", entry, sizeof entry, ini.c_str());
        // The text up to the first blank is dropped: "12 Grand Piano" gives the name "Grand
        // Piano". A missing key reads as an empty entry, has no blank, and so leaves that patch's
        // name alone.
        const char* blank = std::strchr(entry, ' ');
        if (blank == nullptr)
            continue;
        BankWriteString(s, data, length, blank + 1, static_cast<int>(s->m_nameLength),
                        NamePosition(s, static_cast<int>(i)), s->m_nameOffset, s->m_nameEncoding);
    }
}

// Modes 1 to 3 of a new data file: false when the dialog is cancelled or the fill is refused.
bool FillFromPickedFile(VTBasics* services, int mode, DataFile* file)
{
    struct Pick {
        const char* title;
        const char* filter;
        const char* extension;
    };
    static const Pick kPicks[3] = {
        {"Choose MIDIX File to Load...", "MidiX File (*.SYX)|*.SYX|All Files (*.*)|*.*|", "SYX"},
        {"Choose MIDI (SMF) File to Load...",
         "MIDI (SMF) File (*.MID)|*.MID|All Files (*.*)|*.*|", "SYX"},
        {"Choose the headerless/XOR/Unisyn file to load...", "Headerless File (*.*)|*.*|", ""},
    };
    // The rows stand in the order of the modes, so mode must be 1, 2 or 3; DrvAddNewDataFile tests
    // this before the call.
    const Pick& pick = kPicks[mode - 1];
    const Synth* s = GetSynth(file);
    char folder[kPathLength] = {};
    char name[kPathLength] = {};
    char sub[sizeof s->m_folder + 1];
    CopyText(sub, s->m_folder);
    if (services != nullptr)
        services->MainGetDataPath(folder, sizeof folder);
    FileAppendPath(folder, sub);
    // The dialog gets local copies of the row's texts. A new row has to fit these sizes: 63
    // characters for title and filter, 7 for the extension.
    char title[64];
    char filter[64];
    char extension[8];
    CopyText(title, pick.title);
    CopyText(filter, pick.filter);
    CopyText(extension, pick.extension);
    if (!SelectFile(AfxGetMainWnd(), folder, name, filter, title, extension, 0, 0, 0, 0))
        return false;
    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    std::vector<BYTE> bytes;
    // An unreadable file is treated differently by mode. Modes 1 and 3 return true, so the editor
    // opens with the data that the new file already had; mode 2 reports the error and refuses.
    if (!ReadWholeFile(path, &bytes, kLargestPick)) {
        if (mode != 2)
            return true;
        StudioBox("Error opening file!");
        return false;
    }
    switch (mode) {
    case 1:
        return studioimport::FillFromMidiX(file, bytes.data(), bytes.size());
    case 2:
        return studioimport::FillFromSmf(file, bytes.data(), bytes.size());
    default:
        return studioimport::FillHeaderless(file, bytes.data(), bytes.size());
    }
}

}  // namespace

// Only the pointer is kept, so the table must live as long as the studio may open windows.
void SetStudioWindows(const StudioWindows* windows) { g_windows = windows; }
const StudioWindows* GetStudioWindows() { return g_windows; }

// ---- One working data file ----------------------------------------------------------------------

DataFile* VTStudioDoc::ReadDataForROMId(VTDrvList* driver)
{
    // A null result is no error for NewWorkingFile, which then goes on with the driver's template.
    // A file that is returned belongs to the caller.
    const Synth* s = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
    if (s == nullptr || m_services == nullptr)
        return nullptr;
    char extension[sizeof s->m_romExtension + 1];
    CopyText(extension, s->m_romExtension);
    // The extension comes from the driver's data and ends up in a path, so a separator in it would
    // lead out of the driver's folder.
    if (std::strpbrk(extension, "/\\:") != nullptr)
        return nullptr;
    char name[64];
    // Instrument id 12 with extension "abc" gives "DataForID12.abc" in the driver's folder.
    std::snprintf(name, sizeof name, "DataForID%d.%s", s->m_instrumentId, extension);
    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", driver->m_setOrFolder, name);
    if (!FileExists(path))
        return nullptr;
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return nullptr;
    char folder[kPathLength];
    CopyText(folder, driver->m_setOrFolder);
    // ROM data are a single data file, read as the drivers are.
    if (!m_services->DiskRead(0, name, folder, const_cast<char*>(""), file, 0)) {
        FreeDataFile(file);
        return nullptr;
    }
    return file;
}

DataFile* VTStudioDoc::NewWorkingFile(VTDrvList* driver)
{
    VTDrvList* instrument = GetInstrumentDrvList(driver);
    const Synth* t = GetSynth(driver->m_pDataFile);
    // ROM data found on disk take the place of the template and return at once, without the
    // component, patch-name and setup steps below. If there are none, a ROM driver is handled like
    // the others.
    if (t != nullptr && t->m_romData != 0) {
        if (DataFile* rom = ReadDataForROMId(driver)) {
            // A single data file on disk may come without an extension to name its owner in.
            if (GetXtraHead(rom) == nullptr)
                AllocChunk(&rom->m_pXtra, &rom->m_xtraLen, sizeof(DFXtra));
            SetInstrumentOf(rom, instrument, driver->m_instance);
            return rom;
        }
    }
    // The template is only duplicated, never handed out, since each later new file is made from it
    // again.
    DataFile* copy = AllocDataDup(driver->m_pDataFile);
    if (copy == nullptr) {
        AutoFalseMsg("Driver Memory Allocation Failure");
        return nullptr;
    }
    // Clearing the full length first keeps the rest of the template's text from surviving behind
    // the short "New".
    if (copy->m_pFile != nullptr) {
        std::memset(copy->m_pFile, 0, copy->m_fileLen);
        CopyText(copy->m_pFile, copy->m_fileLen, "New");
    }
    // sizeof does not evaluate its operand, so this line is valid even when instrument is null;
    // the copy below makes that test itself.
    char name[sizeof instrument->m_displayName];
    CopyText(name, instrument != nullptr ? instrument->m_displayName : "");
    if (m_services == nullptr || !m_services->AddDataFileComponents(copy, 0, name)) {
        FreeDataFile(copy);
        return nullptr;
    }
    SetInstrumentOf(copy, instrument, driver->m_instance);
    m_services->LoadPatchNames(copy);
    DrvAddSetupInfo(driver, GetSynth(copy));
    return copy;
}

DataFile* VTStudioDoc::DrvLoadMidi(int mode, VTDrvList* driver)
{
    // Modes 0 and 3 return the new file as it was made. Another mode also fills it through
    // MidiIODataFile and remembers the result in the driver. The returned file is the caller's to
    // free, and null means nothing was made.
    if (driver == nullptr || driver->m_pDataFile == nullptr)
        return nullptr;
    DataFile* file = NewWorkingFile(driver);
    if (file == nullptr || mode == 0 || mode == 3)
        return file;
    if (m_services == nullptr || !m_services->MidiIODataFile(nullptr, 1, file, 1, nullptr)) {
        FreeDataFile(file);
        return nullptr;
    }
    // The driver keeps its own duplicate, so the caller may change or free the returned file
    // without disturbing what GetBankPatchName reads later.
    FreeDataFile(driver->m_currentData);
    driver->m_currentData = AllocDataDup(file);
    return file;
}

int VTStudioDoc::GetNewDataFile(int id, const char* name, DataFile** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    // Id 0 asks for the studio window instead of a file: the result can be 1 while the output
    // stays null, so callers must test both.
    if (id == 0)
        return OpenWindow() != nullptr ? 1 : 0;
    VTDrvList* driver = GetDriverWithID(id);
    if (driver == nullptr)
        return 0;
    DataFile* file = DrvLoadMidi(0, driver);
    if (file != nullptr && name != nullptr && name[0] != 0)
        if (DFXtra* x = GetXtraHead(file)) {
            // This replaces the instrument name that NewWorkingFile has just written; the instance
            // set there is kept.
            std::memset(x->m_instrumentName, 0, sizeof x->m_instrumentName);
            CopyText(x->m_instrumentName, name);
        }
    *out = file;
    return file != nullptr ? 1 : 0;
}

int VTStudioDoc::AllocL6TDataFile(DataFile** out)
{
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            // The first match in list order wins, and bank formats are passed over. A result of 1
            // says that a driver matched, and the output is whatever DrvLoadMidi returned, which
            // may be null. With 0 the output is not written.
            const Synth* s = GetSynth(driver->m_pDataFile);
            if (s != nullptr && AcceptsL6T(s) && !IsBankFormat(s)) {
                *out = DrvLoadMidi(0, driver);
                return 1;
            }
        }
    return 0;
}

int VTStudioDoc::AddDrvToList(DataFile* file)
{
    // The file is taken over in either case: it becomes the template of a new driver at the end of
    // the last instrument, or it is freed when there is no instrument to hold it.
    VTDrvList* last = m_instruments;
    while (last != nullptr && last->m_next != nullptr)
        last = last->m_next;
    if (last == nullptr) {
        FreeDataFile(file);
        return 0;
    }
    auto* driver = new VTDrvList;
    driver->m_pDataFile = file;
    // Walking the address of the link, not the node, lets an empty driver list and a filled one be
    // extended by the same assignment.
    VTDrvList** link = &last->m_drivers;
    while (*link != nullptr)
        link = &(*link)->m_next;
    *link = driver;
    return 1;
}

// ---- Sets ---------------------------------------------------------------------------------------

int VTStudioDoc::CreateNewSetInArray(CPtrArray& array, const char* name)
{
    // An unknown name must stop here, because the overload below takes a null instrument to mean
    // the first one.
    VTDrvList* instrument = getDrvList(name, -1);
    return instrument != nullptr ? CreateNewSetInArray(array, instrument) : 0;
}

int VTStudioDoc::CreateNewSetInArray(CPtrArray& array, VTDrvList* instrument)
{
    if (instrument == nullptr)
        instrument = m_instruments;
    if (instrument == nullptr || instrument->m_drivers == nullptr)
        return 0;
    const bool romBanks = m_services != nullptr && m_services->MainAutoAddRomBanks(-1) != 0;
    // A driver joins as a set member, or as a ROM bank when the setting asks for those. One that
    // cannot be made is skipped and the result is still 1, unlike DrvLoadGrp, which gives up the
    // whole set.
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        const Synth* s = GetSynth(driver->m_pDataFile);
        if (!driver->m_setMember && !(romBanks && s != nullptr && s->m_romData))
            continue;
        DataFile* file = DrvLoadMidi(0, driver);
        if (file == nullptr)
            continue;
        // Components that do not load with the set are added but marked inactive. The others get
        // no mark at all here, not even the created one that DrvLoadGrp sets.
        if (!driver->m_autoLoad)
            MarkComponent(file, false);
        array.Add(file);
    }
    return 1;
}

int VTStudioDoc::DrvLoadGrp(CPtrArray& array, VTDrvList* instrument)
{
    if (instrument == nullptr || instrument->m_drivers == nullptr)
        return 0;
    // The array may already hold files of the caller. If it came with 2 and a component fails
    // after 3 more were added, entries 2 to 4 are freed and the size is 2 again.
    const int start = array.GetSize();
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        if (!driver->m_setMember)
            continue;
        DataFile* file = DrvLoadMidi(3, driver);
        if (file == nullptr) {
            StudioBox("Failed to create a component for the Set\nPlease contact Orvane.");
            FreeFiles(array, start);
            return 0;
        }
        MarkComponent(file, driver->m_autoLoad != 0);
        array.Add(file);
    }
    // An unchanged size means that no driver of the instrument is a set member, since a failed one
    // has already returned above.
    if (array.GetSize() == start) {
        StudioBox("The instrument has no Set!\nPlease select the components for\nthe Set and "
                  "retry.");
        return 0;
    }
    return 1;
}

int VTStudioDoc::DrvLoadDBase(CWnd* collection)
{
    std::vector<VTDrvList*> nodes;
    // With a list on screen, only its selected rows count, and an empty selection stays empty and
    // leads to the message in the other overload. The instruments' own selection flags are used
    // only without a list.
    VTStudioList* list = m_studioWindow != nullptr ? m_studioWindow->GetStudioList() : nullptr;
    if (list != nullptr) {
        std::vector<int> rows(static_cast<size_t>(std::max(list->GetSelCount(), 0)));
        // The vector is cut to the number of indexes actually delivered, so no unfilled zero is
        // taken for row 0.
        rows.resize(static_cast<size_t>(list->GetSelIndexes(rows.data(), static_cast<int>(rows.size()))));
        for (int row : rows)
            if (VTDrvList* node = list->GetItemData(row))
                nodes.push_back(node);
    } else {
        for (VTDrvList* instrument = m_instruments; instrument != nullptr; instrument = instrument->m_next)
            if (instrument->m_selected != 0)
                nodes.push_back(instrument);
        // Without the studio's list and none chosen (the single-instrument program): all.
        if (nodes.empty())
            for (VTDrvList* instrument = m_instruments; instrument != nullptr; instrument = instrument->m_next)
                nodes.push_back(instrument);
    }
    return DrvLoadDBase(collection, nodes);
}

int VTStudioDoc::DrvLoadDBase(CWnd* collection, const std::vector<VTDrvList*>& nodes)
{
    // Counts files handed to a collection, not files made. Without a collection each new file is
    // freed again, the count stays 0 and the message appears.
    int added = 0;
    const auto load = [&](VTDrvList* driver) {
        if (driver->m_pDataFile == nullptr)
            return;
        DataFile* file = DrvLoadMidi(3, driver);
        if (file == nullptr)
            return;
        MarkComponent(file, true);
        if (collection == nullptr) {
            FreeDataFile(file);
            return;
        }
        // The collection takes the data file over.
        collection->SendMessage(310, 0, reinterpret_cast<LPARAM>(file));
        ++added;
    };
    for (VTDrvList* node : nodes) {
        if (node->IsDriver()) {
            load(node);
            continue;
        }
        // An instrument node stands for all its drivers that have a template, including those that
        // are not set members.
        for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next)
            load(driver);
    }
    // Each file above was sent and so already handled when its call returned; this message is
    // posted once, after the last of them.
    if (collection != nullptr)
        collection->PostMessage(32987, 0, 0);
    if (added == 0)
        StudioBox("Select an individual component from the Studio before loading it into a Collection.\n"
                  "To load a Set, load the Set separately then drag and drop it into the Collection");
    return added;
}

CWnd* VTStudioDoc::DrvAddNewDataFile(int mode, CWnd* window, VTDrvList* node)
{
    if (node == nullptr)
        return nullptr;
    // Several selected rows are passed on as a collection. The null returned then does not mean
    // failure, only that there is no single window to give back.
    if (TVTDrvLst* studio = OpenWindow();
        studio != nullptr && studio->GetStudioList() != nullptr &&
        studio->GetStudioList()->GetSelCount() > 1) {
        studio->CreateNewCollectionWithSelected();
        return nullptr;
    }
    CWnd* main = AfxGetMainWnd();

    // An instrument node opens a set. The node itself only picks this branch: the components come
    // from the instruments whose selection flag is set, which may be several.
    if (!node->IsDriver()) {
        CWnd* set = window;
        if (set == nullptr) {
            if (g_windows == nullptr || g_windows->newSetWindow == nullptr)
                return nullptr;
            set = g_windows->newSetWindow(main);
            if (set == nullptr)
                return nullptr;
        }
        CPtrArray components;
        for (VTDrvList* instrument = m_instruments; instrument != nullptr;
             instrument = instrument->m_next)
            if (instrument->m_selected)
                CreateNewSetInArray(components, instrument);
        // The message carries the address of a local array, which works because SendMessage
        // returns only after the window has handled it. A nonzero answer means the window now owns
        // the files; inside a plug-in host they count as taken whatever the answer.
        if (set->SendMessage(WM_VT_SETDATAFILES, 0, reinterpret_cast<LPARAM>(&components)) != 0 ||
            InPluginHost())
            return set;
        // The set did not take its components.
        FreeFiles(components, 0);
        // Only a window created above is closed, through its parent if it has one. A window passed
        // in by the caller stays open.
        if (window == nullptr) {
            CWnd* parent = set->GetParent();
            (parent != nullptr ? parent : set)->SendMessage(WM_CLOSE);
        }
        return nullptr;
    }

    // From here on this method owns the file and frees it on each way out, until an editor
    // callback receives it.
    DataFile* file = DrvLoadMidi(0, node);
    if (file == nullptr)
        return nullptr;
    if (mode >= 1 && mode <= 3 && !FillFromPickedFile(m_services, mode, file)) {
        FreeDataFile(file);
        return nullptr;
    }
    const Synth* s = GetSynth(file);
    // Bank names are filled in before the editor opens, as the file is passed on with that call.
    if (IsBankFormat(s)) {
        LoadRomBankNames(file);
        if (g_windows == nullptr || g_windows->bankEdit == nullptr) {
            FreeDataFile(file);
            return nullptr;
        }
        return g_windows->bankEdit(file, main);
    }
    // The question is asked only for a plain new file whose format is sent at once, and only while
    // the automatic setting is off. Files filled from a picked file skip it.
    if (mode == 0 && SendsNewFileAtOnce(s) && m_services != nullptr &&
        m_services->MainAutoDefinePatchesAndBanks(-1) == 0) {
        const DFXtra* x = GetXtraHead(file);
        char instrument[sizeof x->m_instrumentName + 1] = {};
        if (x != nullptr)
            CopyText(instrument, x->m_instrumentName);
        char model[sizeof s->m_model + 1];
        CopyText(model, s->m_model);
        char text[512];
        std::snprintf(text, sizeof text,
                      "This new %s %s will automatically\nbe sent to the instrument and will "
                      "automatically\noverwrite the existing data\n\nAre you sure you want to "
                      "overwrite?",
                      instrument, model);
        bool option = false;
        // The custom dialog can also return the state of its option. The plain message box has Yes
        // and No in place of Overwrite and Cancel, which is why both refusals are tested below;
        // with it the option stays false.
        const int answer =
            g_windows != nullptr && g_windows->askWithOption != nullptr
                ? g_windows->askWithOption(main, text, kTitle, "Overwrite", "Cancel",
                                           "Automatically Define Patches and Banks", &option)
                : MessageBox(nullptr, text, kTitle, MB_YESNO);
        // The choice is stored before the answer is examined, so it is kept even when the user
        // cancels.
        m_services->MainAutoDefinePatchesAndBanks(option ? 1 : 0);
        if (answer == IDCANCEL || answer == IDNO) {
            FreeDataFile(file);
            return nullptr;
        }
    }
    char defn[80];
    GetDefn(s, defn, sizeof defn);
    if (defn[0] == 0)
        if (DFXtra* x = GetXtraHead(file))
            x->m_notDefined = 0;
    if (g_windows == nullptr || g_windows->patchEdit == nullptr) {
        FreeDataFile(file);
        return nullptr;
    }
    return g_windows->patchEdit(file, main);
}

void VTStudioDoc::OnOpenAndTransmit()
{
    TVTDrvLst* studio = OpenWindow();
    VTDrvList* node = studio != nullptr ? studio->GetDrvList() : nullptr;
    if (node == nullptr || m_services == nullptr)
        return;
    // For an instrument, its first driver supplies the data folder in which the dialog starts, so
    // an instrument without drivers ends here.
    const bool set = !node->IsDriver();
    VTDrvList* driver = set ? node->m_drivers : node;
    const Synth* s = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
    if (s == nullptr)
        return;
    char make[sizeof s->m_make + 1];
    char model[sizeof s->m_model + 1];
    char extension[sizeof s->m_romExtension + 1];
    CopyText(make, s->m_make);
    CopyText(model, s->m_model);
    CopyText(extension, s->m_romExtension);
    // Without an extension the filter becomes a general one: "*" put into "*.%s" gives "*.*".
    if (extension[0] == 0) {
        CopyText(make, "Data File");
        model[0] = 0;
        CopyText(extension, "*");
    }
    char filter[160];
    if (set)
        CopyText(filter, "Set (*.kls)|*.kls;*.klg|All Files (*.*)|*.*|");
    else
        std::snprintf(filter, sizeof filter, "%s %s (*.%s)|*.%s|All Files (*.*)|*.*|", make,
                      model, extension, extension);
    char folder[kPathLength] = {};
    char name[kPathLength] = {};
    char sub[sizeof s->m_folder + 1];
    CopyText(sub, s->m_folder);
    m_services->MainGetDataPath(folder, sizeof folder);
    FileAppendPath(folder, sub);
    char title[] = "Load File?";
    if (!SelectFile(AfxGetMainWnd(), folder, name, filter, title, extension, 0, 0, 0, 0))
        return;
    char path[2 * kPathLength];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    studio->AddToMru(path);

    // Each file is sent, its name files exported, then handed to the main window, which
    // takes it over.
    auto transmit = [&](DataFile* file) {
        // Files marked inactive are neither sent nor exported, but they are still handed over
        // afterwards. A file without the extra part counts as active.
        const DFXtra* x = GetXtraHead(file);
        if (x == nullptr || x->m_setFlag == 0) {
            m_services->MidiIODataFile(studio, 0, file, 1, nullptr);
            m_services->DiskMidiAuto(folder, name, file, 0, nullptr, nullptr);
        }
    };
    auto handOver = [&](DataFile* file) {
        // The file must not be touched after this call. The release function goes along with the
        // posted message, as the pointer in it owns the file; without a main window the file is
        // freed here.
        CWnd* main = AfxGetMainWnd();
        if (main == nullptr)
            FreeDataFile(file);
        else
            PostOwnedMessage(main, WM_VT_OPENDATAFILE, 0, reinterpret_cast<LPARAM>(file), &ReleasePostedDataFile);
    };
    if (set) {
        VTDataList* list = nullptr;
        if (!m_services->DiskDataBaseRead(1, folder, name, &list))
            return;
        // The whole set is sent before the first file is handed over, because a file that has been
        // handed over is no longer available for sending.
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            if (entry->m_pDataFile != nullptr)
                transmit(entry->m_pDataFile);
        while (list != nullptr) {
            // The successor is read before the entry is deleted. Only the list entries are freed
            // here; their files go to the main window.
            VTDataList* next = list->m_pNext;
            if (list->m_pDataFile != nullptr)
                handOver(list->m_pDataFile);
            delete list;
            list = next;
        }
        return;
    }
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return;
    if (!m_services->DiskRead(0, name, folder, const_cast<char*>(""), file, 0)) {
        FreeDataFile(file);
        return;
    }
    transmit(file);
    handOver(file);
}

// ---- Data kept per driver -----------------------------------------------------------------------

int VTStudioDoc::SentDataFile(DataFile* file)
{
    const Synth* d = GetSynth(file);
    if (d == nullptr)
        return 0;
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            // Id alone is not enough, as the same instrument can be listed on several ports or
            // channels. All three must agree, and only the first driver that matches gets the
            // copy; the caller keeps its file.
            const Synth* t = GetSynth(driver->m_pDataFile);
            if (t == nullptr || t->m_instrumentId != d->m_instrumentId ||
                driver->m_outPort != d->m_portOut || driver->m_sysexChannel != d->m_channel)
                continue;
            FreeDataFile(driver->m_currentData);
            driver->m_currentData = AllocDataDup(file);
            return 1;
        }
    return 0;
}

int VTStudioDoc::GetBankPatchName(int id, int patch, char* buffer)
{
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            // The search reads the copy last kept for each driver, not the template, so a bank
            // without such a copy has no names to give. The first bank with this id decides. The
            // buffer needs 33 bytes and is left unwritten when no bank matches.
            DataFile* bank = driver->m_currentData;
            const Synth* s = GetSynth(bank);
            if (s == nullptr || !IsBankFormat(s) || s->m_instrumentId != id)
                continue;
            buffer[0] = 0;
            // Patches count from 0, so a bank of 128 accepts 0 to 127.
            if (patch < 0 || static_cast<DWORD>(patch) >= s->m_patchCount) {
                if (m_services != nullptr)
                    m_services->MonitorMsg("Error: KL_GETBANKPATCHNAME reading beyond bank");
                return 0;
            }
            if (s->m_namesInNamePart && bank->m_pName != nullptr) {
                // Patch 2 takes bytes 66 to 98, so the name part must be at least 99 bytes long.
                // If it is shorter, the buffer stays empty and the result is still 1.
                const size_t at = static_cast<size_t>(patch) * kNameEntry;
                if (at + kNameEntry <= bank->m_nameLen) {
                    char name[kNameEntry];
                    CopyText(name, bank->m_pName + at);
                    // Short names are padded with blanks and long ones cut, so the text is 32
                    // characters wide and fills the 33 bytes with its closing zero.
                    std::snprintf(buffer, kNameEntry, "%-32.32s", name);
                }
                return 1;
            }
            BYTE* data = nullptr;
            int length = 0;
            if (BankData(bank, s, &data, &length)) {
                // A name length of 40 is held to 32, which leaves a byte of the buffer for the
                // closing zero.
                const int n = s->m_nameLength < kNameEntry ? static_cast<int>(s->m_nameLength)
                                                           : kNameEntry - 1;
                BankDispString(s, data, length, buffer, kNameEntry, n, NamePosition(s, patch),
                               s->m_nameOffset, s->m_nameEncoding);
            }
            return 1;
        }
    return 0;
}

int VTStudioDoc::ReallocVariableSizeData(DataFile* file)
{
    const Synth* d = GetSynth(file);
    if (d == nullptr)
        return 0;
    VTDrvList* driver = GetDriverWithID(d->m_instrumentId);
    if (driver == nullptr)
        return 0;
    const Synth* t = GetSynth(driver->m_pDataFile);
    if (t == nullptr)
        return 0;
    // The size comes from the driver's template, not from the file. Nothing is copied into the new
    // block, and the old pointer is overwritten, so a caller must save it first. A zero size or
    // failed allocation leaves the file unchanged, yet the result is 1.
    const DWORD length = t->m_dataLength;
    BYTE* block = length != 0 ? reinterpret_cast<BYTE*>(::AllocMem(length)) : nullptr;
    if (block != nullptr) {
        // The old block stays the caller's.
        file->m_pBody = block;
        file->m_bodyLen = length;
        GetSynth(file)->m_dataLength = length;
    }
    return 1;
}

int VTStudioDoc::UpdateInstrumentName(DataFile* file)
{
    DFXtra* x = GetXtraHead(file);
    const Synth* s = GetSynth(file);
    if (x == nullptr || s == nullptr)
        return 0;
    // A name that a listed instrument bears is kept. Otherwise the owner is looked up by
    // instrument id, and if that fails too, the old name stays and the result is 0.
    char name[sizeof x->m_instrumentName + 1];
    CopyText(name, x->m_instrumentName);
    if (name[0] != 0 && getDrvList(name, -1) != nullptr)
        return 1;
    char owner[kPathLength];
    if (!GetInstrumentName(s->m_instrumentId, owner))
        return 0;
    std::memset(x->m_instrumentName, 0, sizeof x->m_instrumentName);
    CopyText(x->m_instrumentName, owner);
    return 1;
}

void VTStudioDoc::ApplyInstrumentName(VTDrvList* node, DataFile* file)
{
    // A node without an owning instrument lends its own name. The instance is taken from the node
    // in both cases.
    VTDrvList* instrument = GetInstrumentDrvList(node);
    if (GetXtraHead(file) != nullptr && node != nullptr)
        SetInstrumentOf(file, instrument != nullptr ? instrument : node, node->m_instance);
}

void VTStudioDoc::AddMissingComponents(VTDataList* list)
{
    // The list must have at least one entry, since new ones are linked behind its tail and the
    // caller's head pointer cannot change. Only the first instrument is looked at.
    if (ProgramType() != 5 || list == nullptr || m_instruments == nullptr || m_services == nullptr)
        return;
    char ini[kPathLength];
    m_services->MainGetPreferencesIni(ini, sizeof ini);
    if (GetPrivateProfileInt("Preferences", "Add Missing Components", 0, ini) == 0)
        return;
    for (VTDrvList* driver = m_instruments->m_drivers; driver != nullptr;
         driver = driver->m_next) {
        const Synth* t = GetSynth(driver->m_pDataFile);
        if (t == nullptr || !driver->m_setMember)
            continue;
        VTDataList* last = list;
        bool present = false;
        // The loop does not stop at a match because it also has to find the tail. It runs afresh
        // for each driver, so files just added count too: two member drivers with the same id add
        // one file, not two.
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext) {
            const Synth* s = GetSynth(entry->m_pDataFile);
            present = present || (s != nullptr && s->m_instrumentId == t->m_instrumentId);
            last = entry;
        }
        if (present)
            continue;
        DataFile* file = DrvLoadMidi(0, driver);
        if (file == nullptr)
            continue;
        // The new entry and its file become part of the caller's list, to be freed with it.
        auto* entry = new VTDataList;
        entry->m_pDataFile = file;
        last->m_pNext = entry;
    }
}
