// VTGrpDoc: synchronised editing (whether the instruments hold what the set holds), the
// instrument settings applied to the components and to "Plugins.ini", the stored placement,
// file-view parameters and patch names.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/GrpDocShared.h"
#include "sets/SetExchange.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"


// The model name of the component whose settings dialog is open.
char UnitModel[27] = {};

namespace {

// Sent to a bank's child document with its new synchronized flag, 0 or 1, in wParam.
constexpr UINT kBankSynchronized = 33152;
constexpr int kReportLines = 20;
// One entry of the name part, the closing zero included, so a name has at most 32 characters.
constexpr size_t kNameEntry = 33;

// Takes part in synchronisation (byte 286 clear) and counts for the set's state (byte 307 set).
bool Counts(const Synth* s) { return s != nullptr && s->m_romData == 0 && s->m_startUndefined != 0; }

// The same instrument slot: type ID, SysEx channel and both ports.
bool SameSlot(const Synth* a, const Synth* b)
{
    return a != nullptr && b != nullptr && a->m_instrumentId == b->m_instrumentId && a->m_channel == b->m_channel &&
           a->m_portIn == b->m_portIn && a->m_portOut == b->m_portOut;
}

const char* YesNo(bool on) { return on ? "Yes" : "No"; }

// Copies a text into a data file's chunk (MPIN, MPOT), replacing what it held.
void SetChunkText(char** chunk, DWORD* length, const char* text)
{
    // The length counts the closing zero, so ChunkText can hand the chunk back as a C string.
    AllocChunk(chunk, length, static_cast<DWORD>(std::strlen(text) + 1), text);
}

const char* ChunkText(const char* chunk, DWORD length) { return chunk != nullptr && length > 0 ? chunk : ""; }

// A section name a profile can hold: no brackets, no control characters.
bool PlainSection(const char* name)
{
    // An empty name is refused too, so a component without an instrument name gets no section.
    if (name == nullptr || name[0] == 0)
        return false;
    for (const char* c = name; *c != 0; ++c)
        if (*c == '[' || *c == ']' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    return true;
}

void PortName(bool in, int port, char (&out)[MAXPNAMELEN])
{
    // Cleared first: a port number without a port object then gives an empty name, not what the
    // buffer held before.
    out[0] = 0;
    if (in) {
        if (const MidiInPort* p = GetMidiInPort(port))
            std::snprintf(out, sizeof out, "%s", p->m_name);
    } else if (const MidiOutPort* p = GetMidiOutPort(port)) {
        std::snprintf(out, sizeof out, "%s", p->m_name);
    }
}

}  // namespace

// ---- The set's state ----------------------------------------------------------------------------

bool VTGrpDoc::GetCanSynchronize(bool recompute)
{
    // With the preference off only canSynchronize is cleared; the answer based on the drivers
    // stays as it was. GetIsSynchronized then yields false and refreshes the title if the state
    // changed.
    if (basics == nullptr || basics->MainUseSynchronizedEditing(-1) == 0) {
        canSynchronize = 0;
        return GetIsSynchronized();
    }
    // Without recompute the result of the last full pass is returned and the components are not
    // walked.
    if (!recompute)
        return canSynchronizeBasedOnDrivers != 0;
    canSynchronizeBasedOnDrivers = canSynchronize = 1;
    bool anyBank = false;
    // At least one bank without m_romData is needed, and each such bank must have m_usesPatchBits
    // set. A single bank with it clear decides against the set: flags 1, 0 stop at the second bank
    // with anyBank false, and both members become 0.
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (s == nullptr || !IsBankFile(entry->m_pDataFile) || s->m_romData != 0)
            continue;
        anyBank = true;
        if (s->m_usesPatchBits == 0) {
            anyBank = false;
            break;
        }
    }
    if (!anyBank)
        canSynchronizeBasedOnDrivers = canSynchronize = 0;
    // Has to follow the settled flags, because isSynchronized is derived from canSynchronize.
    GetIsSynchronized();
    return canSynchronize != 0;
}

