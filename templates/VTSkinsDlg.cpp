/*
 * Runs the skin editor with its name and colour dialogs, and holds the helpers that find the skins
 * INI and its entries. VTSkinsDlg edits a private copy, m_work: a stored or given skin is loaded
 * into it, SetSkin shows it in the controls and GetSkin reads them back. From there SaveSkin
 * writes it to the INI, or OnOK copies it to the caller's custom skin. One picture group is on
 * screen at a time, so its fields must be read before m_group changes. m_backup keeps the last
 * loaded state for kRestore.
 */
#include "templates/VTSkinsDlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

// The row in the group list is the group index of VTSkin::bitmapNames, so the order must match it,
// and the "unused" rows keep the later groups at their numbers.
const char* const kGroupNames[kSkinGroups] = {
    "Filled Rect Horz", "Filled Rect Vert",         "Filled Rect Large", "Rect Horz",
    "Rect Vert",        "Rect Large",               "Control Type Backgrounds",
    "unused",           "unused",                   "Envelope",          "Horizontal Levels",
    "Vertical Levels",  "Knobs"};
const char* const kSliderNames[6] = {"VSliderL.bmp",  "VSliderKnob.bmp", "VSliderU.bmp",
                                     "HSliderL.bmp",  "HSliderKnob.bmp", "HSliderR.bmp"};
constexpr UINT kMsgEditorSearch = 33007;
// The sixteen swatches take the numbers 117 to 132, between the colour buttons (101 to 116) and
// the name fields (133 to 148).
constexpr int kFirstSwatch = 117;

// One colour of the table: a raised frame, filled with the colour 3 pixels inside its border.
class ColourSwatch : public CWnd {
public:
    // Holds a reference, not a copy: after the colour changes, an Invalidate is enough to show it.
    // The DWORD must outlive the window.
    explicit ColourSwatch(const DWORD& colour) : m_colour(colour) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return CWnd::MessageMap(message, wParam, lParam);
        // Has to be made even if nothing were drawn: it marks the window as painted, and without
        // that WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect all;
        GetClientRect(&all);
        CBrush light(0xFFFFFF), dark(0x808080), face(0xC8D0D4);
        dc.FillRect(&all, &face);
        const CRect top(all.left, all.top, all.right, all.top + 1), left(all.left, all.top, all.left + 1, all.bottom);
        const CRect bottom(all.left, all.bottom - 1, all.right, all.bottom),
            right(all.right - 1, all.top, all.right, all.bottom);
        dc.FillRect(&top, &light);
        dc.FillRect(&left, &light);
        // The dark edges are drawn after the light ones, so the top right and bottom left corners
        // come out dark.
        dc.FillRect(&bottom, &dark);
        dc.FillRect(&right, &dark);
        CRect inside = all;
        inside.DeflateRect(3, 3);
        // The mask keeps the three colour bytes and drops the highest one.
        CBrush fill(static_cast<COLORREF>(m_colour & 0xFFFFFF));
        dc.FillRect(&inside, &fill);
        return 1;
    }

private:
    const DWORD& m_colour;
};

bool EndsWith(const char* name, const char* ending)
{
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(ending);
    // The length test comes first, so the comparison never starts before the name. Letter case
    // does not count: "A.PNG" ends with ".png".
    return n >= e && strcasecmp(name + n - e, ending) == 0;
}

void DlgText(CWnd& dialog, int id, char* out, int size)
{
    dialog.GetDlgItemText(id, out, size);
}

std::string VTBmpFolder(VTBasics* basics)
{
    char resources[1024] = {};
    if (basics)
        basics->MainGetResourcePath(resources, sizeof resources);
    return std::string(resources) + "/VTBmp/";
}

// A picture inside the skin pictures' folder is named relative to it.
std::string SkinPictureName(VTBasics* basics, const std::string& path)
{
    const std::string folder = VTBmpFolder(basics);
    // Cuts the folder off, so "knob32.bmp" inside it is stored under that bare name, and BuildSkin
    // finds it again wherever the resources lie. The path must be longer than the folder, or the
    // name would come out empty.
    if (path.size() > folder.size() && strncasecmp(path.c_str(), folder.c_str(), folder.size()) == 0)
        return path.substr(folder.size());
    return path;
}

}  // namespace

