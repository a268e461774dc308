// PanelGlobal: which of the set's banks hold what the device holds (SHA-1 hashes of each bank),
// the start-up sequence on the timer, and the cycle that asks the device for its patch names.
// Hash lists and name replies come from any device on the port: every length is checked before
// a byte is read, and names are written only into a slot of the bank that holds them whole.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/Wnd.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/hub/PanelGlobal/BankBytes.h"
#include "panels/hub/PanelGlobal/PanelGlobal.h"

using namespace nautilus;

namespace {

constexpr unsigned kSetSyncState = 33101;
constexpr unsigned kSetEditorWindow = 33162;
constexpr unsigned kWindowKeepSync = 33201;
constexpr unsigned kSetAllFiles = 33167;
constexpr unsigned kSetRedrawComponent = 33168;
constexpr unsigned kSetAutoSensed = 33188;

// Nine bytes of head with type and bank, a 20-byte hash packed into 23 bytes and the closing byte:
// 9 + 23 + 1 = 33.
constexpr unsigned long kHashLength = 33;
// One unpacked entry of a hash list: type, bank and the 20 bytes of a SHA-1 hash.
constexpr size_t kHashEntry = 22;
constexpr int kNameBytes = 28;
constexpr int kNameStart = 12;
constexpr int kWaitLayer = 15;
constexpr int kWaitText = 235;
// Packed eight for seven, 3700 bytes become 4229; with 12 bytes of head and one closing byte that
// is 4242, the shorter of the two program dump lengths.
constexpr int kHD1ProgramBytes = 3700;
constexpr int kFormatByte = 2552;

struct Range {
    int first, last, driver;
};

// The driver of a device object type and bank, or 0.
int ObjBankToID(int type, int bank)
{
    // Types 2, 8 and 24 all lead to 9935. Type 25, bank 0 gives only 10001; ProcessHash adds 10002
    // itself.
    static const struct {
        int type;
        Range range;
    } kTable[] = {
        {0, {0, 5, 9903}},    {0, {64, 77, 9909}}, {0, {78, 97, 10435}}, {1, {0, 6, 9888}},
        {1, {64, 70, 9895}},  {2, {0, 0, 9935}},   {8, {0, 0, 9935}},    {24, {0, 0, 9935}},
        {3, {0, 0, 9884}},    {4, {0, 0, 9937}},   {4, {64, 77, 9938}},  {5, {0, 0, 9953}},
        {5, {64, 77, 9954}},  {5, {78, 82, 10455}}, {13, {0, 0, 9886}},  {14, {0, 0, 9968}},
        {25, {0, 0, 10001}},  {25, {64, 64, 10003}},
    };
    // The place in the bank range carries over to the driver: type 0, bank 80 gives 10435 + 80 -
    // 78 = 10437. The 0 for no match makes ProcessHash drop the message.
    for (const auto& e : kTable)
        if (e.type == type && bank >= e.range.first && bank <= e.range.last)
            return e.range.driver + bank - e.range.first;
    return 0;
}

// The name-request type and bank byte of a driver, false for a driver without names.
struct NameRange {
    int type;
    int firstDriver, lastDriver, firstBank;
};
// Read in both directions, by NameRequestOf for the request and by NameReplyDriver for the reply,
// so that a reply finds the bank it was asked for. Driver 10440 is asked for as type 0x13, bank
// 83, and that pair leads back to 10440.
constexpr NameRange kNameRanges[] = {
    {0x12, 9888, 9894, 0},  {0x12, 9895, 9901, 64},  {0x13, 9903, 9908, 0},
    {0x13, 9909, 9922, 64}, {0x13, 10435, 10454, 78}, {0x14, 9935, 9935, 0},
    {0x15, 9953, 9953, 0},  {0x15, 9954, 9967, 64},  {0x15, 10455, 10459, 78},
    {0x16, 9937, 9937, 0},  {0x16, 9938, 9951, 64},  {0x17, 9886, 9886, 0},
};

// type and bank are written only when the result is true.
bool NameRequestOf(int driver, int* type, int* bank)
{
    for (const NameRange& r : kNameRanges)
        if (driver >= r.firstDriver && driver <= r.lastDriver) {
            *type = r.type;
            *bank = r.firstBank + driver - r.firstDriver;
            return true;
        }
    return false;
}

int NameReplyDriver(int type, int bank)
{
    for (const NameRange& r : kNameRanges)
        if (r.type == type && bank >= r.firstBank && bank <= r.firstBank + r.lastDriver - r.firstDriver)
            return r.firstDriver + bank - r.firstBank;
    return 0;
}

int DriverOf(const DataFile* file) { return file && file->m_pShdr ? file->m_pShdr->m_instrumentId : 0; }

bool AnyPatchUndefined(const DataFile* file)
{
    // The file itself must not be null. A bank that keeps no such bits counts as fully defined.
    const Synth* s = file->m_pShdr;
    if (!s || !s->m_keepsDefinedBits || !file->m_pBdef)
        return false;
    // A set bit means undefined, the same sense in which AfterBulkCopy clears them. The length of
    // the bit array limits the loop as well as the patch count.
    for (DWORD p = 0; p < s->m_patchCount && p / 8 < file->m_bdefLen; ++p)
        if (file->m_pBdef[p / 8] & (1 << (p % 8)))
            return true;
    return false;
}

// A data file the name cycle visits.
bool Nameable(const DataFile* file)
{
    int type = 0;
    int bank = 0;
    const int driver = DriverOf(file);
    // 9968 passes although it has no request type; RequestName ends the cycle when it gets there.
    return driver != 0 && file->m_pShdr->m_keepsDefinedBits && file->m_pShdr->m_patchCount > 0 &&
           (driver == 9968 || NameRequestOf(driver, &type, &bank));
}

}  // namespace

