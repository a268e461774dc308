// The parent/child library over random objects and short data files: the built library, with a
// set of small banks of each kind of parent in the device's layout, reads its children, writes
// its texts and rewrites its references on moves and swaps. Byte 0 of the input chooses the
// banks cut short (bit k: bank k), byte 1 how much of each stays; the rest is laid over every
// bank's data, again and again. A text must end inside the host's buffer and stay under 30,000
// characters, and a child must name one of the device's banks.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "sets/MoveInfo.h"
#include "sets/ParentChild.h"
#include "tests/support/panels/NautilusBank.h"

namespace {

struct BankShape {
    int id, count, slot, raw;
    bool hd1;
};
// Set lists, a combination editor and bank, songs, an EXi and an HD-1 program bank.
constexpr BankShape kShapes[] = {
    {9886, 1, 79492, 69544, false}, {9887, 1, 6459, 5640, false},  {9888, 2, 6459, 5640, false},
    {9935, 2, 12493, 5640, false},  {9903, 2, 5675, 4954, false},  {10435, 3, 5675, 4954, true},
};
// Every kind the library names, and some it does not.
constexpr int kAsked[] = {9886, 9887, 9888, 9889, 9935, 9902, 9903, 10435, 9923, 9937,
                          9950, 9953, 10459, 10001, 10003, 9968, 9884, 0};

bool IsDeviceBank(int id)
{
    return (id >= 9888 && id <= 9901) || (id >= 9903 && id <= 9933) || id == 9935 || (id >= 9937 && id <= 9951) ||
           (id >= 9953 && id <= 9967) || id == 9968 || id == 10003 || (id >= 10435 && id <= 10459);
}

class FuzzCallback : public ParentChildCallback {
public:
    FuzzCallback() : ParentChildCallback(nullptr) {}
    DataFile* GetDataFileFor(int id) override
    {
        auto it = banks.find(id);
        return it != banks.end() ? &it->second->file : nullptr;
    }
    DataFile* GetDataFileFor(TVTGrp*, int id) override { return GetDataFileFor(id); }
    // Names from the object's first bytes, so that they come and go with the data.
    bool GetPatchName(int id, int patch, char* out) override { return GetPatchName(GetDataFileFor(id), patch, out); }
    bool GetPatchName(DataFile* file, int patch, char* out) override
    {
        if (file == nullptr || patch < 0 || static_cast<DWORD>(patch) >= file->m_pShdr->m_patchCount)
            return false;
        const size_t at = static_cast<size_t>(patch) * file->m_pShdr->m_patchStride + 12;
        for (size_t i = 0; i < 24; ++i)
            out[i] = at + i < file->m_bodyLen ? static_cast<char>((file->m_pBody[at + i] & 0x3F) + ' ') : ' ';
        out[24] = 0;
        return true;
    }
    std::map<int, std::unique_ptr<tvtest::NautilusBank>> banks;
};

struct Host {
    Host()
    {
        library = dlopen(TV_PANEL_PARENTCHILD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        auto factory = library != nullptr
                           ? reinterpret_cast<GetParentChildInterfaceFn>(dlsym(library, "GetParentChildInterface"))
                           : nullptr;
        if (factory == nullptr)
            std::abort();
        object.reset(factory("Nautilus"));
        object->callback = &callback;
        for (const BankShape& shape : kShapes) {
            auto bank = std::make_unique<tvtest::NautilusBank>(shape.id, shape.count, shape.slot, shape.raw);
            bank->file.m_shdrLen = sizeof bank->synth;
            std::strncpy(bank->synth.m_dataType, shape.hd1 ? "HD-1" : "EXi", sizeof bank->synth.m_dataType);
            callback.banks[shape.id] = std::move(bank);
        }
    }
    FuzzCallback callback;
    void* library = nullptr;
    std::unique_ptr<ParentChildDll> object;
};

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    if (size < 3)
        return 0;
    const uint8_t cut = data[0];
    const uint8_t kept = data[1];
    data += 2;
    size -= 2;
    int k = 0;
    for (const BankShape& shape : kShapes) {
        tvtest::NautilusBank& bank = *host.callback.banks[shape.id];
        for (size_t at = 0; at < bank.body.size(); at += size)
            std::memcpy(bank.body.data() + at, data, std::min(size, bank.body.size() - at));
        bank.file.m_bodyLen = static_cast<DWORD>(bank.body.size());
        if ((cut >> k++ & 1) != 0)
            bank.file.m_bodyLen = static_cast<DWORD>(bank.body.size() * kept / 256);
    }

    ParentChildDll& library = *host.object;
    static std::vector<char> text(50000);
    for (int id : kAsked)
        for (int patch : {0, 1, 2, -1}) {
            std::memset(text.data(), 'x', text.size());
            library.GetNamesFor(id, patch, text.data());
            Check(std::memchr(text.data(), 0, 30000) != nullptr);
            CDWordArray children;
            library.GetChildReferences(id, patch, &children);
            for (int c = 0; c < children.GetSize(); ++c)
                Check(IsDeviceBank(ReferenceBank(children[c])));
        }

    // Each parent moved into the set onto itself, its children to the next patch; each kind
    // of child swapped with its neighbour.
    for (const BankShape& shape : kShapes)
        for (int patch = 0; patch < shape.count; ++patch) {
            MoveInfo moves;
            MoveInfo children;
            moves.Add("parent", shape.id, patch, nullptr, shape.id, patch);
            library.NotifyPreMoveBankToSetBank(&moves, &children);
            for (int c = 0; c < children.GetCount(); ++c)
                children.SetDstNum(c, children.At(c).srcPatch + 1);
            for (int c = 0; c < children.GetCount(); ++c)
                children.SetDstID(c, children.At(c).srcBank);
            CDWordArray modified;
            library.NotifyPostMoveBankToSetBank(&moves, &children, &modified);
        }
    for (int id : {9888, 9935, 9903, 10435, 9938, 9954, 10455, 9968, 10003}) {
        MoveInfo swaps;
        swaps.Add("inBank Swap", id, data[0] % 4, nullptr, id, data[size - 1] % 4);
        CDWordArray modified;
        library.NotifyMoveBankToBank(&swaps, &modified);
    }
    return 0;
}
