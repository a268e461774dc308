// Device settings between the studio's nodes and the Synth headers of data files, port numbers
// kept in step with port names, and data files brought up to date from their drivers.
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/DataFileServices.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/Wnd.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"
#include "midi/PortWatch.h"

using namespace studio;

namespace {

// Settings travel two ways here: SetInstrInfo pushes an edited Synth into an instrument node, its
// drivers and their data files, and DrvAddSetupInfo fills a Synth from a node. A stored port name
// outranks a stored number: UpdatePortReferences turns names into numbers, then UpdatePortNames
// copies both down to the drivers. DrvUpdateDataFile looks for the best matching driver and takes
// over its format, or falls back on matching ports by name. The last group of methods passes
// changes on to the main window and the services object. m_services may be null, in which case
// there are no ports and names come back empty.
constexpr int kPortNameLength = 256;

// A port-name part's text; empty when the part is absent.
CString PartText(const char* part, DWORD length)
{
    if (part == nullptr || length == 0)
        return CString();
    char text[kPortNameLength];
    // The scan is bounded by both the part and the buffer, so a part without a terminating zero is
    // fine. A part of 300 bytes yields at most 255 characters, which leaves room for the zero.
    const size_t n = strnlen(part, length < sizeof text ? length : sizeof text - 1);
    std::memcpy(text, part, n);
    text[n] = 0;
    return CString(text);
}

// Compares fixed-size fields that may fill their whole width without a terminator. Bytes after the
// first zero do not count.
bool SameField(const char* a, const char* b, size_t size) { return std::strncmp(a, b, size) == 0; }

}  // namespace

namespace studio {

// Replaces a part's text. The pointer is taken by reference because a shared block is swapped for
// another one, and an absent part stays absent.
void SetPartText(char*& part, DWORD& length, const char* text)
{
    if (part == nullptr || length == 0)
        return;
    // A shared block is not written in place. It is replaced by the shared block for the new text,
    // or, failing that, OwnPart must succeed before the write below; if both fail the old text
    // stays.
    if (IsSharedBlock(part)) {
        if (char* shared = SharedTextBlock(text)) {
            part = shared;
            return;
        }
        if (OwnPart(part, length) == nullptr)
            return;
    }
    // The whole part is cleared first, so a shorter name leaves no tail of the longer one before
    // it.
    std::memset(part, 0, length);
    CopyText(part, length, text);
}

CString PortName(VTBasics* services, bool in, int port)
{
    // The buffer starts zeroed, so the result is empty when there are no services. The services
    // calls get no size, so a name has to fit in these 256 bytes.
    char name[kPortNameLength] = {};
    if (services != nullptr) {
        if (in)
            services->InGetPortName(port, name);
        else
            services->OutGetPortName(port, name);
    }
    return CString(name);
}

int PortCount(VTBasics* services, bool in)
{
    // A count of zero makes the callers' port loops do nothing when there are no services.
    if (services == nullptr)
        return 0;
    return in ? services->MidiInPortsCount() : services->MidiOutPortsCount();
}

}  // namespace studio

// Searches the ports in order for an exact, case-sensitive match. If ports 1 and 3 share a name,
// the result is 1. Callers store the result in a BYTE field, kNoPort included.
int VTStudioDoc::ResolvePortName(bool in, const CString& name, const char* instrument)
{
    for (int port = 0, count = PortCount(m_services, in); port < count; ++port)
        if (std::strcmp(PortName(m_services, in, port), name) == 0)
            return port;
    // Port 0 would be another device: the instrument stays without a port until the user
    // picks one, and the monitor says why.
    if (m_services != nullptr) {
        char text[3 * kPortNameLength];
        std::snprintf(text, sizeof text,
                      "MIDI %s port \"%s\" of %s not found: the port is left unassigned",
                      in ? "IN" : "OUT", static_cast<const char*>(name), instrument);
        m_services->MonitorMsg(text);
    }
    return kNoPort;
}

