// Opening documents that arrive from outside and transmitting whole files to the instruments:
// program data files, collections and sets, raw SysEx ("MIDIX") files and standard MIDI files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "bank/BankModule.h"
#include "collection/DBaseModule.h"
#include "core/DataFile.h"
#include "core/PostedDataFile.h"
#include "core/SmallServices.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Utf8.h"
#include "shell/MainFrame.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "shell/PortChoiceDialogs.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "shell/VTSMFFile.h"
#include "shell/ShellText.h"
#include "studio/StudioModule.h"
#include "studio/VTStudioDoc.h"
#include "midi/OtAMidi.h"

namespace {

constexpr DWORD kDialogFlags = 271;

// Kinds of OpenFile, by the extensions searched for in this order.
struct KindEntry {
    const char* extension;
    int kind;
};
constexpr KindEntry kKinds[] = {
    {".KLS", 1},  {".KLG", 1}, {".KLC", 2},  {".KLD", 2},  {".KLL", 3},   {".KL9", 4},
    {".KL5", 4},  {".KLW", 5}, {".SYX", 6},  {".VTR", 7},  {".L6T", 8},   {".KLB", 9},
    {".MID", 10}, {".SMF", 10}, {".VTOSC", 11}, {".FXB", 12}, {".KLZ", 13}, {".LIB", 14},
    {".UBK", 15}, {".ULB", 16},
};

// The kind of a file by its name: the first extension of the table found anywhere in the name,
// upper-cased; -1 when there is none.
int KindOfName(const char* name, int kind)
{
    char upper[256];
    HsCopyCut(upper, sizeof upper, name);
    macstrupr(upper);
    for (const KindEntry& entry : kKinds) {
        if (std::strstr(upper, entry.extension) != nullptr)
            return entry.kind == 15 && kind == -1 ? 0 : entry.kind;
    }
    return -1;
}

constexpr int kKindSysEx = 6;
constexpr int kKindMidiFile = 10;

// port is 1-based; 0 keeps the port the file stores.
void SetOutPort(DataFile* file, int port)
{
    if (port != 0)
        if (Synth* synth = GetSynth(file))
            synth->m_portOut = static_cast<BYTE>(port - 1);
}

// The length of a MIDIX file's data up to and including its last F7; 0 when the file holds no
// F7 or does not begin with a status byte, and so no MIDI data to send.
long MidiXDataLength(const BYTE* bytes, long length)
{
    long last = length - 1;
    while (last >= 0 && bytes[last] != 0xF7)
        --last;
    return last < 0 || (bytes[0] & 0x80) == 0 ? 0 : last + 1;
}

// The file's name for a message: what follows its last slash.
const char* ShownName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void TellInvalidMidiX(CWnd* owner, const char* path)
{
    owner->MessageBox(FormatText("\"%s\"\n\nFile doesn't appear to contain valid MIDI data!", ShownName(path)),
                      nullptr, MB_OK);
}

void TellNoSysEx(CWnd* owner, const char* path)
{
    owner->MessageBox(FormatText("\"%s\" was not sent: it holds no SysEx messages.", ShownName(path)),
                      nullptr, MB_OK);
}

// The whole of a file no larger than limit bytes; false when it cannot be read.
bool ReadWhole(const char* path, long limit, std::vector<BYTE>* bytes)
{
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return false;
    bytes->clear();
    BYTE chunk[8192];
    size_t got = 0;
    bool fits = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (static_cast<long>(bytes->size() + got) > limit) {
            fits = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    return read && fits;
}

// A file handed to the program is read in full before it is sent only up to this size; a
// larger one goes to the sending path, which reads it itself.
constexpr long kCheckedWhole = 16L << 20;

}  // namespace

bool ChooseFile(bool open, const char* extension, const char* filter, const char* title,
                const char* folder, DWORD flags, char* folderOut, char* nameOut)
{
    CFileDialog dialog(open, extension, nullptr, flags, filter, AfxGetMainWnd());
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = title;
    const bool chosen = dialog.DoModal() == IDOK;
    if (!chosen) {
        std::snprintf(folderOut, 256, "%s", folder != nullptr ? folder : "");
        nameOut[0] = '\0';
        return false;
    }
    GenSplitFileName(dialog.GetPathName(), folderOut, nameOut);
    return nameOut[0] != '\0';
}

// ---- opening --------------------------------------------------------------------------------------

int CMainFrame::OpenFile(const char* path, int kind)
{
    if (path == nullptr)
        return 0;
    CWinApp* app = AfxGetApp();
    // A document handed over from the command line or a file manager may be gone, or not a
    // file at all: say so before anything else looks at it.
    if (path[0] != '\0' && DiskResolvedPath(path).empty()) {
        std::error_code error;
        const bool there = std::filesystem::exists(std::filesystem::path(path), error);
        MessageBox(FormatText(there ? "\"%s\" cannot be opened: it is not a file that can be read.\n\n%s"
                                    : "\"%s\" cannot be opened: there is no such file.\n\n%s",
                              ShownName(path), path),
                   nullptr, MB_OK);
        return 0;
    }
    if (m_basics->MainProgramType(-1) == 5) {
        if (!m_client.OpenFile(path))
            return OpenBesideTheSet(path);
        if (app != nullptr)
            app->AddToRecentFileList(path);
        return 1;
    }
    if (app != nullptr)
        app->AddToRecentFileList(path);
    if (path[0] == '\0')
        return 0;
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    int found = KindOfName(name, kind);
    if (found < 0)
        found = kind;
    const bool plugin = m_basics->MainEnvironment(-1) > 0;
    switch (found) {
    case 0: {
        DataFile* file = AllocDataFile();
        if (file == nullptr)
            return 0;
        IOSetPointer();
        const bool read = m_basics->DiskRead(1, name, folder, const_cast<char*>(""), file, 0) != 0;
        ClearPointer();
        if (!read) {
            FreeDataFile(file);
            return 0;
        }
        if (IsBankFile(file))
            VTBankEdit(file, nullptr, app, this, folder);
        else
            VTPatchEdit(file, nullptr, app, this, folder);
        return 1;
    }
    case 1: {
        auto* set = static_cast<CWnd*>(VTGrp(kGrpKindLoad | kGrpReturnUncreated, app, this, folder, name));
        if (set != nullptr && !set->Create(nullptr, "", 3, CRect(0, 0, 400, 300), this, 0)) {
            delete set;
            return 0;
        }
        return set != nullptr ? 1 : 0;
    }
    case 2: {
        // This frame gives no child frames (code 80): the window is placed here.
        auto* dbase = static_cast<CWnd*>(VTDBase(kDBaseFile | kDBaseUnframed, GetVTExeInstance(), this, folder, name));
        if (dbase != nullptr && !dbase->Create(nullptr, "", 3, CRect(0, 0, 400, 300), this, 0)) {
            delete dbase;
            return 0;
        }
        return dbase != nullptr ? 1 : 0;
    }
    case 4:
        if (StudioChild() == nullptr)
            VTInstrumentList(nullptr, this);
        StudioDoc.DrvLoadSetup(0, folder, name);
        return 1;
    case 5:
        return LoadWorkspace(folder, name);
    case 6:
    case 10:
        if (!plugin)
            if (CWnd* studio = StudioChild())
                studio->SendMessage(32993, reinterpret_cast<WPARAM>(path), 0);
        return 1;
    case 13:
        if (plugin)
            return 0;
        if (CWnd* studio = StudioChild())
            studio->SendMessage(33075, 0, reinterpret_cast<LPARAM>(path));
        else
            MessageBox("Please open the Studio Window using the menu option 'File | New | Studio'\n"
                       "before installing an instrument module.",
                       nullptr, MB_OK);
        return 1;
    default:
        return 0;
    }
}

int CMainFrame::OpenBesideTheSet(const char* path)
{
    // The client has read or refused sets and Line 6 files itself, and said why.
    if (EndsWithNoCase(path, ".kls") || EndsWithNoCase(path, ".klg") || EndsWithNoCase(path, ".l6t"))
        return 0;
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    const int kind = KindOfName(name, 0);
    if (kind != kKindSysEx && kind != kKindMidiFile) {
        MessageBox(FormatText("Tonevault cannot open \"%s\".\n\nIt opens sets (.kls), and sends SysEx "
                              "(.syx) and standard MIDI (.mid) files to the instrument.",
                              name),
                   nullptr, MB_OK);
        return 0;
    }
    if (!SendableFile(path, kind))
        return 0;
    // As the studio sends such a file: the MIDI menu's send commands, their port choice included.
    int outPorts = 0;
    OUTNUMPORTS(&outPorts);
    if (outPorts == 0) {
        MessageBox(FormatText("\"%s\" was not sent: no MIDI OUT port is open.\n\nChoose the "
                              "instrument's port with MIDI > MIDI OUT Ports... and open the file "
                              "again.",
                              name),
                   nullptr, MB_OK);
        return 0;
    }
    const int port = ChooseMidiXPort();
    if (port < 0)
        return 0;
    if (kind == kKindSysEx)
        MidiXTransmit(path, port + 1);
    else
        SMFTransmit(path, port);
    return 1;
}

bool CMainFrame::SendableFile(const char* path, int kind)
{
    if (kind == kKindSysEx) {
        std::vector<BYTE> bytes;
        if (!ReadWhole(path, kCheckedWhole, &bytes))
            return true;
        if (bytes.empty()) {
            MessageBox(FormatText("\"%s\" was not sent: the file is empty.", ShownName(path)), nullptr, MB_OK);
            return false;
        }
        if (MidiXDataLength(bytes.data(), static_cast<long>(bytes.size())) == 0) {
            TellInvalidMidiX(this, path);
            return false;
        }
        return true;
    }
    HANDLE file = CreateFile(path, 0, 0, nullptr, 0, 0, nullptr);
    if (file == nullptr)
        return true;
    SMFFile midi(nullptr, file);
    midi.LoadSMFFile();
    DWORD messages = 0;
    midi.WalkTracks([&](const BYTE*, DWORD) { ++messages; });
    if (messages != 0)
        return true;
    // Nothing to send: the file's damage, when it has some, says why; else that it holds none.
    if (midi.m_fault != kSMFNoFault)
        midi.TellFault(this, m_basics, path, nullptr, "sent");
    else
        TellNoSysEx(this, path);
    return false;
}

// ---- transmitting ---------------------------------------------------------------------------------

void CMainFrame::DiskTransmit(const char* path, int port)
{
    DataFile* file = AllocDataFile();
    if (file == nullptr || path == nullptr) {
        FreeDataFile(file);
        return;
    }
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    if (m_basics->DiskRead(1, name, folder, const_cast<char*>(""), file, 0) != 0) {
        SetOutPort(file, port);
        m_basics->MidiIODataFile(this, 0, file, 1, nullptr);
        m_basics->DiskMidiAuto(folder, name, file, 0, nullptr, nullptr);
    }
    PostOwnedMessage(this, WM_FRAME_FREEDATAFILE, 0, reinterpret_cast<LPARAM>(file), &ReleasePostedDataFile);
}

void CMainFrame::DiskDBTransmit(const char* path, int port)
{
    if (path == nullptr)
        return;
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    VTDataList* list = nullptr;
    if (m_basics->DiskDataBaseRead(1, folder, name, &list) == 0 || list == nullptr)
        return;
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext) {
        DataFile* file = entry->m_pDataFile;
        if (file == nullptr)
            continue;
        // XTRA byte 12: the component is inactive in its set.
        if (const DFXtra* xtra = GetXtra(file); xtra != nullptr && xtra->m_setFlag != 0)
            continue;
        SetOutPort(file, port);
        m_basics->MidiIODataFile(this, 0, file, 1, nullptr);
        m_basics->DiskMidiAuto(folder, name, file, 0, nullptr, nullptr);
    }
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
        if (entry->m_pDataFile != nullptr)
            PostOwnedMessage(this, WM_FRAME_FREEDATAFILE, 0, reinterpret_cast<LPARAM>(entry->m_pDataFile),
                             &ReleasePostedDataFile);
    FreeDataList(list);
}

