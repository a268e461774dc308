// TVTEdit: the window procedure, the message-record sub-codes, the command filter, the keys,
// moving the edited patch into another window and the SysEx file messages.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>


#include "controls/ControlInfo.h"
#include "controls/VTArrayControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/Paths.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "templates/ParmEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "midi/DataFileTransfer.h"

namespace {

// A record message carries a Message pointer in lParam. It is sent, not posted, so handlers can
// write answers into the sender's record before SendMessage returns.
constexpr UINT kRecord = WM_USER;
// The queued form of a record. lParam is a heap block that WindowProc frees with free() after
// passing it on as kRecord, so the poster must allocate it with malloc and give up ownership.
constexpr UINT kRecordPosted = 32777;
constexpr int kKindBank = 17000;
constexpr int kKindSet = 17012;
// Byte offset of the flag word inside Message. ParentChildFlag reads it by offset, so moving
// fields in Message changes what it returns.
constexpr size_t kRecordFlagOffset = 36;
constexpr int kArrayType = 14;

using eddoc::Arg;
using eddoc::SetArg;

template <typename T>
T* PtrArg(const Message* record, int n)
{
    // The slots are untyped, and the cast trusts the caller: the sub-code alone decides which slot
    // holds which type.
    return static_cast<T*>(record->m_args[n]);
}

// The record's parent/child word (the editor's flag word).
int ParentChildFlag(const Message& record)
{
    int flag = 0;
    std::memcpy(&flag, reinterpret_cast<const BYTE*>(&record) + kRecordFlagOffset, sizeof flag);
    return flag;
}

// Sub-codes the document answers for the window.
constexpr BYTE kToDocument[] = {31, 34, 35, 37, 38, 39, 44, 47, 49, 54, 65, 66, 67, 71, 73, 74,
                                79, 82, 83, 85, 88, 89, 94, 95, 98, 99, 100, 102, 103, 104, 105,
                                108, 109, 110, 111, 112, 113, 114, 115, 116, 118, 121, 123, 135,
                                136, 137, 153, 155, 156};

// OnRecord runs this test before its own switch, so a code listed above goes to the document and a
// case for it in that switch would not be reached.
bool ForDocument(BYTE code)
{
    for (BYTE entry : kToDocument)
        if (entry == code)
            return true;
    return false;
}

void AppendPart(std::string& path, const char* part)
{
    // A separator is added only when the part brings none: "/a" and "b" give "/a/b", while "/a"
    // and "\b" stay "/a\b". An empty part would add a bare "/", which is why the callers test for
    // one first. A trailing separator on the path itself is not looked for.
    if (part[0] != '\\' && part[0] != '/')
        path += '/';
    path += part;
}

}  // namespace

// ---- Window procedure ---------------------------------------------------------------------------

