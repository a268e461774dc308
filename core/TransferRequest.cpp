// Transfer requests ("Move to") and the search for the drop window under the mouse.
#include "core/TransferRequest.h"

#include <cstring>

#include "core/VTBasics.h"
#include "core/disk/NeighbourServices.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr BYTE kMsgDocType = 34;
constexpr BYTE kMsgRomBank = 107;
constexpr DWORD kHelpContext = 5;
constexpr int kTitleLength = 119;

// The question is a zeroed record with just its code set, and the answer is the message's return
// value. The record lives on the stack, which works because SendMessage returns only after the
// window has handled it.
LRESULT AskRecord(CWnd* window, BYTE code)
{
    Message record{};
    record.m_code = code;
    return window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

// The filter bit of a document type; 0 for a type that is no data window.
unsigned char FlagOf(LRESULT type)
{
    switch (type) {
    case kDocTypeBank: return kTransferBanks;
    case kDocTypeOther: return kTransferOther;
    case kDocTypeEditor: return kTransferEditors;
    case kDocTypeCollection: return kTransferCollections;
    case kDocTypeSet: return kTransferSets;
    default: return 0;
    }
}

// Null when the window has no runtime class; FindDropWindowRecur tests for that before comparing.
const char* ClassNameOf(CWnd* window)
{
    CRuntimeClass* runtime = window->GetRuntimeClass();
    return runtime != nullptr ? runtime->m_lpszClassName : nullptr;
}

// Exact, case-sensitive comparison; name must not be null.
bool Is(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

}  // namespace

bool isROMBank(CWnd* window) { return window != nullptr && AskRecord(window, kMsgRomBank) != 0; }

// Has the signature ForEach expects, with the TransferContext passed as data. A window that does
// not qualify is passed over without a trace in the context.
void IsTransferable(CWnd* candidate, void* data)
{
    auto* context = static_cast<TransferContext*>(data);
    if (candidate == nullptr || context == nullptr || candidate == context->requester)
        return;
    const LRESULT type = AskRecord(candidate, kMsgDocType);
    const unsigned char flag = FlagOf(type);
    // The ROM question is put to banks only. A ROM bank is left out even when the flags ask for
    // banks.
    if (flag == 0 || (type == kDocTypeBank && isROMBank(candidate)))
        return;
    // With flags 0x05 a bank (0x01) and an editor (0x04) pass, while a collection gives 0x08 &
    // 0x05 = 0 and is dropped. Flags of 0 skip the test.
    if (context->flags != 0 && (context->flags & flag) == 0)
        return;
    char title[kTitleLength + 1] = {};
    candidate->GetWindowText(title, sizeof title);
    // The two arrays must grow together: the dialog lists the names and uses the selected row as
    // index into the windows.
    context->names->Add(title);
    context->windows->Add(candidate);
}

// Visits direct children, not their descendants. The next sibling is asked of the current child
// after fn has returned, so fn must not destroy that child or change its place among its siblings.
void ForEach(CWnd* parent, void (*fn)(CWnd*, void*), void* context)
{
    if (parent == nullptr || parent->m_hWnd == nullptr)
        return;
    for (CWnd* child = parent->GetWindow(GW_CHILD); child != nullptr;
         child = child->GetWindow(GW_HWNDNEXT))
        fn(child, context);
}

// ---- the dialog ---------------------------------------------------------------------------------

VTTrans::VTTrans(CWnd** chosen, unsigned char* option, unsigned short*, CWnd* parent)
    : CDialog(kTemplate, parent), m_chosen(chosen), m_optionOut(option)
{
    m_option = static_cast<int8_t>(option != nullptr ? *option : 0);
}

void VTTrans::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The control members are attached when the dialog is being filled, not when it is read back;
    // the check box value is exchanged in both directions.
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kList, m_list);
        DDX_Control(dx, kOption, m_optionButton);
    }
    DDX_Check(dx, kOption, m_option);
}

BOOL VTTrans::OnInitDialog()
{
    // The base class goes first: its data exchange attaches m_list and m_optionButton, which the
    // lines below already use.
    const BOOL result = CDialog::OnInitDialog();
    m_optionButton.EnableWindow(m_optionOut != nullptr);
    m_list.ResetContent();
    for (int i = 0; i < m_names.GetSize(); ++i)
        m_list.AddString(m_names[i]);
    // The first destination is preselected, so OK works without a click in the list.
    if (m_names.GetSize() > 0)
        m_list.SetCurSel(0);
    return result;
}

