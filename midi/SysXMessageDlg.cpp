// The raw SysEx entry dialog (27) and the services object's entry that runs it.
#include "midi/SysXMessageDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"

namespace {

constexpr const char* kTitle = "New SysX";
constexpr const char* kRawSysEx = "Raw SysEx";
constexpr DWORD kSysXHelpContext = 562;

// A new empty file of its own in the temporary folder; its path, or empty when none could be
// made. The typed bytes never land on a name that another file may hold.
std::string MakeTemporaryFile()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && folder[0] != 0 ? folder : "/tmp") +
                       "/tonevault-sysx-XXXXXX.syx";
    // The 4 is the length of ".syx", which mkstemps leaves alone while it replaces the six X's in
    // place, so path then holds the name actually created.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    close(fd);
    return path;
}

}  // namespace

// Each run of ASCII letters and digits is one number and any other character separates, so "F0
// 41,10" in hexadecimal gives the three bytes F0, 41 and 10. Digits run together stay one number,
// of which the low byte is kept: "F041" gives 41.
std::vector<BYTE> ParseSysXText(const char* text, bool hexadecimal)
{
    std::vector<BYTE> bytes;
    std::string token;
    // The loop has no end test because the terminating null must pass through the body too: it
    // closes the last number before the break.
    for (const char* p = text != nullptr ? text : "";; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // The test against 0x80 keeps the locale from counting accented characters as part of a
        // number.
        if (c != 0 && c < 0x80 && std::isalnum(c)) {
            token += static_cast<char>(c);
            continue;
        }
        if (!token.empty()) {
            // Base 0 lets the prefix choose: "16", "0x10" and "020" all give 16.
            const long value = std::strtol(token.c_str(), nullptr, hexadecimal ? 16 : 0);
            bytes.push_back(static_cast<BYTE>(value & 0xFF));
            token.clear();
        }
        if (c == 0)
            break;
    }
    return bytes;
}

VTSysXMessageDlg::VTSysXMessageDlg(VTBasics*, CWnd* parent, int initialBase)
    : CDialog(kTemplate, parent), m_initialBase(initialBase)
{
}

void VTSysXMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kBase, m_base);
        DDX_Control(dx, kText, m_text);
        m_baseBound = true;
    }
}

BOOL VTSysXMessageDlg::OnInitDialog()
{
    // The inherited call comes first because it runs the data exchange that binds m_base and
    // m_text, which the next lines use.
    const BOOL result = CDialog::OnInitDialog();
    m_base.SetCurSel(m_initialBase);
    m_text.SetLimitText(kTextLimit);
    return result;
}

// Ownership passes to the caller; a second call returns null.
DataFile* VTSysXMessageDlg::TakeResult()
{
    DataFile* result = m_result;
    m_result = nullptr;
    return result;
}

// The bytes go through a temporary file because CreateMidiXFile takes a folder and a file name. On
// failure an earlier m_result is left as it was.
bool VTSysXMessageDlg::MakeResult(const std::vector<BYTE>& bytes)
{
    const std::string path = MakeTemporaryFile();
    if (path.empty() || !HsWriteFileSafely(path.c_str(), bytes.data(), bytes.size())) {
        if (!path.empty())
            unlink(path.c_str());
        MessageBox("Write failure!\nCancelling save", "Tonevault", MB_OK);
        return false;
    }
    // "/tmp/a.syx" splits into "/tmp" and "a.syx"; a slash is always found, since
    // MakeTemporaryFile puts one before the name.
    const size_t slash = path.rfind('/');
    DataFile* file = CreateMidiXFile(path.substr(0, slash).c_str(), path.c_str() + slash + 1);
    // Removed before the result is checked, so that neither outcome leaves the temporary file
    // behind.
    unlink(path.c_str());
    if (file == nullptr) {
        MessageBox("Write failure!\nCancelling save", "Tonevault", MB_OK);
        return false;
    }
    if (m_result != nullptr)
        FreeDataFile(m_result);
    m_result = file;
    return true;
}

void VTSysXMessageDlg::OnOK()
{
    CWnd* field = GetDlgItem(kText);
    if (field == nullptr || field->m_hWnd == nullptr) {
        MessageBox("Error finding text window!\nCancelling operation.", kTitle, MB_OK);
        EndDialog(IDCANCEL);
        return;
    }
    CString text;
    GetDlgItemText(kText, text);
    if (text.IsEmpty()) {
        if (MessageBox("No SysX message!\nCancel operation?", kTitle, MB_YESNO) == IDYES)
            EndDialog(IDCANCEL);
        return;
    }
    const bool hexadecimal = !m_baseBound || m_base.GetCurSel() == kHexadecimal;
    const std::vector<BYTE> bytes = ParseSysXText(text, hexadecimal);
    // Text made only of separators, such as "- -", passes the IsEmpty test but yields no bytes.
    if (bytes.empty()) {
        MessageBox("Warning! No MIDIX file created!\nCancelling.", kTitle, MB_OK);
        return;
    }
    // When this fails the dialog stays open with the typed text, so the user can try again.
    if (MakeResult(bytes))
        EndDialog(IDOK);
}

int VTSysXMessageDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kHelp) {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kSysXHelpContext, 0);
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

LRESULT VTSysXMessageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // Cleared once the window is gone, so OnOK no longer asks m_base for its selection and
        // falls back to hexadecimal.
        m_baseBound = false;
        return result;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

DataFile* MidiTransport::VTSysXMessage(VTBasics& basics, CWnd* parent)
{
    VTSysXMessageDlg dialog(&basics, parent, VTSysXMessageDlg::kHexadecimal);
    const intptr_t answer = dialog.DoModal();
    // Taken whatever the answer was, since a result left by a dialog that did not end with IDOK
    // has to be freed here.
    DataFile* file = dialog.TakeResult();
    if (file == nullptr)
        return nullptr;
    if (answer != IDOK) {
        basics.FreeDataFile(file);
        return nullptr;
    }
    basics.AddDataFileComponents(file, 0, nullptr);
    if (DFXtra* xtra = GetXtra(file))
        xtra->m_notDefined = 0;
    if (file->m_pFile != nullptr && file->m_fileLen > 0) {
        // m_fileLen is the room in m_pFile including the final null: with 4, the text is cut to
        // "Raw".
        std::strncpy(file->m_pFile, kRawSysEx, file->m_fileLen - 1);
        file->m_pFile[file->m_fileLen - 1] = 0;
    }
    return file;
}