void CMainFrame::MidiXTransmit(const char* path, int port)
{
    if (path == nullptr)
        return;
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    DiskDirectoryFix(folder, 1, "");
    HANDLE in = nullptr;
    if (DiskOpenRead(name, &in) != kDiskOk) {
        DiskDirectoryFix(nullptr, 0);
        return;
    }
    int code = kDiskOk;
    const long length = DiskFileLength(in);
    // A file too long for one transfer is a read error rather than a cut-off dump.
    if (length > 0x7FFFFFFF)
        code = kDiskReadError;
    else if (length > 0) {
        IOSetPointer();
        DataFile* file = AllocDataFile();
        BYTE* bytes = nullptr;
        DWORD held = 0;
        const bool read = file != nullptr && AllocChunk(&bytes, &held, static_cast<DWORD>(length)) &&
                          ReadTest(in, bytes, static_cast<DWORD>(length)) == 0;
        const long data = read ? MidiXDataLength(bytes, length) : 0;
        if (read && data == 0) {
            TellInvalidMidiX(this, path);
        } else if (read && AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth))) {
            Synth* synth = file->m_pShdr;
            std::strcpy(synth->m_make, "MidiX");
            std::strcpy(synth->m_model, "Dump");
            synth->m_dataLength = static_cast<DWORD>(data);
            synth->m_portOut = static_cast<BYTE>(port != 0 ? port - 1 : m_basics->MainPortOut(-1));
            file->m_pBody = bytes;
            file->m_bodyLen = held;
            bytes = nullptr;
            m_basics->MidiIODataFile(this, 0, file, 1, nullptr);
            PostOwnedMessage(this, WM_FRAME_FREEDATAFILE, 0, reinterpret_cast<LPARAM>(file),
                             &ReleasePostedDataFile);
            file = nullptr;
        } else if (!read) {
            code = kDiskReadError;
        }
        FreeChunk(bytes, held);
        FreeDataFile(file);
        ClearPointer();
    }
    DiskAccessClose(in, code, folder, name);
}

