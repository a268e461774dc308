// AutoSense: the module INI's inquiry settings, the reply checks, the worker's two search
// methods (and the older inquiry variant), and the progress dialog that shows the worker's
// posted reports and takes the replies from the MIDI input.
#include "studio/AutoSense.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "midi/InAMidi.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

namespace autosense {

namespace {

constexpr const char* kInquirySection = "Device Inquiry";
constexpr const char* kPreSection = "Pre Device Inquiry";
// Bounds on what a module INI may ask for.
constexpr int kMaxRecords = 64;
constexpr int kMaxPreBytes = 1024;
constexpr int kMaxSleepMs = 10000;
constexpr int kMaxSeparationMs = 5000;
constexpr int kMaxRepeats = 16;

int Int(const char* ini, const char* key, int defaultValue, const char* section = kInquirySection)
{
    return studio::IniInt(ini, key, defaultValue, section);
}

}  // namespace

// Reads the inquiry sections of a module INI into bounded values that the search loops rely on.
// With old set it serves DeviceInquiryOld, which takes no open reply length and no device number
// -1, compares four ASCII bytes and has no minimum version or response count.
InquirySettings ReadInquirySettings(const char* ini, bool old)
{
    InquirySettings s;
    s.enable = Int(ini, "Enable", 0);
    s.oldMode = Int(ini, "OldMode", 0);
    s.errorUrl = studio::IniText(ini, "ErrorURL", 255, kInquirySection);
    s.idSize = Int(ini, "IDSize", 1);
    s.id[0] = static_cast<BYTE>(Int(ini, "ID1", 0));
    s.id[1] = static_cast<BYTE>(Int(ini, "ID2", 0));
    s.id[2] = static_cast<BYTE>(Int(ini, "ID3", 0));
    s.length = Int(ini, "Length", 0);
    // A Length of 0 stands for the usual reply size: 15 with a one-byte manufacturer ID, 17 with a
    // longer one. A negative Length accepts replies of various sizes and is folded into -1; the
    // old variant needs a real size for its buffer, so it takes the usual one instead.
    if (s.length == 0 || (old && s.length < 0))
        s.length = s.idSize == 1 ? 15 : 17;
    else if (s.length < -1)
        s.length = -1;
    s.chMin = Int(ini, "ChMin", 0);
    s.chMax = Int(ini, "ChMax", 15);
    const int lowest = old ? 0 : -1;
    // The limits are held separately, not against each other. If ChMin ends above ChMax, the
    // device loops run no pass and the search ends as not found.
    s.chMin = std::clamp(s.chMin, lowest, 127);
    s.chMax = std::clamp(s.chMax, lowest, 127);
    s.separation = std::clamp(Int(ini, "Separation", 30), 0, kMaxSeparationMs);
    s.repeats = std::clamp(Int(ini, "Repeats", 1), 1, kMaxRepeats);
    s.defaultInPort = studio::IniText(ini, "MacDefaultMidiInPort", 255, kInquirySection);
    s.defaultOutPort = studio::IniText(ini, "MacDefaultMidiOutPort", 255, kInquirySection);
    const int count = std::clamp(Int(ini, "NumInquiry", 1), 0, kMaxRecords);
    static const char* const kFamily[4] = {"Family1", "Family2", "Member1", "Member2"};
    static const char* const kAscii[5] = {"ASCII1", "ASCII2", "ASCII3", "ASCII4", "ASCII5"};
    for (int n = 1; n <= count; ++n) {
        char section[64];
        std::snprintf(section, sizeof section, "%s %d", kInquirySection, n);
        IdentityRecord r;
        // A missing key gives -1, which RecordMatches skips. A value of 128 to 255 turns negative
        // in the cast and is skipped too: 200 becomes -56. Data bytes inside a SysEx message stay
        // below 128, so no comparable value is lost.
        for (int i = 0; i < 4; ++i)
            r.family[i] = static_cast<int8_t>(Int(ini, kFamily[i], -1, section));
        for (int i = 0; i < (old ? 4 : 5); ++i)
            r.ascii[i] = static_cast<int8_t>(Int(ini, kAscii[i], -1, section));
        r.select = std::max(Int(ini, "Select", 0, section), 0);
        if (!old) {
            r.minimumVersion = Int(ini, "ASCIIisMinimumVersion", 0, section);
            r.nthResponse = std::max(Int(ini, "nthResponse", 1, section), 1);
        }
        s.records.push_back(r);
    }
    return s;
}

// Reads the bytes to send before the inquiry, from keys named by their position: a Size of 3 reads
// the keys "0", "1" and "2". A missing key contributes a 0 byte, and a missing Size gives an empty
// result, for which the caller sends nothing.
std::vector<BYTE> PreInquiryBytes(const char* ini, int* sleepMs)
{
    std::vector<BYTE> bytes;
    const int size = std::clamp(Int(ini, "Size", 0, kPreSection), 0, kMaxPreBytes);
    for (int n = 0; n < size; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", n);
        bytes.push_back(static_cast<BYTE>(Int(ini, key, 0, kPreSection)));
    }
    if (sleepMs != nullptr)
        *sleepMs = std::clamp(Int(ini, "Sleep", 0, kPreSection), 0, kMaxSleepMs);
    return bytes;
}

// Tests for the MIDI identity reply: F0 7E, the device number, 06 02, then data up to a closing
// F7. The device number in byte 2 is left unchecked because it is part of the answer; FoundDevice
// interprets it. The size test comes first, so the indexing stays inside the reply.
bool IsIdentityReply(const BYTE* reply, size_t size)
{
    return reply != nullptr && size >= 6 && reply[0] == 0xF0 && reply[1] == 0x7E &&
           reply[3] == 0x06 && reply[4] == 0x02 && reply[size - 1] == 0xF7;
}

// Returns the offset of the family bytes in a reply that fits the settings, or -1. RecordMatches
// reads nine bytes from there without a size of its own, so a caller must not go on after -1.
int IdentityDataStart(const InquirySettings& settings, const BYTE* reply, size_t size)
{
    if (!IsIdentityReply(reply, size))
        return -1;
    if (settings.length != -1 && size != static_cast<size_t>(settings.length))
        return -1;
    // The manufacturer ID starts at byte 5 and takes one or three bytes, so the data starts at 6
    // or 8. With nine more bytes that makes 15 or 17, the usual lengths. The size check below must
    // also stay ahead of the reads of bytes 6 and 7.
    const int start = settings.idSize == 1 ? 6 : 8;
    // Nine identity bytes follow the manufacturer ID, the last of which is the closing F7 in a
    // reply of the usual length.
    if (size < static_cast<size_t>(start) + 9)
        return -1;
    if (reply[5] != settings.id[0])
        return -1;
    if (settings.idSize != 1 && (reply[6] != settings.id[1] || reply[7] != settings.id[2]))
        return -1;
    return start;
}

// Compares nine bytes at data with a record, where a negative record byte fits whatever the reply
// holds. The family and member bytes have to match in both modes; the ASCII bytes either match one
// by one or count as a version that must be at least the record's.
bool RecordMatches(const IdentityRecord& record, const BYTE* data)
{
    for (int i = 0; i < 4; ++i)
        if (record.family[i] >= 0 && static_cast<BYTE>(record.family[i]) != data[i])
            return false;
    if (record.minimumVersion == 0) {
        for (int i = 0; i < 5; ++i)
            if (record.ascii[i] >= 0 && static_cast<BYTE>(record.ascii[i]) != data[4 + i])
                return false;
        return true;
    }
    // Both numbers are built from the same positions, first byte highest, so leaving out a
    // negative record byte keeps them comparable. A record of 1, 2, -1, -1 needs 0x0102; a reply
    // with 1, 5 has 0x0105 and passes, one with 1, 1 fails. If the four bytes are all negative,
    // both sides are 0 and the record matches. The fifth byte plays no part here.
    uint32_t have = 0, need = 0;
    for (int i = 0; i < 4; ++i) {
        if (record.ascii[i] < 0)
            continue;
        have = have << 8 | data[4 + i];
        need = need << 8 | static_cast<BYTE>(record.ascii[i]);
    }
    return have >= need;
}

int FoundDevice(BYTE replyDevice, int asked)
{
    // A reply of 127 names all devices rather than one, so the number asked for is used: asked 5
    // gives 5, and asked -1 gives 0. Otherwise the reply's own number wins, so asking 127 and
    // getting 16 gives 16.
    if (replyDevice == 127 && asked != 127)
        return asked < 0 ? 0 : asked & 0x7F;
    return replyDevice;
}

// Turns packed versions into the phrase for the not-found message. Versions 1.2 and 1.3 give "
// with OS v1.2 or 1.3", or with minimumVersion " with OS v1.2, 1.3 or higher".
std::string VersionText(const std::vector<DWORD>& versions, bool minimumVersion)
{
    std::vector<std::string> parts;
    for (DWORD element : versions) {
        std::string part;
        for (int b = 0; b < 4; ++b) {
            // The first version byte is the lowest one, as the searches pack it, and 255 is a
            // record's -1 and is left out: 0xFFFF0201 gives "1.2".
            const BYTE value = static_cast<BYTE>(element >> (8 * b));
            if (value == 255)
                continue;
            if (!part.empty())
                part += '.';
            part += std::to_string(value);
        }
        parts.push_back(part);
    }
    std::string joined;
    bool printed = false;
    for (size_t n = 0; n < parts.size(); ++n) {
        printed = printed || !parts[n].empty();
        if (n > 0)
            joined += (!minimumVersion && n + 1 == parts.size()) ? " or " : ", ";
        joined += parts[n];
    }
    // If no element has a byte to print, the phrase is dropped as a whole, and NotFoundText then
    // leaves out its upgrade hint as well.
    if (!printed)
        return std::string();
    return " with OS v" + joined + (minimumVersion ? " or higher" : "");
}

std::string NotFoundText(const char* instrument, const std::string& versionText,
                         bool preferencesWay)
{
    std::string text = "A compatible ";
    text += instrument != nullptr && instrument[0] != 0 ? instrument : "Unknown Instrument";
    text += versionText;
    text += " was not detected.\n\nPlease verify that it is connected and running then try "
            "again.\nAlternately, manually configure the MIDI setup";
    text += preferencesWay ? " using Preferences." : " using the Studio Window Settings button.";
    if (!versionText.empty())
        text += "\n\nCheck your unit's OS and upgrade if applicable. ";
    return text;
}

// Returns the full path of the document to open after a failed search, or empty text when the name
// is refused. The name comes from the module's INI and the result goes to OpenFileExt, so the
// steps narrow it to an existing .pdf, .html or .txt file below the module's folder.
std::string ErrorDocument(const char* instrumentFolder, const char* moduleFolder,
                          const char* errorUrl)
{
    namespace fs = std::filesystem;
    if (errorUrl == nullptr || errorUrl[0] == 0 || !studio::StaysBelow(errorUrl))
        return std::string();
    // Refusing the colon rules out drive letters and URL schemes, which would lead away from the
    // instrument folder.
    for (const char* c = errorUrl; *c != 0; ++c)
        if (static_cast<unsigned char>(*c) < 32 || *c == ':')
            return std::string();
    std::string relative = errorUrl;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string extension = fs::path(relative).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".pdf" && extension != ".html" && extension != ".txt")
        return std::string();
    std::string base = instrumentFolder != nullptr ? instrumentFolder : "";
    std::replace(base.begin(), base.end(), '\\', '/');
    std::string module = moduleFolder != nullptr ? moduleFolder : "";
    std::replace(module.begin(), module.end(), '\\', '/');
    if (module.empty() || !studio::StaysBelow(module.c_str()))
        return std::string();
    std::error_code error;
    // Links and dot segments are resolved on both paths before they are compared. Both start from
    // the instrument folder, so the INI's name has to include the module's folder: for a module
    // "Abc" it reads "Abc/help.pdf".
    const fs::path root = fs::weakly_canonical(fs::path(base) / module, error);
    if (error)
        return std::string();
    const fs::path document = fs::weakly_canonical(fs::path(base) / relative, error);
    if (error || !fs::is_regular_file(document, error))
        return std::string();
    // Inside the module's folder after every link is followed.
    const auto mismatch = std::mismatch(root.begin(), root.end(), document.begin(), document.end());
    // The paths are compared element by element, so a folder "Abc2" does not pass for "Abc". The
    // document lies inside when the comparison has used up the whole root.
    if (mismatch.first != root.end())
        return std::string();
    return document.string();
}

}  // namespace autosense