void VTTrans::OnOK()
{
    const int selected = m_list.GetCurSel();
    // No selection comes back as a negative index. The dialog then stays open after the message,
    // and *chosen keeps its old value.
    if (selected < 0 || selected >= m_windows.GetSize()) {
        MessageBox("Please select a window to move to\nor select Cancel", "Move to", MB_OK);
        return;
    }
    if (m_chosen != nullptr)
        *m_chosen = static_cast<CWnd*>(m_windows[selected]);
    EndDialog(IDOK);
}

int VTTrans::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kHelp) {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kHelpContext, 0);
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- the services object ------------------------------------------------------------------------

int VTBasics::TransferReq(CWnd* container, CWnd* requester, CWnd** chosen, unsigned char* option,
                          unsigned short* extra, unsigned char flags)
{
    // Values of 1 and up refuse the request without a message; 0 and the initial -1 let it
    // through.
    if (Environment > 0)
        return 0;
    VTTrans dialog(chosen, option, extra, requester);
    // The context points at the dialog's own arrays, so the scan fills the dialog before it opens.
    TransferContext context{requester, &dialog.m_names, flags, &dialog.m_windows};
    if (container != nullptr)
        ForEach(container, IsTransferable, &context);
    // Also reached when container is null, since nothing was scanned.
    if (dialog.m_windows.GetSize() == 0) {
        AutoFalseMsg("There are no available windows to copy to.\nPlease have at least one "
                     "destination window open\nbefore using the MoveTo option.");
        return 0;
    }
    const intptr_t answer = dialog.DoModal();
    if (option != nullptr)
        *option = static_cast<unsigned char>(dialog.m_option);
    return answer == IDOK ? 1 : 0;
}

int VTBasics::FindDropWindow(CWnd* top, CWnd* source, CWnd*& found, CWnd*& enclosing,
                             bool& isSource, bool& sourceInside)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return FindDropWindowAt(top, source, cursor, found, enclosing, isSource, sourceInside);
}

// The point is in screen coordinates. The search leaves its result in m_dropWnd and
// m_dropOuterWnd, from which the outputs are then filled.
int VTBasics::FindDropWindowAt(CWnd* top, CWnd* source, POINT point, CWnd*& found,
                               CWnd*& enclosing, bool& isSource, bool& sourceInside)
{
    // Outputs and members are cleared before the search, so that a failed one does not report
    // windows from an earlier drop.
    found = enclosing = nullptr;
    isSource = sourceInside = false;
    m_dropWnd = m_dropOuterWnd = nullptr;
    m_dropPoint = point;
    if (top == nullptr || FindDropWindowRecur(top, false) == nullptr)
        return 0;
    found = m_dropWnd;
    enclosing = m_dropOuterWnd;
    isSource = found == source;
    // True when the drag started in a window within the enclosing one, for example when both
    // source and target lie in the same set.
    if (enclosing != nullptr && source != nullptr)
        sourceInside = enclosing->IsChild(source) != 0;
    return found != nullptr ? 1 : 0;
}

// Descends one level per call. The returned window is the outermost match, not necessarily the
// drop window; that one is in m_dropWnd.
CWnd* VTBasics::FindDropWindowRecur(CWnd* window, bool nested)
{
    if (window == nullptr)
        return nullptr;
    // A fresh copy of the screen point is converted at each level, because ScreenToClient
    // overwrites its argument.
    POINT point = m_dropPoint;
    window->ScreenToClient(&point);
    CWnd* child = window->ChildWindowFromPoint(point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    // When no child lies under the point the call gives back the window itself; without this test
    // the search would recurse into the same window for ever.
    if (child == nullptr || child == window)
        return nullptr;
    const char* name = ClassNameOf(child);
    if (name != nullptr && std::strcmp(name, "VTSetList") == 0)
        return nullptr;
    if (name != nullptr && Is(name, {"TVTEdit", "TVTZone", "TVTBank", "TVTLib", "TVTDBase", "TVTGrp"})) {
        // The previous match moves outwards. For a TVTEdit in a TVTBank in a TVTGrp, the pair of
        // drop window and outer window goes from TVTGrp and null to TVTBank and TVTGrp, and ends
        // as TVTEdit and TVTBank.
        m_dropOuterWnd = m_dropWnd;
        m_dropWnd = child;
        // A bank, library, collection or set shows other windows inside; what is found there
        // is the drop window, and this one encloses it.
        if (!Is(name, {"TVTEdit", "TVTZone"}))
            FindDropWindowRecur(child, true);
        return child;
    }
    // Before the first match, unknown windows are searched further. Inside a match an unknown
    // child ends the search, and the match already recorded stays the drop window.
    return nested ? nullptr : FindDropWindowRecur(child, false);
}
