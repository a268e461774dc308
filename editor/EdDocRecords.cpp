// The editor document's record codes beyond the plain ones (message 0x8000): placing a data
// file, number maps, the control matrix, the parameter operations and the set's records; and
// the helpers the messages share.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTGridControl.h"
#include "controls/VTTabControl.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "editor/EdDocInternal.h"
#include "editor/EdDocMessages.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"
#include "studio/StudioSupport.h"

using namespace eddoc;

namespace {

// Takes out the controls with the id (or old id) and puts each back before the first control
// whose left edge is not greater than its own, at the end when there is none; the ones moved.
std::vector<VTControl*> ReplaceByLeftEdge(std::vector<VTControl*>& list, int id)
{
    // The matches are gathered first because the second loop erases from and inserts into the same
    // list, which would upset a walk over it.
    std::vector<VTControl*> moved;
    for (VTControl* control : list)
        if (control && (control->m_id == id || control->m_oldId == id))
            moved.push_back(control);
    // With left edges 90, 60, 20 and a moved control at 70, the first other control not greater
    // than 70 is the one at 60, so the result is 90, 70, 60, 20. On an equal edge the moved
    // control lands before the one already there.
    for (VTControl* control : moved) {
        list.erase(std::find(list.begin(), list.end(), control));
        // The search runs after the erase, so the control can't find itself and the iterator is
        // still good for the insert. Null entries are passed over.
        auto place = std::find_if(list.begin(), list.end(), [control](const VTControl* other) {
            return other && other->m_left <= control->m_left;
        });
        list.insert(place, control);
    }
    return moved;
}


// Resizes a binding's number map to count entries, keeping the leading ones (0 frees it).
void ResizeMap(VTCommon* binding, int count)
{
    // A negative count leaves the map as it is, unlike 0, which goes through to SetMap as an empty
    // array.
    if (!binding || count < 0)
        return;
    CDWordArray values;
    binding->GetMap(values);
    values.SetSize(count);
    binding->SetMap(values);
}

}  // namespace

// ---- Helpers -----------------------------------------------------------------------------------

VTControl* VTEditDoc::ControlAtIndex(int64_t index)
{
    // The range test is done in 64 bits, before the cast to size_t, so a negative or very large
    // index from a message gives null instead of wrapping to a valid slot.
    if (index < 0 || index >= static_cast<int64_t>(m_controlsById.size()))
        return nullptr;
    return m_controlsById[static_cast<size_t>(index)];
}

