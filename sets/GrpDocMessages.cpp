// VTGrpDoc: the routing of messages by number and the numbered messages answered from the set's
// own data. A number from 0x8000 up that nobody here knows goes to the set window once.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "sets/GrpDocShared.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"

using grpdoc::ComponentByte;
using grpdoc::InPatch;
using grpdoc::SendRecord;

namespace {

using grpdoc::kRestoreEditor;
constexpr size_t kTypeTextOffset = 342;  // the component's type text, up to the layout byte
constexpr size_t kTypeTextLength = 8;

// Sends the message to the editor window of every component that is not a bank, in order.
void ToSingleEditors(const std::vector<VTDataList*>& entries, UINT message)
{
    for (VTDataList* entry : entries)
        if (entry->m_pEditorWnd != nullptr && !IsBankFile(entry->m_pDataFile))
            entry->m_pEditorWnd->SendMessage(message, 0, 0);
}

// A null source gives an empty string, and text too long is cut to size - 1 characters, terminator
// included in size.
void CopyMessageText(char* destination, const char* source, size_t size)
{
    std::snprintf(destination, size, "%s", source != nullptr ? source : "");
}

}  // namespace

// The low word of lParam is the byte index and the high word the patch: 0x00020005 asks a bank for
// byte 5 of patch 2. For a component that is not a bank the patch is taken as 0. A bad index
// answers 0, the same as a byte that holds 0.
LRESULT VTGrpDoc::ComponentByteAt(WORD id, LPARAM lParam)
{
    const VTDataList* component = nullptr;
    // While the lookup is held, a run of requests for one id searches the set once. A failed
    // search is held too, so an unknown id is not searched again for each byte.
    if (lookupHeld && heldId == id) {
        component = heldComponent;
    } else {
        component = GetDataListForID(id);
        if (lookupHeld) {
            heldId = id;
            heldComponent = component;
        }
    }
    const DataFile* file = component != nullptr ? component->m_pDataFile : nullptr;
    // GetSynth's and IsBankFile's tests in line.
    const Synth* synth = file != nullptr && file->m_shdrLen >= sizeof(Synth) ? file->m_pShdr : nullptr;
    const bool bank = synth != nullptr && synth->m_keepsDefinedBits != 0;
    const int index = static_cast<int>(lParam & 0xFFFF);
    const int patch = bank ? static_cast<int>((lParam >> 16) & 0xFFFF) : 0;
    if (!InPatch(synth, index, 1, patch))
        return 0;
    const int value = ComponentByte(file, patch, index);
    return value < 0 ? 0 : value;
}

LRESULT VTGrpDoc::SendMessage(int message, WPARAM wParam, LPARAM lParam)
{
    // Asked once for every byte a reader walks: it needs the component alone.
    if (message == 33202)
        return ComponentByteAt(static_cast<WORD>(wParam), lParam);
    return AnswerMessage(message, wParam, lParam);
}