// ---- Device records -----------------------------------------------------------------------------

void VTStudioDoc::SetInstrInfo(const char* name, int instance, Synth* synth, int applySpeed)
{
    // The instrument is updated before its drivers, each through the overload below. The speed is
    // set last, when the nodes already hold their new ports.
    VTDrvList* instrument = getDrvList(name, instance);
    if (instrument == nullptr || synth == nullptr)
        return;
    SetInstrInfo(instrument, synth);
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        SetInstrInfo(driver, synth);
    if (applySpeed)
        instrument->SetMaxSysExSpeed();
}

// Copies one Synth's settings into a node and, if the node has a data file with a Synth of its
// own, into that header and the file's port-name parts too.
void VTStudioDoc::SetInstrInfo(VTDrvList* node, Synth* s)
{
    if (node == nullptr || s == nullptr)
        return;
    node->m_sysexChannel = s->m_channel;
    Synth* t = GetSynth(node->m_pDataFile);
    if (t != nullptr) {
        // The second test comes later and so wins: a device whose MIDI channel follows its SysEx
        // channel gets m_channel even if the first test also held. When neither holds, both MIDI
        // channels stay as they were.
        if (DefaultMidiChannel(t) == 0)
            node->m_midiChannel = t->m_auditionChannel = s->m_auditionChannel;
        if (MidiFollowsSysEx(t))
            node->m_midiChannel = t->m_auditionChannel = s->m_channel;
    } else {
        // A node without a Synth of its own asks its first driver which rule applies. With SysEx
        // channel 4 and audition channel 9, it gets 4 if that driver's MIDI channel follows SysEx,
        // otherwise 9.
        const Synth* first =
            node->m_drivers != nullptr ? GetSynth(node->m_drivers->m_pDataFile) : nullptr;
        node->m_midiChannel =
            first != nullptr && MidiFollowsSysEx(first) ? s->m_channel : s->m_auditionChannel;
    }
    node->m_inPort = s->m_portIn;
    node->m_outPort = s->m_portOut;
    // Names are looked up again from the numbers just stored, so each pair agrees. The patch bay
    // is reached through an output port, hence the false.
    node->m_inPortName = PortName(m_services, true, s->m_portIn);
    node->m_outPortName = PortName(m_services, false, s->m_portOut);
    node->m_patchBayPortName = PortName(m_services, false, s->m_patchBayPort);
    node->m_patchBayCtrl = s->m_patchBay;
    node->m_patchBayFlags = s->m_patchBayBits;
    node->m_patchBayChannel = s->m_patchBayChannel;
    node->m_patchBayPort = s->m_patchBayPort;
    node->m_patchBayRevert = s->m_patchBayRevert;
    if (t == nullptr)
        return;
    t->m_portIn = s->m_portIn;
    t->m_portOut = s->m_portOut;
    // The header's channel goes through HoldChannel, while the node above keeps the value as it
    // was given.
    t->m_channel = HoldChannel(t, s->m_channel);
    DataFile* f = node->m_pDataFile;
    // The file carries port names as well as numbers; UpdatePortsUsingNamesOnly later reads them
    // to find the ports again. A file without one of these parts is skipped for that name.
    SetPartText(f->m_pMpin, f->m_mpinLen, node->m_inPortName);
    SetPartText(f->m_pMpot, f->m_mpotLen, node->m_outPortName);
    SetPartText(f->m_pMpby, f->m_mpbyLen, node->m_patchBayPortName);
    t->m_patchBay = s->m_patchBay;
    t->m_patchBayBits = s->m_patchBayBits;
    t->m_patchBayChannel = s->m_patchBayChannel;
    t->m_patchBayPort = s->m_patchBayPort;
    t->m_patchBayRevert = s->m_patchBayRevert;
}