// ---- hashes ---------------------------------------------------------------------------------------

DataFile* PanelGlobal::HashDataFile(int driver) const
{
    // In a set any driver's file can be had; otherwise only the editor's own file, and only for
    // its own driver.
    if (InSet())
        return SetDataFile(driver);
    VTCallback* callback = Callback();
    return callback && driver == m_editorId ? callback->GetDataFile() : nullptr;
}

void PanelGlobal::UpdateControlsBasedOnHash(int driver, bool differs)
{
    // The state sent is the reverse of differs: 1 for a bank that matches the device, 0 for one
    // that does not.
    SetMessage(kSetSyncState, static_cast<uintptr_t>(driver), differs ? 0 : 1);
}

// Compares one bank's hash from the device with one calculated over the local data and reports the
// result for that bank. It takes single messages from SysXFlow and those ProcessHashCollection
// builds from a list.
void PanelGlobal::ProcessHash(const unsigned char* data, unsigned long length)
{
    if (length != kHashLength)
        return;
    const int driver = ObjBankToID(data[7], data[8]);
    DataFile* file = driver ? HashDataFile(driver) : nullptr;
    if (!file || !file->m_pXtra || !file->m_pShdr)
        return;
    // The arpeggio patterns are one object on the device, held in two banks here.
    DataFile* second = driver == 10001 ? HashDataFile(10002) : nullptr;
    // Stays true without any hashing when a file or one of its patches is undefined, as there is
    // then no complete local data to compare.
    bool differs = true;
    if (!file->m_pXtra->m_notDefined && !AnyPatchUndefined(file) &&
        !(second && second->m_pXtra && (second->m_pXtra->m_notDefined || AnyPatchUndefined(second)))) {
        unsigned char received[20];
        Unpack(data + 9, 23, received);
        // The number of bytes per patch that go into the hash, which must match what the device
        // hashed; the program case below shortens it.
        size_t rawLength = file->m_pShdr->m_paramCount;
        bool song = false;
        if (driver == 9935) {
            song = true;
            if (InSet())
                if (auto* window = reinterpret_cast<CWnd*>(SetMessage(kSetEditorWindow, 9934, 0)))
                    window->SendMessage(kWindowKeepSync, 0, 0);
        } else if (ProgramBankNumber(driver) != 0 && m_pAccess &&
                   (m_pAccess->GetBankValEx(driver, 0, kFormatByte) & 7) != 3) {
            // The low three bits of the format byte in patch 0 decide for the whole bank: any
            // value but 3 means the shorter program.
            rawLength = kHD1ProgramBytes;
        }
        const DataFile* files[2] = {file, second};
        unsigned char local[20];
        // Both arpeggio files go into a single hash, 10001 first. Swapping them would change the
        // result.
        CalculateHash(files, second ? 2 : 1, rawLength, song, local);
        differs = std::memcmp(local, received, sizeof local) != 0;
    }
    UpdateControlsBasedOnHash(driver, differs);
    // One hash covered both banks, so both get the same answer.
    if (driver == 10001)
        UpdateControlsBasedOnHash(10002, differs);
}

