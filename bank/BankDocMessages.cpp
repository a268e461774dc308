// VTBankDoc::SendMessage: the bank document's message dispatcher. What it does not handle from
// 0x8000 upward goes to its window, so that a document can stand in for the window.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "core/InstrumentIni.h"
#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/Converters.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "hostshim/CString.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

using bankops::kMsgRecord;
// Carries a window command number in wParam; 33038 and 33197 use it to run window commands for the
// sender.
constexpr UINT kMsgCommand = 202;
// Where the record keeps its flag word.
using bankops::kRecordFlagOffset;
// Message 33062 keeps indexes up to 19 in this document and passes higher ones to the editor
// document.
constexpr int kMaxVstIndex = 19;
// The one parameter index VstSetParameter acts on; its value picks a patch.
constexpr int kPatchParameter = 2;
// Text bytes taken from a name buffer. Arrays built on it are one byte larger, which leaves room
// for the terminating zero.
constexpr int kNameBufferText = 255;

// Command numbers of message 33038, by index.
constexpr UINT kWindowCommands[] = {57603, 57604, 57643, 57634, 57637, 211,   212,   208,
                                    209,   1011,  32893, 32894, 32895, 32896, 215,   216,
                                    217,   218,   219,   400,   401,   35782, 57632};

// The float travels as raw bits in the low 32 bits of the argument, so they are copied, not
// converted: 0x3F800000 comes back as 1.0.
float FloatOf(LPARAM bits)
{
    const auto low = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &low, sizeof value);
    return value;
}

// The offset counts bytes from the start of the record, hence the BYTE pointer; memcpy makes no
// demand on alignment.
DWORD FlagWord(const Message* record)
{
    DWORD flags;
    std::memcpy(&flags, reinterpret_cast<const BYTE*>(record) + kRecordFlagOffset, sizeof flags);
    return flags;
}

// The argument slots are pointers; some messages store a plain number in one, and this reads it
// back.
intptr_t IntArg(const Message* record, int i) { return reinterpret_cast<intptr_t>(record->m_args[i]); }

// A patch number taken from a float, or -1 when the value names no patch below count.
int PatchFromFloat(float value, unsigned count)
{
    // The finite test has to come before the cast, because a NaN passes both comparisons and
    // converting it to int is undefined. With 128 patches, 127.9 gives 127, while 128.0 and -0.5
    // give -1.
    if (!std::isfinite(value) || value < 0 || value >= static_cast<float>(count))
        return -1;
    const int n = static_cast<int>(value);
    return static_cast<unsigned>(n) < count ? n : -1;
}

// An empty string counts as blank too, which FindPlaceFor relies on when a name could not be read.
bool BlankName(const char* name)
{
    for (const char* c = name; *c != 0; ++c)
        if (*c != ' ')
            return false;
    return true;
}

}  // namespace

