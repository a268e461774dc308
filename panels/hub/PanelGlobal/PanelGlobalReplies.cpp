// PanelGlobal: what the device sends to the global editor. Every write into a data file stays
// inside it: dumps are copied only into a slot that holds them whole.
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/codec/NautilusLayout.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/VTControlArray.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/hub/PanelGlobal/BankBytes.h"
#include "panels/hub/PanelGlobal/PanelGlobal.h"

using namespace nautilus;

namespace {

// SetMessage sends the kSet ids to the set and EditorMessage sends the others to this editor,
// apart from kBankSelectPatch, kBankPatchDefined and kEditorReleasePatch, which AfterBulkCopy
// sends to documents it gets through kSetDocumentOf.
constexpr unsigned kSetMacroFlag = 33114;
constexpr unsigned kSetRedrawComponent = 33168;
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kBankSelectPatch = 33041;
constexpr unsigned kBankPatchDefined = 33154;
constexpr unsigned kEditorReleasePatch = 33191;
constexpr unsigned kEditorReinit = 32874;
constexpr unsigned kEditorRedrawVisible = 33051;
constexpr unsigned kEditorActivate = 33244;

// The whole message: 12 bytes before the data, 28236 data bytes and one closing byte make 28249.
constexpr unsigned long kGlobalDumpLength = 28249;
// This is the packed form of the 24706-byte global object, eight bytes for each seven: 3529 full
// groups give 28232 bytes, and the three bytes left over take four more.
constexpr unsigned long kGlobalDumpBytes = 28236;
constexpr unsigned long kGlobalDumpData = 12;
constexpr unsigned long kIgnoredDumpLength = 28246;
constexpr int kSongSecondPartOffset = static_cast<int>(layout::kSongSecondAt);

// Where a dump goes: the bank's driver id, the slot and the byte offset in it; and whether the
// slot must be exactly the message's length.
struct DumpTarget {
    // Stays 0 only until FindDumpTarget succeeds; RecvBulkDump looks the data file up by this id.
    int id = 0;
    int index = 0;
    int offset = 0;
    // Left false for programs, which come in two lengths, and for songs, whose two parts share a
    // slot. RecvBulkDump then asks only that offset plus length fit the slot.
    bool exact = false;
};

// A 14-bit index sent as two 7-bit bytes, high part first: bytes 1 and 5 give 1 * 128 + 5 = 133.
// It reads up to byte 10, so the length must have been checked for at least 11.
int Index2(const unsigned char* data) { return (data[9] & 0x7F) << 7 | (data[10] & 0x7F); }

// The dump table; false for a kind, length or bank that is not stored.
bool FindDumpTarget(const unsigned char* data, unsigned long length, DumpTarget& t)
{
    // Bytes 7 to 10 are read without a check here, so the caller must have at least 11 bytes. The
    // target means something only when the result is true, since a rejected kind may already have
    // filled in part of it.
    const int kind = data[7];
    const int bank = data[8];
    switch (kind) {
    case 0:  // program, EXi or HD-1
        if (length != 5675 && length != 4242)
            return false;
        // Each run of bank numbers maps to a run of driver ids, so the first bank of the run is
        // subtracted: bank 70 gives 9909 + 70 - 64 = 9915, and bank 80 gives 10435 + 80 - 78 =
        // 10437. Banks 6 to 63 fall in no run and are refused.
        if (bank <= 5)
            t.id = 9903 + bank;
        else if (bank >= 64 && bank <= 77)
            t.id = 9909 + bank - 64;
        else if (bank >= 78 && bank <= 97)  // the user banks the bank sync maps too
            t.id = 10435 + bank - 78;
        else
            return false;
        // The index is not limited here; RecvBulkDump compares it with the bank's patch count.
        t.index = data[10];
        return true;
    case 1:
        if (length != 6459)
            return false;
        if (bank <= 6)
            t.id = 9888 + bank;
        else if (bank >= 64 && bank <= 70)
            t.id = 9895 + bank - 64;
        else
            return false;
        t.index = data[10];
        t.exact = true;
        return true;
    case 2:  // song, first part
        if (length != 6459 || bank != 0)
            return false;
        t.id = 9935;
        t.index = Index2(data);
        return true;
    case 8:  // song, second part
        if (length != 6029)
            return false;
        // Both song parts land in the same slot of 9935. The offset puts this one behind the first
        // part, and being nonzero it also keeps RecvBulkDump from calling AfterBulkCopy.
        t.id = 9935;
        t.index = Index2(data);
        t.offset = kSongSecondPartOffset;
        return true;
    case 4:
        if (length != 43927)
            return false;
        if (bank == 0)
            t.id = 9937;
        else if (bank >= 64 && bank <= 77)
            t.id = 9938 + bank - 64;
        else
            return false;
        t.index = data[10];
        t.exact = true;
        return true;
    case 5:
        if (length != 2546)
            return false;
        if (bank == 0)
            t.id = 9953;
        else if (bank >= 64 && bank <= 77)
            t.id = 9954 + bank - 64;
        else if (bank >= 78 && bank <= 82)
            t.id = 10455 + bank - 78;
        else
            return false;
        t.index = Index2(data);
        t.exact = true;
        return true;
    case 13:
        if (length != 79492 || bank != 0 || data[9] != 0)
            return false;
        t.id = 9886;
        t.index = data[10];
        t.exact = true;
        return true;
    case 14:
        if (length != 50 || bank != 0)
            return false;
        t.id = 9968;
        t.index = Index2(data);
        t.exact = true;
        return true;
    case 25:
        if (length != 649)
            return false;
        t.index = Index2(data);
        if (bank == 64) {
            t.id = 10003;
        } else if (bank == 0 && t.index < 1024) {
            // The device numbers bank 0 in one run, while the set splits it over two data files of
            // 1024. Index 1500 goes to 10002 as 476, and 2048 or more is refused.
            t.id = 10001;
        } else if (bank == 0 && t.index < 2048) {
            t.id = 10002;
            t.index -= 1024;
        } else {
            return false;
        }
        t.exact = true;
        return true;
    default:
        return false;
    }
}

// The error report lines by code; code 0 is the done report.
struct ErrorLines {
    // A null entry in lines stands for no text, so an error may have two lines or three;
    // ErrorReport skips the nulls.
    int code;
    const char* lines[3];
};
constexpr ErrorLines kErrors[] = {
    {1, {"Nautilus error #1", "  parameter type specified is incorrect", "  for current mode"}},
    {2, {"Nautilus error #2", "  unknown parameter message type,", "  unknown parameter id, or index"}},
    {3, {"Nautilus error #3", "  Nautilus reported a damaged SysX message", nullptr}},
    {4, {"Nautilus error #4", "  Nautilus has reported target object not found message", nullptr}},
    {5, {"Nautilus error #5", "  Insufficient resources to complete request", nullptr}},
    {6, {"Nautilus error #6", "  Parameter value is out of range", nullptr}},
    {7, {"Nautilus error #7", "  Nautilus internal error", nullptr}},
    {64, {"Nautilus error #64", "  Bank type mismatch error", nullptr}},
    {65, {"Nautilus error #65", "  Memory protect error", nullptr}},
    {66, {"Nautilus error #66", "  Memory overflow", nullptr}},
};

// The controls of the 0x27 parameter group, by the address's last byte modulo 12.
constexpr int kGroup27[12] = {508, 507, 506, 505, 504, 503, 502, 501, 500, 499, 497, 495};

}  // namespace

