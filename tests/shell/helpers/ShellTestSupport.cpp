// Shared support of the shell's tests.
#include "ShellTestSupport.h"

#include <chrono>
#include <cstring>

#include "hostshim/FreeFunctions.h"

#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "midi/InAMidi.h"
#include "midi/PortWatch.h"
#include "studio/VTStudioDoc.h"
#include "tests/core/DiskTestSupport.h"
#include "midi/OtAMidi.h"
#include "midi/MidiInPort.h"

namespace tvtest {

// The flag is process-wide, so each test may call this and only the first call does the work; the
// program type set then stays for the frames made later.
void ConfigureShellPaths()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitStaticVariablesOnce();
    ConfigBasics();
    VTBasics::ProgramType = 5;
    InAMidiInitialize();
}

// ---- RecordingBasics ------------------------------------------------------------------------------

int RecordingBasics::SendDataPort(unsigned char* data, unsigned int length, unsigned char port)
{
    // The bytes are copied before anything is forwarded, so the record holds them whatever becomes
    // of the caller's buffer.
    sends.push_back({ByteString(data, data + length), port});
    // Without forward the caller gets the full length back, as if all of it had gone out: 3 bytes
    // give 3.
    return forward ? VTBasics::SendDataPort(data, length, port) : static_cast<int>(length);
}

void RecordingBasics::CreateDelayEvent(int port, unsigned int milliseconds)
{
    delays.push_back({port, milliseconds});
    if (forward)
        VTBasics::CreateDelayEvent(port, milliseconds);
}

// The record is filled before any forwarding; mode, status and event are passed on but not
// recorded.
int RecordingBasics::MidiIODataFile(CWnd* wnd, int mode, DataFile* file, int status, void* event)
{
    const Synth* synth = GetSynth(file);
    // Zeroed, so a file without a synth leaves an empty make, length 0 and port 0.
    Transfer transfer{};
    if (synth != nullptr) {
        // Bounded by the array's size, because a make that fills it has no terminating zero.
        transfer.make.assign(synth->m_make, strnlen(synth->m_make, sizeof synth->m_make));
        transfer.dataLength = synth->m_dataLength;
        transfer.outPort = synth->m_portOut;
    }
    if (file != nullptr && file->m_pBody != nullptr)
        transfer.body.assign(file->m_pBody, file->m_pBody + file->m_bodyLen);
    transfers.push_back(transfer);
    return forward ? VTBasics::MidiIODataFile(wnd, mode, file, status, event) : 1;
}

// A negative value only asks; any other is stored and returned. At first MainAutoSave(-1) gives 0,
// and after MainAutoSave(1) it gives 1. The base class is not called, so tests set the field
// directly.
int RecordingBasics::MainAutoSave(int v) { return v < 0 ? autoSave : (autoSave = v); }
int RecordingBasics::MainAutoSaveMinutes(int v) { return v < 0 ? autoSaveMinutes : (autoSaveMinutes = v); }

// ---- ShellAlerts ----------------------------------------------------------------------------------

ShellAlerts::ShellAlerts() { HsSetAlertHook(&Answer, this); }
// Clears the hook instead of putting an earlier one back, so only one of these may live at a time.
ShellAlerts::~ShellAlerts() { HsSetAlertHook(nullptr, nullptr); }

int ShellAlerts::Answer(const HsAlert& alert, void* context)
{
    auto* self = static_cast<ShellAlerts*>(context);
    Alert seen{alert.caption != nullptr ? alert.caption : "", alert.text != nullptr ? alert.text : "", {}};
    for (int i = 0; i < alert.buttonCount; ++i)
        seen.buttons.emplace_back(alert.buttons[i] != nullptr ? alert.buttons[i] : "");
    self->alerts.push_back(seen);
    // The result is a button's index counted from 0: two buttons give 1, one or three give 0.
    return alert.buttonCount == 2 ? 1 : 0;
}

// Caption and text are joined by a newline, so a part may span both, as "Error in MIDI file.\n\n"
// with a path does. An alert counts once however often it holds the part.
int ShellAlerts::Count(const std::string& part) const
{
    int count = 0;
    for (const Alert& alert : alerts)
        if ((alert.caption + "\n" + alert.text).find(part) != std::string::npos)
            ++count;
    return count;
}

// ---- FrameUnderTest -------------------------------------------------------------------------------

FrameUnderTest::FrameUnderTest()
{
    // The alerts member is built before this body runs and destroyed after the destructor's, so
    // alerts raised while the frame loads or closes are answered too.
    ConfigureShellPaths();
    appBasics = AllocVTBasics(nullptr);
    appBasics->MainProgramType(5);
    StudioDoc.m_services = appBasics;
    frame = new CMainFrame(appBasics);
    // The swap comes before LoadFrame, so whatever loading sends through the frame's services is
    // recorded.
    delete frame->m_basics;
    basics = new RecordingBasics;
    frame->m_basics = basics;
    basics->m_ownerWnd = frame;
    MainFrameSetStartupMode(7);
    frame->LoadFrame(131, kMainFrameStyle, nullptr, nullptr);
}