// Each handled case returns its own answer, so only numbers without a case reach the forwarding at
// the end. A handled message that the window must also see has to be passed on inside its case.
LRESULT VTBankDoc::SendMessage(int message, WPARAM wParam, LPARAM lParam)
{
    TVTBank* window = GetWnd();
    // Narrowed to int for calls that take a patch number. The range test below uses the full
    // wParam, so a large value whose low bits look like a patch number is still outside.
    const auto n = static_cast<int>(wParam);
    const unsigned count = PatchCount();
    const bool inside = wParam < count;

    switch (message) {
    case kMsgRecord: {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (record == nullptr)
            return 0;
        // The cast lets byte codes above 127 match the negative labels: 0x9C is -100 and 0x99 is
        // -103.
        switch (static_cast<signed char>(record->m_code)) {
        case '#': return KLMessage_MoveTo(record);
        case 'x': return KLBankFromEdit(record, wParam);
        case -100:
            // The bank is marked changed only when UpdateTags reports a change.
            if (basics != nullptr &&
                basics->UpdateTags(bankFile, static_cast<char*>(record->m_args[0]),
                                   static_cast<char*>(record->m_args[1]))) {
                MarkChanged();
            }
            return 0;
        case -103:
            if (basics != nullptr)
                basics->DFUpdateMidiPorts(bankFile);
            return 0;
        default: return window != nullptr ? window->SendMessage(kMsgRecord, wParam, lParam) : 0;
        }
    }
    case 32769:
    case 32770:
    case 32771:
    case 32772:
    // 32773 is not in this group and goes on to the window like any unhandled number.
    case 32774: return MidiInput(message, wParam, lParam);
    case 32874:
    case 33135:
        if (window != nullptr)
            window->Redisplay();
        return 0;
    // Answers 1 when there is no MIDI output status to look at, which includes having no basics
    // object at all.
    case 32875: return basics == nullptr || basics->m_midiOutStatus == nullptr ? 1 : 0;
    case 32968: hosted = 2; return 0;
    case 32970:
        if (window != nullptr)
            window->RealListBoxSelChange();
        return 0;
    case 32971:
        if (window != nullptr)
            window->ListBoxDblClk();
        return 0;
    case 32978: {
        auto* text = reinterpret_cast<CString*>(lParam);
        return text != nullptr ? text->LoadString(static_cast<unsigned>(wParam)) : 0;
    }
    case 32987: ReceiveStart(); return 0;
    case 32988: ReceiveEnd(); return 0;
    case 33010: return fileRecord.modified != 0 ? 1 : 0;
    case 33012: return reinterpret_cast<LRESULT>(bankFile);
    case 33013: fileRecord.modified = 0; return 0;
    case 33014:
        // An argument of -1 reads a setting without changing it; ForcedAuditionSelect uses the
        // same calls with other values to write.
        if (basics != nullptr && basics->MainBankSaveCurrentPatchEdits(-1) != 0)
            SaveEditedPatchInBank();
        return 0;
    case 33037:
        if (window != nullptr)
            window->AuditionNewBank(reinterpret_cast<DataFile*>(lParam), "MO-");
        return 0;
    case 33038:
        // wParam is an index into the table, not a command: 0 sends 57603, 22 sends 57632, and 23
        // or more sends nothing.
        if (window != nullptr && wParam < std::size(kWindowCommands))
            window->SendMessage(kMsgCommand, kWindowCommands[wParam], 0);
        return 0;
    case 33039: return window != nullptr && window->GridIsSelected(n) ? 1 : 0;
    case 33040:
    case 33041:
        if (window != nullptr) {
            // 33040 selects the row and 33041 deselects it; the list box update that follows is
            // the same for both.
            window->GridSelect(n, message == 33040);
            window->ListBoxSelChange();
        }
        return 0;
    // GetKeyState returns a negative value while the key is held down.
    case 33042: BankOut(n, GetKeyState(VK_OPTION) < 0); return 0;
    case 33043:
        if (window != nullptr)
            window->GridSendMessage(32867, wParam, 0);
        return 0;
    case 33049:
    case 33050:
    case 33057:
    // Answering here keeps these numbers from reaching the window through the default path.
    case 33256: return 0;
    case 33062: {
        const auto index = static_cast<int>(wParam);
        // The editor document gets the original lParam, with the float still packed as bits.
        // Without a window the higher indexes are dropped even if an editor document is set.
        if (index > kMaxVstIndex) {
            if (window != nullptr && editorDoc != nullptr)
                editorDoc->SendMessage(33062, wParam, lParam);
        } else {
            VstSetParameter(index, FloatOf(lParam));
        }
        return 0;
    }
    case 33063:
    case 33064:
        if (window != nullptr) {
            // The grid selection is settled first and then copied by AssignBankStat, so that the
            // move for 33063 starts from this one patch. 33064 stops after the selection.
            window->GridDeselectAll();
            window->GridSelect(n, true);
            window->AssignBankStat();
            if (message == 33063)
                window->doMoveTo(reinterpret_cast<CWnd*>(lParam), 0, nullptr, 0, true, true);
        }
        return 0;
    case 33066: editOnSelect = static_cast<int>(lParam); return 0;
    case 33114: return receiving;
    case 33115: return reinterpret_cast<LRESULT>(nameBuffers);
    case 33116: Synchronize(wParam != 0); return 0;
    case 33117:
        // While synchronizing is suspended, changed patches are not queued; KLBankFromEdit
        // suspends it for quiet writes.
        if (syncSuspended == 0)
            syncList.Add(static_cast<unsigned>(wParam));
        return 0;
    case 33126: return synth != nullptr ? synth->m_instrumentId : 0;
    case 33128: return SelectFromHost(wParam, FloatOf(lParam));
    case 33129: {
        auto* out = reinterpret_cast<float*>(lParam);
        // Only index 0 is answered. With nothing selected the caller still gets 1 as the result,
        // and 1.0 as the value.
        if (wParam != 0 || out == nullptr)
            return 0;
        *out = bankStat->selected != 0 ? static_cast<float>(bankStat->first) : 1.0f;
        return 1;
    }
    case 33131: return basics != nullptr ? basics->m_statusAnswer.load() : 0;
    case 33132: ForcedAuditionSelect(n); return 0;
    case 33133:
        if (lParam < count)
            InitPatch(static_cast<int>(lParam));
        return 0;
    case 33134: return VTBankNotDefined::GetPatchDefined(bankFile, n) ? 1 : 0;
    case 33136: SetFileSize(static_cast<int>(wParam)); return 0;
    case 33137:
        if (lParam != 0)
            commands.Add(reinterpret_cast<const int*>(lParam));
        return 0;
    case 33138:
        // Resize uses synth without testing it, so this test is needed. A count of 0 or another
        // instrument's ID leaves the bank alone.
        if (lParam != 0 && synth != nullptr && wParam == synth->m_instrumentId)
            Resize(static_cast<unsigned>(lParam));
        return 0;
    case 33139:
        // A new link ID makes the current editor invalid, so the pane is cleared and the document
        // pointer dropped before the ID is stored. Sending the same ID again leaves the editor in
        // place.
        if (lParam != linkIdOverride) {
            if (window != nullptr)
                window->ClearEditPane();
            editorDoc = nullptr;
        }
        linkIdOverride = static_cast<uint32_t>(lParam);
        return 0;
    case 33140: ClearParentChildString(n); return 0;
    case 33141: return inGroup() ? 1 : 0;
    case 33142: return FindPlaceFor(reinterpret_cast<const char*>(lParam));
    case 33143:
        // The texts exist only once the set filled them, for the patches it knew.
        if (inside && n < relationTexts.GetSize() && n < relationState.GetSize()) {
            const char* text = reinterpret_cast<const char*>(lParam);
            relationTexts[n] = text != nullptr ? text : "";
            // State 2 means the text has arrived. DisplayParentChildLine uses 0 for not yet asked
            // and 1 for asked and waiting.
            relationState[n] = 2;
            if (window != nullptr && window->IsShown())
                window->SendMessage(33024, wParam, 0);
        }
        return 0;
    case 33144:
        // Back in state 0, each patch is asked for again the next time its line is displayed.
        if (libraryMode != 0)
            for (int i = 0; i < relationState.GetSize(); ++i)
                relationState[i] = 0;
        return 0;
    // Only the pointer is kept, so the object must live until another 33145 replaces it; 0 clears
    // it.
    case 33145: childQuery = reinterpret_cast<BankChildQuery*>(lParam); return 0;
    case 33146:
        if (window != nullptr) {
            window->GridDeselectAll();
            window->ListBoxSelChange();
        }
        return 0;
    case 33147: {
        const BYTE* names = NameBuffer(n);
        // Needs both the bank option and a name buffer that starts with text; a cleared buffer
        // answers 0.
        return synth != nullptr && synth->m_bankOption != 0 && names != nullptr && names[0] != 0
                   ? 1
                   : 0;
    }
    case 33148:
        // A reportId other than 0 makes DisplayParentChildLine send its text to the parent
        // document instead of the window's owner.
        reportId = static_cast<int>(wParam);
        reportKind = static_cast<int>(lParam);
        if (window != nullptr)
            window->CloseParentChildInfoWin();
        return 0;
    case 33149: SendParentChildNames(n, lParam); return 0;
    case 33150: verifyChildren = wParam != 0 ? 1 : 0; return 0;
    case 33151: PatchSendElement(n); return 0;
    case 33152: localSync = wParam != 0 ? 1 : 0; return 0;
    case 33153: PatchReceiveElement(n); return 0;
    case 33154:
        // lParam is inverted on the way: 0 passes true to SetPatchDefined, anything else passes
        // false.
        if (inside && bankFile->m_pBdef != nullptr)
            VTBankNotDefined::SetPatchDefined(bankFile, n, lParam == 0);
        // Sent as a dump lands in the patch's slot: the reference lines of the patch and of the
        // patches it names are built again from its new data.
        if (inside)
            RecalcParentChildLine(n, false);
        return 0;
    case 33184: quietTransmit = wParam != 0 ? 1 : 0; return 0;
    case 33192: return GetLocalSync() ? 1 : 0;
    case 33193: {
        // Banks that use patch bits answer for the one patch in wParam; others have a single flag
        // for the whole file, so wParam plays no part.
        if (synth != nullptr && synth->m_usesPatchBits != 0)
            return bankops::BdefBit(bankFile, static_cast<unsigned>(wParam)) ? 1 : 0;
        const DFXtra* x = GetXtra(bankFile);
        return x != nullptr ? x->m_notDefined : 0;
    }
    case 33194:
        SendPatchChange(n);
        if (window != nullptr) {
            window->GridDeselectAll();
            window->GridSelect(n, true);
        }
        return 0;
    // Stored one higher than sent: patch 0 is kept as 1, and -1 is kept as 0.
    case 33195: verifyOverride = n + 1; return 0;
    case 33196: return CustomPatchList(lParam);
    case 33197:
        if (window != nullptr)
            window->SendMessage(kMsgCommand, 210, 0);
        return 0;
    case 33198: {
        auto* name = reinterpret_cast<char*>(lParam);
        if (window != nullptr && name != nullptr && basics != nullptr) {
            // The name is stored first because DiskMidi is then given the stored copy; a name too
            // long for the field is cut.
            std::snprintf(fileRecord.fileName, sizeof fileRecord.fileName, "%s", name);
            basics->DiskMidi(fileRecord.folder, fileRecord.fileName, bankFile, 2,
                             fileRecord.fileName, nullptr);
            fileRecord.modified = 0;
        }
        return 0;
    }
    case 33199:
        if (window != nullptr)
            window->GridSetFocus();
        return 0;
    case 33205: {
        DataFile* patch = CreatePatch(n, nullptr);
        // CreatePatch can return a marker that is not a patch. It is turned into 0 so that the
        // caller never takes it for a file.
        return patch == bankops::NoPatchType() ? 0 : reinterpret_cast<LRESULT>(patch);
    }
    default: break;
    }
    // Numbers below kMsgRecord stop here. The comparison is unsigned, so a negative message counts
    // as a large number and is forwarded.
    if (static_cast<UINT>(message) < kMsgRecord)
        return 0;
    return window != nullptr ? window->SendMessage(static_cast<UINT>(message), wParam, lParam) : 0;
}