bool PanelGlobal::Accepts(const unsigned char* data, unsigned long length, int port) const
{
    // The length test comes before the byte tests because they read up to byte 5, and it also lets
    // SysXFlow read bytes 6 and 7 without asking again. Longer messages need their own checks.
    const Synth* info = Info();
    if (!info || !data || length < 8 || port != info->m_portIn)
        return false;
    // The low four bits of byte 2 carry the channel: channel 2 is accepted as 0x32 only.
    return data[0] == 0xF0 && data[1] == kManufacturer && data[2] == (0x30 | (info->m_channel & 0x0F)) &&
           data[3] == m_deviceId[0] && data[4] == m_deviceId[1] && data[5] == m_deviceId[2];
}

// Takes each message from the port through several stages in order: the name cycle, the global
// dump, the song number, bulk dumps into the set's banks, and last the switch on the function
// byte. Only some stages return, so a message handled early can still reach the switch. Each stage
// checks the length it needs before it reads past byte 7.
void PanelGlobal::SysXFlow(unsigned char* data, unsigned long length, int port)
{
    if (!Accepts(data, length, port))
        return;
    // PassOn and ParameterChange hand messages on with this port, so it must be set before either
    // runs.
    m_lastPort = port;
    const unsigned char function = data[kFunctionByte];
    // While names are being loaded, a name reply is stored, but it is the nine-byte done report 24
    // 00 F7 that asks for the next name. Neither case returns; the done report goes on to
    // ErrorReport with code 0, which has no entry and prints nothing.
    if (m_namesActive) {
        static const unsigned char kDone[3] = {0x24, 0x00, 0xF7};
        if (function == 0x73 && length > 7 && data[7] >= 0x12 && data[7] <= 0x17)
            ProcessNameMsg(data, length);
        else if (length == 9 && std::memcmp(data + 6, kDone, sizeof kDone) == 0)
            RequestNextName();
    }
    // Returns even if FullGlobalDump stored nothing, so a global dump is not tried as a bulk dump.
    if (length == kGlobalDumpLength && function == 0x73 && data[7] == 3 && data[11] == 3) {
        FullGlobalDump(data, length);
        return;
    }
    if (length == kIgnoredDumpLength && data[7] == 3)
        return;
    // The song number arrives as two 7-bit bytes, so 2 and 3 mean 2 * 128 + 3 = 259. It is copied
    // as a two-byte value over the start of the header's m_deviceId, before the library call that
    // follows it.
    if (length == 12 && function == 0x33 && data[7] == 2 && InSet()) {
        if (DataFile* song = SetDataFile(9934); song && song->m_pShdr) {
            const uint16_t number = static_cast<uint16_t>(data[9] * 128 + data[10]);
            std::memcpy(&song->m_pShdr->m_deviceId, &number, sizeof number);
            CallLibraryEx(9934, 10, 110, 0, 0, 0, 0);
        }
    }
    // Dumps are taken only inside a set and only while the set answers 0 for flag 5;
    // FullGlobalDump has the same condition.
    if (InSet() && length >= 9 && function == 0x73 && SetMessage(kSetMacroFlag, 5, 0) == 0) {
        int stored = 0;
        // A second song part, kind 8, is stored without asking for a redraw. The id comes back
        // through stored, which is set only on success.
        if (RecvBulkDump(data, length, &stored) && data[7] != 8)
            SetMessage(kSetRedrawComponent, static_cast<uintptr_t>(stored), 0);
    }
    if (length == kIgnoredDumpLength && data[9] == 3)
        return;
    switch (function) {
    case 0x61: {
        // At most the six bytes of the format bits, and only bytes before the closing F7.
        size_t count = (static_cast<size_t>(data[7]) + 6) / 7;
        if (count > sizeof m_formatBits)
            count = sizeof m_formatBits;
        for (size_t i = 0; i < count && 8 + i < length - 1 && data[8 + i] != 0xF7; ++i)
            m_formatBits[i] = data[8 + i];
        // Set even if no byte was copied. OnTimer stops running macro 40 once this is set.
        m_formatsKnown = 1;
        break;
    }
    case 0x38:
        ProcessHash(data, length);
        break;
    case 0x3A:
        ProcessHashCollection(data, length);
        break;
    case 0x24:
        if (length == 9)
            ErrorReport(data[7]);
        break;
    case 0x4E:
        if (length == 9 && !m_ignoreModeMessages)
            ModeChange(data[7]);
        break;
    case 0x6D:
        if (data[7] < 15)
            PassOn(data, length);
        break;
    case 0x71:
        // Values 0 and 1 become 5 and 4 for the navigation call; other values are ignored.
        if (length == 11 && data[7] <= 1)
            CallLibrary(kNavigationControl, 0, data[7] == 0 ? 5 : 4, 0, 0, 0);
        break;
    case 0x43:
        // Sixteen bytes are a five-byte address at 7, a three-byte value at 12 and the closing
        // byte, so ParameterChange can read both without checking again.
        if (length == 16)
            ParameterChange(data, length);
        break;
    default:
        break;
    }
}

