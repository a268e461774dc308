// The rules dialog: automatic tag rules and sequence rules of the tag file; tagging a data file
// from a patch name.
#include "collection/VTLibRelationships.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "core/VTKeys.h"
#include "core/VTLibRules.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "studio/SettingsRules.h"

namespace {

// Tags data files from words found in a patch name and lets the user edit the rules for it.
// VTLibAnalyseName reads the tag file at each call, tries every tag key and then the automatic
// rules, and hands each hit to AddKeyToDataFile, which fills a free tag slot. The dialog copies
// both rule sections into list boxes, edits only those boxes, and writes the sections back on OK;
// its rule edits are lost when it is cancelled.
constexpr int kTagSlots = 8;
// A slot holds at most 15 characters and a null; eight slots make the 128 bytes that
// AddKeyToDataFile requires of the tag part.
constexpr int kTagSlotSize = 16;
constexpr int kNameLimit = 255;
constexpr int kFieldSize = 300;
constexpr int kHelpContext = 669;

std::string Upper(std::string text)
{
    // The parameter is unsigned char because toupper is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Runs the call with the services' resources current, as the dialogs of the program do.
class ResourceScope {
public:
    ResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(AfxGetInstanceHandle()); }
    ~ResourceScope() { AfxSetResourceHandle(m_previous); }
    // A copy would restore the previous handle a second time, so copying is ruled out.
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

private:
    HMODULE m_previous;
};

}  // namespace

// True only when the key was written; a missing tag part, a tag already held (in any case) or
// eight full slots give false.
bool AddKeyToDataFile(DataFile* file, const char* key)
{
    if (file == nullptr || key == nullptr || file->m_pFind == nullptr || file->m_findLen < kTagSlots * kTagSlotSize)
        return false;
    char* empty = nullptr;
    // All slots are looked at before writing, since the same tag may sit behind a gap: with
    // "Bass", empty, "Lead", adding "LEAD" is refused although slot 1 is free.
    for (int slot = 0; slot < kTagSlots; ++slot) {
        char* tag = file->m_pFind + slot * kTagSlotSize;
        // The length is bounded because a slot filled with 16 characters has no terminating null.
        const std::string held(tag, strnlen(tag, kTagSlotSize));
        if (held.empty()) {
            if (empty == nullptr)
                empty = tag;
        } else if (strcasecmp(held.c_str(), key) == 0) {
            return false;
        }
    }
    if (empty == nullptr)
        return false;
    // Clearing all 16 bytes and copying at most 15 leaves the last byte null, so a longer key is
    // stored cut but terminated.
    std::memset(empty, 0, kTagSlotSize);
    std::strncpy(empty, key, kTagSlotSize - 1);
    return true;
}

bool VTLibAnalyseName(VTBasics* basics, DataFile* file, const char* name)
{
    if (name == nullptr)
        return false;
    const ResourceScope resources;
    const std::string tagFile = TagFilePath(basics);
    const std::string upper = Upper(std::string(name, strnlen(name, kNameLimit)));
    // In both loops AddKeyToDataFile stands left of the ||, so it runs for every hit; the other
    // way round, the first added tag would stop all later ones.
    bool added = false;
    // Keys match anywhere in the name and in any case: "Fat bass 1" takes the key "Bass".
    for (const TagName& category : ReadTagCategories(tagFile.c_str()))
        for (const TagName& key : ReadTagKeys(tagFile.c_str(), category.name.c_str()))
            if (!key.name.empty() && upper.find(Upper(key.name)) != std::string::npos)
                added = AddKeyToDataFile(file, key.name.c_str()) || added;
    for (const std::string& rule : ReadRules(tagFile.c_str(), kAutoKeySection)) {
        std::string text;
        std::string key;
        // Empty text is skipped because find would report it at position 0 of every name. A rule
        // with text "organ" and key "Keys" tags "Jazz Organ" with "Keys".
        if (SplitRule(rule, &text, &key) && !text.empty() && upper.find(Upper(text)) != std::string::npos)
            added = AddKeyToDataFile(file, key.c_str()) || added;
    }
    return added;
}

int VTLibRelationships(CWnd* parent, VTBasics* basics)
{
    // Declared before the dialog so that it is destroyed after it, keeping the resource handle set
    // for the dialog's whole life.
    const ResourceScope resources;
    VTLibRelationshipsDlg dialog(basics, parent);
    return static_cast<int>(dialog.DoModal());
}

VTLibRelationshipsDlg::VTLibRelationshipsDlg(VTBasics* basics, CWnd* parent)
    : CDialog(kTemplate, parent), m_file(TagFilePath(basics)), m_basics(basics)
{
}

VTLibRelationshipsDlg::~VTLibRelationshipsDlg()
{
    // PlaceKey released these fields to the dialog, so they are deleted here, each window being
    // destroyed before its object.
    for (TVTKey* key : {m_autoKey, m_seqKey}) {
        if (key != nullptr && key->m_hWnd != nullptr)
            key->DestroyWindow();
        delete key;
    }
}

void VTLibRelationshipsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kAutoList, m_autoList);
    DDX_Control(dx, kSeqList, m_seqList);
    DDX_Control(dx, kAutoText, m_autoText);
    DDX_Control(dx, kSeqPath, m_seqPath);
}

