// VTGrpDoc: numbered messages handed on to one component's child document or editor window,
// the host's parameters and automation, the whole-set send's queued output and the set window's
// requests.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Threads.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/GrpDocShared.h"
#include "sets/GrpModule.h"
#include "sets/MoveInfo.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using grpdoc::IsLive;
using grpdoc::SendRecord;

namespace {

using grpdoc::kCommand;
// SelectForAutomation posts this to the set window. OnHostMessage handles the same number by
// selecting the component at index w.
constexpr UINT kSelectIndex = 33107;
// Posted by case 32987 once the waiting components have been handed to the window, so its handler
// can count on the list being there.
constexpr UINT kReceiveWaiting = 33067;
// A pause follows each failed post, the last one included, so if no post succeeds the calling
// thread is held for about 11 x 100 ms = 1.1 s.
constexpr int kPostTries = 11;  // the first post and 10 more, 100 ms apart
constexpr int kPostPauseMs = 100;

// A request whose first 32-bit field names a component.
WORD RequestId(LPARAM request)
{
    // Reads four bytes at the address but keeps only the low 16 bits, the width of a component ID:
    // a field of 0x00010005 gives 5. A null request gives 0 rather than a crash.
    return request != 0 ? static_cast<WORD>(*reinterpret_cast<const int32_t*>(request)) : 0;
}

// The range is half open: with m_paramFirst 100 and m_paramEnd 110, numbers 100 to 109 belong to
// the entry and 110 does not. A negative m_paramFirst means the entry has no parameters. The casts
// keep the comparison signed and 64 bits wide.
bool HoldsParameter(const VTDataList* entry, WPARAM number)
{
    return entry->m_paramFirst >= 0 && static_cast<int64_t>(number) >= entry->m_paramFirst &&
           static_cast<int64_t>(number) < entry->m_paramEnd;
}

}  // namespace

// The component the message names, in the forms the table uses.
struct GrpTarget {
    // Null when the lookup found no component. bank is then false and child and editor are null,
    // so the helpers below do nothing and return 0, and most cases need no null test of their own.
    VTDataList* entry = nullptr;
    bool bank = false;
    // child and editor are read once, at construction, and not owned. If a forwarded message
    // closes a window or document, the target still holds the old pointer, so build a new
    // GrpTarget instead of keeping one across such a call.
    VTDoc* child = nullptr;
    CWnd* editor = nullptr;

    explicit GrpTarget(VTDataList* e)
        : entry(e),
          bank(e != nullptr && IsBankFile(e->m_pDataFile)),
          child(e != nullptr ? e->m_pChildDoc : nullptr),
          editor(e != nullptr ? e->m_pEditorWnd : nullptr)
    {
    }
    // False for a missing component as well as for a bank, so !Single() must not be read as "is a
    // bank". Test bank for that.
    bool Single() const { return entry != nullptr && !bank; }
    // Forwards to the child or the editor window (answer), or sends (0) when `send`.
    LRESULT ToChild(UINT m, WPARAM w, LPARAM l) const { return child != nullptr ? child->SendMessage(m, w, l) : 0; }
    // A result of 0 can mean that there is no window or that the window itself answered 0. A
    // caller that must tell them apart has to test editor first, as case 33117 does with child.
    LRESULT ToEditor(UINT m, WPARAM w, LPARAM l) const { return editor != nullptr ? editor->SendMessage(m, w, l) : 0; }
};

// Moves the selection to the component whose parameter is being automated. The message is posted,
// not sent, so the caller goes on to deliver the parameter without waiting for the window to
// redraw its selection.
void VTGrpDoc::SelectForAutomation(VTDataList* target, WPARAM value)
{
    // A target that is already selected ends here, so a long run of values for one component does
    // not fill the window's queue with selections that change nothing.
    if (basics == nullptr || basics->MainFollowAutomation(-1) == 0 || autoLayout == 0 || !GetWndExists() ||
        target == GetDataList())
        return;
    // The posted value reaches the handler after this call has returned, so it has to be a plain
    // number and not a pointer to something local.
    GetWnd()->PostMessage(kSelectIndex, value, 0);
}

