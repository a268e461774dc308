// The tips window and its module state.
#include "shell/VTTips.h"

#include <cstdio>
#include <cstring>

#include "core/SharedDialogs.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"
#include "shell/VTApp.h"

// Shows a text file in an editable field inside a child frame, and saves it again. VTTips opens
// it: it asks the given window for a frame, creates a TVTTips in it, hands that to the frame and
// then places and shows the frame. OnCreate settles the file name from the mode and loads the text
// through TipsPath and TipsText; SaveText goes back through FileText. The menu and key table are
// module state shared by the tips windows, and VTFastTipsInitialize must run before VTTips passes
// them on. Their commands come back to RunCommand.
const char* const kNoTipsText = "Sorry, there are currently no tips\r\nfor the component or editor";

namespace {

constexpr const char* kCaption = "VT Fast Tips";
constexpr UINT kMenuId = 63;
// Command numbers as they arrive in the low word of WM_COMMAND and WM_UPDATE_CMDUI. A new one
// needs a case in both RunCommand and UpdateCommand.
constexpr UINT kCmdClose = 57602;
constexpr UINT kCmdSave = 57603;
constexpr UINT kCmdSaveAs = 57604;
constexpr UINT kCmdPrint = 57607;
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdCut = 57635;
constexpr UINT kCmdPaste = 57637;
constexpr UINT kCmdUndo = 57643;
constexpr UINT kCmdHelp = 57667;
constexpr DWORD kFieldStyle = 0x1C0186;
constexpr int kMetricScrollBar = 9;
// Files larger than this are not tips.
constexpr long kMaxTipsBytes = 16L << 20;

bool g_initialised = false;
HACCEL g_accel = nullptr;
HMENU g_menu = nullptr;

// An accelerator key as the platform matches it: the key code over the upper-case character.
constexpr int32_t Key(int code, char letter) { return code << 8 | letter; }

// Save, print and close, and the text field's own editing keys, with Control; Escape closes.
tagACCEL g_tipsKeys[] = {
    {static_cast<int32_t>(kCmdSave), Key(0x01, 'S'), 1, 0, 0},
    {static_cast<int32_t>(kCmdPrint), Key(0x23, 'P'), 1, 0, 0},
    {static_cast<int32_t>(kCmdClose), Key(0x0D, 'W'), 1, 0, 0},
    {static_cast<int32_t>(kCmdClose), Key(0x35, 0x1B), 0, 0, 0},
    {static_cast<int32_t>(kCmdUndo), Key(0x06, 'Z'), 1, 0, 0},
    {static_cast<int32_t>(kCmdCut), Key(0x07, 'X'), 1, 0, 0},
    {static_cast<int32_t>(kCmdCopy), Key(0x08, 'C'), 1, 0, 0},
    {static_cast<int32_t>(kCmdPaste), Key(0x09, 'V'), 1, 0, 0},
    {-1, 0, 0, 0, 0},
};

// Cuts the text to fit and ends it with a zero: a title field of 87 bytes keeps 86 characters.
// Null counts as empty. The two buffers must not overlap.
void CopyTipsText(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

// The name of the file of mode 0 (".hls") or 1 (".hlt"): the name up to its first dot with that
// ending; any other mode keeps the name.
std::string TipsFileName(const char* name, int mode)
{
    const std::string file = name;
    if (mode != 0 && mode != 1)
        return file;
    // "Bass.v2.txt" in mode 0 becomes "Bass.hls". Without a dot, find gives npos and the whole
    // name stays: "Bass" also becomes "Bass.hls". A name that already has the ending comes out
    // unchanged.
    return file.substr(0, file.find('.')) + (mode == 0 ? ".hls" : ".hlt");
}

// The field's text as a plain text file: line ends as line feeds.
std::string FileText(const std::string& shown)
{
    std::string text;
    text.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        // CR LF and a lone CR both give one line feed: "a\r\nb\rc" becomes "a\nb\nc". The LF after
        // a CR is skipped so that it does not count as a second line.
        if (shown[i] == '\r') {
            text += '\n';
            if (i + 1 < shown.size() && shown[i + 1] == '\n')
                ++i;
        } else {
            text += shown[i];
        }
    }
    return text;
}

}  // namespace

// ---- module state ----------------------------------------------------------------------------------

