// TVTEdit: operations the mouse handlers and the template commands call on the panel: the
// parent/child references of the edited patch, a new control of a registered type, the
// template save check and the instrument's fast tips.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr BYTE kToCollectionCode = 146;
constexpr UINT kCopyToCollection = 33081;
constexpr WORD kStringListType = 4;
// Upper limit on the entries handled by StoreChildReferences, and so on the name and value slots
// it fills.
constexpr int kReferenceSlots = 128;

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

bool PathThere(const std::string& path)
{
    // Win2PosixPath rewrites the buffer it is given, so it works on a copy and the caller's path
    // keeps its form.
    std::string posix = path;
    Win2PosixPath(posix.data(), false);
    return TFileName(posix.c_str()).Exists();
}

// A decimal number, held at kLargestNumber however many digits follow; at moves past them all.
constexpr int kLargestNumber = 99999999;
int ReadNumber(const char*& at)
{
    int number = 0;
    // Capping after every digit keeps the next step within int: 99999999 * 10 + 9 is 999999999.
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        number = std::min(number * 10 + (*at - '0'), kLargestNumber);
    return number;
}

}  // namespace

// ---- Parent/child references --------------------------------------------------------------------

void ScanChildReference(const char* text, int& reference, int& childType)
{
    // A caret and a number name the reference; ":type" right after its digits names the type.
    bool caret = false;
    // "Pad ^12:3" gives reference 12 and type 3, while "Pad ^12" leaves childType as the caller
    // set it. With several references in one text, a later one overwrites an earlier one. Null or
    // unmatched text changes neither output.
    for (const char* at = text; at != nullptr && *at != 0;) {
        if (*at == '^' && std::isdigit(static_cast<unsigned char>(at[1]))) {
            caret = true;
            ++at;
            continue;
        }
        if (caret && std::isdigit(static_cast<unsigned char>(*at))) {
            reference = ReadNumber(at);
            if (*at == ':' && std::isdigit(static_cast<unsigned char>(at[1]))) {
                ++at;
                childType = ReadNumber(at);
            }
            caret = false;
            continue;
        }
        caret = false;
        ++at;
    }
}

// Zero stands for no document, no synth or no type, and XQParentChildCopy then stores nothing.
int TVTEdit::ChildDataType() const
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    return synth != nullptr ? synth->m_legacy202 : 0;
}