// Must give the same path that LoadSkin builds, because skins saved here are read back there when
// they are applied.
std::string SkinsIni(VTBasics* basics)
{
    char folder[1024] = {};
    if (basics)
        basics->MainGetApplicationSupportPath(folder, sizeof folder);
    return std::string(folder) + "/VTSkins.ini";
}

// True means that there is no usable name: a name with another ending is emptied in place, and
// null counts too. False leaves it untouched.
bool TestFileName(char* name)
{
    if (!name)
        return true;
    if (EndsWith(name, ".png") || EndsWith(name, ".bmp"))
        return false;
    name[0] = 0;
    return true;
}

// Selects the entry of that name in any letter case, and adds it first if the list lacks it. With
// no name given, the one stored under "Default Name" is used; if that is empty too, the selection
// stays as it is.
void DefaultName(VTBasics* basics, CComboBox* combo, const char* name)
{
    if (!combo)
        return;
    char fallback[256] = {};
    if (!name || !*name) {
        GetPrivateProfileString("Skins", "Default Name", "", fallback, sizeof fallback, SkinsIni(basics).c_str());
        name = fallback;
    }
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString entry;
        combo->GetLBText(i, entry);
        if (strcasecmp(entry, name) == 0) {
            combo->SetCurSel(i);
            return;
        }
    }
    if (*name)
        combo->SetCurSel(combo->AddString(name));
}

void VTEditSearch(CWnd* window)
{
    // The message goes to the first child of the window. It is posted, so the receiver acts on it
    // after the current message is done.
    if (CWnd* child = window ? window->GetWindow(GW_CHILD) : nullptr)
        child->PostMessage(kMsgEditorSearch, 0, 0);
}

// ---- VTSliderCtrl --------------------------------------------------------------------------------

void VTSliderCtrl::OnVScroll(UINT, UINT, CScrollBar*) {}

int VTSliderCtrl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) {
        // The scroll bar of the handle that sent it, attached for the call when it has none.
        auto* sender = reinterpret_cast<HWND>(lParam);
        // Gives only a wrapper that exists already. A handle without one, or one wrapped as
        // another class, gets the temporary scroll bar below.
        CWnd* known = sender ? CWnd::FromHandlePermanent(sender) : nullptr;
        CScrollBar temporary;
        CScrollBar* bar = dynamic_cast<CScrollBar*>(known);
        if (!bar && sender) {
            temporary.Attach(sender);
            bar = &temporary;
        }
        // The low word is the scroll code, the high word the position.
        OnVScroll(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>(wParam >> 16), bar);
        // Without the Detach, the destructor of the temporary object would destroy a window it
        // does not own.
        if (bar == &temporary)
            temporary.Detach();
        return 1;
    }
    return CSliderCtrl::MessageMap(message, wParam, lParam);
}

// ---- VTGetSkinName -------------------------------------------------------------------------------

void VTGetSkinName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 101, m_name);
}

// ---- VTClrDlg ------------------------------------------------------------------------------------

VTClrDlg::VTClrDlg(VTSkin* skin, CWnd* parent) : CDialog(kTemplate, parent), m_pSkin(skin)
{
    // The dialog works on its own copy of the colours, so Cancel leaves the skin as it was.
    // Without a skin they all start at 0, black.
    for (int i = 0; i < kSkinColours; ++i)
        m_colours[i] = skin ? skin->colours[i] : 0;
}

void VTClrDlg::ShowSwatch(int index)
{
    // A swatch is missing when its place was not in the layout or its window could not be made.
    if (m_swatches[index] != nullptr)
        m_swatches[index]->Invalidate();
}