// ---- The worker ---------------------------------------------------------------------------------

namespace {

// cancelState is 0 while the search may go on, 1 when this dialog is cancelled, and this value
// when the whole series is. In the last case the worker also sets StudioDoc.m_stopAutoConfigure.
constexpr int kCancelAll = 2;
constexpr UINT kCancelAllCommand = 102;
constexpr UINT kCloseTimer = 1;
constexpr UINT kSelectSet = 32985;
constexpr UINT kSetWindowPorts = 33037;
constexpr int kProgress = 16008;
constexpr int kNameText = 16004;
constexpr int kDeviceText = 16006;
constexpr int kInTextId = 16005;
constexpr int kOutTextId = 16007;
// How long the search waits for the dialog to take what the MIDI input took in time.
constexpr int kCatchUpMs = 5000;

// The running worker; null when none.
std::atomic<CWinThread*> AutosenseThread{nullptr};
// Set before the thread starts and cleared as the worker's last step. The close timer waits for
// it, which keeps the dialog alive for as long as the worker uses it.
std::atomic<bool> WorkerRunning{false};
// The missing-ports message was shown in this run.
bool tempNoMessage = false;

// The MIDI device inquiry request. The searches copy it and put the device number into byte 2 of
// the copy, so this template stays unchanged.
BYTE SysXDeviceInquiry[6] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

UINT AutosenseThreadEntry(void* argument)
{
    auto* dialog = static_cast<DrvAutoConfig*>(argument);
    dialog->PerformAutoConfig();
    // The pointer is cleared before the flag, because CreateAutosenseThread refuses a new run
    // while either is set. Once the flag is false the timer may close the dialog, so nothing after
    // it may touch the dialog.
    AutosenseThread.store(nullptr);
    WorkerRunning.store(false);
    return 0;
}

// Gives null when the driver, its data file or the synth is missing, so callers have one test to
// make.
Synth* SynthOf(VTDrvList* driver)
{
    return driver != nullptr && driver->m_pDataFile != nullptr ? driver->m_pDataFile->m_pShdr
                                                                : nullptr;
}

BYTE& At(Synth* synth, size_t offset) { return reinterpret_cast<BYTE*>(synth)[offset]; }

// The bytes at offsets 190 and 191 are the lowest and highest number the driver accepts, both
// included. Configure falls back to the lower one for a found number outside them.
bool Within(int n, const Synth* synth)
{
    return n >= studio::SynthByte(synth, 190) && n <= studio::SynthByte(synth, 191);
}

bool SingleInstrument(VTBasics* services)
{
    return services != nullptr && services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram;
}

// The reply's first SysEx message passes one of the driver's SysEx descriptors (a driver
// without descriptors takes any reply of the right size).
bool PassesDescriptors(VTDrvList* driver, const BYTE* reply, int length)
{
    if (driver->m_sysexMap.GetCount() == 0)
        return true;
    // end stops on the first F7, so end + 1 is the length of the first message with its
    // terminator, and what follows it in the buffer is not validated. A reply without F7, an empty
    // one included, fails before its first byte is looked at.
    int end = 0;
    while (end < length && reply[end] != 0xF7)
        ++end;
    if (end == length || reply[0] != 0xF0)
        return false;
    for (int i = 0; i < driver->m_sysexMap.GetCount(); ++i)
        if (driver->m_sysexMap.GetAt(i)->Validate(driver->m_pDataFile, reply, end + 1))
            return true;
    return false;
}

}  // namespace

