/*
 * Builds in-memory banks and temporary instrument folders, and stands in for the bank window a
 * document talks to. MakeBank derives the header's lengths and the chunk sizes from one shape, so
 * that they agree. MakeInstrumentFolder points the global paths at a new directory and has to run
 * before WriteIni, which writes below the folder it returns. FakeBank's calls that send, select or
 * redraw go through Record into one list in call order, which Names reduces to the names.
 */
#include "BankDocSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

#include "core/VTBasics.h"

namespace banktest {

DataFile* MakeBank(const BankShape& shape)
{
    DataFile* file = AllocDataFile();
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth));
    Synth* s = file->m_pShdr;
    std::strncpy(s->m_make, "Demo", sizeof s->m_make - 1);
    std::strncpy(s->m_model, shape.model, sizeof s->m_model - 1);
    SetDefn(s, shape.defn);
    std::strncpy(s->m_dataType, shape.type, sizeof s->m_dataType);
    s->m_instrumentId = static_cast<WORD>(shape.instrumentId);
    s->m_patchCount = shape.count;
    s->m_patchStride = shape.stride;
    s->m_paramCount = shape.voiceBytes;
    s->m_headerSize = shape.header;
    // The default shape gives 0 + 4 * 8 = 32 bytes; a length of 0 leaves the file without a body
    // chunk.
    s->m_dataLength = shape.header + shape.count * shape.stride;
    s->m_keepsDefinedBits = 1;
    s->m_usesPatchBits = shape.perPatchBits ? 1 : 0;
    if (s->m_dataLength != 0)
        AllocChunk(&file->m_pBody, &file->m_bodyLen, s->m_dataLength);
    if (shape.count != 0) {
        // One bit per patch, rounded up to whole bytes: 3 patches take 1 byte, 16 take 2. A bank
        // without patches gets neither bit chunk.
        const DWORD bits = (shape.count + 7) / 8;
        AllocChunk(&file->m_pBdef, &file->m_bdefLen, bits);
        std::memset(file->m_pBdef, 0xFF, file->m_bdefLen);
        AllocChunk(&file->m_pTdef, &file->m_tdefLen, bits);
    }
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    file->m_pXtra->m_notDefined = 1;
    return file;
}

std::string MakeInstrumentFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/bankdoc-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
    // own terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    const std::string root = mkdtemp(name.data());
    const std::string instruments = root + "/Instruments";
    mkdir(instruments.c_str(), 0700);
    // mkdir makes one level at a time, so Resources has to come before the folder inside it.
    mkdir((root + "/Resources").c_str(), 0700);
    mkdir((root + "/Resources/Instruments").c_str(), 0700);
    VTBasics basics;
    basics.SetInstrumentPath(const_cast<char*>(instruments.c_str()));
    std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s/Resources",
                  root.c_str());
    return instruments;
}

void WriteIni(const std::string& instruments, const char* defn, const char* model,
              const std::string& text)
{
    const std::string folder = instruments + "/" + defn;
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/" + model + ".ini") << text;
}

bool BdefBit(const DataFile* file, unsigned n)
{
    // Patch 10 is bit 2 of byte 1. A set bit means not defined; a missing chunk or a number past
    // its end reads as false.
    return file->m_pBdef != nullptr && n / 8 < file->m_bdefLen &&
           ((file->m_pBdef[n / 8] >> (n % 8)) & 1) != 0;
}

BOOL FakeBank::PostToWindow(UINT message, WPARAM wParam, LPARAM lParam, HsPostRelease)
{
    Record("post", message, static_cast<long long>(wParam));
    // As the bank window does.
    if (message == 32777)
        std::free(reinterpret_cast<Message*>(lParam));
    return TRUE;
}

LRESULT FakeBank::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    Record("send", message, static_cast<long long>(wParam));
    return 77;
}

void FakeBank::GridSelect(int n, bool select)
{
    Record(select ? "select" : "deselect", n);
    // A number outside the grid is still recorded but changes no selection.
    if (n >= 0 && static_cast<size_t>(n) < selected.size())
        selected[static_cast<size_t>(n)] = select;
}

void FakeBank::GridDeselectAll()
{
    Record("deselectAll");
    selected.assign(selected.size(), false);
}

bool FakeBank::GridIsSelected(int n)
{
    return n >= 0 && static_cast<size_t>(n) < selected.size() && selected[static_cast<size_t>(n)];
}

void FakeBank::PostToOwner(UINT message, WPARAM wParam, LPARAM)
{
    Record("owner", message, static_cast<long long>(wParam));
}

void FakeBank::Record(const std::string& what, long long a, long long b)
{
    calls.push_back({what, a, b});
}

std::vector<std::string> FakeBank::Names() const
{
    std::vector<std::string> names;
    for (const Call& call : calls)
        names.push_back(call.what);
    return names;
}

}  // namespace banktest