BOOL VTClrDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    for (int i = 0; i < kSkinColours; ++i) {
        // The swatch takes the place and number of the layout's button.
        if (CWnd* place = GetDlgItem(kFirstSwatch + i)) {
            // Without a laid-out size, the rectangle is computed as two columns of eight: i = 9
            // gives left 442, top 16 + 36 * 1 = 52, 90 wide and 28 high.
            CRect rect;
            place->GetWindowRect(&rect);
            ScreenToClient(&rect);
            // Before the dialog is shown its laid-out controls have no size yet: the layout's own.
            if (rect.Width() <= 0 || rect.Height() <= 0)
                rect = CRect(i < 8 ? 112 : 442, 16 + 36 * (i % 8), (i < 8 ? 112 : 442) + 90, 16 + 36 * (i % 8) + 28);
            place->ShowWindow(SW_HIDE);
            auto swatch = std::make_unique<ColourSwatch>(m_colours[i]);
            // The swatch is kept only once its window exists; otherwise the object is dropped at
            // the end of the block and the pointer stays null.
            if (rect.Width() > 0 && swatch->Create(nullptr, "", WS_VISIBLE, rect, this, kFirstSwatch + i))
                m_swatches[i] = std::move(swatch);
        }
        // At most 15 characters are taken, because the slot holds 16 bytes and a name read from
        // elsewhere might fill them without a terminator.
        if (m_pSkin)
            SetDlgItemText(133 + i, std::string(m_pSkin->colourNames[i], strnlen(m_pSkin->colourNames[i], 15)).c_str());
        ShowSwatch(i);
    }
    return result;
}

void VTClrDlg::OnOK()
{
    if (m_pSkin)
        for (int i = 0; i < kSkinColours; ++i) {
            m_pSkin->colours[i] = m_colours[i];
            char name[16] = {};
            GetDlgItemText(133 + i, name, sizeof name);
            // 15 characters and the terminator fill the slot exactly.
            std::snprintf(m_pSkin->colourNames[i], sizeof m_pSkin->colourNames[i], "%.15s", name);
        }
    CDialog::OnOK();
}

int VTClrDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HelpButtonClicked(message, wParam, 537))
        return 1;
    if (message == WM_COMMAND && IsButtonClick(wParam)) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // Button 101 + i edits colour i: button 104 changes m_colours[3]. The swatch refers to
        // that same element, so repainting it is enough.
        if (id >= 101 && id <= 116) {
            CColorDialog chooser(m_colours[id - 101], 0, this);
            if (chooser.DoModal() == IDOK)
                m_colours[id - 101] = chooser.GetColor();
            ShowSwatch(id - 101);
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- VTSkinsDlg ----------------------------------------------------------------------------------

VTSkinsDlg::VTSkinsDlg(VTBasics* basics, VTSkin* skin, VTSkinData* data, CWnd* parent)
    : CDialog(kTemplate, parent), m_pBasics(basics), m_pSkin(skin), m_pData(data)
{
    // Gives both copies valid content before the dialog is opened, so an early read finds no unset
    // fields.
    SetDefaultSkin(m_work);
    m_backup = m_work;
}

void VTSkinsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Only binds the controls. Their values are not moved here: SetSkin and GetSkin do that when
    // the dialog needs it.
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kSkins, m_skins);
        DDX_Control(dx, kGroups, m_groupList);
        // The order fixes the meaning of m_radios: 0 envelope, 1 text background, 2 text, 3
        // border. GetSkin and SetSkin use these indexes.
        const int radios[4] = {kEnvelope, kTextBackMode, kTextMode, kBorderMode};
        for (int i = 0; i < 4; ++i)
            DDX_Control(dx, radios[i], m_radios[i]);
    }
}

void VTSkinsDlg::LoadNamed(const char* name)
{
    // LoadSkinFrom leaves the skin alone when the file is not valid, so the defaults go in first;
    // otherwise the previous skin would stay under the new name.
    SetDefaultSkin(m_work);
    LoadSkinFrom(SkinsIni(m_pBasics).c_str(), &m_work, name);
}

BOOL VTSkinsDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    DragAcceptFiles(TRUE);
    m_groupList.ResetContent();
    for (const char* name : kGroupNames)
        m_groupList.AddString(name);
    m_groupList.SetUserEdit(true);
    BuildSkinList(nullptr);
    // A skin other than the shared default one is edited as a custom skin: OnOK hands it back to
    // the caller.
    m_custom = m_pSkin && m_pSkin != &DefaultVTSkin();
    if (m_custom) {
        bool any = false;
        const auto* bytes = reinterpret_cast<const BYTE*>(m_pSkin);
        // A skin of nothing but zero bytes counts as not set up yet, and "Default" is loaded in
        // its place. One non-zero byte is enough to take the caller's skin as it is.
        for (size_t i = 0; i < sizeof(VTSkin) && !any; ++i)
            any = bytes[i] != 0;
        if (any)
            m_work = *m_pSkin;
        else
            LoadNamed("Default");
        for (int id : {kDelete, kRestore, kApply})
            if (CWnd* item = GetDlgItem(id))
                item->EnableWindow(FALSE);
        SetWindowText("Custom Skin Editor");
    } else {
        LoadNamed("Default");
    }
    // Taken after loading and before any edit, so kRestore returns to what was loaded.
    m_backup = m_work;
    m_group = 0;
    m_groupList.SetCurSel(0);
    // Needs m_group set, because ShowGroup shows that group's sixteen slots.
    SetSkin();
    // No name is passed, so this selects the skin remembered under "Default Name". It changes the
    // combo box only, not m_work.
    DefaultName(m_pBasics, &m_skins, nullptr);
    if (CWnd* mac = GetDlgItem(kMacFonts))
        mac->ShowWindow(SW_HIDE);
    return result;
}