// Forwards a message to the set that holds this document. The answer is 0 both without a set and
// when the set itself answers 0, so callers that must tell the two apart test inGroup() first.
LRESULT VTEditDoc::ToSet(UINT message, WPARAM wParam, LPARAM lParam)
{
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    return set ? set->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

// The entry of a string list as a path below the data folder; false when it is empty or would
// leave the folder.
bool VTEditDoc::EntryPath(int list, int key, char* out)
{
    // The buffer starts zeroed and the default is empty, so an empty first byte means there is no
    // usable entry. On either false return, out is left untouched.
    char entry[256] = {};
    m_multiStringList.GetEntry(list, key, entry, "");
    if (!entry[0])
        return false;
    if (!JoinableName(entry)) {
        Monitor("Refused a file name that leaves the data folder");
        return false;
    }
    // The caller's buffer must hold 256 bytes, as that is the limit used here whatever its real
    // size.
    std::snprintf(out, 256, "%s", entry);
    return true;
}

// Runs the option macro and then the registered callback while the old patch is still in place;
// PlaceDataFile calls it just before it overwrites or swaps the bytes.
void VTEditDoc::MacroBeforeNewPatch()
{
    ExecuteMacro(m_wndo.m_optionValue[0]);
    if (m_wndo.m_beforePlaceFn && m_pCallback)
        m_pCallback->ExecuteFn(m_wndo.m_beforePlaceFn, m_wndo.m_beforePlaceArg, 0, 0, 0, 0);
}

// The counterpart for the time after placing: PlaceDataFile calls it once the variables are
// rebuilt from the new patch and before that patch is sent.
void VTEditDoc::MacroAfterNewPatch()
{
    ExecuteMacro(m_wndo.m_optionValue[1]);
    if (m_wndo.m_afterPlaceFn && m_pCallback)
        m_pCallback->ExecuteFn(m_wndo.m_afterPlaceFn, m_wndo.m_afterPlaceArg, 0, 0, 0, 0);
}

int VTEditDoc::ExecuteMacro(int n)
{
    // The macro number has to fit the single byte it takes in the program below, hence the upper
    // limit of 255. A number of 0 or less runs nothing, so an option left at 0 has no macro.
    if (n <= 0 || n > 255 || !m_pBasics || !m_pCallback)
        return 0;
    // The call ends at its "]"; the end byte bounds the program for the run's length check.
    unsigned char program[] = {0x22, 0, 0, 0, static_cast<unsigned char>(n), 7, 0xFF};
    return m_pCallback->MidiMacroA(program, 0);
}

void VTEditDoc::CopyDataFileProperties(DataFile* from)
{
    // Only parts that the destination already has are filled; a part it lacks is not created, even
    // when the source carries one.
    DataFile* to = m_pDataFile;
    if (!from || !to)
        return;
    auto copyText = [](char*& part, DWORD& destLength, const char* source, DWORD sourceLength) {
        if (!part || !source || destLength == 0 || sourceLength == 0)
            return;
        // The copy length is worked out after this call, from destLength as it then stands,
        // because OwnPart gets that variable too. A null result leaves the part alone.
        char* dest = OwnPart(part, destLength);
        if (!dest)
            return;
        // The source need not be terminated: strnlen stops at its stated length. One byte of the
        // destination is kept for the zero, so 20 characters going into a 16-byte part are cut to
        // 15, with the zero at index 15.
        const DWORD n = std::min(destLength - 1, static_cast<DWORD>(strnlen(source, sourceLength)));
        std::memcpy(dest, source, n);
        dest[n] = 0;
    };
    if (from->m_pName != nullptr && from->m_nameLen != 0)
        copyText(to->m_pName, to->m_nameLen, from->m_pName, from->m_nameLen);
    else if (to->m_pName != nullptr)
        // The patch's name came with its bytes: an entry left from the patch before would hide it.
        std::memset(to->m_pName, 0, to->m_nameLen);
    // Copied as raw bytes with no terminator, up to the shorter of the two lengths; what lies
    // beyond that in a longer destination stays.
    if (to->m_pFind && from->m_pFind)
        std::memcpy(to->m_pFind, from->m_pFind, std::min(to->m_findLen, from->m_findLen));
    copyText(to->m_pComm, to->m_commLen, from->m_pComm, from->m_commLen);
    copyText(to->m_pAuth, to->m_authLen, from->m_pAuth, from->m_authLen);
    copyText(to->m_pCprt, to->m_cprtLen, from->m_pCprt, from->m_cprtLen);
    copyText(to->m_pSong, to->m_songLen, from->m_pSong, from->m_songLen);
    copyText(to->m_pMscn, to->m_mscnLen, from->m_pMscn, from->m_mscnLen);
    copyText(to->m_pBand, to->m_bandLen, from->m_pBand, from->m_bandLen);
    copyText(to->m_pLnam, to->m_lnamLen, from->m_pLnam, from->m_lnamLen);
}

void VTEditDoc::MidiSend()
{
    // Without the basics or a data file nothing is sent, yet m_quietSend is still reset below, so
    // it holds for one call at most.
    if (m_pBasics && m_pDataFile)
        m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
    m_quietSend = 0;
}

// Asks the set for a value by sending it a code 79 record with a and b in the first two arguments.
// It returns 0 when there is no set or the set answers 0.
int VTEditDoc::GetDriverParmValue(int a, int b)
{
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    if (!set)
        return 0;
    Message record = {};
    record.m_code = 79;
    SetArg(&record, 0, a);
    SetArg(&record, 1, b);
    if (!set->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record)))
        return 0;
    // The set's answer is read from the third argument, whereas this document's own handling of
    // code 79 puts its answer in the first.
    return static_cast<int>(Arg(&record, 2));
}

int VTEditDoc::CustomControlOnEvent(int event, unsigned long a, unsigned long b, unsigned long c)
{
    // The event goes to the controls in list order and stops at the first answer that isn't 0;
    // controls after that one don't see it. Controls without a library are skipped.
    for (VTControl* control : m_customControls) {
        VTCustomInterface* library = CustomLibraryOf(control);
        if (!library)
            continue;
        if (const int answer = library->OnEvent(event, reinterpret_cast<long*>(a),
                                                reinterpret_cast<long*>(b),
                                                reinterpret_cast<long*>(c)))
            return answer;
    }
    return 0;
}

// ---- Placing a data file (record code 35) ------------------------------------------------------

