// VTGrpDoc: the requests of message 0x8000 by the record's sub-code, MIDI events from the input
// layer, and messages handed on to the children and editor windows. Every index a request
// carries is checked against the component before data are touched.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/GrpDocShared.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"

using grpdoc::ComponentByte;
using grpdoc::InPatch;
using grpdoc::IsLive;
using grpdoc::IsShown;

namespace {

using grpdoc::kCommand;
constexpr UINT kIsUndefined = 33193;
constexpr UINT kEditPatch = 33025;
constexpr UINT kSyncState = 33116;
constexpr UINT kParentPreferences = 32871;

// SetWindowPos flags of the window requests.
constexpr UINT kKeepPlace = 54;   // keep size, order and activation
constexpr UINT kKeepSpot = 53;    // keep position, order and activation
constexpr UINT kMoveAndSize = 52;  // keep order and activation
// 1 + 2 + 16: size, position and activation stay, so only the stacking order changes.
constexpr UINT kToFrontOrBack = 19;

// Record arguments are pointer-sized slots that often carry plain integers. Int keeps the full
// width, while Int32 and Id keep just the low bits: 0x10005 read by Id is 5.
intptr_t Int(void* argument) { return reinterpret_cast<intptr_t>(argument); }
int Int32(void* argument) { return static_cast<int>(reinterpret_cast<intptr_t>(argument)); }
WORD Id(void* argument) { return static_cast<WORD>(reinterpret_cast<intptr_t>(argument)); }

// Header bytes of the device settings of sub-codes 79 and 136, by setting 0 to 4.
int ReadSetting(const Synth* s, int setting)
{
    switch (setting) {
    case 0:
        // The id is spread over two bytes: low 5 and high 1 give 5 + 256 = 261.
        return s->m_deviceId | (s->m_deviceIdHigh << 8);
    case 1:
        return s->m_channel;
    case 2:
        return s->m_auditionChannel;
    case 3:
        return s->m_portIn;
    // Any other number ends up here as well, so callers check for 0 to 4 first.
    default:
        return s->m_portOut;
    }
}

// Takes the setting numbers of ReadSetting and cuts values to what the header holds. Setting 0
// splits 261 into 5 and 1, setting 2 keeps four bits so that 17 becomes 1, and the ports keep one
// byte. Setting 1 goes through SetSysExChannel instead of a plain store.
void WriteSetting(Synth* s, int setting, int value)
{
    switch (setting) {
    case 0:
        s->m_deviceId = static_cast<BYTE>(value);
        s->m_deviceIdHigh = static_cast<BYTE>(value >> 8);
        break;
    case 1:
        studio::SetSysExChannel(s, static_cast<BYTE>(value));
        break;
    case 2:
        s->m_auditionChannel = static_cast<BYTE>(value & 15);
        break;
    case 3:
        s->m_portIn = static_cast<BYTE>(value);
        break;
    default:
        s->m_portOut = static_cast<BYTE>(value);
        break;
    }
}

// The studio instrument name of a data file's extension record, or "" without one.
void RecordInstrumentName(const DataFile* file, char (&out)[33])
{
    out[0] = 0;
    if (const DFXtra* xtra = GetXtra(file))
        grpdoc::TextOf(xtra->m_instrumentName, out);
}

// A null text equals nothing, not even another null.
bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Guards request 118/20/13 against opening the preferences twice.
bool g_openingPreferences = false;

}  // namespace

// ---- MIDI events --------------------------------------------------------------------------------

