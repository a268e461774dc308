// VTCustomControl: a control drawn and driven by a panel library found by name at run time. It
// hands the library's object a host object, forwards painting, mouse, timer, MIDI and value
// requests to it, keeps twenty local integers for it and stores its state in its own record.
// Without a library it is an empty framed rectangle. Its record is "CSTM".
#pragma once

#include <string>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/EdDocMessages.h"
#include "templates/MultiTable.h"

constexpr int kCustomLocalInts = 20;

class VTCustomControl : public VTControl, public VTCustomLibraryHost, public VTLibraryOwner {
public:
    explicit VTCustomControl(VTCallback& callback);
    ~VTCustomControl() override;

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int flags, CPoint& point) override;
    void RButtonUp(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    VTCommon* GetCommon(int) override { return nullptr; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon&, int) override {}
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void OnActivate() override;
    bool DeltaVal(int step, VTCommon* block) override;
    bool SetVal(int value, bool relative, VTCommon* block, int noHostNotify, bool transmit,
                bool force, bool queued) override;
    int GetData() override;
    void GetString(char* out, int size) override;
    int SetText(const char* text) override;
    void MIDIFlow(unsigned message, int port) override;
    void SysXFlow(unsigned char* data, unsigned length, int port) override;
    void GetStringForValue(char* out, int size, int value) override;
    void OnTimer(unsigned long tick) override;
    void MainThreadDiskLoadInit() override { LoadTheDll(); }
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    bool CanMouseWheel() override;
    unsigned GetMemSize() override { return sizeof(VTCustomControl); }
    VTCustomInterface* GetCustomInterface() override { return m_pLibrary; }
    VTCustomInterface* LibraryObject() override { return m_pLibrary; }

    void NRPNFlow(char channel, unsigned char parameterMSB, unsigned char parameterLSB,
                  unsigned char dataMSB, char dataLSB);
    // Releases the library, then finds and loads it again by the instrument's name or the
    // control's "Custom Dll" name.
    void LoadTheDll();
    bool LoadMultiControlDll();
    void LoadSingleControlDll();
    // Deletes the library's object, then unloads the library.
    void ReleaseTheDll();
    // The library named after the instrument definition: cut at its first slash, backslash or
    // colon, without blanks and without "Developer".
    static std::string MultiLibraryName(const char* definition);

    char m_libraryName[256] = {};
    int m_localInts[kCustomLocalInts] = {};
    VTAccess m_access;
    VTCustomInterface* m_pLibrary = nullptr;
    HMODULE m_hLibrary = nullptr;

private:
    // The template's "Linux" folder of panel libraries.
    std::string LibraryFolder();
    // The library object from a loaded library's factory, bound and initialised; false (the
    // library released) when the factory gives none.
    bool Bind(VTCustomInterface* object);
    void Refused(const char* name);
    void Message(const char* format, const std::string& path);
};

VTControl* CreateCustomControl(VTCallback& callback);