// Moves the visible slots into m_work under m_group, so it has to run while m_group still names
// the group on screen.
void VTSkinsDlg::ReadGroup()
{
    for (int i = 0; i < kSkinSlots; ++i) {
        char* name = m_work.bitmapNames[m_group][i];
        DlgText(*this, kFirstName + i, name, 256);
        // An emptied field gets the slot's default back. That default can itself be empty, and the
        // slot then has no picture.
        if (!*name) {
            VTSkin defaults;
            SetDefaultSkin(defaults);
            std::snprintf(name, 256, "%s", defaults.bitmapNames[m_group][i]);
        }
        // A name that ends in neither ".png" nor ".bmp" becomes empty in m_work, while the field
        // keeps showing it until ShowGroup runs.
        TestFileName(name);
        m_work.tiled[m_group][i] = IsDlgButtonChecked(kFirstTiled + i) ? 1 : 0;
    }
}

void VTSkinsDlg::ShowGroup()
{
    for (int i = 0; i < kSkinSlots; ++i) {
        SetDlgItemText(kFirstName + i, m_work.bitmapNames[m_group][i]);
        CheckDlgButton(kFirstTiled + i, m_work.tiled[m_group][i] ? 1 : 0);
    }
}

// Reads the controls into m_work. Colours and their names are not read here: the colour dialogs
// put them into m_work themselves. The other picture groups are there already, stored by ReadGroup
// when the group was changed.
void VTSkinsDlg::GetSkin()
{
    ReadGroup();
    m_work.envelopeMode = static_cast<BYTE>(m_radios[0].GetCurSel());
    m_work.textBackgroundMode = static_cast<BYTE>(m_radios[1].GetCurSel());
    m_work.textMode = static_cast<BYTE>(m_radios[2].GetCurSel());
    m_work.borderMode = static_cast<BYTE>(m_radios[3].GetCurSel());
    m_work.backgroundMode = IsDlgButtonChecked(kBackgroundMode) ? 1 : 0;
    DlgText(*this, kTextBackBitmap, m_work.textBackgroundBitmap, 256);
    TestFileName(m_work.textBackgroundBitmap);
    DlgText(*this, kBackgroundBitmap, m_work.backgroundBitmap, 256);
    TestFileName(m_work.backgroundBitmap);
    for (int i = 0; i < 6; ++i) {
        DlgText(*this, kSliders[i], m_work.sliderBitmaps[i], 256);
        // An empty slider field is given a file name before the ending is checked; the toggle
        // pictures below work the same way.
        if (!m_work.sliderBitmaps[i][0])
            std::snprintf(m_work.sliderBitmaps[i], 256, "%s", kSliderNames[i]);
        TestFileName(m_work.sliderBitmaps[i]);
    }
    DlgText(*this, kToggleOn, m_work.toggleOn, 256);
    if (!m_work.toggleOn[0])
        std::snprintf(m_work.toggleOn, 256, "ToggleOn.bmp");
    TestFileName(m_work.toggleOn);
    DlgText(*this, kToggleOff, m_work.toggleOff, 256);
    if (!m_work.toggleOff[0])
        std::snprintf(m_work.toggleOff, 256, "ToggleOff.bmp");
    TestFileName(m_work.toggleOff);
    for (int i = 0; i < 4; ++i)
        m_work.styleFlags[i] = IsDlgButtonChecked(kFirstStyle + i) ? 1 : 0;
}