LRESULT TVTEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Cases that break still reach CWnd::WindowProc at the end, while cases that return end the
    // message here. Unlisted messages from WM_USER up go to the document and its answer is
    // returned, so the base class does not see them.
    switch (message) {
    case WM_COMMAND: {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
        // Menu choices carry the value in the id, offset by 16000, so this range gives -100 to
        // 2799. The choice applies to the current gadget, and without one it is dropped.
        if (id >= 15900 && id <= 18799) {
            VTControl* control = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
            if (control != nullptr) {
                callback->SetLButtonDown(false);
                int value = static_cast<int>(id) - 16000;
                // The scale serves one choice and is then reset to 0, which means no scaling. The
                // product is cut towards zero: id 16007 with a scale of 0.5 gives 3.5, stored as
                // 3.
                if (callback->GetMenuScale() != 0) {
                    value = static_cast<int>(callback->GetMenuScale() * static_cast<float>(value));
                    callback->SetMenuScale(0);
                }
                // An "Array" control reads the unscaled choice as a shape preset of its own.
                if (control->m_type == kArrayType) {
                    if (auto* array = dynamic_cast<VTArrayControl*>(control))
                        array->InitShape(static_cast<int>(id) - 16000);
                } else {
                    control->SetValZero(value);
                    control->TransmitOnRelease(nullptr);
                    callback->MidiPlayPort();
                    callback->SetSelGadget(false);
                }
                // The menu has ended the press, so the flag is cleared. Otherwise OnMouseMove and
                // OnLButtonUp would go on treating the gadget as held.
                m_mouseDown = 0;
                HideValueTip();
            }
        } else if (id >= 15800 && id <= 15899) {
            VTControl* control = callback != nullptr ? callback->GetControl(m_popupKeysControl) : nullptr;
            if (control != nullptr) {
                // Index 0, or one past the list, clears the control's text. Id 15803 takes
                // m_popupKeys[3]. The list is emptied once it has been used, so the next popup has
                // to fill it again.
                const int index = static_cast<int>(id) - 15800;
                control->SetText(index == 0 || index >= m_popupKeys.GetSize()
                                     ? ""
                                     : static_cast<const char*>(m_popupKeys[index]));
                m_popupKeys.RemoveAll();
            }
        } else if (id == 24990 && m_pTextEditWnd != nullptr) {
            m_pTextEditWnd->SendMessage(message, wParam, lParam);
        }
        break;
    }
    case kRecord: return OnRecord(reinterpret_cast<Message*>(lParam), wParam, lParam);
    case 32774: ToDocument(message, wParam, lParam); break;
    case kRecordPosted:
        if (lParam != 0) {
            // The send is synchronous, so the record is valid for the whole handling and can be
            // freed right after. Handlers must not keep the pointer, and answers written into the
            // record are lost with it.
            SendMessage(kRecord, wParam, lParam);
            std::free(reinterpret_cast<void*>(lParam));
        }
        break;
    case 32977: return CanClose() ? 1 : 0;  // non-zero keeps the window open
    case 32988: OnReceiveDone(); break;
    case 33008: break;  // the authoring property list empties itself
    case 33119:
    case 33132: SysExFileMessage(message, wParam, lParam); break;
    case 33221:
        doOnCreate();
        HandleOnSize();
        break;
    case 33230: break;
    case 33767: HideValueTip(); break;
    case 33768: return ToDocument(33109, wParam, lParam);
    case 33769: {
        VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
        VTControl* control = callback != nullptr ? callback->GetControl(static_cast<int>(wParam)) : nullptr;
        if (control != nullptr && control->GetCommon(-1) != nullptr)
            control->SetVal(static_cast<int>(lParam), false, nullptr, 0, true, false, false);
        break;
    }
    case 33770:
        if (m_pDoc != nullptr)
            m_pDoc->LayerShowHide(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case kMsgWakeTimers:
        WakeTimers();
        return 0;
    default:
        if (message >= WM_USER)
            return ToDocument(message, wParam, lParam);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Stops endless recursion between window and document. Numbers being handled are kept on a stack,
// and a number already on it gets 0 instead of a second trip. The check sees only the message
// number, so the record sub-codes share one entry: while the document handles a code 34 record, a
// nested code 49 record for it also gets 0.
LRESULT TVTEdit::ToDocument(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pDoc == nullptr || std::find(m_toDocument.begin(), m_toDocument.end(), message) != m_toDocument.end())
        return 0;
    m_toDocument.push_back(message);
    const LRESULT result = m_pDoc->SendMessage(static_cast<int>(message), wParam, lParam);
    // Nested calls have pushed and popped their own entries by now, so the last entry is the one
    // added above.
    m_toDocument.pop_back();
    return result;
}

// Starts from the notify message when there is one, otherwise from zeros. Arguments the caller
// does not set therefore keep the template's values and are not necessarily zero.
Message TVTEdit::NewRecord(BYTE code) const
{
    Message record{};
    if (m_pNotifyMessage != nullptr)
        std::memcpy(&record, m_pNotifyMessage, sizeof record);
    record.m_code = code;
    return record;
}

// Asks the window itself through sub-code 34 and returns its answer as the kind, for comparison
// with kKindBank or kKindSet. A null window counts as kind 0, which matches neither.
int TVTEdit::WindowKind(CWnd* target, WPARAM wParam)
{
    if (target == nullptr)
        return 0;
    Message record = NewRecord(34);
    SetArg(&record, 0, -1);
    return static_cast<int>(target->SendMessage(kRecord, wParam, reinterpret_cast<LPARAM>(&record)));
}

// ---- Message-record sub-codes -------------------------------------------------------------------

LRESULT TVTEdit::OnRecord(Message* record, WPARAM wParam, LPARAM lParam)
{
    if (record == nullptr)
        return CWnd::WindowProc(kRecord, wParam, lParam);
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    const BYTE code = record->m_code;
    if (ForDocument(code))
        return ToDocument(kRecord, wParam, lParam);
    // Cases that break pass the same record on to the base class, while cases that return give
    // their answer straight to the sender.
    switch (code) {
    case 2:
        UpdateWindowText();
        return 1;
    case 4:
        // Posted, so the parent closes only after this handler and its sender have finished with
        // the window.
        if (GetParent() != nullptr)
            GetParent()->PostMessage(WM_CLOSE);
        return 1;
    case 7:
    case 24: return 0;
    case 8:
        // The answer travels back in the sender's own record, so this code is of use only when the
        // record is sent and not posted.
        record->m_sequence = reinterpret_cast<intptr_t>(m_pSequence);
        record->m_value = reinterpret_cast<intptr_t>(m_pTrack);
        return 1;
    case 57:
        doMoveTo(PtrArg<CWnd>(record, 0), static_cast<short>(Arg(record, 2)));
        break;
    case 59:
        doMDIActivate(static_cast<BYTE>(Arg(record, 1)) != 0, PtrArg<CWnd>(record, 0), nullptr);
        return 1;
    case 70:
        // With the template list open, the template is saved instead of the document. Otherwise
        // the document is saved unless the extras are named "New" in any mix of case.
        if (m_pWJListEdit != nullptr)
            doTmpltSave();
        else if (m_pExtras != nullptr && m_pDoc != nullptr && strcasecmp(m_pExtras->m_name, "New") != 0)
            m_pDoc->Save();
        break;
    case 90:
    case 91: {
        VTControl* control = callback != nullptr ? callback->GetControl(static_cast<int>(Arg(record, 0))) : nullptr;
        if (control != nullptr)
            control->SetCCState(code == 90);
        break;
    }
    // 92 switches the state on and 93 switches it off, for the controls whose layer equals
    // argument 0. Codes 90 and 91 do the same for a single control.
    case 92:
    case 93:
        if (m_pDoc != nullptr)
            for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
                VTControl* control = m_pDoc->m_controls.GetAt(i);
                if (control->m_layer == Arg(record, 0))
                    control->SetCCState(code == 92);
            }
        break;
    case 96: return WindowKind(GetParent()) == kKindBank ? 1 : 0;
    case 97: {
        CWnd* parent = GetParent();
        if (parent == nullptr)
            return 0;
        // Works on a copy, so the sender's record keeps its code. The parent is first asked its
        // kind with 34, and only a bank is then asked the real question with 97.
        Message ask = *record;
        ask.m_code = 34;
        if (parent->SendMessage(kRecord, 1, reinterpret_cast<LPARAM>(&ask)) != kKindBank)
            return 0;
        ask.m_code = 97;
        return parent->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&ask));
    }
    // A bank parent comes first and gets the number by post. Otherwise, inside a group, the group
    // window is asked with 119 which document owns the source file, and that document's window
    // gets the number.
    case 101: {
        CWnd* parent = GetParent();
        if (parent != nullptr && WindowKind(parent) == kKindBank) {
            parent->PostMessage(33025, static_cast<WPARAM>(Arg(record, 0)));
        } else if (m_pDoc != nullptr && m_pDoc->inGroup() && m_pGrpWnd != nullptr &&
                   m_pSourceFile != nullptr) {
            Message ask = NewRecord(119);
            ask.m_args[2] = m_pSourceFile;
            auto* owner = reinterpret_cast<VTDoc*>(
                m_pGrpWnd->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&ask)));
            CWnd* window = owner != nullptr ? owner->GetDocWnd() : nullptr;
            if (window != nullptr && window->GetSafeHwnd() != nullptr)
                window->SendMessage(33025, static_cast<WPARAM>(Arg(record, 0)));
        }
        return 0;
    }
    // Argument 0 holds names and argument 1 a parallel array of instance numbers, which needs at
    // least as many entries as there are names. The window is shown when one pair matches both the
    // patch's instrument name and its instance, and minimised otherwise, also when either list is
    // null. A pending reload leaves it as it is.
    case 141: {
        if (m_pendingReload)
            break;
        auto* names = PtrArg<CStringArray>(record, 0);
        const auto* instances = PtrArg<const int32_t>(record, 1);
        const DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
        const DFXtra* extra = file != nullptr ? GetXtra(file) : nullptr;
        bool found = false;
        for (int i = 0; names != nullptr && instances != nullptr && extra != nullptr &&
                        i < names->GetSize() && !found;
             ++i)
            found = strncmp(static_cast<const char*>((*names)[i]), extra->m_instrumentName,
                            sizeof extra->m_instrumentName) == 0 &&
                    instances[i] == extra->m_instance;
        if (CWnd* parent = GetParent())
            parent->ShowWindow(found ? SW_SHOWNOACTIVATE : SW_MINIMIZE);
        break;
    }
    // Opens the period in which code 148 may claim this window as a destination. Code 152 closes
    // it again.
    case 147: m_midixDestination = 1; break;
    case 148: return isMIDIXDestination(record);
    case 149:
        if (auto* words = PtrArg<CStringArray>(record, 0))
            ProcessOSCMessage(*words, static_cast<int>(Arg(record, 1)));
        break;
    case 150: {
        VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
        DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
        // The channel and title change only when the sync was applied to this file. A refused sync
        // leaves both as they were.
        if (basics != nullptr && file != nullptr &&
            basics->bApplyVTDrvParmSync(file, PtrArg<VTDrvParmSync>(record, 0)) &&
            m_pDoc->Info() != nullptr) {
            m_midiChannel = m_pDoc->Info()->m_auditionChannel;
            UpdateWindowText();
        }
        break;
    }
    case 152: m_midixDestination = 0; break;
    default: break;
    }
    return CWnd::WindowProc(kRecord, wParam, lParam);
}

