// Custom sets: a named selection across the studio, stored in "Custom Sets.ini" (set view) or
// "Custom Collections.ini" (tree view) in the data folder, made with the text-input dialog and
// applied through the custom set dialog.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

namespace {

// Longest set name in characters, without the closing zero. The buffers that take a name are
// kNameLength + 1 bytes long, so a change here resizes them together.
constexpr int kNameLength = 79;
// This section lists the sets as NumberOfSets, SetName0, SetName1 and so on, while the contents of
// each set stand in a section under the set's own name.
constexpr const char* kListSection = "Set";
constexpr UINT kListControl = 101;
constexpr UINT kExactControl = 103;
constexpr UINT kLabelControl = 16010;
constexpr UINT kTextControl = 16000;

CString CustomFile(VTBasics* basics, bool collectionMode)
{
    char folder[256] = {};
    if (basics != nullptr)
        basics->MainGetDataPath(folder, sizeof folder);
    CString file = folder;
    // Sets and collections are kept in separate files, so one of each may carry the same name.
    file += collectionMode ? "/Custom Collections.ini" : "/Custom Sets.ini";
    return file;
}

int TemplateId(const VTDrvList* driver)
{
    const Synth* format = studio::TemplateSynth(driver);
    // A driver without a template gets 0, so callers can compare or print the ID without a null
    // check.
    return format != nullptr ? format->m_instrumentId : 0;
}

// The name becomes a section of the file: its brackets, a line break, or the list's own section
// would corrupt it.
const char* RefusedName(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return "Please enter a name.";
    if (std::strpbrk(name, "[]\r\n") != nullptr)
        return "A name may not hold the characters [ and ] or a line break.";
    if (studio::SameName(name, kListSection))
        return "\"Set\" is reserved; please choose another name.";
    // Null means accepted. InputDlg::OnOK shows any other result as its message and keeps the
    // dialog open.
    return nullptr;
}

// One driver entry of a custom set: "id,channel,port" or "id,channel,port,selected,autoLoad".
struct Entry {
    // Becomes true once at least one number was read; both loading loops skip an entry without it.
    bool valid = false;
    int id = 0;
    int channel = 0;
    int port = 0;
    // Ends up in the instrument's m_selected, and autoLoad in the driver's m_autoLoad. Entries
    // made in tree view carry neither.
    int chosen = 0;
    int autoLoad = 0;
};

Entry ReadEntry(const char* file, const char* section, int n, const char* defaultText)
{
    char key[32];
    // Large enough for the longest entry: five numbers of up to 11 characters, four commas and the
    // closing zero make 60 bytes.
    char value[64] = {};
    std::snprintf(key, sizeof key, "DriverId%d", n);
    GetPrivateProfileString(section, key, defaultText, value, sizeof value, file);
    Entry entry;
    // sscanf stops at the first number it cannot read and leaves the later fields at zero.
    // "12,3,1" gives ID 12, channel 3 and port 1 with chosen and autoLoad 0, so one reader serves
    // both entry forms.
    entry.valid = std::sscanf(value, "%d,%d,%d,%d,%d", &entry.id, &entry.channel, &entry.port, &entry.chosen,
                              &entry.autoLoad) >= 1;
    return entry;
}

}  // namespace

// ---- The text-input dialog ----------------------------------------------------------------------

InputDlg::InputDlg(CWnd* parent, const char* labelText, const char* titleText)
    : CDialog(16000, parent), label(labelText != nullptr ? labelText : ""), title(titleText != nullptr ? titleText : "")
{
}

BOOL InputDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // An empty title leaves the caption that the dialog template provides.
    if (!title.IsEmpty())
        SetWindowText(title);
    SetDlgItemText(kLabelControl, label);
    SetDlgItemText(kTextControl, text);
    return result;
}

void InputDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kTextControl, text);
    DDV_MaxChars(dx, text, kNameLength);
}

void InputDlg::OnOK()
{
    // Brings the typed text into the member first, because the length cut and the check below work
    // on the member and not on the control.
    UpdateData(TRUE);
    // Cuts the name to 79 characters whatever the control let through. A longer one would be
    // stored whole but read back shortened into the 80-byte buffers, and would then no longer
    // match its own section.
    if (text.GetLength() > kNameLength)
        text = std::string(text).substr(0, kNameLength).c_str();
    if (check != nullptr)
        if (const char* why = check(text)) {
            MessageBox(why, studio::kTitle, MB_OK);
            // Returning without CDialog::OnOK leaves the dialog open with the typed text, so the
            // user can correct it.
            return;
        }
    CDialog::OnOK();
}

// ---- The custom set dialog ----------------------------------------------------------------------

CustomSetDlg::CustomSetDlg(CWnd* parent, bool collection, VTBasics* services)
    : CDialog(15999, parent), collectionMode(collection), basics(services)
{
}

void CustomSetDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kExactControl, exactCheck);
    // Moves the selected row's text into name; GetCustomSet hands that text on as the section to
    // load.
    DDX_LBString(dx, kListControl, name);
    DDX_Control(dx, kListControl, list);
    DDX_Check(dx, kExactControl, exact);
}

BOOL CustomSetDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (collectionMode)
        SetWindowText("Choose a Custom Collection");
    list.ResetContent();
    const CString file = CustomFile(basics, collectionMode);
    // A missing file or key counts as 0 sets, which leaves the list empty.
    const int count = GetPrivateProfileInt(kListSection, "NumberOfSets", 0, file);
    for (int n = 0; n < count; ++n) {
        char key[32];
        char value[kNameLength + 1] = {};
        std::snprintf(key, sizeof key, "SetName%d", n);
        GetPrivateProfileString(kListSection, key, "", value, sizeof value, file);
        list.AddString(value);
    }
    return result;
}

int CustomSetDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control ID and the high word the notification code. Code 321
    // from the list takes the same path as the OK button.
    if (message == WM_COMMAND && wParam == (WPARAM{321} << 16 | kListControl)) {
        OnOK();
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- Making and applying custom sets ------------------------------------------------------------

int TVTDrvLstWnd::GetCustomSet(char* nameOut, int* exactOut, bool collectionMode)
{
    // Dialog templates are looked up through the current resource handle, so it is pointed at this
    // program while the dialog exists and put back afterwards for the caller.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    CustomSetDlg dialog(this, collectionMode, basics);
    const auto result = static_cast<int>(dialog.DoModal());
    AfxSetResourceHandle(previous);
    if (result == IDOK) {
        // nameOut must have room for 80 bytes. After a cancel neither output is touched, so
        // callers have to test the result before using them.
        studio::CopyText(nameOut, kNameLength + 1, dialog.name);
        if (exactOut != nullptr)
            *exactOut = dialog.exact;
    }
    return result;
}

void TVTDrvLstWnd::SelectMakeCustomSet()
{
    const bool tree = TreeView();
    const char* word = tree ? "Collection" : "Set";
    if (!tree) {
        // An instrument can be stored only while its m_componentMode is 0. The check covers all
        // rows before the name is asked for, so a refusal changes nothing in the file.
        for (int row = 0; row < studioList.GetCount(); ++row) {
            VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(studioList.GetItemData(row));
            if (instrument == nullptr || instrument->m_componentMode != 0) {
                MessageBox("To create a custom set, all instruments must have a set selected.\nPlease "
                           "retry when all instruments are appropriately configured.",
                           studio::kTitle, MB_OK);
                return;
            }
        }
    }
    InputDlg input(this, word);
    // The dialog runs this check on OK, so a name that comes back with IDOK is already fit to
    // serve as a section.
    input.check = RefusedName;
    if (input.DoModal() != IDOK)
        return;
    const CString name = input.text;
    const CString file = CustomFile(basics, tree);
    const int count = GetPrivateProfileInt(kListSection, "NumberOfSets", 0, file);
    bool exists = false;
    CString section = name;
    // Looks for the name among the listed sets and stops at the first match. A match reuses that
    // section; otherwise a new one is started under the typed name.
    for (int n = 0; n < count && !exists; ++n) {
        char key[32];
        char value[kNameLength + 1] = {};
        std::snprintf(key, sizeof key, "SetName%d", n);
        GetPrivateProfileString(kListSection, key, "", value, sizeof value, file);
        if (studio::SameName(value, name)) {
            exists = true;
            section = value;  // the entry keeps its first spelling
        }
    }
    if (exists) {
        char question[200];
        std::snprintf(question, sizeof question, "A Custom %s with the entered name already exists. Overwrite?",
                      tree ? "Collections" : "Set");
        if (MessageBox(question, studio::kTitle, MB_YESNO) != IDYES)
            return;
    } else {
        char key[32];
        char number[16];
        // List keys count from 0, so the old count is the next free index: with three sets stored,
        // the new one becomes SetName3 and NumberOfSets becomes 4.
        std::snprintf(key, sizeof key, "SetName%d", count);
        std::snprintf(number, sizeof number, "%d", count + 1);
        WritePrivateProfileString(kListSection, "NumberOfSets", number, file);
        WritePrivateProfileString(kListSection, key, name, file);
    }
    int entries = 0;
    // Numbers the entries without gaps as DriverId0, DriverId1 and so on, counting only those
    // really written. Loading relies on this, as it reads every index below the count.
    const auto write = [&](const char* value) {
        char key[32];
        std::snprintf(key, sizeof key, "DriverId%d", entries++);
        WritePrivateProfileString(section, key, value, file);
    };
    char value[64];
    if (tree) {
        for (int row = 0; row < studioList.GetCount(); ++row) {
            VTDrvList* node = studioList.GetItemData(row);
            if (studioList.GetSel(row) == 0 || node == nullptr || !node->IsDriver())
                continue;
            // The cast makes the channel signed, so a byte of 255 is stored as -1. SelectCustomSet
            // applies the same cast before comparing; change both or neither.
            std::snprintf(value, sizeof value, "%d,%d,%d", TemplateId(node), static_cast<signed char>(node->m_sysexChannel),
                          node->m_outPort);
            write(value);
        }
    } else {
        for (int row = 0; row < studioList.GetCount(); ++row) {
            VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(studioList.GetItemData(row));
            for (VTDrvList* driver = instrument != nullptr ? instrument->m_drivers : nullptr; driver != nullptr;
                 driver = driver->m_next) {
                // Only members of the instrument's current set are stored. Each entry repeats the
                // instrument's selection state, since the file has no record for the instrument
                // itself.
                if (driver->m_setMember == 0)
                    continue;
                std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d", TemplateId(driver),
                              static_cast<signed char>(driver->m_sysexChannel), driver->m_outPort,
                              instrument->m_selected, driver->m_autoLoad);
                write(value);
            }
        }
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", entries);
    // Inside a set's section this key counts driver entries, not sets. It also ends an overwritten
    // set: if five entries become three, DriverId3 and DriverId4 may remain in the file but are
    // not read.
    WritePrivateProfileString(section, "NumberOfSets", number, file);
    FlushProfile(file);
}

void TVTDrvLstWnd::SelectCustomSet()
{
    const bool tree = TreeView();
    if (!tree) {
        // Set view needs an instrument behind every row, because the entries are applied to
        // instruments and their driver lists. A driver row or an empty one ends the command before
        // the dialog opens.
        for (int row = 0; row < studioList.GetCount(); ++row) {
            VTDrvList* node = studioList.GetItemData(row);
            if (node == nullptr || node->IsDriver()) {
                MessageBox("To load a custom set, all instruments must have sets selected.\nPlease select "
                           "sets for all instruments them make\nthe selection.",
                           studio::kTitle, MB_OK);
                return;
            }
        }
    }
    char name[kNameLength + 1] = {};
    int exact = 0;
    if (GetCustomSet(name, &exact, tree) != IDOK)
        return;
    // Comes before the loops below, which search only the rows the list holds at that moment.
    Expand(true);
    const CString file = CustomFile(basics, tree);
    const int entries = GetPrivateProfileInt(name, "NumberOfSets", 0, file);
    if (tree) {
        studioList.UnSelectAll();
        for (int n = 0; n < entries; ++n) {
            const Entry entry = ReadEntry(file, name, n, "0 0 0");
            if (!entry.valid)
                continue;
            const int id = entry.id;
            const int channel = entry.channel;
            const int port = entry.port;
            // Takes the first driver row with the entry's ID. With exact set, channel and port
            // must agree too: "12,3,1" then passes over a driver 12 on channel 4 and goes on
            // searching.
            for (int row = 0; row < studioList.GetCount(); ++row) {
                VTDrvList* node = studioList.GetItemData(row);
                if (node == nullptr || !node->IsDriver() || TemplateId(node) != id)
                    continue;
                if (exact != 0 && (static_cast<signed char>(node->m_sysexChannel) != channel || node->m_outPort != port))
                    continue;
                studioList.SetSel(row, true);
                node->m_selected = 1;
                break;
            }
        }
    } else {
        // Clears every instrument of the document before any entry is applied, so nothing of the
        // former sets survives. Instruments that no entry reaches end up unselected and without
        // members.
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next) {
            instrument->m_selected = 0;
            studio::CopyText(instrument->m_setOrFolder, "Custom Set");
            instrument->m_componentMode = 0;
            instrument->m_choice = 255;
            for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
                driver->m_autoLoad = driver->m_selected = driver->m_setMember = 0;
        }
        for (int n = 0; n < entries; ++n) {
            const Entry entry = ReadEntry(file, name, n, "0 0 0 0 0");
            if (!entry.valid)
                continue;
            const int id = entry.id;
            const int channel = entry.channel;
            const int port = entry.port;
            const int chosen = entry.chosen;
            const int autoLoad = entry.autoLoad;
            for (int row = 0; row < studioList.GetCount(); ++row) {
                VTDrvList* instrument = studioList.GetItemData(row);
                if (instrument == nullptr || instrument->IsDriver())
                    continue;
                if (exact != 0 && (static_cast<signed char>(instrument->m_sysexChannel) != channel ||
                                   instrument->m_outPort != port))
                    continue;
                for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
                    if (TemplateId(driver) == id) {
                        // The break leaves only the driver loop, so the entry goes on to the
                        // remaining instruments and can apply to several of them.
                        driver->m_setMember = 1;
                        driver->m_autoLoad = static_cast<BYTE>(autoLoad);
                        instrument->m_selected = static_cast<BYTE>(chosen);
                        break;
                    }
            }
        }
        // This branch changes flags in the nodes and does not touch the row selection itself, so
        // the message is sent once, after all the flags have their final values.
        studioList.SendMessage(WM_STUDIO_SELFROMNODES);
    }
    studioList.Invalidate(FALSE);
    ListBoxSelChange();
}