void VTGrpDoc::RouteMidiEvent(int message, WPARAM wParam, LPARAM lParam)
{
    // Entries without a child document are skipped, so the loops below can pass each entry without
    // a test.
    auto toChild = [&](VTDataList* entry) {
        if (entry != nullptr && entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SendMessage(message, wParam, lParam);
    };
    const bool plugIn = basics != nullptr && basics->MainEnvironment(-1) != 0;
    // With auto layout the selected component alone gets the event, provided its editor is shown.
    // Otherwise, or when the set runs as a plug-in with its window hidden, there is no visible
    // choice to follow and each child gets it.
    if (autoLayout != 0) {
        const bool windowShown = GetWndExists() && GetWnd()->IsWindowVisible();
        VTDataList* selected = GetDataList();
        if (!(plugIn && !windowShown) && selected != nullptr && IsShown(selected->m_pEditorWnd)) {
            toChild(selected);
            return;
        }
        for (VTDataList* entry : dataLists)
            toChild(entry);
        return;
    }
    // As a plug-in without auto layout, window state plays no part; the banks are left out.
    if (plugIn) {
        for (VTDataList* entry : dataLists)
            if (!IsBankFile(entry->m_pDataFile))
                toChild(entry);
        return;
    }
    const auto* event = reinterpret_cast<const MidiInRecord*>(lParam);
    // The low byte of a short message is its status: 0x80 to 0x8F are note offs and 0x90 to 0x9F
    // note ons, while a controller such as 0xB0 lies above the limit. Notes go wherever IsLive
    // accepts the editor window; other events need IsShown.
    const bool noteOnOff = event != nullptr && event->kind == kMidiInShort && (event->message & 0xFF) <= 0x9F;
    for (VTDataList* entry : dataLists)
        if (noteOnOff ? IsLive(entry->m_pEditorWnd) : IsShown(entry->m_pEditorWnd))
            toChild(entry);
}

// ---- Forwarding ---------------------------------------------------------------------------------

LRESULT VTGrpDoc::ForwardMessage(int message, WPARAM wParam, LPARAM lParam)
{
    // Each child gets the message, but only the last one's answer is returned, or 0 if there is no
    // child.
    LRESULT answer = 0;
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr)
            answer = entry->m_pChildDoc->SendMessage(message, wParam, lParam);
    return answer;
}

// The number is an offset: 246 goes out as 246 + 32767 = 33013. The chain is built anew on each
// call because the loop follows m_pNext.
void VTGrpDoc::DistributeMessage(int n, bool banksOnly)
{
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
        if (entry->m_pEditorWnd != nullptr && (!banksOnly || IsBankFile(entry->m_pDataFile)))
            entry->m_pEditorWnd->SendMessage(static_cast<UINT>(n + 32767), 0, 0);
}

// Answers 1 when the component with the id in the first argument carries the instrument name in
// the second, and the destination was opened by sub-code 147.
int VTGrpDoc::isMIDIXDestination(Message* record)
{
    if (midixDestination == 0 || record == nullptr || record->m_args[1] == nullptr)
        return 0;
    VTDataList* entry = GetDataListForID(Id(record->m_args[0]));
    if (entry == nullptr)
        return 0;
    char name[33];
    RecordInstrumentName(entry->m_pDataFile, name);
    if (!SameText(name, static_cast<const char*>(record->m_args[1])))
        return 0;
    // The answer overwrites the slots that held the question, so this has to wait until id and
    // name have been read and compared. A refused record stays as it came.
    record->m_args[0] = entry->m_pChildDoc;
    record->m_args[1] = entry->m_pDataFile;
    record->m_args[2] = GetWnd();
    fileRecord.modified = 1;
    return 1;
}

// ---- Message records ----------------------------------------------------------------------------