void PanelGlobal::FullGlobalDump(const unsigned char* data, unsigned long length)
{
    VTCallback* callback = Callback();
    if (!InSet() || SetMessage(kSetMacroFlag, 5, 0) != 0)
        return;
    // The dump's packed data over the editor's, behind its own head.
    DataFile* own = callback->GetDataFile();
    const PatchSpan target = PatchData(own, 0);
    // Nothing is written unless the editor's patch can take all 28236 bytes and the message really
    // holds them behind its 12-byte head.
    if (target.length < kGlobalDumpBytes || kGlobalDumpData + kGlobalDumpBytes > length)
        return;
    // The position is read before the reinit and handed back after it, so the user stays on the
    // same page whatever the reinit does to the navigation.
    const long position = CallLibrary(kNavigationControl, 5, 0, 0, 0, 0);
    std::memcpy(target.data, data + kGlobalDumpData, kGlobalDumpBytes);
    // The data counts as defined from here on; ProcessHash reports a bank as different without
    // hashing it while this flag is set.
    if (own->m_pXtra)
        own->m_pXtra->m_notDefined = 0;
    EditorMessage(kEditorReinit, 0, 0);
    // The position packs two numbers, one in bits 0 to 7 and one in bits 16 to 23: 0x00020005 goes
    // back as 5 and 2.
    CallLibrary(kNavigationControl, 0, static_cast<int>(position & 0xFF), 0,
                static_cast<int>(position >> 16 & 0xFF), 0);
}