void CMainFrame::SMFTransmit(const char* path, int port)
{
    HANDLE file = path != nullptr ? CreateFile(path, 0, 0, nullptr, 0, 0, nullptr) : nullptr;
    if (file == nullptr) {
        MessageBox("File Open Error!", nullptr, MB_OK);
        return;
    }
    VTSMFFile reader(file, port, m_basics);
    reader.LoadSMFFile();
    // The whole messages before a fault are still sent; then the user hears what was wrong.
    reader.ProcessSysXData(this);
    if (reader.m_file.m_fault != kSMFNoFault)
        reader.m_file.TellFault(this, m_basics, path, nullptr, "sent");
    else if (reader.m_sent == 0)
        TellNoSysEx(this, path);
}

// ---- the commands that choose a file ----------------------------------------------------------------

// The open dialog of the transmit commands, in the data folder (and subfolder when given); the
// chosen path, or an empty text when cancelled.
CString CMainFrame::ChooseFileToSend(const char* subfolder, const char* extension,
                                     const char* filter, const char* title)
{
    char data[256];
    m_basics->MainGetDataPath(data, sizeof data);
    if (subfolder != nullptr)
        FileAppendPath(data, subfolder);
    char folder[256] = {};
    char name[256] = {};
    if (!ChooseFile(true, extension, filter, title, data, kDialogFlags, folder, name))
        return CString();
    return FormatText("%s/%s", folder, name);
}