// The reverse of SetInstrInfo: the node's values fill the Synth. The patch goes through
// SetSynthPatch instead of a plain assignment, and port names are not carried because the header
// holds only numbers.
void VTStudioDoc::DrvAddSetupInfo(VTDrvList* node, Synth* s)
{
    if (node == nullptr || s == nullptr)
        return;
    s->m_channel = node->m_sysexChannel;
    s->m_auditionChannel = node->m_midiChannel;
    s->m_portIn = node->m_inPort;
    s->m_portOut = node->m_outPort;
    SetSynthPatch(s, node->m_deviceId);
    s->m_patchBay = node->m_patchBayCtrl;
    s->m_patchBayBits = node->m_patchBayFlags;
    s->m_patchBayChannel = node->m_patchBayChannel;
    s->m_patchBayPort = node->m_patchBayPort;
    s->m_patchBayRevert = node->m_patchBayRevert;
}

// Sets one value, chosen by which, in the driver node and its Synth together so that the two stay
// equal. An id of 0 addresses every driver that has a Synth; another id addresses those whose
// m_instrumentId matches. It acts only for program type 5.
void VTStudioDoc::SetDriverParmValue(int id, int which, int value)
{
    if (ProgramType() != 5)
        return;
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            Synth* s = GetSynth(driver->m_pDataFile);
            if (s == nullptr || (id != 0 && s->m_instrumentId != id))
                continue;
            // The SysEx channel and the ports keep just the low eight bits of value.
            const auto byte = static_cast<BYTE>(value);
            switch (which) {
            case 0:
                driver->m_deviceId = static_cast<short>(value);
                SetSynthPatch(s, value);
                break;
            case 1:
                driver->m_sysexChannel = s->m_channel = byte;
                break;
            case 2:
                // Masking keeps the MIDI channel within 0 to 15, so 17 becomes 1.
                driver->m_midiChannel = s->m_auditionChannel = static_cast<BYTE>(value & 15);
                break;
            case 3:
                driver->m_inPort = s->m_portIn = byte;
                break;
            case 4:
                driver->m_outPort = s->m_portOut = byte;
                break;
            default:
                break;
            }
        }
}

// ---- Ports --------------------------------------------------------------------------------------

void VTStudioDoc::UpdatePortReferences()
{
    // Port numbers shift as devices come and go, so a stored name decides the number. If a name
    // saved with port 2 now belongs to port 0, the instrument gets 0. Only where no name is stored
    // does the number supply one.
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        const char* name = instrument->m_displayName;
        if (!instrument->m_inPortName.IsEmpty())
            instrument->m_inPort =
                static_cast<BYTE>(ResolvePortName(true, instrument->m_inPortName, name));
        else
            instrument->m_inPortName = PortName(m_services, true, instrument->m_inPort);
        if (!instrument->m_outPortName.IsEmpty()) {
            instrument->m_outPort =
                static_cast<BYTE>(ResolvePortName(false, instrument->m_outPortName, name));
            // Must follow the line above, since the output port may have just changed.
            instrument->SetMaxSysExSpeed();
        } else {
            instrument->m_outPortName = PortName(m_services, false, instrument->m_outPort);
        }
        if (!instrument->m_patchBayPortName.IsEmpty())
            instrument->m_patchBayPort =
                static_cast<BYTE>(ResolvePortName(false, instrument->m_patchBayPortName, name));
        else
            instrument->m_patchBayPortName =
                PortName(m_services, false, instrument->m_patchBayPort);
        // Null services means copy down only. A name that was not found therefore stays with the
        // instrument and can be matched on a later call, instead of being overwritten by a lookup
        // from the number.
        UpdatePortNames(instrument, nullptr);
    }
}