LRESULT VTEditDoc::PlaceDataFile(DataFile*& file, bool error, WPARAM wParam)
{
    // The file is taken over in every case.
    struct Release {
        // Frees the file on each way out of PlaceDataFile, early returns included. It holds a
        // reference to the caller's pointer, so setting file to null is how a branch hands the
        // file on and keeps it from being freed here.
        VTEditDoc& doc;
        DataFile*& file;
        ~Release()
        {
            if (!file)
                return;
            if (doc.m_pBasics)
                doc.m_pBasics->FreeDataFile(file);
            else
                FreeDataFile(file);
            file = nullptr;
        }
    } release{*this, file};

    // The error flag is only reported; the file still goes through the checks below and is placed
    // if it passes them.
    if (error)
        Monitor("Error returning edited patch!");
    const Synth* from = GetSynth(file);
    if (!file || !from || !m_pInfo || !m_pDataFile)
        return 0;
    CWnd* window = GetDocWnd();
    if (from->m_manufacturerId != m_pInfo->m_manufacturerId) {
        Monitor("Error! Data from different companies!");
        if (window)
            MessageBox(window, "Error! Data from different companies!", kCaption, MB_OK);
        return 0;
    }
    // Read from this document's own file before the patch changes, and used at the end to hold
    // back the MIDI send.
    const DFXtra* extra = GetXtra(m_pDataFile);
    const bool quietPlace = extra && extra->m_collectionFlag;
    // There are four ways in, tried in order: equal length gives a straight copy, the same
    // instrument a swap, a different parameter count or data type a conversion, and anything left
    // a copy of the voice part. The manufacturer already matches here, so the first way also takes
    // another instrument's data if the lengths agree and the body is long enough.
    if (from->m_dataLength == m_pInfo->m_dataLength && file->m_bodyLen >= m_pInfo->m_dataLength) {
        // Has to come before the copy below, while the bytes of the old patch are still there.
        if (m_keepSyncState)
            OnStore_KeepSyncState(1);
        MacroBeforeNewPatch();
        std::memcpy(PatchBytes(), file->m_pBody, static_cast<size_t>(DataLength()));
    } else if (from->m_instrumentId == m_pInfo->m_instrumentId) {
        MacroBeforeNewPatch();
        SwapDataFileData(file);
    } else if (from->m_paramCount != m_pInfo->m_paramCount ||
               std::strncmp(from->m_dataType, m_pInfo->m_dataType, sizeof from->m_dataType) != 0) {
        const bool converted =
            m_pBasics && m_pBasics->BankToEditConvert(file, m_pDataFile, 0);
        if (!converted) {
            VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
            // The file is offered to the set only if the set answers 0 to message 32975. In all
            // other cases the user gets the refusal message.
            if (set && set->SendMessage(32975, 0, 0) == 0) {
                Message offer = {};
                offer.m_code = 35;
                SetArg(&offer, 0, reinterpret_cast<intptr_t>(file));
                // An answer other than 0 means the set now owns the file, so the pointer is
                // cleared to keep Release from freeing it. After a 0 the file is freed here, so
                // the set must not have kept it.
                if (set->SendMessage(33128, wParam, reinterpret_cast<LPARAM>(&offer))) {
                    file = nullptr;  // the set took it
                    // This document's own patch wasn't replaced on this path, so it returns
                    // without the refresh, macro and send that follow a real placement.
                    Dirty();
                    return 1;
                }
                return 0;
            }
            Monitor("Can't move selected SysEx into this window!");
            if (window)
                MessageBox(window, "Can't move selected SysEx into this window!", kCaption, MB_OK);
            return 0;
        }
    } else {
        MacroBeforeNewPatch();
        // The two headers may differ in size, so each side skips its own. With 100 voice bytes, a
        // data length of 110, an own header of 8, and a body of 96 with a header of 6, the limits
        // are 100, 102 and 90, and 90 bytes are copied.
        const int bytes = GetBytesFromVoiceBytes(m_pInfo);
        const int room = DataLength() - static_cast<int>(m_pInfo->m_headerSize);
        const int there = static_cast<int>(file->m_bodyLen) - static_cast<int>(from->m_headerSize);
        // The limits are signed on purpose: a body shorter than its header gives a negative count,
        // which the test below turns into no copy at all.
        const int count = std::min({bytes, room, there});
        if (count > 0)
            std::memcpy(PatchBytes() + m_pInfo->m_headerSize, file->m_pBody + from->m_headerSize,
                        static_cast<size_t>(count));
    }
    CopyDataFileProperties(file);
    // m_storeModeSet holds the mode plus one, so that 0 can mean "not set": 1 gives mode 0 and 2
    // gives mode 1. When it isn't set the main store mode applies, or 0 without the basics.
    const int storeMode =
        m_storeModeSet ? m_storeModeSet - 1 : m_pBasics ? m_pBasics->MainStoreIn(-1) : 0;
    // The name and tags came with the patch; with a store mode, Dirty() below says so.
    if (storeMode == 0) {
        ClearDirty();
        TellCollectionChanged(this);
    }
    // The order matters from here: the variables are rebuilt from the new bytes first, then the
    // after-macro runs, and only then is the patch sent, so what goes out is the patch as the
    // macro left it.
    InitializeVariablesAndRefresh(2);
    CheckNewPatch();
    if (DFXtra* own = GetXtra(m_pDataFile))
        own->m_notDefined = 0;
    MacroAfterNewPatch();
    if (!quietPlace)
        MidiSend();
    m_controls.InvalidateVisible(true);
    // Left to the very end, so the document is marked changed only after the steps above have
    // finished with the new patch.
    if (storeMode)
        Dirty();
    return 1;
}

// ---- Record codes ------------------------------------------------------------------------------

