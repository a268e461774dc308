// Whole data-file transfers: a receive on a worker thread, whole or patch by patch, with its
// status window, retries and failure texts; a transmit on the caller's thread, patch by patch
// when the bank keeps per-patch bits; the patch bay switch around both.
#include "midi/DataFileTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/codec/NautilusDumps.h"
#include "midi/Transport.h"
#include "core/disk/NeighbourServices.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "macro/Interpreter.h"
#include "midi/FamilyTransfers.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

constexpr int kTransmit = 0;
constexpr int kReceive = 1;
// Both MidiIODataFile and MidiIODataFileFn return 0 for this mode without moving data.
constexpr int kExport = 2;

// Values of m_statusAnswer that end a receive. They differ in the worker, where only a skip,
// together with m_failOnSkip, marks a whole file as not defined.
constexpr int kStatusStop = 2;
constexpr int kStatusSkip = 3;

constexpr BYTE kManufacturerKurzweil = 7;
constexpr int kMacroAttempts = 3;
constexpr DWORD kRetryPauseMs = 300;
// Flags of a send: the first and the last patch of a series, and a series that covers the bank.
constexpr int kSendFirst = 1;
// The bits combine: a partial series of one patch carries 1 | 2 = 3, and a whole file carries 7.
constexpr int kSendLast = 2;
constexpr int kSendWholeBank = 4;
constexpr int kWholeFile = kSendFirst | kSendLast | kSendWholeBank;


// The input ports with a receive running, one entry per receive.
std::mutex g_portsLock;
// Guarded by g_portsLock, since the starting thread adds entries and the worker removes them.
std::vector<int> g_portsInUse;

// While this is null, receives run without a status window and PostToStatus returns false.
TransferStatusWindows* g_statusWindows = nullptr;
PatchNumberPrompt g_patchNumberPrompt = nullptr;

// One receive, handed to the worker, which frees it.
struct TransferRecord {
    // Kept as a handle, not a CWnd pointer, because the window may be gone by the time the worker
    // reports to it.
    HWND requester;
    DataFile* file;
    VTBasics* basics;
    bool status;
    // Signalled once the worker has finished its bookkeeping; may be null.
    HANDLE event;
};

void AddPortInUse(int port)
{
    std::lock_guard<std::mutex> hold(g_portsLock);
    g_portsInUse.push_back(port);
}

bool StatusAnswerEnds(const VTBasics& basics)
{
    const int answer = basics.m_statusAnswer;
    return answer == kStatusStop || answer == kStatusSkip;
}

bool PostToStatus(VTBasics& basics, UINT message, WPARAM wParam, LPARAM lParam)
{
    return basics.m_midiInStatus != nullptr && g_statusWindows != nullptr &&
           g_statusWindows->Post(basics.m_midiInStatus, message, wParam, lParam);
}

// A file without extra data counts as defined.
bool NotDefined(const DataFile* file)
{
    const DFXtra* xtra = GetXtra(file);
    return xtra != nullptr && xtra->m_notDefined != 0;
}

// Any nonzero value selects sending by patch, but only 1 also selects receiving by patch. With a
// value of 2 the bank is sent in patches and received whole.
bool UsesPatchBits(const Synth* synth) { return synth->m_usesPatchBits != 0; }
bool ReceivesPatchByPatch(const Synth* synth) { return synth->m_usesPatchBits == 1; }

// Flags every patch and the file defined or not.
void SetAllDefined(DataFile* file, bool defined)
{
    if (DFXtra* xtra = GetXtra(file))
        xtra->m_notDefined = defined ? 0 : 1;
    // In m_pBdef a set bit means not defined, hence 0xFF for a bank without any defined patch.
    if (file->m_pBdef != nullptr)
        std::memset(file->m_pBdef, defined ? 0x00 : 0xFF, file->m_bdefLen);
}

// Needs a selection list; callers test m_pSelection first. Patches past the end of the list count
// as not selected.
bool Selected(const DataFile* file, int patch)
{
    const CDWordArray* selection = file->m_pSelection;
    return patch < selection->GetSize() && (*selection)[patch] != 0;
}

bool TransmitAllowed(const DataFile* file, int patch)
{
    if (file->m_pTdef == nullptr || static_cast<DWORD>(patch) / 8 >= file->m_tdefLen)
        return true;
    // One bit a patch, lowest bit first, and a set bit bars sending: patch 10 is bit 2 of byte 1.
    // A missing or too short table bars nothing.
    return ((file->m_pTdef[patch / 8] >> (patch % 8)) & 1) == 0;
}

// The patches of a bank, limited to those whose bytes lie inside the body.
int PatchesInBody(const DataFile* file, const Synth* synth)
{
    // Guards the division below; a bank without a stride has no patches to walk.
    if (synth->m_patchStride == 0)
        return 0;
    // The division drops a partial patch at the end: a body of 1000 bytes with a stride of 256
    // gives 3 patches, even when the header claims 128.
    const DWORD inBody = file->m_bodyLen / synth->m_patchStride;
    return static_cast<int>(std::min<DWORD>({synth->m_patchCount, inBody, INT32_MAX}));
}