LRESULT VTGrpDoc::OnMessageRecord(WPARAM wParam, Message* r)
{
    // AnswerMessage has already turned away a null record, so r is read without a test. Many
    // sub-codes write their result into the record and use the return value to say whether it is
    // valid.
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    switch (r->m_code) {
    // These are the window's business; without a window they answer 0.
    case 2: case 8: case 34: case 35: case 84: case 121: case 123:
    case 142: case 143: case 144: case 145: case 146: case 149:
        return live != nullptr ? live->SendMessage(0x8000, wParam, reinterpret_cast<LPARAM>(r)) : 0;
    case 31: {
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        if (entry == nullptr || r->m_args[1] == nullptr)
            return 0;
        // A bank holds its patch names in its own data, so the name is written straight into the
        // caller's buffer. Any other component has its child document answer the same record.
        if (IsBankFile(entry->m_pDataFile)) {
            const Synth* s = GetSynth(entry->m_pDataFile);
            const auto patch = static_cast<WORD>(Int(r->m_args[2]));
            if (s == nullptr || patch >= s->m_patchCount)
                return 0;
            GetPatchName(entry->m_pDataFile, static_cast<char*>(r->m_args[1]), patch);
            return 1;
        }
        return entry->m_pChildDoc != nullptr
                   ? entry->m_pChildDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(r))
                   : 0;
    }
    case 44:
        // Whole arrays are copied, not just the text, so the buffers must be as large as the
        // record's fields. A null argument skips that half.
        if (r->m_args[0] != nullptr)
            std::memcpy(r->m_args[0], fileRecord.folder, sizeof fileRecord.folder);
        if (r->m_args[1] != nullptr)
            std::memcpy(r->m_args[1], fileRecord.name, sizeof fileRecord.name);
        return 0;
    case 48:
        CopyLinkedBank(static_cast<DataFile*>(r->m_args[0]), static_cast<const char*>(r->m_args[1]),
                       static_cast<const char*>(r->m_args[2]));
        return 1;
    case 50: {
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        return entry != nullptr ? reinterpret_cast<LRESULT>(entry->m_pDataFile) : 0;
    }
    case 70:
        // An unnamed set would make FileSaveWithResult open the Save As panel, so it is not saved
        // here. This test ignores case, unlike IsUnnamed.
        if (fileRecord.name[0] != 0 && strcasecmp(fileRecord.name, "New") != 0)
            FileSaveWithResult();
        return 0;
    case 75:
        // FileSaveToSeq needs this sequence to be nonzero before it hands the set to the host; the
        // other two fields go back with the record it sends.
        hostLink.m_sequence = r->m_sequence;
        hostLink.m_value = r->m_value;
        hostLink.m_args[2] = r->m_args[2];
        if (auto* chain = static_cast<VTDataList*>(r->m_args[0]))
            Add(chain);
        // The list box is made after Add, so that it can show the entries just added.
        if (live != nullptr)
            live->CreateListBox();
        return 0;
    case 79: {
        const int setting = Int32(r->m_args[1]);
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        const Synth* s = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
        if (s == nullptr || setting < 0 || setting > 4)
            return 0;
        // The value goes back in the record because 0 is a valid setting; a returned 0 means that
        // nothing was read.
        r->m_args[2] = reinterpret_cast<void*>(intptr_t{ReadSetting(s, setting)});
        return 1;
    }
    case 86:
        return EditComponentPatch(Id(r->m_args[0]), Int32(r->m_args[1]));
    case 87:
        for (VTDataList* entry : dataLists) {
            const Synth* s = GetSynth(entry->m_pDataFile);
            // Translates an alternative id into the instrument id of the first component that has
            // it.
            if (s != nullptr && s->m_altInstrumentId == Id(r->m_args[0])) {
                r->m_args[1] = reinterpret_cast<void*>(intptr_t{s->m_instrumentId});
                return 1;
            }
        }
        return 0;
    case 102:
    case 103: {
        VTDataList* entry = GetDataListForID(Id(r->m_args[1]));
        DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
        // Both numbers are range-checked at full width before they are narrowed. Cut first,
        // 0x100000001 would pass as index 1. For a component that is not a bank the patch argument
        // is ignored.
        const int64_t index = Int(r->m_args[0]);
        const int64_t patch = IsBankFile(file) ? Int(r->m_args[2]) : 0;
        if (index < 0 || index > INT32_MAX || patch < 0 || patch > INT32_MAX ||
            !InPatch(GetSynth(file), static_cast<int>(index), 1, static_cast<int>(patch)))
            return 0;
        // 102 reads into m_value and 103 writes from it, after the same checks.
        if (r->m_code == 102) {
            const int value = ComponentByte(file, static_cast<int>(patch), static_cast<int>(index));
            if (value < 0)
                return 0;
            r->m_value = value;
            return 1;
        }
        const int value = static_cast<int>(r->m_value);
        return ComponentByte(file, static_cast<int>(patch), static_cast<int>(index), &value) < 0 ? 0 : 1;
    }
    case 105: {
        const auto* wanted = static_cast<const char*>(r->m_args[2]);
        for (VTDataList* entry : dataLists) {
            char name[33];
            RecordInstrumentName(entry->m_pDataFile, name);
            // Without an extension record the name reads as "", which would match an empty wanted
            // name; the GetXtra test keeps such files out. All components of that name get the
            // channel, not just the first.
            if (Synth* s = GetSynth(entry->m_pDataFile); s != nullptr && GetXtra(entry->m_pDataFile) != nullptr &&
                                                         SameText(name, wanted))
                studio::SetSysExChannel(s, static_cast<BYTE>(Int(r->m_args[0])));
        }
        return 0;
    }
    case 108:
        // The loop goes on after a match, so several components with the same id are all sent.
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
            if (const Synth* s = GetSynth(entry->m_pDataFile); s != nullptr && s->m_instrumentId == Id(r->m_args[2]))
                MidiSendDataFile(entry);
        return 0;
    case 109:
        if (live != nullptr)
            if (VTDataList* entry = GetDataListForID(Id(r->m_args[2])))
                live->MidiRecvDataList(entry);
        return 0;
    case 111:
        if (live != nullptr)
            if (VTDataList* entry = GetDataListForID(Id(r->m_args[2])))
                live->ListBoxSelChangeOpenEditor(GetIndexForDL(entry));
        return 0;
    case 117: {
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        return entry != nullptr ? reinterpret_cast<LRESULT>(entry->m_pEditorWnd) : 0;
    }
    case 118:
        return WindowRequest(Int32(r->m_args[0]), r->m_args[1], r->m_args[2]);
    case 119:
        // The null test keeps an empty argument from matching an entry that has no data file.
        for (VTDataList* entry : dataLists)
            if (r->m_args[2] != nullptr && entry->m_pDataFile == r->m_args[2])
                return reinterpret_cast<LRESULT>(entry->m_pChildDoc);
        return 0;
    case 129:
        // Ids are appended to whatever the array already holds, and the answer is 1 even without
        // an array.
        if (auto* ids = static_cast<CDWordArray*>(r->m_args[0]))
            for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
                if (const Synth* s = GetSynth(entry->m_pDataFile))
                    ids->Add(s->m_instrumentId);
        return 1;
    case 135: {
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        if (entry == nullptr || IsBankFile(entry->m_pDataFile) || entry->m_pEditorWnd == nullptr)
            return 0;
        return entry->m_pEditorWnd->SendMessage(0x8000, wParam, reinterpret_cast<LPARAM>(r));
    }
    case 136: {
        const WORD id = Id(r->m_args[0]);
        const int setting = Int32(r->m_args[1]);
        if (setting < 0 || setting > 4)
            return 0;
        bool written = false;
        for (VTDataList* entry : dataLists) {
            Synth* s = GetSynth(entry->m_pDataFile);
            // Id 0 addresses all components; otherwise either of a synth's two ids will do.
            if (s != nullptr && (id == 0 || s->m_instrumentId == id || s->m_secondId == id)) {
                WriteSetting(s, setting, Int32(r->m_args[2]));
                written = true;
            }
        }
        // StudioDoc is told even if no component here matched; the return value speaks of this set
        // alone.
        StudioDoc.SetDriverParmValue(id, setting, Int32(r->m_args[2]));
        return written ? 1 : 0;
    }
    case 137: {
        const int which = Int32(r->m_args[1]);
        VTDataList* entry = GetDataListForID(Id(r->m_args[0]));
        const Synth* s = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
        if (s == nullptr || which < 0 || which > 4)
            return 0;
        // 15 remains the limit for setting 2, whose value WriteSetting cuts to four bits.
        int limit = 15;
        if (which == 0) {
            // Put together like the device id itself: low 127 and high 1 give 127 + 256 = 383.
            limit = s->m_maxDeviceLow | (s->m_maxDeviceHigh << 8);
        } else if (which == 1) {
            // Read as signed, so a byte of 0xFF gives a limit of -1 and not 255.
            limit = static_cast<signed char>(s->m_setup191);
        } else if (which == 3) {
            limit = 256;
            INNUMPORTS(&limit);
        } else if (which == 4) {
            limit = 255;
            OUTNUMPORTS(&limit);
        }
        r->m_args[2] = reinterpret_cast<void*>(intptr_t{limit});
        return 1;
    }
    case 138:
        // Called ahead of the loop, which passes isSynchronized on to the children of the open
        // banks.
        GetIsSynchronized();
        for (VTDataList* entry : dataLists)
            if (IsBankFile(entry->m_pDataFile) && entry->m_pEditorWnd != nullptr && entry->m_pChildDoc != nullptr)
                entry->m_pChildDoc->SendMessage(kSyncState, isSynchronized, 0);
        return 0;
    case 139:
        DataFileSynchronized(static_cast<DataFile*>(r->m_args[0]), Int32(r->m_args[1]));
        return 0;
    case 141:
        return BelongsToInstruments(*r);
    // Opens the period in which sub-code 148 may pick a component as destination; 152 ends it.
    case 147:
        midixDestination = 1;
        return 0;
    case 148:
        return isMIDIXDestination(r);
    case 150:
        if (basics != nullptr)
            for (VTDataList* entry : dataLists)
                basics->ApplyVTDrvParmSync(entry->m_pDataFile, static_cast<VTDrvParmSync*>(r->m_args[0]));
        return 0;
    case 152:
        midixDestination = 0;
        return 0;
    case 153:
        ForwardMessage(0x8000, wParam, reinterpret_cast<LPARAM>(r));
        return 0;
    case 156: {
        bool changed = false;
        if (basics != nullptr)
            for (VTDataList* entry : dataLists)
                changed |= basics->UpdateTags(entry->m_pDataFile, static_cast<char*>(r->m_args[0]),
                                              static_cast<char*>(r->m_args[1]));
        if (changed)
            fileRecord.modified = 1;
        return 0;
    }
    default:
        return 0;
    }
}