bool VTEditDoc::MoreRecordCodes(Message* record, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The arguments are read once, up front. Codes that write answers back into the record
    // therefore go on working with the values that were sent.
    const intptr_t a1 = Arg(record, 0), a2 = Arg(record, 1), a3 = Arg(record, 2);
    const int type = m_pInfo ? m_pInfo->m_instrumentId : -1;
    // The return value says only whether the code is handled here; success or the answer goes in
    // result. A known code that fails a check thus returns true with result 0.
    result = 0;
    switch (record->m_code) {
    case 31: {
        // The caller's buffer must hold 256 bytes, the size GetString is told. An a3 other than 0
        // asks for that control's text, and 0 asks for the patch name.
        auto* buffer = reinterpret_cast<char*>(a2);
        if (a1 != type || !buffer)
            return true;
        if (a3) {
            VTControl* control = GetControlByID(static_cast<int>(a3));
            if (!control)
                return true;
            control->GetString(buffer, 256);
        } else if (m_pBasics && m_pDataFile) {
            ::BuildName(m_pInfo, m_pDataFile, buffer);
        }
        result = 1;
        return true;
    }
    case 35: {
        // Ownership moves out of the record: its pointer is cleared so the sender can't use or
        // free the file again, and PlaceDataFile frees it or passes it on.
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        record->m_args[0] = nullptr;
        result = PlaceDataFile(file, a2 != 0, wParam);
        return true;
    }
    case 39: {
        // Only the low 16 bits of the argument are the id.
        const int id = static_cast<int>(a1 & 0xFFFF);
        // The reordering is done on a plain copy and m_controls is rebuilt from it afterwards;
        // when no control matches, m_controls isn't touched.
        std::vector<VTControl*> order;
        for (int i = 0; i < m_controls.GetSize(); ++i)
            order.push_back(m_controls.GetAt(i));
        const std::vector<VTControl*> moved = ReplaceByLeftEdge(order, id);
        if (moved.empty())
            return true;
        m_controls.RemoveAll();
        for (VTControl* control : order)
            m_controls.InsertAt(m_controls.GetSize(), control);
        if (m_pWindow) {
            ReplaceByLeftEdge(m_foregroundControls, id);
            ReplaceByLeftEdge(m_backgroundControls, id);
        }
        // Off the UI thread the window's timer redraws them.
        for (VTControl* control : moved) {
            if (IsMainThread())
                control->Invalidate(false);
            else
                AddAutomationCmd(9, control->m_id);
        }
        return true;
    }
    case 37:
        if (VTControl* control = GetControlByID(static_cast<int>(a1)))
            control->Refresh();
        return true;
    case 38:
        // The value 2 sends the data file through the callback. Other values read the patch back
        // from the instrument.
        if (a1 == 2) {
            if (m_pCallback)
                m_pCallback->MidiSendDataFile();
            return true;
        }
        if (!m_pBasics || !m_pDataFile || !m_pInfo)
            return true;
        // The backup and undo label come before the request, so the patch from before the reload
        // is what undo has to go back to.
        CreateBackup();
        SetUndoLabel("Reload from Instrument");
        // Paired with VariableSizeRecover below, which runs whether or not a reply came. Keep both
        // calls on the same path.
        m_pBasics->VariableSizeBackup(m_pDataFile);
        {
            // The reply goes to a copy that replaces the patch only when a whole one came.
            const int length = DataLength();
            std::vector<BYTE> reply(PatchBytes(), PatchBytes() + length);
            int received = 0;
            // Instruments that use macros are read through the receive macro in the data file; if
            // there is none, received stays 0 and the patch is unchanged. Others are read with a
            // plain MidiIO call.
            if (m_pInfo->m_usesMacros) {
                if (m_pDataFile->m_pRecv && m_pDataFile->m_recvLen) {
                    const bool kurzweil = m_pInfo->m_manufacturerId == 7;
                    // The mode is switched on for this one MidiMacro call only and must be
                    // switched off again, so don't put a return between the two.
                    if (kurzweil)
                        m_pBasics->SetKurzweilMode(true);
                    received = m_pBasics->MidiMacro(m_pInfo, m_pDataFile->m_pRecv, reply.data(),
                                                    static_cast<unsigned>(length), m_pInfo->m_channel, 0, 0);
                    if (kurzweil)
                        m_pBasics->SetKurzweilMode(false);
                }
            } else if (length > 0) {
                received = m_pBasics->MidiIO(1, reply.data(), m_pInfo);
            }
            if (received > 0) {
                std::copy(reply.begin(), reply.end(), PatchBytes());
                if (DFXtra* extra = GetXtra(m_pDataFile))
                    extra->m_notDefined = 0;
            }
        }
        // A true answer means the data pointers must be reset, and this has to happen before the
        // variables are read again below.
        if (m_pBasics->VariableSizeRecover(m_pDataFile))
            ResetDataPtrs();
        InitializeVariablesAndRefresh(6);
        return true;
    // Gives one number per matrix row: the base plus each column's multiplier times its control's
    // value. With base 5, multipliers 1 and 16, and values 3 and 2, the row gives 5 + 3 + 32 = 40.
    // Code 54 does the reverse.
    case 47: {
        SetArg(record, 2, m_matrix.firstSetting);
        SetArg(record, 1, m_matrix.secondSetting);
        auto* out = reinterpret_cast<int16_t*>(a1);
        // The caller's array needs room for m_matrix.rows 16-bit values. With a null array nothing
        // is written but the row count is still returned, so a caller can ask for the size first.
        for (int r = 0; out && r < m_matrix.rows; ++r) {
            int16_t sum = static_cast<int16_t>(m_matrix.base);
            for (int c = 0; c < m_matrix.columns; ++c)
                if (VTControl* control = m_matrix.At(r, c))
                    sum = static_cast<int16_t>(sum + m_matrix.Multiplier(c) * control->GetData());
            out[r] = sum;
        }
        result = m_matrix.rows;
        return true;
    }
    case 49: {
        SetArg(record, 2, type);
        const int inSet = inGroup() ? 1 : 0;
        record->m_option = inSet;
        // If the document window isn't a TVTEdit, the cast gives null and the result is 0; the
        // instrument type and the in-set flag are filled in either way.
        auto* window = dynamic_cast<TVTEdit*>(GetDocWnd());
        result = window ? reinterpret_cast<LRESULT>(window->m_pOwnerWnd) : 0;
        return true;
    }
    // Splits a row's number back over its controls. With base 5 and multipliers 1 and 16, 40
    // becomes 35; the last column gets 35 / 16 = 2, leaving 3 for the first.
    case 54: {
        int v = static_cast<int>(a3) - m_matrix.base;
        const int row = static_cast<int>(a1);
        if (row < 0 || row >= m_matrix.rows)
            return true;
        // Goes from the last column down, because each division leaves only the remainder for the
        // columns before it. This relies on the multipliers growing with the column number.
        for (int c = m_matrix.columns - 1; c >= 0; --c) {
            const int m = m_matrix.Multiplier(c);
            VTControl* control = m_matrix.At(row, c);
            // A multiplier of 0 would divide by zero. A skipped column takes nothing out of v, so
            // the full amount stays for the columns still to come.
            if (m == 0 || !control)
                continue;
            control->SetVal(v / m, false, nullptr, 0, true, false, false);
            v %= m;
        }
        return true;
    }
    case 71: {
        auto* buffer = reinterpret_cast<char*>(a1);
        const intptr_t size = a2;
        if (!buffer || size <= 0)
            return true;
        buffer[0] = 0;
        // Joins the texts of the first column's controls with commas; rows without a control or
        // without text add nothing.
        for (int r = 0; r < m_matrix.rows; ++r) {
            VTControl* control = m_matrix.At(r, 0);
            if (!control)
                continue;
            char text[256] = {};
            control->GetString(text, sizeof text);
            if (!text[0])
                continue;
            const size_t used = std::strlen(buffer);
            // The 3 covers the comma, the space and the closing zero. An entry that doesn't fit
            // ends the list, so the buffer holds whole entries and never a cut one.
            if (static_cast<intptr_t>(used + std::strlen(text) + 3) > size)
                break;
            std::snprintf(buffer + used, static_cast<size_t>(size) - used, "%s%s", text,
                          r + 1 < m_matrix.rows ? ", " : "");
        }
        result = m_matrix.firstSetting;
        return true;
    }
    case 74:
        if (VTControl* control = GetControlByID(static_cast<int>(a1)))
            control->TransmitMacro();
        return true;
    case 79:
        // The answer replaces the first argument, and result is 1 even when the value is 0.
        SetArg(record, 0, GetDriverParmValue(static_cast<int>(a1), static_cast<int>(a2)));
        result = 1;
        return true;
    case 88:
        result = ControlParameter(static_cast<int>(a1), static_cast<int>(a2), static_cast<int>(a3));
        return true;
    case 89:
        if (VTControl* control = GetControlByID(static_cast<int>(a1))) {
            // Each binding is checked against its own range, and only those outside it go back to
            // their default. Without a callback the value counts as 0.
            for (int i = 0; i < control->GetNumCommon(); ++i) {
                VTCommon* binding = control->GetCommon(i);
                if (!binding)
                    continue;
                const int value = m_pCallback ? m_pCallback->GetData(binding) : 0;
                if (value < binding->GetLow() || value > binding->GetHigh())
                    control->SetVal(binding->m_default, false, binding, 0, true, false, false);
            }
        }
        return true;
    case 98: {
        char path[300] = {};
        if (!BuildIniFile(path, false))
            return true;
        // The last four characters are taken to be the extension and are written over: "Bank.ini"
        // has 8, so writing starts at index 4 and gives "Bank.var.ini". Shorter paths are refused,
        // as the offset would be negative.
        const size_t length = std::strlen(path);
        if (length < 4)
            return true;
        std::snprintf(path + length - 4, sizeof path - (length - 4), ".var.ini");
        char key[16];
        // With a1 at 0, the one variable numbered a3 is written, as 0 if the number is out of
        // range. With 1, all the variables are read.
        if (a1 == 0) {
            std::snprintf(key, sizeof key, "%d", static_cast<int>(a3));
            const int value = a3 >= 0 && a3 < kEdVarCount ? m_extras.m_vars[a3] : 0;
            char text[16];
            std::snprintf(text, sizeof text, "%d", value);
            WritePrivateProfileString("Vars", key, text, path);
        } else if (a1 == 1) {
            for (int n = 0; n < kEdVarCount; ++n) {
                std::snprintf(key, sizeof key, "%d", n);
                // The present value serves as the default, so a variable with no entry in the file
                // keeps what it had.
                m_extras.m_vars[n] = GetPrivateProfileInt("Vars", key, m_extras.m_vars[n], path);
            }
        }
        return true;
    }
    case 99:
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->SetMIDIFocus(static_cast<int>(a1));
        return true;
    case 102:
    case 103:
    case 109:
    case 108:
        // Code 108 for this document's own instrument is answered right here by sending the patch.
        // For another instrument it is treated like 102, 103 and 109.
        if (record->m_code == 108 && a3 == type) {
            MidiSend();
            result = 1;
            return true;
        }
        if (inGroup()) {
            result = ToSet(kRecordMessage, wParam, lParam);
        } else {
            // Without a set to ask, the answer comes from the ini file, and is -1 if either the
            // file or the entry is absent.
            char path[300] = {};
            result = BuildIniFile(path, true)
                         ? GetPrivateProfileInt("Errors", "ReturnValue", -1, path)
                         : -1;
        }
        return true;
    case 104:
        // While the callback reports the private dirty state, only that flag is changed. Otherwise
        // m_dirty is cleared before message 33031 goes out with the new state.
        if (m_pCallback && m_pCallback->GetPrivateDirty()) {
            m_privateDirty = a3 != 0;
        } else {
            m_dirty = 0;
            SendMessage(33031, static_cast<WPARAM>(a3), 0);
        }
        return true;
    case 105: {
        const auto* name = reinterpret_cast<const char*>(a3);
        char own[64] = {};
        if (name && m_pBasics && m_pDataFile && m_pInfo) {
            m_pBasics->GetInstrumentName(m_pDataFile, own);
            // The channel is changed only when the name sent is exactly this document's instrument
            // name, so one record can be passed to several documents and affect just the matching
            // ones.
            if (std::strcmp(own, name) == 0)
                studio::SetSysExChannel(m_pInfo, static_cast<BYTE>(a1 & 0xFF));
        }
        return true;
    }
    case 110:
        result = m_multiTable.GetEntry(static_cast<int>(a1), static_cast<int>(a2),
                                       static_cast<int>(a3));
        return true;
    case 111:
    case 136:
    case 137:
        if (inGroup()) {
            const LRESULT answer = ToSet(kRecordMessage, wParam, lParam);
            // All three codes are forwarded, but only 111 hands back the set's answer; 136 and 137
            // report 0.
            result = record->m_code == 111 ? answer : 0;
        }
        return true;
    case 112:
        if (VTControl* control = GetControlByID(static_cast<int>(a1))) {
            for (int i = 0; i < control->GetNumCommon(); ++i) {
                VTCommon* binding = control->GetCommon(i);
                // The index is checked for each binding separately, because their maps can differ
                // in length.
                if (binding && binding->m_pMap && a2 >= 0 && a2 < binding->GetMapCount())
                    binding->m_pMap[a2] = static_cast<int>(a3);
            }
        }
        return true;
    case 113: {
        VTControl* control = GetControlByID(static_cast<int>(a3));
        VTCommon* binding = Binding(control);
        // Two different failures are told apart: -2 for no such control, and -1 for a control that
        // has no map.
        result = !control ? -2 : binding && binding->m_pMap ? binding->GetMapCount() : -1;
        return true;
    }
    case 114:
        if (auto* list = CharStrOf(GetControlByID(static_cast<int>(a3))); list && !list->m_table.empty()) {
            std::fill(list->m_table.begin(), list->m_table.end(), 0);
            list->Invalidate(false);
        }
        return true;
    case 116:
        // The argument points to four ints: control id, entry in the control's string memory,
        // string list number, and key in that list.
        if (const auto* values = reinterpret_cast<const int*>(a3))
            SetCharStrEntryFromIni(values[0], values[1], values[2], values[3]);
        return true;
    case 115: {
        // Points to four ints: control id, table list, first key and count. With 12, 3, 100, 4,
        // control 12 gets a map of four values, from keys 100 to 103 of list 3.
        const auto* values = reinterpret_cast<const int*>(a3);
        VTControl* control = values ? GetControlByID(values[0]) : nullptr;
        // A null pointer also leaves control null, so this first test guards the reads of
        // values[3] after it. The count is limited before it sizes the array.
        if (!control || values[3] < 0 || values[3] > kMultiMaxNumber)
            return true;
        CDWordArray map;
        map.SetSize(values[3]);
        for (int i = 0; i < values[3]; ++i)
            map[i] = static_cast<DWORD>(m_multiTable.GetEntry(values[1], values[2] + i, 0));
        // Each binding of the control gets the same map, in place of whatever length it had.
        for (int i = 0; i < control->GetNumCommon(); ++i)
            if (VTCommon* binding = control->GetCommon(i))
                binding->SetMap(map);
        return true;
    }
    case 118:
        if (inGroup()) {
            // Disabling the window's scroll bars comes with the window.
            result = ToSet(kRecordMessage, wParam, lParam);
        }
        return true;
    case 123:
        if (m_pCallback)
            m_pCallback->SetHostAutomation(reinterpret_cast<VTHostAutomationFn>(a1), a3);
        return true;
    case 135: {
        VTControl* control = GetControlByID(static_cast<int>(a3));
        if (a1 == type && control) {
            control->SetText(reinterpret_cast<const char*>(a2));
            result = 1;
        }
        return true;
    }
    case 153:
        if (m_pBasics && m_pDataFile)
            m_pBasics->DFUpdateMidiPorts(m_pDataFile);
        return true;
    case 155: {
        auto** files = reinterpret_cast<DataFile**>(a1);
        if (!files || !files[0])
            return true;
        Message place = {};
        place.m_code = 35;
        // The file moves from the caller's array into a new record and the array slot is cleared,
        // so there is one owner at a time. Code 35 then takes the file over in turn.
        place.m_args[0] = files[0];
        files[0] = nullptr;
        result = SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&place));
        return true;
    }
    case 156:
        if (m_pBasics && m_pDataFile &&
            m_pBasics->UpdateTags(m_pDataFile, reinterpret_cast<char*>(a1),
                                  reinterpret_cast<char*>(a2))) {
            // Set only when UpdateTags reports success, and the window timers are woken so that
            // they run again.
            m_extras.m_modified = 1;
            WakeWindowTimers();
        }
        return true;
    default:
        return false;
    }
}