BYTE* PatchData(DataFile* file, const Synth* synth, int patch)
{
    // Widened before the multiplication so a large bank cannot overflow an int. There is no range
    // check here, so patch must lie below PatchesInBody.
    return file->m_pBody + static_cast<size_t>(patch) * synth->m_patchStride;
}

// The data length a family routine or macro works with: a patch's stride when it is given one
// patch, else the data length.
DWORD WorkLength(const Synth* synth, const unsigned char* data)
{
    // Only whether data is null matters here; its bytes are not read.
    return data != nullptr ? synth->m_patchStride : synth->m_dataLength;
}

// Sets the header's data length for the time of one family call on one patch.
class PatchLength {
public:
    PatchLength(Synth* synth, const unsigned char* data)
        : m_synth(synth), m_saved(synth->m_dataLength)
    {
        synth->m_dataLength = WorkLength(synth, data);
    }
    // Restores the length on leaving the scope, whatever the call did to it. In a receive this
    // happens before the variable-size step stores a new length, so that new length survives.
    ~PatchLength() { m_synth->m_dataLength = m_saved; }
    // A copy would write the saved length back a second time, possibly over a newer value.
    PatchLength(const PatchLength&) = delete;
    PatchLength& operator=(const PatchLength&) = delete;

private:
    Synth* m_synth;
    DWORD m_saved;
};

// Runs one of the data file's macros over data with the extent of its part known.
int RunFileMacro(VTBasics& basics, Synth* synth, BYTE* code, DWORD codeLength, BYTE* data,
                 DWORD length, int patch, int flags)
{
    // The macro's code is published on basics just for this call and cleared afterwards, so no
    // pointer into the data file's macro stays behind once the run is over.
    basics.m_macroCode = code;
    basics.m_macroCodeLength = codeLength;
    const int result =
        basics.MidiMacro(synth, code, data, length, synth->m_channel, patch, flags);
    basics.m_macroCode = nullptr;
    basics.m_macroCodeLength = 0;
    return result;
}

// The receive macro with its retries: -3 up to three tries in all, a retry request up to the
// retry limit, then -15. It receives into target, length bytes.
int ReceiveByMacro(VTBasics& basics, DataFile* file, Synth* synth, BYTE* target, DWORD length,
                   int patch)
{
    // Without a receive macro the result is 0, which MidiIODataFileFn treats neither as received
    // data nor as a failure to report.
    if (file->m_pRecv == nullptr || file->m_recvLen == 0)
        return 0;
    const bool kurzweil = synth->m_manufacturerId == kManufacturerKurzweil;
    // Stays on across all attempts. Each way out of the loop is a break, so the matching
    // switch-off below is reached.
    if (kurzweil)
        basics.SetKurzweilMode(true);
    // Counts runs, not repeats: it starts at 1 for the first run, so missing bytes lead to at most
    // three runs before the code is returned.
    int missing = 1;
    int retries = 0;
    int result;
    for (;;) {
        result = RunFileMacro(basics, synth, file->m_pRecv, file->m_recvLen, target, length,
                              patch, 0);
        // Tested before the macro's result, so a receive the user stopped or skipped is neither
        // retried nor reported as failed.
        if (StatusAnswerEnds(basics)) {
            result = 0;
            break;
        }
        if (result == kMacroMissingBytes && missing < kMacroAttempts) {
            ++missing;
            Sleep(kRetryPauseMs);
            continue;
        }
        if (basics.m_retryRequest != 0) {
            // Consumes the request, so the next run is judged on its own. With a limit of 2, the
            // first two requests each run the macro again and the third ends with -15. These
            // retries are counted apart from those for missing bytes.
            basics.m_retryRequest = 0;
            if (retries >= basics.m_retryLimit) {
                result = -15;
                break;
            }
            ++retries;
            Sleep(kRetryPauseMs);
            continue;
        }
        break;
    }
    if (kurzweil)
        basics.SetKurzweilMode(false);
    return result;
}

// The bank's patches that a macro transmit sends, in order.
std::vector<int> PatchesToSend(const DataFile* file, const Synth* synth, bool* wholeBank)
{
    std::vector<int> patches;
    const int count = PatchesInBody(file, synth);
    bool all = true;
    for (int i = 0; i < count; ++i) {
        // A selection takes precedence over the transmit bits; the bits count only when the file
        // has no selection.
        const bool chosen =
            file->m_pSelection != nullptr ? Selected(file, i) : TransmitAllowed(file, i);
        if (!chosen) {
            all = false;
            continue;
        }
        // A chosen patch that is not defined is left out of the list but does not clear wholeBank;
        // only a patch that is not chosen does that.
        if (VTBankNotDefined::GetPatchDefined(file, i))
            patches.push_back(i);
    }
    *wholeBank = all;
    return patches;
}

// The bytes the input port has taken since its receive began.
DWORD ArrivedAtPort(const VTBasics& basics, int port)
{
    // In this environment the host passes on the replies, so its own counter is read instead of a
    // port's.
    if (VTBasics::Environment == 3)
        return basics.m_hostReceivedBytes;
    DWORD received = 0;
    // Without an open port the count stays 0.
    if (MidiInPort* in = GetMidiInPort(port))
        in->GetProgress(nullptr, &received);
    return received;
}