// The reverse of GetSkin: each control is overwritten from m_work, so entries not yet read back
// are lost.
void VTSkinsDlg::SetSkin()
{
    ShowGroup();
    m_radios[0].SetCurSel(m_work.envelopeMode);
    m_radios[1].SetCurSel(m_work.textBackgroundMode);
    m_radios[2].SetCurSel(m_work.textMode);
    m_radios[3].SetCurSel(m_work.borderMode);
    CheckDlgButton(kBackgroundMode, m_work.backgroundMode ? 1 : 0);
    SetDlgItemText(kTextBackBitmap, m_work.textBackgroundBitmap);
    SetDlgItemText(kBackgroundBitmap, m_work.backgroundBitmap);
    for (int i = 0; i < 6; ++i)
        SetDlgItemText(kSliders[i], m_work.sliderBitmaps[i]);
    SetDlgItemText(kToggleOn, m_work.toggleOn);
    SetDlgItemText(kToggleOff, m_work.toggleOff);
    for (int i = 0; i < 4; ++i)
        CheckDlgButton(kFirstStyle + i, m_work.styleFlags[i] ? 1 : 0);
    for (int i = 0; i < kSkinColours; ++i)
        SetDlgItemText(kFirstColourName + i, std::string(m_work.colourNames[i], strnlen(m_work.colourNames[i], 15)).c_str());
}

void VTSkinsDlg::BuildSkinList(const char* select)
{
    const std::string ini = SkinsIni(m_pBasics);
    m_skins.ResetContent();
    const int count = GetPrivateProfileInt("Skins", "Count", 0, ini.c_str());
    for (int i = 0; i < count && i < 10000; ++i) {
        char key[16], name[256] = {};
        std::snprintf(key, sizeof key, "%d", i);
        GetPrivateProfileString("Skins", key, "", name, sizeof name, ini.c_str());
        // "Default" is the section of the applied skin and is not offered as a choice. Empty
        // entries are left out as well, so a row need not equal the key it was read from.
        if (name[0] && strcasecmp(name, "Default") != 0)
            m_skins.AddString(name);
    }
    if (select)
        DefaultName(m_pBasics, &m_skins, select);
}

// Stores the controls' state as the section `name`. A new name is also added to the numbered list;
// a listed one is replaced after a question. False when the user declines, with nothing written to
// the INI, or when SaveSkinTo fails.
bool VTSkinsDlg::SaveSkin(const char* name)
{
    GetSkin();
    const std::string ini = SkinsIni(m_pBasics);
    if (strcasecmp(name, "Default") != 0) {
        const int count = GetPrivateProfileInt("Skins", "Count", 0, ini.c_str());
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i) {
            char key[16], stored[256] = {};
            std::snprintf(key, sizeof key, "%d", i);
            GetPrivateProfileString("Skins", key, "", stored, sizeof stored, ini.c_str());
            listed = strcasecmp(stored, name) == 0;
        }
        if (listed) {
            char question[400];
            std::snprintf(question, sizeof question, "%s already exists. Replace it?", name);
            if (::MessageBox(this, question, "Editor Window", MB_YESNO) != IDYES)
                return false;
        } else {
            // Keys count from 0, so the old count is the next free one: with "Count" 3 the name
            // goes under "3" and "Count" becomes 4.
            char key[16], next[16];
            std::snprintf(key, sizeof key, "%d", count);
            std::snprintf(next, sizeof next, "%d", count + 1);
            WritePrivateProfileString("Skins", key, name, ini.c_str());
            WritePrivateProfileString("Skins", "Count", next, ini.c_str());
            BuildSkinList(name);
        }
    } else {
        CString current;
        m_skins.GetWindowText(current);
        // "Default" keeps no entry of its own in the list. The name of the chosen skin is stored
        // instead, so the next opening can select it; a selected row goes before the text of the
        // box.
        const int row = m_skins.GetCurSel();
        if (row >= 0)
            m_skins.GetLBText(row, current);
        WritePrivateProfileString("Skins", "Default Name", current, ini.c_str());
    }
    return SaveSkinTo(ini.c_str(), m_work, name);
}