// Brings the other components linked to the same bank file up to date with source. A component
// takes part only if it is flagged as linked and both its link file and link folder equal the ones
// given.
void VTGrpDoc::CopyLinkedBank(DataFile* source, const char* linkFile, const char* linkPath)
{
    if (source == nullptr || linkFile == nullptr || linkPath == nullptr)
        return;
    const Synth* from = GetSynth(source);
    for (VTDataList* entry : dataLists) {
        DataFile* file = entry->m_pDataFile;
        Synth* to = GetSynth(file);
        // The equal body lengths are what lets the memcpy below use the source's length for the
        // target. The source itself is left out, since it already has the contents and memcpy must
        // not be given overlapping memory.
        if (file == nullptr || file == source || to == nullptr || from == nullptr || file->m_linkFlag == 0 ||
            std::strcmp(file->m_linkFile, linkFile) != 0 || std::strcmp(file->m_linkDir, linkPath) != 0 ||
            file->m_bodyLen != source->m_bodyLen || to->m_dataLength != from->m_dataLength ||
            source->m_pBody == nullptr)
            continue;
        std::memcpy(file->m_pBody, source->m_pBody, source->m_bodyLen);
        entry->m_linkChanged = 0;
        // Header and extension record get the same time, or 0 when there is no basics to ask.
        const unsigned now = basics != nullptr ? basics->GetTime32() : 0;
        to->m_lastReceiveTime = now;
        if (DFXtra* xtra = GetXtra(file))
            xtra->m_saveTime = now;
    }
    if (GetWndExists())
        GetWnd()->RedrawComponents();
}