// More than a getter: it recomputes and stores isSynchronized and may update the window title. The
// state starts from canSynchronize, and one counted component that is not synchronized is enough
// to clear it. Components that don't count are passed over.
bool VTGrpDoc::GetIsSynchronized()
{
    isSynchronized = canSynchronize != 0 ? 1 : 0;
    if (isSynchronized != 0)
        for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
            if (entry->m_synchronized == 0 && Counts(GetSynth(entry->m_pDataFile))) {
                isSynchronized = 0;
                break;
            }
    TestSynchronizeChange();
    return isSynchronized != 0;
}

// The title is renewed only when the state differs from the one last recorded, so callers may run
// this after every change at little cost.
void VTGrpDoc::TestSynchronizeChange()
{
    if (isSynchronized == shownSynchronized)
        return;
    if (GetWndExists())
        GetWnd()->GrpSetTitle();
    shownSynchronized = isSynchronized;
}

// Stores the flag as 0 or 1 and tells the child document, if the component is a bank and has one
// open. The caller still has to run GetIsSynchronized to bring the set's own state up to date.
void VTGrpDoc::SetDataListSynchronized(VTDataList* entry, int flag)
{
    if (entry == nullptr)
        return;
    entry->m_synchronized = flag != 0 ? 1 : 0;
    if (entry->m_pChildDoc != nullptr && IsBankFile(entry->m_pDataFile))
        entry->m_pChildDoc->SendMessage(kBankSynchronized, entry->m_synchronized, 0);
}

void VTGrpDoc::DataFileSynchronized(DataFile* file, int flag)
{
    if (basics == nullptr || basics->MainUseSynchronizedEditing(-1) == 0) {
        canSynchronize = 0;
        GetIsSynchronized();
        return;
    }
    // Relies on an earlier GetCanSynchronize(true) having set the flag; while it is 0 no
    // component's mark changes here.
    if (canSynchronizeBasedOnDrivers == 0 || file == nullptr)
        return;
    // The walk ends at the first entry that is the file itself or holds the same instrument slot,
    // so one call changes one entry at most. For the file itself a flag of 0 marks it
    // synchronized, and any other value leaves its mark alone.
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_pDataFile == file) {
            if (flag == 0)
                SetDataListSynchronized(entry, 1);
            break;
        }
        if (SameSlot(GetSynth(entry->m_pDataFile), GetSynth(file))) {
            SetDataListSynchronized(entry, 0);
            break;
        }
    }
    GetIsSynchronized();
}

// Passes a single patch on to MIDI and then to DiskMidiAuto with the set's folder and name. A
// bank, a component not marked synchronized or one that doesn't count is left alone.
void VTGrpDoc::SynchronizeIndividual(DataFile* file)
{
    if (file == nullptr || IsBankFile(file) || basics == nullptr)
        return;
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_pDataFile != file || entry->m_synchronized == 0 || !Counts(GetSynth(file)))
            continue;
        basics->MidiIODataFile(GetWnd(), 0, file, 1, nullptr);
        basics->DiskMidiAuto(fileRecord.folder, fileRecord.name, file, 0, nullptr, nullptr);
        return;
    }
}

void VTGrpDoc::ReportSynchronizeState()
{
    const bool preference = basics != nullptr && basics->MainUseSynchronizedEditing(-1) != 0;
    std::string text = std::string("MainUseSynchronizedEditing = ") + YesNo(preference) + "\n" +
                       "isSynchronized = " + YesNo(isSynchronized != 0) + "\n" +
                       "canSynchronize = " + YesNo(canSynchronize != 0) + "\n" +
                       "canSynchronizeBAsedOnDrivers = " + YesNo(canSynchronizeBasedOnDrivers != 0) + "\n\n";
    int lines = 0;
    // The limit applies to lines written, not to components visited, so synchronized ones don't
    // use it up.
    for (VTDataList* entry = GrpBuildDataList(); entry != nullptr && lines < kReportLines; entry = entry->m_pNext) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (entry->m_synchronized != 0 || !Counts(s))
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "ID%d = Not Syncronized!\n", s->m_instrumentId);
        text += line;
        ++lines;
    }
    if (GetWndExists())
        MessageBox(GetWnd(), text.c_str(), "Synchronization State", MB_OK);
}