void PanelGlobal::ProcessHashCollection(const unsigned char* data, unsigned long length)
{
    // Set before the size checks, so even a list that is refused ends OnTimer's requests for it.
    m_hashListReceived = 1;
    if (length < 10) {
        Monitor("Hash Collection size is wrong, exiting");
        return;
    }
    const size_t count = static_cast<size_t>(data[7] & 0x7F) << 7 | (data[8] & 0x7F);
    const size_t raw = count * kHashEntry;
    // Nine bytes before the packed entries and one after. Two entries are 44 bytes raw and 51
    // packed, so the message must have 61. Passing this test is what lets Unpack read the entries.
    if (length != 10 + PackedLength(raw)) {
        Monitor("Hash Collection size is wrong, exiting");
        return;
    }
    // Entries 61 to 66 keep their state; the rest are cleared, and only once the list has been
    // accepted.
    for (size_t i = 0; i < sizeof m_switch; ++i)
        if (i < 61 || i > 66)
            m_switch[i] = 0;
    std::vector<unsigned char> entries(raw);
    Unpack(data + 9, PackedLength(raw), entries.data());
    // Each entry is turned back into a single hash message so that ProcessHash serves both forms.
    // The head comes from the list, and the hash is packed again because ProcessHash unpacks it.
    unsigned char message[kHashLength] = {};
    std::memcpy(message, data, 6);
    message[6] = 0x38;
    message[kHashLength - 1] = 0xF7;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = entries.data() + i * kHashEntry;
        message[7] = entry[0] & 0x7F;
        message[8] = entry[1] & 0x7F;
        Pack(entry + 2, 20, message + 9);
        ProcessHash(message, kHashLength);
    }
}

// ---- the start-up sequence ------------------------------------------------------------------------

void PanelGlobal::OnTimer(unsigned long now)
{
    // Runs the start-up in steps, at most one branch per tick: the hash list, then the program
    // formats, then the sample names, and last, once the wait layer has gone, the mode restore.
    // Each step is held back by the flag of the one before it, and replies handled in SysXFlow set
    // the first two flags.
    m_lastTick = now;
    // Zero means no time has been set yet, so the first tick puts both requests 2000 ticks ahead.
    if (m_formatRequestTime == 0)
        m_formatRequestTime = now + 2000;
    if (m_syncRequestTime == 0)
        m_syncRequestTime = now + 2000;
    VTCallback* callback = Callback();
    VTBasics* basics = Basics();
    bool cancelled = false;
    if (!m_hashListReceived) {
        const bool standalone =
            basics && basics->MainEnvironment(-1) == 0 && basics->MainProgramType(-1) == 5;
        if (InSet() && now >= m_syncRequestTime && standalone && SetMessage(kSetAutoSensed, 0, 0) == 0) {
            // No instrument answered: nothing to load, and nothing to tell but in the trace.
            HsDebugTrace("PanelGlobal::OnTimer - auto sense not successful - cancelling "
                         "background load process");
            // Setting all three flags marks these steps as done, so later ticks do not start them.
            m_hashListReceived = 1;
            m_formatsKnown = 1;
            m_sampleNamesStarted = 1;
            CallLibrary(11, 63, 0, 0, 0, 0);
            cancelled = true;
        } else if (now >= m_syncRequestTime) {
            HsDebugTrace("PanelGlobal::OnTimer - starting process to get synchronization data");
            if (m_pAccess)
                m_pAccess->ExecuteMacro(45);
            // Asked again every 3000 ticks until a list arrives.
            m_syncRequestTime = now + 3000;
        }
    } else if (!m_formatsKnown) {
        if (now >= m_formatRequestTime) {
            HsDebugTrace("PanelGlobal::OnTimer - starting process to determine mode of each "
                         "program bank");
            if (m_pAccess)
                m_pAccess->ExecuteMacro(40);
            m_formatRequestTime = now + 1000;
        }
    } else if (InSet() && !m_sampleNamesStarted) {
        HsDebugTrace("PanelGlobal::OnTimer - starting process to load sample names");
        // Set before the library call, so a tick that arrives during the call does not start the
        // loading twice.
        m_sampleNamesStarted = 1;
        CallLibrary(8, 58, 0, 0, 0, 0);
    } else if (InSet() && callback && !callback->isLayerVisible(kWaitLayer) && !m_modeRestoreDone) {
        Fn(73, 0, 0, 0, 0);
        m_modeRestoreDone = 1;
    }
    // The tick that cancelled the loading leaves the text alone.
    if (!cancelled && callback && callback->isLayerVisible(kWaitLayer) && now >= m_waitTextTime) {
        char text[96];
        // The precision prints only the first m_waitDots of the seven dots. The count runs from 0
        // to 7 and starts again, which makes the dots grow once every 1000 ticks.
        std::snprintf(text, sizeof text,
                      "   Please wait until program is configured and sample names are loaded%.*s",
                      m_waitDots, ".......");
        if (m_pAccess)
            m_pAccess->SetControlText(kWaitText, text);
        m_waitDots = (m_waitDots + 1) % 8;
        m_waitTextTime = now + 1000;
    }
    EnableTransferButtons();
}