void TVTEdit::OnReceiveDone()
{
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    if (basics == nullptr)
        return;
    if (m_pendingReload) {
        m_pendingReload = 0;
        basics->TrackMIDIInMode(false);
    }
    // Copied by value before anything else runs, so later calls on basics cannot change which
    // branch is taken below.
    const VTBasics::ReceiveOutcome outcome = basics->m_receiveOutcome;
    DataFile* file = m_pDoc->GetDataFile();
    // After a recovery the data pointers and buffers are renewed and the backup is dropped. This
    // has to come before the extras and the body are read further down.
    if (file != nullptr && basics->VariableSizeRecover(file)) {
        m_pDoc->ResetDataPtrs();
        m_pDoc->AllocBuffers(false);
        m_pDoc->DeleteBackupArray();
    }
    const DFXtra* extra = file != nullptr ? GetXtra(file) : nullptr;
    // The patch is still undefined, so it is not marked dirty and nothing is refreshed. The window
    // closes only outside a group, with environment 0 and program type 0 or 4.
    if (extra != nullptr && extra->m_notDefined != 0) {
        const int type = basics->MainProgramType(-1);
        if (basics->MainEnvironment(-1) == 0 && !m_pDoc->inGroup() && (type == 0 || type == 4) &&
            GetParent() != nullptr)
            GetParent()->PostMessage(WM_CLOSE);
    } else if (outcome.taken > 0) {
        // Only a whole reply changed the patch.
        if (m_pDoc->Callback() != nullptr)
            m_pDoc->Callback()->SetDirty(true);
        const Synth* synth = m_pDoc->Info();
        // The shorter length wins, so neither side is overrun: a body of 300 bytes with a data
        // length of 256 copies 256.
        if (m_pReceivedCopy != nullptr && file != nullptr && file->m_pBody != nullptr && synth != nullptr)
            std::memcpy(m_pReceivedCopy, file->m_pBody,
                        std::min<size_t>(file->m_bodyLen, synth->m_dataLength));
        m_pDoc->InitializeVariablesAndRefresh(6);
        m_pDoc->MacroAfterNewPatch();
        const int status = basics->m_statusAnswer.load();
        // The parent document hears of the new patch only after a reply without failures and with
        // a status other than 2 or 3.
        if (m_pDoc->inGroup() && status != 2 && status != 3 && outcome.failures == 0 &&
            m_pDoc->GetParentDoc() != nullptr && synth != nullptr)
            m_pDoc->GetParentDoc()->SendMessage(33101, synth->m_instrumentId, 1);
    }
    TellFailedReceive(*basics, this, file);
    // The request is cleared before the close is posted, so one request closes the window once.
    if (m_closeAfterReceive) {
        m_closeAfterReceive = 0;
        if (GetParent() != nullptr)
            GetParent()->PostMessage(WM_CLOSE);
    }
}