// ---- Instrument settings ------------------------------------------------------------------------

void VTGrpDoc::OpenUpdateSettings(int index)
{
    if (dataLists.empty() || basics == nullptr)
        return;
    // An index out of range, or one whose entry is null, falls back to the first component; the
    // list is known not to be empty here.
    VTDataList* entry = index >= 0 && index < GetDataFileCount() && dataLists[index] != nullptr
                            ? dataLists[index]
                            : dataLists.front();
    DataFile* file = entry->m_pDataFile;
    Synth* s = GetSynth(file);
    if (s == nullptr)
        return;
    // Kept outside the header while the settings are open; OpenUpdateSettingsPost copies it back
    // into the component.
    grpdoc::TextOf(s->m_model, UnitModel);
    CPtrArray nodes;
    VTDrvList* node = nullptr;
    Synth* nodeSynth = nullptr;
    if (s->m_hasDeviceId != 0) {
        char name[33] = {};
        const DFXtra* xtra = GetXtra(file);
        if (xtra != nullptr)
            grpdoc::TextOf(xtra->m_instrumentName, name);
        node = StudioDoc.getDrvList(name, xtra != nullptr ? xtra->m_instance : 0, s->m_instrumentId);
        nodeSynth = node != nullptr ? GetSynth(node->m_pDataFile) : nullptr;
        // The device ID makes a round trip: it is put into the driver's header before StatRequest
        // and fetched from there afterwards, so a change made to the driver's copy reaches the
        // component.
        if (nodeSynth != nullptr) {
            nodeSynth->m_deviceId = s->m_deviceId;
            nodeSynth->m_deviceIdHigh = s->m_deviceIdHigh;
            nodes.Add(node);
        }
    }
    // On 0 the component keeps its device ID, and no other component or profile is touched.
    if (basics->StatRequest(GetWnd(), file, basics, 1, 0, nullptr, &nodes, this) == 0)
        return;
    if (nodeSynth != nullptr) {
        s->m_deviceId = nodeSynth->m_deviceId;
        s->m_deviceIdHigh = nodeSynth->m_deviceIdHigh;
    }
    OpenUpdateSettingsPost(file);
}

