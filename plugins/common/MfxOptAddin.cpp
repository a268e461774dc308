// The plug-in state through a host's byte stream.
#include "plugins/common/MfxOptAddin.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "plugins/common/HostAddin.h"
#include "plugins/common/StateChunk.h"
#include "sets/VTGrpDoc.h"

namespace {

// Counts what follows the tag and the length field: 4 bytes of version and two port identifiers of
// 16 bytes, 4 + 32 = 36.
constexpr uint32_t kStreamHeaderLength = 36;
constexpr size_t kPortIdSize = 16;
// The most the buffer grows ahead of a read that may fail.
constexpr unsigned long kReadPiece = 1 << 16;

// Lowest byte first, built byte by byte, so neither the machine's byte order nor the alignment of
// the address matters: 24 00 00 00 in hex gives 36.
uint32_t Get32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void Put32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A short read is a failure even when the stream reports success, so callers never use a partly
// filled buffer as complete.
bool ReadAll(IStream* stream, void* buffer, unsigned long count)
{
    unsigned long done = 0;
    return stream->Read(buffer, count, &done) >= 0 && done == count;
}

// count bytes, read in pieces: a length the stream does not hold costs no more than it holds.
bool ReadBytes(IStream* stream, uint32_t count, std::vector<unsigned char>* out)
{
    out->clear();
    // A count of 70000 is read as 65536 and then 4464 bytes. When a piece fails, out keeps what
    // was added so far and must not be used.
    while (out->size() < count) {
        const unsigned long piece =
            static_cast<unsigned long>(std::min<size_t>(kReadPiece, count - out->size()));
        const size_t at = out->size();
        out->resize(at + piece);
        if (!ReadAll(stream, out->data() + at, piece))
            return false;
    }
    return true;
}

bool WriteAll(IStream* stream, const void* buffer, unsigned long count)
{
    unsigned long done = 0;
    return stream->Write(buffer, count, &done) >= 0 && done == count;
}

void Tell(const char* text) { MessageBox(nullptr, text, kLoadPluginDataCaption, MB_OK); }

}  // namespace

