// The host add-in's state chunk: the set and the send object's settings saved with the host's
// song, and given back when the song opens. A chunk is checked whole, and its set read and
// verified, before the send object or the set changes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "plugins/common/HostAddin.h"
#include "plugins/common/MidiTimeInfo.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"

namespace {

using statechunk::Fault;

// The texts of a refused header, as the VST and stream paths and the Audio Unit path say them.
struct FaultText {
    Fault fault;
    const char* text;
    const char* audioUnit;
    const char* audioUnitLog;
};
// CheckStateChunk looks a fault up here by value, so the order of rows is free. A fault without a
// row would refuse the chunk with no message.
const FaultText kFaultTexts[] = {
    {Fault::Magic, "Invalid header match for loading data",
     "Restore State: Invalid header match for loading data",
     "AU Load error. Restore State: Invalid header match for loading data\n"},
    {Fault::Version,
     "Data version exceeds current version, please upgrade your software to load the data.",
     "Restore State: Data version exceeds current version, please upgrade your software to load "
     "the data.",
     "Restore State: Data version exceeds current version, please upgrade your software to load "
     "the data.\n"},
    {Fault::Setup, "Error loading plugin setup data", "Restore State: Error loading plugin setup data",
     "Restore State: Error loading plugin setup data.\n"},
    {Fault::SetData, "Error loading Set data", "Restore State: Error loading Set data",
     "Restore State: Error loading Set data.\n"},
};

// The temporary files' names on each path.
const char* Stem(int path)
{
    // Indexed by the numeric value of StatePath, so the order must follow that enumeration and a
    // new path needs its own entry.
    static const char* const kStems[] = {"PluginTempFile", "AUTempFile", "MFXTempFile"};
    return kStems[path];
}

void AudioUnitLog(const std::string& line)
{
    // Lines are written as given, so the caller supplies the newline. The flush makes each one
    // appear at once.
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

// A StateRead owns its list until someone sets the pointer to null. Each early return while
// reading thus frees a half-accepted set without code of its own.
TonevaultPluginHostAddin::StateRead::~StateRead() { FreeListAndFiles(list); }

CWnd* TonevaultPluginHostAddin::LiveSetWindow()
{
    return m_doc != nullptr && m_doc->GetWndExists() ? m_doc->GetWnd() : nullptr;
}

// ---- Writing ------------------------------------------------------------------------------------

bool TonevaultPluginHostAddin::MakeStateChunk(StatePath path, std::vector<unsigned char>* chunk)
{
    chunk->clear();
    // The set and the settings as they are now: no restore and no timer step meanwhile.
    EnterCriticalSection(m_lock);
    // The list may be null, without a document for instance. It is still handed to PackSet, and on
    // the VST path the user may be warned below, but a null list alone does not stop the save.
    VTDataList* list = m_doc != nullptr ? m_doc->GrpBuildDataList() : nullptr;
    std::vector<unsigned char> packed;
    std::string compressed;
    const statechunk::PackFault fault =
        statechunk::PackSet(m_basics, list, Stem(static_cast<int>(path)), &packed, &compressed);
    const std::vector<unsigned char> setup = SavedForm(m_send);
    // The lock is released before any message box opens, so a box waiting for the user does not
    // hold up the other holders of m_lock.
    LeaveCriticalSection(m_lock);
    if (path == StatePath::Vst && list == nullptr && m_environment != 0)
        MessageBox(nullptr, "Warning! Empty data list returned from Set", "VST Save", MB_OK);
    switch (fault) {
    case statechunk::PackFault::None:
        break;
    case statechunk::PackFault::NoTempFile:
        if (path == StatePath::AudioUnit) {
            MessageBox(nullptr, "Internal Error! VT AU Plug-in - no available temp files!",
                       "VT Plugin Error", MB_OK);
            AudioUnitLog("AU Save error. VT AU Plug-in - no available temp files!\n");
        } else {
            MessageBox(nullptr, "temp file allocation error", "Msg", MB_OK);
        }
        return false;
    case statechunk::PackFault::SetNotWritten:
        // The set file's writer has told why.
        return false;
    case statechunk::PackFault::NotCompressed:
        if (path == StatePath::AudioUnit)
            AudioUnitLog("AU Save error. Compression failed to create " + compressed + "\n");
        else
            std::fputs("failure to create VST temp file\n", stderr);
        return false;
    case statechunk::PackFault::ReadShort:
        if (path == StatePath::AudioUnit)
            AudioUnitLog("VT AU Preset error: filed to open file: " + compressed + "\n");
        else
            MessageBox(nullptr, "Error reading Plugin temp file.\nPlease retry save and contact Orvane",
                       "VT Plugin Save", MB_OK);
        return false;
    }
    *chunk = statechunk::Build(setup, packed);
    return true;
}

// Returns a new[] array that passes to the caller and must be released with delete[]. On failure
// the result is null and length stays 0.
unsigned char* TonevaultPluginHostAddin::GetPluginData(unsigned int& length)
{
    length = 0;
    std::vector<unsigned char> chunk;
    if (!MakeStateChunk(StatePath::Vst, &chunk))
        return nullptr;
    auto* copy = new unsigned char[chunk.size()];
    std::memcpy(copy, chunk.data(), chunk.size());
    length = static_cast<unsigned int>(chunk.size());
    return copy;
}

// ---- Reading ------------------------------------------------------------------------------------

bool TonevaultPluginHostAddin::CheckStateChunk(StatePath path, const unsigned char* chunk,
                                               size_t length, StateRead* read)
{
    // Parse fills read->layout, which ReadStateSet and CommitSettings use later. The layout's
    // setup pointer is read again at commit time, so the chunk's memory must stay valid until
    // then.
    const Fault fault = statechunk::Parse(chunk, length, &read->layout);
    if (fault != Fault::None) {
        for (const FaultText& text : kFaultTexts) {
            if (text.fault != fault)
                continue;
            if (path == StatePath::AudioUnit) {
                MessageBox(nullptr, text.audioUnit, kLoadPluginDataCaption, MB_OK);
                AudioUnitLog(text.audioUnitLog);
            } else {
                MessageBox(nullptr, text.text, kLoadPluginDataCaption, MB_OK);
            }
        }
        return false;
    }
    // The settings are tried on a copy: the instance's own change only when the chunk is taken.
    // Blocks that do not load leave the instance's settings as they are.
    DBaseMFX trial(nullptr, m_basics);
    // The cast only suits Load's signature: LoadChunk copies out of the buffer and moves the
    // cursor, but does not write to the bytes.
    unsigned char* cursor = const_cast<unsigned char*>(read->layout.setup);
    // Settings that fail to load do not refuse the chunk. The result is remembered in settingsOk,
    // and the set can still be restored while the instance keeps its present settings.
    read->settingsOk = trial.Load(&cursor, read->layout.setupLength) == 1;
    return true;
}

// Needs the layout from a successful CheckStateChunk. On success read->list is not null and still
// belongs to read; on failure the user has been told, and the destructor of read frees whatever
// was unpacked.
bool TonevaultPluginHostAddin::ReadStateSet(StatePath path, StateRead* read)
{
    const statechunk::Layout& layout = read->layout;
    std::string file;
    const statechunk::UnpackFault fault =
        statechunk::UnpackSet(m_basics, layout.version, layout.data, layout.dataLength,
                              Stem(static_cast<int>(path)), &read->list, &file);
    const bool audioUnit = path == StatePath::AudioUnit;
    switch (fault) {
    case statechunk::UnpackFault::None:
        break;
    case statechunk::UnpackFault::NoTempFile:
        if (audioUnit) {
            MessageBox(nullptr, "Restore State: Internal Error - unable to find a temp file name",
                       kLoadPluginDataCaption, MB_OK);
            AudioUnitLog("Restore State: Internal Error - unable to find a temp file name\n");
        } else {
            MessageBox(nullptr,
                       "Error creating disk file for plug-in data.\nPlease correct drive access issues.",
                       file.c_str(), MB_OK);
        }
        return false;
    case statechunk::UnpackFault::NotWritten:
        if (audioUnit) {
            MessageBox(nullptr, "Restore State: Internal Error - error during WriteFile",
                       kLoadPluginDataCaption, MB_OK);
            AudioUnitLog("Restore State: Internal Error - error during WriteFile\n");
        } else {
            MessageBox(nullptr, "Error writing disk file.\nPlease create additional drive space.",
                       kLoadPluginDataCaption, MB_OK);
        }
        return false;
    case statechunk::UnpackFault::NotInflated:
        MessageBox(nullptr, "Failed to read Set File", "File Error", MB_OK);
        return false;
    case statechunk::UnpackFault::NotRead:
        // The set file's reader has told why.
        return false;
    }
    // VerifyDataFile gets the list by address and may leave it null, so whether anything was read
    // is noted beforehand. That separates a set whose components were all rejected from one that
    // was empty to begin with.
    const bool hadComponents = read->list != nullptr;
    VerifyDataFile(&read->list);
    if (read->list != nullptr)
        return true;
    if (path == StatePath::Stream) {
        MessageBox(nullptr,
                   "You appear to be trying to load data from another instrument.\nPlease select an "
                   "appropriate file.",
                   "VT Plugin", MB_OK);
        return false;
    }
    std::string text = hadComponents ? "You appear to be trying to load data from another instrument."
                                     : "You appear to be trying to open an empty Set file.";
    text += "\nPlease select an appropriate file.\n\nfile: " + file + "\n\n";
    MessageBox(nullptr, text.c_str(), "VT Plugin", MB_OK);
    return false;
}

void TonevaultPluginHostAddin::CommitSettings(const StateRead& read)
{
    if (!read.settingsOk)
        return;
    // Load advances the cursor it is given, so it works on a local copy and the layout keeps its
    // start. These blocks have already passed on the trial object in CheckStateChunk.
    unsigned char* cursor = const_cast<unsigned char*>(read.layout.setup);
    m_send.Load(&cursor, read.layout.setupLength);
}

// Lends the list to the send object for one load event. The object's own list is put back
// afterwards because DBaseMFX frees the list it holds when it is destroyed, and this one belongs
// to the caller.
void TonevaultPluginHostAddin::RunSendObjectOnLoad(VTDataList* list)
{
    VTDataList* own = m_send.GetDataList();
    m_send.SetDataList(list);
    m_send.OnLoad();
    m_send.SetDataList(own);
}

void TonevaultPluginHostAddin::SendObjectTransport(TransportEvent event)
{
    EnterCriticalSection(m_lock);
    VTDataList* own = m_send.GetDataList();
    // The set is built anew for each event, so what is sent reflects the editor's present state.
    // Without a document the list is null and nothing is sent from it, but the send object still
    // learns of the start or stop.
    m_send.SetDataList(m_doc != nullptr ? m_doc->GrpBuildDataList() : nullptr);
    switch (event) {
    case TransportEvent::Start: m_send.OnStart(0); break;
    case TransportEvent::Loop: m_send.OnLoop(0); break;
    case TransportEvent::Stop: m_send.OnStop(); break;
    }
    m_send.SetDataList(own);
    LeaveCriticalSection(m_lock);
}

// Turns one host time report into clock calls and send events, and returns the edges it saw as
// bits. The caller keeps lastPosition between calls. A change of play state gives a start or stop;
// without one, a positioned report just advances the clock.
int TonevaultPluginHostAddin::TransportStep(const HostTransport& time, double& lastPosition,
                                            TransportClock clock, void* context)
{
    int edges = 0;
    const double beat = time.positioned ? time.beat : 0;
    if (time.changed) {
        if (time.playing) {
            clock(context, MIDITimeInfo::kStart, beat);
            SendObjectTransport(TransportEvent::Start);
            // Taking the position at the start keeps the loop test below from comparing with a
            // place left over from earlier playback, so a start does not also count as a loop.
            lastPosition = time.samplePosition;
            edges |= kEdgeStart;
        } else {
            clock(context, MIDITimeInfo::kStop, beat);
            SendObjectTransport(TransportEvent::Stop);
            edges |= kEdgeStop;
        }
    } else if (time.positioned) {
        clock(context, MIDITimeInfo::kAdvance, beat);
    }
    if (time.playing && time.cycling) {
        // A position that moves backwards while cycling means the host has wrapped round. With
        // lastPosition at 96000 and a new position of 48000 the loop event fires; the next report
        // at 48512 does not fire it again, because lastPosition has followed.
        if (lastPosition > time.samplePosition) {
            SendObjectTransport(TransportEvent::Loop);
            edges |= kEdgeLoop;
        }
        lastPosition = time.samplePosition;
    }
    if (time.positioned)
        m_send.OnVSTTime(beat);
    return edges;
}

int TonevaultPluginHostAddin::SetPluginData(unsigned char* chunk, unsigned int length)
{
    StateRead read;
    // The order matters: ReadStateSet uses the layout that CheckStateChunk fills, and is not
    // reached when that check fails. Up to here neither the set nor the send object has changed.
    if (!CheckStateChunk(StatePath::Vst, chunk, length, &read) || !ReadStateSet(StatePath::Vst, &read))
        return 0;
    VTDataList* list = read.list;
    // Ownership moves to the local pointer, so the destructor of read does not free a list that
    // the document is about to receive.
    read.list = nullptr;
    EnterCriticalSection(m_lock);
    ComponentAutoUpdate(list);
    // The settings go in before the load event, so the switches restored from the chunk decide
    // whether and what the send object transmits.
    CommitSettings(read);
    RunSendObjectOnLoad(list);
    // The list is handed over last, because after this call it belongs to the document. Without a
    // document it is freed here.
    if (m_doc != nullptr)
        m_doc->SetDataList(list);
    else
        FreeListAndFiles(list);
    LeaveCriticalSection(m_lock);
    return 1;
}