// Returns 0 when the thread could not be created. If a worker is already running it returns 1
// without starting another.
int CreateAutosenseThread(DrvAutoConfig* dialog)
{
    if (AutosenseThread.load() != nullptr || WorkerRunning.load())
        return 1;
    // The flag goes up before the thread starts, since a quick worker could end and clear it
    // before AfxBeginThread returns.
    WorkerRunning.store(true);
    CWinThread* thread = AfxBeginThread(AutosenseThreadEntry, dialog);
    if (thread == nullptr) {
        WorkerRunning.store(false);
        return 0;
    }
    CWinThread* none = nullptr;
    // The worker may already have ended and cleared it.
    if (WorkerRunning.load())
        AutosenseThread.compare_exchange_strong(none, thread);
    dialog->worker = thread;
    return 1;
}

// Tries up to eleven times with 10 ms pauses, about a tenth of a second, and then drops the
// message without a sign. Reports that carry allocated memory therefore call PostMessage
// themselves, so that they can free it on failure.
void DrvAutoConfig::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int attempt = 0; attempt < 11; ++attempt) {
        if (PostMessage(message, wParam, lParam))
            return;
        Sleep(10);
    }
}

// The text is copied to the heap because the dialog reads it later, on its own thread. A
// successful post hands the copy to the kError handler, which frees it; after a failed one it is
// freed here.
void DrvAutoConfig::PostError(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    if (!PostMessage(kError, 0, reinterpret_cast<LPARAM>(copy)))
        delete[] copy;
}

void DrvAutoConfig::ClearReply()
{
    HsCriticalLock hold(&replyLock);
    replyBytes.clear();
    replyReceived = false;
}

bool DrvAutoConfig::TakeReply(std::vector<BYTE>* bytes, int* port, DWORD arrivedBy)
{
    HsCriticalLock hold(&replyLock);
    // The difference is read as signed so that the test holds when the millisecond counter wraps:
    // a reply at 5 against a limit of 0xFFFFFFFB gives 10 and counts as late. A taken reply stays
    // in place until ClearReply or a newer message.
    if (!replyReceived || static_cast<int32_t>(replyTime - arrivedBy) > 0)
        return false;
    const size_t keep = std::min<size_t>(replyBytes.size(), 1000);
    bytes->assign(replyBytes.begin(), replyBytes.begin() + static_cast<long>(keep));
    *port = replyPort;
    return true;
}