void PostFailureText(VTBasics& basics, const Synth* synth, int result, int patch)
{
    const char* text = MacroErrorText(result);
    if (text == nullptr || result > -1)
        return;
    // When the instrument is set to go on after failures, running out of retries shows no message
    // for each patch.
    if (result == -15 && (synth->m_receiveFlags & kReceiveGoOnAfterFailure) != 0)
        return;
    char message[512];
    // The precisions limit the make to 16 and the model to 26 characters.
    int written = std::snprintf(message, sizeof message, "%s\nwhen receiving a %.16s %.26s",
                                text, synth->m_make, synth->m_model);
    // snprintf returns the length it wanted, so a value of 512 or more means the text was cut and
    // there is no room left for the entry number.
    if (patch >= 0 && written > 0 && static_cast<size_t>(written) < sizeof message) {
        // Number style 1 counts entries from 0, the others from 1: patch 0 shows as entry 0 or
        // entry 1.
        const int shown = patch + (static_cast<signed char>(synth->m_numberStyle) == 1 ? 0 : 1);
        std::snprintf(message + written, sizeof message - static_cast<size_t>(written),
                      " (entry %d)", shown);
    }
    DisplayMessage(basics, message);
}

}  // namespace

void SetTransferStatusWindows(TransferStatusWindows* windows) { g_statusWindows = windows; }
TransferStatusWindows* GetTransferStatusWindows() { return g_statusWindows; }
void SetPatchNumberPrompt(PatchNumberPrompt prompt) { g_patchNumberPrompt = prompt; }

bool PortInUse(int port)
{
    std::lock_guard<std::mutex> hold(g_portsLock);
    return std::find(g_portsInUse.begin(), g_portsInUse.end(), port) != g_portsInUse.end();
}

void MidiTransport::ClearPortReceiveState(VTBasics& basics, int port)
{
    std::lock_guard<std::mutex> hold(g_portsLock);
    // Port -1 frees every port; another number removes all the entries of that port.
    if (port == -1)
        g_portsInUse.clear();
    else
        std::erase(g_portsInUse, port);
}

// ---- Starting -----------------------------------------------------------------------------------

int MidiTransport::MidiIODataFile(VTBasics& basics, CWnd* wnd, int mode, DataFile* file, int status, void* event)
{
    // Sends run to their end on the calling thread, while receives are checked, prepared and
    // handed to MidiIOThreadEntry. For a receive, 1 means it was started, not that data arrived.
    Synth* synth = GetSynth(file);
    if (basics.m_blockMidi || synth == nullptr)
        return 0;
    basics.m_patchesDone = 0;
    if (mode == kExport)
        return 0;
    if (mode != kReceive) {
        // A file that is not defined has nothing to send, and a cancelled patch number prompt ends
        // the transfer before any MIDI goes out.
        if (NotDefined(file) || !GetNewPchNumber(basics, file, mode))
            return 0;
        return basics.MidiIODataFileFn(wnd, mode, file, status != 0, -1, nullptr);
    }

    const int port = synth->m_portIn;
    // Nothing could arrive: say so rather than wait for a reply in vain. (A host hands on the
    // replies itself.)
    if (VTBasics::Environment != 3 && (port < 0 || port >= basics.MidiInPortsCount())) {
        TellNoMidiPort(wnd, synth, true);
        return 0;
    }
    // Tested before the prompt and the status window, so a busy port leaves the file's device
    // number and any open window alone.
    if (PortInUse(port)) {
        char name[256];
        basics.InGetPortName(port, name);
        char text[512];
        std::snprintf(text, sizeof text,
                      "The MIDI IN port %d (%s)\nis currently in use with another MIDI "
                      "device.\nPlease retry when the port is free.",
                      port + 1, name);
        MessageBox(wnd, text, "MIDI I/O", 1);
        return 0;
    }
    if (!GetNewPchNumber(basics, file, mode))
        return 0;
    if (wnd != nullptr && status != 0 && g_statusWindows != nullptr) {
        // An open status window is reused and pointed at the new file, so a series of receives
        // shares one window.
        if (basics.m_midiInStatus == nullptr) {
            basics.m_midiInStatus = g_statusWindows->Create(
                basics, basics.GetIOParentWnd(wnd), file,
                status == 2 ? kStatusStyleKind2 : kStatusStyleOther);
            // The port is not yet marked in use and no record exists, so there is nothing to undo.
            if (basics.m_midiInStatus == nullptr)
                return 0;
        } else {
            g_statusWindows->SetDataFile(basics.m_midiInStatus, file);
        }
    }
    basics.m_expectedBytes = synth->m_dataLength;
    // Cleared for each receive; otherwise TellFailedReceive would report a failure of an earlier
    // one.
    basics.m_receiveOutcome = {};
    if (MidiInPort* in = GetMidiInPort(port))
        in->SetProgress(synth->m_dataLength, 0);

    // MidiIOThreadEntry takes over the record and deletes it. The file and basics are only pointed
    // to, so both must outlive the receive.
    auto* record = new (std::nothrow)
        TransferRecord{wnd != nullptr ? wnd->GetSafeHwnd() : nullptr, file, &basics, status != 0,
                       static_cast<HANDLE>(event)};
    if (record == nullptr)
        return 0;
    // Only a receive started with a window marks its port as in use.
    if (wnd != nullptr)
        AddPortInUse(port);
    // In polling mode the receive runs right here and is over when this returns. The record is
    // already deleted then, and the 1 says nothing of success; m_receiveOutcome does.
    if (basics.m_pollingMode) {
        MidiIOThreadEntry(record);
        return 1;
    }
    // The worker never ran, so its two duties fall to this branch: releasing the port and deleting
    // the record.
    if (AfxBeginThread(MidiIOThreadEntry, record) == nullptr) {
        if (wnd != nullptr)
            basics.ClearPortReceiveState(port);
        delete record;
        return 0;
    }
    return 1;
}

