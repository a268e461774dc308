// VTMacroHost: the macro interpreter's host over a services object. Transfers go through the
// object's slots and transfer fields, port calls to the MIDI transport, settings to the settings
// block, and messages to the object's documents and windows.
#pragma once

#include <cstddef>
#include <string>

#include "macro/MacroHost.h"

class VTBasics;
class VTDoc;

// What macro runs need of the documents; the document code installs it. Without it a run
// reaches no document (messages answer 0).
struct MacroDocuments {
    LRESULT (*send)(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    int (*type)(VTDoc* doc) = nullptr;          // 17001 an editor document
    int (*instrumentId)(VTDoc* doc) = nullptr;  // of the document's data; -1 without data
};
void SetMacroDocuments(const MacroDocuments& documents);
// Installs the table that reaches documents through their VTDoc operations.
void InstallDocumentMacros();

// The length of compiled byte code whose extent nobody gave: up to and with its end byte,
// walked instruction by instruction within the largest compiled macro (30,000 bytes). Stops
// before an instruction that is invalid or would not fit.
size_t MacroCodeExtent(const BYTE* code);
constexpr size_t kMacroCodeLimit = 30000;

class VTMacroHost final : public MacroHost {
public:
    // synth is the run's instrument (null for a computation), whose input port a cancel
    // pattern is given to.
    VTMacroHost(VTBasics& basics, const Synth* synth) : m_basics(basics), m_synth(synth) {}

    int GetSynthField(const Synth* synth, SynthField field) override;
    void SetSynthField(Synth* synth, SynthField field, int value) override;
    std::string GetSynthText(const Synth* synth, SynthText which) override;
    int GetByte(const Synth* synth, const BYTE* data, int length, int n) override;
    void SetByte(const Synth* synth, BYTE* data, int length, int n, int value) override;
    int Checksum(BYTE* buffer, int length, int first, int type, int start, int count,
                 int store) override;

    int SendDataPort(const BYTE* bytes, unsigned length, BYTE port) override;
    int GetDataPort(BYTE* buffer, unsigned length, BYTE port) override;
    int GetDataSkipPort(BYTE* buffer, unsigned length, unsigned skip, BYTE port) override;
    void SetPendingRequest(const BYTE* bytes, unsigned length, BYTE port) override;
    int MacroRoland(Synth* synth, BYTE* buffer, unsigned length, int address, int size,
                    int value, int receive) override;
    void SerialMidiInAll(int mode) override;
    void SerialTransmitDelay(int delay) override;
    void CreateDelayEvent(int port, unsigned milliseconds) override;
    void WaitForAck(int outPort, int inPort, const BYTE* bytes, unsigned length,
                    int value) override;
    void SetSysExPattern(SysExPattern which, const BYTE* bytes, unsigned length,
                         int port) override;
    int PortCall(MacroPortCall call, int a, int b) override;

    int GetValue(MacroValue value) override;
    void SetValue(MacroValue value, int v) override;
    int Setting(MacroSetting setting, int value) override;
    int GetBasicsVar(int index) override;
    void SetBasicsVar(int index, int value) override;
    MacroCode EditMacro(int n) override;
    HANDLE ConversionFile() override;
    Event* EventListHead() override;
    void DisplayMessage(const char* text) override;

    bool HasTarget(MacroTarget target) override;
    LRESULT SendTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam,
                HsPostRelease release = nullptr) override;
    LRESULT SendToObject(LRESULT object, bool isDocument, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    int DocumentType(LRESULT document) override;
    int DocumentInstrumentId() override;

    void Sleep(unsigned milliseconds) override;
    bool HasWaitEvent() override;
    void ResetWaitEvent() override;
    bool WaitForWaitEvent(unsigned milliseconds) override;

    void OsVersion(int* major, int* minor, int* build) override;
    int PreferencesInt(const char* section, const char* key, int defaultValue) override;
    std::string PreferencesString(const char* section, const char* key) override;
    void OpenUrl(const char* url) override;
    void RequestQuit() override;

private:
    VTBasics& m_basics;
    const Synth* m_synth;
};