// ---- SysEx files --------------------------------------------------------------------------------

bool TVTEdit::SysExFileMessage(UINT message, WPARAM list, LPARAM entry)
{
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    if (basics == nullptr)
        return false;
    char folder[256] = {};
    basics->MainGetApplicationSupportPath(folder, sizeof folder);
    const char* sub = m_pDoc->m_subFolder.c_str();
    std::string start = folder;
    if (sub[0] != 0)
        AppendPart(start, sub);
    std::string path;
    bool chosen = false;
    // A non-zero list or entry means the template names the file. With both zero the user picks
    // one in a dialog. An entry with an empty name chooses nothing and shows no dialog.
    if (list != 0 || entry != 0) {
        char name[256] = {};
        m_pDoc->m_multiStringList.GetEntry(static_cast<int>(list), static_cast<int>(entry), name, "");
        if (name[0] != 0) {
            path = start;
            AppendPart(path, name);
            // The template names the file; it may only name one inside the support folder.
            std::string posix = path;
            Win2PosixPath(posix.data(), false);
            // Both names must pass JoinableName, and the joined path must lie inside the support
            // folder. The test runs on a converted copy, while path keeps its original form for
            // the receiver. A refused path is logged and emptied, and the method returns false.
            chosen = eddoc::JoinableName(name) && eddoc::JoinableName(sub) && PathInsideFolder(folder, posix.c_str());
            if (!chosen) {
                basics->MonitorMsg("Refused a SysEx file outside the application support folder");
                path.clear();
            }
        }
    } else {
        std::string posix = start;
        Win2PosixPath(posix.data(), false);
        CFileDialog dialog(TRUE, nullptr, nullptr, 0x12B, "Firmware Updater (*.SYX)|*.SYX|", this);
        // The dialog structure holds a bare pointer into posix, so that string has to live until
        // DoModal returns.
        dialog.m_ofn.lpstrInitialDir = posix.c_str();
        dialog.m_ofn.lpstrTitle = "Choose the Firmware Updater to Transmit...";
        chosen = dialog.DoModal() == IDOK;
        SetFocus();
        if (chosen)
            path = static_cast<const char*>(dialog.GetPathName());
    }
    if (chosen) {
        // 33119 hands the path to the owner window with the output port, or 0 without a synth. The
        // path is a local string, so the pointer is good only during the send. The other message,
        // 33132, loads the file into the document's holder.
        if (message == 33119) {
            const Synth* synth = m_pDoc->Info();
            if (m_pOwnerWnd != nullptr)
                m_pOwnerWnd->SendMessage(33023, synth != nullptr ? synth->m_portOut : 0,
                                         reinterpret_cast<LPARAM>(path.c_str()));
        } else {
            HoldSysExFile(path.c_str());
        }
    }
    // The subfolder serves one request, whether or not a file was chosen. It is cleared last
    // because sub still points into it during the checks above.
    m_pDoc->m_subFolder.Clear();
    return chosen;
}

