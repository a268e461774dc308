// Send objects: their settings blocks, saved form and events.
#include "plugins/common/SendObjects.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"

// Turns host events (load, start, loop, stop, time, program change, controller) into sends of
// instrument data. VTMFX holds the common settings and the sending; PatchMFX adds one patch and
// the event logic, which BankMFX and DBaseMFX reuse by overriding Settings and SendOwn, while
// LibMFX picks library entries by name. Each class keeps its switches in a tagged block and saves
// it after its base's blocks, so loading must follow the same order. Each owns the data it loads.
// This variable gives new objects their first page size.
BYTE g_mfxLastPageSize = 0;

namespace {

constexpr UINT kForwardController = 32769;
constexpr int kSendPathSize = 256;

// The override values go into the record of data that is sent.
void WriteOverride(const MfxBlock& mfx, DataFile* file)
{
    // The values are written into the file's own record, not into a copy, so they remain in that
    // data after the send.
    Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return;
    synth->m_deviceId = mfx.overrideSysExChannel;
    synth->m_auditionChannel = mfx.overrideChannel;
    synth->m_portIn = mfx.overrideIn;
    synth->m_portOut = mfx.overrideOut;
}

int OutPort(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr ? synth->m_portOut : 0;
}

// The window size the instrument's definition asks for, when it names both.
void DefinitionRect(const DataFile* file, CRect& rect)
{
    const Synth* synth = GetSynth(file);
    // Both sizes must be set; with only one of them the rectangle stays as it came. The top left
    // corner is kept either way.
    if (synth != nullptr && synth->m_winWidth != 0 && synth->m_winHeight != 0) {
        rect.right = rect.left + synth->m_winWidth;
        rect.bottom = rect.top + synth->m_winHeight;
    }
}

bool VariableSizeData(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_startUndefined != 0;
}

bool DefaultData(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_romData != 0;
}

// Free functions only: a plug-in deletes its services object before its send object.
void FreeList(VTDataList*& list)
{
    while (list != nullptr) {
        // The successor is fetched before the entry is deleted. The caller's pointer is the loop
        // variable, so it ends up null and a second call does nothing.
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}

// A data file read from the path the user chose; null when it cannot be read.
DataFile* ReadDataFile(VTBasics* basics, const char* path)
{
    if (basics == nullptr || path == nullptr)
        return nullptr;
    // The folder and the name each get a buffer of kSendPathSize bytes for the split path. The
    // file returned belongs to the caller.
    char folder[kSendPathSize] = {};
    char name[kSendPathSize] = {};
    basics->GenSplitFileName(path, folder, name);
    DataFile* file = basics->AllocDataFile();
    if (file == nullptr)
        return nullptr;
    char match[kSendPathSize] = {};
    if (basics->DiskRead(1, name, folder, match, file, 1) == 0) {
        basics->FreeDataFile(file);
        return nullptr;
    }
    return file;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// ---- Saved form ---------------------------------------------------------------------------------

void SaveChunk(unsigned char** cursor, const char* tag, const void* block, unsigned int length)
{
    // Exactly four bytes of the tag are written, which is why shorter tags such as "MFX " are
    // padded with a space. The block follows directly and must begin with its own length, because
    // LoadChunk reads the size from there. The caller provides room for 4 + length bytes.
    std::memcpy(*cursor, tag, 4);
    std::memcpy(*cursor + 4, block, length);
    *cursor += 4 + length;
}

int LoadChunk(unsigned char** cursor, size_t* left, const char* tag, void* block,
              unsigned int maximum)
{
    char text[160];
    // Eight bytes are the least that can be examined: the tag and the block's length field. This
    // also keeps the later subtraction of 4 from wrapping below zero.
    if (*left < 8) {
        std::snprintf(text, sizeof text, "Header error! Expected=%s Found=end of data", tag);
        MessageBox(nullptr, text, "Chunk Error", 0);
        return 0;
    }
    if (std::memcmp(*cursor, tag, 4) != 0) {
        std::snprintf(text, sizeof text, "Header error! Expected=%s Found=%4.4s", tag,
                      reinterpret_cast<const char*>(*cursor));
        MessageBox(nullptr, text, "Chunk Error", 0);
        return 0;
    }
    DWORD length = 0;
    std::memcpy(&length, *cursor + 4, 4);
    // The block's own length field counts its bytes; the saved form must hold them all.
    if (length > maximum || length < 4 || length > *left - 4) {
        std::snprintf(text, sizeof text, "Header Chunk Size error for %s!\nExpected=0x%x Found=0x%x",
                      tag, maximum, static_cast<unsigned>(length));
        MessageBox(nullptr, text, "Chunk Error", 0);
        return 0;
    }
    // A saved block may be shorter than the structure; the fields past its end then keep their
    // present values. With 100 bytes left, a length of 96 just fits beside the tag, while 97 is
    // refused above.
    std::memcpy(block, *cursor + 4, length);
    *cursor += 4 + length;
    *left -= 4 + length;
    return 1;
}

std::vector<unsigned char> SavedForm(VTMFX& object)
{
    // CalcSize adds to the value it is given, so it must start at zero. Both it and Save are
    // virtual, so the result covers the blocks of the object's actual class.
    int size = 0;
    object.CalcSize(&size);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    unsigned char* cursor = bytes.data();
    object.Save(&cursor);
    bytes.resize(static_cast<size_t>(cursor - bytes.data()));
    return bytes;
}

// Reads up to three numbers, bar, beat and tick, with any other characters between them, and
// returns beats from the start at four beats a bar and 480 ticks a beat. "3:2:240" gives (3 - 1) *
// 4 + (2 - 1) + 0.5 = 9.5. Missing numbers default to 1, 1 and 0, so an empty text gives 0.
double CalcVSTTimeText(const char* text)
{
    int values[3] = {1, 1, 0};
    int count = 0;
    const char* at = text != nullptr ? text : "";
    while (*at != 0 && count < 3) {
        if (std::isdigit(static_cast<unsigned char>(*at)) || *at == '-') {
            char* end = nullptr;
            const long value = std::strtol(at, &end, 10);
            // A minus sign without digits yields no number and does not move end; stepping over it
            // by hand keeps the loop from standing still.
            if (end == at) {
                ++at;
                continue;
            }
            values[count++] = static_cast<int>(value);
            at = end;
        } else {
            ++at;
        }
    }
    // Bars and beats count from 1, so zero and negative values are raised to 1. The tick is used
    // as written.
    const int bar = values[0] <= 0 ? 1 : values[0];
    const int beat = values[1] <= 0 ? 1 : values[1];
    return (bar - 1) * 4.0 + (beat - 1) + values[2] / 480.0;
}

// ---- VTMFX --------------------------------------------------------------------------------------

VTMFX::VTMFX(VTBasics* basics, void* instance) : m_instance(instance), m_basics(basics)
{
    m_mfx.pageSize = g_mfxLastPageSize;
}

void VTMFX::SetQueues(IMfxEventQueue* a, IMfxEventQueue* b, IMPEventQueue* c)
{
    m_queue1 = a;
    m_queue2 = b;
    m_queue3 = c;
}

int VTMFX::OnController(unsigned int time, int channel, int controller, int value) { return 0; }

int VTMFX::Save(unsigned char** cursor)
{
    SaveChunk(cursor, "MFX ", &m_mfx, sizeof m_mfx);
    return 1;
}

// Loads all blocks or none. The caller's cursor moves only on success, and the virtual LoadBlocks
// lets each derived class add its own block to the same pass.
int VTMFX::Load(unsigned char** cursor, size_t left)
{
    if (cursor == nullptr || *cursor == nullptr)
        return 0;
    // Read over a copy of the settings; they change only when every block passed.
    int size = 0;
    CalcSize(&size);
    std::vector<unsigned char> backup(static_cast<size_t>(size));
    unsigned char* saved = backup.data();
    Save(&saved);
    unsigned char* at = *cursor;
    // A later block can fail after earlier ones have already overwritten their settings, so the
    // saved form taken above is read back. AfterLoad then runs here too, since the derived values
    // must match the restored blocks.
    if (LoadBlocks(&at, &left) == 0) {
        unsigned char* restore = backup.data();
        size_t all = backup.size();
        LoadBlocks(&restore, &all);
        AfterLoad();
        return 0;
    }
    AfterLoad();
    *cursor = at;
    return 1;
}

int VTMFX::LoadBlocks(unsigned char** cursor, size_t* left)
{
    return LoadChunk(cursor, left, "MFX ", &m_mfx, sizeof m_mfx);
}

// A shorter saved block leaves its smaller length in the structure. Save writes the full structure
// regardless, so the field is reset; otherwise the next load would step too short a distance and
// miss the following tag.
void VTMFX::AfterLoad() { m_mfx.length = sizeof m_mfx; }

// Takes over the other object's settings but keeps this object's own type and file name, which are
// set aside around the assignment.
void VTMFX::Copy(const VTMFX* other)
{
    if (other == nullptr || other == this)
        return;
    const BYTE type = m_mfx.type;
    char name[sizeof m_mfx.fileName];
    std::memcpy(name, m_mfx.fileName, sizeof name);
    m_mfx = other->m_mfx;
    m_mfx.type = type;
    std::memcpy(m_mfx.fileName, name, sizeof name);
}

// Adds to *size instead of setting it, so that each derived class can call its base and then add
// its own tag and block.
int VTMFX::CalcSize(int* size)
{
    *size += 4 + static_cast<int>(sizeof m_mfx);
    return *size;
}

int VTMFX::GetRect(CRect& rect)
{
    static const int kSizes[4][2] = {{960, 700}, {600, 400}, {800, 600}, {1200, 900}};
    // Page sizes outside the table fall back to entry 0, which is 960 by 700.
    const int page = m_mfx.pageSize < 4 ? m_mfx.pageSize : 0;
    rect = CRect(0, 0, kSizes[page][0], kSizes[page][1]);
    return 1;
}

int VTMFX::GetType(int type)
{
    // A negative argument only asks for the present type.
    if (type >= 0)
        m_mfx.type = static_cast<BYTE>(type);
    return m_mfx.type;
}

void VTMFX::SetFilename(const char* path)
{
    std::snprintf(m_mfx.fileName, sizeof m_mfx.fileName, "%s", path != nullptr ? path : "");
}

float VTMFX::GetParameter(CWnd* window, long index)
{
    float value = 0;
    if (window == nullptr)
        return 0;
    // The window writes its answer through the address of a local variable, which works because
    // SendMessage returns only after the message has been handled. An unanswered request gives 0.
    window->SendMessage(33028, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&value));
    return value;
}

void VTMFX::GetParameterName(CWnd* window, long index, char* text)
{
    if (text == nullptr)
        return;
    // Without a window, or when it answers 0, the name becomes a single space, so the buffer needs
    // at least two bytes.
    if (window == nullptr ||
        window->SendMessage(33029, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) == 0)
        std::strcpy(text, " ");
}

// Waits until a transfer begun at startTick should have left the port. MIDI carries 3125 bytes a
// second; if that time has not passed, the wait is worked out at a slower 3000 for some margin.
// For 3000 bytes sent at tick 0 and a present tick of 500, the transfer is due at 960, and the
// wait is 1000 - 500 + 1 = 501 ms.
void VTMFX::SysXSleep(unsigned int bytes, unsigned int startTick)
{
    const unsigned long long due = startTick + static_cast<unsigned long long>(bytes) * 1000 / 3125;
    const unsigned long long now = GetTickCount();
    if (now < due) {
        const long long wait =
            static_cast<long long>(startTick + static_cast<unsigned long long>(bytes) * 1000 / 3000) -
            static_cast<long long>(now) + 1;
        if (wait > 0)
            Sleep(static_cast<DWORD>(wait));
    }
}

void VTMFX::OverrideChannels(DataFile* file) const
{
    if (m_mfx.override != 0)
        WriteOverride(m_mfx, file);
}

int VTMFX::VTSendDataFile(DataFile* file, unsigned int time)
{
    if (file == nullptr || m_basics == nullptr)
        return 0;
    // The overrides must be in the record before the data goes out, because the device id, the
    // channel and the ports are among the values they replace.
    OverrideChannels(file);
    switch (m_basics->MainEnvironment(-1)) {
    case 1:  // no event queues are ever set here: sent as in environment 2
    case 2:
    case 5:
    case 6:
    case 7:
        return m_basics->MidiIODataFile(nullptr, 0, file, 0, nullptr);
    case 3:
        m_basics->MidiIODataFileFn(nullptr, 0, file, false, 0, nullptr);
        return 0;
    default:
        return 0;
    }
}

// ---- PatchMFX -----------------------------------------------------------------------------------

PatchMFX::PatchMFX(void* instance, VTBasics* basics) : VTMFX(basics, instance)
{
    m_patchBeats = CalcVSTTime(m_ptch.timeText);
}

PatchMFX::~PatchMFX()
{
    FreeDataFile(m_patch);
}

void PatchMFX::SetPatch(DataFile* patch)
{
    // Takes ownership of the patch. Setting the same pointer again must do nothing, or the patch
    // would be freed and then kept.
    if (patch == m_patch)
        return;
    FreeDataFile(m_patch);
    m_patch = patch;
}

// The event methods below read their switches only through this call and send only through
// SendOwn. A derived class that overrides the two gets the same behaviour for its own data.
PatchMFX::When PatchMFX::Settings() const
{
    return {m_ptch.onLoad, m_ptch.onStart, m_ptch.onLoop, m_ptch.onStop, m_ptch.atTime,
            m_ptch.sendTime, m_patchBeats};
}

int PatchMFX::SendOwn(unsigned int time) { return VTSendDataFile(m_patch, time); }

int PatchMFX::OnLoad()
{
    const When w = Settings();
    if (!Disabled() && w.onLoad != 0)
        SendOwn(w.sendTime);
    return 0;
}

int PatchMFX::OnStart(unsigned int time)
{
    if (!Disabled() && Settings().onStart != 0)
        SendOwn(time);
    return 0;
}

int PatchMFX::OnLoop(unsigned int time)
{
    if (!Disabled() && Settings().onLoop != 0)
        SendOwn(time);
    return 0;
}

int PatchMFX::OnStop()
{
    const When w = Settings();
    if (!Disabled() && w.onStop != 0)
        SendOwn(w.sendTime);
    return 0;
}

int PatchMFX::OnTime(unsigned int from, unsigned int to)
{
    const When w = Settings();
    // Both ends of the range count: a send time of 480 matches 0 to 480 and also 480 to 960, so
    // callers should pass ranges that do not share an end.
    if (w.atTime != 0 && MayTimeSend() && from <= w.sendTime && w.sendTime <= to)
        SendOwn(w.sendTime);
    return 0;
}

double PatchMFX::OnVSTTime(double beats)
{
    const When w = Settings();
    if (w.atTime == 0)
        return beats;
    // Sends once per crossing. With a target of 4.0, a position of 3.9 arms it, exactly 4.0 does
    // nothing, 4.1 sends, and 4.2 finds it disarmed. Going back before the target arms it again.
    // Disarming comes before the MayTimeSend test, so a crossing that is not allowed to send is
    // used up as well.
    if (beats < w.beats) {
        m_vstArmed = 1;
    } else if (beats > w.beats && m_vstArmed != 0) {
        m_vstArmed = 0;
        if (MayTimeSend())
            SendOwn(VstTimeSendTime());
    }
    return beats;
}

int PatchMFX::OnPatch(unsigned int time, int channel, int program)
{
    if (Disabled())
        return 0;
    if (m_ptch.onProgram != 0 && ChannelPasses(m_ptch.channelFilter, channel) &&
        program == m_ptch.program) {
        VTSendDataFile(m_patch, time);
        return m_ptch.consume;
    }
    return 0;
}

int PatchMFX::OnController(unsigned int time, int channel, int controller, int value)
{
    if (Disabled())
        return 0;
    if (m_ptch.forwardControllers != 0 && m_notify != nullptr) {
        // Packs a MIDI control change with the status in the low byte, then the controller, then
        // the value. Channel 2, controller 7 and value 100 give 0x6407B2. It is posted, so the
        // call does not wait for the window.
        const LPARAM message = 0xB0 | (channel & 0x0F) | (controller & 0xFF) << 8 |
                               (value & 0xFF) << 16;
        m_notify->PostMessage(kForwardController, 0, message);
    }
    return m_ptch.consumeControllers;
}

int PatchMFX::LoadFile(const char* path)
{
    DataFile* file = ReadDataFile(m_basics, path);
    // The file is read completely before the old patch is replaced, so a failed read leaves the
    // present patch and file name in place.
    if (file == nullptr)
        return 0;
    SetPatch(file);
    SetFilename(path);
    OnLoad();
    return 1;
}

int PatchMFX::Save(unsigned char** cursor)
{
    // The base's block goes first, in the order in which LoadBlocks expects it; the two methods
    // must be changed together.
    VTMFX::Save(cursor);
    SaveChunk(cursor, "PTCH", &m_ptch, sizeof m_ptch);
    return 1;
}

int PatchMFX::LoadBlocks(unsigned char** cursor, size_t* left)
{
    if (VTMFX::LoadBlocks(cursor, left) == 0)
        return 0;
    return LoadChunk(cursor, left, "PTCH", &m_ptch, sizeof m_ptch);
}

void PatchMFX::AfterLoad()
{
    VTMFX::AfterLoad();
    m_ptch.length = sizeof m_ptch;
    // The loaded text need not end in a zero, so one is set before the text is turned into beats.
    m_ptch.timeText[sizeof m_ptch.timeText - 1] = 0;
    m_patchBeats = CalcVSTTime(m_ptch.timeText);
}

void PatchMFX::Copy(const VTMFX* other)
{
    VTMFX::Copy(other);
    // The cast fails when the other object is not a PatchMFX, and then only the common settings
    // have been copied. The beats are copied along with the text they were worked out from.
    if (const auto* patch = dynamic_cast<const PatchMFX*>(other)) {
        m_ptch = patch->m_ptch;
        m_patchBeats = patch->m_patchBeats;
    }
}

int PatchMFX::CalcSize(int* size)
{
    VTMFX::CalcSize(size);
    *size += 4 + static_cast<int>(sizeof m_ptch);
    return *size;
}

int PatchMFX::UpdateChannels()
{
    OverrideChannels(m_patch);
    return 0;
}

int PatchMFX::GetPort() { return OutPort(m_patch); }

int PatchMFX::GetRect(CRect& rect)
{
    VTMFX::GetRect(rect);
    // The page size chosen by the base stands unless the patch's definition names its own width
    // and height.
    DefinitionRect(m_patch, rect);
    return 1;
}

// ---- BankMFX ------------------------------------------------------------------------------------

BankMFX::BankMFX(void* instance, VTBasics* basics) : PatchMFX(instance, basics)
{
    m_bankBeats = CalcVSTTime(m_bankBlock.timeText);
}

BankMFX::~BankMFX()
{
    FreeDataFile(m_bank);
}

void BankMFX::SetBank(DataFile* bank)
{
    if (bank == m_bank)
        return;
    FreeDataFile(m_bank);
    m_bank = bank;
}

PatchMFX::When BankMFX::Settings() const
{
    return {m_bankBlock.onLoad, m_bankBlock.onStart, m_bankBlock.onLoop, m_bankBlock.onStop,
            m_bankBlock.atTime, m_bankBlock.sendTime, m_bankBeats};
}

int BankMFX::SendOwn(unsigned int time) { return VTSendDataFile(m_bank, time); }

// Builds a single patch from the bank in a temporary buffer and sends it. The DataFile and its
// record live on the stack and borrow the bank's m_pAudi, so only the buffer is given back at the
// end. Returns 0 when the index lies outside the bank or a needed part is absent.
int BankMFX::SendBankPatch(DataFile* bank, int index)
{
    const Synth* synth = GetSynth(bank);
    if (synth == nullptr || m_basics == nullptr || index < 0 ||
        static_cast<DWORD>(index) >= synth->m_patchCount || bank->m_pAudi == nullptr)
        return 0;
    const unsigned int size = synth->m_patchStride + 10000;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(m_basics->AllocMem(size, 0));
    if (buffer == nullptr)
        return 0;
    Synth record = *synth;
    record.m_dataLength = size;
    DataFile patch{};
    patch.m_pShdr = &record;
    patch.m_shdrLen = sizeof record;
    patch.m_pBody = buffer;
    patch.m_bodyLen = size;
    patch.m_pTran = bank->m_pAudi;
    patch.m_tranLen = bank->m_audiLen;
    // The two converters are tried in turn, the second only if the first declines. Only when both
    // decline are the patch's bytes moved out of the bank directly.
    if (!m_basics->BankToEditConvert(bank, &patch, index) &&
        !m_basics->BankYamahaBankToEd(bank, &patch, static_cast<short>(index))) {
        const unsigned int offset =
            m_basics->BankRealOfs(&record, static_cast<unsigned int>(index) * synth->m_patchStride);
        // The order of the tests keeps the unsigned subtractions from wrapping. With a body of
        // 1000 bytes, a header of 100 and a stride of 200, offsets up to 700 pass.
        if (bank->m_pBody != nullptr && synth->m_headerSize <= bank->m_bodyLen &&
            offset <= bank->m_bodyLen - synth->m_headerSize &&
            synth->m_patchStride <= bank->m_bodyLen - synth->m_headerSize - offset)
            m_basics->BankMovBytes(&record, buffer, bank->m_pBody + synth->m_headerSize, offset,
                                   0, synth->m_patchStride);
    }
    // The conversion may have replaced the parts; the record and macro stay the bank's.
    patch.m_pShdr = &record;
    record.m_storageFormat = 0;
    record.m_dataLength = size;
    record.m_namesInNamePart = 1;
    patch.m_pTran = bank->m_pAudi;
    VTSendDataFile(&patch, 0);
    m_basics->FreeMem(buffer, size);
    return 1;
}

int BankMFX::BankOnPatch(DataFile* bank, unsigned int time, int program)
{
    if (bank == nullptr)
        return 0;
    // The whole-bank trigger is tested first, so its program number sends the bank and not the
    // single patch of that number.
    if (m_bankBlock.wholeBank != 0 && program == m_bankBlock.program) {
        VTSendDataFile(bank, time);
        return m_bankBlock.consume;
    }
    if (m_bankBlock.bankPatch != 0) {
        const Synth* synth = GetSynth(bank);
        // Each bank number covers 128 programs: bank 2 with program 5 is patch 261, so the file
        // must hold at least 262 patches.
        const int index = m_currentBank * 128 + program;
        if (synth == nullptr || index < 0 || static_cast<DWORD>(index) >= synth->m_patchCount ||
            bank->m_pAudi == nullptr)
            return 0;
        SendBankPatch(bank, index);
        return m_bankBlock.consume;
    }
    return 0;
}

int BankMFX::OnPatch(unsigned int time, int channel, int program)
{
    if (Disabled() || !ChannelPasses(m_bankBlock.channelFilter, channel))
        return 0;
    return BankOnPatch(m_bank, time, program);
}

int BankMFX::OnController(unsigned int time, int channel, int controller, int value)
{
    if (Disabled())
        return 0;
    const int consume = PatchMFX::OnController(time, channel, controller, value);
    // Controller 0 is MIDI bank select. The value is only remembered here; nothing is sent until a
    // program change uses it in BankOnPatch.
    if (controller == 0 && ChannelPasses(m_bankBlock.channelFilter, channel) &&
        m_bankBlock.bankSelect != 0)
        m_currentBank = static_cast<BYTE>(value);
    return consume;
}

int BankMFX::LoadFile(const char* path)
{
    DataFile* file = ReadDataFile(m_basics, path);
    if (file == nullptr)
        return 0;
    SetBank(file);
    SetFilename(path);
    OnLoad();
    return 1;
}

int BankMFX::Save(unsigned char** cursor)
{
    PatchMFX::Save(cursor);
    SaveChunk(cursor, "BANK", &m_bankBlock, sizeof m_bankBlock);
    return 1;
}

int BankMFX::LoadBlocks(unsigned char** cursor, size_t* left)
{
    if (PatchMFX::LoadBlocks(cursor, left) == 0)
        return 0;
    return LoadChunk(cursor, left, "BANK", &m_bankBlock, sizeof m_bankBlock);
}

void BankMFX::AfterLoad()
{
    PatchMFX::AfterLoad();
    m_bankBlock.length = sizeof m_bankBlock;
    m_bankBlock.timeText[sizeof m_bankBlock.timeText - 1] = 0;
    m_bankBeats = CalcVSTTime(m_bankBlock.timeText);
}

void BankMFX::Copy(const VTMFX* other)
{
    PatchMFX::Copy(other);
    if (const auto* bank = dynamic_cast<const BankMFX*>(other)) {
        m_bankBlock = bank->m_bankBlock;
        m_bankBeats = bank->m_bankBeats;
    }
}

int BankMFX::CalcSize(int* size)
{
    PatchMFX::CalcSize(size);
    *size += 4 + static_cast<int>(sizeof m_bankBlock);
    return *size;
}

int BankMFX::UpdateChannels()
{
    OverrideChannels(m_bank);
    return 0;
}

int BankMFX::GetPort() { return OutPort(m_bank); }

// ---- DBaseMFX -----------------------------------------------------------------------------------

DBaseMFX::DBaseMFX(void* instance, VTBasics* basics) : BankMFX(instance, basics)
{
    // The inherited bank logic is preset so that a program change can reach single patches through
    // BankOnPatch. Program 0 is the initial trigger for sending the whole set, since OnPatch
    // compares with this field.
    m_bankBlock.bankPatch = 1;
    m_bankBlock.bankSelect = 1;
    m_bankBlock.program = 0;
    m_ptch.forwardControllers = 0;
    m_ptch.consumeControllers = 0;
    m_dbasBeats = CalcVSTTime(m_dbas.timeText);
}

// Whatever list the object holds now is freed, so a list that was only lent to it must be taken
// out beforehand.
DBaseMFX::~DBaseMFX() { FreeList(m_list); }

PatchMFX::When DBaseMFX::Settings() const
{
    return {m_dbas.onLoad, m_dbas.onStart, m_dbas.onLoop, m_dbas.onStop,
            m_dbas.atTime, m_dbas.sendTime, m_dbasBeats};
}

int DBaseMFX::SendOwn(unsigned int time) { return SendDataList(time); }

int DBaseMFX::SendDataList(unsigned int time, VTDataList* list)
{
    // A list passed in is used for this send only; null means the object's own. The flag drops
    // after the first entry even if that entry was skipped, so the first-component switch does not
    // move on to the second.
    bool first = true;
    for (VTDataList* entry = list != nullptr ? list : m_list; entry != nullptr;
         entry = entry->m_pNext, first = false) {
        DataFile* file = entry->m_pDataFile;
        if (file == nullptr || DefaultData(file))
            continue;
        const bool bank = IsBankFile(file);
        // sendEvery overrides the kind switches. Otherwise a component is a bank, of variable size
        // or a plain patch, and its own switch decides. The bank test comes first, so a bank does
        // not count as variable-sized.
        const bool send = m_dbas.sendEvery != 0 || (first && m_dbas.firstComponent != 0) ||
                          (bank && m_dbas.bankKind != 0) ||
                          (!bank && VariableSizeData(file) && m_dbas.variableSize != 0) ||
                          (!bank && !VariableSizeData(file) && m_dbas.patchKind != 0);
        if (send)
            VTSendDataFile(file, time);
    }
    return 0;
}

int DBaseMFX::OnLoad()
{
    // The mode is reset before the send and even when the object is disabled, so program changes
    // start out choosing components, not patches within a bank.
    m_bankSelectMode = 0;
    return PatchMFX::OnLoad();
}

int DBaseMFX::OnStart(unsigned int time)
{
    m_playing = 1;
    m_bankSelectMode = 0;
    return PatchMFX::OnStart(time);
}

int DBaseMFX::OnStop()
{
    m_playing = 0;
    return PatchMFX::OnStop();
}

VTDataList* DBaseMFX::Entry(int index) const
{
    VTDataList* entry = m_list;
    for (int i = 0; entry != nullptr && i < index; ++i)
        entry = entry->m_pNext;
    // A negative index skips the loop and would otherwise give the first entry. An index past the
    // end gives null.
    return index >= 0 ? entry : nullptr;
}

void DBaseMFX::Choose(DataFile* file)
{
    // Both pointers are cleared first, so at most one is set afterwards. They point into the list
    // and own nothing.
    m_chosenBank = nullptr;
    m_chosenPatch = nullptr;
    if (IsBankFile(file))
        m_chosenBank = file;
    else
        m_chosenPatch = file;
}

// The modes are tried in a fixed order: a patch within the chosen bank, choosing without sending,
// the whole set, then one component by position. Sending the whole set returns 0, so that program
// change is not reported as consumed.
int DBaseMFX::OnPatch(unsigned int time, int channel, int program)
{
    if (Disabled() || !ChannelPasses(m_dbas.channelFilter, channel))
        return 0;
    if (m_dbas.withinBank != 0 && m_bankSelectMode != 0) {
        if (m_chosenBank == nullptr)
            return 0;
        // The chosen bank is a bare pointer, and the list may have changed since it was chosen. It
        // is used only if an entry still holds it, and is forgotten otherwise.
        for (VTDataList* entry = m_list; entry != nullptr; entry = entry->m_pNext)
            if (entry->m_pDataFile == m_chosenBank)
                return BankOnPatch(m_chosenBank, time, program);
        m_chosenBank = nullptr;
        return 0;
    }
    if (m_dbas.chooseOnly != 0) {
        m_chosenBank = nullptr;
        m_chosenPatch = nullptr;
        VTDataList* entry = Entry(program);
        if (entry == nullptr || entry->m_pDataFile == nullptr)
            return 0;
        Choose(entry->m_pDataFile);
        return m_dbas.consume;
    }
    if (m_dbas.wholeSet != 0 && program == m_bankBlock.program) {
        SendDataList(time);
        return 0;
    }
    if (m_dbas.component != 0 && program >= 0) {
        VTDataList* entry = Entry(program);
        if (entry == nullptr || entry->m_pDataFile == nullptr)
            return 0;
        Choose(entry->m_pDataFile);
        VTSendDataFile(entry->m_pDataFile, time);
        return m_dbas.consume;
    }
    return 0;
}

int DBaseMFX::OnController(unsigned int time, int channel, int controller, int value)
{
    if (Disabled())
        return 0;
    if (m_ptch.forwardControllers != 0 && m_notify != nullptr)
        PatchMFX::OnController(time, channel, controller, value);
    // Bank select values 126 and 127 turn the within-bank mode off and on; other values choose a
    // bank only while it is on. With withinBank set and a bank component chosen, the values 127
    // and 2 followed by program 5 ask for patch 2 * 128 + 5 = 261.
    if (controller == 0 && ChannelPasses(m_dbas.channelFilter, channel)) {
        if (value == 126)
            m_bankSelectMode = 0;
        else if (value == 127)
            m_bankSelectMode = 1;
        else if (m_bankSelectMode != 0 && m_bankBlock.bankSelect != 0)
            m_currentBank = static_cast<BYTE>(value);
    }
    return m_ptch.consumeControllers;
}

int DBaseMFX::LoadFile(const char* path)
{
    if (m_basics == nullptr || path == nullptr)
        return 0;
    char folder[kSendPathSize] = {};
    char name[kSendPathSize] = {};
    m_basics->GenSplitFileName(path, folder, name);
    VTDataList* list = nullptr;
    // Reads into a separate list, so a failed read can free what arrived and leave the present set
    // untouched.
    if (m_basics->DiskDataBaseRead(6, folder, name, &list) == 0) {
        FreeList(list);
        return 0;
    }
    FreeList(m_list);
    m_list = list;
    SetFilename(path);
    OnLoad();
    return 1;
}

int DBaseMFX::Save(unsigned char** cursor)
{
    BankMFX::Save(cursor);
    SaveChunk(cursor, "DBAS", &m_dbas, sizeof m_dbas);
    return 1;
}

int DBaseMFX::LoadBlocks(unsigned char** cursor, size_t* left)
{
    // The bases' blocks come first and a failure in any of them ends the pass; VTMFX::Load then
    // restores all of them together.
    if (BankMFX::LoadBlocks(cursor, left) == 0)
        return 0;
    return LoadChunk(cursor, left, "DBAS", &m_dbas, sizeof m_dbas);
}

void DBaseMFX::AfterLoad()
{
    BankMFX::AfterLoad();
    m_dbas.length = sizeof m_dbas;
    m_dbas.timeText[sizeof m_dbas.timeText - 1] = 0;
    m_dbasBeats = CalcVSTTime(m_dbas.timeText);
}

void DBaseMFX::Copy(const VTMFX* other)
{
    BankMFX::Copy(other);
    if (const auto* set = dynamic_cast<const DBaseMFX*>(other)) {
        m_dbas = set->m_dbas;
        m_dbasBeats = set->m_dbasBeats;
    }
}

int DBaseMFX::CalcSize(int* size)
{
    BankMFX::CalcSize(size);
    *size += 4 + static_cast<int>(sizeof m_dbas);
    return *size;
}

int DBaseMFX::UpdateChannels()
{
    for (VTDataList* entry = m_list; entry != nullptr; entry = entry->m_pNext)
        OverrideChannels(entry->m_pDataFile);
    return 0;
}

// The first component stands for the whole set here, as it does for the window size in GetRect.
int DBaseMFX::GetPort() { return m_list != nullptr ? OutPort(m_list->m_pDataFile) : 0; }

int DBaseMFX::GetRect(CRect& rect)
{
    VTMFX::GetRect(rect);
    if (m_list != nullptr)
        DefinitionRect(m_list->m_pDataFile, rect);
    return 1;
}

// ---- LibMFX -------------------------------------------------------------------------------------

LibMFX::LibMFX(void* instance, VTBasics* basics) : PatchMFX(instance, basics)
{
    m_libBeats = CalcVSTTime(m_lib.timeText);
}

LibMFX::~LibMFX()
{
    FreeList(m_entries);
    if (m_library != nullptr) {
        // The body is detached before the library file is freed, because SendDataFile lends that
        // file the bodies of entries, and the entries have just been freed with their own data.
        m_library->m_pBody = nullptr;
        m_library->m_bodyLen = 0;
    }
    FreeDataFile(m_library);
}

namespace {
std::string Name32(const char* name)
{
    // The names are fixed fields of 32 bytes and may fill them without a closing zero, so the
    // length is bounded.
    return std::string(name, strnlen(name, 32));
}
}  // namespace

// Finds the first entry whose built name matches, ignoring case, and returns 1 once one was found,
// whatever the send itself reports. An empty name sends nothing, so an event without a name is
// harmless.
int LibMFX::SendDataFile(unsigned int time, const char* name)
{
    if (name == nullptr || name[0] == 0 || m_library == nullptr || m_basics == nullptr)
        return 0;
    const std::string wanted = Upper(name);
    Synth* synth = GetSynth(m_library);
    for (VTDataList* entry = m_entries; entry != nullptr; entry = entry->m_pNext) {
        DataFile* file = entry->m_pDataFile;
        if (file == nullptr || file->m_pBody == nullptr)
            continue;
        char text[kSendPathSize] = {};
        m_basics->BuildName(synth, file->m_pName, file->m_pBody, text);
        text[sizeof text - 1] = 0;
        if (Upper(text) != wanted)
            continue;
        // The library file sends the entry's bytes it borrows for the moment.
        BYTE* const body = m_library->m_pBody;
        const DWORD length = m_library->m_bodyLen;
        m_library->m_pBody = file->m_pBody;
        m_library->m_bodyLen = file->m_bodyLen;
        VTSendDataFile(m_library, time);
        // The library's own body is put back at once; otherwise it would go on pointing at memory
        // that belongs to an entry.
        m_library->m_pBody = body;
        m_library->m_bodyLen = length;
        return 1;
    }
    return 0;
}

int LibMFX::OnLoad()
{
    if (!Disabled() && m_lib.onLoad != 0)
        SendDataFile(0, Name32(m_lib.loadName).c_str());
    return 0;
}

int LibMFX::OnStart(unsigned int time)
{
    if (!Disabled() && m_lib.onStart != 0)
        SendDataFile(time, Name32(m_lib.startName).c_str());
    return 0;
}

int LibMFX::OnLoop(unsigned int time)
{
    if (!Disabled() && m_lib.onLoop != 0)
        SendDataFile(time, Name32(m_lib.loopName).c_str());
    return 0;
}

int LibMFX::OnStop()
{
    if (!Disabled() && m_lib.onStop != 0)
        SendDataFile(0, Name32(m_lib.stopName).c_str());
    return 0;
}

int LibMFX::OnTime(unsigned int from, unsigned int to)
{
    // The range includes both ends, as in PatchMFX::OnTime, but the entry is chosen by the name
    // stored for timed sends.
    if (m_lib.atTime != 0 && from <= m_lib.sendTime && m_lib.sendTime <= to)
        SendDataFile(m_lib.sendTime, Name32(m_lib.atTimeName).c_str());
    return 0;
}

double LibMFX::OnVSTTime(double beats)
{
    if (m_lib.atTime == 0)
        return beats;
    // The same arming as in PatchMFX::OnVSTTime: a position before the target arms, and the first
    // one past it sends once.
    if (beats < m_libBeats) {
        m_vstArmed = 1;
    } else if (beats > m_libBeats && m_vstArmed != 0) {
        m_vstArmed = 0;
        SendDataFile(0, Name32(m_lib.atTimeName).c_str());
    }
    return beats;
}

int LibMFX::OnPatch(unsigned int time, int channel, int program)
{
    // The program number indexes programNames directly, so anything outside 0 to 127 must be
    // turned away first.
    if (Disabled() || program < 0 || program > 127)
        return 0;
    if (m_lib.onProgram != 0 && ChannelPasses(m_lib.channelFilter, channel) &&
        SendDataFile(time, Name32(m_lib.programNames[program]).c_str()) != 0)
        return m_ptch.consume;
    return 0;
}

int LibMFX::LoadFile(const char* path)
{
    if (m_basics == nullptr || path == nullptr)
        return 0;
    char folder[kSendPathSize] = {};
    char name[kSendPathSize] = {};
    m_basics->GenSplitFileName(path, folder, name);
    // The old library is given up before the new one is read, so after a failed read the previous
    // entries are gone. FreeList leaves m_entries null for the reader to fill.
    FreeList(m_entries);
    m_basics->FreeDataFile(m_library);
    m_library = m_basics->AllocDataFile();
    if (m_library == nullptr)
        return 0;
    if (m_basics->DiskLibraryRead(6, folder, name, &m_entries, m_library) == 0)
        return 0;
    SetFilename(path);
    OnLoad();
    return 1;
}

int LibMFX::Save(unsigned char** cursor)
{
    PatchMFX::Save(cursor);
    SaveChunk(cursor, "LIB ", &m_lib, sizeof m_lib);
    return 1;
}

int LibMFX::LoadBlocks(unsigned char** cursor, size_t* left)
{
    if (PatchMFX::LoadBlocks(cursor, left) == 0)
        return 0;
    return LoadChunk(cursor, left, "LIB ", &m_lib, sizeof m_lib);
}

void LibMFX::AfterLoad()
{
    PatchMFX::AfterLoad();
    m_lib.length = sizeof m_lib;
    m_lib.timeText[sizeof m_lib.timeText - 1] = 0;
    // Worked out again after every load, since OnVSTTime compares with the stored beats and not
    // with the text.
    m_libBeats = CalcVSTTime(m_lib.timeText);
}

void LibMFX::Copy(const VTMFX* other)
{
    PatchMFX::Copy(other);
    if (const auto* lib = dynamic_cast<const LibMFX*>(other)) {
        m_lib = lib->m_lib;
        m_libBeats = lib->m_libBeats;
    }
}

int LibMFX::CalcSize(int* size)
{
    PatchMFX::CalcSize(size);
    *size += 4 + static_cast<int>(sizeof m_lib);
    return *size;
}

int LibMFX::UpdateChannels()
{
    // The entries are sent through the library file's record, so changing that one record covers
    // them all.
    OverrideChannels(m_library);
    return 0;
}

int LibMFX::GetPort() { return OutPort(m_library); }