// Stores one dump in the set: FindDumpTarget names the bank and slot, the bank's header gives the
// slot's place, and the whole message is copied, head included. storedId is written only when the
// result is true, and every refusal comes before the first byte is written.
bool PanelGlobal::RecvBulkDump(const unsigned char* data, unsigned long length, int* storedId)
{
    DumpTarget t;
    if (length < 11 || !FindDumpTarget(data, length, t))
        return false;
    DataFile* file = SetDataFile(t.id);
    const Synth* s = file ? file->m_pShdr : nullptr;
    if (!s || !file->m_pBody || t.index < 0 || static_cast<DWORD>(t.index) >= s->m_patchCount)
        return false;
    // Kept in 64 bits so that the product and sums below do not wrap in 32.
    const uint64_t slotSize = s->m_patchStride;
    if (t.exact ? slotSize != length : slotSize < t.offset + length)
        return false;
    // Slots follow the bank's header without gaps: with a stride of 6459, index 3 starts 19377
    // bytes behind the header.
    const uint64_t start = s->m_headerSize + static_cast<uint64_t>(t.index) * slotSize + t.offset;
    // The patch count comes from the header, so the end of the copy is also compared with the
    // length the body really has.
    if (start + length > file->m_bodyLen)
        return false;
    std::memcpy(file->m_pBody + start, data, length);
    // Only a dump that starts its slot marks the patch as defined; a second song part alone leaves
    // the marks as they are.
    if (t.offset == 0)
        AfterBulkCopy(file, t.index);
    *storedId = t.id;
    return true;
}

// Relies on RecvBulkDump for a file with a header and an index inside the bank. The marks are
// cleared before the documents are told, so that a document reading them finds the patch defined.
void PanelGlobal::AfterBulkCopy(DataFile* file, int index)
{
    // The patch holds defined data now, and so does the bank.
    if (file->m_pBdef && static_cast<DWORD>(index / 8) < file->m_bdefLen)
        file->m_pBdef[index / 8] &= static_cast<BYTE>(~(1 << (index % 8)));
    if (file->m_pXtra)
        file->m_pXtra->m_notDefined = 0;
    // The set returns the document's address as an integer, and zero means there is none to tell.
    auto* bank = reinterpret_cast<VTDoc*>(
        SetMessage(kSetDocumentOf, file->m_pShdr->m_instrumentId, 0));
    if (bank) {
        bank->SendMessage(kBankSelectPatch, static_cast<uintptr_t>(index), 0);
        bank->SendMessage(kBankPatchDefined, static_cast<uintptr_t>(index), 0);
    }
    auto* editor = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, file->m_pShdr->m_secondId, 0));
    if (editor)
        editor->SendMessage(kEditorReleasePatch, static_cast<uintptr_t>(index),
                            reinterpret_cast<intptr_t>(file));
}