// Needs a document. SysExFileMessage calls this only after finding the document's basics.
void TVTEdit::HoldSysExFile(const char* path) { m_pDoc->m_syxHolder.Load(path); }

// ---- Commands and keys --------------------------------------------------------------------------

BOOL TVTEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Any command cancels the pending skip, so the next left press is handled normally by
    // OnLButtonDown.
    m_ignoreNextLButtonDown = 0;
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    if (id >= 25000 && id <= 25048) {
        InsertControl(id);
        return TRUE;
    }
    if (id >= 25200 && id <= 25399) {
        // 25200 to 25299 paste as a control type and 25300 to 25399 run a command. Either may
        // change the set of controls, so the lookup by id is rebuilt afterwards.
        if (id <= 25299)
            PasteAsType(id);
        else
            RunCommand(id);
        if (m_pDoc != nullptr)
            m_pDoc->BuildControlsByID();
        return TRUE;
    }
    // Read once, so the macro pass 0 before the command and pass 1 after it stay paired even if
    // the command changes the grouping. Custom control events 1 and 2 nest inside that pair,
    // directly around the command.
    const bool inSet = m_pDoc != nullptr && m_pDoc->inGroup();
    if (inSet)
        m_pDoc->m_onCommandMacros.OnCommand(static_cast<int>(id), m_pGrpWnd, 0);
    if (m_pDoc != nullptr)
        m_pDoc->CustomControlOnEvent(1, id, wParam, static_cast<unsigned long>(lParam));
    const BOOL result = CWnd::OnCommand(wParam, lParam);
    if (m_pDoc != nullptr)
        m_pDoc->CustomControlOnEvent(2, id, wParam, static_cast<unsigned long>(lParam));
    if (inSet)
        m_pDoc->m_onCommandMacros.OnCommand(static_cast<int>(id), m_pGrpWnd, 1);
    return result;
}

