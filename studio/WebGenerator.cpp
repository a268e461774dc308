// The supported-instrument page generator: the instrument list as HTML from a template with
// "[[Make]]" and "[[Model]]" placeholders, made from the module INIs of the instrument folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/VTDrvList.h"
#include "core/SharedDialogs.h"
#include "hostshim/Controls.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

// A dialog turns its buttons into generator runs over eight file paths. The paths are loaded from
// the INI when the dialog opens, shown in edit controls, and copied back and saved before a
// generator runs, so the generators take them from the paths array. For the list, the kept modules
// are split into make and model, laid out as two columns of rows that stay level, and dealt out
// over the template's placeholders. A variant number, 0 for the Win paths and 1 for the Mac ones,
// picks both the files and the module filter.
int gBlockOutOfRangeMsgs = 0;

// Makes that a split at the first space would cut short, such as "Dave Smith". GetMakeAndModel
// takes the first entry that starts the name, so an entry that begins with another one has to
// stand before it.
const char* const MakeList[25] = {
    "Akai Pro",       "TC Electronic",  "TC Helicon",        "360 Systems",   "Blue Chip Music",
    "Dave Smith",     "Digital Music",  "Encore Electronics", "JL Cooper",    "Line 6",
    "Micron-Tascam",  "Studio Electronics", "Tasty Chips",   "Turtle Beach",  "Creative Labs",
    "MIDI Solutions", "Marion Systems", "Octave Plateau",    "Johnson Amp",   "Tech 21",
    "John Bowen",     "OTO Machines",   "River Creative",    "Roger Linn Design", "Red Sound"};

namespace {

constexpr const char* kSection = "Web";
// The order is the index into paths, and index n also belongs to control kFirstPath + n.
// WriteInstrumentList relies on 0 and 1 or 4 and 5 being a list's source and target, and
// WriteOldLinks on 2.
constexpr const char* kKeys[8] = {"WinInstrumentListSrc", "WinInstrumentListDst", "WinInstrumentPageSrc",
                                  "WinInstrumentPageDst", "MacInstrumentListSrc", "MacInstrumentListDst",
                                  "MacInstrumentPageSrc", "MacInstrumentPageDst"};
constexpr UINT kFirstPath = 16020;
// Counted in characters of the plain model text, before escaping.
constexpr int kModelLength = 22;

// One line of a column. Empty text is a filler that keeps makes and models level; marked adds the
// small image behind a model.
struct Row {
    CString text;
    bool marked = false;
};

bool StartsWithNoCase(const char* text, const char* start)
{
    const size_t length = std::strlen(start);
    return std::strlen(text) >= length && studio::SameName(std::string(text, length).c_str(), start);
}

bool ReadText(const char* path, std::string& text)
{
    // Binary mode, here and in WriteText, carries the template's line ends through unchanged.
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return true;
}

// Written to a temporary name and renamed over the old file.
bool WriteText(const char* path, const std::string& text)
{
    // The temporary file lies beside the target, so the rename stays within one folder and the old
    // page survives a failed write.
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool good = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes first in the test because buffered data may fail only then, and because the
    // file must be closed before it is renamed or removed.
    if (std::fclose(file) != 0 || !good || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

struct Module {
    CString name;
    bool ferrule = false;
};

// The modules of the instrument folder that the lists show, in the list builder's order.
std::vector<Module> KeptModules(VTBasics* basics, int mode)
{
    char folder[256] = {};
    if (basics != nullptr)
        basics->MainGetInstrPath(folder, sizeof folder);
    CStringArray names;
    StudioDoc.BuildList(basics, names, (std::string(folder) + "/*.ini").c_str());
    std::vector<Module> kept;
    for (int i = 0; i < names.GetSize(); ++i) {
        const std::string ini = std::string(folder) + "/" + static_cast<const char*>(names.GetAt(i));
        const CString name = studio::IniText(ini.c_str(), "Name");
        if (name.IsEmpty() || studio::IniInt(ini.c_str(), "Beta") != 0)
            continue;
        // NotKL hides a module unless IncludeFerrule is set as well.
        if (studio::IniInt(ini.c_str(), "NotKL") != 0 && studio::IniInt(ini.c_str(), "IncludeFerrule") == 0)
            continue;
        if (mode == 0 && name.GetLength() >= 5 && std::strcmp(name.Right(5), "Panel") == 0)
            continue;
        if (mode == 1 && studio::IniInt(ini.c_str(), "notIOS") != 0)
            continue;
        kept.push_back({name, studio::IniInt(ini.c_str(), "Ferrule") != 0});
    }
    return kept;
}

}  // namespace

// Null gives an empty string. The text is read once, character by character, so the ampersand of
// an entity just written is not escaped again. Quotes are covered because the result also goes
// into an attribute value.
CString HtmlEscape(const char* text)
{
    CString out;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += *c; break;
        }
    }
    return out;
}