void PanelGlobal::ErrorReport(int code) const
{
    // A code without an entry, 0 among them, prints nothing.
    for (const ErrorLines& error : kErrors) {
        if (error.code != code)
            continue;
        for (const char* line : error.lines)
            if (line)
                Monitor(line);
        return;
    }
}

void PanelGlobal::ModeChange(int mode)
{
    // Stays -1 for a mode that has no page here; then there is no navigation, but control 12 is
    // still redrawn.
    int navigation = -1;
    switch (mode) {
    case 0:
        navigation = 1;
        break;
    case 2:
        navigation = 2;
        break;
    case 4:
        navigation = 3;
        break;
    case 6:
    case 7:
    case 8:
        navigation = 4;
        break;
    case 9:
        navigation = 0;
        break;
    default:
        break;
    }
    if (navigation >= 0) {
        // Mode 2 needs the program editor's call and the notice flag in place before the
        // navigation runs.
        if (mode == 2) {
            CallLibraryEx(kProgramEditor, 1999, 34, 0, 0, 0, 0);
            m_modeChangeNotice = 1;
        }
        CallLibrary(kNavigationControl, 14, 0, navigation, 1, 0);
    }
    RedrawControl(Control(12));
}

void PanelGlobal::PassOn(unsigned char* data, unsigned long length)
{
    // Types 0 to 4 go to the program editor, 5 to 9 to 9887 and 10 to 14 to 9934. SysXFlow has
    // already refused 15 and above.
    const int editor = data[7] < 5 ? kProgramEditor : data[7] < 10 ? 9887 : 9934;
    VTCallback* callback = Callback();
    if (VTControl* control = callback ? callback->GetControlEx(editor, 4499) : nullptr)
        control->SysXFlow(data, static_cast<unsigned>(length), m_lastPort);
}

// Finds the control whose block carries the address and gives it the value. The first match ends
// the search, and false tells ParameterChange to try elsewhere.
bool PanelGlobal::SetMatchingControl(const unsigned char* a, int value)
{
    VTCallback* callback = Callback();
    VTControlArray* controls = callback->GetControls();
    if (!controls)
        return false;
    // Each 7-bit address byte takes a full eight bits here, lowest byte first, to compare with the
    // block's two defaults: 0F 01 02 becomes 0x02010F.
    const int first = (a[0] & 0x7F) | (a[1] & 0x7F) << 8 | (a[2] & 0x7F) << 16;
    const int second = (a[3] & 0x7F) | (a[4] & 0x7F) << 8;
    // An all-zero address would match any block whose two defaults are zero.
    if (first == 0 && second == 0)
        return false;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // Only controls with a single block are candidates. Layers 0 and 13 and type 14 are left
        // out, and of layer 11 only control 180 takes part.
        if (!control || control->GetNumCommon() != 1 || control->m_layer == 0 ||
            control->m_layer == 13 || (control->m_layer == 11 && control->m_id != 180) ||
            control->m_type == 14)
            continue;
        VTCommon* block = control->GetCommon(-1);
        if (!block || block->m_defaultY != first || block->m_defaultZ != second)
            continue;
        if (control->m_id != 84 && control->m_id != 927)
            EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>("Activate from: Global"));
        int mapped = value;
        // The map is consulted only when the block has one of at least four entries; a value it
        // does not know is used unchanged.
        if (block->m_pMap && block->m_mapLength >= 4) {
            bool found = false;
            const int m = callback->GetMappedValue(block, value, &found);
            if (found)
                mapped = m;
        }
        control->SetVal(mapped, false, block, 0, false, false, false);
        if (control->GetHide() != 0)
            EditorMessage(kEditorRedrawVisible, 0, 0);
        // Control 855 has a counterpart, 4478, in the editor that control 12 selects. Only modes 1
        // to 3 have such an editor, and a hidden counterpart is left alone.
        if (control->m_id == 855) {
            static const int kEditors[4] = {0, 9887, 9902, 9934};
            const int mode = ControlValue(12);
            if (mode >= 1 && mode <= 3)
                if (VTControl* other = callback->GetControlEx(kEditors[mode], 4478))
                    if (other->GetHide() == 0)
                        if (VTCommon* b = other->GetCommon(-1))
                            other->SetVal(mapped, false, b, 0, true, false, false);
        }
        return true;
    }
    return false;
}