void TVTEdit::InsertControl(UINT id)
{
    const unsigned index = id - 25000;
    ControlInfo* info = GetControlInfoAt(index);
    if (info == nullptr || info->m_factory == nullptr || m_pDoc == nullptr ||
        m_pDoc->Callback() == nullptr) {
        ::MessageBox(this, "Error! Invalid control selected!\nOperation cancelled.", nullptr, MB_OK);
        return;
    }
    // The menu point is in screen coordinates, while controls are placed in patch coordinates.
    // With the client area at screen x 100, a menu at x 500 and a scroll of 50, the control lands
    // at 500 - 100 + 50 = 450.
    CPoint at = m_menuPoint;
    ScreenToClient(&at);
    VTControl* control = SDCreateVTControl(static_cast<int>(index), at.x + m_scrollX, at.y + m_scrollY);
    if (control != nullptr) {
        control->MainThreadDiskLoadInit();
        control->Create(this);
        // The new control takes its place in the drawing order at once.
        m_pDoc->m_controls.Sort();
        control->Invalidate(false);
        // With the option set, each common block of the new control gets 0xFFFF instead of the id
        // it was created with.
        if (m_createWithPluginIdOff != 0)
            for (int n = 0; n < control->GetNumCommon(); ++n)
                if (VTCommon* block = control->GetCommon(n))
                    block->m_vstId = 0xFFFF;
    }
    m_pDoc->BuildControlsByID();
}

// Id 25203 pastes as the control type at index 3.
void TVTEdit::PasteAsType(UINT id) { WJPaste(0, GetControlInfoAt(id - 25200)); }

BOOL TVTEdit::PreTranslateMessage(MSG* msg)
{
    // Only these two messages are looked up, and only while this window itself has the focus, so
    // keys typed into a child window take the normal route.
    if (msg == nullptr || (msg->message != WM_CHAR && msg->message != 276) ||
        GetFocus() != this)
        return CWnd::PreTranslateMessage(msg);
    // In authoring mode its own table is tried first, and a key it does not know falls through to
    // the normal table.
    if (m_wjMode) {
        if (auto* table = static_cast<HACCEL>(WJEditAccel(nullptr)))
            if (TranslateAccelerator(m_hWnd, table, msg) != 0)
                return TRUE;
    }
    auto* table = static_cast<HACCEL>(VTEditAccel(nullptr));
    return table != nullptr && TranslateAccelerator(m_hWnd, table, msg) != 0;
}

// ---- Moving the patch ---------------------------------------------------------------------------

