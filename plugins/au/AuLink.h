// The Audio Unit instrument's instance: the Audio Unit flavour of the host add-in with the host
// transport tracker, the plug-in client window and the parameter model the host sees. The view
// library reaches it through property 64000 and calls its slot 24, so the order of its virtual
// operations is fixed: the add-in's 11, then those numbered below.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/HostView.h"
#include "plugins/common/HostFlavours.h"
#include "plugins/common/MidiTimeInfo.h"
#include "plugins/common/PluginClient.h"

class TonevaultAU;
class VTTemplate;
struct VTHostEvent;

class AUVTLink;

// The plug-in client window, which tells its link when it closes (the host released the view).
class AUClientWindow : public TonevaultPluginClient {
public:
    explicit AUClientWindow(AUVTLink& link) : m_link(link) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    AUVTLink& m_link;
};

class AUVTLink : public AUTonevaultPluginHostAddin, public ::MIDITimeInfo {
public:
    AUVTLink(const char* name, const char* path, TonevaultAU* au);
    ~AUVTLink() override;

    virtual void GetInstrumentInfoIni(char* out);                                           // 11
    // name: 256 bytes. 1 for a parameter of a template, -1 for a bank selector, 0 unknown.
    virtual int GetParameterInfo(unsigned id, char* name, int& min, int& max, int& def);   // 12
    // The value names of a parameter, kept for the instance's life; null when it has none.
    virtual const std::vector<const char*>* GetParameterValueStrings(unsigned id);         // 13
    // count 0 is set to the list's length; list, when given, gets the IDs.
    virtual void GetParameterList(unsigned* list, unsigned& count);                        // 14
    virtual int SaveState(unsigned char** data, long& length);                             // 15
    virtual int RestoreState(unsigned char* data, long length);                            // 16
    virtual bool GetParameter(unsigned id, float& value);                                  // 17
    virtual bool SetParameter(unsigned id, float value);                                   // 18
    virtual void HandleMidiEvent(unsigned status, unsigned channel, unsigned data1, unsigned data2);  // 19
    virtual void HandleSysEx(const unsigned char* data, unsigned length);                  // 20
    virtual void processTime(bool playing, bool changed, double sample, bool cycling, double cycleStart,
                             double cycleEnd, double beat, double tempo);                  // 21
    virtual void MIDITimeInfo(int event, double beat);                                      // 22
    virtual void CloseAUEditor();                                                           // 23
    // The editor's view for the host, or null (the Linux form of the Cocoa view).
    virtual HsHostView* CreateAUEditorForCocoa();                                           // 24

    bool Ready() const { return m_ready; }
    // Whether id is one of the listed parameters (the list is built first when need be).
    bool Lists(unsigned id);
    TonevaultPluginClient& Client() { return m_client; }
    // The client window is closing: the editor is gone.
    void ClientClosing();
    // The editor's value change (code 0) or gesture (1 begin, 2 end) for the host.
    void EditorEvent(int code, VTHostEvent* event);

    // The longest the view waits for the constructor, in steps of 100 ms.
    int m_readySteps = 100;

private:
    // The decided count of host parameters (0: none, the editor's changes go unreported).
    unsigned DecideParameterCount();
    VTTemplate* TemplateOfType(unsigned type);
    // The first set component of that type holding a bank.
    DataFile* BankOfType(unsigned type);

    std::atomic<bool> m_ready{false};
    char m_name[256] = {};
    char m_path[256] = {};
    char m_iniPath[256] = {};
    char m_infoIniPath[256] = {};
    std::vector<uint32_t> m_parameterIds;  // sorted but for the automation list's order
    std::mutex m_listLock;
    // Value names handed to the host: every list made stays until the instance goes.
    std::vector<std::unique_ptr<std::vector<std::string>>> m_valueStrings;
    std::vector<std::unique_ptr<std::vector<const char*>>> m_valueStringArrays;
    std::mutex m_stringsLock;
    AUClientWindow m_client{*this};
    std::atomic<bool> m_viewOpen{false};  // read on the render thread
    TonevaultAU* m_au;
    double m_lastPosition = 0;
    void* m_eventListener = nullptr;
    bool m_countDecided = false;
    unsigned m_parameterCount = 0;
};