// ---- MIDI input ---------------------------------------------------------------------------------

LRESULT VTBankDoc::MidiInput(int message, WPARAM wParam, LPARAM lParam)
{
    const auto* input = reinterpret_cast<const BYTE*>(lParam);
    TVTBank* window = GetWnd();
    // A first byte of 1 marks a short MIDI message, held in the four bytes at offset 8.
    if (input != nullptr && input[0] == 1 && synth != nullptr) {
        uint32_t shortMessage;
        std::memcpy(&shortMessage, input + 8, sizeof shortMessage);
        // The status is the lowest byte and the program the next one: 0x05C2 is status 0xC2, a
        // program change on channel 2 counted from 0, with program 5.
        const unsigned status = shortMessage & 0xFF;
        const unsigned program = (shortMessage >> 8) & 0xFF;
        if ((status & 0xF0) == 0xC0 && (status & 0x0F) == synth->m_auditionChannel &&
            basics != nullptr && basics->MainBankRespondToPatchChange(-1) != 0 &&
            program < PatchCount()) {
            // -1 is the time before start-up, not a host.
            if (basics->MainEnvironment(-1) > 0) {
                // Under a host the patch is auditioned directly; otherwise the row is selected in
                // the grid, so that the list follows the change.
                Audition(static_cast<int>(program));
            } else if (window != nullptr) {
                window->GridDeselectAll();
                window->GridSelect(static_cast<int>(program), true);
                window->RealListBoxSelChange();
            }
            // A program change that was acted on ends here and does not reach the edit pane.
            return 0;
        }
    }
    // All other input goes to the edit pane, but only for a bank outside a group and while the
    // pane is shown.
    if (inGroup() || window == nullptr)
        return 0;
    if (window->EditPaneShown())
        window->EditPane()->SendMessage(static_cast<UINT>(message), wParam, lParam);
    return 0;
}