void VTStudioDoc::UpdatePortNames(VTDrvList* node, VTBasics* services)
{
    // Accepts an instrument or one of its drivers. Work starts at the owning instrument, so the
    // siblings of a driver are updated too.
    VTDrvList* instrument = GetInstrumentDrvList(node);
    if (instrument == nullptr)
        instrument = node;
    if (instrument == nullptr)
        return;
    // With services the instrument's names are refreshed from its numbers first; without them the
    // present names are taken as correct.
    if (services != nullptr) {
        instrument->m_inPortName = PortName(services, true, instrument->m_inPort);
        instrument->m_outPortName = PortName(services, false, instrument->m_outPort);
        instrument->m_patchBayPortName = PortName(services, false, instrument->m_patchBayPort);
    }
    // Drivers have no port choice of their own: numbers and names are overwritten with the
    // instrument's. The Synth headers of their data files are not touched here.
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        driver->m_inPort = instrument->m_inPort;
        driver->m_outPort = instrument->m_outPort;
        driver->m_patchBayPort = instrument->m_patchBayPort;
        driver->m_inPortName = instrument->m_inPortName;
        driver->m_outPortName = instrument->m_outPortName;
        driver->m_patchBayPortName = instrument->m_patchBayPortName;
    }
}

void VTStudioDoc::GetMidiPortNames(CStringArray& inNames, CStringArray& outNames)
{
    // Emptying the lists first makes a name's index in its list equal to its port number.
    inNames.RemoveAll();
    outNames.RemoveAll();
    for (int port = 0, count = PortCount(m_services, true); port < count; ++port)
        inNames.Add(PortName(m_services, true, port));
    for (int port = 0, count = PortCount(m_services, false); port < count; ++port)
        outNames.Add(PortName(m_services, false, port));
}

void VTStudioDoc::GetMidiPortNamesAndStoreOld() { GetMidiPortNames(m_inPortNames, m_outPortNames); }

void VTStudioDoc::UpdateMidiPortsStatusChanged()
{
    // The names are collected before either rescan runs, so the member lists describe the ports as
    // they were before it.
    GetMidiPortNames(m_inPortNames, m_outPortNames);
    struct Scan {
        int (*rescan)();
        const char* removed;
        const char* added;
    };
    for (const Scan& scan : {Scan{MidiInPortsChanged, "MIDI IN port(s) removed",
                                  "MIDI IN port(s) added"},
                             Scan{MidiOutPortsChanged, "MIDI OUT port(s) removed",
                                  "MIDI OUT port(s) added"}}) {
        // The rescan runs even without services; only the report is skipped. Bit 1 means removed
        // and bit 2 added, so a result of 3 gives both messages.
        const int changes = scan.rescan();
        if (m_services == nullptr)
            continue;
        if (changes & 1)
            m_services->MonitorMsg(scan.removed);
        if (changes & 2)
            m_services->MonitorMsg(scan.added);
    }
}

// ---- Data files from their drivers --------------------------------------------------------------

VTDrvList* VTStudioDoc::BestMatchForDrvAutoUpdate(DataFile* file)
{
    // Scores every driver in the studio against the file. Without a Synth there is nothing to
    // compare, and the result is null.
    const Synth* d = GetSynth(file);
    if (d == nullptr)
        return nullptr;
    const DFXtra* x = GetXtraHead(file);
    // sizeof does not evaluate x, so this is valid even when x is null. The extra byte leaves room
    // for a terminator if the name fills its field.
    char name[sizeof x->m_instrumentName + 1] = {};
    if (x != nullptr)
        CopyText(name, x->m_instrumentName);
    VTDrvList* best = nullptr;
    int bestScore = 0;
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            const Synth* t = GetSynth(driver->m_pDataFile);
            if (t == nullptr)
                continue;
            // A driver qualifies by instrument id, or by make and model together when the ids
            // differ.
            const bool candidate = t->m_instrumentId == d->m_instrumentId ||
                                   (SameField(t->m_make, d->m_make, sizeof t->m_make) &&
                                    SameField(t->m_model, d->m_model, sizeof t->m_model));
            if (!candidate)
                continue;
            const bool sameName = x != nullptr && SameExact(name, instrument->m_displayName);
            const bool sameInstance = x != nullptr && x->m_instance == instrument->m_instance;
            // The name weighs more than the instance: both give 224, the name alone 192, the
            // instance alone 160 and neither 128. Without the extra header each candidate scores
            // 128.
            const int score = sameName ? (sameInstance ? 224 : 192) : (sameInstance ? 160 : 128);
            // The strict comparison keeps the earliest driver in studio order on a tie. Each
            // candidate beats the starting score of 0.
            if (score > bestScore) {
                best = driver;
                bestScore = score;
            }
        }
    return best;
}

