// AutoSense: finds on which MIDI ports, and under which device number, an instrument of the
// studio answers, and writes it into the instrument's node and drivers. A modal progress dialog
// runs the search on one worker thread; the worker tells the dialog everything by posted
// messages and reads the replies that the dialog takes from the MIDI input under its lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/Threads.h"
#include "hostshim/Types.h"

class TVTDrvLst;
class VTBasics;
class VTDrvList;

namespace autosense {

// One identity the module INI lists ("Device Inquiry n"). A byte with bit 7 set matches any.
struct IdentityRecord {
    int8_t family[4] = {-1, -1, -1, -1};  // Family1, Family2, Member1, Member2
    int8_t ascii[5] = {-1, -1, -1, -1, -1};
    int select = 0;
    int minimumVersion = 0;
    int nthResponse = 1;
    int matches = 0;
};

// The "Device Inquiry" section of a module INI, with the defaults and limits applied.
struct InquirySettings {
    int enable = 0;
    int oldMode = 0;
    CString errorUrl;
    int idSize = 1;
    BYTE id[3] = {};
    int length = 15;  // F0 and F7 included; -1 any length
    int chMin = 0;
    int chMax = 15;
    int separation = 30;
    int repeats = 1;
    CString defaultInPort;
    CString defaultOutPort;
    std::vector<IdentityRecord> records;
};

// old: the older variant's reading (no ASCII5, minimum version or nth response; device numbers
// below 0 raised to 0).
InquirySettings ReadInquirySettings(const char* moduleIni, bool old);
// The bytes of "Pre Device Inquiry" (none when "Size" is 0) and its "Sleep".
std::vector<BYTE> PreInquiryBytes(const char* moduleIni, int* sleepMs);

// Whether the bytes are a whole universal identity reply: F0 7E dd 06 02 ... F7.
bool IsIdentityReply(const BYTE* reply, size_t size);
// Where the identity data of a reply start (6 for a one-byte manufacturer ID, 8 for three), or
// -1 when the reply is not an identity reply of the module's maker, of the expected length,
// long enough for its nine identity bytes.
int IdentityDataStart(const InquirySettings& settings, const BYTE* reply, size_t size);
// Whether nine identity bytes (family and member, then version) match the record.
bool RecordMatches(const IdentityRecord& record, const BYTE* data);
// The device number a reply names: its byte 2, or the one asked for when it answered the
// all-call number 127 (0 when the one asked for was negative).
int FoundDevice(BYTE replyDevice, int asked);
// The " with OS v..." part of the not-found message; empty when no version byte is named.
// versions: one element per record, ASCII1 in the lowest byte.
std::string VersionText(const std::vector<DWORD>& versions, bool minimumVersion);
// The whole not-found message.
std::string NotFoundText(const char* instrument, const std::string& versionText,
                         bool preferencesWay);
// The error document's full path when it is a plain document inside the module's folder
// (".pdf", ".html" or ".txt"); empty otherwise.
std::string ErrorDocument(const char* instrumentFolder, const char* moduleFolder,
                          const char* errorUrl);

}  // namespace autosense

// The progress dialog (16005) of one search.
class DrvAutoConfig : public CDialog {
public:
    // The worker's messages.
    static constexpr UINT kRange = 32867;
    static constexpr UINT kName = 32868;
    static constexpr UINT kDevice = 32869;
    static constexpr UINT kInText = 32870;
    static constexpr UINT kOutText = 32871;
    static constexpr UINT kFound = 32872;
    static constexpr UINT kNotFound = 32873;
    static constexpr UINT kError = 32874;  // lParam a new[] text the dialog shows and frees
    static constexpr UINT kPorts = 32875;
    static constexpr UINT kCaughtUp = 32876;  // wParam the worker's number of the request

    DrvAutoConfig(TVTDrvLst* window, VTDrvList* instrument, VTBasics* services, int inCount,
                  int outCount, const char* errorDocument, bool showMessages);
    ~DrvAutoConfig() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnOK() override {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The worker's steps (AutoSense.cpp).
    void PerformAutoConfig();
    void RequestMethod();
    void DeviceInquiry(const char* moduleIni);
    void DeviceInquiryOld(const char* moduleIni);
    // Posts to the dialog, trying up to 11 times.
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // An error of the worker, shown by the dialog, which then closes.
    void PostError(const char* text);
    // Writes what was found into the node and its drivers and posts it.
    void Configure(int device, int inPort, int outPort, int set, bool full);
    // The reply taken since the last clear that reached the MIDI input by `arrivedBy` (the
    // clock of GetCurrentTime); false when there is none.
    bool TakeReply(std::vector<BYTE>* bytes, int* port, DWORD arrivedBy);
    // The reply that reached the MIDI input by now, though the dialog has yet to take it.
    bool TakeReplyInTime(std::vector<BYTE>* bytes, int* port);
    void ClearReply();
    int Cancelled() const { return cancelState.load(); }

    TVTDrvLst* studioWindow;
    VTDrvList* instrument;
    VTBasics* services;
    int inCount;
    int outCount;
    CString nameText;
    CString inText;
    CString outText;
    CString errorDocument;
    std::atomic<int> cancelState{0};  // 1 Cancel, 2 Cancel All
    CRITICAL_SECTION replyLock;
    bool replyReceived = false;
    std::vector<BYTE> replyBytes;
    int replyPort = 0;
    DWORD replyTime = 0;  // when it reached the MIDI input
    // The last of the worker's requests that the dialog caught up with, and the worker's count.
    std::atomic<unsigned> caughtUp{0};
    unsigned catchUpAsked = 0;
    bool showMessages;
    bool found = false;
    CWinThread* worker = nullptr;
    CProgressCtrl progress;

private:
    // Waits until the dialog has handled what the MIDI input took by now; false when it could
    // not within a few seconds or the search was cancelled.
    bool CatchUp();
    void Finish();
    void OnFound(int set);
    void OnNotFound(std::vector<DWORD>* versions, bool minimumVersion);
    void OnMidiIn(LPARAM lParam);
    bool closing = false;
};

// Runs AutoSense for the instrument; 1 when found, else 0. window may be null.
int AutoConfigInstrument(VTDrvList* instrument, TVTDrvLst* window, VTBasics* services,
                         bool showMessages, int unused);
// Starts the dialog's worker unless one runs; 1 when a worker runs.
int CreateAutosenseThread(DrvAutoConfig* dialog);
