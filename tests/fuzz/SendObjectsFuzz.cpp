// Fuzzes the send objects' saved settings as a song file carries them: each block is read only
// within the bytes given, and a refused form changes nothing. The first byte picks the kind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hostshim/MsgBox.h"
#include "plugins/common/SendObjects.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "send objects fuzzer: %s\n", what);
        abort();
    }
}

std::vector<unsigned char> Saved(VTMFX& object)
{
    std::vector<unsigned char> bytes = SavedForm(object);
    int size = 0;
    object.CalcSize(&size);
    Check(bytes.size() == static_cast<size_t>(size), "the saved form fills its size");
    return bytes;
}

template <class Kind>
void Run(const uint8_t* data, size_t size)
{
    // An exact-size copy: reading past it is a fault the address checks report.
    std::vector<unsigned char> bytes(data, data + size);
    Kind object(nullptr, nullptr);
    const std::vector<unsigned char> before = Saved(object);
    unsigned char* cursor = bytes.data();
    const int loaded = object.Load(&cursor, bytes.size());
    if (loaded == 0) {
        Check(cursor == bytes.data(), "a refused form leaves the cursor");
        Check(Saved(object) == before, "a refused form changes nothing");
        return;
    }
    Check(cursor > bytes.data() && cursor <= bytes.data() + bytes.size(), "cursor within data");
    std::vector<unsigned char> again = Saved(object);
    Kind copy(nullptr, nullptr);
    unsigned char* at = again.data();
    Check(copy.Load(&at, again.size()) == 1, "a saved form loads again");
    Check(Saved(copy) == again, "the saved form comes back whole");
    object.CalcVSTTime(object.m_ptch.timeText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr), true);
    (void)quiet;
    if (size == 0)
        return 0;
    switch (data[0] % 4) {
    case 0: Run<DBaseMFX>(data + 1, size - 1); break;
    case 1: Run<LibMFX>(data + 1, size - 1); break;
    case 2: Run<BankMFX>(data + 1, size - 1); break;
    default: Run<PatchMFX>(data + 1, size - 1); break;
    }
    return 0;
}