// ---- Selection from the host --------------------------------------------------------------------

LRESULT VTBankDoc::SelectFromHost(WPARAM wParam, float value)
{
    // A negative value clears the selection whatever wParam is, so this test comes before the
    // index check.
    if (value < 0) {
        *bankStat = BankStat{};
        return 0;
    }
    if (wParam != 0)
        return 0;
    // The value comes from outside: what names no patch selects nothing.
    // The record keeps 16-bit numbers.
    const int n = PatchFromFloat(value, std::min(PatchCount(), 0x10000u));
    if (n < 0)
        return 0;
    bankStat->selected = 1;
    // The cast loses nothing: the cap of 0x10000 on the count keeps n at 65535 or below.
    bankStat->first = static_cast<WORD>(n);
    bankStat->last = static_cast<WORD>(n);
    bankStat->count = 1;
    // The selection record is complete before the message is posted. 33132 is the number that
    // SendMessage answers with ForcedAuditionSelect.
    if (TVTBank* window = GetWnd())
        window->PostToWindow(33132, static_cast<WPARAM>(n), 0);
    return 1;
}

// Selects a patch with auditioning forced on and the audition mode set to 2, then puts both
// settings back. The selection has to happen between the two changes, or it would run under the
// user's settings.
void VTBankDoc::ForcedAuditionSelect(int n)
{
    TVTBank* window = GetWnd();
    if (window == nullptr || basics == nullptr)
        return;
    // Both settings are read before either is written, since the old values are needed for the
    // restore.
    const int auditionOn = basics->MainAudition(-1);
    const int mode = basics->MainBankAudition(-1);
    // The stored byte means "off": 0 turns auditioning on.
    basics->MainAudition(0);
    basics->MainBankAudition(2);
    window->GridDeselectAll();
    window->GridSelect(n, true);
    window->RealListBoxSelChange();
    // Reading gives nonzero for on, but writing takes nonzero for off, so the value is turned
    // round: on is restored with 0, off with 1.
    basics->MainAudition(auditionOn != 0 ? 0 : 1);
    basics->MainBankAudition(mode);
}

void VTBankDoc::VstSetParameter(int index, float value)
{
    // While this is set, VstAutomation reports nothing, so a selection requested by the host is
    // not echoed back to it.
    inParameterSet = 1;
    TVTBank* window = GetWnd();
    if (index == kPatchParameter && window != nullptr && inAutomation == 0) {
        // int(value x 1000) from the host: only a patch of this bank is selected.
        const int n = PatchFromFloat(value * 1000.0f, PatchCount());
        // In a bank of 128 patches, 0.125 becomes 125 and is selected; 0.25 becomes 250 and
        // changes nothing.
        if (n >= 0) {
            window->GridDeselectAll();
            window->GridSelect(n, true);
            window->RealListBoxSelChange();
        }
    }
    inParameterSet = 0;
}

void VTBankDoc::VstAutomation(int index, float value)
{
    // The counterpart of inParameterSet: if the callback leads back into VstSetParameter, no patch
    // is selected. Both flags are cleared on the way out, so a nested call would clear the outer
    // one's flag as well.
    inAutomation = 1;
    if (inParameterSet == 0 && automationCallback != nullptr && automationUser != nullptr &&
        index <= 65534)
        automationCallback(automationUser, index, value);
    inAutomation = 0;
}

// ---- Resizing and finding places ----------------------------------------------------------------