// Opens a patch in the component's own editor. The answer is 0 only when there is no component or
// child document; an undefined patch answers 1, because the user has been told about it.
LRESULT VTGrpDoc::EditComponentPatch(WORD id, int patch)
{
    VTDataList* entry = GetDataListForID(id);
    if (entry == nullptr || entry->m_pChildDoc == nullptr)
        return 0;
    if (entry->m_pChildDoc->SendMessage(kIsUndefined, static_cast<WPARAM>(patch), 0) != 0) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        // Starts out all zero, so without a synth header the message simply shows no model name.
        char model[sizeof s->m_model + 1] = {};
        if (s != nullptr)
            grpdoc::TextOf(s->m_model, model);
        char text[400];
        std::snprintf(text, sizeof text,
                      "The element in the %s you wish to edit is not currently defined.\nPlease load "
                      "the bank from the instrument before attempting to edit.",
                      model);
        MessageBox(basics != nullptr ? basics->GetMDIFrame() : nullptr, text, "Set", MB_OK);
        return 1;
    }
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    if (basics == nullptr || basics->MainProgramType(-1) != VTBasics::kSingleInstrumentProgram) {
        // The selected entry is fetched before SelectIndex moves the selection, so that the window
        // hidden is the one being left.
        VTDataList* selected = GetDataList();
        if (autoLayout != 0 && selected != nullptr && selected->m_pEditorWnd != nullptr)
            selected->m_pEditorWnd->ShowWindow(SW_HIDE);
        if (autoLayout != 0 && live != nullptr)
            live->SelectIndex(GetIndexForDL(entry), false);
    }
    // Comes last, after the component has been selected, so the patch opens in an editor that is
    // already in front under auto layout.
    entry->m_pChildDoc->SendMessage(kEditPatch, static_cast<WPARAM>(patch), 1);
    return 1;
}

