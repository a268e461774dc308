// The collection document's message dispatcher: its own messages, the codes of record message
// 32768, host parameters and the driver parameters of the instruments it holds.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr UINT kRecordMessage = 0x8000;

// An argument slot is pointer-sized and carries either a number or a pointer, depending on the
// record's code. This reads it as a number, which the callers then narrow to the width they need.
int64_t Arg(const Message* r, int i)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(r->m_args[i]));
}

// An editor object can exist without a window, or with a hidden one. Messages meant for the editor
// on screen test all of these states here.
bool EditorVisible(VTDataList* entry)
{
    return entry != nullptr && entry->m_pEditorWnd != nullptr &&
           entry->m_pEditorWnd->GetSafeHwnd() != nullptr && entry->m_pEditorWnd->IsWindowVisible();
}

}  // namespace

// Null means either that no entry holds this child or that the indexes are stale. Message 32972
// treats both alike and has every entry read again.
VTDataList* VTDBaseDoc::EntryOfChild(VTDoc* child)
{
    // Said on every stored value of an editor: found through the child's data file, the entry's
    // own, while the indexes hold it.
    if (child == nullptr || m_keysStale)
        return nullptr;
    // The file leads to an entry, but the child must also be that entry's own document: another
    // document on the same file is not accepted.
    auto it = m_byFile.find(child->GetDataFile());
    return it != m_byFile.end() && it->second->m_pChildDoc == child ? it->second : nullptr;
}

VTDataList* VTDBaseDoc::CurrentEntry()
{
    return GetDataList();
}

