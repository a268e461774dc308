// What recognition of incoming SysEx asks of the studio: the installed instruments, the quiet
// times of the input ports, new data files and Sets from the drivers, and the windows that
// show recognised data (the table of StudioWindows.h).
#include "studio/StudioServices.h"

#include <array>
#include <mutex>

#include "core/DataFile.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "midi/Recognition.h"
#include "studio/StudioWindows.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr int kPorts = 255;

class StudioInput final : public VTInputStudio {
public:
    VTDrvList* GetInstrDrvList() override { return StudioDoc.GetInstrDrvList(); }

    DWORD GetQuietUntil(int port) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return port >= 0 && port < kPorts ? m_quietUntil[port] : 0;
    }

    void ClearQuietUntil(int port) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (port >= 0 && port < kPorts)
            m_quietUntil[port] = 0;
    }

    DataFile* DrvLoadMidi(int mode, VTDrvList* driver) override
    {
        return StudioDoc.DrvLoadMidi(mode, driver);
    }

    void CreateNewSetInArray(CPtrArray& components, VTDrvList* instrument) override
    {
        StudioDoc.CreateNewSetInArray(components, instrument);
    }

    CWnd* OpenSetWindow(CWnd* owner) override
    {
        const StudioWindows* windows = GetStudioWindows();
        return windows != nullptr && windows->newSetWindow != nullptr
                   ? windows->newSetWindow(owner)
                   : nullptr;
    }

    CWnd* OpenBankWindow(DataFile* file, CWnd* owner) override
    {
        return Open(&StudioWindows::bankEdit, file, owner);
    }

    CWnd* OpenPatchEditor(DataFile* file, CWnd* owner) override
    {
        return Open(&StudioWindows::patchEdit, file, owner);
    }

private:
    // The window of the table's kind, which takes the file over; without one the file goes.
    static CWnd* Open(CWnd* (*StudioWindows::*kind)(DataFile*, CWnd*), DataFile* file,
                      CWnd* owner)
    {
        const StudioWindows* windows = GetStudioWindows();
        if (windows == nullptr || windows->*kind == nullptr) {
            FreeDataFile(file);
            return nullptr;
        }
        return (windows->*kind)(file, owner);
    }

    std::mutex m_lock;
    // Written by the studio window, which the single-instrument editor does not open.
    std::array<DWORD, kPorts> m_quietUntil{};
};

}  // namespace

void InstallStudioInput()
{
    static StudioInput input;
    SetVTInputStudio(&input);
}