// Recording, the distribute thread, the timer and the ports are shut down while the frame still
// exists; only then do the window and the frame go.
FrameUnderTest::~FrameUnderTest()
{
    MidiInStopRecord();
    CloseDistributeThread();
    InAMidiClearFrame(frame);
    WinMaintenanceTimerClose();
    MidiPortOutClosePorts();
    MidiPortInClosePorts();
    if (frame->m_hWnd != nullptr)
        frame->DestroyWindow();
    delete frame;
    // Cleared before the delete, so the global document doesn't keep a pointer to a freed object.
    StudioDoc.m_services = nullptr;
    delete appBasics;
}

std::string PlaceText(int left, int top, int width, int height)
{
    return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
           std::to_string(height);
}

std::string PlaceIn(CWnd& parent, CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates; this makes them relative to the parent's client
    // area.
    parent.ScreenToClient(&rect);
    return PlaceText(rect.left, rect.top, rect.Width(), rect.Height());
}

// With a client area of 800 by 600 and left 200 the result is "200,0 600x600".
std::string PlaceFrom(CWnd& parent, int left)
{
    CRect area;
    parent.GetClientRect(&area);
    return PlaceText(left, 0, area.Width() - left, area.Height());
}

// Worked out from the layout constants alone, without asking a window, as the expected value for
// the other overload; both must list the panes in the same order. The set area and the monitor
// share the middle column, which gets the width the side panes leave.
std::vector<std::string> PanePlaces(int width, int height)
{
    const int column = height - VTClient::kStatusBarHeight;
    const int setWidth = width - VTClient::kSetListWidth - VTClient::kDBaseWidth;
    const int setHeight = column - VTClient::kMonitorHeight;
    const int setLeft = VTClient::kSetListWidth;
    return {PlaceText(0, 0, VTClient::kSetListWidth, column), PlaceText(setLeft, 0, setWidth, setHeight),
            PlaceText(setLeft, setHeight, setWidth, VTClient::kMonitorHeight),
            PlaceText(setLeft + setWidth, 0, VTClient::kDBaseWidth, column), PlaceText(0, 0, width, column)};
}

std::vector<std::string> PanePlaces(VTClient& client, const std::function<std::string(CWnd&)>& place)
{
    return {place(client.m_listHost), place(client.m_setHost), place(client.m_monHost),
            place(client.m_dbaseHost), place(client)};
}

// done() is tested before the first message and once more at the end, so it must bear repeated
// calls. One that always returns false makes this a plain wait of ms.
bool Pump(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    return done();
}

// ---- files ----------------------------------------------------------------------------------------

namespace {

// Writes the lowest bytes of value, highest first, as MIDI files need: 96 in 2 bytes becomes 00
// 60.
void PutBE(ByteString& out, DWORD value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

ByteString SmfTrack(const std::vector<ByteString>& events, bool endOfTrack)
{
    ByteString track;
    for (const ByteString& event : events)
        track.insert(track.end(), event.begin(), event.end());
    if (endOfTrack)
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}

ByteString SmfFile(const std::vector<ByteString>& tracks)
{
    ByteString file = {'M', 'T', 'h', 'd'};
    // The header's length is 6 bytes: format 1, the number of tracks, and 96 ticks to a quarter
    // note.
    PutBE(file, 6, 4);
    PutBE(file, 1, 2);
    PutBE(file, static_cast<DWORD>(tracks.size()), 2);
    PutBE(file, 96, 2);
    for (const ByteString& track : tracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        // Taken from the bytes really present, so the length is right even for a track without its
        // end event.
        PutBE(file, static_cast<DWORD>(track.size()), 4);
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// The caller owns the returned file, unless it hands it on to WriteSetFile.
DataFile* MakeDataFile(const char* make, DWORD length, bool bank, WORD id)
{
    DataFile* file = disktest::MakePatchFile(1, length, id).release();
    std::memset(file->m_pShdr->m_make, 0, sizeof file->m_pShdr->m_make);
    // The array was zeroed and its last byte is left alone, so a make that is too long is cut but
    // still terminated.
    std::strncpy(file->m_pShdr->m_make, make, sizeof file->m_pShdr->m_make - 1);
    file->m_pShdr->m_keepsDefinedBits = bank ? 1 : 0;
    return file;
}

bool WriteSetFile(const std::string& folder, const std::string& name,
                  const std::vector<DataFile*>& files)
{
    VTDataList* list = disktest::MakeList(files);
    VTBasics basics;
    const bool written = DiskDataBaseWrite(&basics, 1, folder.c_str(), name.c_str(), list, true);
    // Frees the files whether or not the write succeeded; the caller must not use them afterwards.
    FreeListAndFiles(list);
    return written;
}

std::vector<std::string> DefaultCollectionNames(VTBasics* basics)
{
    char data[256] = {};
    basics->MainGetDataPath(data, sizeof data);
    const std::string folder = std::string(data) + "/Collections";
    std::vector<std::string> names;
    VTDataList* list = nullptr;
    if (!DiskDataBaseRead(basics, 1, folder.c_str(), "Default.klc", &list))
        return names;
    for (VTDataList* e = list; e != nullptr; e = e->m_pNext) {
        char name[VTBasics::kPatchNameSize + 1] = {};
        basics->GetPatchName(e->m_pDataFile, 0, name);
        names.emplace_back(name);
        // The name is already copied, so the file can go; the list's entries are freed after the
        // loop, which still needs their m_pNext.
        FreeDataFile(e->m_pDataFile);
    }
    FreeDataList(list);
    return names;
}

}  // namespace tvtest