void MFXOPTAddin::FlipLong(unsigned int& value)
{
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

int32_t MFXOPTAddin::VTLoad(VTBasics* basics, IStream* stream, TonevaultPluginHostAddin& addin,
                            DBaseMFX& send)
{
    return ILoad(basics, stream, addin, send);
}

int32_t MFXOPTAddin::VTSave(VTBasics* basics, IStream* stream, VTDataList* list, signed char,
                            DBaseMFX& send)
{
    return ISave(basics, stream, list, send, false);
}

uint32_t MFXOPTAddin::GetPluginMaxSize(VTBasics* basics, VTDataList* list, DBaseMFX& send)
{
    int settings = 0;
    send.CalcSize(&settings);
    const int32_t packed = ISave(basics, nullptr, list, send, true);
    // The 60 covers the fixed parts ISave writes: 44 bytes of header, 8 before the settings and 8
    // before the set. The set is really packed to learn its size, so this call costs nearly as
    // much as a save.
    return static_cast<uint32_t>(settings) + (packed > 0 ? static_cast<uint32_t>(packed) : 0) + 60;
}

int32_t MFXOPTAddin::ISave(VTBasics* basics, IStream* stream, VTDataList* list, DBaseMFX& send,
                           bool sizeOnly)
{
    std::vector<unsigned char> packed;
    // Packing comes first, so a set that cannot be packed leaves the stream unwritten.
    if (statechunk::PackSet(basics, list, "MFXTempFile", &packed, nullptr) != statechunk::PackFault::None)
        return kStreamFailed;
    // Returns before the stream is looked at, which lets GetPluginMaxSize pass a null one.
    if (sizeOnly)
        return static_cast<int32_t>(packed.size());
    if (stream == nullptr)
        return kStreamFailed;
    unsigned char header[8 + kStreamHeaderLength] = {};
    std::memcpy(header, "KLZD", 4);
    Put32(header + 4, kStreamHeaderLength);
    // The version takes the low 16 bits and the sub-version the high ones; ILoad reads them back
    // as header bytes 0 to 1 and 2 to 3.
    Put32(header + 8, statechunk::kVersion | static_cast<uint32_t>(statechunk::kSubVersion) << 16);
    int settings = 0;
    send.CalcSize(&settings);
    unsigned char setup[8];
    std::memcpy(setup, "MFX ", 4);
    Put32(setup + 4, static_cast<uint32_t>(settings));
    unsigned char data[8];
    std::memcpy(data, "DATA", 4);
    Put32(data + 4, static_cast<uint32_t>(packed.size()));
    if (!WriteAll(stream, header, sizeof header) || !WriteAll(stream, setup, sizeof setup))
        return kStreamWriteFailed;
    // The settings must land between their own tag and the DATA tag, the order in which ILoad
    // reads them.
    send.Save(stream);
    if (!WriteAll(stream, data, sizeof data) ||
        !WriteAll(stream, packed.data(), static_cast<unsigned long>(packed.size())))
        return kStreamWriteFailed;
    return kStreamOk;
}

int32_t MFXOPTAddin::ILoad(VTBasics* basics, IStream* stream, TonevaultPluginHostAddin& addin,
                           DBaseMFX& send)
{
    if (stream == nullptr)
        return kStreamFailed;
    unsigned char tag[8];
    if (!ReadAll(stream, tag, 4) || std::memcmp(tag, "KLZD", 4) != 0 || !ReadAll(stream, tag + 4, 4)) {
        Tell("Invalid header match for loading data");
        return kStreamFailed;
    }
    const uint32_t headerLength = Get32(tag + 4);
    std::vector<unsigned char> header;
    // The length is checked before anything is allocated for it: at least 4 for the version fields
    // read below, at most the limit. A header longer than 36 is read whole, so the stream still
    // stands at the next tag.
    if (headerLength < 4 || headerLength > statechunk::kMaxHeaderLength ||
        !ReadBytes(stream, headerLength, &header)) {
        Tell("Invalid header match for loading data");
        return kStreamFailed;
    }
    const int version = header[0] | header[1] << 8;
    const int subVersion = header[2] | header[3] << 8;
    // An older version passes with any sub-version, the current one only with the same
    // sub-version, and a newer one is refused.
    if (version > statechunk::kVersion || (version == statechunk::kVersion && subVersion != statechunk::kSubVersion)) {
        Tell("Data version exceeds current version, please upgrade your software to load the data.");
        return kStreamFailed;
    }
    if (!ReadAll(stream, tag, 8) || std::memcmp(tag, "MFX ", 4) != 0) {
        Tell("Error loading plugin setup data");
        return kStreamFailed;
    }
    // The length in the tag just read is not used. Load has to stop exactly behind its settings,
    // because the next eight bytes are taken as the DATA tag and length.
    send.Load(stream);
    std::vector<unsigned char> data;
    if (!ReadAll(stream, tag, 8) || std::memcmp(tag, "DATA", 4) != 0 || !ReadBytes(stream, Get32(tag + 4), &data)) {
        Tell("Error loading Set data");
        return kStreamFailed;
    }
    TonevaultPluginHostAddin::StateRead read;
    read.layout.version = static_cast<uint16_t>(version);
    // Points into the local vector, which must stay alive and unchanged while ReadStateSet works.
    read.layout.data = data.data();
    read.layout.dataLength = static_cast<uint32_t>(data.size());
    if (basics == nullptr || !addin.ReadStateSet(TonevaultPluginHostAddin::StatePath::Stream, &read))
        return kStreamFailed;
    // The port identifiers follow the version in the header, when it holds them.
    if (headerLength >= 4 + 2 * kPortIdSize) {
        addin.SetInPortGUID(header.data() + 4);
        addin.SetOutPortGUID(header.data() + 4 + kPortIdSize);
    }
    VTGrpDoc* doc = addin.GetDoc();
    VTDataList* list = read.list;
    // Clearing the pointer leaves one holder of the list. From here it is either freed below or
    // handed to the set.
    read.list = nullptr;
    if (doc == nullptr) {
        FreeListAndFiles(list);
        return kStreamFailed;
    }
    CWnd* set = addin.GetClientWindow() != nullptr ? addin.LiveSetWindow() : nullptr;
    // With a live set window the list goes in through messages, and the message to close editors
    // is sent before the one that loads the list.
    if (set != nullptr) {
        set->SendMessage(kSetWindowCloseEditors, 0, 0);
        set->SendMessage(kSetWindowLoadList, 0, reinterpret_cast<LPARAM>(list));
        set->SendMessage(kSetWindowFileState, 1, 0);
    } else {
        // Without a window the swap is done here. The lock spans freeing, adding and creating the
        // child documents, so another holder of it does not meet a half-replaced set.
        EnterCriticalSection(addin.AddinLock());
        addin.FreeDataList();
        doc->Add(list);
        doc->CreateChildDocs();
        LeaveCriticalSection(addin.AddinLock());
    }
    if (addin.GetEnvironment() == 2) {
        // Has to follow the identifiers set from the header above.
        addin.InPortFromGUID();
        addin.OutPortFromGUID();
    }
    addin.ComponentAutoUpdate(doc->GrpBuildDataList());
    // send is pointed at the set's list only for OnLoad and then gets its own list back, so the
    // change does not outlast the load.
    VTDataList* own = send.GetDataList();
    send.SetDataList(doc->GrpBuildDataList());
    send.OnLoad();
    send.SetDataList(own);
    return kStreamOk;
}
