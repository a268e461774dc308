// Fuzzes the bank converters in both directions: the bytes choose the two data-file ids (known
// ones or any), the patch number, the header fields the rules read and the lengths of both
// files, and fill their data. Every conversion and the store must stay inside both files and
// leave a destination alone when they report failure.
#include <cstdint>
#include <cstring>
#include <vector>

#include "DiskFuzzSupport.h"
#include "bank/Converters.h"
#include "core/DataFile.h"

namespace {

// Every id a rule names, and 0 and one no rule names.
const WORD kIds[] = {0,    5,    131,  132,  208,  209,  210,  211,  212,  213,  214,  215,
                     216,  217,  224,  225,  232,  233,  234,  235,  237,  238,  240,  241,
                     242,  243,  244,  245,  246,  247,  313,  314,  315,  316,  346,  617,
                     1581, 1582, 1583, 1584, 1585, 1586, 1587, 1588, 1589, 1590, 1760, 2232,
                     2233, 3268, 3269, 3338, 3341, 3343, 3744, 3762, 3814, 5225, 5226, 9460,
                     9482, 9484, 9486, 9487, 9495, 9496, 9497, 9647, 9660, 9661, 9663, 9664,
                     9696, 9731, 9732, 9790, 9791, 9843, 9844, 9846, 9848, 9853, 9876, 9990,
                     1234};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return Byte() << 8 | Byte(); }
};

WORD Id(Reader& r)
{
    const unsigned pick = r.Byte();
    return pick < 0xF0 ? kIds[pick % (sizeof kIds / sizeof kIds[0])] : static_cast<WORD>(r.Word());
}

DataFile* NewFile(WORD id, Reader& r, size_t length)
{
    DataFile* f = AllocDataFile();
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    Synth* s = f->m_pShdr;
    s->m_instrumentId = id;
    s->m_headerSize = r.Byte();
    s->m_patchStride = r.Word() * (r.Byte() & 1 ? 4 : 1);
    s->m_paramOffset = r.Byte();
    s->m_paramCount = r.Word();
    s->m_patchCount = r.Byte();
    s->m_storageFormat = static_cast<BYTE>(r.Byte() % 26);
    s->m_bankStorageFormat = static_cast<BYTE>(r.Byte() % 26);
    s->m_bankSkipInterval = static_cast<WORD>(r.Byte() & 7);
    s->m_bankSkipSize = static_cast<WORD>(r.Byte() & 15);
    s->m_manufacturerId = r.Byte() & 1 ? 0x43 : 0x41;
    s->m_dataLength = r.Word() * 2;
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    AllocChunk(&f->m_pBdef, &f->m_bdefLen, 40);
    if (length > 0) {
        AllocChunk(&f->m_pBody, &f->m_bodyLen, static_cast<DWORD>(length));
        for (DWORD i = 0; i < f->m_bodyLen; ++i)
            f->m_pBody[i] = static_cast<BYTE>(r.Byte());
    }
    return f;
}

std::vector<BYTE> Body(const DataFile* f)
{
    return f->m_pBody ? std::vector<BYTE>(f->m_pBody, f->m_pBody + f->m_bodyLen)
                      : std::vector<BYTE>();
}

// A conversion that reports failure has written nothing.
template <typename Fn>
void Run(DataFile* to, Fn convert)
{
    const std::vector<BYTE> before = Body(to);
    if (!convert())
        diskfuzz::Check(Body(to) == before, "a failed conversion changed its destination");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    diskfuzz::SetUp("convert");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    const WORD bankId = Id(r), editId = Id(r);
    const int n = static_cast<int16_t>(r.Word()) % 300;
    // Lengths: small, or as large as the biggest layouts need.
    auto length = [&] {
        const unsigned pick = r.Byte();
        return pick == 0xFF ? size_t(kModxEditSize) : size_t(r.Word() % 8192);
    };
    const size_t bankLength = length(), editLength = length();
    DataFile* bank = NewFile(bankId, r, bankLength);
    DataFile* edit = NewFile(editId, r, editLength);
    Run(edit, [&] { return BankToEditConvert(bank, edit, n); });
    Run(edit, [&] { return BankYamahaBankToEd(bank, edit, static_cast<short>(n)); });
    Run(bank, [&] { return BankFromEditConvert(edit, bank, n); });
    Run(bank, [&] { return BankYamahaBankFromEd(edit, bank, static_cast<short>(n)); });
    Run(bank, [&] { return BankStoreEdit(edit, bank, n); });
    FreeDataFile(bank);
    FreeDataFile(edit);
    return 0;
}