// The return value says whether the number belongs to this table, not whether anything was done: a
// known message for a missing component still returns true, with answer 0 in most cases. Results
// travel only through answer.
bool VTGrpDoc::OnComponentMessage(int message, WPARAM w, LPARAM l, LRESULT& answer)
{
    // The cast keeps the low 16 bits, so c and low find the same component. Cases that pack a
    // second value above the ID use low together with high: w = 0x00030005 means component 5 with
    // the value 3. Where w is not an ID, the lookup result is simply not used.
    const GrpTarget c(GetDataListForID(static_cast<WORD>(w)));
    const GrpTarget low(GetDataListForID(static_cast<WORD>(w & 0xFFFF)));
    const auto high = static_cast<WPARAM>((w >> 16) & 0xFFFF);
    // Cleared before the switch, so a case that finds no target can just return true and the
    // sender gets 0.
    answer = 0;
    switch (message) {
    case 33091:
        if (c.bank)
            c.ToEditor(33066, 0, l);
        return true;
    // The component is named by the first field of the request, not by w, which is passed on
    // untouched.
    case 33092: {
        const GrpTarget r(GetDataListForID(RequestId(l)));
        if (r.Single())
            answer = r.ToChild(33095, w, l);
        return true;
    }
    // Collects one pointer from each single-instrument document whose editor is showing. The
    // caller owns the array in l. With a null l the documents are still asked, but nothing is
    // stored.
    case 33095:
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            const GrpTarget t(entry);
            if (!t.Single() || t.child == nullptr || !grpdoc::IsShown(t.editor))
                continue;
            const LRESULT item = t.ToChild(33113, 0, 0);
            if (item != 0 && l != 0)
                reinterpret_cast<CPtrArray*>(l)->Add(reinterpret_cast<void*>(item));
        }
        return true;
    // Two forms share this number. With a high word, that word is the component and the low word
    // the value: 0x00070002 asks component 7 about 2, and l is not passed on. Without one, the
    // selected component is asked with w and l as they came.
    case 33096:
        if (high != 0) {
            const GrpTarget h(GetDataListForID(static_cast<WORD>(high)));
            if (h.Single())
                answer = h.ToChild(33116, w & 0xFFFF, 0);
        } else if (const GrpTarget s(GetDataList()); s.Single()) {
            answer = s.ToChild(33116, w, l);
        }
        return true;
    case 33100:
        if (const GrpTarget first(dataLists.empty() ? nullptr : dataLists.front()); first.Single())
            answer = first.ToEditor(33125, 0, 0);
        return true;
    // With w = 0 the question is for the set itself and is answered from its cancel flag. Any
    // other w asks the named component's editor.
    case 33103:
        answer = w == 0 ? (basics != nullptr && basics->m_cancelTransfer ? 1 : 0) : c.ToEditor(33131, 0, 0);
        return true;
    case 33112:
        c.ToChild(33149, 0, 0);
        return true;
    // The two kinds of document know this request under different numbers. Only the bank form
    // carries w and l; the single form gets zeros.
    case 33116:
        c.ToChild(c.bank ? 33133 : 33149, c.bank ? w : 0, c.bank ? l : 0);
        return true;
    // -1 tells the sender that the component has no document, which keeps that apart from a
    // document's own answer of 0.
    case 33117:
        answer = c.child == nullptr ? -1 : c.bank ? c.ToChild(33134, static_cast<WPARAM>(l), 0) : c.ToChild(33154, 0, 0);
        return true;
    // The new value goes into the data file before the bank window is told, so the window finds it
    // there while handling 33135. A zero l changes nothing.
    case 33120:
        if (l != 0 && c.entry != nullptr) {
            GetSynth(c.entry->m_pDataFile)->m_patchStride = static_cast<DWORD>(l);
            if (c.bank)
                c.ToEditor(33135, 0, 0);
        }
        return true;
    // With an editor open, the window is given l and does the work. Without one, l is only
    // compared with the present data length, and AddDataFileComponents is called when they differ.
    case 33121:
        if (c.entry != nullptr && c.editor == nullptr) {
            if (basics != nullptr && static_cast<DWORD>(l) != GetSynth(c.entry->m_pDataFile)->m_dataLength)
                basics->AddDataFileComponents(c.entry->m_pDataFile, 0, nullptr);
        } else if (c.entry != nullptr) {
            c.ToEditor(c.bank ? 33136 : 33159, static_cast<WPARAM>(l), 0);
        }
        return true;
    // A request with ID 0 is addressed to the set and becomes a macro command of its window. Any
    // other ID goes to that component's editor, with a different number for banks and for single
    // instruments.
    case 33122: {
        const WORD id = RequestId(l);
        if (id == 0) {
            if (GetWndExists())
                GetWnd()->AddMacroCommand(reinterpret_cast<void*>(l));
        } else if (const GrpTarget r(GetDataListForID(id)); r.entry != nullptr) {
            r.ToEditor(r.bank ? 33137 : 33160, 0, l);
        }
        return true;
    }
    case 33123:
        if (c.Single())
            c.ToEditor(33161, static_cast<WPARAM>(l), 0);
        return true;
    case 33126:
    case 33127:
        if (c.bank)
            c.ToEditor(message == 33126 ? 33138 : 33139, w, l);
        return true;
    // The record carries a data file, and the component is found by that file's instrument ID. The
    // file can therefore be a copy that is not in the set. An editor that is not shown gets
    // nothing and the answer stays 0.
    case 33128: {
        const auto* record = reinterpret_cast<const Message*>(l);
        const Synth* given = record != nullptr ? GetSynth(static_cast<DataFile*>(record->m_args[0])) : nullptr;
        const GrpTarget r(given != nullptr ? GetDataListForID(given->m_instrumentId) : nullptr);
        if (grpdoc::IsShown(r.editor))
            answer = r.ToEditor(0x8000, w, l);
        return true;
    }
    case 33129:
        if (c.Single() && c.editor != nullptr)
            answer = c.ToChild(33166, static_cast<WPARAM>(l), 0);
        return true;
    // request is dereferenced only when Single() holds. A null l gives a null entry, so that test
    // covers the null request as well.
    case 33130: {
        const auto* request = reinterpret_cast<const GrpValuesRequest*>(l);
        const GrpTarget r(l != 0 ? GetDataListForID(RequestId(l)) : nullptr);
        if (r.Single())
            answer = r.ToChild(33167, static_cast<WPARAM>(request->first), static_cast<LPARAM>(request->second));
        return true;
    }
    case 33131:
        if (c.Single())
            answer = c.ToChild(33168, static_cast<WPARAM>(l), 0);
        return true;
    // Works on a copy of hostLink, so the link itself keeps its code and arguments. The record can
    // live on the stack because SendMessage returns only after the window has handled it; a posted
    // message would point at a dead record.
    case 33133:
        if (c.editor != nullptr) {
            Message record = hostLink;
            record.m_code = 59;
            record.m_args[0] = this;
            record.m_args[1] = reinterpret_cast<void*>(intptr_t{1});
            c.editor->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        }
        return true;
    // The document receives the request without its leading ID: l moves on by the 4 bytes of the
    // first field, so the child must not expect the ID there. If the component or its document is
    // absent, two lines go to the monitor, the second reading for ID 12 "  No Data for ID=12
    // found".
    case 33152: {
        if (l == 0)
            return true;
        const GrpTarget r(GetDataListForID(RequestId(l)));
        if (r.child != nullptr) {
            r.child->SendMessage(33109, 0, l + sizeof(int32_t));
        } else if (basics != nullptr) {
            char line[64];
            std::snprintf(line, sizeof line, "  No Data for ID=%d found", RequestId(l));
            basics->MonitorMsg("ExecuteEX macro error");
            basics->MonitorMsg(line);
        }
        return true;
    }
    case 33156:
    case 33190:
        if (c.bank)
            c.ToEditor(33025, static_cast<WPARAM>(l), 1);
        return true;
    case 33157:
        if (low.bank)
            low.ToEditor(33148, high, l);
        return true;
    case 33158:
        if (low.Single())
            low.ToEditor(33179, high, l);
        return true;
    // l holds two 16-bit values that the document takes separately: l = 0x00020005 is sent as w =
    // 5 and l = 2.
    case 33159:
        if (c.Single())
            answer = c.ToChild(33181, static_cast<WPARAM>(l & 0xFFFF), (l >> 16) & 0xFFFF);
        return true;
    case 33160:
        if (low.bank)
            low.ToChild(33149, high, l);
        return true;
    case 33161:
        if (c.bank)
            c.ToChild(33150, static_cast<WPARAM>(l), 0);
        return true;
    case 33166:
        if (c.bank)
            c.ToChild(33154, static_cast<WPARAM>(l & 0xFFFF), (l >> 16) & 0xFFFF);
        return true;
    case 33168:
        if (c.bank && c.editor != nullptr && GetWndExists())
            GetWnd()->RedrawEditor(c.entry);
        return true;
    case 33169:
        if (c.bank)
            c.ToChild(33025, static_cast<WPARAM>(l), 0);
        return true;
    // The request is three 32-bit values: component ID, then the w and l to send. The incoming w
    // is an index into kForms, so w = 1 sends 33049. As w is unsigned, the test against 2 is the
    // whole bounds check; extend both together.
    case 33173: {
        const auto* request = reinterpret_cast<const int32_t*>(l);
        static constexpr UINT kForms[] = {33057, 33049, 33050};
        if (request == nullptr || w > 2)
            return true;
        const GrpTarget r(GetDataListForID(static_cast<WORD>(request[0])));
        r.ToEditor(kForms[w], static_cast<WPARAM>(request[1]), request[2]);
        return true;
    }
    // The arguments change places: the request's second field becomes w, and the incoming w
    // becomes l.
    case 33174: {
        const GrpTarget r(l != 0 ? GetDataListForID(RequestId(l)) : nullptr);
        if (r.child != nullptr)
            answer = r.ToChild(33195, static_cast<WPARAM>(reinterpret_cast<const int32_t*>(l)[1]), static_cast<LPARAM>(w));
        return true;
    }
    // Offered to the single-instrument editors in chain order until one answers more than 1, which
    // ends the walk. Answers of 0 or 1 let it go on. The sender does not learn which window took
    // it, since answer stays 0.
    case 33176:
    case 33177:
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
            if (const GrpTarget t(entry); t.Single() && t.editor != nullptr &&
                                           t.ToEditor(message == 33176 ? 33198 : 33199, w, l) > 1)
                break;
        return true;
    case 33180: {
        const GrpTarget r(GetDataListForID(RequestId(l)));
        if (r.Single())
            r.ToEditor(33205, w, l);
        return true;
    }
    case 33201:
        for (VTDataList* entry : dataLists)
            if (const GrpTarget t(entry); t.Single())
                t.ToChild(33235, 0, 0);
        return true;
    // Compares the whole of w with the instrument ID and stops at the first match, unlike the
    // lookups above, which use its low 16 bits.
    case 33205:
        for (VTDataList* entry : dataLists)
            if (const GrpTarget t(entry); t.Single() && GetSynth(entry->m_pDataFile) != nullptr &&
                                           GetSynth(entry->m_pDataFile)->m_instrumentId == w) {
                t.ToChild(33188, static_cast<WPARAM>(l), 0);
                break;
            }
        return true;
    // Gathers the editor windows (33071) or the documents (33212) of the components with the same
    // data type and instrument name as the named one. The named component is not left out; it is
    // added if it passes the same tests.
    case 33071:
    case 33212: {
        auto* out = reinterpret_cast<CPtrArray*>(l);
        const Synth* named = low.entry != nullptr ? GetSynth(low.entry->m_pDataFile) : nullptr;
        if (out == nullptr || named == nullptr)
            return true;
        // One byte longer than the field, because a text that fills the field completely leaves no
        // room there for a terminator.
        char wantedType[sizeof named->m_dataType + 1];
        grpdoc::TextOf(named->m_dataType, wantedType);
        char wantedName[33];
        InstrumentOrModel(low.entry->m_pDataFile, wantedName);
        for (VTDataList* entry : dataLists) {
            const Synth* s = GetSynth(entry->m_pDataFile);
            void* item = message == 33071 ? static_cast<void*>(entry->m_pEditorWnd) : entry->m_pChildDoc;
            // Components with m_romData set count only when w has something above its low 16 bits:
            // w = 5 skips them, w = 0x00010005 lets them in.
            if (s == nullptr || item == nullptr || (w <= 0xFFFF && s->m_romData != 0))
                continue;
            char type[sizeof s->m_dataType + 1];
            grpdoc::TextOf(s->m_dataType, type);
            char name[33];
            InstrumentOrModel(entry->m_pDataFile, name);
            // Types match without regard to case, while instrument names must match exactly.
            if (strcasecmp(type, wantedType) == 0 && std::strcmp(name, wantedName) == 0)
                out->Add(item);
        }
        return true;
    }
    // False tells the caller that the number is not in this table, so it can be tried elsewhere. A
    // new case must return true, or it will look unhandled.
    default:
        return false;
    }
}