void VTSkinsDlg::SaveSkinClicked()
{
    VTGetSkinName ask(this);
    const int row = m_skins.GetCurSel();
    // The question starts with the selected skin's name, so saving over it takes just an OK.
    if (row >= 0)
        m_skins.GetLBText(row, ask.m_name);
    if (ask.DoModal() != IDOK || ask.m_name.IsEmpty())
        return;
    if (strcasecmp(ask.m_name, "Custom") == 0) {
        ::MessageBox(this, "Can't name a skin \"Custom\"\nCancel operation", "Skins", MB_OK);
        return;
    }
    DefaultName(m_pBasics, &m_skins, ask.m_name);
    SaveSkin(ask.m_name);
}

void VTSkinsDlg::DeleteSkin()
{
    const int row = m_skins.GetCurSel();
    if (row < 0 || ::MessageBox(this, "Are you sure you want to delete the skin?", "VT Skin", MB_YESNO) != IDYES)
        return;
    const std::string ini = SkinsIni(m_pBasics);
    CString name;
    m_skins.GetLBText(row, name);
    // A null key removes the whole section, and with it the settings of the skin.
    WritePrivateProfileString(name, nullptr, nullptr, ini.c_str());
    m_skins.DeleteString(static_cast<UINT>(row));
    // The list is rewritten from the combo box.
    const int oldCount = GetPrivateProfileInt("Skins", "Count", 0, ini.c_str());
    // The old keys go first. The list is one shorter now, so with four skins key "3" would
    // otherwise stay behind.
    for (int i = 0; i < oldCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        WritePrivateProfileString("Skins", key, nullptr, ini.c_str());
    }
    const int count = m_skins.GetCount();
    // Numbers the remaining names from 0 without gaps, as BuildSkinList and SaveSkin expect.
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        CString entry;
        m_skins.GetLBText(i, entry);
        WritePrivateProfileString("Skins", key, entry, ini.c_str());
    }
    WritePrivateProfileString("Skins", "Count", std::to_string(count).c_str(), ini.c_str());
    FlushProfile(ini.c_str());
    // The first remaining skin takes the place of the deleted one, also as the state kRestore
    // returns to. With none left, the controls keep what they show.
    if (count > 0) {
        m_skins.SetCurSel(0);
        CString first;
        m_skins.GetLBText(0, first);
        LoadNamed(first);
        m_backup = m_work;
        SetSkin();
    }
}

void VTSkinsDlg::ChooseTheColor(DWORD* colour)
{
    if (!colour)
        return;
    CColorDialog chooser(*colour, 0, this);
    // Only OK changes the colour. The callers pass fields of m_work, so the choice takes effect
    // there without GetSkin.
    if (chooser.DoModal() == IDOK)
        *colour = chooser.GetColor();
}

void VTSkinsDlg::SelectFont(int font)
{
    if (font < 0 || font >= kSkinFonts)
        return;
    // The kMacFonts box decides which of the two sets is edited; the dialog gets the record inside
    // m_work.
    LOGFONT* record = IsDlgButtonChecked(kMacFonts) ? &m_work.macFonts[font] : &m_work.fonts[font];
    CFontDialog chooser(record, 0, nullptr, this);
    chooser.DoModal();
}

void VTSkinsDlg::DropFiles(HANDLE drop)
{
    char path[1024] = {};
    // The index 0xFFFFFFFF asks for the number of files. Only the first one dropped is used.
    if (DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) > 0)
        DragQueryFile(drop, 0, path, sizeof path);
    POINT at{};
    DragQueryPoint(drop, &at);
    // Releases the drop handle. It stands after the path and the point are read and before the
    // first return, so it runs for files that are turned down too.
    DragFinish(drop);
    if (!path[0] || !(EndsWith(path, ".png") || EndsWith(path, ".bmp")))
        return;
    const std::string name = SkinPictureName(m_pBasics, path);
    for (int id = 101; id <= 161; ++id) {
        // Only these numbers accept a dropped picture; other controls in the range are passed
        // over.
        if (!((id >= 101 && id <= 116) || id == 128 || (id >= 158 && id <= 161)))
            continue;
        CWnd* edit = GetDlgItem(id);
        if (!edit)
            continue;
        CRect place;
        edit->GetWindowRect(&place);
        // The window rectangle is in screen coordinates and the drop point in those of the dialog,
        // so one has to be converted before they are compared.
        ScreenToClient(&place);
        if (place.PtInRect(CPoint(at.x, at.y))) {
            // Fills the field only; m_work gets the name at the next ReadGroup or GetSkin.
            SetDlgItemText(id, name.c_str());
            return;
        }
    }
}