bool GetNewPchNumber(VTBasics& basics, DataFile* file, int direction)
{
    Synth* synth = GetSynth(file);
    // True means the transfer may go on, so each case that needs no question also answers true.
    // Only a cancelled prompt gives false.
    if (synth == nullptr || basics.MainPchPopupSelect(-1) == 0 || synth->m_hasDeviceId == 0 ||
        basics.MainEnvironment(-1) != 0 || g_patchNumberPrompt == nullptr)
        return true;
    char question[256];
    std::snprintf(question, sizeof question, "Please select the Patch # (PCH #) to %s a %.16s %.26s",
                  direction == kReceive ? kMacroErrorTexts[0] : kMacroErrorTexts[1],
                  synth->m_make, synth->m_model);
    // The number is split over two bytes, low byte first: a low byte of 5 and a high byte of 1
    // make 261.
    int number = synth->m_deviceId | (synth->m_deviceIdHigh << 8);
    if (!g_patchNumberPrompt(question, &number))
        return false;
    const int lowest = synth->m_minDeviceLow | (synth->m_minDeviceHigh << 8);
    const int highest = synth->m_maxDeviceLow | (synth->m_maxDeviceHigh << 8);
    // Out-of-range answers are moved to the nearest limit. Should the lowest exceed the highest,
    // the lowest wins.
    number = std::max(lowest, std::min(number, highest));
    // Written to the file's own header, so the choice stays in effect for later transfers of this
    // file.
    synth->m_deviceId = static_cast<BYTE>(number & 0xFF);
    synth->m_deviceIdHigh = static_cast<BYTE>((number >> 8) & 0xFF);
    return true;
}

void TellNoMidiPort(CWnd* owner, const Synth* synth, bool input)
{
    // Used when there is no header or when both names are empty. The longest name, \"the \" with
    // 16 and 26 characters and a space between, takes 47 and fits.
    char instrument[64] = "the instrument";
    if (synth != nullptr && (synth->m_make[0] != 0 || synth->m_model[0] != 0))
        std::snprintf(instrument, sizeof instrument, "the %.16s %.26s", synth->m_make, synth->m_model);
    char text[400];
    std::snprintf(text, sizeof text,
                  input ? "No MIDI IN port is open for %s: nothing can be received from it.\n\n"
                          "Connect the instrument, or choose its port in MIDI > MIDI IN Ports."
                        : "No MIDI OUT port is open for %s: nothing can be sent to it.\n\n"
                          "Connect the instrument, or choose its port in MIDI > MIDI OUT Ports.",
                  instrument);
    MessageBox(owner, text, "MIDI I/O", MB_OK | MB_ICONWARNING);
}

// True means that the user has been told and the caller should not play.
bool TellNoPortForNotes(VTBasics& basics, CWnd* owner, const Synth* synth, int port)
{
    // A host takes what is sent, and a capture writes it down: neither needs a port.
    if (basics.GetOPTData() != nullptr || basics.m_captureFile != nullptr || GetMidiOutPort(port) != nullptr)
        return false;
    TellNoMidiPort(owner, synth, false);
    return true;
}