// Tries the specially addressed groups first, then a control with a matching address, and at last
// passes the message to another editor. SysXFlow calls it only with 16 bytes.
void PanelGlobal::ParameterChange(unsigned char* data, unsigned long length)
{
    const unsigned char* a = data + 7;
    const int value = Signed21(data[12], data[13], data[14]);
    // Edits made on the device are not sent back to it.
    auto setQuiet = [&](int id, int v) {
        VTControl* control = Control(id);
        if (VTCommon* block = control ? control->GetCommon(-1) : nullptr)
            control->SetVal(v, false, block, 0, false, false, false);
    };
    auto setShown = [&](int id) {
        // A hidden control is brought up by navigation first and set afterwards.
        if (ControlHidden(Control(id)))
            CallLibrary(kNavigationControl, 0, 2, 0, 1, 0);
        setQuiet(id, value);
    };
    if (a[0] == 0x0F && a[1] == 0 && a[3] == 0x26) {
        // Byte 2 goes to control 464 before the value is set, and byte 4 picks the control: 3
        // means 452 + 3 = 455.
        setQuiet(464, a[2]);
        setShown(452 + a[4]);
        return;
    }
    if (a[0] == 0x0F && a[1] == 0 && a[2] == 0 && a[3] == 0x27) {
        // One byte holds a group and a place in it: 29 sets control 770 to 29 / 12 = 2, and 29 %
        // 12 = 5 picks control 503.
        setQuiet(770, a[4] / 12);
        setShown(kGroup27[a[4] % 12]);
        return;
    }
    if (a[0] == 0x0F && a[3] == 0x7E) {
        const int user = a[1];
        const int parameter = a[2];
        const int slot = a[4];
        // With layer 11 not visible, the value goes straight to the store, 48 values to a user and
        // 8 to a slot. User 1, parameter 2, slot 3 is 20682 + 48 + 2 + 24 = 20756.
        if (!Callback()->isLayerVisible(11)) {
            // Bounded by the editor's own store.
            m_pAccess->SetVal(20682 + 48 * user + parameter + 8 * slot, value);
            return;
        }
        // The user is chosen before the value is set, since the slot controls below carry no user
        // number of their own.
        setQuiet(369, user);
        if (parameter == 0)
            setQuiet(840 + slot, value);
        else if (parameter <= 4)
            setQuiet(852 + slot, value);
        else if (parameter == 5)
            setQuiet(858 + slot, value);
        else if (parameter == 6)
            setQuiet(864 + slot, value);
        return;
    }
    // Past this point the address belongs to no control here, and only a set has other editors to
    // ask.
    if (SetMatchingControl(a, value) || !InSet())
        return;
    if (CallLibrary(kNavigationControl, 3, 0, 0, 0, 0) != 4)
        return;
    const long editorIndex = CallLibrary(kNavigationControl, 12, 0, 0, 0, 0);
    static const int kEditors[4] = {9885, 9887, 9902, 9934};
    static const int kControls[4] = {10, 10, 1999, 10};
    // The index comes from the library, so it is checked before it selects from the two four-entry
    // tables.
    if (editorIndex < 0 || editorIndex > 3)
        return;
    if (VTControl* control = Callback()->GetControlEx(kEditors[editorIndex], kControls[editorIndex]))
        control->SysXFlow(data, static_cast<unsigned>(length), m_lastPort);
}
