// MacroHost: everything a macro run asks of the rest of the program (ports, the instrument record,
// settings, documents and windows), so the interpreter can run against a fake in tests.
#pragma once

#include <cstddef>
#include <string>

#include "hostshim/PostOwned.h"
#include "hostshim/Types.h"

struct Event;
struct Synth;

constexpr int kMacroLastChecksumType = 18;

// One macro's byte code and how many bytes of it may be read. The interpreter changes inline
// bytes in place (channel fill-in), so the code is writable.
struct MacroCode {
    BYTE* m_code = nullptr;
    size_t m_length = 0;
};

// Fields of the instrument record that runs read or write.
enum class SynthField {
    SysExChannel,   // the device number byte
    ChannelPos,     // channel-byte position in outgoing SysEx, 0 for none
    ChannelFormat,  // signed byte: above 15 the channel replaces the whole channel byte
    MidiChannel,
    StorageFormat,
    DeviceId,       // 16-bit, low byte first in the record
    ReceiveFlags,   // bit 0 ends with F7, 1 accepted lengths only, 2 any length, 3 default time-out
    CompanyId,
    PatchSize,
    DataLength,
    PortIn,
    PortOut,
    InstrumentId,   // the data-file ID
    ChildId,        // the second data-file ID
};

enum class SynthText { Make, Model };

// Where a host operation's message goes.
enum class MacroTarget {
    Document,        // the services object's document (an editor document, normally)
    SetDocument,     // the set document, when the document belongs to a set
    EditWindow,
    OwnWindow,       // the window that owns the services object (the main frame)
    SetWindow,
    StatusWindow,    // the transfer status window
    TransmitWindow,  // the transmit status window
};

// Settings of the settings block, read and written like the Main... accessors: a negative
// value reads, any other value is stored; the stored value is returned.
enum class MacroSetting {
    Environment,            // 0 stand-alone; 2 VST; 3 a host with a port provider
    ProgramType,
    Delay,                  // milliseconds added to SLEEP
    SynchronizedEditing,
    UpdatePatch,
    ShowTransmitWindow,
    AutoSense,
    ActivateOnMouseOver,
    ReceiveManualBulkDumps,
    PortIn,
    PortOut,
    MidiChannel,
    EchoMode,
    IncludeRealTimeEvents,
    BankRespondToPatchChange,
    DeleteKL9OnExit,
};

// Values of the services object's transfer state.
enum class MacroValue {
    ReceiveTimeout,            // ms for the next receive, 0 for the transport's own rule
    NoData,                    // set when a receive got nothing
    ReceiveState,              // the second receive-state flag
    SkipChecksum,
    TransfersOnCallingThread,
    AutoDetecting,             // receives wait 1,000 ms longer while set
    RetryOnTimeout,
    MidiDelay,                 // pause the transport puts between sent messages
    VerifyReceiving,
    StopBankLoop,
    QueueWasOn,                // the output port's queue state remembered by SetWriteToQueue
    RecvMode,                  // the seven transfer-state values, in order
    RecvBankLoop,
    RecvTotal,
    RecvCurrent,
    RecvFirst,
    RecvLast,
    RecvCount,
};

// Calls of the MIDI port layer; a and b as each call says.
enum class MacroPortCall {
    OutDelay,             // a port, b milliseconds
    ClearWaitForAck,      // a output port
    SetMaxSysExSpeed,     // a output port, b speed
    SetUSBPortSpeed,      // a output port, b value
    InOpenAll,            // a value (negative reads); answers the setting
    OutOpenAll,
    OutForceExit,         // a value
    InCloseExcept,        // a value
    OutCloseExcept,
    InOpenFromMap,        // a open all, b show per-device errors
    OutOpenFromMap,
    ShowPortErrors,       // answers whether per-device port errors are shown
    InPortMap,            // a value; no effect
    OutPortMap,
    InPortsDialog,        // runs the port dialog over the own window
    OutPortsDialog,
    InCloseAll,
    OutCloseAll,
    InOpenPorts,          // from the main INI; b show per-device errors
    OutOpenPorts,
    InCount,              // answers the number of open ports
    OutCount,
    OutExists,            // a output port; answers 1 when the port object exists
    OutGetWriteToQueue,   // a output port
    OutSetWriteToQueue,   // a output port
    OutOutputQueue,       // a output port: sends what it queued
};

// Receive filters held by the services object and the input port.
enum class SysExPattern {
    Accept,
    Decline,  // adds one while fewer than two are held; clearing removes both
    End,
    Cancel,   // the SysEx that cancels a receive, on the input port
};

class MacroHost {
public:
    virtual ~MacroHost() = default;