// Gives the name by which case 33071 treats components as the same instrument. The extra data's
// name is preferred; without extra data, make and model are joined. With neither, out is an empty
// string, so two such components compare equal by name.
void VTGrpDoc::InstrumentOrModel(const DataFile* file, char (&out)[33])
{
    out[0] = 0;
    if (const DFXtra* xtra = GetXtra(file)) {
        grpdoc::TextOf(xtra->m_instrumentName, out);
    } else if (const Synth* s = GetSynth(file)) {
        char model[sizeof s->m_model + 1];
        grpdoc::TextOf(s->m_model, model);
        // At most 16 characters of the make are read, and the model comes from a terminated copy.
        // snprintf cuts the joined text at 32 characters, so long names can lose the end of the
        // model.
        std::snprintf(out, sizeof out, "%.16s%s", s->m_make, model);
    }
}

// Keeps the same contract as OnComponentMessage: true for a known number, even when nothing could
// be done, and the result in answer.
bool VTGrpDoc::OnHostMessage(int message, WPARAM w, LPARAM l, LRESULT& answer)
{
    // Null while the set has no window. Each case that uses live tests it, because the document
    // also has to answer the host without a window.
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    answer = 0;
    switch (message) {
    // Routes a parameter by its number to the first single instrument whose range holds it. The
    // ranges of the components must not overlap, or the later one would never be reached.
    case 33027:
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            const GrpTarget t(entry);
            if (!t.Single() || t.editor == nullptr || !HoldsParameter(entry, w))
                continue;
            SelectForAutomation(entry, static_cast<WPARAM>(GetIndexForDL(entry)));
            t.ToChild(33027, w, l);
            break;
        }
        return true;
    case 33028:
    case 33029:
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            const GrpTarget t(entry);
            if (!t.Single() || t.child == nullptr || !HoldsParameter(entry, w))
                continue;
            // 33028 wants the number counted from the component's own start, 33029 the set-wide
            // one. In a range starting at 200, parameter 205 goes on as 5 for 33028 and as 205 for
            // 33029.
            answer = t.ToChild(message, message == 33028 ? w - static_cast<WPARAM>(entry->m_paramFirst) : w, l);
            break;
        }
        return true;
    case 33030:
        if (const GrpTarget s(GetDataList()); s.Single())
            answer = s.ToChild(33026, w, l);
        return true;
    case 33062: {
        // An active automation list names the component in the high 16 bits of entry w;
        // without one the set routes by parameter range.
        if (automation.isActive()) {
            // Here w is an index into the list, and one past the end is ignored. The check comes
            // first because the index is then narrowed to int.
            if (w >= static_cast<WPARAM>(automation.m_pluginIds.GetSize()))
                return true;
            // An entry of 0x00050012 names component 5. The document still receives the index w,
            // not the entry's low bits.
            const GrpTarget t(GetDataListForID(static_cast<WORD>(automation.m_pluginIds[static_cast<int>(w)] >> 16)));
            if (t.child != nullptr) {
                SelectForAutomation(t.entry, static_cast<WPARAM>(GetIndexForDL(t.entry)));
                t.ToChild(33062, w, l);
            }
            return true;
        }
        const GrpTarget named(GetDataListForID(static_cast<WORD>((w >> 16) & 0xFFFF)));
        if (named.child == nullptr)
            return true;
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            const GrpTarget t(entry);
            if (!t.Single() || !HoldsParameter(entry, w))
                continue;
            SelectForAutomation(entry, static_cast<WPARAM>(GetIndexForDL(entry)));
            t.ToChild(33062, w, l);
            break;
        }
        return true;
    }
    // The high word names the component and only the low word is passed on: w = 0x00040007 sends 7
    // to component 4.
    case 33063: {
        const GrpTarget t(GetDataListForID(static_cast<WORD>((w >> 16) & 0xFFFF)));
        if (t.child != nullptr) {
            SelectForAutomation(t.entry, w);
            t.ToChild(33128, w & 0xFFFF, l);
        }
        return true;
    }
    // Opens a send of the whole set; 33164 closes it and must follow. Both take the port from the
    // first component, so neither that component nor its output port may change in between, or the
    // queue would be flushed on a different port.
    case 33163: {
        const Synth* first = GetSynth(GetDataFile());
        if (first == nullptr)
            return true;
        groupSendActive = 1;
        MidiOutStartModal(first->m_portOut);
        if (basics != nullptr)
            basics->OpenVTMidiOutStatusBitmap();
        // Queueing starts once the modal state and the status display are in place. What is
        // written to this port is then held until 33164 outputs it.
        if (MidiOutPort* port = GetMidiOutPort(first->m_portOut))
            port->SetWriteToQueue(true);
        return true;
    }
    case 33164: {
        // Cleared before the first component is looked up, so the set leaves the sending state
        // even if it has become empty since 33163.
        groupSendActive = 0;
        const Synth* first = GetSynth(GetDataFile());
        if (first == nullptr)
            return true;
        MidiOutEndModal(first->m_portOut);
        if (GetWnd() != nullptr && basics != nullptr)
            basics->OpenVTMidiOutStatus(GetWnd(), 0, static_cast<unsigned>(w));
        // The queued output goes out last, after the modal state has ended and the status window
        // is open.
        if (MidiOutPort* port = GetMidiOutPort(first->m_portOut))
            port->OutputQueue();
        return true;
    }
    case 33178:
        if (const Synth* first = GetSynth(GetDataFile()); first != nullptr && basics != nullptr)
            basics->ClearPortReceiveState(first->m_portIn);
        return true;
    case 33196:
        answer = reinterpret_cast<LRESULT>(VTGrp(0, nullptr, basics != nullptr ? basics->GetMDIFrame() : nullptr,
                                                 nullptr, nullptr));
        return true;
    // Child documents may have basics of their own, so the environment is set in each of them as
    // well as in the set's. A component without a document is skipped.
    case 33198:
        if (basics != nullptr)
            basics->MainEnvironment(1);
        for (VTDataList* entry : dataLists)
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetBasics() != nullptr)
                entry->m_pChildDoc->GetBasics()->MainEnvironment(1);
        return true;
    case 33200:
        if (basics != nullptr)
            basics->SetOPTData(reinterpret_cast<void*>(l));
        for (VTDataList* entry : dataLists)
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetBasics() != nullptr)
                entry->m_pChildDoc->GetBasics()->SetOPTData(reinterpret_cast<void*>(l));
        return true;
    // Once 33093 has recorded an auto-sense, the answer is 1 with no further lookup. Otherwise the
    // studio is asked by the first component's instrument name, and without extra data the answer
    // stays 0.
    case 33188:
        if (autoSensed != 0) {
            answer = 1;
        } else if (const DFXtra* xtra = GetXtra(GetDataFile()); xtra != nullptr) {
            char name[33];
            grpdoc::TextOf(xtra->m_instrumentName, name);
            answer = StudioDoc.GetAutoSenseSuccessful(name) != 0 ? 1 : 0;
        }
        return true;
    // Applies one result to all components. With w = 0x00030005 and l = 0x00020001 they get
    // channel 5, audition channel 3, input port 1 and output port 2.
    case 33093: {
        autoSensed = 1;
        if (basics != nullptr)
            basics->MonitorMsg("VTGrpDoc: instruments found by auto-sensing");
        for (VTDataList* entry : dataLists) {
            Synth* s = GetSynth(entry->m_pDataFile);
            if (s == nullptr)
                continue;
            const int channel = static_cast<int>(w & 0xFFFF);
            // m_setup190 and m_setup191 are inclusive limits, and a channel outside them leaves
            // the old one in place. They are read as signed, so an upper limit of 0xFF counts as
            // -1 and admits no channel at all.
            if (channel >= static_cast<signed char>(s->m_setup190) && channel <= static_cast<signed char>(s->m_setup191))
                s->m_channel = static_cast<BYTE>(channel);
            // The limit admits only 0 to 15 in the high part: 0x000F0000 stores 15, while
            // 0x00100000 would be 16 and leaves the audition channel as it was.
            if (w < 0x100000)
                s->m_auditionChannel = static_cast<BYTE>(w >> 16);
            s->m_portIn = static_cast<BYTE>(l & 0xFF);
            s->m_portOut = static_cast<BYTE>((l >> 16) & 0xFF);
        }
        return true;
    }
    // ---- the set window's requests ----
    case 32867:
        SetXtra(GrpBuildDataList());
        return true;
    case 32868: {
        auto* chain = reinterpret_cast<VTDataList*>(l);
        // The new entries are listed before Add, because m_pNext is rewritten whenever the set's
        // chain is rebuilt. Walking the chain afterwards could run on into other components.
        std::vector<VTDataList*> added;
        for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext)
            added.push_back(entry);
        Add(chain);
        if (live != nullptr)
            for (VTDataList* entry : added)
                live->AddComponent(entry);
        answer = 1;
        return true;
    }
    case 32872:
        if (live != nullptr) {
            live->GetColumnWidths();
            live->RedrawComponents();
        }
        // Marked as modified even without a window, since the change concerns the set and not just
        // its display.
        fileRecord.modified = 1;
        return true;
    case 32968:
        if (live != nullptr)
            live->SetCloseWithoutAsking();
        return true;
    case 32973:
        if (const GrpTarget s(GetDataList()); s.bank && s.editor != nullptr)
            answer = s.ToEditor(33019, 0, 0) != 0 ? 1 : 0;
        return true;
    case 32978:
        if (auto* text = reinterpret_cast<CString*>(l))
            answer = text->LoadString(static_cast<UINT>(w));
        return true;
    case 32987:
        if (live != nullptr) {
            for (VTDataList* entry : dataLists) {
                const Synth* s = GetSynth(entry->m_pDataFile);
                const DFXtra* xtra = GetXtra(entry->m_pDataFile);
                // An entry waits for a receive if its m_setFlag is clear and it either has no ROM
                // data or is marked as not defined. Without extra data, m_romData alone decides.
                if (s != nullptr && (xtra == nullptr || xtra->m_setFlag == 0) &&
                    (s->m_romData == 0 || (xtra != nullptr && xtra->m_notDefined != 0)))
                    live->AddWaitingReceive(entry);
            }
            // PostMessage can fail, for instance when the queue is full, so it is tried again
            // after a pause. The message is posted even if no component was added above.
            for (int i = 0; i < kPostTries && !live->PostMessage(kReceiveWaiting, 0, 0); ++i)
                Sleep(kPostPauseMs);
        }
        return true;
    case 32988:
        if (live != nullptr)
            live->SendMessage(32988, w, l);
        return true;
    case 33072:
        if (live != nullptr)
            answer = live->CreateTempEditor(static_cast<int>(w), reinterpret_cast<DataFile*>(l));
        return true;
    // Answers with the component's editor and opens one if it has none. The file is matched by
    // address, so a copy of the data finds nothing.
    case 33073:
        if (live != nullptr)
            for (VTDataList* entry : dataLists)
                if (l != 0 && entry->m_pDataFile == reinterpret_cast<DataFile*>(l)) {
                    answer = reinterpret_cast<LRESULT>(entry->m_pEditorWnd != nullptr ? entry->m_pEditorWnd
                                                                                      : live->OpenEditWin(entry, 0, 1));
                    break;
                }
        return true;
    // The sender gives the file up. The first bank with an open editor receives it; if there is
    // none it is freed here, so the sender must not touch it after this message.
    case 33076: {
        auto* file = reinterpret_cast<DataFile*>(l);
        for (VTDataList* entry : dataLists)
            if (IsBankFile(entry->m_pDataFile) && entry->m_pEditorWnd != nullptr) {
                entry->m_pEditorWnd->SendMessage(33037, 0, l);
                return true;
            }
        if (file != nullptr)
            FreeDataFile(file);
        return true;
    }
    case 33078:
        RestoreSelection();
        return true;
    case 33090:
        if (live != nullptr)
            answer = live->SetActiveSubWindow(reinterpret_cast<CWnd*>(l));
        return true;
    // Answers 1 only if no MIDI input status is open and no child document answers 0. Components
    // without a document do not count, so an empty set also gives 1.
    case 33094: {
        if (basics != nullptr && basics->m_midiInStatus != nullptr)
            return true;
        answer = 1;
        for (VTDataList* entry : dataLists)
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->SendMessage(32875, 0, 0) == 0) {
                answer = 0;
                break;
            }
        return true;
    }
    case 33097:
        if (live != nullptr)
            live->SendMessage(kCommand, 33596, 0);
        return true;
    case 33098:
        answer = GetIsSynchronized() ? 1 : 0;
        return true;
    case 33099:
        SynchronizeIndividual(reinterpret_cast<DataFile*>(l));
        return true;
    case 33101:
        if (VTDataList* entry = GetDataListForID(static_cast<WORD>(w)))
            SetDataListSynchronized(entry, static_cast<int>(l));
        GetIsSynchronized();
        return true;
    case 33107:
        if (live != nullptr)
            live->SelectIndex(static_cast<int>(w), true);
        return true;
    case 33109:
    case 33110: {
        CString definition;
        CStringArray list;
        GetFileViewParameters(definition, list, static_cast<int>(w));
        CWnd* parent = live != nullptr ? live->GetParent() : nullptr;
        CWnd* grandparent = parent != nullptr ? parent->GetParent() : nullptr;
        if (grandparent != nullptr) {
            // The pair and both texts are locals lent to the window two levels up for the length
            // of the SendMessage. The receiver has to copy whatever it wants to keep.
            std::pair<CString*, CStringArray*> pair{&definition, &list};
            grandparent->SendMessage(message == 33109 ? 32877 : 32878, w, reinterpret_cast<LPARAM>(&pair));
        }
        return true;
    }
    case 33144:
        if (live != nullptr && live->mainFrame != nullptr && basics != nullptr &&
            basics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram)
            live->mainFrame->SendMessage(33043, 0, 0);
        return true;
    case 33170:
        GetCanSynchronize(true);
        return true;
    // One child document answering non-zero is enough for 1. If none does, the set's own receive
    // mode is the answer, or 0 without a window.
    case 33172:
        for (VTDataList* entry : dataLists)
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->SendMessage(33114, 0, 0) != 0) {
                answer = 1;
                return true;
            }
        answer = live != nullptr ? receiveMode : 0;
        return true;
    case 33135:
        // The bank window that asked gives it back to the set window (33136), which deletes it.
        answer = reinterpret_cast<LRESULT>(new MoveInfo);
        return true;
    case 33175:
        if (live != nullptr)
            live->ParentChildFromCollection(w, l);
        return true;
    case 33179:
        ReportSynchronizeState();
        return true;
    case 33183:
    case 33184:
    case 33185:
        if (live != nullptr)
            live->SendMessage(kCommand, message == 33183 ? 33589 : message == 33184 ? 33587 : 33588, 0);
        return true;
    case 33186:
        ParentChildDownload(reinterpret_cast<const CDWordArray*>(l));
        return true;
    case 33187:
        if (live != nullptr)
            live->ZDGetSet();
        return true;
    case 33189:
        if (live != nullptr)
            live->ScheduleMessage(33190, w, l, 400);
        return true;
    case 33192:
        OpenUpdateSettings(static_cast<int>(w));
        return true;
    case 33194:
        answer = live != nullptr ? live->EditorArea() : 0;
        return true;
    // Shows the editors whose first or second ID equals w and hides the others. A w that matches
    // no component therefore hides them all.
    case 33199:
        if (autoLayout != 0)
            for (VTDataList* entry : dataLists)
                if (entry->m_pEditorWnd != nullptr) {
                    const Synth* s = GetSynth(entry->m_pDataFile);
                    const bool named = s != nullptr && (s->m_instrumentId == w || s->m_secondId == w);
                    entry->m_pEditorWnd->ShowWindow(named ? SW_SHOW : SW_HIDE);
                }
        return true;
    case 33204:
        // The quiet time ends 2000 ms from now. Another 33204 before then moves the end further
        // out instead of adding to it.
        quietUntil = GetTickCount() + 2000;
        if (live != nullptr)
            live->WatchQuietTime();
        return true;
    // A compatible editor under the mouse wins. Failing that, the answer is the editor of the
    // component with the file's instrument ID, which is null if that one is not open.
    case 33208: {
        auto* file = reinterpret_cast<DataFile*>(w);
        CWnd* under = GetWnd() != nullptr ? GetWnd()->CompatibleEditorUnderMouse(file) : nullptr;
        if (under == nullptr)
            if (const Synth* s = GetSynth(file))
                if (VTDataList* entry = GetDataListForID(s->m_instrumentId))
                    under = entry->m_pEditorWnd;
        answer = reinterpret_cast<LRESULT>(under);
        return true;
    }
    case 33215:
        if (GetWnd() != nullptr && autoLayout != 0)
            for (VTDataList* entry : dataLists)
                if (l != 0 && entry->m_pDataFile == reinterpret_cast<DataFile*>(l) && entry->m_pEditorWnd != nullptr)
                    entry->m_pEditorWnd->ShowWindow(SW_HIDE);
        return true;
    case 33216:
        CopyPatchBetween(reinterpret_cast<const int32_t*>(l));
        return true;
    default:
        return false;
    }
}