void CMainFrame::OnSendDataFile()
{
    const CString path = ChooseFileToSend(nullptr, nullptr, "VT Data File (*.*)|*.*|",
                                          "Choose Data File to Send?");
    if (path.IsEmpty())
        return;
    IOSetPointer();
    DiskTransmit(path, 0);
    ClearPointer();
}

void CMainFrame::OnSendCollection()
{
    const char* filter = m_basics->MainProgramType(-1) == 5
                             ? "Set|*.KLS;*.KLG|VT Data File (*.*)|*.*|"
                             : "Set/Collection|*.KLS;*.KLC;*.KLD;*.KLG|VT Collection (*.KLC)|*.KLC;*.KLD|"
                               "VT Set (*.KLS)|*.KLS;*.KLG|VT Data File (*.*)|*.*|";
    const CString path = ChooseFileToSend("Collection", "KLC", filter, "Choose Collection/Set to Send?");
    if (path.IsEmpty())
        return;
    IOSetPointer();
    DiskDBTransmit(path, 0);
    ClearPointer();
}

// The 0-based OUT port for a file: the first with fewer than two ports, else the port dialog's
// choice; -1 when the dialog was cancelled.
int CMainFrame::ChooseMidiXPort()
{
    int count = 0;
    OUTNUMPORTS(&count);
    if (count < 2)
        return 0;
    return RunMidiXTransferDialog(this, m_basics) == IDOK ? m_basics->MainMidiXPort(-1) : -1;
}

void CMainFrame::OnSendMidiX()
{
    const CString path = ChooseFileToSend(nullptr, "SYX", "VT MidiX File (*.SYX)|*.SYX|All Files (*.*)|*.*|",
                                          "Choose MIDIX File to Send?");
    if (path.IsEmpty())
        return;
    const int port = ChooseMidiXPort();
    if (port >= 0)
        MidiXTransmit(path, port + 1);
}

void CMainFrame::OnSendSMF()
{
    const CString path = ChooseFileToSend(nullptr, "MID", "MIDI File (*.MID)|*.MID|All Files (*.*)|*.*|",
                                          "Choose SMF File to Send?");
    if (path.IsEmpty())
        return;
    const int port = ChooseMidiXPort();
    if (port >= 0)
        SMFTransmit(path, port);
}
