// The start of the program inside a host process: the plug-in's own file and instrument name,
// the check that the stand-alone program set the instrument up, the resource folder and the
// one-time configuration of the process-wide services.
#pragma once

#include "hostshim/App.h"
#include "hostshim/Threads.h"
#include "plugins/common/PluginFile.h"

class VTBasics;

// Box captions of the start.
constexpr const char* kPluginErrorCaption = "VT/ZD Plugin Error";
constexpr const char* kInternalErrorCaption = "VT Internal Error";

class TonevaultPluginAppAddin {
public:
    TonevaultPluginAppAddin();
    virtual ~TonevaultPluginAppAddin();
    TonevaultPluginAppAddin(const TonevaultPluginAppAddin&) = delete;
    TonevaultPluginAppAddin& operator=(const TonevaultPluginAppAddin&) = delete;

    VTBasics* GetBasics() { return m_basics; }
    void EnterCriticalSection() { ::EnterCriticalSection(&m_lock); }
    void LeaveCriticalSection() { ::LeaveCriticalSection(&m_lock); }

    // The plug-in's own file, found on the first call; null when not found.
    const char* GetCFPluginBundle();
    // out (256 bytes): the own file's path; false without one.
    bool GetURLFromCFBundle(char* out);
    // 1 once the instrument name is known (copied to out when given), else derives it.
    int GetPluginName(char* out);
    int GetInstrumentName(char* out) { return GetPluginName(out); }
    const char* GetInstrumentName() const { return m_instrumentName; }
    void SetInstrumentName(const char* name);
    const char* GetInstrumentPath() const { return m_instrumentPath; }

    bool VerifyPluginName();
    bool CreatePluginBundle();
    const char* GetPluginBundle() const;
    bool PluginInitInstance(int environment);
    void PluginExitInstance();
    bool IsInitialised() const { return m_initialised != 0; }

    void FindVstMax();
    void getVstMaxFromIniFile();
    void getVstMaxFromAutomationData() {}
    int GetVstMax() const { return m_vstMax; }

private:
    CRITICAL_SECTION m_lock{};
    char m_instrumentName[256] = {};
    char m_instrumentPath[256] = {};
    BYTE m_initialised = 0;
    short m_vstMax = 0;
    BYTE m_vstMaxRead = 0;
    VTBasics* m_basics = nullptr;
};

// The stand-alone program's resource folder from its "Program Path" (its executable's folder):
// share/tonevault beside that folder. Empty when the path has no "/".
void StandAloneResourceFolder(const char* programPath, char out[256]);
// The resource folder the plug-in takes its pictures and layouts from, once made.
bool CreateVTPluginBundle(const char* folder);
const char* GetVTPluginBundle();
// Writes a diagnostic line to the system log.
void NSLogC(const char* text);
// The plug-in's paths and run environment in the process-wide services statics.
void ConfigBasicsForPlugin(const char* instrument, int environment);
// The folder of the plug-in's own file, "/" ended; empty before the start found it.
const char* PluginBasePath();

// The start inside a host (both builds): false after a box or a quiet failure, nothing made.
bool PluginStart(CWinApp& app, TonevaultPluginAppAddin& addin, int environment);

// The platform's instance handle, kept by the application object's InitInstance.
HMODULE PluginModuleHandle();

// The application objects of the two builds.
class CTonevaultVSTiApp : public CWinApp, public TonevaultPluginAppAddin {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};

class CTonevaultAUApp : public CWinApp, public TonevaultPluginAppAddin {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