// Spreads the channel and ports of one component, the source, over the others, then passes them to
// the controls. Which components receive them depends on the environment and the instrument name.
void VTGrpDoc::OpenUpdateSettingsPost(DataFile* df)
{
    const Synth* S = GetSynth(df);
    if (S == nullptr || basics == nullptr)
        return;
    fileRecord.modified = 1;
    if (GetWndExists())
        GetWnd()->Invalidate(FALSE);
    const DFXtra* xtra = GetXtra(df);
    char name[33] = {};
    if (xtra != nullptr)
        grpdoc::TextOf(xtra->m_instrumentName, name);
    const char* inName = ChunkText(df->m_pMpin, df->m_mpinLen);
    const char* outName = ChunkText(df->m_pMpot, df->m_mpotLen);
    const std::string portIn = inName;  // the component loop may replace df's own chunks
    const std::string portOut = outName;
    // True outside environment 0, or when the source has extra data with a blank name. If the
    // source has no extra data in environment 0 this is false, yet the name test below is skipped
    // as well: all the others receive channel and ports, but no profile is written.
    const bool everyComponent = basics->MainEnvironment(-1) != 0 || (xtra != nullptr && name[0] == 0);
    for (VTDataList* entry : dataLists) {
        DataFile* file = entry->m_pDataFile;
        Synth* s = GetSynth(file);
        if (s == nullptr || file == df)
            continue;
        // The source's name is not blank here, so a component without extra data compares as ""
        // and is skipped. Case is ignored: "Bass" matches "BASS".
        if (!everyComponent && xtra != nullptr) {
            char own[33] = {};
            if (const DFXtra* x = GetXtra(file))
                grpdoc::TextOf(x->m_instrumentName, own);
            if (strcasecmp(own, name) != 0)
                continue;
        }
        s->m_channel = S->m_channel;
        s->m_portIn = S->m_portIn;
        s->m_portOut = S->m_portOut;
        // The receiving component decides: if its MIDI channel follows the SysEx channel it takes
        // that one, otherwise the source's audition channel.
        s->m_auditionChannel = studio::MidiFollowsSysEx(s) ? S->m_channel : S->m_auditionChannel;
        if (everyComponent)
            if (DFXtra* x = GetXtra(file); x != nullptr && xtra != nullptr)
                x->m_instance = xtra->m_instance;
        SetChunkText(&file->m_pMpin, &file->m_mpinLen, portIn.c_str());
        SetChunkText(&file->m_pMpot, &file->m_mpotLen, portOut.c_str());
    }
    if (everyComponent) {
        StudioDoc.SetInstrInfo(name, xtra != nullptr ? xtra->m_instance : 0, const_cast<Synth*>(S), 1);
        WriteSetProfile(basics, name, S->m_portIn, S->m_portOut, S->m_channel, S->m_auditionChannel);
    }
    basics->CntrlSetMidiCh(S->m_auditionChannel);
    basics->CntrlSetPort(S->m_portOut);
    basics->CntrlSetPortIn(S->m_portIn);
    // Copies the field's 26 bytes without UnitModel's extra closing zero, as the header field has
    // a fixed size. An empty UnitModel leaves the header's model alone.
    if (UnitModel[0] != 0)
        std::memcpy(GetSynth(df)->m_model, UnitModel, sizeof S->m_model);
}

// Writes six values to the section named after the instrument, creating the "Plugins" folder under
// the data path when needed. Returns false, with nothing written, without basics, a usable name or
// a data path.
bool WriteSetProfile(VTBasics* basics, const char* instrument, int portIn, int portOut, int commChannel,
                     int midiChannel)
{
    if (basics == nullptr)
        return false;
    // Tested before the path is built, so a refused name doesn't even create the folder.
    if (!PlainSection(instrument)) {
        basics->MonitorMsg("Plugins.ini: an instrument name with brackets or control characters "
                           "cannot name a section; nothing written");
        return false;
    }
    char path[512] = {};
    // The limit of 256 is half the buffer and leaves room for the folder and file names appended
    // below.
    basics->MainGetDataPath(path, 256);
    // Without a data folder there is no place for it: never the current folder.
    if (path[0] == 0)
        return false;
    FileAppendPath(path, "Plugins");
    CreateDirectory(path, nullptr);
    FileAppendPath(path, "Plugins.ini");
    char text[MAXPNAMELEN];
    // Shares the text buffer with PortName, so each value must be written out before the next one
    // is formatted.
    const auto number = [&](const char* key, int value) {
        std::snprintf(text, sizeof text, "%d", value);
        WritePrivateProfileString(instrument, key, text, path);
    };
    number("PortIn", portIn);
    PortName(true, portIn, text);
    WritePrivateProfileString(instrument, "PortInName", text, path);
    number("PortOut", portOut);
    PortName(false, portOut, text);
    WritePrivateProfileString(instrument, "PortOutName", text, path);
    number("CommCh", commChannel);
    number("MidiCh", midiChannel);
    // Comes after the last value, so that one flush covers them all.
    FlushProfile(path);
    return true;
}

// ---- Placement, file view, names ----------------------------------------------------------------