void VTFastTipsInitialize()
{
    if (g_initialised)
        return;
    g_initialised = true;
    // Fills in just what is still null, so a table or menu set earlier through VTTipsAccel or
    // VTTipsMenu is kept.
    if (g_accel == nullptr)
        g_accel = reinterpret_cast<HACCEL>(g_tipsKeys);
    // The menu of the child frame that holds a tips window; menus live as long as the process.
    if (g_menu == nullptr) {
        // Detach takes the handle out of the local object, whose destructor would otherwise
        // destroy the menu. If loading fails, g_menu stays null and is not tried again here.
        CMenu menu;
        if (menu.LoadMenu(kMenuId))
            g_menu = menu.Detach();
    }
}

// Reads and sets in one: null leaves the menu as it is and just returns it, which is how VTTips
// calls it.
HMENU VTTipsMenu(HMENU menu)
{
    if (menu != nullptr)
        g_menu = menu;
    return g_menu;
}

// Works like VTTipsMenu. The handle alone is stored, so the table behind it must outlive its use.
HACCEL VTTipsAccel(HACCEL table)
{
    if (table != nullptr)
        g_accel = table;
    return g_accel;
}

HINSTANCE VTTipsInstance()
{
    VTFastTipsInitialize();
    return GetVTExeInstance();
}

void* VTTipsArialFont()
{
    VTFastTipsInitialize();
    return nullptr;
}

// ---- paths and texts --------------------------------------------------------------------------------

std::string TipsPath(const char* folder, const char* name, int mode)
{
    // An empty path stands for a refused name; TutorLoadFile then shows the no-tips text, as for a
    // file that is not there.
    if (name == nullptr || !IsPlainName(name))
        return std::string();
    const std::string file = TipsFileName(name, mode);
    std::string path = folder != nullptr ? folder : "";
    // "Tips" and "Tips/" both lead to "Tips/Bass.hls", and "HD:" to "HD:Bass.hls". An empty folder
    // gives the bare name, not a path from the root.
    if (!path.empty() && path.back() != ':' && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + file;
}

std::string TipsText(const char* bytes, size_t length)
{
    std::string text;
    if (bytes == nullptr)
        return text;
    // The search for a zero byte stops at length, so the bytes need no terminator.
    const size_t end = strnlen(bytes, length);
    // Room for one added CR per 16 bytes, merely a starting size: the string grows when the lines
    // are shorter.
    text.reserve(end + end / 16);
    for (size_t i = 0; i < end; ++i) {
        // A file that already ends its lines with CR LF keeps them single.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            text += '\r';
        text += bytes[i];
    }
    return text;
}

// ---- the window ---------------------------------------------------------------------------------------

TVTTips::TVTTips(const char* folder, const char* name, int mode, const char* title)
    : m_mode(static_cast<BYTE>(mode))
{
    CopyTipsText(m_folder, sizeof m_folder, folder);
    CopyTipsText(m_name, sizeof m_name, name);
    // A null or empty title falls back to the general caption.
    CopyTipsText(m_title, sizeof m_title, title != nullptr && title[0] != '\0' ? title : kCaption);
}

TVTTips::~TVTTips() { delete m_edit; }

int TVTTips::OnCreate()
{
    SetWindowContextHelpId(kKind);
    m_edit = new CEdit;
    // Answering -1 to WM_CREATE refuses the window, so Create fails in VTTips, which then deletes
    // this object and with it the field.
    if (!m_edit->Create(kFieldStyle, CRect(0, 0, 20, 20), this, 0))
        return -1;
    // From here m_name is the real file name, ending included, so loading and saving use the same
    // one. TipsFileName returns a string of its own, which keeps source and target apart.
    CopyTipsText(m_name, sizeof m_name, TipsFileName(m_name, m_mode).c_str());
    TutorLoadFile(m_folder, m_name);
    SetFocus();
    return 0;
}

void TVTTips::TutorLoadFile(const char* folder, const char* name)
{
    if (m_edit == nullptr)
        return;
    // Mode 2 takes the name as it stands, because OnCreate has already given it its ending.
    std::string path = TipsPath(folder, name, 2);
    std::FILE* in = nullptr;
    if (!path.empty()) {
        Win2PosixPath(path.data(), false);
        in = std::fopen(path.c_str(), "rb");
    }
    if (in == nullptr) {
        m_edit->SetWindowText(kNoTipsText);
        return;
    }
    std::string bytes;
    char chunk[8192];
    size_t got = 0;
    bool fits = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        // Tested before the chunk is added, so no more than 16777216 bytes are held; a file of
        // exactly that size still loads.
        if (bytes.size() + got > static_cast<size_t>(kMaxTipsBytes)) {
            fits = false;
            break;
        }
        bytes.append(chunk, got);
    }
    std::fclose(in);
    if (!fits) {
        MessageBox("Failed to allocate memory for disk file!", kCaption, MB_OK);
        // The field keeps what it showed before.
        return;
    }
    m_edit->SetWindowText(TipsText(bytes.data(), bytes.size()).c_str());
}