bool TellFailedReceive(VTBasics& basics, CWnd* owner, const DataFile* file)
{
    const VTBasics::ReceiveOutcome& outcome = basics.m_receiveOutcome;
    const Synth* synth = GetSynth(file);
    // False also covers a receive the user stopped, since MidiIODataFileFn does not count those as
    // failures.
    if (outcome.failures == 0 || synth == nullptr)
        return false;
    char what[64];
    std::snprintf(what, sizeof what, "%.16s %.26s", synth->m_make, synth->m_model);
    std::string reason = "the instrument did not answer.";
    // Code -1 keeps the default reason. Other texts lose a leading \"ERROR! \", which is 7
    // characters long, so that they read on inside the sentence.
    if (const char* text = MacroErrorText(outcome.code); text != nullptr && outcome.code != -1)
        reason = std::strncmp(text, "ERROR! ", 7) == 0 ? text + 7 : text;
    char asked[96];
    std::snprintf(asked, sizeof asked, "Asked for %lu bytes, received %lu.",
                  static_cast<unsigned long>(outcome.asked), static_cast<unsigned long>(outcome.arrived));
    std::string message;
    // outcome.patch is -1 when the data was received as a whole; the wording then speaks of the
    // instrument instead of an entry.
    if (outcome.patch >= 0) {
        const int shown = outcome.patch + (static_cast<signed char>(synth->m_numberStyle) == 1 ? 0 : 1);
        message = "Receiving entry " + std::to_string(shown) + " of the " + what + " failed: " + reason +
                  "\n" + asked + "\n\n";
        // The entry named above is the first that failed; the others are given only as part of the
        // total.
        if (outcome.failures > 1)
            message += std::to_string(outcome.failures) + " entries were not received. ";
        message += "Entries not received are left as they were.";
    } else {
        message = std::string("Receiving the ") + what + " failed: " + reason + "\n" + asked + "\n\nThe " +
                  what + " is left as it was.";
    }
    MessageBox(owner, message.c_str(), "MIDI I/O", MB_OK | MB_ICONWARNING);
    return true;
}

// A program for a single instrument searches upwards from wnd for its host window by class name.
// Otherwise a nonzero environment uses the stored owner, and zero uses the parent frame of wnd.
// The result can be null.
CWnd* MidiTransport::GetIOParentWnd(VTBasics& basics, CWnd* wnd)
{
    if (VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram) {
        for (CWnd* at = wnd; at != nullptr; at = at->GetParent()) {
            const CRuntimeClass* cls = at->GetRuntimeClass();
            if (cls != nullptr && cls->m_lpszClassName != nullptr &&
                std::strcmp(cls->m_lpszClassName, "ZDHostWindow") == 0)
                return at;
        }
        OutputDebugString(
            "VTBasics::GetIOParentWnd - error! ZDHostWindow not found for MIDIIOWin to attach to");
        return nullptr;
    }
    if (VTBasics::Environment != 0)
        return basics.m_ownerWnd;
    return wnd != nullptr ? wnd->GetParentFrame() : nullptr;
}

// ---- Worker -------------------------------------------------------------------------------------

UINT MidiIOThreadEntry(void* argument)
{
    auto* record = static_cast<TransferRecord*>(argument);
    VTBasics& basics = *record->basics;
    DataFile* file = record->file;
    // Not tested for null because MidiIODataFile refuses a file without a header before it makes
    // the record.
    Synth* synth = GetSynth(file);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    basics.m_transferRunning = true;
    int result = 0;

    if (ReceivesPatchByPatch(synth)) {
        basics.m_perPatchMode = true;
        // The header's length is replaced during a selective receive and put back after the loop,
        // which each break also reaches.
        const DWORD savedLength = synth->m_dataLength;
        const int count = PatchesInBody(file, synth);
        int last = count - 1;
        if (file->m_pSelection != nullptr) {
            int selected = 0;
            // Stays -1 when nothing is selected; the loop below then skips every patch and
            // m_lastPatch is never true.
            last = -1;
            for (int i = 0; i < count; ++i) {
                if (Selected(file, i)) {
                    ++selected;
                    last = i;
                }
            }
            // The expected length covers the whole selection, as MidiIODataFileFn copies it to
            // m_expectedBytes: 3 patches with a stride of 256 give 768. The length of one patch
            // still comes from the stride.
            synth->m_dataLength = static_cast<DWORD>(selected) * synth->m_patchStride;
            if (basics.m_midiInStatus != nullptr &&
                !PostToStatus(basics, WM_COMMAND, kStatusPatchRange, selected))
                OutputDebugString("MidiIOThreadEntry - error! VTIOWin exists with no m_hWnd");
            basics.m_patchTotal = selected;
        } else {
            basics.m_patchTotal = static_cast<int>(std::min<DWORD>(DWORD{synth->m_patchCount}, INT32_MAX));
        }
        int counter = 0;
        for (int i = 0; i < count; ++i) {
            // The counter is the place in the series and i the place in the bank. With patches 4
            // and 9 selected, patch 9 has counter 1.
            basics.m_patchCounter = counter;
            basics.m_currentPatch = i;
            basics.m_firstPatch = counter == 0;
            basics.m_lastPatch = i == last;
            // Looked at before each patch, so a cancel between two patches asks the instrument for
            // nothing more.
            if (basics.m_cancelTransfer)
                break;
            if (file->m_pSelection != nullptr && !Selected(file, i))
                continue;
            result = basics.MidiIODataFileFn(nullptr, kReceive, file, record->status, i,
                                             PatchData(file, synth, i));
            ++counter;
            if (result > 0) {
                PostToStatus(basics, WM_VT_STATUSPATCH, static_cast<WPARAM>(counter), 0);
                // MidiIODataFileFn leaves a received patch marked not defined. It becomes defined
                // only here, and only when no retry is still being asked for.
                if (basics.m_retryRequest == 0)
                    VTBankNotDefined::SetPatchDefined(file, i);
            } else {
                if (StatusAnswerEnds(basics))
                    break;
                // The exchange clears the failure mark as it reads it, so the mark lets the series
                // pass one failure only. It is not reached when the header's flag already allows
                // going on.
                const bool goOn = (synth->m_receiveFlags & kReceiveGoOnAfterFailure) != 0 ||
                                  basics.m_receiveFailed.exchange(false) ||
                                  VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram;
                if (!goOn)
                    break;
                PostToStatus(basics, WM_VT_STATUSPATCH, static_cast<WPARAM>(counter), 0);
            }
            // Counts patches that failed but were passed over as well; a patch that ends the loop
            // is not counted.
            ++basics.m_patchesDone;
        }
        synth->m_dataLength = savedLength;
    } else {
        result = basics.MidiIODataFileFn(nullptr, kReceive, file, record->status, -1, nullptr);
        // Only a whole reply changes the marks: a failed or cancelled receive leaves the file
        // as defined as it was.
        if (result == 1)
            SetAllDefined(file, true);
        else if (basics.m_statusAnswer == kStatusSkip && basics.m_failOnSkip)
            SetAllDefined(file, false);
    }

    // Released before the requester is told, so a new receive started on that message finds the
    // port free.
    basics.ClearPortReceiveState(synth->m_portIn);
    if (!basics.m_keepStatusWindow)
        PostToStatus(basics, WM_VT_STATUSCLOSE, 0, 0);
    if (record->requester != nullptr) {
        // No message is sent when no window object belongs to the handle any more.
        if (CWnd* requester = CWnd::FromHandlePermanent(record->requester))
            requester->PostMessage(WM_VT_TRANSFERDONE, 0, reinterpret_cast<LPARAM>(file));
    }
    // The shared state is reset before the event is set, so a thread waiting on it sees the
    // transfer as ended.
    basics.m_transferRunning = false;
    basics.m_perPatchMode = false;
    basics.m_patchTotal = basics.m_patchCounter = basics.m_currentPatch = 0;
    basics.m_firstPatch = basics.m_lastPatch = false;
    basics.Patterns().m_headerLength = 0;
    basics.Patterns().m_ignoreCount = 0;
    if (record->event != nullptr)
        SetEvent(record->event);
    // Comes last because the requester, the file and the event are all read through the record.
    delete record;
    return static_cast<UINT>(result);
}