// Adds one entry per control found in the first column, in row order. Empty rows are skipped, so
// an entry's index can be lower than its row.
std::vector<ChildReference> TVTEdit::GatherChildReferences(int childType)
{
    std::vector<ChildReference> entries;
    if (m_pDoc == nullptr)
        return entries;
    const VTEditDoc::ControlMatrix& table = m_pDoc->m_matrix;
    for (int row = 0; row < table.rows; ++row) {
        VTControl* control = table.At(row, 0);
        if (control == nullptr)
            continue;
        ChildReference entry;
        char text[256] = {};
        control->GetString(text, sizeof text);
        entry.name = text;
        entry.childType = childType;
        const int value = control->GetData();
        // Only a string list whose value lies below firstSetting is searched for a reference;
        // other controls keep the entry's defaults and the childType passed in.
        if (control->m_type == kStringListType && value >= 0 && value < table.firstSetting) {
            if (auto* list = dynamic_cast<VTCharStrControl*>(control)) {
                char item[256] = {};
                // List items count from zero while values start at the control's low end: value 5
                // with low value 1 reads item 4.
                list->CharStrGetString(item, value - control->GetLowVal(nullptr), false);
                ScanChildReference(item, entry.reference, entry.childType);
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

void TVTEdit::XQParentChildCopy()
{
    if (m_pDoc == nullptr)
        return;
    DataFile* file = m_pDoc->GetDataFile();
    const Synth* synth = m_pDoc->Info();
    // In this mode the copy is handed to the group window and the method ends, so no references
    // are gathered or stored.
    if (m_showParentChild) {
        if (m_pGrpWnd == nullptr)
            return;
        Message record = NewRecord(kToCollectionCode);
        record.m_bankId = synth != nullptr ? synth->m_instrumentId : 0;
        record.m_args[0] = m_pDropTarget;
        record.m_args[1] = file;
        // The record lives on the stack. SendMessage returns only after the receiver has handled
        // it, so the pointer is valid for the call but must not be kept.
        m_pGrpWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        return;
    }
    VTBasics* basics = m_pDoc->m_pBasics;
    const int childType = ChildDataType();
    // Gathering runs only when the relationships setting is on and the synth supplies a nonzero
    // child type.
    if (basics == nullptr || basics->MainShowParentChildRelationships(-1) == 0 || childType == 0)
        return;
    StoreChildReferences(GatherChildReferences(childType));
}

void TVTEdit::StoreChildReferences(const std::vector<ChildReference>& entries)
{
    if (m_pDoc == nullptr)
        return;
    DataFile* file = m_pDoc->GetDataFile();
    DFXtra* extra = file != nullptr ? GetXtra(file) : nullptr;
    // Clearing everything first keeps names and values of a longer earlier list from surviving
    // behind a shorter new one.
    if (extra != nullptr) {
        std::memset(extra->m_childNames, 0, sizeof extra->m_childNames);
        std::memset(extra->m_childNamesMore, 0, sizeof extra->m_childNamesMore);
        std::memset(extra->m_childValues, 0, sizeof extra->m_childValues);
    }
    CDWordArray references;
    CDWordArray types;
    int slot = 0;
    // The two arrays receive every entry up to the limit, while the extra data is packed and takes
    // only entries with a reference and a positive type. References -1, 5 and 7 with valid types
    // give three array elements, but the last two entries land in slots 0 and 1.
    for (size_t i = 0; i < entries.size() && i < kReferenceSlots; ++i) {
        const ChildReference& entry = entries[i];
        references.Add(static_cast<DWORD>(entry.reference));
        types.Add(static_cast<DWORD>(entry.childType));
        if (entry.reference < 0 || entry.childType <= 0 || extra == nullptr)
            continue;
        // Names run on from the first table into the second, so slot 40 is m_childNamesMore[8].
        char* name = slot < 32 ? extra->m_childNames[slot] : extra->m_childNamesMore[slot - 32];
        // Each name is cut to 31 characters plus the terminator.
        std::snprintf(name, 32, "%s", entry.name.c_str());
        extra->m_childValues[slot] = static_cast<DWORD>(entry.childType);
        ++slot;
    }
    VTDoc* parent = m_pDoc->GetParentDoc();
    // Both arrays are locals passed by address, which works because the parent handles the message
    // before SendMessage returns.
    if (parent != nullptr && (m_pDoc->inGroup() || m_pFileViewWnd != nullptr))
        parent->SendMessage(kCopyToCollection, reinterpret_cast<WPARAM>(&references),
                            reinterpret_cast<LPARAM>(&types));
}

// ---- Controls and the template ------------------------------------------------------------------

VTControl* TVTEdit::SDCreateVTControl(int typeIndex, int x, int y)
{
    // A negative index is rejected before the cast, which would turn -1 into a huge unsigned
    // value.
    ControlInfo* info = typeIndex >= 0 ? GetControlInfoAt(static_cast<unsigned>(typeIndex)) : nullptr;
    VTCallback* callback = Callback();
    if (info == nullptr || info->m_factory == nullptr || callback == nullptr || m_pDoc == nullptr)
        return nullptr;
    VTControl* control = info->m_factory(*callback);
    if (control == nullptr)
        return nullptr;
    control->m_left = static_cast<short>(x);
    control->m_top = static_cast<short>(y);
    m_pDoc->m_controls.SetSort(false);
    // From here the document's list holds the control, and the returned pointer refers to that
    // same object.
    m_pDoc->m_controls.Add(control);
    return control;
}

// ---- Fast tips ----------------------------------------------------------------------------------

bool TVTEdit::FastTipsNames(std::string& folder, std::string& name)
{
    char path[520] = {};
    if (m_pDoc == nullptr || !m_pDoc->MainTemplatePath(path, sizeof path))
        return false;
    std::string full = path;
    size_t split = full.find_last_of("/\\:");
    const size_t nameStart = split == std::string::npos ? 0 : split + 1;
    const size_t dot = full.rfind('.');
    // A dot counts as an extension only inside the file name. "C:\Kits.v2\Piano" keeps its dot
    // because it comes before nameStart, while "Piano.ctl" is cut to "Piano".
    if (dot != std::string::npos && dot >= nameStart)
        full.erase(dot);
    folder = full.substr(0, nameStart);
    name = full.substr(nameStart);
    // The trailing slash goes because FastTips adds its own, but a drive colon stays: "C:Piano"
    // gives folder "C:".
    if (!folder.empty() && IsSeparator(folder.back()) && folder.back() != ':')
        folder.pop_back();
    return !name.empty();
}

bool TVTEdit::FastTipsEnabled()
{
    // An open document's basics decide alone; the panel's own are consulted only when there is no
    // document.
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : m_pBasics;
    return basics != nullptr && basics->MainEnvironment(-1) == 0 && !IsSingleInstrument();
}

// Gives up at the first obstacle: no template name, an existing help page, no owner window or a
// host environment above zero. Past those, the result is whatever ShowTips reports.
bool TVTEdit::FastTips()
{
    std::string folder;
    std::string name;
    if (!FastTipsNames(folder, name))
        return false;
    // An instrument with a help page of its own has no tips text.
    if (PathThere(folder + "/HTML/" + name + ".html"))
        return false;
    // Inside a plug-in host the tips window is never opened.
    if (m_pOwnerWnd == nullptr || (m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) > 0))
        return false;
    return ShellServices().ShowTips(folder.c_str(), name.c_str(), 1, m_pOwnerWnd, "Fast Tips");
}