int VTStudioDoc::DrvUpdateDataFile(DataFile* file)
{
    if (file == nullptr)
        return 0;
    Synth* d = GetSynth(file);
    // An id waiting in the file is moved into its header and cleared, so it is applied once. Its
    // value is also the return value, except where no driver matched or memory ran out, which
    // return 0.
    const int pending = static_cast<int>(file->m_instrumentId);
    if (pending != 0) {
        if (d != nullptr)
            d->m_instrumentId = static_cast<WORD>(pending);
        file->m_instrumentId = 0;
    }
    if (d == nullptr || file->m_pMpin == nullptr || file->m_pMpot == nullptr)
        return pending;
    // Without services automatic updating counts as switched on. When it is switched off, no
    // driver is looked for and only the ports are adjusted.
    VTDrvList* best = m_services == nullptr || m_services->MainAutoUpdate(-1) != 0
                          ? BestMatchForDrvAutoUpdate(file)
                          : nullptr;
    if (best == nullptr) {
        UpdatePortsUsingNamesOnly(file);
        return 0;
    }
    // The file takes the driver's transfer parts and its header. A part already holding the
    // driver's bytes (a member written with this driver) is kept; only a differing part is copied,
    // all of them or none.
    const DataFile* driver = best->m_pDataFile;
    // part and partLength refer to the file's own fields, so the last loop can change the file
    // through this table. made holds a copy that belongs to this method until then.
    struct Part {
        const BYTE* from;
        DWORD length;
        BYTE*& part;
        DWORD& partLength;
        bool same = false;
        BYTE* made = nullptr;
    };
    Part parts[] = {{driver->m_pTran, driver->m_tranLen, file->m_pTran, file->m_tranLen},
                    {driver->m_pRecv, driver->m_recvLen, file->m_pRecv, file->m_recvLen},
                    {driver->m_pAudi, driver->m_audiLen, file->m_pAudi, file->m_audiLen}};
    for (Part& p : parts) {
        // A null pointer counts as length 0 on either side, so two absent parts are the same and
        // memcmp is not called for them. If the driver has no part and the file holds 40 bytes,
        // same is false and made stays null, which later removes the file's part.
        const DWORD length = p.from != nullptr ? p.length : 0;
        const DWORD held = p.part != nullptr ? p.partLength : 0;
        p.same = length == held && (length == 0 || std::memcmp(p.from, p.part, length) == 0);
        if (p.same || length == 0)
            continue;
        p.made = reinterpret_cast<BYTE*>(AllocMem(length));
        // Nothing but the id has changed in the file yet, so dropping the copies made so far
        // leaves its parts and format as they were.
        if (p.made == nullptr) {
            for (Part& q : parts)
                FreeMem(q.made, q.made != nullptr ? q.length : 0);
            return 0;
        }
        std::memcpy(p.made, p.from, length);
    }

    // The data's own time stamp, length, patch byte, window place and icon stay; the rest of
    // the format comes from the driver.
    Synth kept = *d;
    *d = *GetSynth(driver);
    d->m_lastReceiveTime = kept.m_lastReceiveTime;
    d->m_dataLength = kept.m_dataLength;
    d->m_deviceId = kept.m_deviceId;
    d->m_winLeft = kept.m_winLeft;
    d->m_winTop = kept.m_winTop;
    d->m_winWidth = kept.m_winWidth;
    d->m_winHeight = kept.m_winHeight;
    d->m_setup293 = kept.m_setup293;
    // These come from the driver's node, not its header, and must follow the copy of the whole
    // header, which would overwrite them. HoldChannel also has to see the driver's format already
    // in d.
    d->m_channel = HoldChannel(d, best->m_sysexChannel);
    d->m_portIn = best->m_inPort;
    d->m_portOut = best->m_outPort;
    d->m_patchBay = best->m_patchBayCtrl;
    d->m_auditionChannel = best->m_midiChannel;

    // The file is tied to the matched instrument, so the next search can score on both name and
    // instance. The field is cleared first to leave nothing of a longer old name.
    VTDrvList* instrument = GetInstrumentDrvList(best);
    if (DFXtra* x = GetXtraHead(file); x != nullptr && instrument != nullptr) {
        std::memset(x->m_instrumentName, 0, sizeof x->m_instrumentName);
        CopyText(x->m_instrumentName, instrument->m_displayName);
        x->m_instance = instrument->m_instance;
    }
    // A number outside the present ports has no name to look up. With two ports and m_portIn at 3,
    // the file keeps its stored name.
    if (d->m_portIn < PortCount(m_services, true))
        SetPartText(file->m_pMpin, file->m_mpinLen, PortName(m_services, true, d->m_portIn));
    if (d->m_portOut < PortCount(m_services, false))
        SetPartText(file->m_pMpot, file->m_mpotLen, PortName(m_services, false, d->m_portOut));

    // The exchange comes last because no allocation is left that could fail. Each old part is
    // freed with its old length before the file takes ownership of the copy.
    for (Part& p : parts) {
        if (p.same)
            continue;
        FreeMem(p.part, p.part != nullptr ? p.partLength : 0);
        p.part = p.made;
        p.partLength = p.made != nullptr ? p.length : 0;
    }
    return pending;
}