LRESULT VTEditDoc::ControlParameter(int id, int operation, int value)
{
    VTControl* control = GetControlByID(id);
    // These operations, and 15 below, come before the check for a control because they don't need
    // one: the id is merely passed on, or means something else.
    if (operation >= 16 && operation <= 23) {
        // Indexed by operation minus 16. The commands skip 13, so operation 18 gives 12 but
        // operation 19 gives 14.
        static const int kSetCommands[] = {10, 11, 12, 14, 15, 16, 17, 18};
        if (!inGroup())
            return 0;
        Message record = {};
        record.m_code = 118;
        SetArg(&record, 0, kSetCommands[operation - 16]);
        SetArg(&record, 1, value);
        SetArg(&record, 2, id);
        const LRESULT answer = ToSet(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
        // Only operations 18 and 19 have an answer that the caller gets to see.
        return operation == 18 || operation == 19 ? answer : 0;
    }
    if (operation == 15) {
        char path[300] = {};
        char key[16], text[256] = {};
        // For this operation, value is the key of the message text and id picks one of the three
        // box types. Without a window the result is -1.
        std::snprintf(key, sizeof key, "%d", value);
        if (BuildIniFile(path, true))
            GetPrivateProfileString("MessageBox", key, "", text, sizeof text, path);
        static const UINT kTypes[] = {1, 2, 4};
        if (id < 0 || id > 2)
            return 0;
        CWnd* window = GetDocWnd();
        return window ? MessageBox(window, text, kCaption, kTypes[id]) : -1;
    }
    // Operation 12 returns a map entry, for which 0 is an ordinary value, so it reports failure as
    // -1.
    if (!control)
        return operation == 12 ? -1 : 0;
    // Several operations take a second control, whose id comes in value. For the rest value is a
    // plain number, and whatever this lookup finds is ignored.
    VTControl* other = GetControlByID(value);
    auto eachBinding = [&](auto&& fn) {
        for (int i = 0; i < control->GetNumCommon(); ++i)
            if (VTCommon* binding = control->GetCommon(i))
                fn(binding);
    };
    switch (operation) {
    case 0:
        eachBinding([&](VTCommon* b) { b->m_min = value; });
        return 0;
    case 1:
        eachBinding([&](VTCommon* b) { b->m_max = value; });
        return 0;
    case 3:
        control->SetValWithInvalidateQueue(value);
        return 0;
    case 5:
        if (other) {
            std::memcpy(other->m_name, control->m_name, sizeof other->m_name);
            other->CopyHelp(*control);
        }
        return 0;
    case 6:
        if (other)
            other->SetPopupID(control->GetPopupID());
        return 0;
    case 8:
        control->SetPopupStyle(value);
        return 0;
    // Gives the other control the whole map, length included; operation 13 keeps the target's
    // length and overwrites only what both have.
    case 9:
        if (Binding(other) && Binding(control)) {
            CDWordArray map;
            Binding(control)->GetMap(map);
            Binding(other)->SetMap(map);
        }
        return 0;
    case 10:
        eachBinding([&](VTCommon* b) { ResizeMap(b, value); });
        return 0;
    case 11:
        eachBinding([&](VTCommon* b) {
            CDWordArray map;
            b->GetMap(map);
            // Only the first matching entry goes: removing 5 from 3, 5, 7, 5 leaves 3, 7, 5. Later
            // entries move down one place, so their indexes change.
            for (int i = 0; i < map.GetSize(); ++i) {
                if (static_cast<int>(map[i]) == value) {
                    map.RemoveAt(i);
                    b->SetMap(map);
                    break;
                }
            }
        });
        return 0;
    case 12: {
        VTCommon* binding = Binding(control);
        if (!binding || !binding->m_pMap || value < 0 || value >= binding->GetMapCount())
            return -1;
        return binding->m_pMap[value];
    }
    case 13: {
        VTCommon* from = Binding(control);
        VTCommon* to = Binding(other);
        if (from && to && from->m_pMap && to->m_pMap)
            std::memcpy(to->m_pMap, from->m_pMap, std::min(from->m_mapLength, to->m_mapLength));
        // m_mapLength is a size in bytes, as the copy above uses it, while GetMapCount gives the
        // number of entries.
        return 0;
    }
    case 2:
        // The number is changed only for a control with no characters per entry. For one with
        // string memory, m_numStrings is the limit that SetCharStrEntryFromIni checks entries
        // against.
        if (auto* list = CharStrOf(control); list && list->m_numChars == 0) {
            list->m_numStrings = static_cast<short>(value);
            list->Invalidate(false);
        }
        if (auto* grid = ControlAs<VTGridControl>(control, kTypeGrid)) {
            // The list number is cut to 16 bits.
            grid->m_iniList = static_cast<WORD>(value);
            control->Invalidate(false);
        }
        // A Tab's one 16-bit field: the string list its titles come from.
        if (auto* tab = ControlAs<VTTabControl>(control, kTypeTab)) {
            tab->m_iniList = static_cast<WORD>(value);
            control->Invalidate(false);
        }
        return 0;
    case 7:
        if (auto* from = CharStrOf(control))
            if (auto* to = CharStrOf(other))
                to->m_numStrings = from->m_numStrings;
        return 0;
    case 14:
        // Copies only as many bytes as the smaller table holds; the end of a longer target table
        // keeps its old text.
        if (auto* from = CharStrOf(control))
            if (auto* to = CharStrOf(other))
                std::copy_n(from->m_table.begin(), std::min(from->m_table.size(), to->m_table.size()),
                            to->m_table.begin());
        return 0;
    default:
        return 0;
    }
}

void VTEditDoc::SetCharStrEntryFromIni(int id, int entry, int list, int key)
{
    auto* control = CharStrOf(GetControlByID(id));
    // A template's slip, for its author: the debug trace only, standard error stays quiet.
    char trace[120];
    if (!control || control->m_table.empty()) {
        std::snprintf(trace, sizeof trace,
                      "Control %d: trying to apply a new string to control with no string memory", id);
        HsDebugTrace(trace);
        return;
    }
    // This test keeps the slot computed below inside the table, which is laid out as m_numStrings
    // slots of m_numChars bytes.
    if (entry < 0 || entry >= control->m_numStrings) {
        std::snprintf(trace, sizeof trace,
                      "Control %d: attempting to assign a string beyond the size of the string memory",
                      id);
        HsDebugTrace(trace);
        return;
    }
    char path[300] = {};
    char section[32], name[16], text[256] = {};
    // List 3 with key 7 is read from the section "StringList 3" under the name "7". If the file or
    // entry is absent, the text stays empty and the slot is simply cleared.
    std::snprintf(section, sizeof section, "StringList %d", list);
    std::snprintf(name, sizeof name, "%d", key);
    if (BuildIniFile(path, true))
        GetPrivateProfileString(section, name, "", text, sizeof text, path);
    // Slots have a fixed width: with 16 characters per entry, entry 2 starts at byte 32.
    char* at = &control->m_table[static_cast<size_t>(entry) * control->m_numChars];
    std::memset(at, 0, control->m_numChars);
    // At most m_numChars - 1 bytes are copied into the cleared slot, so a zero always closes it: a
    // text of 20 characters in a slot of 16 is cut to 15.
    std::memcpy(at, text, std::min<size_t>(std::strlen(text), control->m_numChars - 1u));
    control->Invalidate(false);
}