void VTGrpDoc::SetXtra(VTDataList* entry)
{
    // The placement and receive time are recorded in environment 0 only.
    if (entry == nullptr || entry->m_pDataFile == nullptr || basics == nullptr || basics->MainEnvironment(-1) != 0)
        return;
    Synth* s = GetSynth(entry->m_pDataFile);
    if (s == nullptr)
        return;
    s->m_lastReceiveTime = basics->GetTime32();
    // Stored as a corner and a size: left 100, top 50, right 740, bottom 530 become 100, 50, 640,
    // 480. Without a window, or when FramePlacement fails, the earlier placement stays.
    RECT place{};
    if (GetWndExists() && GetWnd()->FramePlacement(place)) {
        s->m_winLeft = static_cast<short>(place.left);
        s->m_winTop = static_cast<short>(place.top);
        s->m_winWidth = static_cast<short>(place.right - place.left);
        s->m_winHeight = static_cast<short>(place.bottom - place.top);
    }
    if (DFXtra* xtra = GetXtra(entry->m_pDataFile))
        xtra->m_createdByReader = 1;
}

// Gives the data type of the component with this id, and adds the distinct m_romExtension texts of
// the single patches of that type. If the id finds no component, both outputs stay untouched.
void VTGrpDoc::GetFileViewParameters(CString& definition, CStringArray& list, int id)
{
    VTDataList* component = GetDataListForID(static_cast<WORD>(id));
    const Synth* own = component != nullptr ? GetSynth(component->m_pDataFile) : nullptr;
    if (own == nullptr)
        return;
    // One more than the field, as TextOf requires for the closing zero.
    char wanted[sizeof own->m_dataType + 1];
    grpdoc::TextOf(own->m_dataType, wanted);
    definition = wanted;
    for (VTDataList* entry : dataLists) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (s == nullptr || IsBankFile(entry->m_pDataFile))
            continue;
        char type[sizeof s->m_dataType + 1];
        char view[sizeof s->m_romExtension + 1];
        grpdoc::TextOf(s->m_dataType, type);
        grpdoc::TextOf(s->m_romExtension, view);
        if (view[0] == 0 || std::strcmp(type, wanted) != 0)
            continue;
        // The list is not cleared first, so entries the caller brought along count as known.
        // Extensions A, B, A add A and B once each.
        bool known = false;
        for (int i = 0; i < list.GetSize() && !known; ++i)
            known = std::strcmp(static_cast<const char*>(list[i]), view) == 0;
        if (!known)
            list.Add(view);
    }
}

// The caller's buffer must hold 81 bytes, since a name of up to 80 characters is copied without a
// length. On each early return it is left as it was, so the caller should give it a value
// beforehand.
void VTGrpDoc::GetPatchName(DataFile* file, char* out, int n)
{
    const Synth* s = GetSynth(file);
    // Cut to 16 bits before the range test: -1 becomes 65535 and is refused unless the bank has
    // more patches than that.
    const auto patch = static_cast<WORD>(n);
    if (s == nullptr || out == nullptr || patch >= s->m_patchCount)
        return;
    char name[81] = {};
    if (s->m_namesInNamePart != 0) {
        // The whole entry must lie in the name part: patch 2 takes bytes 66 to 98, so at least 99
        // are needed.
        if (file->m_pName == nullptr || (patch + 1) * kNameEntry > file->m_nameLen)
            return;
        std::memcpy(name, file->m_pName + patch * kNameEntry, kNameEntry);
        // Ends the text even if the stored entry fills all 33 bytes.
        name[kNameEntry - 1] = 0;
    } else {
        if (file->m_pBody == nullptr || file->m_bodyLen < s->m_headerSize)
            return;
        // The patch's logical start is turned into its real place in the body; the name's offset
        // within the patch is passed separately to BankDispString.
        const unsigned at = BankRealOfs(s, patch * s->m_patchStride + s->m_paramOffset);
        BankDispString(s, file->m_pBody + s->m_headerSize, static_cast<int>(file->m_bodyLen - s->m_headerSize),
                       name, sizeof name, static_cast<int>(s->m_nameLength), at, s->m_nameOffset, s->m_nameEncoding);
        // Names from the body lose their trailing spaces, so "Piano   " becomes "Piano" and an
        // all-blank name becomes empty. Names from the name part are not trimmed.
        size_t end = std::strlen(name);
        while (end > 0 && name[end - 1] == ' ')
            name[--end] = 0;
    }
    std::strcpy(out, name);
}