// A reply the device sent in time counts though the main thread, busy elsewhere, has not handed
// it to the dialog yet: the wait for a reply is the device's, not the program's.
bool DrvAutoConfig::TakeReplyInTime(std::vector<BYTE>* bytes, int* port)
{
    // The limit is fixed before catching up. The second try thus accepts a reply that had arrived
    // by now but was still queued, and refuses one that came during the catch-up.
    const DWORD now = GetCurrentTime();
    return TakeReply(bytes, port, now) || (CatchUp() && TakeReply(bytes, port, now));
}

bool DrvAutoConfig::CatchUp()
{
    if (!WaitForMidiInPosted(kCatchUpMs))
        return false;
    // The marker is queued behind the MIDI messages already posted to the dialog, which handles
    // them in order. When its number comes back, OnMidiIn has run for those messages. A new number
    // for each call keeps the echo of an abandoned wait from ending this one.
    const unsigned asked = ++catchUpAsked;
    Post(kCaughtUp, asked);
    const DWORD start = GetCurrentTime();
    while (caughtUp.load() != asked) {
        // Cancelling ends the wait early. The unsigned difference keeps the time limit right
        // across a wrap of the counter.
        if (cancelState.load() != 0 || GetCurrentTime() - start > static_cast<DWORD>(kCatchUpMs))
            return false;
        Sleep(2);
    }
    return true;
}

// The worker's whole run, on its own thread. A module INI with Enable set gets the identity
// inquiry; otherwise a driver's data set is requested and the answer checked against that driver.
void DrvAutoConfig::PerformAutoConfig()
{
    Sleep(100);
    char ini[studio::kPathLength] = {};
    instrument->GetIniPath(ini);
    if (studio::IniInt(ini, "Enable", 0, "Device Inquiry") != 0)
        DeviceInquiry(ini);
    else
        RequestMethod();
}

// Looks for the device by requesting data with trial settings. The channel, input and output are
// written into the synth itself, because the request takes it as its argument, and the first
// answer that fits ends the search. The outcome goes to the dialog as kFound or kNotFound.
void DrvAutoConfig::RequestMethod()
{
    const bool hostLink = services->MainEnvironment(-1) == 3;
    // The driver to ask: one marked for it, else the one with the smallest data set.
    VTDrvList* chosen = nullptr;
    for (VTDrvList* d = instrument->m_drivers; d != nullptr; d = d->m_next)
        if (Synth* s = SynthOf(d); s != nullptr && studio::SynthByte(s, 296) != 0) {
            chosen = d;
            break;
        }
    if (chosen == nullptr && SynthOf(instrument->m_drivers) != nullptr) {
        chosen = instrument->m_drivers;
        // The replacement must be strictly smaller, so the first of equal drivers stays. Drivers
        // without data, with bit value 2 in byte 280 or with a non-zero byte 175 do not replace
        // the choice.
        for (VTDrvList* d = chosen->m_next; d != nullptr; d = d->m_next) {
            Synth* s = SynthOf(d);
            if (s != nullptr && s->m_dataLength > 0 && s->m_dataLength < SynthOf(chosen)->m_dataLength &&
                (studio::SynthByte(s, 280) & 2) == 0 && studio::SynthByte(s, 175) == 0)
                chosen = d;
        }
    }
    Synth* synth = SynthOf(chosen);
    // A data set of 2001 bytes or more is requested just from a driver marked by byte 296; with no
    // data length there is nothing to request.
    if (synth == nullptr || (synth->m_dataLength >= 2001 && studio::SynthByte(synth, 296) == 0) ||
        synth->m_dataLength == 0) {
        Post(kNotFound, 0, 0);
        return;
    }
    const DWORD length = synth->m_dataLength;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[length]());
    if (buffer == nullptr) {
        Post(kNotFound, 0, 0);
        return;
    }
    // The trial settings overwrite these fields. They are put back when the search ends without a
    // find, while a find returns early and leaves the working values in the synth.
    const BYTE savedChannel = synth->m_channel;
    const BYTE savedIn = synth->m_portIn;
    const BYTE savedOut = synth->m_portOut;
    // When m_channelPos is 0, one round with channel 0 is enough. Otherwise the driver's range is
    // tried, with a high end below the low one raised to it.
    int low = 0, high = 0;
    if (synth->m_channelPos != 0) {
        low = studio::SynthByte(synth, 190);
        high = std::max<int>(low, studio::SynthByte(synth, 191));
    }
    const int channels = high - low + 1;
    // The bar counts probes from 0, so its end is the total less one: 2 outputs, 3 inputs and 16
    // channels make 96 probes and a range of 0 to 95.
    Post(kRange, static_cast<WPARAM>(std::max(outCount * inCount * channels - 1, 0)));
    Post(kName);
    int probes = 0;
    bool stop = false;
    for (int c = low; c <= high && !stop; ++c) {
        synth->m_channel = static_cast<BYTE>(c);
        // Byte 297 affects the display alone: when it is 0, channel 0 is shown as 1.
        Post(kDevice, static_cast<WPARAM>(c + (studio::SynthByte(synth, 297) == 0 ? 1 : 0)));
        for (int i = 0; i < inCount && !stop; ++i) {
            if (!hostLink)
                inText = studio::PortName(services, true, i);
            Post(kInText);
            synth->m_portIn = static_cast<BYTE>(i);
            for (int j = 0; j < outCount; ++j, ++probes) {
                if (!hostLink)
                    outText = studio::PortName(services, false, j);
                Post(kOutText, static_cast<WPARAM>(probes));
                synth->m_portOut = static_cast<BYTE>(j);
                if (cancelState.load() != 0) {
                    if (cancelState.load() == kCancelAll)
                        StudioDoc.m_stopAutoConfigure = 1;
                    stop = true;
                    break;
                }
                std::memset(buffer.get(), 0, length);
                int result;
                if (synth->m_usesMacros != 0) {
                    DataFile* file = chosen->m_pDataFile;
                    if (file->m_pRecv == nullptr || file->m_recvLen == 0) {
                        stop = true;
                        break;
                    }
                    // The macro's code is also placed in the services for this one call and
                    // cleared right after it, so that no pointer to this driver's code stays
                    // behind.
                    services->m_macroCode = file->m_pRecv;
                    services->m_macroCodeLength = file->m_recvLen;
                    result = services->MidiMacro(synth, file->m_pRecv, buffer.get(), length,
                                                 static_cast<BYTE>(c), -1, 0);
                    services->m_macroCode = nullptr;
                    services->m_macroCodeLength = 0;
                } else {
                    result = services->MidiIO(1, buffer.get(), synth);
                }
                // A result of -3 moves on to the next output. Other negative results end the whole
                // search, and not found is reported after the old settings are back.
                if (result == -3)
                    continue;
                if (result < 0) {
                    stop = true;
                    break;
                }
                // The exact length fits, and so does a reply of 10 bytes or more when bit value 2
                // of the receive flags is clear. The count passed on is held to the buffer's
                // length, so the descriptor check cannot read past it.
                const bool sized = static_cast<DWORD>(result) == length ||
                                   (result >= 10 && (synth->m_receiveFlags & 2) == 0);
                if (sized && PassesDescriptors(chosen, buffer.get(), std::min<int>(result, static_cast<int>(length)))) {
                    instrument->m_inPort = static_cast<BYTE>(i);
                    instrument->m_outPort = static_cast<BYTE>(j);
                    instrument->m_sysexChannel = static_cast<BYTE>(c);
                    if (studioWindow != nullptr)
                        StudioDoc.UpdatePortNames(instrument, services);
                    Post(kFound, static_cast<WPARAM>(-1));
                    return;
                }
            }
        }
    }
    synth->m_channel = savedChannel;
    synth->m_portIn = savedIn;
    synth->m_portOut = savedOut;
    if (cancelState.load() == 0)
        Post(kNotFound, 0, 0);
}