// ---- One transfer -------------------------------------------------------------------------------

int MidiTransport::MidiIODataFileFn(VTBasics& basics, CWnd*, int mode, DataFile* file, bool, int patch,
                               unsigned char* data)
{
    Synth* synth = GetSynth(file);
    if (synth == nullptr || mode == kExport)
        return 0;
    // With data the call works on one patch, without it on the whole body, so one of the two must
    // exist.
    if (data == nullptr && file->m_pBody == nullptr)
        return 0;
    basics.SerialTransmitDelay(0);
    // The patch bay must reach the instrument before any data moves. MidiPBayRevert below undoes
    // the switch, and no return lies between the two.
    basics.MidiPatchBay(synth);
    basics.SerialMidiInAll((synth->m_receiveFlags & kReceiveEndsWithF7) != 0 ? 0 : 1);
    basics.m_expectedBytes = synth->m_dataLength;
    basics.m_sentBytes = 0;

    int result;
    BYTE* target = data != nullptr ? data : file->m_pBody;
    const DWORD asked = WorkLength(synth, data);
    // The bytes from target to the end of the body. The min stops the unsigned subtraction from
    // wrapping: offset 768 in a body of 1000 leaves 232, an offset past the end leaves 0.
    const DWORD room = file->m_bodyLen - std::min<DWORD>(file->m_bodyLen,
                                                         static_cast<DWORD>(target - file->m_pBody));
    // A receive works on a copy that replaces the data only when a whole valid reply came: a
    // failed or cancelled one leaves every byte as it was.
    std::unique_ptr<BYTE[]> staged;
    // Taken before the request, so that a failure can tell how many bytes came during this
    // transfer alone.
    const DWORD arrivedBefore = mode == kReceive ? ArrivedAtPort(basics, synth->m_portIn) : 0;
    if (mode == kReceive) {
        // A macro works on what the body holds; the family routines refuse a dump larger.
        const DWORD length = synth->m_usesMacros != 0 ? std::min(asked, room) : asked;
        if (length > room) {
            result = -13;
        } else {
            // At least one byte is allocated, so an empty length still gives a valid buffer.
            staged.reset(new (std::nothrow) BYTE[std::max<DWORD>(length, 1)]);
            if (staged == nullptr) {
                result = -14;
            } else {
                // Starts from the present data because the full length is copied back on success:
                // bytes that a shorter reply does not reach keep their old values.
                std::memcpy(staged.get(), target, length);
                if (synth->m_usesMacros != 0) {
                    result = ReceiveByMacro(basics, file, synth, staged.get(), length, patch);
                } else {
                    // Lets the family routine see the length of one patch while it handles one;
                    // the scope ends before the length is read or changed further down.
                    PatchLength patchLength(synth, data);
                    result = basics.MidiIO(1, staged.get(), synth);
                }
            }
        }
    } else if (synth->m_usesMacros != 0) {
        if (UsesPatchBits(synth) && file->m_pBdef != nullptr) {
            bool wholeBank = false;
            const std::vector<int> patches = PatchesToSend(file, synth, &wholeBank);
            for (size_t n = 0; n < patches.size(); ++n) {
                // Checked between patches, so a patch already handed over is not cut short here.
                if (basics.m_cancelTransfer || basics.m_stopSeries)
                    break;
                // In a whole-bank send of three patches the flags run 5, 4, 6; in a partial one
                // they run 1, 0, 2.
                int flags = wholeBank ? kSendWholeBank : 0;
                if (n == 0)
                    flags |= kSendFirst;
                if (n + 1 == patches.size())
                    flags |= kSendLast;
                basics.MidiSendDataFile(file, patches[n], flags, PatchData(file, synth, patches[n]));
            }
        } else {
            basics.MidiSendDataFile(file, -1, kWholeFile, nullptr);
        }
        result = 1;
    } else if (asked > room) {
        result = -13;
    } else {
        nautilus::layout::AddressDumps(file);  // as MidiSendDataFile does
        PatchLength patchLength(synth, data);
        result = basics.MidiIO(0, target, synth);
    }

    if (mode == kReceive) {
        // Must match the length the staged copy was made with, as the check and the copy below run
        // over that buffer.
        const DWORD length = synth->m_usesMacros != 0 ? std::min(asked, room) : asked;
        // A reply cut off inside a SysEx message (a time-out) is never kept as data of a
        // smaller size.
        if (result > 0 && static_cast<DWORD>(result) < length && staged != nullptr &&
            EndsInsideSysEx(staged.get(), result))
            result = -2;
        VTBasics::ReceiveOutcome& outcome = basics.m_receiveOutcome;
        if (result > 0) {
            // The only place where received bytes enter the file; a negative or zero result never
            // gets here.
            std::memcpy(target, staged.get(), length);
            const DWORD n = static_cast<DWORD>(result);
            // Applies to whole-file receives only, since a patch has a fixed slot. A reply of 501
            // bytes gets a body of 502 and a data length of 501.
            if (data == nullptr && n != synth->m_dataLength) {
                // Variable-size data: the body takes the received length, kept even.
                const DWORD size = n + (n & 1);
                // The new block is obtained before the old one is freed, so the file keeps a body
                // when memory runs out.
                BYTE* body = reinterpret_cast<BYTE*>(::AllocMem(size));
                if (body == nullptr) {
                    result = 0;
                } else {
                    std::memcpy(body, file->m_pBody, std::min(n, file->m_bodyLen));
                    ::FreeMem(file->m_pBody, file->m_bodyLen);
                    // From here target points into the freed body and must not be used again.
                    file->m_pBody = body;
                    file->m_bodyLen = size;
                    synth->m_dataLength = n;
                }
            }
            // Flagged until the worker has seen the whole receive through.
            if (patch >= 0 && ReceivesPatchByPatch(synth))
                VTBankNotDefined::SetPatchDefined(file, patch, false);
            else if (DFXtra* xtra = GetXtra(file))
                xtra->m_notDefined = 1;
            ++outcome.taken;
        } else if (result < 0 && !StatusAnswerEnds(basics) && !basics.m_cancelTransfer) {
            const DWORD arrived = ArrivedAtPort(basics, synth->m_portIn);
            // A count lower than before means that the counter was restarted meanwhile, so it is
            // taken as it stands: 500 before and 120 now gives 120.
            const DWORD came = arrived >= arrivedBefore ? arrived - arrivedBefore : arrived;
            // Attempts that brought nothing at all were not answered.
            if (result == kMacroMissingBytes && came == 0)
                result = -1;
            // Only the first failure of a receive is recorded in detail; later ones just raise the
            // count.
            if (outcome.failures++ == 0) {
                outcome.code = result;
                outcome.patch = ReceivesPatchByPatch(synth) ? patch : -1;
                outcome.asked = length;
                outcome.arrived = came;
            }
            // In polling mode no text is shown from here; the outcome recorded above still holds
            // the failure for TellFailedReceive.
            if (!basics.m_pollingMode)
                PostFailureText(basics, synth, result, ReceivesPatchByPatch(synth) ? patch : -1);
        }
        if (result > 0) {
            synth->m_lastReceiveTime = basics.GetTime32();
            // Callers see only 1 or 0, which the worker relies on when it compares with 1. The
            // detailed code remains in m_receiveOutcome.
            result = 1;
        } else {
            result = 0;
        }
    }

    basics.MidiPBayRevert(synth);
    basics.SerialMidiInAll(0);
    // Reported after each transmit that gets this far, whatever its result.
    if (mode == kTransmit)
        basics.VTBasicsSentDataFile(file);
    return result;
}