LRESULT VTGrpDoc::BelongsToInstruments(const Message& r)
{
    // While a receive runs the answer is 0 and the frame is neither shown nor minimised.
    if (receiveMode != 0)
        return 0;
    const auto* names = static_cast<const CStringArray*>(r.m_args[0]);
    const auto* instances = static_cast<const CDWordArray*>(r.m_args[1]);
    const DFXtra* xtra = GetXtra(GetDataFile());
    bool belongs = false;
    if (names != nullptr && instances != nullptr && xtra != nullptr) {
        char name[33];
        RecordInstrumentName(GetDataFile(), name);
        // The two arrays are read in parallel and the shorter one sets the end: with three names
        // and two instances, two pairs are compared. Name and instance must match in the same
        // pair.
        for (int i = 0; i < names->GetSize() && i < instances->GetSize() && !belongs; ++i)
            belongs = std::strcmp(static_cast<const char*>((*names)[i]), name) == 0 &&
                      (*instances)[i] == xtra->m_instance;
    }
    // With m_option at 0 the answer also acts on the frame, which is shown without taking the
    // activation or else minimised. Any other value just asks.
    if (r.m_option == 0 && GetWndExists())
        if (CWnd* frame = GetWnd()->GetParent())
            frame->ShowWindow(belongs ? SW_SHOWNOACTIVATE : SW_MINIMIZE);
    return belongs ? 1 : 0;
}

// ---- Window requests (sub-code 118) ------------------------------------------------------------