// Sends the identity request for each device number through each output and takes the reply from
// whichever input delivers it, so the inputs are not looped over. The replies come by way of the
// dialog: OnMidiIn stores them on the main thread and TakeReplyInTime fetches them here. A match
// ends in Configure.
void DrvAutoConfig::DeviceInquiry(const char* ini)
{
    autosense::InquirySettings s = autosense::ReadInquirySettings(ini, false);
    if (s.oldMode != 0) {
        DeviceInquiryOld(ini);
        return;
    }
    Synth* first = SynthOf(instrument->m_drivers);
    if (first == nullptr) {
        PostError(instrument->m_drivers == nullptr
                      ? "AutoConfigDeviceInquiry Internal Error! dlg->DrvList->InstrDrvList == NULL"
                      : "AutoConfigDeviceInquiry Internal Error! dlg->DrvList->InstrDrvList->DataFile == NULL");
        return;
    }
    const bool hostLink = services->MainEnvironment(-1) == 3;
    Post(kRange, static_cast<WPARAM>(std::max((s.chMax - s.chMin + 1) * outCount - 1, 0)));
    Post(kName);
    inText = "Any MIDI IN port";
    Post(kInText);

    // If the INI names both default ports and both are present, no inquiry is sent: the instrument
    // is configured on them with device 0 and set 0. If one is missing, the normal search follows.
    if (!s.defaultInPort.IsEmpty() && !s.defaultOutPort.IsEmpty()) {
        int in = -1, out = -1;
        for (int i = 0; i < inCount && in < 0; ++i) {
            const CString name = studio::PortName(services, true, i);
            if (!name.IsEmpty() && studio::SameName(name, s.defaultInPort))
                in = i;
        }
        for (int j = 0; j < outCount && out < 0; ++j) {
            const CString name = studio::PortName(services, false, j);
            if (!name.IsEmpty() && studio::SameName(name, s.defaultOutPort))
                out = j;
        }
        if (in >= 0 && out >= 0) {
            {
                HsCriticalLock hold(&replyLock);
                replyPort = in;
            }
            Configure(0, in, out, 0, true);
            ClearReply();
            return;
        }
    }

    int probes = 0;
    bool matched = false;
    int foundDevice = 0, foundIn = 0, foundOut = 0, foundSet = 0;
    std::vector<BYTE> reply;
    for (int pass = 0; pass < s.repeats; ++pass) {
        for (int d = s.chMin; d <= s.chMax; ++d) {
            const int shown = d < 0 ? 127 : d;
            Post(kDevice, static_cast<WPARAM>(shown + (studio::SynthByte(first, 297) == 0 ? 1 : 0)));
            for (int j = 0; j < outCount; ++j) {
                if (!hostLink)
                    outText = studio::PortName(services, false, j);
                Post(kOutText, static_cast<WPARAM>(probes++));
                if (cancelState.load() != 0) {
                    if (cancelState.load() == kCancelAll)
                        StudioDoc.m_stopAutoConfigure = 1;
                    ClearReply();
                    return;
                }
                // An answer still held from the previous output must not be credited to this one,
                // so the slot is emptied before sending.
                ClearReply();
                BYTE inquiry[6];
                std::memcpy(inquiry, SysXDeviceInquiry, sizeof inquiry);
                // Device -1 becomes 127 here, so both send the same bytes. They differ later, when
                // FoundDevice reads a reply of 127 as device 0 for -1 and keeps 127 for 127.
                inquiry[2] = static_cast<BYTE>(d & 0x7F);
                services->SendDataPort(inquiry, sizeof inquiry, static_cast<BYTE>(j));
                // This pause is the time the device has to answer; replies that arrive after it do
                // not count for this output.
                Sleep(static_cast<DWORD>(s.separation));
                int port = 0;
                if (!TakeReplyInTime(&reply, &port))
                    continue;
                const int start = autosense::IdentityDataStart(s, reply.data(), reply.size());
                if (start < 0)
                    continue;
                const int n = autosense::FoundDevice(reply[2], d);
                for (autosense::IdentityRecord& record : s.records) {
                    if (!autosense::RecordMatches(record, reply.data() + start))
                        continue;
                    // With nthResponse 2, the first match is remembered and the remaining outputs
                    // are still asked; a second match configures at once with its own output. If
                    // several records fit one reply without reaching their count, the last of them
                    // is remembered.
                    ++record.matches;
                    matched = true;
                    foundDevice = n;
                    foundIn = port;
                    foundOut = j;
                    foundSet = record.select;
                    if (record.matches >= record.nthResponse) {
                        Configure(n, port, j, record.select, true);
                        ClearReply();
                        return;
                    }
                }
            }
            // A remembered match is used once the outputs of its device number are done, even if
            // its count was not reached. The count therefore grows across the outputs of one
            // device number, not across numbers or passes.
            if (matched) {
                Configure(foundDevice, foundIn, foundOut, foundSet, true);
                ClearReply();
                return;
            }
        }
    }
    // One element per record carries its first four ASCII bytes, lowest first, with -1 becoming
    // 255, as VersionText expects. A successful post hands the list to OnNotFound; otherwise it is
    // freed here. The first record decides whether the versions read as a minimum.
    auto* versions = new std::vector<DWORD>;
    for (const autosense::IdentityRecord& record : s.records) {
        DWORD element = 0;
        for (int b = 0; b < 4; ++b)
            element |= static_cast<DWORD>(static_cast<BYTE>(record.ascii[b])) << (8 * b);
        versions->push_back(element);
    }
    const LPARAM minimum = s.records.empty() ? 0 : s.records.front().minimumVersion;
    if (!PostMessage(kNotFound, reinterpret_cast<WPARAM>(versions), minimum))
        delete versions;
    ClearReply();
}