// ---- Sending ------------------------------------------------------------------------------------

int MidiTransport::MidiSendDataFile(VTBasics& basics, DataFile* file, int patch, int flags, unsigned char* data)
{
    // Returns -1 when the file cannot be sent as it is, 0 when its macro is missing, and otherwise
    // the result of the macro or family routine.
    Synth* synth = GetSynth(file);
    if (synth == nullptr || NotDefined(file))
        return -1;
    BYTE* bytes = data != nullptr ? data : file->m_pBody;
    if (bytes == nullptr)
        return -1;
    const DWORD length = WorkLength(synth, data);
    // Refuses a length that would run past the body, measured from where bytes starts.
    if (length > file->m_bodyLen - std::min<DWORD>(file->m_bodyLen,
                                                   static_cast<DWORD>(bytes - file->m_pBody)))
        return -1;
    // Unless the header permits other data, a single patch must open with 0xF0, the start of a
    // SysEx message, while a whole body may open with any status byte from 0x80 up. Empty data
    // passes.
    if (synth->m_sendNonStatus == 0 && length > 0 &&
        (data != nullptr ? bytes[0] != 0xF0 : bytes[0] < 0x80))
        return -1;
    // The device takes a Nautilus bank's dumps where their heads say, whatever slot they are in.
    nautilus::layout::AddressDumps(file);
    if (synth->m_usesMacros == 0) {
        // The temporary is needed because MidiSend gets no length; the family code has to find it
        // in the header.
        PatchLength patchLength(synth, data);
        return basics.MidiSend(synth, bytes);
    }
    if (file->m_pTran == nullptr || file->m_tranLen == 0) {
        AutoFalseMsg("No Command Sequence to Transmit Data");
        return 0;
    }
    return RunFileMacro(basics, synth, file->m_pTran, file->m_tranLen, bytes, length, patch, flags);
}

