// Saves killed with SIGKILL at random moments: a library, an INI file and a SysEx map each read
// back whole as one of their two versions, and a save afterwards leaves no temporary behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KilledSaves.h"
#include "core/SysExMap.h"
#include "core/VTDrvList.h"
#include "core/disk/IffDataFile.h"
#include "helpers/CoreFixtures.h"
#include "hostshim/Profile.h"
#include "tests/core/DiskTestSupport.h"

using namespace disktest;

using KilledSave = DiskTest;

TEST_F(KilledSave, LibraryReadsBackWholeAsOneOfItsVersions)
{
    // Bodies large enough that a save takes a while, so that kills fall inside saves too.
    FilePtr shared = MakePatchFile(1, 4);
    tvtest::KillDuringSaves(Path("lib.kllb"), [&](int version) {
        FilePtr a = NewFile(), b = NewFile();
        const std::string body(version == 0 ? 200000 : 300000, version == 0 ? 'a' : 'b');
        AllocChunk(&a->m_pBody, &a->m_bodyLen, static_cast<DWORD>(body.size()), body.data());
        AllocChunk(&b->m_pBody, &b->m_bodyLen, 4, "BBBB");
        VTDataList* members = MakeList({a.release(), b.release()});
        const bool saved = DiskLibraryWrite(m_basics.get(), 0, Dir(), "lib.kllb", members, shared.get());
        FreeAll(members);
        return saved;
    });
}

TEST_F(KilledSave, IniFileReadsBackWholeAsOneOfItsVersions)
{
    const std::string ini = Path("Settings.ini");
    tvtest::KillDuringSaves(ini, [&](int version) {
        const std::string value(version == 0 ? 20000 : 30000, version == 0 ? 'x' : 'y');
        WritePrivateProfileString("Saved", "Value", value.c_str(), ini.c_str());
        FlushProfile(ini.c_str());
        std::error_code error;
        return std::filesystem::file_size(ini, error) > value.size();
    });
}

TEST_F(KilledSave, SysExMapReadsBackWholeAsOneOfItsVersions)
{
    std::string instruments = tvtest::MakeTempDir("instr");
    std::filesystem::create_directories(instruments + "/TestModule");
    tvtest::WriteFileBytes(instruments + "/Test.ini", "[Instrument]\r\nDir=TestModule\r\n");
    m_basics->SetInstrumentPath(instruments.data());
    coretest::FilePtr bank = coretest::MakeBank(4242, 1, 16, false);
    VTDrvList driver;
    driver.m_iniFile = "Test.ini";
    driver.m_pDataFile = bank.get();
    // Two maps made once, so that the saving process spends its time saving.
    BufferDescriptor maps[2];
    for (int version = 0; version < 2; ++version) {
        for (int i = 0; i < (version == 0 ? 2000 : 3000); ++i) {
            auto* d = new StdSysXDescriptor;
            d->m_size = 12 + version;
            d->m_patternOffsets = {0, 1, -1};
            d->m_patternValues = {0xF0, 0x43, 0xF7};
            maps[version].m_descriptors.Add(d);
        }
        maps[version].m_loaded = true;
    }
    tvtest::KillDuringSaves(instruments + "/TestModule/SysXMap.ID4242.bin", [&](int version) {
        return maps[version].SaveBin(m_basics.get(), &driver);
    });
    driver.m_pDataFile = nullptr;
    m_basics->SetInstrumentPath(const_cast<char*>(""));
}
