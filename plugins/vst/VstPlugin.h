// The program as a VST 2.4 instrument: the effect (Plugin), which keeps one instance's set and
// settings, answers the host's questions, follows its MIDI, transport and parameters and
// produces silence; and the editor (Editor), which shows the plug-in client window inside the
// host's window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "hostshim/CString.h"
#include "hostshim/Types.h"
#include "plugins/common/HostFlavours.h"
#include "plugins/common/MidiTimeInfo.h"
#include "plugins/common/PluginClient.h"
#include "plugins/vst/AudioEffect.h"

class Plugin;

class Editor : public AEffEditor {
public:
    explicit Editor(Plugin* effect);
    ~Editor() override;

    bool getRect(ERect** rect) override;
    // parent: the host's X11 window. False without a display or such a window.
    bool open(void* parent) override;
    void close() override;
    // Runs the pending events of the editor's windows without waiting.
    void idle() override;

    TonevaultPluginClient& Client() { return m_client; }

private:
    TonevaultPluginClient m_client;
    Plugin* m_plugin;
    ERect m_rect{};
    HWND m_host = nullptr;  // the window made inside the host's
};

class Plugin : public AudioEffectX {
public:
    Plugin(vst::HostCallback host, const char* instrument, int vstMax);
    ~Plugin() override;

    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    void setProgram(int32_t index) override {}
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override { text[0] = 0; }
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    bool getEffectName(char* text) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    int32_t getVendorVersion() override { return 1200; }
    int32_t getPlugCategory() override { return vst::kCategorySynth; }
    int32_t canDo(const char* text) override;
    int32_t setBypass(bool on) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    void callPostUpdate() {}

    // A transport event (MIDITimeInfo's kinds) at a position in quarter notes.
    void MIDITimeInfo(int event, double beat);
    // An editor change for the host: the value of a parameter, and the begin (1) and end (0)
    // of an edit with the parameter's number at data.
    void AutomateParameter(int index, float value);
    void VstCmd(int command, void* data);

    VSTTonevaultPluginHostAddin& HostAddin() { return m_addin; }
    Editor* GetEditor() { return static_cast<Editor*>(getEditor()); }

private:
    VSTTonevaultPluginHostAddin m_addin;
    ::MIDITimeInfo m_transport;
    CString m_programName;
    double m_lastPosition = 0;
    int32_t m_parameterCount;
};

// The callbacks the program's windows are handed; each does nothing without a plug-in.
void VstAutomationCallback(int64_t plugin, int index, float value);
void VstCmdCallback(void* plugin, int command, void* data);

// Live effects in the process.
extern std::atomic<int> VTInstantiations;

// A name for a short field: lower-case vowels go one at a time, walking back from the end, while
// it has limit characters or more.
std::string ShortenedName(const char* name, size_t limit);
// The last count characters of text (all of a shorter one).
std::string LastCharacters(const std::string& text, size_t count);
