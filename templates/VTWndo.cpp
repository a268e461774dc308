// The global record's defaults, byte order, checksum and init run.
#include "templates/VTWndo.h"

#include <cstdlib>
#include <cstring>

#include "editor/VTCallback.h"

// Indexed by m_skinStyle; the global parameters dialog lists the names in this order, so a
// position is the stored value.
const char* const SkinStyleStr[16] = {"Std",        "Gray",       "Red",    "Blue",
                                      "Green",      "Cyan",       "Black",  "unassigned",
                                      "unassigned", "White",      "Dk Red", "Dk Blue",
                                      "Dk Green",   "Yellow",     "Orange", "Dk Grey"};

namespace {

// The editor's system character width and grid height at design time.
constexpr WORD kDesignCharWidth = 7;
constexpr WORD kDesignGridHeight = 13;

WORD Swap16(WORD v) { return static_cast<WORD>((v >> 8) | (v << 8)); }

}  // namespace

VTWndo::VTWndo()
{
    // Works because the class holds only plain fields and no virtual methods. It also zeroes the
    // reserved bytes, which the checksum counts.
    std::memset(this, 0, sizeof *this);
    m_version = 4;
    m_width = 1;
    m_height = 1;
    m_initMacro[0] = 255;
    m_charWidth = kDesignCharWidth;
    m_gridHeight = kDesignGridHeight;
    m_random = static_cast<DWORD>(std::rand());
    m_tableCount = 16;
}

// Its own inverse: the same call converts from file order to native and back, so a second call
// undoes the first.
void VTWndo::FlipThis()
{
    for (WORD* field : {&m_number, reinterpret_cast<WORD*>(&m_width),
                        reinterpret_cast<WORD*>(&m_height), &m_charWidth, &m_gridHeight,
                        &m_highVstId})
        *field = Swap16(*field);
    const DWORD v = m_random;
    m_random = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

void VTWndo::RunInit(VTCallback& callback)
{
    callback.MidiMacroA(m_initMacro, 0);
    if (m_initFn)
        callback.ExecuteFn(m_initFn, m_initFnArg, 0, 0, 0, 0);
}

// Adding m_checksum to the inverted sum cancels its own share, so the result does not depend on
// the stored checksum and setCSum can be repeated. If the other bytes sum to 0x10, the inverse is
// 0xEF, and rotating right by three gives 0xFD.
BYTE VTWndo::getCSum() const
{
    BYTE sum = 0;
    for (unsigned i = 0; i < kWndoSize; ++i)
        sum = static_cast<BYTE>(sum + Bytes()[i]);
    const BYTE v = static_cast<BYTE>(static_cast<BYTE>(~sum) + m_checksum);
    return static_cast<BYTE>((v >> 3) | (v << 5));
}

void VTWndo::setCSum() { m_checksum = getCSum(); }

bool VTWndo::testCSum() const { return getCSum() == m_checksum; }