// The older inquiry, which also loops over the inputs and reads each answer directly with
// GetDataVector instead of through the dialog. It configures on the first match and does not count
// responses.
void DrvAutoConfig::DeviceInquiryOld(const char* ini)
{
    const autosense::InquirySettings s = autosense::ReadInquirySettings(ini, true);
    Synth* first = SynthOf(instrument->m_drivers);
    const bool hostLink = services->MainEnvironment(-1) == 3;
    const int devices = s.chMax - s.chMin + 1;
    Post(kRange, static_cast<WPARAM>(std::max(outCount * inCount * devices - 1, 0)));
    Post(kName);
    // The length is positive here, because ReadInquirySettings with old set replaces zero and
    // negative values by 15 or 17.
    std::vector<BYTE> buffer(static_cast<size_t>(s.length));
    int probes = 0;
    for (int d = s.chMin; d <= s.chMax; ++d) {
        Post(kDevice, static_cast<WPARAM>(d + (first != nullptr && studio::SynthByte(first, 297) == 0 ? 1 : 0)));
        for (int j = 0; j < inCount; ++j) {
            if (!hostLink)
                inText = studio::PortName(services, true, j);
            Post(kInText);
            for (int k = 0; k < outCount; ++k) {
                if (!hostLink)
                    outText = studio::PortName(services, false, k);
                Post(kOutText, static_cast<WPARAM>(probes++));
                if (cancelState.load() != 0) {
                    if (cancelState.load() == kCancelAll)
                        StudioDoc.m_stopAutoConfigure = 1;
                    return;
                }
                BYTE inquiry[6];
                std::memcpy(inquiry, SysXDeviceInquiry, sizeof inquiry);
                inquiry[2] = static_cast<BYTE>(d & 0x7F);
                services->SetDeferredRequest(inquiry, sizeof inquiry, static_cast<BYTE>(k));
                std::fill(buffer.begin(), buffer.end(), 0);
                const int result = services->GetDataVector(buffer.data(), static_cast<unsigned>(buffer.size()),
                                                           static_cast<BYTE>(j));
                // A result of -19 or an answer of another length moves on to the next output.
                // Other negative results end the search at once as not found.
                if (result == -19 || (result >= 0 && result != s.length))
                    continue;
                if (result < 0) {
                    Post(kNotFound, 0, 0);
                    return;
                }
                const int start = autosense::IdentityDataStart(s, buffer.data(), buffer.size());
                if (start < 0)
                    continue;
                for (const autosense::IdentityRecord& record : s.records) {
                    // Bytes 0 to 7 only: no ASCII5 in this variant.
                    autosense::IdentityRecord shortRecord = record;
                    shortRecord.ascii[4] = -1;
                    if (!autosense::RecordMatches(shortRecord, buffer.data() + start))
                        continue;
                    // A reply of 127 is replaced by the number asked for, as in FoundDevice; that
                    // number cannot be negative here, since old holds ChMin at 0 or above.
                    const int n = buffer[2] == 127 ? d : buffer[2];
                    inText = studio::PortName(services, true, j);
                    Configure(n, j, k, record.select, false);
                    return;
                }
            }
        }
    }
    auto* versions = new std::vector<DWORD>;
    if (!s.records.empty()) {
        // Just the first record is packed, so the message of this variant names at most one
        // version. Without records the list is empty and no version is named.
        DWORD element = 0;
        for (int b = 0; b < 4; ++b)
            element |= static_cast<DWORD>(static_cast<BYTE>(s.records.front().ascii[b])) << (8 * b);
        versions->push_back(element);
    }
    if (!PostMessage(kNotFound, reinterpret_cast<WPARAM>(versions), 0))
        delete versions;
}