// Brings back the selection kept in the first component's extra data, then refreshes the windows
// around it. Call it once the components and editors exist, since it looks both up.
void VTGrpDoc::RestoreSelection()
{
    if (dataLists.empty())
        return;
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    const DFXtra* xtra = GetXtra(GetDataFile());
    // Read as a signed 16-bit value, so a stored 0xFFFF becomes -1. Negative or too large values
    // fall back to 0: in a set of 4 components, a stored 4 selects the first.
    int index = xtra != nullptr ? static_cast<short>(xtra->m_legacy54) : 0;
    if (index < 0 || index >= GetDataFileCount())
        index = 0;
    // A start component with an open editor goes before the stored selection and gets startValue
    // with the index. If start values are set but that editor is missing, SelectIndex is not
    // called either.
    if (startComponentId != 0 && startValue != 0) {
        if (VTDataList* start = GetDataListForID(static_cast<WORD>(startComponentId)); start != nullptr &&
                                                                                        start->m_pEditorWnd != nullptr)
            start->m_pEditorWnd->SendMessage(33057, static_cast<WPARAM>(startValue), index);
    } else if (live != nullptr) {
        live->SelectIndex(index, true);
    }
    // The steps below need the window, and so the 33007 messages to the child documents are not
    // sent without one either.
    if (live == nullptr)
        return;
    // Looked up only now, because SelectIndex above may have changed which component is selected.
    if (VTDataList* selected = GetDataList(); selected != nullptr && selected->m_pEditorWnd != nullptr)
        live->SetActiveSubWindow(selected->m_pEditorWnd);
    if (autoLayout != 0) {
        live->RedrawComponents();
        live->Invalidate(TRUE);
    }
    // Environment 0 shows the set window here; any other value instead sends 33007 to the
    // single-instrument documents below.
    if (basics != nullptr && basics->MainEnvironment(-1) == 0 && basics->MainProgramType(-1) != VTBasics::kSingleInstrumentProgram) {
        live->PostMessage(33077, static_cast<WPARAM>(autoLayout), 0);
        live->ShowWindow(SW_SHOW);
    }
    if (basics != nullptr && basics->MainEnvironment(-1) != 0)
        for (VTDataList* entry : dataLists)
            if (!IsBankFile(entry->m_pDataFile) && entry->m_pChildDoc != nullptr)
                entry->m_pChildDoc->SendMessage(33007, 0, 0);
}