// ---- names ------------------------------------------------------------------------------------------

void PanelGlobal::InitLoadNames()
{
    // Runs once: EndNames does not clear the flag, so a finished cycle is not started again from
    // here.
    if (m_namesInitialised || !InSet())
        return;
    m_namesInitialised = 1;
    CPtrArray files;
    SetMessage(kSetAllFiles, 0, reinterpret_cast<intptr_t>(&files));
    m_nameDrivers.clear();
    // Keeps driver ids and not file pointers; each step looks its file up again and so notices one
    // that has gone. A file without a header is entered as 0 and skipped later.
    for (int i = 0; i < files.GetSize(); ++i)
        m_nameDrivers.push_back(DriverOf(static_cast<DataFile*>(files.GetAt(i))));
    // RequestNextName does nothing unless this is set, and it takes the -1 below as the start of
    // the cycle.
    m_namesActive = 1;
    m_nameFile = -1;
    RequestNextName();
}

void PanelGlobal::EndNames()
{
    // From here on SysXFlow neither stores name replies nor asks for more.
    m_namesActive = 0;
    m_nameFile = -1;
}

// Moves on by one patch, or to the next nameable file after the last patch, and sends the request.
// InitLoadNames makes the first call, and each done report from the device makes the next, so one
// request is out at a time.
void PanelGlobal::RequestNextName()
{
    if (!m_namesActive)
        return;
    auto next = [&](int from, bool first) {
        for (int i = from; i < static_cast<int>(m_nameDrivers.size()); ++i) {
            const int driver = m_nameDrivers[static_cast<size_t>(i)];
            // Driver 9886 cannot be the first file of the cycle, but it is visited when it comes
            // after another.
            if (driver != 0 && Nameable(SetDataFile(driver)) && !(first && driver == 9886))
                return i;
        }
        return -1;
    };
    if (m_nameFile < 0) {
        m_nameFile = next(0, true);
        m_namePatch = 0;
    } else {
        const DataFile* file = SetDataFile(m_nameDrivers[static_cast<size_t>(m_nameFile)]);
        // The patch number is raised within the test: in a bank of 128, patch 127 becomes 128 and
        // the cycle moves on. A file that has gone is left in the same way.
        if (!file || !file->m_pShdr || ++m_namePatch >= static_cast<int>(file->m_pShdr->m_patchCount)) {
            m_nameFile = next(m_nameFile + 1, false);
            m_namePatch = 0;
        }
    }
    if (m_nameFile < 0) {
        EndNames();
        return;
    }
    RequestName();
}

void PanelGlobal::RequestName()
{
    const int driver = m_nameDrivers[static_cast<size_t>(m_nameFile)];
    int type = 0;
    int bank = 0;
    VTCallback* callback = Callback();
    const Synth* info = Info();
    // Ending the cycle here matters because without a request no done report would come to move it
    // on.
    if (driver == 9968 || !NameRequestOf(driver, &type, &bank) || !callback || !info) {
        EndNames();
        return;
    }
    unsigned char request[12];
    WriteHeader(request, info->m_channel & 0x0F);
    request[6] = 0x72;
    request[7] = static_cast<unsigned char>(type);
    request[8] = static_cast<unsigned char>(bank);
    // The patch number goes out as two 7-bit bytes, high part first: 300 is sent as 2 and 44.
    request[9] = static_cast<unsigned char>(m_namePatch >> 7 & 0x7F);
    request[10] = static_cast<unsigned char>(m_namePatch & 0x7F);
    request[11] = 0xF7;
    callback->SendDataPort(request, sizeof request);
}

void PanelGlobal::ProcessNameMsg(const unsigned char* data, unsigned long length)
{
    // The whole name and the closing byte must be there.
    if (length < static_cast<unsigned long>(kNameStart + kNameBytes + 1))
        return;
    const int driver = NameReplyDriver(data[7], data[8]);
    DataFile* file = driver ? SetDataFile(driver) : nullptr;
    if (!file || !file->m_pShdr)
        return;
    const int index = (data[9] & 0x7F) << 7 | (data[10] & 0x7F);
    const PatchSpan slot = PatchData(file, index);
    // The bank and index come from the message, so the slot found must have room for all 28 bytes
    // before any is copied.
    if (slot.length < static_cast<size_t>(kNameBytes))
        return;
    // Copied as received to the start of the patch data. The undefined marks are not touched, so a
    // patch with only its name loaded still counts as undefined for ProcessHash.
    std::memcpy(slot.data, data + kNameStart, kNameBytes);
    SetMessage(kSetRedrawComponent, static_cast<uintptr_t>(driver), 0);
}