// Writes the found ports and device number into the instrument, its drivers and their synths, then
// reports to the dialog. Without full, as the older inquiry calls it, the ports and device numbers
// are still set, but the auto-sensed mark, SysEx speed, MIDI channels and data files are left
// alone.
void DrvAutoConfig::Configure(int n, int inPort, int outPort, int set, bool full)
{
    VTDrvList* node = instrument;
    Synth* first = SynthOf(node->m_drivers);
    node->m_inPort = static_cast<BYTE>(inPort);
    node->m_outPort = static_cast<BYTE>(outPort);
    if (full) {
        node->m_autoSensed = 1;
        node->SetMaxSysExSpeed();
    }
    if (first != nullptr) {
        // A number outside the first driver's range is replaced by the lowest it accepts. Where
        // the MIDI channel follows the SysEx number it takes the low four bits, so 18 gives
        // channel 2.
        if (Within(n, first)) {
            node->m_sysexChannel = static_cast<BYTE>(n);
            if (full && studio::MidiFollowsSysEx(first))
                node->m_midiChannel = static_cast<BYTE>(n & 0x0F);
        } else {
            node->m_sysexChannel = studio::SynthByte(first, 190);
            if (full)
                node->m_midiChannel = 0;
        }
    }
    for (VTDrvList* d = node->m_drivers; d != nullptr; d = d->m_next) {
        Synth* s = SynthOf(d);
        d->m_inPort = static_cast<BYTE>(inPort);
        d->m_outPort = static_cast<BYTE>(outPort);
        if (s == nullptr)
            continue;
        if (Within(n, s)) {
            d->m_sysexChannel = static_cast<BYTE>(n);
            if (full && studio::MidiFollowsSysEx(s))
                At(s, 189) = static_cast<BYTE>(n & 0x0F);
        } else {
            d->m_sysexChannel = studio::SynthByte(s, 190);
            if (full)
                At(s, 189) = 0;
        }
        s->m_portIn = static_cast<BYTE>(inPort);
        s->m_portOut = static_cast<BYTE>(outPort);
        // 127 stands for all devices and is not stored as the synth's channel; another number is,
        // even outside the driver's range. For 0 to 15, a driver whose MIDI channel follows the
        // SysEx number takes it too, in place of the fallback chosen above.
        if (n != 127) {
            s->m_channel = static_cast<BYTE>(n);
            if (n <= 15 && studio::MidiFollowsSysEx(s))
                d->m_sysexChannel = static_cast<BYTE>(n);
        }
    }
    if (full)
        StudioDoc.UpdateInstrumentDataFiles(node, -1, false);
    // The words are packed as 0xFFFF and the device number, then the output and input: output 2
    // and input 1 give 0x00020001. This goes out before kFound, so the ports are passed on before
    // OnFound starts closing the dialog.
    Post(kPorts, static_cast<WPARAM>(0xFFFF0000u | static_cast<DWORD>(n & 0xFFFF)),
         static_cast<LPARAM>(static_cast<DWORD>(outPort) << 16 | static_cast<DWORD>(inPort & 0xFFFF)));
    Post(kFound, static_cast<WPARAM>(set));
}

// ---- The dialog ---------------------------------------------------------------------------------

DrvAutoConfig::DrvAutoConfig(TVTDrvLst* window, VTDrvList* node, VTBasics* basics, int ins,
                             int outs, const char* document, bool messages)
    : CDialog(16005, window),
      studioWindow(window),
      instrument(node),
      services(basics),
      inCount(ins),
      outCount(outs),
      errorDocument(document != nullptr ? document : ""),
      showMessages(messages)
{
    // The lock must exist before DoModal lets the MIDI input and the worker reach it. The
    // destructor deletes it after the close timer has ended both.
    InitializeCriticalSection(&replyLock);
    nameText = node != nullptr ? node->m_displayName : "";
}

DrvAutoConfig::~DrvAutoConfig() { DeleteCriticalSection(&replyLock); }

void DrvAutoConfig::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, kProgress, progress); }

BOOL DrvAutoConfig::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Replies are directed to this dialog and recording is on before the worker starts, so the
    // answer to its first request finds a receiver.
    InAMidiSetFrame(this);
    OpenDistributeThread();
    MidiInStartRecord();
    if (CreateAutosenseThread(this) == 0) {
        PostError("AutoSense could not start its search.");
    }
    return result;
}

void DrvAutoConfig::Finish()
{
    // More than one event can lead here, such as a cancel followed by a report already in the
    // queue; the first one starts the closing and the others change nothing. The dialog cannot end
    // at once, because the worker still uses it.
    if (closing)
        return;
    closing = true;
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->EnableWindow(FALSE);
    if (CWnd* button = GetDlgItem(kCancelAllCommand))
        button->EnableWindow(FALSE);
    // Closes once the worker has ended; it only posts, so the wait is short.
    SetTimer(kCloseTimer, 10, nullptr);
}

// Does not call the base class, which would end the dialog under a running worker. A cancel-all
// already stored is not overwritten by the plain cancel.
void DrvAutoConfig::OnCancel()
{
    if (cancelState.load() == 0)
        cancelState.store(1);
    Finish();
}

// Owns the record and its data and frees both, whatever their kind. A SysEx block starts with its
// length in four bytes, followed by that many message bytes. One reply is held at a time, so a
// newer message replaces an older one; its arrival time is kept for TakeReply's limit.
void DrvAutoConfig::OnMidiIn(LPARAM lParam)
{
    auto* record = reinterpret_cast<MidiInRecord*>(lParam);
    if (record == nullptr)
        return;
    if (record->kind == kMidiInSysEx && record->data != nullptr) {
        uint32_t length;
        std::memcpy(&length, record->data, 4);
        HsCriticalLock hold(&replyLock);
        replyBytes.assign(record->data + 4, record->data + 4 + length);
        replyPort = static_cast<int>(record->port);
        replyTime = record->time;
        replyReceived = true;
    }
    delete[] record->data;
    delete record;
}

void DrvAutoConfig::OnFound(int set)
{
    if (showMessages) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "AutoSense configuration successful for the %s.\n\nMIDI IN Port: %s\nMIDI "
                      "OUT Port: %s\nSet %d selected.",
                      static_cast<const char*>(nameText), static_cast<const char*>(inText),
                      static_cast<const char*>(outText), set + 1);
        MessageBox(text, studio::kTitle, MB_OK);
    }
    // The request method names no set: the set chosen stays.
    if (set >= 0)
        instrument->m_choice = static_cast<BYTE>(set);
    instrument->m_selected = 1;
    // found is the run's result: the close timer turns it into IDOK, and AutoConfigInstrument
    // returns 1 for it. It must be set before Finish starts the timer.
    found = true;
    if (set >= 0 && studioWindow != nullptr)
        studioWindow->SendMessage(kSelectSet, static_cast<WPARAM>(set),
                                  reinterpret_cast<LPARAM>(instrument));
    Finish();
}

// Takes over the list, which is null when the request method reports, and frees it on the
// cancelled path as well. After a cancel a report may still be queued; it then shows no message
// and just finishes.
void DrvAutoConfig::OnNotFound(std::vector<DWORD>* versions, bool minimumVersion)
{
    std::unique_ptr<std::vector<DWORD>> list(versions);
    if (cancelState.load() == 0) {
        const std::string version =
            list != nullptr ? autosense::VersionText(*list, minimumVersion) : std::string();
        const bool preferences = services->MainEnvironment(-1) != 0 || SingleInstrument(services);
        const std::string text = autosense::NotFoundText(nameText, version, preferences);
        MessageBox(text.c_str(), studio::kTitle, MB_OK);
        if (!errorDocument.IsEmpty())
            services->OpenFileExt(errorDocument);
    }
    Finish();
}