// Walks every patch that lies in the body, regardless of selection and transmit bits, and does not
// set the whole-bank flag on them.
int MidiTransport::MidiSendDataFileAll(VTBasics& basics, DataFile* file)
{
    Synth* synth = GetSynth(file);
    if (synth == nullptr || NotDefined(file))
        return -1;
    if (!UsesPatchBits(synth))
        return basics.MidiSendDataFile(file, -1, kWholeFile, nullptr);
    const int count = PatchesInBody(file, synth);
    int result = 0;
    for (int i = 0; i < count; ++i) {
        int flags = 0;
        if (i == 0)
            flags |= kSendFirst;
        if (i == count - 1)
            flags |= kSendLast;
        result = basics.MidiSendDataFile(file, i, flags, PatchData(file, synth, i));
    }
    // The result of the last patch, or 0 for a bank without patches; earlier failures do not stop
    // the series.
    return result;
}

// ---- Patch bay ----------------------------------------------------------------------------------

int MidiTransport::MidiPatchBay(VTBasics& basics, Synth* synth)
{
    // Bit 0 turns the patch bay on, bit 1 asks for switching by hand, and bit 2 asks for the
    // switch back in MidiPBayRevert.
    if (synth == nullptr || (synth->m_patchBayBits & 0x01) == 0)
        return 0;
    if ((synth->m_patchBayBits & 0x02) != 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Switching to %.16s %.26s.\nPlease select Patch #%d on your patch bay "
                      "and\nPress OK when ready.",
                      synth->m_make, synth->m_model, synth->m_patchBay);
        // The box holds the transfer until it is closed; its answer is not looked at.
        MessageBox(nullptr, text, "Patch Bay Manual Switch", 17);
        return 1;
    }
    // A MIDI program change, two bytes long: channel 2 gives 0xC2, followed by the patch bay's
    // program from 0 to 127.
    BYTE change[2] = {static_cast<BYTE>(0xC0 + (synth->m_patchBayChannel & 0x0F)),
                      static_cast<BYTE>(synth->m_patchBay & 0x7F)};
    basics.SendDataPort(change, sizeof change, synth->m_patchBayPort);
    // The setting counts tenths of a second, so 5 gives 500 ms. The delay is queued on the
    // instrument's output port, ahead of the data that follows there.
    basics.CreateDelayEvent(synth->m_portOut, static_cast<unsigned>(basics.MainPatchBayTimeOut(-1)) * 100);
    return 1;
}

int MidiTransport::MidiPBayRevert(VTBasics& basics, Synth* synth)
{
    // Both bit 0 and bit 2 must be set: 0x05 passes, while 0x01 leaves the patch bay where it was
    // switched.
    if (synth == nullptr || (synth->m_patchBayBits & 0x05) != 0x05)
        return 0;
    const unsigned pause = static_cast<unsigned>(basics.MainPatchBayTimeOut(-1)) * 100;
    // The same pause is queued on the instrument's port before and after the change, so what was
    // sent earlier gets time before the switch and what follows waits for it.
    basics.CreateDelayEvent(synth->m_portOut, pause);
    BYTE change[2] = {static_cast<BYTE>(0xC0 + (synth->m_patchBayChannel & 0x0F)),
                      static_cast<BYTE>(synth->m_patchBayRevert & 0x7F)};
    basics.SendDataPort(change, sizeof change, synth->m_patchBayPort);
    basics.CreateDelayEvent(synth->m_portOut, pause);
    return 1;
}