std::string TVTTips::Text() const
{
    // Before OnCreate has made the field there is no text to read.
    if (m_edit == nullptr)
        return std::string();
    CString text;
    m_edit->GetWindowText(text);
    return static_cast<const char*>(text);
}

bool TVTTips::SaveText()
{
    std::string path = m_folder;
    if (!path.empty() && path.back() != ':' && path.back() != '/')
        path += '/';
    path += m_name;
    Win2PosixPath(path.data(), false);
    // The field's CR LF line ends become single line feeds, so a file that came with CR LF is
    // written back without the CRs.
    const std::string text = FileText(Text());
    if (HsWriteFileSafely(path.c_str(), text.data(), text.size()))
        return true;
    MessageBox(FormatText("The text could not be saved to:\n%s", path.c_str()), kCaption, MB_OK);
    return false;
}

bool TVTTips::SaveTextAs()
{
    // With a services object the dialog starts in the instruments folder, otherwise in the folder
    // the window already holds.
    if (m_basics != nullptr)
        m_basics->MainGetInstrPath(m_folder, sizeof m_folder);
    CFileDialog dialog(false, "TXT", m_name, 263, "VT Text (*.txt)|*.txt|All Files (*.*)|*.*|", this);
    dialog.m_ofn.lpstrInitialDir = m_folder;
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog was given m_folder by pointer, so the chosen path is split into local buffers
    // first. Copying them to the members makes a later plain save go to the new file too.
    char folder[256] = {};
    char name[256] = {};
    GenSplitFileName(dialog.GetPathName(), folder, name);
    CopyTipsText(m_folder, sizeof m_folder, folder);
    CopyTipsText(m_name, sizeof m_name, name);
    return SaveText();
}

void TVTTips::RunCommand(UINT command)
{
    switch (command) {
    case kCmdSave:
        // Without a name there is no file to write to, so saving turns into asking for one.
        if (m_name[0] == '\0')
            SaveTextAs();
        else
            SaveText();
        break;
    case kCmdSaveAs:
        SaveTextAs();
        break;
    case kCmdPrint:
        // Printing is not implemented on this platform.
        MessageBox("Max Fix", nullptr, MB_OK);
        break;
    case kCmdClose:
        // Destroying the frame takes this window with it, and its WM_DESTROY may delete this
        // object. Nothing on the way back to the caller may use a member.
        if (CWnd* frame = GetParent())
            frame->DestroyWindow();
        break;
    case kCmdHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kKind, 0);
        break;
    case kCmdUndo:
        if (m_edit != nullptr)
            m_edit->Undo();
        break;
    case kCmdCut:
        if (m_edit != nullptr)
            m_edit->Cut();
        break;
    case kCmdCopy:
        if (m_edit != nullptr)
            m_edit->Copy();
        break;
    case kCmdPaste:
        if (m_edit != nullptr)
            m_edit->Paste();
        break;
    default:
        break;
    }
}

void TVTTips::UpdateCommand(UINT command, CCmdUI* ui)
{
    int start = 0;
    int end = 0;
    switch (command) {
    case kCmdSave:
        ui->SetText("Save Text");
        ui->Enable(TRUE);
        break;
    case kCmdSaveAs:
        ui->SetText("Save Text As...");
        ui->Enable(TRUE);
        break;
    case kCmdPrint:
        ui->SetText("Print");
        ui->Enable(TRUE);
        break;
    case kCmdClose: case kCmdHelp: case kCmdPaste:
        ui->Enable(TRUE);
        break;
    case kCmdUndo:
        ui->Enable(m_edit != nullptr && m_edit->CanUndo());
        break;
    case kCmdCut: case kCmdCopy:
        // A bare caret gives equal ends, say 5 and 5, and disables the command; a selection from 5
        // to 9 enables it. Without a field both stay 0, with the same result as a caret.
        if (m_edit != nullptr)
            m_edit->GetSel(start, end);
        ui->Enable(start != end);
        break;
    default:
        return;
    }
    // Reached for the commands handled above; the default case returns earlier and leaves the
    // item's state untouched.
    ui->SetFnDefined(TRUE);
}