void VTGrpDoc::ParentChildDownload(const CDWordArray* ids)
{
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    // The synchronize check stands last, so it runs only when there is a window and a list. A set
    // that is already synchronized has nothing to download.
    if (live == nullptr || ids == nullptr || GetIsSynchronized())
        return;
    if (!live->HasParentChildLibrary()) {
        if (basics != nullptr)
            basics->MonitorMsg("There is no custom Parent/Child information for this instrument");
        return;
    }
    // Looks through the whole chain before anything is sent: a single bank without patch bits
    // refuses the download for the entire set, so it cannot stop half way.
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (s != nullptr && IsBankFile(entry->m_pDataFile) && s->m_usesPatchBits == 0) {
            if (basics != nullptr) {
                // Zeroed so that a missing extra data record prints an empty line. The name is
                // that of the set's first component, not of the bank that caused the refusal.
                char name[33] = {};
                if (const DFXtra* xtra = GetXtra(GetDataFile()))
                    grpdoc::TextOf(xtra->m_instrumentName, name);
                basics->MonitorMsg(name);
                basics->MonitorMsg("  There is no Parent/Child download for this instrument");
            }
            return;
        }
    }
    live->DownloadChildrenOf(*ids);
}

// Message 33216's request: source ID, source patch, destination ID, destination patch.
void VTGrpDoc::CopyPatchBetween(const int32_t* request)
{
    if (request == nullptr)
        return;
    const GrpTarget from(GetDataListForID(static_cast<WORD>(request[0])));
    const GrpTarget to(GetDataListForID(static_cast<WORD>(request[2])));
    if (from.child == nullptr || to.child == nullptr)
        return;
    DataFile* copy = nullptr;
    // A bank document is asked for one patch, and this 33205 is the child's message, not the case
    // of that number above. Any other document copies its whole data, and the source patch in
    // request[1] is ignored.
    if (from.child->GetDocType() == kDocTypeBank) {
        const Synth* s = GetSynth(from.entry->m_pDataFile);
        // The sign is tested before the cast, since -1 as a DWORD would be huge. With 128 patches,
        // 0 to 127 are accepted.
        if (request[1] < 0 || s == nullptr || static_cast<DWORD>(request[1]) >= s->m_patchCount)
            return;
        copy = reinterpret_cast<DataFile*>(from.child->SendMessage(33205, static_cast<WPARAM>(request[1]), 0));
    } else {
        copy = from.child->GetDataFileCopy();
    }
    if (copy == nullptr)
        return;
    // Zeroed, so a destination that is not a bank receives a null m_args[2].
    Message record{};
    record.m_code = 35;
    record.m_args[0] = copy;
    if (to.bank) {
        const Synth* s = GetSynth(to.entry->m_pDataFile);
        // The copy already exists at this point, so refusing the destination patch has to free it.
        // A negative number is not refused: it is passed on as -1.
        if (request[3] >= 0 && (s == nullptr || static_cast<DWORD>(request[3]) >= s->m_patchCount)) {
            FreeDataFile(copy);
            return;
        }
        // Bank patches are counted from 1 in this record: patch 0 is sent as 1 and patch 127 as
        // 128, so a bank never receives 0 here.
        record.m_args[2] = reinterpret_cast<void*>(intptr_t{request[3] < 0 ? -1 : request[3] + 1});
    }
    // The copy is not freed after this call; it goes over with the record. The record itself is
    // local and valid only until SendMessage returns.
    to.child->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}