// The name must not be null. A make found in MakeList is returned in the table's spelling,
// whatever the case in the name.
void GetMakeAndModel(const char* name, CString& make, CString& model)
{
    for (const char* entry : MakeList)
        if (StartsWithNoCase(name, entry)) {
            make = entry;
            const size_t skip = std::strlen(entry) + 1;
            model = std::strlen(name) > skip ? name + skip : "";
            return;
        }
    // Outside the table the first word is the make, so "Korg M1" gives "Korg" and "M1"; a name
    // without a space is all make.
    if (const char* space = std::strchr(name, ' ')) {
        make = std::string(name, static_cast<size_t>(space - name)).c_str();
        model = space + 1;
    } else {
        make = name;
        model = "";
    }
}

WebGeneratorDlg::WebGeneratorDlg(VTBasics* services, VTDrvList* list, CWnd* studioWindow)
    : CDialog(16014, studioWindow), basics(services), instruments(list), window(studioWindow)
{
}

void WebGeneratorDlg::ReadPaths()
{
    char ini[256] = {};
    const char* file = basics != nullptr ? basics->GetVTIni(ini) : nullptr;
    for (int n = 0; n < 8; ++n)
        GetPrivateProfileString(kSection, kKeys[n], "", paths[n], sizeof paths[n], file);
}

void WebGeneratorDlg::WritePaths()
{
    // Without a window there are no controls to read, and the paths already held are saved as they
    // are.
    if (m_hWnd != nullptr)
        for (int n = 0; n < 8; ++n)
            GetDlgItemText(static_cast<int>(kFirstPath) + n, paths[n], sizeof paths[n]);
    char ini[256] = {};
    const char* file = basics != nullptr ? basics->GetVTIni(ini) : nullptr;
    for (int n = 0; n < 8; ++n)
        WritePrivateProfileString(kSection, kKeys[n], paths[n], file);
}

BOOL WebGeneratorDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    ReadPaths();
    for (int n = 0; n < 8; ++n)
        SetDlgItemText(static_cast<int>(kFirstPath) + n, paths[n]);
    // The iOS list needs the program's manufacturer list, which it does not have yet.
    if (CWnd* ios = GetDlgItem(134))
        ios->EnableWindow(FALSE);
    return result;
}

void WebGeneratorDlg::OnOK()
{
    // Saved before the base class closes the dialog, as the paths are read from its controls.
    WritePaths();
    CDialog::OnOK();
}

int WebGeneratorDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && IsButtonClick(wParam)) {
        // The low word is the control's number. Returning 1 marks the command as handled; other
        // commands fall through to the base class.
        switch (wParam & 0xFFFF) {
        case 102:
        case 104:
            WritePaths();
            WriteInstrumentList((wParam & 0xFFFF) == 102 ? 0 : 1);
            return 1;
        case 103:
        case 105:
            WritePaths();
            InstrumentPages((wParam & 0xFFFF) == 103 ? 0 : 1);
            return 1;
        case 16028:
            WritePaths();
            WriteOldLinks();
            return 1;
        case 134:
        case 16033:
            return 1;
        default:
            break;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

bool WebGeneratorDlg::WriteInstrumentList(int which)
{
    mode = static_cast<BYTE>(which);
    const char* source = paths[which == 0 ? 0 : 4];
    const char* target = paths[which == 0 ? 1 : 5];
    std::string text;
    if (!ReadText(source, text)) {
        MessageBox("Error! Source file will not open!", source, MB_OK);
        return false;
    }
    std::vector<Row> makes;
    std::vector<Row> models;
    // The number of make rows already written below the current model row. After each module,
    // makes is longer than models by exactly this number.
    int ahead = 0;
    CString previous;
    bool first = true;
    for (const Module& module : KeptModules(basics, which)) {
        CString make;
        CString model;
        GetMakeAndModel(module.name, make, model);
        if (first || !studio::SameName(make, previous)) {
            // The models catch up with a make cut into more rows than it has models. "Roger Linn
            // Design" with one model fills three make rows and leaves ahead at 2, so two blank
            // model rows follow before the separator row that both columns get.
            for (int k = 0; k < ahead; ++k)
                models.push_back({});
            if (!makes.empty()) {
                makes.push_back({});
                models.push_back({});
            }
            // The make is cut at spaces (or, with none left, at hyphens) into rows.
            std::string rest = static_cast<const char*>(make);
            int cuts = 0;
            for (;;) {
                size_t at = rest.find(' ');
                if (at == std::string::npos)
                    at = rest.find('-');
                if (at == std::string::npos)
                    break;
                makes.push_back({CString(rest.substr(0, at).c_str())});
                rest = rest.substr(at + 1);
                ++cuts;
            }
            makes.push_back({CString(rest.c_str())});
            ahead = cuts;
        } else if (ahead >= 1) {
            // A later piece of the cut make already stands beside this model, so no blank make row
            // is added.
            --ahead;
        } else {
            makes.push_back({});
        }
        first = false;
        previous = make;
        char link[700];
        // The link uses the module's full name, while the shown model is shortened. Shortening
        // comes before escaping so that no entity is cut in half.
        std::snprintf(link, sizeof link, "<a class=\"InstrumentList\" href=\"Instruments/%s/index.html\">%s</a>",
                      static_cast<const char*>(HtmlEscape(module.name)),
                      static_cast<const char*>(HtmlEscape(std::string(model).substr(0, kModelLength).c_str())));
        models.push_back({CString(link), module.ferrule});
    }
    // Rounded up past a quarter, so four placeholders hold a whole column: 40 rows give 11 each,
    // used as 11, 11, 11 and 7. The models never outnumber the makes, so the same share fits them.
    const size_t perPlaceholder = makes.size() / 4 + 1;
    size_t nextMake = 0;
    size_t nextModel = 0;
    CString lastMake;
    for (;;) {
        // The make placeholders are filled first, then the model ones. Each column keeps its own
        // position, so a placeholder goes on where the previous one of its kind stopped, and one
        // beyond the last row becomes empty.
        size_t at = text.find("[[Make]]");
        const bool isMake = at != std::string::npos;
        if (!isMake)
            at = text.find("[[Model]]");
        if (at == std::string::npos)
            break;
        std::string rows;
        std::vector<Row>& column = isMake ? makes : models;
        size_t& next = isMake ? nextMake : nextModel;
        for (size_t k = 0; k < perPlaceholder && next < column.size(); ++k, ++next) {
            const Row& row = column[next];
            if (isMake) {
                CString shown = HtmlEscape(row.text);
                // A placeholder that would open with a blank make row repeats the last make text
                // shown, so the continued column does not start unnamed.
                if (row.text.IsEmpty() && k == 0)
                    shown = lastMake;
                if (!row.text.IsEmpty())
                    lastMake = shown;
                rows += static_cast<const char*>(shown);
            } else {
                // Model rows are already markup with their text escaped; escaping them here, as is
                // done for makes, would break the links.
                rows += static_cast<const char*>(row.text);
                if (row.marked)
                    rows += "<img alt=\"\" height=\"12\" width=\"17\" src=\"../../Images/Lumenar_sm.png\" />";
            }
            rows += "<br />\n";
        }
        // 8 and 9 are the lengths of the two placeholders. Each pass removes one, which is what
        // brings the loop to its end.
        text.replace(at, isMake ? 8 : 9, rows);
    }
    if (!WriteText(target, text)) {
        MessageBox("Error! Destination file will not open!", target, MB_OK);
        return false;
    }
    MessageBox("Finished creating supported Instrument List file", "Web Generator", MB_OK);
    return true;
}

bool WebGeneratorDlg::WriteOldLinks()
{
    // The table of former pages is not part of the program: nothing is written.
    std::string folder = paths[2];
    // The mapper is looked for beside the page source: "web/page.html" leads to
    // "web/OldInstrumentMapper.html".
    if (const size_t slash = folder.find_last_of('/'); slash != std::string::npos)
        folder.erase(slash);
    const std::string mapper = folder + "/OldInstrumentMapper.html";
    std::string text;
    if (!ReadText(mapper.c_str(), text)) {
        MessageBox("Error! Source file will not open!", mapper.c_str(), MB_OK);
        return false;
    }
    return true;
}

void WebGeneratorDlg::InstrumentPages(int which)
{
    mode = static_cast<BYTE>(which);
    int pages = 0;
    for (VTDrvList* instrument = instruments; instrument != nullptr; instrument = instrument->m_next) {
        char ini[256] = {};
        instrument->GetIniPath(ini);
        // The same Beta and NotKL tests as in KeptModules, but on the drivers of the linked list
        // instead of the INIs found in the folder.
        if (studio::IniInt(ini, "Beta") != 0)
            continue;
        if (studio::IniInt(ini, "NotKL") != 0 && studio::IniInt(ini, "IncludeFerrule") == 0)
            continue;
        ++pages;
    }
    (void)pages;
}
