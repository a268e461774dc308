// The PCG reader over a set with a small bank of every kind the file carries.
#include <cstdint>
#include <map>
#include <memory>

#include "panels/hub/PanelGlobal/PcgFile.h"
#include "tests/support/panels/NautilusBank.h"

namespace {

class FuzzBanks : public nautilus::pcg::Banks {
public:
    FuzzBanks()
    {
        // Each row goes straight to NautilusBank as its four arguments, and its first number is
        // also the map key, so {9937, 1, 44000, 38424} is what File(9937) finds.
        const int banks[][4] = {{9886, 2, 80, 64},   {9903, 2, 120, 100},  {10454, 1, 120, 100},
                                {9888, 2, 60, 40},   {9901, 1, 60, 40},    {9937, 1, 44000, 38424},
                                {9953, 1, 2600, 2216}, {10459, 1, 60, 40}, {10001, 3, 40, 20},
                                {10002, 2, 40, 20},  {10003, 1, 40, 20},   {9884, 1, 300, 250}};
        for (const auto& b : banks)
            files[b[0]] = std::make_unique<tvtest::NautilusBank>(b[0], b[1], b[2], b[3]);
    }
    DataFile* File(int driver) override
    {
        // A driver without a row gives null, and find adds no entry for it as operator[] would.
        // The map keeps ownership of the bank behind the returned pointer.
        auto it = files.find(driver);
        return it == files.end() ? nullptr : &it->second->file;
    }
    DataFile* Global() override { return File(9884); }
    void Notice(const char*) override {}
    void Monitor(const char*) override {}
    void PatchRead(int, int) override {}
    std::map<int, std::unique_ptr<tvtest::NautilusBank>> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and shared by all inputs, so whatever a read stores in a bank is still there for
    // the next one.
    static FuzzBanks banks;
    nautilus::pcg::Read(data, size, banks);
    return 0;
}
