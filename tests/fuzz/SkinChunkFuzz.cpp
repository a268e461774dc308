// Fuzzes the SKIN chunk of a template.
#include <cstdint>
#include <vector>

#include "templates/VTSkin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // Exactly the input's size, so that a read past it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    VTSkin skin;
    SetDefaultSkin(skin);
    ReadSkinChunk(bytes.data(), static_cast<unsigned>(bytes.size()), skin);
    return 0;
}