void TVTEdit::doMoveTo(CWnd* target, short position)
{
    if (target == nullptr || m_pDoc == nullptr)
        return;
    VTBasics* basics = m_pDoc->m_pBasics;
    // When the patch goes from one set to another, the other set may name a window to take it.
    // With no answer, the set itself stays the target.
    if (WindowKind(target) == kKindSet && m_pDoc->inGroup() && basics != nullptr &&
        target != basics->m_grpWnd) {
        auto* taker = reinterpret_cast<CWnd*>(
            target->SendMessage(33208, reinterpret_cast<WPARAM>(m_pDoc->GetDataFile())));
        if (taker != nullptr)
            target = taker;
    }
    Message record = NewRecord(35);
    SetArg(&record, 2, position);
    // The target receives a duplicate, so the patch edited here is untouched. A failed duplicate
    // ends the move before any list has been requested.
    DataFile* copy = ::AllocDataDup(m_pDoc->GetDataFile());
    if (copy == nullptr)
        return;
    void* lists[2] = {nullptr, nullptr};
    bool linked = false;
    LRESULT answer = 0;
    if (isParentChildV2Copy(target)) {
        lists[0] = reinterpret_cast<void*>(m_pGrpWnd->SendMessage(33135));
        lists[1] = reinterpret_cast<void*>(m_pGrpWnd->SendMessage(33135));
        if (lists[0] != nullptr && lists[1] != nullptr) {
            Message ask = NewRecord(49);
            answer = target->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&ask));
            const Synth* synth = m_pDoc->Info();
            // The group window may write to the last entry. It starts at -1 for no place given,
            // and an answer of 4 makes the position argument 5.
            int32_t link[4] = {synth != nullptr ? synth->m_instrumentId : 0, 0,
                               static_cast<int32_t>(Arg(&ask, 2)), -1};
            Message tell = NewRecord(142);
            SetArg(&tell, 0, answer);
            tell.m_args[1] = link;
            tell.m_args[2] = lists;
            m_pGrpWnd->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&tell));
            if (link[3] >= 0)
                SetArg(&record, 2, link[3] + 1);
            linked = true;
        }
    }
    record.m_args[0] = copy;
    const LRESULT taken = target->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&record));
    // Messages 142 and 143 bracket the drop. The second passes the target's answer less one, so 3
    // becomes 2 and 0 becomes -1.
    if (linked) {
        Message tell = NewRecord(143);
        SetArg(&tell, 0, taken - 1);
        tell.m_args[1] = target;
        tell.m_args[2] = lists;
        m_pGrpWnd->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&tell));
    }
    // Each list obtained goes back to the group window that supplied it, also when only one of the
    // two arrived and no linking took place.
    for (void* list : lists)
        if (list != nullptr && m_pGrpWnd != nullptr)
            m_pGrpWnd->SendMessage(33136, 0, reinterpret_cast<LPARAM>(list));
}

bool TVTEdit::isParentChildV2Copy(CWnd* target)
{
    if (target == nullptr || target == this || !m_showParentChild)
        return false;
    Message record = NewRecord(34);
    SetArg(&record, 0, -1);
    const LRESULT kind = target->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&record));
    // The record is reused, so the flag word read below is what the target's answers left in it. A
    // link needs kind 17000 or 17001, a non-zero flag and a set other than this window's own.
    record.m_code = 49;
    const LRESULT set = target->SendMessage(kRecord, 0, reinterpret_cast<LPARAM>(&record));
    return (kind == 17000 || kind == 17001) && ParentChildFlag(record) != 0 &&
           reinterpret_cast<CWnd*>(set) != m_pGrpWnd;
}

LRESULT TVTEdit::isMIDIXDestination(Message* record)
{
    if (!m_midixDestination || record == nullptr || m_pDoc == nullptr)
        return 0;
    const Synth* synth = m_pDoc->Info();
    DataFile* file = m_pDoc->GetDataFile();
    const DFXtra* extra = file != nullptr ? GetXtra(file) : nullptr;
    const char* name = PtrArg<const char>(record, 1);
    // The instrument id and the name must both match. The comparison stops at the field size, so a
    // name that fills the field without a terminator is still handled.
    if (synth == nullptr || extra == nullptr || name == nullptr ||
        Arg(record, 0) != synth->m_instrumentId ||
        strncmp(name, extra->m_instrumentName, sizeof extra->m_instrumentName) != 0)
        return 0;
    // Argument 1 brought the name in and now takes the data file out. Without a match the record
    // stays untouched, so the sender can use it to ask the next window.
    record->m_args[1] = file;
    record->m_args[2] = this;
    m_midixReceived = 1;
    return 1;
}

void TVTEdit::MoveControlToUpdate(VTControl* control) { RefreshPropertyRows(control, 0); }

void TVTEdit::SizeControlToUpdate(VTControl* control) { RefreshPropertyRows(control, 2); }

// Rows first and first + 1 of the control's position and size rows, when the list shows them.
void TVTEdit::RefreshPropertyRows(VTControl* control, int first)
{
    if (control == nullptr || m_pWJListEdit == nullptr)
        return;
    // Position fills rows 0 and 1 and size rows 2 and 3, so a call with first = 2 refreshes rows 2
    // and 3.
    for (int i = first; i < first + 2; ++i)
        if (control->m_positionRows[i] != nullptr)
            control->m_positionRows[i]->Refresh();
}