// Runs on the dialog's thread, where the worker's posted reports become changes to the controls.
// MIDI input and the kCaughtUp marker come through this same queue, and CatchUp depends on that
// order.
int DrvAutoConfig::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VT_MIDIIN:
        OnMidiIn(lParam);
        return 1;
    case kCaughtUp:
        caughtUp.store(static_cast<unsigned>(wParam));
        return 1;
    case kRange:
        progress.SetRange32(0, static_cast<int>(wParam));
        progress.SetPos(0);
        return 1;
    case kName:
        SetDlgItemText(kNameText, nameText);
        return 1;
    case kDevice: {
        char text[32];
        std::snprintf(text, sizeof text, " %d", static_cast<int>(wParam));
        SetDlgItemText(kDeviceText, text);
        return 1;
    }
    case kInText:
        SetDlgItemText(kInTextId, inText);
        return 1;
    case kOutText:
        progress.SetPos(static_cast<int>(wParam));
        SetDlgItemText(kOutTextId, outText);
        return 1;
    case kFound:
        OnFound(static_cast<int>(wParam));
        return 1;
    case kNotFound:
        OnNotFound(reinterpret_cast<std::vector<DWORD>*>(wParam), lParam != 0);
        return 1;
    case kError: {
        std::unique_ptr<char[]> text(reinterpret_cast<char*>(lParam));
        MessageBox(text != nullptr ? text.get() : "", "Device Inquiry", MB_OK);
        Finish();
        return 1;
    }
    case kPorts:
        if (SingleInstrument(services)) {
            if (CWnd* main = AfxGetMainWnd()) {
                for (int attempt = 0; attempt < 11; ++attempt)
                    if (main->PostMessage(kSetWindowPorts, wParam, lParam))
                        break;
            }
        }
        return 1;
    case WM_TIMER:
        // The MIDI input is shut down in the reverse order of OnInitDialog, and not before the
        // worker has ended, since it may still be sending or waiting. Until then the timer simply
        // fires again.
        if (wParam == kCloseTimer && !WorkerRunning.load()) {
            KillTimer(kCloseTimer);
            MidiInStopRecord();
            CloseDistributeThread();
            InAMidiClearFrame(this);
            EndDialog(found ? IDOK : IDCANCEL);
        }
        return 1;
    case WM_COMMAND:
        if ((wParam & 0xFFFF) == kCancelAllCommand) {
            cancelState.store(kCancelAll);
            Finish();
            return 1;
        }
        break;
    default:
        break;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- Running AutoSense --------------------------------------------------------------------------

int AutoConfigInstrument(VTDrvList* instrument, TVTDrvLst* window, VTBasics* services,
                         bool showMessages, int)
{
    if (services == nullptr)
        return 0;
    const HMODULE previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    // The destructor restores the resource handle and clears m_autoDetecting on each of the
    // returns below, so a new early return needs no cleanup of its own.
    struct Restore {
        HMODULE resources;
        VTBasics* services;
        ~Restore()
        {
            services->m_autoDetecting = false;
            AfxSetResourceHandle(resources);
        }
    } restore{previousResources, services};
    services->m_autoDetecting = true;

    if (instrument == nullptr) {
        MessageBox(AfxGetMainWnd(), "Internal Error!\n\nNo drivers loaded. Unable to proceed with AutoSense",
                   "AutoSense", MB_OK);
        return 0;
    }
    int ins, outs;
    const int environment = services->MainEnvironment(-1);
    if (environment == 3) {
        services->GetOPTData();
        ins = outs = 0;
    } else if (environment == 4) {
        ins = outs = 1;
    } else {
        ins = studio::PortCount(services, true);
        outs = studio::PortCount(services, false);
    }
    // tempNoMessage is not reset, so the message about missing ports appears once while the
    // program runs; later calls without ports return 0 silently.
    if (ins == 0 || outs == 0) {
        if (!tempNoMessage) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "There are currently no %s ports selected for use with this program.\n\n"
                          "Please click 'OK' in order to select the ports you will use with your "
                          "device...",
                          ins == 0 && outs == 0 ? "MIDI IN and MIDI OUT" : ins == 0 ? "MIDI IN" : "MIDI OUT");
            MessageBox(AfxGetMainWnd(), text, "AutoSense MIDI Ports Setup", MB_OK);
            tempNoMessage = true;
        }
        return 0;
    }
    char ini[studio::kPathLength] = {};
    instrument->GetIniPath(ini);
    int sleepMs = 0;
    // The bytes go to each output because the device's port is not known yet, and before the
    // dialog starts recording. Without bytes the pause is skipped too, whatever Sleep says.
    std::vector<BYTE> pre = autosense::PreInquiryBytes(ini, &sleepMs);
    if (!pre.empty()) {
        for (int j = 0; j < outs; ++j)
            services->SendDataPort(pre.data(), static_cast<unsigned>(pre.size()), static_cast<BYTE>(j));
        if (sleepMs != 0)
            Sleep(static_cast<DWORD>(sleepMs));
    }
    // The document is settled before the search starts. A refused name is logged and leaves the
    // text empty, and OnNotFound then opens nothing.
    const CString errorUrl = studio::IniText(ini, "ErrorURL", 255, "Device Inquiry");
    char folder[studio::kPathLength] = {};
    services->MainGetInstrPath(folder, sizeof folder);
    const CString moduleFolder = studio::IniText(ini, "Dir");
    const std::string document = autosense::ErrorDocument(folder, moduleFolder, errorUrl);
    if (!errorUrl.IsEmpty() && document.empty())
        services->MonitorMsg("AutoSense: the module's error document is not a document inside its folder; it is not opened.");

    DrvAutoConfig dialog(window, instrument, services, ins, outs, document.c_str(), showMessages);
    dialog.DoModal();
    Sleep(100);
    return dialog.found ? 1 : 0;
}
