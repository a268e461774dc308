// The Nautilus data-file updater over stored data of any shape: a driver of the module (first
// byte), its header's storage format, stride, patch count and header size (next bytes, near the
// earlier layout's mostly), then the data, repeated over the file's length.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/DataFileUpdate.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/codec/NautilusLayout.h"
#include "hostshim/MsgBox.h"
#include "panels/updater/NautilusUpdate.h"

namespace layout = nautilus::layout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<layout::Driver> drivers = layout::Drivers();
    static VTBasics basics;
    // The comma expression installs the hook once, on the first input; it answers an alert with 0
    // instead of waiting on a box.
    static const bool quiet = (HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr), true);
    (void)quiet;
    // Bytes 0 to 6 steer the case and the data starts at byte 8, so nine bytes leave at least one
    // to repeat and keep the modulo in the fill from dividing by zero.
    if (size < 9)
        return 0;
    const layout::Driver& d = drivers[data[0] % drivers.size()];
    const layout::Kind& k = *layout::FindKind(d.kind);
    Synth synth = {};
    std::strcpy(synth.m_make, "Korg");
    std::strcpy(synth.m_folder, "Nautilus");
    synth.m_instrumentId = static_cast<WORD>(d.id);
    synth.m_storageFormat = data[1] < 200 ? 0 : data[1];
    const size_t slot = d.IsEditor() && d.kind == layout::kGlobalKind ? layout::EditLength(k) : k.slot;
    // Bytes under 200 keep the exact slot size; the others shift it by -28 to +27: 200 gives slot
    // - 28, 228 the slot itself, 255 slot + 27.
    const size_t stride = data[2] < 200 ? slot : slot + data[2] - 228;
    const size_t patches = d.IsEditor() ? 1 : data[3] % 5;
    synth.m_patchStride = static_cast<DWORD>(stride);
    synth.m_patchCount = static_cast<DWORD>(patches);
    synth.m_headerSize = data[4] < 220 ? 0 : data[4] - 220;
    synth.m_keepsDefinedBits = d.IsEditor() ? 0 : 1;
    const size_t length = d.IsEditor() ? stride : patches * stride;
    synth.m_dataLength = static_cast<DWORD>(length);
    DataFile file = {};
    file.m_pShdr = &synth;
    file.m_shdrLen = sizeof synth;
    // From 240 up the body holds about half of what m_dataLength claims. An odd length is rounded
    // up to even: 10 halves to 5 and becomes 6.
    const size_t have = data[5] < 240 ? length : length / 2;
    file.m_bodyLen = static_cast<DWORD>(have + (have & 1));
    // A bank of zero patches has length 0 but still gets a two-byte body, and m_bodyLen is then
    // raised to match it.
    file.m_pBody = static_cast<BYTE*>(static_cast<void*>(AllocMem(file.m_bodyLen ? file.m_bodyLen : 2)));
    if (file.m_bodyLen == 0)
        file.m_bodyLen = 2;
    for (size_t i = 0; i < file.m_bodyLen; ++i)
        file.m_pBody[i] = data[8 + i % (size - 8)];
    // The extra byte keeps the vector from being empty when there are no patches.
    std::vector<BYTE> defined(patches / 8 + 1, data[6]);
    file.m_pBdef = defined.data();
    file.m_bdefLen = static_cast<DWORD>(defined.size());
    DFXtra xtra = {};
    file.m_pXtra = &xtra;
    file.m_xtraLen = sizeof xtra;
    char name[] = "Fuzzed.nab";
    file.m_pFile = name;
    file.m_fileLen = sizeof name;
    {
        VTDataFileUpdateInterface host(&basics, &file);
        nautilus::update::Update(host);
    }
    FreeMem(file.m_pBody, file.m_bodyLen);
    return 0;
}