// Reaches every held entry that has a child document, selected or not. The children's answers are
// dropped.
void VTDBaseDoc::ForwardMessage(int message, WPARAM wParam, LPARAM lParam)
{
    for (VTDataList* entry : m_entries)
        if (entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SendMessage(message, wParam, lParam);
}

// The editors receive message n + 32767, with wParam 1 when the call is for banks. An entry
// without a data file, such as a set, is taken even then, since it may hold banks.
void VTDBaseDoc::DistributeMessage(int n, bool banksOnly)
{
    for (VTDataList* entry = DBaseBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const bool take = !banksOnly || entry->m_pDataFile == nullptr || IsBankFile(entry->m_pDataFile);
        if (take && entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(static_cast<UINT>(n + 32767), banksOnly ? 1 : 0, 0);
    }
}

// When it refuses, out keeps what it held, so a caller that needs a defined text must fill it
// beforehand. Otherwise out needs room for as much as the local buffer holds, 81 bytes with the
// closing zero.
void VTDBaseDoc::GetPatchName(DataFile* file, char* out, int index)
{
    const Synth* synth = GetSynth(file);
    const auto i = static_cast<WORD>(index);
    if (out == nullptr || synth == nullptr || i >= synth->m_patchCount)
        return;
    char name[81] = {};
    basics->GetPatchName(file, i, name);
    std::strcpy(out, name);
}

void VTDBaseDoc::VstSetParameter(int index, float value)
{
    // The flag stays up while the view is changed and is lowered on the single way out. A return
    // added inside the switch would leave it set.
    m_applyingHostValue = 1;
    if (m_view != nullptr) {
        switch (index) {
        case 1: {
            // The value counts thousandths: 0.25 gives row 250. Each row is set or cleared in
            // turn, so a number past the last row leaves nothing selected.
            const int row = static_cast<int>(value * 1000.0);
            for (int i = 0; i < m_view->RowCount(); ++i)
                m_view->SelectRow(i, i == row);
            m_view->ListBoxSelChange();
            break;
        }
        case 2:
            // Exactly 1.0 asks for the pane to be shown, anything else for it to be hidden. The
            // command goes out when the pane is not yet in that state, so a repeated value does
            // not send it again.
            if ((value == 1.0f) != m_view->EditorPaneShown())
                m_view->SendToWindow(WM_COMMAND, 728, 0);
            break;
        case 3:
            if (m_view->EditorPaneShown() && m_view->Width() >= 250)
                m_view->SetSplitPos(static_cast<int>((m_view->Width() - 250) * value) + 200);
            break;
        default:
            break;
        }
    }
    m_applyingHostValue = 0;
}

// One routine reads and writes, so both directions share the same index table. False means that
// the entry has no synth or the index is outside 0 to 4, and *value is then left as it was.
bool VTDBaseDoc::DriverParameter(VTDataList* entry, int index, int64_t* value, bool set)
{
    Synth* s = GetSynth(entry->m_pDataFile);
    if (s == nullptr || index < 0 || index > 4)
        return false;
    // Place 0 is null because index 0 spans two bytes and is dealt with before the table is used.
    BYTE* bytes[5] = {nullptr, &s->m_channel, &s->m_auditionChannel, &s->m_portIn, &s->m_portOut};
    if (index == 0) {
        if (set) {
            // The device number is split into a low and a high byte: 274 is stored as 18 and 1,
            // and read back as 18 + 256.
            s->m_deviceId = static_cast<BYTE>(*value);
            s->m_deviceIdHigh = static_cast<BYTE>(*value >> 8);
        } else {
            *value = s->m_deviceId | (s->m_deviceIdHigh << 8);
        }
        return true;
    }
    // Index 2 keeps four bits, so 17 is stored as 1. The other indexes keep the low byte.
    if (set)
        *bytes[index] = static_cast<BYTE>(index == 2 ? (*value & 15) : *value);
    else
        *value = *bytes[index];
    return true;
}

// Each code gives m_args a meaning of its own, and an argument may be a number in one code and a
// pointer in another. The sender must fill the record as the case expects, since the casts check
// nothing.
LRESULT VTDBaseDoc::RecordMessage(WPARAM a, Message* r)
{
    if (r == nullptr)
        return 0;
    switch (r->m_code) {
    case 31: {
        // The walk goes on after a hit: the last matching entry's name stays.
        const auto id = static_cast<WORD>(Arg(r, 0));
        LRESULT answer = 0;
        for (VTDataList* entry : m_entries) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            if (synth == nullptr || synth->m_instrumentId != id)
                continue;
            // A patch number beyond the count of a matching entry ends the walk, and an answer
            // from an earlier match stands. A negative number turns huge in the unsigned cast and
            // is refused the same way.
            if (static_cast<uint64_t>(Arg(r, 2)) >= synth->m_patchCount)
                break;
            GetPatchName(entry->m_pDataFile, static_cast<char*>(r->m_args[1]), static_cast<int>(Arg(r, 2)));
            answer = 1;
        }
        return answer;
    }
    // Either pointer may be null when the sender wants one of the two texts. Each buffer given
    // must hold 256 bytes; a longer text is cut to fit.
    case 44:
        if (r->m_args[0] != nullptr)
            std::snprintf(static_cast<char*>(r->m_args[0]), 256, "%s", m_folder);
        if (r->m_args[1] != nullptr)
            std::snprintf(static_cast<char*>(r->m_args[1]), 256, "%s", m_fileName);
        return 0;
    case 48: {
        auto* given = static_cast<DataFile*>(r->m_args[0]);
        const auto* folder = static_cast<const char*>(r->m_args[1]);
        const auto* name = static_cast<const char*>(r->m_args[2]);
        if (given == nullptr || folder == nullptr || name == nullptr)
            return 1;
        // Brings the other entries linked to the same folder and file up to date with the given
        // body. The given file is passed over, since it is the source. Equal body lengths are
        // required because the copy below goes into the existing buffer, which is not resized.
        for (VTDataList* entry : m_entries) {
            DataFile* file = entry->m_pDataFile;
            if (file == nullptr || file == given || file->m_linkFlag == 0 ||
                std::strcmp(file->m_linkDir, folder) != 0 || std::strcmp(file->m_linkFile, name) != 0 ||
                file->m_bodyLen != given->m_bodyLen)
                continue;
            entry->m_linkChanged = 0;
            if (file->m_bodyLen > 0)
                std::memcpy(file->m_pBody, given->m_pBody, file->m_bodyLen);
            // The stamp and the change notice come after the copy, so that they work on the new
            // body.
            StampFile(file);
            EntryChanged(entry);
            if (m_view != nullptr)
                m_view->InvalidateList(false);
        }
        return 1;
    }
    case 50: {
        // Id 0 is answered before the search, so it cannot match an entry. The data file's pointer
        // itself is the answer.
        if (Arg(r, 0) == 0)
            return 0;
        VTDataList* entry = FindById(static_cast<WORD>(Arg(r, 0)));
        return entry != nullptr ? reinterpret_cast<LRESULT>(entry->m_pDataFile) : 0;
    }
    case 70:
        // An empty name or "New", in whatever case, means the collection has no file name of its
        // own yet, and nothing is written.
        if (m_fileName[0] != 0 && strcasecmp(m_fileName, "New") != 0)
            FileSaveWithResult();
        return 0;
    case 75:
        // The link is emptied first so that nothing of an earlier one remains, then takes three
        // fields of the record. It is in place before Add runs.
        m_ownerLink = Message{};
        m_ownerLink.m_sequence = r->m_sequence;
        m_ownerLink.m_value = r->m_value;
        m_ownerLink.m_args[2] = r->m_args[2];
        Add(static_cast<VTDataList*>(r->m_args[0]));
        if (m_view != nullptr)
            m_view->CreateListBox();
        return 0;
    // Code 79 reads a driver parameter, 136 sets it and 137 gives its highest value. For 136, an
    // id or index not served here is passed on to StudioDoc; the other two answer 0.
    case 79:
    case 136:
    case 137: {
        const auto id = static_cast<WORD>(Arg(r, 0));
        const int index = static_cast<int>(Arg(r, 1));
        if (index >= 0 && index <= 4)
            if (VTDataList* entry = FindById(id)) {
                if (r->m_code == 136) {
                    int64_t value = Arg(r, 2);
                    DriverParameter(entry, index, &value, true);
                    return 1;
                }
                // Starts at 0, so code 79 reports 0 for an entry without a synth.
                int64_t value = 0;
                if (r->m_code == 79) {
                    DriverParameter(entry, index, &value, false);
                } else {
                    const Synth* s = GetSynth(entry->m_pDataFile);
                    int ports = 256;
                    switch (index) {
                    // The limit joins two bytes as the device number does: low 127 and high 1 give
                    // 383.
                    case 0: value = s->m_maxDeviceLow + 256 * s->m_maxDeviceHigh; break;
                    // The byte is read as signed, so 255 comes out as -1.
                    case 1: value = static_cast<signed char>(s->m_setup191); break;
                    // Matches the four bits that DriverParameter keeps for this index.
                    case 2: value = 15; break;
                    case 3: value = INNUMPORTS(&ports); break;
                    default: value = OUTNUMPORTS(&ports); break;
                    }
                }
                // Here the third argument is a pointer to an int that receives the value, whereas
                // code 136 reads the same slot as the number itself.
                if (r->m_args[2] != nullptr)
                    *static_cast<int*>(r->m_args[2]) = static_cast<int>(value);
                return 1;
            }
        if (r->m_code == 136)
            StudioDoc.SetDriverParmValue(id, index, static_cast<int>(Arg(r, 2)));
        return 0;
    }
    case 86: {
        // The selection is cleared before the id is looked up, so an unknown id leaves no row
        // selected.
        if (m_view != nullptr)
            for (int i = 0; i < m_view->RowCount(); ++i)
                m_view->SelectRow(i, false);
        VTDataList* entry = FindById(static_cast<WORD>(Arg(r, 0)));
        if (entry == nullptr)
            return 0;
        if (m_view != nullptr) {
            m_view->SelectRow(m_view->RowOf(entry), true);
            m_view->ListBoxSelChange();
        }
        // Asked for after the view has been told of the new selection. The second argument is
        // passed on when the current entry has an editor and is a bank.
        VTDataList* current = CurrentEntry();
        if (current != nullptr && current->m_pEditorWnd != nullptr && IsBankFile(current->m_pDataFile))
            current->m_pEditorWnd->SendMessage(33025, static_cast<WPARAM>(Arg(r, 1)), 0);
        return 1;
    }
    case 87:
        // Translates an m_altInstrumentId into the m_instrumentId of the first entry that has it.
        // With a null second argument it just tells whether such an entry exists.
        for (VTDataList* entry : m_entries) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            if (synth != nullptr && synth->m_altInstrumentId == static_cast<WORD>(Arg(r, 0))) {
                if (r->m_args[1] != nullptr)
                    *static_cast<int*>(r->m_args[1]) = synth->m_instrumentId;
                return 1;
            }
        }
        return 0;
    case 105:
        if (r->m_args[2] == nullptr)
            return 0;
        // Every entry with the given name gets the channel, not just the first. The comparison is
        // bounded by the size of the name field, so a field filled to its end without a closing
        // zero is not read past.
        for (VTDataList* entry : m_entries) {
            const DFXtra* xtra = GetXtraHead(entry->m_pDataFile);
            if (xtra != nullptr && std::strncmp(xtra->m_instrumentName, static_cast<const char*>(r->m_args[2]),
                                                sizeof xtra->m_instrumentName) == 0)
                studio::SetSysExChannel(GetSynth(entry->m_pDataFile), static_cast<BYTE>(Arg(r, 0)));
        }
        return 0;
    case 141: {
        if (m_view == nullptr || m_view->Receiving())
            return 0;
        // The two arrays run in parallel: numbers must have at least as many elements as names. A
        // unit matches when both its make and its instance agree at the same position.
        auto* names = static_cast<CStringArray*>(r->m_args[0]);
        auto* numbers = static_cast<const int*>(r->m_args[1]);
        bool found = false;
        for (VTDataList* entry : m_entries) {
            if (entry->m_pDataFile == nullptr) {
                if (entry->m_pChildDoc != nullptr) {
                    // The child document gets the same record with bit 0 of m_option raised during
                    // the call. The bit is lowered afterwards, so later receivers do not see it.
                    r->m_option |= 1;
                    found = entry->m_pChildDoc->SendMessage(kRecordMessage, a, reinterpret_cast<LPARAM>(r)) != 0;
                    r->m_option &= ~1;
                }
            } else if (names != nullptr && numbers != nullptr) {
                const DFXtra* xtra = GetXtraHead(entry->m_pDataFile);
                for (int j = 0; xtra != nullptr && j < names->GetSize(); ++j)
                    if (std::strcmp(GetUnitMake(entry->m_pDataFile), names->GetAt(j)) == 0 &&
                        xtra->m_instance == numbers[j])
                        found = true;
            }
            // Stopping at the first hit also keeps the result, since the next entry with a child
            // document would overwrite it.
            if (found)
                break;
        }
        m_view->ShowFrame(found ? 4 : 6);
        return found ? 1 : 0;
    }
    case 152:
        ForwardMessage(kRecordMessage, a, reinterpret_cast<LPARAM>(r));
        return 0;
    case 153:
    case 156:
        // A child document renames the tags of its data or renews its ports; an entry that has
        // none yet gets the same change here.
        for (VTDataList* entry : m_entries) {
            DataFile* file = entry->m_pDataFile;
            if (entry->m_pChildDoc != nullptr) {
                // The code in the record tells the child which change is meant; wParam is passed
                // on for 153 and is 0 for 156.
                entry->m_pChildDoc->SendMessage(kRecordMessage, r->m_code == 153 ? a : 0, reinterpret_cast<LPARAM>(r));
            } else if (file != nullptr && r->m_code == 153) {
                basics->DFUpdateMidiPorts(file);
            } else if (file != nullptr && basics->UpdateTags(file, static_cast<char*>(r->m_args[0]),
                                                             static_cast<char*>(r->m_args[1]))) {
                // Reached when UpdateTags reports a change, so a rename that touches nothing
                // leaves the collection unmodified.
                m_dirty = 1;
                EntryStale(entry);
            }
        }
        if (r->m_code == 153 && m_view != nullptr)
            m_view->RedrawRows();
        return 0;
    default:
        return 0;
    }
}