void VTSkinsDlg::OnOK()
{
    // Outside custom mode OK stores nothing: changes are kept there through kSave and kApply. The
    // base call closes the dialog, so the controls are read before it.
    if (m_custom && m_pSkin) {
        GetSkin();
        *m_pSkin = m_work;
    }
    CDialog::OnOK();
}

int VTSkinsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES) {
        DropFiles(reinterpret_cast<HANDLE>(wParam));
        return 1;
    }
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>(wParam >> 16);
    switch (id) {
    case kGroups:
        if (code == LBN_SELCHANGE && m_groupList.GetCurSel() >= 0) {
            // The order matters: after m_group has changed, ReadGroup would store the old group's
            // fields under the new one.
            ReadGroup();
            m_group = m_groupList.GetCurSel();
            ShowGroup();
        }
        return 1;
    case kSkins:
        if (code == CBN_SELCHANGE && m_skins.GetCurSel() >= 0) {
            // In custom mode the chosen skin would overwrite the one being edited, so the user is
            // asked. On No the combo box keeps the new selection, but m_work stays.
            if (m_custom && ::MessageBox(this, "Would you like to replace the custom skin with the selected skin?",
                                       "Skins", MB_YESNO) != IDYES)
                return 1;
            CString name;
            m_skins.GetLBText(m_skins.GetCurSel(), name);
            LoadNamed(name);
            m_backup = m_work;
            SetSkin();
        }
        return 1;
    default: break;
    }
    // From here on only clicks count, whose code is 0; other notifications go to the base class.
    if (code != 0)
        return CDialog::MessageMap(message, wParam, lParam);
    for (int f = 0; f < 8; ++f)
        if (id == kFonts[f]) {
            SelectFont(f);
            return 1;
        }
    switch (id) {
    case kSave: SaveSkinClicked(); return 1;
    case kDelete: DeleteSkin(); return 1;
    case kApply:
        // The save must come first: BuildSkin is told to load "Default" again and so picks up what
        // was just written. It then fills the shared skin, its pictures and its fonts.
        SaveSkin("Default");
        BuildSkin(m_pBasics, m_pSkin, m_pData, true);
        if (CWnd* parent = GetParent())
            for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                VTEditSearch(child);
        return 1;
    case kBrowse: {
        const std::string folder = VTBmpFolder(m_pBasics);
        CFileDialog chooser(true, "png", nullptr, 0, "Bitmap (*.png)|*.png|Bitmap (*.bmp)|*.bmp|", this);
        // Only the pointer is stored, so folder has to live until DoModal has returned.
        chooser.m_ofn.lpstrInitialDir = folder.c_str();
        chooser.m_ofn.lpstrTitle = "Select a Bitmap...";
        if (chooser.DoModal() == IDOK) {
            SetDlgItemText(kTextBackBitmap, SkinPictureName(m_pBasics, static_cast<const char*>(chooser.GetPathName())).c_str());
            // Choosing a picture also sets the text background mode to the first row of its radio
            // group.
            m_radios[1].SetCurSel(0);
        }
        return 1;
    }
    case kTextColour: ChooseTheColor(&m_work.textColour); return 1;
    case kEditColour: ChooseTheColor(&m_work.editColour); return 1;
    case kTextBackColour: ChooseTheColor(&m_work.textBackgroundColour); return 1;
    case kBackgroundColour: ChooseTheColor(&m_work.backgroundColour); return 1;
    case kColourTable: {
        VTClrDlg colours(&m_work, this);
        // On OK the dialog has already written colours and names into m_work; SetSkin then shows
        // the new names.
        if (colours.DoModal() == IDOK)
            SetSkin();
        return 1;
    }
    case kRestore:
        // Goes back to the skin last loaded, whether at opening, by selection or after a deletion.
        // The stored file is not changed.
        m_work = m_backup;
        SetSkin();
        return 1;
    case 126: return 1;
    case kHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(538, 0);
        return 1;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
}

void VTSkins(CWnd* parent, VTBasics* basics)
{
    // Passing the shared default skin is what makes OnInitDialog choose the normal mode and not
    // the custom one.
    VTSkinsDlg dialog(basics, &DefaultVTSkin(), &DefaultVTSkinData(), parent);
    dialog.DoModal();
}