LRESULT VTGrpDoc::WindowRequest(int request, void* argB, void* argC)
{
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    // Requests that show, hide, move or stack single editors depend on this, because under auto
    // layout the set window arranges them itself.
    const bool isFree = autoLayout == 0 && live != nullptr;
    // In most requests argC is the component id and argB a value. Requests 19 and 20 have them the
    // other way round and look their component up again from b; request 0 uses argC as a switch.
    VTDataList* entry = GetDataListForID(Id(argC));
    CWnd* editor = entry != nullptr ? entry->m_pEditorWnd : nullptr;
    const bool bank = entry != nullptr && IsBankFile(entry->m_pDataFile);
    const auto b = static_cast<WPARAM>(Int(argB));
    // The child document, or the editor window when the component has none.
    CWnd* none = nullptr;
    auto childOrEditor = [&](UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (entry == nullptr)
            return 0;
        if (entry->m_pChildDoc != nullptr)
            return entry->m_pChildDoc->SendMessage(message, w, l);
        return editor != nullptr ? editor->SendMessage(message, w, l) : 0;
    };
    switch (request) {
    case 0:
        // The choice is stored even without a window. With one, the window is told at once and its
        // parent through a posted message.
        autoLayout = argC != nullptr ? 1 : 0;
        if (live != nullptr) {
            live->SetAutoLayoutForCurrentInstrument(autoLayout);
            if (CWnd* parent = live->GetParent())
                parent->PostMessage(kParentPreferences, static_cast<WPARAM>(autoLayout), 0);
        }
        return 0;
    case 1:
    case 2:
        // A component that is already selected is not selected again. Requests 1 and 2 differ just
        // in the flag passed to SelectIndex.
        if (live != nullptr && entry != nullptr && live->SelectedIndex() != GetIndexForDL(entry))
            live->SelectIndex(GetIndexForDL(entry), request == 1);
        return 0;
    case 3:
    case 4:
        if (!isFree)
            return 0;
        // An argC of 0 means the component list and not a component, and both requests hide it.
        if (argC == nullptr)
            live->HideComponentList();
        else if (request == 3 && entry != nullptr)
            live->ShowEditor(entry);
        else if (editor != nullptr)
            editor->ShowWindow(SW_HIDE);
        return 0;
    case 5:
        if (!isFree || editor == nullptr)
            return 0;
        // Positions are the editor area's, which begins right of the component list.
        if (b != 0) {
            editor->SetWindowPos(none, live->EditorAreaLeft() + static_cast<short>(b & 0xFFFF),
                                 static_cast<short>((b >> 16) & 0xFFFF), 0, 0, kKeepPlace);
        } else {
            RECT area{};
            live->GetClientRect(&area);
            area.left += live->EditorAreaLeft();
            editor->SetWindowPos(none, area.left, area.top, area.right - area.left, area.bottom - area.top,
                                 area.right > area.left && area.bottom > area.top ? kMoveAndSize : kKeepPlace);
        }
        return 0;
    case 6:
        if (isFree && editor != nullptr)
            editor->SetWindowPos(none, 0, 0, static_cast<int>(b & 0xFFFF), static_cast<int>((b >> 16) & 0xFFFF),
                                 kKeepSpot);
        return 0;
    case 7:
        if (isFree && editor != nullptr) {
            // The window is raised without being activated, so the focus stays where it was; it is
            // then redrawn in full.
            editor->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, kToFrontOrBack);
            editor->Invalidate(TRUE);
            if (basics != nullptr)
                basics->SetZoneFolder(entry->m_pDataFile);
        }
        return 0;
    case 8:
        if (isFree && editor != nullptr)
            editor->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, kToFrontOrBack);
        return 0;
    case 9:
        // Does nothing for a component that already has an editor window, so no second one is
        // opened.
        if (live != nullptr && entry != nullptr && editor == nullptr)
            live->OpenEditWin(entry, 0, 0);
        return 0;
    case 10:
        if (bank)
            childOrEditor(33038, b, 0);
        return 0;
    case 11:
        if (entry != nullptr && !bank)
            childOrEditor(33055, b, 0);
        return 0;
    case 12:
        return entry != nullptr && !bank ? childOrEditor(33056, b, 0) : 0;
    case 13:
        // The value is split into its two words: 0x00020005 is passed on as 5 in wParam and 2 in
        // lParam.
        if (entry != nullptr && !bank)
            childOrEditor(33057, b & 0xFFFF, (b >> 16) & 0xFFFF);
        return 0;
    case 14:
        return bank && editor != nullptr ? editor->SendMessage(33039, b, 0) : 0;
    case 15: case 16: case 17: case 18:
        // Request numbers map onto consecutive messages: 15 sends 33040 and 18 sends 33043.
        if (bank && editor != nullptr)
            editor->SendMessage(static_cast<UINT>(33040 + request - 15), b, 0);
        return 0;
    case 19: {
        VTDataList* named = GetDataListForID(static_cast<WORD>(b));
        if (named != nullptr && IsBankFile(named->m_pDataFile) && named->m_pEditorWnd != nullptr)
            named->m_pEditorWnd->SendMessage(kEditPatch, static_cast<WPARAM>(Int(argC)), 0);
        return 0;
    }
    case 20:
        // The component may be missing: commands 6 and 7 alone use it, and both test it for null.
        return SetWindowCommand(Int32(argC), GetDataListForID(static_cast<WORD>(b)));
    case 21:
    case 22:
        if (autoLayout == 0 && editor != nullptr)
            editor->EnableWindow(request == 21);
        return 0;
    case 23:
        if (autoLayout == 0 && editor != nullptr)
            editor->SetActiveWindow();
        return 0;
    default:
        return 0;
    }
}