// The cases either answer here or hand the message to a child document, an editor or the view. A
// message without a case drops to the end, where the view's window may take it.
LRESULT VTDBaseDoc::SendMessage(int message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kRecordMessage:
        return RecordMessage(wParam, reinterpret_cast<Message*>(lParam));
    case 32769:
    case 32770:
    case 32771:
    case 32772:
    case 32774: {
        // Any nonzero environment drops these messages. Otherwise they go to the current entry's
        // child document, on condition that its editor is on screen.
        if (basics->MainEnvironment(-1) != 0)
            return 0;
        VTDataList* entry = CurrentEntry();
        if (entry != nullptr && entry->m_pChildDoc != nullptr && EditorVisible(entry))
            entry->m_pChildDoc->SendMessage(message, wParam, lParam);
        return 0;
    }
    case 32867:
        SetXtra(DBaseBuildDataList());
        return 0;
    case 32868: {
        auto* entry = reinterpret_cast<VTDataList*>(lParam);
        if (entry == nullptr)
            return 1;
        // The entry is cut from its chain while Add handles it, so Add sees a single entry. The
        // link is put back afterwards because the row loop below follows it.
        VTDataList* chain = entry->m_pNext;
        entry->m_pNext = nullptr;
        Add(entry);
        entry->m_pNext = chain;
        if (m_view != nullptr) {
            for (VTDataList* e = entry; e != nullptr; e = e->m_pNext) {
                const Synth* synth = GetSynth(e->m_pDataFile);
                // An entry without a file name is listed as "Set", and one without a synth gets
                // kind 0.
                m_view->AddRow(e->m_pDataFile != nullptr && e->m_pDataFile->m_pFile != nullptr ? e->m_pDataFile->m_pFile : "Set",
                               synth != nullptr ? synth->m_instrumentKind : 0, e);
            }
            m_view->NotifyDBaseChange();
        }
        return 1;
    }
    case 32872:
        if (m_view != nullptr) {
            m_view->GetColumnWidths();
            m_view->InvalidateList(true);
        }
        // Column widths count as a change to the collection, whether or not a view is open.
        m_dirty = 1;
        return 0;
    case 32968:
        if (m_view != nullptr)
            m_view->SetClosing();
        return 0;
    case 32972:
        // A child document that changed its data names itself: its entry's name and tags are
        // read again. Said by anyone else, every entry's are.
        m_dirty = 1;
        if (VTDataList* entry = EntryOfChild(reinterpret_cast<VTDoc*>(lParam)))
            EntryStale(entry);
        else
            KeysChanged();
        return 0;
    case 32987:
        // The post itself is the loop's condition: it is tried up to 11 times and ends at the
        // first success, which is why the body is empty.
        if (m_view != nullptr)
            for (int i = 0; i < 11 && !m_view->PostToWindow(33067, 0, 0); ++i) {
            }
        return 0;
    case 33007:
        // 240 + 32767 is 33007, so the editors receive the same message number that arrived here.
        DistributeMessage(240, false);
        return 0;
    case 33027:
    case 33062: {
        // Parameter numbers below 10 belong to the collection and those from 10 on to an editor.
        // Message 33027 is posted to the current entry's editor without waiting, while 33062 is
        // sent to the first visible one in the chain.
        if (wParam >= 10) {
            if (message == 33027) {
                VTDataList* entry = CurrentEntry();
                if (entry != nullptr && entry->m_pEditorWnd != nullptr)
                    entry->m_pEditorWnd->PostMessage(static_cast<UINT>(message), wParam, lParam);
            } else {
                for (VTDataList* entry = DBaseBuildDataList(); entry != nullptr; entry = entry->m_pNext)
                    if (EditorVisible(entry)) {
                        entry->m_pEditorWnd->SendMessage(static_cast<UINT>(message), wParam, lParam);
                        break;
                    }
            }
            return 0;
        }
        // The float travels as its bit pattern in the low 32 bits of lParam. Copying the bytes
        // restores it, so 0x3F800000 becomes 1.0; a numeric cast would give about a billion.
        const auto bits = static_cast<uint32_t>(lParam);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        VstSetParameter(static_cast<int>(wParam), value);
        return 0;
    }
    case 33028:
        if (wParam >= 10)
            for (VTDataList* entry = DBaseBuildDataList(); entry != nullptr; entry = entry->m_pNext)
                if (EditorVisible(entry))
                    return entry->m_pEditorWnd->SendMessage(33028, wParam, lParam);
        return 0;
    case 33029: {
        if (wParam >= 10) {
            VTDataList* entry = CurrentEntry();
            return entry != nullptr && entry->m_pEditorWnd != nullptr
                       ? entry->m_pEditorWnd->SendMessage(33029, wParam, lParam)
                       : 0;
        }
        static const char* const kNames[] = {"Collection Select", "Collection Split Mode",
                                             "Collection Split Position"};
        // The names stand in the order of the indexes that VstSetParameter takes, starting at 1.
        // The buffer behind lParam must hold the longest of them, 26 bytes with the closing zero.
        if (wParam < 1 || wParam > 3 || lParam == 0)
            return 0;
        std::strcpy(reinterpret_cast<char*>(lParam), kNames[wParam - 1]);
        return 1;
    }
    case 33069:
        FindByTag(reinterpret_cast<DBaseFindRecord*>(lParam));
        return 0;
    case 33071:
        m_copyOnSelect = wParam != 0 ? 1 : 0;
        return 0;
    case 33072: {
        // wParam is unsigned, so this one test keeps the index into kModes within its three
        // places.
        if (wParam > 2) {
            if (m_view != nullptr)
                ::MessageBox(nullptr, "Invalid Parameter for DBaseStore Parameter", "Collection Error",
                             MB_OK);
            return 0;
        }
        // The window is given a duplicate, so the sender's file is not the one handed over or
        // freed here.
        DataFile* copy = AllocDataDup(reinterpret_cast<DataFile*>(lParam));
        if (copy == nullptr)
            return 0;
        static constexpr int kModes[3] = {1, 0, 2};
        // Maps 0 to 1, 1 to 0 and 2 to 2. The mode holds while the record is being sent and goes
        // back to 0 afterwards.
        m_storeMode = kModes[wParam];
        Message record{};
        record.m_code = 35;
        record.m_args[0] = copy;
        // A receiver that keeps the copy must take its pointer out of m_args[0], because whatever
        // is there after the call is freed.
        if (m_view != nullptr)
            m_view->SendToWindow(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
        m_storeMode = 0;
        // A copy nobody took is freed, not leaked.
        FreeDataFile(static_cast<DataFile*>(record.m_args[0]));
        return 0;
    }
    case 33073: {
        const auto key = static_cast<DWORD>(wParam);
        const auto value = static_cast<DWORD>(lParam);
        // m_idMap is a flat list with keys at even places and their values behind them. Key 0
        // empties it, which is why 0 cannot be stored as a key. The result is 1 when an existing
        // value was replaced and 0 otherwise, a newly added pair included.
        if (key == 0) {
            m_idMap.clear();
            return 0;
        }
        for (size_t i = 0; i + 1 < m_idMap.size(); i += 2) {
            if (m_idMap[i] != key)
                continue;
            if (value == 0) {
                // Key and value go together; removing one alone would shift later keys to odd
                // places, where the search does not look.
                m_idMap.erase(m_idMap.begin() + static_cast<long>(i),
                              m_idMap.begin() + static_cast<long>(i) + 2);
                return 0;
            }
            m_idMap[i + 1] = value;
            return 1;
        }
        if (value != 0) {
            m_idMap.push_back(key);
            m_idMap.push_back(value);
        }
        return 0;
    }
    case 33074:
        if (basics->MainProgramType(-1) == 5)
            UpdateChildPatchNames(reinterpret_cast<const char*>(wParam),
                                  reinterpret_cast<const char*>(lParam));
        return 0;
    case 33083:
        return 0;
    case 33086:
        for (VTDataList* entry : m_entries)
            if (entry->m_pChildDoc == reinterpret_cast<VTDoc*>(lParam)) {
                if (entry->m_pEditorWnd != nullptr) {
                    entry->m_pEditorWnd->SendMessage(204, 0, 0);
                    delete entry->m_pEditorWnd;
                    entry->m_pEditorWnd = nullptr;
                }
                break;
            }
        return 0;
    case 33087:
        if (m_view != nullptr)
            m_view->SendToWindow(WM_COMMAND, 712, 0);
        return 0;
    default:
        break;
    }
    // Unclaimed numbers from 32768 up go to the view's window, and its answer is returned. Lower
    // ones, or any without a view, give 0.
    if (message >= 32768 && m_view != nullptr)
        return m_view->SendToWindow(static_cast<UINT>(message), wParam, lParam);
    return 0;
}