    // ---- Instrument record --------------------------------------------------------------------
    // synth may be null: a zero record.
    virtual int GetSynthField(const Synth* synth, SynthField field) = 0;
    virtual void SetSynthField(Synth* synth, SynthField field, int value) = 0;
    virtual std::string GetSynthText(const Synth* synth, SynthText which) = 0;
    // Logical byte n of data (length bytes) in the record's storage format; out-of-range bytes
    // read as 0 and are not written.
    virtual int GetByte(const Synth* synth, const BYTE* data, int length, int n) = 0;
    virtual void SetByte(const Synth* synth, BYTE* data, int length, int n, int value) = 0;
    // Checksum type (0 to kMacroLastChecksumType) over buffer (length bytes), written at store.
    // 1 when stored; 0 when the type is unknown or the ranges it needs lie outside buffer, and
    // then nothing is written.
    virtual int Checksum(BYTE* buffer, int length, int first, int type, int start, int count,
                          int store) = 0;

    // ---- Transport ----------------------------------------------------------------------------
    // -1 when the send is refused.
    virtual int SendDataPort(const BYTE* bytes, unsigned length, BYTE port) = 0;
    // Byte count or a negative code, -19 when nothing came. Writes at most length bytes.
    virtual int GetDataPort(BYTE* buffer, unsigned length, BYTE port) = 0;
    virtual int GetDataSkipPort(BYTE* buffer, unsigned length, unsigned skip, BYTE port) = 0;
    // The request the next receive sends once its input is armed. The host keeps a copy.
    virtual void SetPendingRequest(const BYTE* bytes, unsigned length, BYTE port) = 0;
    // Roland address and size transfer over buffer (length bytes at most); bytes consumed or a
    // negative code.
    virtual int MacroRoland(Synth* synth, BYTE* buffer, unsigned length, int address, int size,
                            int value, int receive) = 0;
    virtual void SerialMidiInAll(int mode) = 0;
    virtual void SerialTransmitDelay(int delay) = 0;
    // Queues or captures a pause (see CreateDelayEvent in EntryPoints.h).
    virtual void CreateDelayEvent(int port, unsigned milliseconds) = 0;
    // bytes may be null with length 0: no pattern.
    virtual void WaitForAck(int outPort, int inPort, const BYTE* bytes, unsigned length,
                            int value) = 0;
    // Null bytes clear the pattern. port is the output port (Cancel only).
    virtual void SetSysExPattern(SysExPattern which, const BYTE* bytes, unsigned length,
                                 int port) = 0;
    virtual int PortCall(MacroPortCall call, int a = 0, int b = 0) = 0;

    // ---- Services object ----------------------------------------------------------------------
    virtual int GetValue(MacroValue value) = 0;
    virtual void SetValue(MacroValue value, int v) = 0;
    virtual int Setting(MacroSetting setting, int value) = 0;
    // The 256 services variables; index is 0 to 255.
    virtual int GetBasicsVar(int index) = 0;
    virtual void SetBasicsVar(int index, int value) = 0;
    // Entry n (0 to 255) of the editor's macro table; an empty code when absent.
    virtual MacroCode EditMacro(int n) = 0;
    // The conversion file (a platform file handle), null when none is set.
    virtual HANDLE ConversionFile() = 0;
    // The event-list head while a transfer is captured, else null.
    virtual Event* EventListHead() = 0;
    // Shows a text in the transfer status window (see DisplayMessage in EntryPoints.h).
    virtual void DisplayMessage(const char* text) = 0;

    // ---- Documents and windows ----------------------------------------------------------------
    virtual bool HasTarget(MacroTarget target) = 0;
    // Blocking; 0 when the target is missing.
    virtual LRESULT SendTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // false when nothing was queued; a posted block then still belongs to the caller. With a
    // release the caller gives the block up with the call: release frees it whenever it is not
    // delivered (nothing queued, or its window gone before the message got there).
    virtual bool PostTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam,
                        HsPostRelease release = nullptr) = 0;
    // A window or document named by an earlier answer (object is that answer).
    virtual LRESULT SendToObject(LRESULT object, bool isDocument, UINT message, WPARAM wParam,
                                 LPARAM lParam) = 0;
    // The type of a document named by an earlier answer (17001 an editor document).
    virtual int DocumentType(LRESULT document) = 0;
    // The instrument identifier of the document's data; -1 without a document.
    virtual int DocumentInstrumentId() = 0;

    // ---- Waiting ------------------------------------------------------------------------------
    virtual void Sleep(unsigned milliseconds) = 0;
    // The wait event that the editor sets when a test ends.
    virtual bool HasWaitEvent() = 0;
    virtual void ResetWaitEvent() = 0;
    // true when the event was set within the time.
    virtual bool WaitForWaitEvent(unsigned milliseconds) = 0;

    // ---- System -------------------------------------------------------------------------------
    virtual void OsVersion(int* major, int* minor, int* build) = 0;
    virtual int PreferencesInt(const char* section, const char* key, int defaultValue) = 0;
    virtual std::string PreferencesString(const char* section, const char* key) = 0;
    // Hands an http or https URL to the platform's URL handler; never a shell.
    virtual void OpenUrl(const char* url) = 0;
    // Asks the main window to close in its usual order (it may ask to save, and may refuse).
    virtual void RequestQuit() = 0;
};