LRESULT VTGrpDoc::SetWindowCommand(int command, VTDataList* entry)
{
    GrpWindow* live = GetWndExists() ? GetWnd() : nullptr;
    // All commands need the set window, even those that go to the frame, since the frame is
    // reached through it.
    if (live == nullptr)
        return 0;
    CWnd* frame = live->mainFrame;
    // Posted commands run after this call has returned, while those passed to live->SendMessage
    // are finished when it returns. A null target is skipped.
    auto post = [](CWnd* to, UINT message, WPARAM w) {
        if (to != nullptr)
            to->PostMessage(message, w, 0);
    };
    switch (command) {
    case 1:
        live->SendMessage(kCommand, 57604, 0);
        break;
    case 2:
        live->SendMessage(kCommand, 57607, 0);
        break;
    case 3: {
        const CRuntimeClass* kind = frame != nullptr ? frame->GetRuntimeClass() : nullptr;
        // A plug-in client is known by two signs together, the environment and the class name of
        // its frame. Its own window then gets 33596, as with command 10, and the frame gets
        // nothing.
        const bool pluginClient = basics != nullptr && basics->MainEnvironment(-1) != 0 && kind != nullptr &&
                                  kind->m_lpszClassName != nullptr &&
                                  std::strcmp(kind->m_lpszClassName, "TonevaultPluginClient") == 0;
        if (pluginClient)
            post(live, kCommand, 33596);
        else
            post(frame, kCommand, 57601);
        break;
    }
    case 4:
        post(frame, kCommand, 57600);
        break;
    case 5:
        live->SendMessage(kCommand, 401, 0);
        break;
    case 6:
        if (entry != nullptr)
            MidiSendDataFile(entry);
        break;
    case 7:
        if (entry != nullptr) {
            // During a running receive the component joins the waiting ones; otherwise its receive
            // starts at once.
            if (receiveMode != 0)
                live->AddWaitingReceive(entry);
            else
                live->MidiRecvDataList(entry);
        }
        break;
    case 8:
        post(frame, 32869, 0);
        break;
    case 9:
        post(frame, 32870, 0);
        break;
    case 10:
        post(live, kCommand, 33596);
        break;
    case 11:
        post(frame, kCommand, 430);
        break;
    case 12:
        post(live, kCommand, 761);
        break;
    case 13:
        if (!g_openingPreferences) {
            g_openingPreferences = true;
            post(live, kCommand, 33594);
            g_openingPreferences = false;
        }
        break;
    case 14:
        post(live, kCommand, 33595);
        break;
    // Numbers without a case of their own, 0 and negative ones included, are not refused but end
    // up here.
    default:
        live->SendMessage(kCommand, 57603, 0);
        break;
    }
    return 0;
}
