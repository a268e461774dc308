// The sample catalogue's cache file reader, built from its sources: any bytes read as the file
// "SampleInfo.bin". What it reads keeps its parallel lists in step, and a file read whole is
// written again as it reads back.
#include <cstdint>
#include <cstdlib>

#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

namespace {

void CheckInStep(const Nautilus::SampleInfoV2& info)
{
    const size_t libraries = info.m_libraries.size();
    if (static_cast<size_t>(info.m_exsNames.GetSize()) != libraries ||
        static_cast<size_t>(info.m_exsLoaded.GetSize()) != libraries)
        std::abort();
    for (const auto& banks : info.m_banks)
        for (const auto& bank : banks)
            if (bank->m_numbers.GetSize() != bank->m_names.GetSize() ||
                bank->m_loaded.GetSize() != bank->m_names.GetSize() ||
                bank->m_startOffsets.GetSize() != bank->m_names.GetSize() ||
                bank->m_references.GetSize() != bank->m_names.GetSize())
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Nautilus::SampleInfoV2 info;
    info.ReadCache(data, size);
    CheckInStep(info);
    info.BuildWaveSeqBankList();
    info.BuildDrumBankList();
    info.GetSmpBank(1);
    if (info.m_complete) {
        const std::vector<unsigned char> written = info.CacheBytes();
        info.ReadCache(written.data(), written.size());
        if (!info.m_complete || info.CacheBytes() != written)
            std::abort();
    }
    return 0;
}