void VTBankDoc::Resize(unsigned newCount)
{
    // The sums are done in 64 bits so that a large count cannot wrap round and slip past the limit
    // check. The caller must make sure that synth exists.
    const uint64_t header = synth->m_headerSize;
    const uint64_t stride = synth->m_patchStride;
    uint64_t length;
    if (synth->m_usesPatchBits != 0) {
        length = header + newCount * stride;
    } else {
        // The bytes after the last patch stay.
        const uint64_t patches = header + stride * synth->m_patchCount;
        // With a header of 10, a stride of 100, 4 patches and a length of 450, the tail is 40;
        // growing to 6 patches gives 10 + 40 + 600 = 650. A file shorter than its patches has no
        // tail.
        const uint64_t tail = synth->m_dataLength > patches ? synth->m_dataLength - patches : 0;
        length = header + tail + newCount * stride;
    }
    // SetFileSize takes an int. The refusal comes before anything is changed, so the bank keeps
    // its old count and size.
    if (length > INT32_MAX)
        return;
    synth->m_patchCount = newCount;
    SetFileSize(static_cast<int>(length));
    ResizePatchArrays();
}

// Looks for a slot in three passes: a defined patch with the same name, then the first undefined
// patch, then the first with a blank name. The result counts from 0, and -1 means no slot was
// found.
LRESULT VTBankDoc::FindPlaceFor(const char* name)
{
    const unsigned count = PatchCount();
    // GetPatchName expects the number as displayed: with an index base of 1, slot 0 is asked for
    // as 1.
    const int display = synth != nullptr ? synth->m_indexBase : 0;
    char found[VTBasics::kPatchNameSize + 64];
    if (name != nullptr && name[0] != 0) {
        for (unsigned n = 0; n < count; ++n) {
            // A set bit means the patch is not defined, so its name is not compared.
            if (bankops::BdefBit(bankFile, n))
                continue;
            if (GetPatchName(found, static_cast<int>(n) + display) && std::strcmp(found, name) == 0)
                return n;
        }
    }
    for (unsigned n = 0; n < count; ++n)
        if (bankops::BdefBit(bankFile, n))
            return n;
    for (unsigned n = 0; n < count; ++n) {
        // Emptied first, so that a failed read counts as blank and does not leave the previous
        // patch's name in place.
        found[0] = 0;
        GetPatchName(found, static_cast<int>(n) + display);
        if (BlankName(found))
            return n;
    }
    return -1;
}

// ---- Parent/child names -------------------------------------------------------------------------

BYTE* VTBankDoc::NameBuffer(int n)
{
    if (nameBuffers == nullptr || n < 0 || static_cast<unsigned>(n) >= nameBufferCount)
        return nullptr;
    // All names share one block with fixed-size slots: with a slot size of 600, patch 3 starts at
    // byte 1800. The result points into that block, so writing through it changes the stored
    // names.
    return nameBuffers + static_cast<size_t>(n) * nameBufferSize;
}

void VTBankDoc::ClearParentChildString(int n)
{
    char line[128];
    std::snprintf(line, sizeof line, "Clear Parent/Child String for: %.26s %d\n",
                  synth != nullptr ? synth->m_model : "", n);
    HsDebugTrace(line);
    if (BYTE* names = NameBuffer(n))
        std::memset(names, 0, nameBufferSize);
}