TVTKey* VTLibRelationshipsDlg::PlaceKey(int placeholder, int index, const CRect& layout)
{
    return settings::MakeKeyAt(this, m_basics, index, placeholder, layout, "").release();
}

BOOL VTLibRelationshipsDlg::OnInitDialog()
{
    // The base call comes first because it runs DoDataExchange, which binds the list boxes and
    // text fields used below.
    const BOOL result = CDialog::OnInitDialog();
    // The layout's places of the two fields, when the placeholders cannot tell theirs.
    m_autoKey = PlaceKey(kAutoKeyPlace, 0, CRect(312, 178, 472, 196));
    m_seqKey = PlaceKey(kSeqKeyPlace, 1, CRect(60, 422, 220, 440));
    m_autoText.SetWindowText("");
    m_seqPath.SetWindowText("");
    m_autoList.ResetContent();
    m_seqList.ResetContent();
    for (const std::string& rule : ReadRules(m_file.c_str(), kAutoKeySection))
        m_autoList.AddString(rule.c_str());
    for (const std::string& rule : ReadRules(m_file.c_str(), kSeqSection))
        m_seqList.AddString(rule.c_str());
    SetState();
    return result;
}

std::string VTLibRelationshipsDlg::Text(const CWnd* field) const
{
    char text[kFieldSize + 1] = {};
    if (field != nullptr)
        field->GetWindowText(text, sizeof text);
    return text;
}

void VTLibRelationshipsDlg::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

// Has to run after every change to a field, key or selection. Add needs both a key and a text;
// Remove needs a selected row, as GetCurSel is negative without one.
void VTLibRelationshipsDlg::SetState()
{
    const bool autoKey = m_autoKey != nullptr && !m_autoKey->Key().IsEmpty();
    const bool seqKey = m_seqKey != nullptr && !m_seqKey->Key().IsEmpty();
    Enable(kAutoAdd, autoKey && !Text(&m_autoText).empty());
    Enable(kAutoRemove, m_autoList.GetCurSel() >= 0);
    Enable(kSeqAdd, seqKey && !Text(&m_seqPath).empty());
    Enable(kSeqRemove, m_seqList.GetCurSel() >= 0);
}

// The rule is stored as text, then key. Empty parts are not tested here; SetState keeps the button
// disabled while one is empty.
void VTLibRelationshipsDlg::AddAuto()
{
    if (m_autoKey == nullptr)
        return;
    char rule[2 * kFieldSize + 4];
    std::snprintf(rule, sizeof rule, "%s, %s", Text(&m_autoText).c_str(), static_cast<const char*>(m_autoKey->Key()));
    m_autoList.AddString(rule);
    SetState();
}

void VTLibRelationshipsDlg::AddSeq()
{
    if (m_seqKey == nullptr)
        return;
    char rule[2 * kFieldSize + 4];
    // The order is the reverse of an automatic rule: key first, then path. Both strings are used
    // within this one expression, so temporaries behind them live long enough.
    std::snprintf(rule, sizeof rule, "%s, %s", static_cast<const char*>(m_seqKey->Key()), Text(&m_seqPath).c_str());
    m_seqList.AddString(rule);
    SetState();
}

void VTLibRelationshipsDlg::Browse()
{
    CFileDialog panel(true, ".mid", nullptr, 269, "MIDI Files (*.mid)|*.mid|All Files (*.*)|*.*|", this);
    panel.m_ofn.lpstrTitle = "Select MIDI File...";
    // Cancelling keeps the path already in the field.
    if (panel.DoModal() == IDOK)
        m_seqPath.SetWindowText(panel.GetPathName());
    SetState();
}

void VTLibRelationshipsDlg::OnOK()
{
    // Each section is written from all rows of its list, before the base call ends the dialog.
    WriteRules(m_file.c_str(), kAutoKeySection, VTKeys::Rows(m_autoList));
    WriteRules(m_file.c_str(), kSeqSection, VTKeys::Rows(m_seqList));
    CDialog::OnOK();
}

int VTLibRelationshipsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TVTKey::kMsgKeyChosen) {
        SetState();
        return 1;
    }
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    // WM_COMMAND packs the control id in the low 16 bits and the notification code in the high 16.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>(wParam >> 16);
    switch (id) {
    case kAutoAdd: AddAuto(); return 1;
    case kSeqAdd: AddSeq(); return 1;
    case kAutoRemove:
    case kSeqRemove: {
        CListBox& list = id == kAutoRemove ? m_autoList : m_seqList;
        if (const int selected = list.GetCurSel(); selected >= 0)
            list.DeleteString(static_cast<UINT>(selected));
        // The deletion can leave no row selected, so the Remove button has to be set again.
        SetState();
        return 1;
    }
    case kSeqBrowse: Browse(); return 1;
    case kKeys:
        if (m_basics != nullptr)
            m_basics->VTBasicsSetVTKeys(this);
        return 1;
    case kHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kHelpContext, 0);
        return 1;
    // Only a selection change matters here; the lists' other notifications go on to the base
    // class.
    case kAutoList:
    case kSeqList:
        if (code == LBN_SELCHANGE) {
            SetState();
            return 1;
        }
        break;
    case kAutoText:
    case kSeqPath:
        if (code == EN_CHANGE) {
            SetState();
            return 1;
        }
        break;
    default: break;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}