void VTStudioDoc::UpdatePortsUsingNamesOnly(DataFile* file)
{
    // Brings a file's ports into line with the present devices when no driver is used: the stored
    // name decides, and the number counts only if there is no name.
    Synth* d = GetSynth(file);
    if (d == nullptr)
        return;
    // Pointing at the file's fields lets one loop handle input and output alike.
    struct Side {
        bool in;
        BYTE* port;
        char*& part;
        DWORD& length;
    };
    for (const Side& side : {Side{true, &d->m_portIn, file->m_pMpin, file->m_mpinLen},
                             Side{false, &d->m_portOut, file->m_pMpot, file->m_mpotLen}}) {
        const CString name = PartText(side.part, side.length);
        const int count = PortCount(m_services, side.in);
        if (name.IsEmpty()) {
            // Without a name the number is kept if such a port exists. Port 5 with three ports
            // present becomes 0, and the name of the port chosen is then stored.
            if (*side.port >= count)
                *side.port = 0;
            SetPartText(side.part, side.length, PortName(m_services, side.in, *side.port));
            continue;
        }
        // The loop does not stop at a match, so of several ports with the same name the last one
        // is taken. If none matches, ResolvePortName tries an exact match, reports the failure to
        // the monitor and returns kNoPort.
        int found = -1;
        for (int port = 0; port < count; ++port)
            if (SameName(PortName(m_services, side.in, port), name))
                found = port;
        *side.port = static_cast<BYTE>(found >= 0 ? found
                                                  : ResolvePortName(side.in, name, GetUnitMake(file)));
    }
}

// ---- Telling the open documents -----------------------------------------------------------------

void VTStudioDoc::UpdateInstrumentDataFiles(const char* name)
{
    // Passing -1 and 0 sends the drivers' settings without announcing a change of instance.
    if (VTDrvList* instrument = getDrvList(name, -1))
        UpdateInstrumentDataFiles(instrument, -1, 0);
}