LRESULT VTGrpDoc::AnswerMessage(int message, WPARAM wParam, LPARAM lParam)
{
    // A reader of many bytes holds the lookup (wParam 1) while it changes nothing, and releases
    // it (wParam 0); any message but a byte or a component's header releases it too.
    if (message == kHoldLookup) {
        // The old id goes before the flag is raised, so the first request of a new hold cannot
        // match a component remembered from an earlier one.
        heldId = -1;
        lookupHeld = wParam != 0;
        return 0;
    }
    // Other messages may change the list, which would leave heldComponent pointing at an entry
    // that has gone. Byte requests do not come this way, as SendMessage answers them before; the
    // flag is read first so that it is written only when it was set.
    if (message != 33132 && lookupHeld.load(std::memory_order_relaxed))
        lookupHeld = false;
    if ((message >= 32769 && message <= 32772) || message == 32774) {
        RouteMidiEvent(message, wParam, lParam);
        return 0;
    }
    if (message == 0x8000)
        return lParam != 0 ? OnMessageRecord(wParam, reinterpret_cast<Message*>(lParam)) : 0;
    // These are worked out for each message that gets this far, also where wParam is not an id;
    // such cases simply do not use them. With an unknown id, component, file, synth and editor all
    // need the null tests made in the cases below.
    const auto id = static_cast<WORD>(wParam);
    VTDataList* component = GetDataListForID(id);
    DataFile* file = component != nullptr ? component->m_pDataFile : nullptr;
    const Synth* synth = GetSynth(file);
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    CWnd* editor = component != nullptr ? component->m_pEditorWnd : nullptr;
    switch (message) {
    case 33007:
        DistributeMessage(240, false);
        return 0;
    case 33021:
        DistributeMessage(254, wParam != 0);
        return 0;
    case 33083:
        ToSingleEditors(dataLists, 33077);
        return 0;
    case 33084:
        ToSingleEditors(dataLists, 33078);
        return 0;
    case 33079:
    case 33162:
        return reinterpret_cast<LRESULT>(editor);
    // Both ranges are tested before the first byte moves, so a request that does not fit at either
    // end copies nothing at all.
    case 33088: {
        const auto* copy = reinterpret_cast<const GrpByteCopy*>(lParam);
        if (copy == nullptr)
            return 0;
        VTDataList* from = GetDataListForID(static_cast<WORD>(copy->sourceId));
        VTDataList* to = GetDataListForID(static_cast<WORD>(copy->destId));
        if (from == nullptr || to == nullptr || copy->count <= 0 ||
            !InPatch(GetSynth(from->m_pDataFile), copy->sourceStart, copy->count, copy->sourcePatch) ||
            !InPatch(GetSynth(to->m_pDataFile), copy->destStart, copy->count, copy->destPatch))
            return 0;
        // Bytes go in ascending order. If both ranges lie in the same component and overlap, the
        // destination has to be the lower one for the values to arrive unchanged.
        for (int i = 0; i < copy->count; ++i) {
            const int value = ComponentByte(from->m_pDataFile, copy->sourcePatch, copy->sourceStart + i);
            ComponentByte(to->m_pDataFile, copy->destPatch, copy->destStart + i, &value);
        }
        // The target window gets one record after the whole copy, not one per byte. A caller with
        // more copies to make passes a nonzero wParam to leave it out.
        if (wParam == 0 && to->m_pEditorWnd != nullptr)
            SendRecord(to->m_pEditorWnd, 121);
        return 0;
    }
    case 33089:
        if (editor != nullptr)
            editor->SendMessage(33086, wParam, lParam);
        return 0;
    case 33108: {
        // The component of the data file's type takes it through its editor window.
        const Synth* given = GetSynth(reinterpret_cast<DataFile*>(lParam));
        for (VTDataList* entry : dataLists) {
            const Synth* own = GetSynth(entry->m_pDataFile);
            // A matching component without an editor window is passed over, so a later one of the
            // same type can still take the file. The first that has a window ends the search.
            if (given != nullptr && own != nullptr && own->m_instrumentId == given->m_instrumentId &&
                entry->m_pEditorWnd != nullptr) {
                SendRecord(entry->m_pEditorWnd, 35, reinterpret_cast<void*>(lParam));
                break;
            }
        }
        return 0;
    }
    case 33113: {
        // Here the component id comes in lParam, and wParam travels on to its window. An unknown
        // component answers -1, a known one without a window 0.
        VTDataList* target = GetDataListForID(static_cast<WORD>(lParam));
        if (target == nullptr)
            return -1;
        if (target->m_pEditorWnd != nullptr)
            return target->m_pEditorWnd->SendMessage(33150, wParam, 0);
        return 0;
    }
    case 33125:
        // IsBankFile accepts a file only if it has a synth header, so synth can be read without a
        // test of its own.
        return IsBankFile(file) && editor != nullptr ? static_cast<LRESULT>(synth->m_patchCount) : 0;
    case 33145:
        if (synth == nullptr)
            return -1;
        // A synth header implies a component, since it was reached through one. With m_romData set
        // the answer is 1 whatever m_synchronized holds.
        return synth->m_romData != 0 ? 1 : component->m_synchronized;
    case 33182:
        if (editor != nullptr)
            editor->SetFocus();
        return 0;
    case 33219:
        if (editor != nullptr)
            SendRecord(editor, 121);
        return 0;
    case 32972:
        fileRecord.modified = 1;
        return 0;
    case 32974:
        if (basics != nullptr)
            basics->m_cancelTransfer = false;
        // Values stored through 33115 do not outlive the loading of new files.
        std::memset(userValues, 0, sizeof userValues);
        return AddDataFiles(reinterpret_cast<CPtrArray*>(lParam), wParam != 0) ? 1 : 0;
    case 32975:
        return autoLayout;
    case 32977:
        // Without a window there is nothing to ask, and the answer is 1.
        return live != nullptr ? live->CanClose() : 1;
    case 33074:
        if (live != nullptr) {
            live->CloseWindowsAndFreeDataFiles(true);
            if (receiveMode != 0) {
                receiveMode = 0;
                if (basics != nullptr)
                    basics->TrackMIDIInMode(false);
            }
        }
        if (basics != nullptr)
            basics->m_cancelTransfer = false;
        return 0;
    case WM_VT_OPENSETFROMLIST: {
        if (basics != nullptr)
            basics->m_cancelTransfer = false;
        std::memset(userValues, 0, sizeof userValues);
        auto* chain = reinterpret_cast<VTDataList*>(lParam);
        if (chain != nullptr)
            Add(chain);
        // The chain is built after Add, so it contains the new entries; its head stands in below
        // when the message brought no chain of its own.
        VTDataList* first = GrpBuildDataList();
        if (live != nullptr) {
            // Only the new entries: the control lists the others already.
            live->AddAllDataFiles(chain != nullptr ? chain : first);
            live->BuildInstrumentMenuList();
            live->CreateEditors(false);
            live->ShowComponentBarIfWanted();
            // Posted, not sent, so the window handles it after this case has finished its work.
            live->PostMessage(kRestoreEditor);
        }
        GetCanSynchronize(true);
        GetIsSynchronized();
        return 0;
    }
    case 33087:
        // The folder comes in wParam and the name in lParam, both as text pointers. A null pointer
        // empties the field.
        CopyMessageText(fileRecord.folder, reinterpret_cast<const char*>(wParam), sizeof fileRecord.folder);
        CopyMessageText(fileRecord.name, reinterpret_cast<const char*>(lParam), sizeof fileRecord.name);
        if (live != nullptr)
            live->GrpSetTitle();
        return 0;
    case WM_VT_GETDATALIST:
        return reinterpret_cast<LRESULT>(GrpBuildDataList());
    case 33104:
        storedValue = static_cast<int>(wParam);
        return 0;
    case 33105:
        return storedValue;
    case 33114:
        // wParam is unsigned, so the one comparison also turns away negative numbers. The -1 for a
        // bad index looks the same as a stored -1.
        return wParam < 256 ? userValues[wParam] : -1;
    case 33115:
        if (wParam < 256)
            userValues[wParam] = static_cast<int>(lParam);
        return 0;
    case 33118:
        return synth != nullptr ? static_cast<LRESULT>(synth->m_patchStride) : -1;
    case 33119:
        return synth != nullptr ? static_cast<LRESULT>(synth->m_dataLength) : -1;
    // A component that is not a bank answers 0 here; 33165 gives the data file of either sort.
    case 33124:
        return IsBankFile(file) ? reinterpret_cast<LRESULT>(file) : 0;
    case 33132:
        return reinterpret_cast<LRESULT>(synth);
    case 33165:
        return reinterpret_cast<LRESULT>(file);
    case 33167:
        if (auto* files = reinterpret_cast<CPtrArray*>(lParam))
            for (VTDataList* entry : dataLists)
                files->Add(entry->m_pDataFile);
        return 0;
    case 33171:
        startComponentId = static_cast<int>(wParam);
        startValue = static_cast<int>(lParam);
        return 0;
    case 33181:
        return synth != nullptr ? synth->m_secondId : 0;
    case 33191:
        return CanCloseTest() ? 1 : 0;
    case 33195:
        return reinterpret_cast<LRESULT>(GetDataList());
    // The first component of the type decides, even if it has no child document and the answer is
    // therefore null.
    case 33197:
        for (VTDataList* entry : dataLists)
            if (const Synth* own = GetSynth(entry->m_pDataFile); own != nullptr && own->m_instrumentId == id)
                return reinterpret_cast<LRESULT>(entry->m_pChildDoc);
        return 0;
    case 33203: {
        const char* wanted = reinterpret_cast<const char*>(lParam);
        if (wanted == nullptr)
            return 0;
        // The search runs from the end, so of several components with the same type text the last
        // in the list answers.
        for (auto entry = dataLists.rbegin(); entry != dataLists.rend(); ++entry) {
            const Synth* own = GetSynth((*entry)->m_pDataFile);
            if (own == nullptr || IsBankFile((*entry)->m_pDataFile))
                continue;
            // The header field may use all eight characters without a terminator, hence the ninth
            // zero byte. Wanted text longer than eight characters cannot match.
            char text[kTypeTextLength + 1] = {};
            std::memcpy(text, reinterpret_cast<const char*>(own) + kTypeTextOffset, kTypeTextLength);
            if (std::strcmp(text, wanted) == 0)
                return own->m_instrumentId;
        }
        return 0;
    }
    case 33206:
        for (VTDataList* entry : dataLists)
            if (const Synth* own = GetSynth(entry->m_pDataFile); own != nullptr && own->m_instrumentKind == wParam)
                return own->m_instrumentId;
        return 0;
    case 33207:
        ClearDirty();
        return 0;
    case 33213: {
        // A single patch first, then a multi, then anything that is not a bank.
        for (int kind : {1, 3, -1})
            for (VTDataList* entry : dataLists) {
                const Synth* own = GetSynth(entry->m_pDataFile);
                if (own != nullptr && (kind >= 0 ? own->m_instrumentKind == kind : !IsBankFile(entry->m_pDataFile)))
                    return own->m_instrumentId;
            }
        return 0;
    }
    case 33218:
        // The buffer is taken to hold 256 characters. It stays untouched when there is no
        // instrument name, so the caller has to set it beforehand.
        if (char* buffer = reinterpret_cast<char*>(lParam)) {
            const DFXtra* xtra = GetXtra(GetDataFile());
            if (xtra != nullptr && xtra->m_instrumentName[0] != 0) {
                char name[sizeof xtra->m_instrumentName + 1] = {};
                std::memcpy(name, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
                CopyMessageText(buffer, name, 256);
            }
        }
        return 0;
    // These are answered here because their numbers lie above 0x8000 and would otherwise go on to
    // the window.
    case 32869:
    case 32967:
    case 33064:
    case 33111:
    case 33214:
        return 0;
    // ---- name exports (GrpExport.cpp) ----
    case 33193:
        ExportNamed(static_cast<int>(wParam), reinterpret_cast<char* const*>(lParam));
        return 0;
    case 33217:
        Export(static_cast<int>(wParam));
        return 0;
    default:
        break;
    }
    // The second handler is asked only if the first does not know the message. Their return value
    // says whether it was known, and answer carries the result.
    LRESULT answer = 0;
    if (OnComponentMessage(message, wParam, lParam, answer) || OnHostMessage(message, wParam, lParam, answer))
        return answer;
    // The window hands back what it does not know: that ends here.
    if (message < 0x8000 || live == nullptr || m_forwarding == message)
        return 0;
    // Handling the forwarded message may bring another unknown one through here. With 33500 under
    // way and 33501 arriving inside it, the guard holds 33501 for the inner call and is put back
    // to 33500 afterwards.
    const int outer = m_forwarding;
    m_forwarding = message;
    answer = live->SendMessage(static_cast<UINT>(message), wParam, lParam);
    m_forwarding = outer;
    return answer;
}
