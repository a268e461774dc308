// What the services object asks of the shell: the save prompt and the configuration of the
// single instrument; and the installation of every layer's services at start-up.
#include "shell/ShellServices.h"

#include "collection/DBaseModule.h"
#include "bank/BankModule.h"
#include "bank/BankServices.h"
#include "collection/TVTDBase.h"
#include "collection/exchange/Exchange.h"
#include "core/LayerServices.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/DataFileTransfer.h"
#include "midi/Transport.h"
#include "midi/VTMacroHost.h"
#include "sets/GrpModule.h"
#include "sets/SetServices.h"
#include "sets/UnisynImport.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "core/SharedDialogs.h"
#include "editor/CubaseVstXml.h"
#include "editor/VTEditModule.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "shell/VTTips.h"
#include "studio/StudioServices.h"
#include "studio/StudioWindows.h"

namespace {

class AppShellServices final : public VTShellServices {
public:
    int VerifySave(CWnd* parent, char* name) override { return RunVerifySave(parent, name); }
    int ConfigMonotrack(VTBasics& basics) override { return ::ConfigMonotrack(&basics); }
    bool ShowTips(const char* folder, const char* name, int mode, CWnd* window,
                  const char* title) override
    {
        // The program's main frame grants no child frames (asked, by an editor or a set window
        // that passes the question on, it raises its error box): its client, which covers its
        // client area, gives the tips a frame of their own.
        auto* frame = dynamic_cast<CMainFrame*>(window);
        if (frame == nullptr && window != nullptr)
            frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (frame != nullptr)
            window = frame->m_client.m_hWnd != nullptr ? &frame->m_client : nullptr;
        return VTTips(folder, name, mode, nullptr, window, title);
    }
};

// The patch number of a transfer, asked with the patch number dialog.
bool AskPatchNumber(const char* question, int* number)
{
    PchSelectorDlg dialog(AfxGetMainWnd());
    dialog.m_prompt = question != nullptr ? question : "";
    dialog.m_patch = *number;
    if (dialog.DoModal() != IDOK)
        return false;
    *number = dialog.m_patch;
    return true;
}

// The single-instrument editor has one set, the client's: a new set is that window, emptied
// once it agrees to give up what it holds.
CWnd* NewSetWindow(CWnd* frame)
{
    if (frame == nullptr)
        return nullptr;
    auto* client = reinterpret_cast<VTClient*>(frame->SendMessage(WM_FRAME_GETCLIENT));
    CWnd* set = client != nullptr ? client->SetWindow() : nullptr;
    if (set == nullptr || set->SendMessage(WM_SET_MAYCLOSE, kSetForAnother) != 0)
        return nullptr;
    set->SendMessage(WM_SET_CLOSEEDITORS);
    return set;
}

CWnd* BankEditWindow(DataFile* file, CWnd* frame)
{
    return VTBankEdit(file, nullptr, AfxGetApp(), frame, nullptr);
}

CWnd* PatchEditWindow(DataFile* file, CWnd* frame)
{
    return VTPatchEdit(file, nullptr, AfxGetApp(), frame, nullptr);
}

int AskWithOption(CWnd*, const char* text, const char* title, const char* yes, const char* no,
                  const char* option, bool* checked)
{
    int state = checked != nullptr && *checked ? 1 : 0;
    const int answer = MessageBoxWithOptionYesNo(text, title, &state, option, yes, no, nullptr);
    if (checked != nullptr)
        *checked = state != 0;
    return answer;
}

CWnd* CollectionWindow(int kind, CWnd* owner)
{
    // The main frame gives no child frames (code 80): the window is placed here.
    auto* window = kind == 1 ? static_cast<CWnd*>(VTDBase(kDBaseFile | kDBaseUnframed, nullptr, owner, nullptr, nullptr))
                             : NewCollectionWindow(owner);
    if (window != nullptr && !window->Create(nullptr, "", 3, CRect(40, 60, 440, 360), nullptr, 0)) {
        delete window;
        return nullptr;
    }
    return window;
}

CWnd* SetFileWindow(CWnd* owner, const char* folder, const char* name)
{
    return static_cast<CWnd*>(VTGrp(1, nullptr, owner, folder, name));
}

// The set goes to the collection as one entry (sub-code 35, flag word 1, the set as its value).
bool SetToCollection(CWnd* collection, CPtrArray& files)
{
    VTGrpDoc* set = CreateVTGrpDoc(collection, GetVTBasics(collection));
    if (set == nullptr)
        return false;
    if (!set->AddDataFiles(&files, true)) {
        delete set;
        return false;
    }
    files.RemoveAll();
    Message record{};
    record.m_code = 35;
    record.m_option = 1;
    record.m_args[2] = set;
    collection->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    return true;
}

const StudioWindows kStudioWindows{NewSetWindow,     BankEditWindow, PatchEditWindow,
                                   AskWithOption,    CollectionWindow, SetFileWindow,
                                   SetToCollection, UnisynImport,   WriteCubaseVstXml};

}  // namespace

void InstallLayerServices()
{
    InstallMidiTransport();
    InstallDocumentMacros();
    InstallStudioServices();
    InstallBankServices();
    InstallEditorBankMix();
    SetBankPatchEditor(VTPatchEdit);
    InstallSetServices();
    InstallDBaseWindow();
    InstallExchange();
    static AppShellServices shell;
    SetShellServices(&shell);
    SetStudioWindows(&kStudioWindows);
    SetPatchNumberPrompt(AskPatchNumber);
    SetDialogResourceInstances(GetVTExeInstance);
}