void VTBankDoc::SendParentChildNames(int n, LPARAM id)
{
    // In library mode the text may not have arrived yet, so the request is only noted here.
    // Otherwise the names are already in the buffer and go straight to the set window.
    if (libraryMode != 0) {
        // The set answers for the patches it gave ids for; any other number is refused.
        if (n < 0 || n >= pendingIds.GetSize() || static_cast<unsigned>(n) >= PatchCount())
            return;
        // The ID must be stored before the display call, which sends the text to that ID if it is
        // there, or leaves the ID waiting until it is.
        pendingIds[n] = static_cast<DWORD>(id);
        DisplayParentChildLine(n);
        return;
    }
    TVTBank* window = GetWnd();
    const BYTE* names = NameBuffer(n);
    if (!inGroup() || synth == nullptr ||
        (synth->m_bankSelect1 == 0 && synth->m_bankOption == 0) || window == nullptr ||
        names == nullptr)
        return;
    char text[kNameBufferText + 1] = {};
    // The array starts zeroed and one byte longer than the copy, so the text always ends in a
    // zero.
    std::memcpy(text, names, kNameBufferText);
    if (CWnd* set = window->SetWindow())
        set->SendMessage(33158, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
}

void VTBankDoc::DisplayParentChildLine(int n)
{
    if (parentDoc == nullptr || nameBuffers == nullptr || basics == nullptr ||
        basics->MainShowParentChildRelationships(-1) == 0)
        return;
    char line[512] = {};
    TVTBank* window = GetWnd();
    const BYTE* names = NameBuffer(n);
    // For an undefined patch the line stays empty but is still sent, which replaces any text shown
    // earlier.
    if (names != nullptr && VTBankNotDefined::GetPatchDefined(bankFile, n)) {
        char shown[256] = {};
        if (window != nullptr)
            window->DisplayText(n, shown);
        if (libraryMode != 0) {
            if (n >= relationState.GetSize() || n >= relationTexts.GetSize())
                return;
            if (relationState[n] == 0) {
                // The state changes before the message goes out. If the answer, 33143, arrives
                // during the call and sets state 2, it is not overwritten.
                relationState[n] = 1;
                parentDoc->SendMessage(33137, synth->m_instrumentId, static_cast<LPARAM>(n));
                return;
            }
            // The request is already on its way; asking again would only repeat it.
            if (relationState[n] == 1)
                return;
            std::snprintf(line, sizeof line, "%s %s", shown,
                          static_cast<const char*>(relationTexts[n]));
            // A waiting ID is served once and then cleared, so later redraws do not send the text
            // again.
            if (n < pendingIds.GetSize() && pendingIds[n] != 0) {
                char part[kNameBufferText + 1] = {};
                std::snprintf(part, sizeof part, "%s", line);
                parentDoc->SendMessage(33158, pendingIds[n], reinterpret_cast<LPARAM>(part));
                pendingIds[n] = 0;
            }
        } else {
            char used[513] = {};
            // The copy takes 512 bytes whatever the text length, so each name slot must be at
            // least that large. The extra byte ends the string.
            std::memcpy(used, names, 512);
            std::snprintf(line, sizeof line, "%s%s%s", shown,
                          synth->m_bankOption != 0 ? " is used by: " : " uses: ", used);
        }
    }
    // A pending report replaces the normal display: the text goes to the parent document and the
    // owner is not told.
    if (reportId != 0) {
        char part[kNameBufferText + 1] = {};
        std::snprintf(part, sizeof part, "%s", line);
        SetParentChildString(part);
        return;
    }
    if (window != nullptr) {
        Message record;
        // The template fills the remaining fields of the record. The text argument points to a
        // local array, so the receiver may use it only during this call.
        std::memcpy(&record, messageTemplate, sizeof record);
        record.m_code = ' ';
        record.m_args[0] = line;
        window->SendToOwner(kMsgRecord, 0, reinterpret_cast<LPARAM>(&record));
    }
    SetParentChildString("");
}

void VTBankDoc::SetParentChildString(const char* text)
{
    // The kind goes above the low 16 bits and the ID into them: kind 2 with ID 5 is sent as
    // 131077.
    if (parentDoc != nullptr && reportId != 0)
        parentDoc->SendMessage(33158, static_cast<WPARAM>(reportKind) * 65536 + reportId,
                               reinterpret_cast<LPARAM>(text));
}

// ---- Custom patch list --------------------------------------------------------------------------

LRESULT VTBankDoc::CustomPatchList(LPARAM list)
{
    if (!inGroup() || GetWnd() == nullptr || parentDoc == nullptr || synth == nullptr)
        return 0;
    char ini[600];
    if (GetIniPath(ini)[0] == 0)
        return 0;
    int id = InstrumentIniInt("Custom Patch List", "ID", 0, ini);
    int control = InstrumentIniInt("Custom Patch List", "Ctl", 0, ini);
    // If either number is missing, both are read again from the instrument's own section;
    // instrument 42 uses "Custom Patch List - 42".
    if (id == 0 || control == 0) {
        char section[48];
        std::snprintf(section, sizeof section, "Custom Patch List - %d", synth->m_instrumentId);
        id = InstrumentIniInt(section, "ID", 0, ini);
        control = InstrumentIniInt(section, "Ctl", 0, ini);
    }
    if (id == 0 || control == 0)
        return 0;
    if (auto* editor = reinterpret_cast<CWnd*>(parentDoc->SendMessage(33162, id, 0))) {
        // The editor receives the caller's list first and the bank file second. The array is
        // local, so it must be finished with when the call returns.
        CPtrArray entries;
        entries.Add(reinterpret_cast<void*>(list));
        entries.Add(bankFile);
        return editor->SendMessage(33213, static_cast<WPARAM>(control),
                                   reinterpret_cast<LPARAM>(&entries));
    }
    char line[300];
    // Without an editor the driver is looked up only to name it in the message; if that fails too,
    // the ID is given.
    if (auto* driver = reinterpret_cast<DataFile*>(parentDoc->SendMessage(33165, id, 0));
        driver != nullptr && basics != nullptr) {
        char instrument[256] = {};
        basics->GetInstrumentName(driver, instrument);
        const Synth* s = GetSynth(driver);
        std::snprintf(line, sizeof line, "Error! There is no editor for %s %.26s", instrument,
                      s != nullptr ? s->m_model : "");
    } else {
        std::snprintf(line, sizeof line, "Error! There is no editor for Driver with ID %d", id);
    }
    if (basics != nullptr) {
        basics->MonitorMsg(line);
        basics->MonitorMsg("Patch name file will be incomplete.");
        basics->MonitorMsg("Please ensure this editor has been displayed at least once.");
    }
    return 0;
}

// ---- Patches arriving -----------------------------------------------------------------------------

LRESULT VTBankDoc::KLMessage_MoveTo(Message* record)
{
    auto* source = static_cast<DataFile*>(record->m_args[0]);
    // Cleared so that the sender does not find a pointer in the record to a file that is freed
    // here.
    record->m_args[0] = nullptr;
    auto* target = static_cast<DataFile*>(record->m_args[1]);
    // What the number means depends on the case below. For the converter and for this very bank it
    // counts from 0; for a single patch it counts from 1, and 0 or less means no place was given.
    int number = static_cast<int>(IntArg(record, 2));
    TVTBank* window = GetWnd();
    const Synth* from = GetSynth(source);
    if (source == nullptr || from == nullptr || synth == nullptr || bankFile == nullptr) {
        FreeDataFile(source);
        return -1;
    }

    // One byte longer than the field and zeroed, so that a type filling the whole field still ends
    // as a string.
    char fromType[sizeof from->m_dataType + 1] = {};
    char toType[sizeof synth->m_dataType + 1] = {};
    std::memcpy(fromType, from->m_dataType, sizeof from->m_dataType);
    std::memcpy(toType, synth->m_dataType, sizeof synth->m_dataType);

    // 1. Another data type: only a converter can take it.
    if (fromType[0] != 0 && toType[0] != 0 && std::strcmp(fromType, toType) != 0) {
        // Here -1 stands for the first selected patch. The range is tested before the converter is
        // called, so it only gets a number inside the bank.
        const int n = number == -1 ? FindFirstSelectedPatch() : number;
        if (n < 0 || static_cast<unsigned>(n) >= PatchCount() ||
            BankFromEditConvert(source, bankFile, n) == 0) {
            if (basics != nullptr) {
                basics->MonitorMsg("Bank drop/paste cancelled due to incompatible data types");
                basics->MonitorMsg("  This may be valid for some types of polymorphic data");
                char line[120];
                std::snprintf(line, sizeof line, "  Types are: %s (source) and %s (destination)",
                              fromType, toType);
                basics->MonitorMsg(line);
            }
            FreeDataFile(source);
            return -1;
        }
        fileRecord.modified = 1;
        if (window != nullptr) {
            window->RecalcParentChildLine_NameChange(-1, false);
            window->PostToOwner(33040, 0, 0);
        }
        FreeDataFile(source);
        if (window != nullptr)
            window->Redisplay();
        return n;
    }

    if (window != nullptr)
        window->RecalcParentChildLine_NameChange(-1, false);

    // 2. A patch meant for this very bank.
    if (target != nullptr && target == bankFile) {
        // The backup has to be taken before the write, or undoing would bring back the new data.
        CreateBackup();
        const int r = BankFromEdit(source, number, true);
        FreeDataFile(source);
        std::snprintf(undoLabel, sizeof undoLabel, "Write Patch");
        if (window != nullptr)
            window->RedisplayText(number);
        // A positive result is the patch number plus one: 6 means patch 5 was written. Zero or
        // less leaves the bank unmarked.
        if (r > 0) {
            fileRecord.modified = 1;
            if (window != nullptr)
                window->RecalcParentChildLine(r - 1, false);
        }
        if (window != nullptr)
            window->PostToFrame(33040, 0, 0);
        return r;
    }

    // 3. A whole bank of the same format.
    if (from->m_manufacturerId == synth->m_manufacturerId &&
        from->m_patchCount == synth->m_patchCount && from->m_dataLength == synth->m_dataLength &&
        from->m_patchStride == synth->m_patchStride && std::strcmp(fromType, toType) == 0) {
        // The count, length and stride have to agree because the body is copied byte for byte,
        // without any conversion.
        CopyWholeBank(source);
        FreeDataFile(source);
        if (window != nullptr)
            window->PostToOwner(33040, 0, 0);
        std::snprintf(undoLabel, sizeof undoLabel, "Write Entire Bank");
        fileRecord.modified = 1;
        return 1;
    }

    // 4. One patch at a number, or wherever the drop landed.
    const DFXtra* extra = GetXtra(source);
    // A source whose parent is not 0xFFFF re-arms the question and drops the earlier answer.
    if (extra != nullptr && extra->m_parent != 0xFFFF) {
        askSoundDiver = 1;
        useSoundDiverLocation = 0;
    } else if (extra != nullptr && askSoundDiver != 0) {
        useSoundDiverLocation =
            MessageBox(window, "This SysEx was imported from SoundDiver.\n\nStore in the SoundDiver "
                               "specified location?",
                       "Tonevault", 2) == IDYES
                ? 1
                : 0;
        if (useSoundDiverLocation != 0)
            MessageBox(window,
                       "Patches from banks using standard numbering should place correctly.\n\n"
                       "Custom numbering systems such as those used by Roland may not convert "
                       "correctly. In this case, SysEx must be manually placed.",
                       "Tonevault", 1);
        // The question is asked once; the following imported patches use the same answer until it
        // is re-armed.
        askSoundDiver = 0;
    }
    // The stored place counts from 0 and is raised by one to fit the code below: child 9 becomes
    // number 10 and ends up in slot 9.
    if (extra != nullptr && extra->m_parent == 0xFFFF && useSoundDiverLocation != 0) {
        // A location the file names: beyond the bank it places nothing.
        number = extra->m_child < PatchCount() ? static_cast<int>(extra->m_child) + 1 : -1;
        if (number < 0) {
            FreeDataFile(source);
            return -1;
        }
    }
    // With no number the window decides where the drop lands. The source is freed only after it
    // has been inserted and the window redrawn.
    if (number <= 0) {
        const int r = window != nullptr ? window->KLMessage_InsertFromExternalDrop(source) : 1;
        if (window != nullptr)
            window->Redisplay();
        FreeDataFile(source);
        if (window != nullptr) {
            window->BankBackground(true);
            window->PostToOwner(33040, 0, 0);
        }
        if (r > 0)
            fileRecord.modified = 1;
        return r;
    }
    // The number counts from 1, so one equal to the patch count is still valid: 128 patches accept
    // 1 to 128.
    if (static_cast<unsigned>(number) > PatchCount()) {
        FreeDataFile(source);
        return -1;
    }
    const int r = BankFromEdit(source, number - 1, true);
    if (r > 0) {
        fileRecord.modified = 1;
        if (window != nullptr)
            window->RecalcParentChildLine(r - 1, false);
    }
    FreeDataFile(source);
    if (window != nullptr)
        window->PostToOwner(33040, 0, 0);
    return r;
}

// Overwrites the bank in place and keeps its own part sizes. The caller has already checked that
// the two layouts match.
void VTBankDoc::CopyWholeBank(DataFile* source)
{
    CreateBackup();
    if (source->m_pBody != nullptr && bankFile->m_pBody != nullptr)
        std::memcpy(bankFile->m_pBody, source->m_pBody,
                    std::min({DWORD{synth->m_dataLength}, bankFile->m_bodyLen, source->m_bodyLen}));
    // A part is copied only if both files have it, so none is added or removed. OwnPart must
    // succeed before the bytes are written, and the shorter length limits the copy.
    const auto copyPart = [](auto*& to, DWORD& toLength, const auto* from, DWORD fromLength) {
        if (to != nullptr && from != nullptr && OwnPart(to, toLength) != nullptr)
            std::memcpy(to, from, std::min(toLength, fromLength));
    };
    copyPart(bankFile->m_pFind, bankFile->m_findLen, source->m_pFind, source->m_findLen);
    copyPart(bankFile->m_pComm, bankFile->m_commLen, source->m_pComm, source->m_commLen);
    copyPart(bankFile->m_pAuth, bankFile->m_authLen, source->m_pAuth, source->m_authLen);
    copyPart(bankFile->m_pCprt, bankFile->m_cprtLen, source->m_pCprt, source->m_cprtLen);
    copyPart(bankFile->m_pSong, bankFile->m_songLen, source->m_pSong, source->m_songLen);
    copyPart(bankFile->m_pMscn, bankFile->m_mscnLen, source->m_pMscn, source->m_mscnLen);
    copyPart(bankFile->m_pBand, bankFile->m_bandLen, source->m_pBand, source->m_bandLen);
    copyPart(bankFile->m_pLnam, bankFile->m_lnamLen, source->m_pLnam, source->m_lnamLen);
    copyPart(bankFile->m_pBdef, bankFile->m_bdefLen, source->m_pBdef, source->m_bdefLen);
    copyPart(bankFile->m_pTdef, bankFile->m_tdefLen, source->m_pTdef, source->m_tdefLen);
    copyPart(bankFile->m_pName, bankFile->m_nameLen, source->m_pName, source->m_nameLen);
    DFXtra* to = GetXtra(bankFile);
    const DFXtra* from = GetXtra(source);
    if (to != nullptr && from != nullptr)
        to->m_notDefined = from->m_notDefined;
    TVTBank* window = GetWnd();
    if (window != nullptr)
        window->Redisplay();
    // Every patch may have changed, so each one is queued for synchronizing, unless that is
    // suspended, and its reference line is rebuilt.
    for (unsigned i = 0; i < PatchCount(); ++i) {
        if (syncSuspended == 0)
            syncList.Add(i);
        if (window != nullptr)
            window->RecalcParentChildLine(static_cast<int>(i), false);
    }
}

// Stores an edited patch at a slot counted from 0. Unlike KLMessage_MoveTo it does not free the
// patch, which stays with the sender.
LRESULT VTBankDoc::KLBankFromEdit(Message* record, WPARAM)
{
    // The number comes from the record: a place outside the bank stores nothing.
    const intptr_t number = IntArg(record, 0);
    if (number < 0 || static_cast<uintptr_t>(number) >= PatchCount())
        return -1;
    const bool quiet = record->m_args[1] != nullptr;
    auto* patch = static_cast<DataFile*>(record->m_args[2]);
    // The old value is kept, not assumed to be 0, so a suspension already in force outlasts a
    // quiet write.
    const int suspended = syncSuspended;
    if (quiet)
        syncSuspended = 1;
    // The flag covers the whole file, and the bank is about to hold a stored patch.
    if (DFXtra* x = GetXtra(bankFile))
        x->m_notDefined = 0;
    const int r = BankFromEdit(patch, static_cast<int>(number), false);
    fileRecord.modified = 1;
    TVTBank* window = GetWnd();
    if (window != nullptr) {
        window->RedisplayText(static_cast<int>(number));
        window->RecalcParentChildLine_NameChange(static_cast<int>(number), false);
        window->BankBackground(true);
    }
    // A quiet write also leaves out the 33040 notice to the owner.
    if (quiet)
        syncSuspended = suspended;
    else if (window != nullptr)
        window->PostToOwner(33040, 0, 0);
    // Bit 0 of the flag word asks for the patch to be sent on; this happens only in a group that
    // is not synchronized.
    if ((FlagWord(record) & 1) != 0 && synth != nullptr && synth->m_usesPatchBits != 0 &&
        inGroup() && !GetIsSynchronized())
        PatchSendElement(static_cast<int>(number));
    // BankFromEdit counts from 1 with 0 or less for failure, while the sender gets a slot from 0
    // or -1: 6 becomes 5.
    return r > 0 ? r - 1 : -1;
}