int TVTTips::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        // The window lives as long as its child frame.
        if (m_ownsItself)
            delete this;
        // The object may be gone by now, so the answer is a constant and the base class is not
        // called.
        return 1;
    case WM_SIZE:
        // Sizing can start before OnCreate has made the field.
        if (m_edit != nullptr && m_edit->m_hWnd != nullptr) {
            CRect client;
            GetClientRect(&client);
            m_edit->MoveWindow(0, 0, client.Width(), client.Height());
            m_edit->Invalidate();
        }
        return 0;
    case WM_COMMAND:
        RunCommand(static_cast<UINT>(wParam & 0xFFFF));
        return 1;
    case WM_UPDATE_CMDUI:
        if (auto* ui = reinterpret_cast<CCmdUI*>(lParam)) {
            UpdateCommand(static_cast<UINT>(wParam & 0xFFFF), ui);
            return 1;
        }
        return 0;
    case WM_USER: {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (record == nullptr)
            return 0;
        switch (record->m_code) {
        case 44:
            // The caller's buffers must hold 256 bytes each, since the copy is limited by the size
            // of the members and not by the caller's.
            if (record->m_args[0] != nullptr)
                CopyTipsText(static_cast<char*>(record->m_args[0]), sizeof m_folder, m_folder);
            if (record->m_args[1] != nullptr)
                CopyTipsText(static_cast<char*>(record->m_args[1]), sizeof m_name, m_name);
            return 1;
        case 34:
            // Hands out the object together with its kind, so the asker can tell what the pointer
            // refers to.
            record->m_args[1] = this;
            return kKind;
        case 2:
            // Sends the window's own title to the frame, in place of the general caption that
            // VTTips sets when it opens.
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_HOST_TITLE, 0, reinterpret_cast<LPARAM>(m_title));
            return 1;
        default:
            return 0;
        }
    }
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}

// ---- opening -----------------------------------------------------------------------------------------

bool VTTips(const char* folder, const char* name, int mode, void*, CWnd* window, const char* title)
{
    if (window == nullptr)
        return false;
    VTBasics* basics = GetVTBasics(window);
    // Without a services object the shared environment value decides.
    const int environment = basics != nullptr ? basics->MainEnvironment(-1) : VTBasics::Environment;
    // A plug-in host (a positive environment) shows no tips window.
    if (environment > 0)
        return false;
    // Must come before the record is filled, or the menu and key table could still be null there.
    VTFastTipsInitialize();
    DialogResourceScope resources;
    CRect client;
    window->GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    CRect frameRect;
    if (mode == 2) {
        // In a window of 1000 by 800 the frame runs from x 500 and y 20 down to y 400, leaving 16
        // and a scroll bar's width free on the right.
        frameRect = CRect(client.left + width / 2, client.top + 20,
                          client.right - GetSystemMetrics(kMetricScrollBar) - 16,
                          client.top + height / 2);
    } else {
        // The frame is 310 wide, 16 from the right edge: a width of 1000 gives x 674 to 984. A
        // window narrower than 326 counts as 326, so the left edge never falls below 0. A height
        // of 800 gives 266 * 2 = 532.
        const int across = width > 326 ? width : 326;
        frameRect = CRect(across - 326, 0, across - 16, height / 3 * 2);
    }
    Message record{};
    record.m_code = kRecCreateChild;
    record.m_args[0] = VTTipsMenu(nullptr);
    record.m_args[1] = VTTipsAccel(nullptr);
    // The record is on the stack and read during the call; the answer is the new frame, or null
    // when none is granted.
    auto* frame = reinterpret_cast<CWnd*>(window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)));
    if (frame == nullptr)
        return false;
    auto* tips = new TVTTips(folder, name, mode, title);
    tips->m_basics = basics;
    // The tips fill the frame from the start; a hosting frame sizes them again as it changes.
    if (!tips->Create(nullptr, tips->m_title, 3, CRect(0, 0, frameRect.Width(), frameRect.Height()),
                      frame, 1)) {
        // m_ownsItself is still false, so a WM_DESTROY during a failed Create does not delete the
        // object and this is its one deletion. The empty frame would otherwise stay behind.
        delete tips;
        frame->DestroyWindow();
        return false;
    }
    // From here the window's WM_DESTROY frees the object; this function must not.
    tips->m_ownsItself = true;
    // The child is handed over before the frame moves: a VTTipsFrame sets its first place and
    // passes on its size only once it hosts a window. Showing comes last, so the frame appears
    // filled and in place.
    frame->SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(tips));
    frame->SendMessage(WM_HOST_TITLE, 0, reinterpret_cast<LPARAM>(kCaption));
    frame->MoveWindow(frameRect.left, frameRect.top, frameRect.Width(), frameRect.Height());
    frame->ShowWindow(SW_SHOW);
    return true;
}
