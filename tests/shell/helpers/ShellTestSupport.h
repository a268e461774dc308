// What the shell's tests share: the program's paths over the build's resource folder, a services
// object that records what would reach the MIDI ports, alerts answered without a person, and a
// main frame made as the program makes it but without the application loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"

namespace tvtest {

using ByteString = std::vector<unsigned char>;

// ConfigBasics once per process, then the single-instrument editor's program type.
void ConfigureShellPaths();

// Records the sends, pauses and data-file transfers instead of doing them (or, with forward set,
// before doing them); the settings it is told to report override the settings block.
class RecordingBasics : public VTBasics {
public:
    struct Send {
        ByteString bytes;
        int port;
    };
    struct Delay {
        int port;
        unsigned milliseconds;
    };
    struct Transfer {
        std::string make;
        ByteString body;
        DWORD dataLength;
        int outPort;
    };

    int SendDataPort(unsigned char* data, unsigned int length, unsigned char port) override;
    void CreateDelayEvent(int port, unsigned int milliseconds) override;
    int MidiIODataFile(CWnd* wnd, int mode, DataFile* file, int status, void* event) override;
    int MainAutoSave(int v) override;
    int MainAutoSaveMinutes(int v) override;

    std::vector<Send> sends;
    std::vector<Delay> delays;
    std::vector<Transfer> transfers;
    int autoSave = 0;
    int autoSaveMinutes = 0;
    bool forward = false;
};

// Answers every alert while it lives: the second button of a two-button question ("No", or
// "Cancel"), the first otherwise; records what each showed.
class ShellAlerts {
public:
    struct Alert {
        std::string caption;
        std::string text;
        std::vector<std::string> buttons;
    };
    ShellAlerts();
    ~ShellAlerts();
    ShellAlerts(const ShellAlerts&) = delete;
    ShellAlerts& operator=(const ShellAlerts&) = delete;

    int Count(const std::string& part) const;

    std::vector<Alert> alerts;

private:
    static int Answer(const HsAlert& alert, void* self);
};

// A main frame loaded as the program loads it, its services object replaced by a recording one.
class FrameUnderTest {
public:
    FrameUnderTest();
    ~FrameUnderTest();
    FrameUnderTest(const FrameUnderTest&) = delete;
    FrameUnderTest& operator=(const FrameUnderTest&) = delete;

    CMainFrame* frame = nullptr;
    RecordingBasics* basics = nullptr;  // the frame's, owned by it
    VTBasics* appBasics = nullptr;      // the application's
    ShellAlerts alerts;
};

// A window's place as "left,top widthxheight".
std::string PlaceText(int left, int top, int width, int height);
// Where a window lies in its parent's client area, and where a window that takes the parent's
// client area from x left, full height, lies.
std::string PlaceIn(CWnd& parent, CWnd& window);
std::string PlaceFrom(CWnd& parent, int left);
// Where the client's panes lie with all of them shown in a frame whose client area is width by
// height: the set list, the set area, the monitor, the collection and the client itself, each
// from the top-left corner of the frame's client area.
std::vector<std::string> PanePlaces(int width, int height);
// The same places as the client has them now, each measured by place(window).
std::vector<std::string> PanePlaces(VTClient& client, const std::function<std::string(CWnd&)>& place);

// Runs the main context until done() or ms milliseconds pass; done() at the end.
bool Pump(const std::function<bool()>& done, int ms = 2000);

// The bytes of a standard MIDI file: the header and one track per entry.
ByteString SmfFile(const std::vector<ByteString>& tracks);
// A track's bytes from events (each with its delta time before it) and the end of the track.
ByteString SmfTrack(const std::vector<ByteString>& events, bool endOfTrack = true);

// A data file of one patch of make with a body of length bytes; bank makes it a bank.
DataFile* MakeDataFile(const char* make, DWORD length, bool bank = false, WORD id = 1);
// Writes a set file of the data files (taken over) as folder/name.
bool WriteSetFile(const std::string& folder, const std::string& name,
                  const std::vector<DataFile*>& files);
// The patch names of the entries of the data folder's "Collections/Default.klc", read as the
// program reads it; nothing when it cannot be read.
std::vector<std::string> DefaultCollectionNames(VTBasics* basics);

}  // namespace tvtest