void VTStudioDoc::UpdateInstrumentDataFiles(VTDrvList* instrument, int instance, int reset)
{
    // Sends the main window one message per driver. Without a main window there is no receiver, so
    // nothing is done.
    CWnd* main = AfxGetMainWnd();
    if (instrument == nullptr || main == nullptr)
        return;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        // A fresh, zeroed record for each driver keeps one driver's values out of the next one's
        // message.
        VTDrvParmSync sync{};
        CopyText(sync.m_instrumentName, instrument->m_displayName);
        driver->GetVTDrvParmSync(m_services, &sync);
        // A reset announces new instance 0. An instance of 0 or more announces a move: with
        // instance 2 and the instrument now at 1, the record says 2 becomes 1. The cast to short
        // makes 65535 count as -1, which leaves both fields as GetVTDrvParmSync set them.
        if (reset) {
            sync.m_newInstance = 0;
        } else if (static_cast<short>(instance) >= 0) {
            sync.m_instance = static_cast<BYTE>(instance);
            sync.m_newInstance = instrument->m_instance;
        }
        Message record{};
        record.m_code = kMsgStudioDrvParmSync;
        record.m_args[0] = &sync;
        // SendMessage returns only after the message has been handled, so the record and sync may
        // live on the stack. Posting it instead would leave the receiver with dead pointers.
        main->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    }
}

void VTStudioDoc::AssignToDifferentDevice(DataFile* file)
{
    // Finds the instrument named in the file's extra header and sends out its drivers' settings
    // again. Both name and instance must match, and the first match ends the search.
    const DFXtra* x = GetXtraHead(file);
    if (x == nullptr)
        return;
    char name[sizeof x->m_instrumentName + 1];
    CopyText(name, x->m_instrumentName);
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        if (SameExact(instrument->m_displayName, name) && instrument->m_instance == x->m_instance) {
            UpdateInstrumentDataFiles(instrument, -1, 0);
            return;
        }
}

void VTStudioDoc::UpdateZoneWindow(VTDrvList* node)
{
    if (node == nullptr || m_services == nullptr)
        return;
    VTDrvList* instrument = GetInstrumentDrvList(node);
    // For an instrument, the first driver of kind 1 or 2 supplies the zone folder. Its m_make
    // takes the instrument's display name and keeps it, unlike in the driver branch below.
    if (instrument == node) {
        for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next) {
            Synth* s = GetSynth(driver->m_pDataFile);
            if (s != nullptr && (s->m_instrumentKind == 1 || s->m_instrumentKind == 2)) {
                std::memset(s->m_make, 0, sizeof s->m_make);
                CopyText(s->m_make, node->m_displayName);
                m_services->SetZoneFolder(driver->m_pDataFile);
                return;
            }
        }
        // No driver of those kinds was found, so the first driver's file is used with its make
        // unchanged.
        if (node->m_drivers != nullptr && node->m_drivers->m_pDataFile != nullptr)
            m_services->SetZoneFolder(node->m_drivers->m_pDataFile);
        return;
    }
    Synth* s = GetSynth(node->m_pDataFile);
    if (s == nullptr)
        return;
    // A driver without an instrument, or with an unnamed one, is shown under its own make.
    const char* name = instrument != nullptr ? instrument->m_displayName : "";
    if (name[0] == 0) {
        m_services->SetZoneFolder(node->m_pDataFile);
        return;
    }
    // The display name stands in for the make only during the SetZoneFolder call. The whole field
    // is saved and restored byte for byte, so a make without a terminator survives.
    char saved[sizeof s->m_make];
    std::memcpy(saved, s->m_make, sizeof saved);
    std::memset(s->m_make, 0, sizeof s->m_make);
    CopyText(s->m_make, name);
    m_services->SetZoneFolder(node->m_pDataFile);
    std::memcpy(s->m_make, saved, sizeof saved);
}
