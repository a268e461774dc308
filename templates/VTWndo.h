// VTWndo: a template's global record, the "GLBL" chunk: format version, panel size, the init
// macro and function, display options, the descrambler's keys and a checksum byte. 248 bytes,
// big-endian in the file, native after FlipThis.
#pragma once

#include <cstddef>

#include "hostshim/Types.h"

class VTCallback;

constexpr unsigned kWndoSize = 248;

class VTWndo {
public:
    VTWndo();

    // Swaps the 16-bit fields at 2, 4, 6, 110, 112, 120 and the 32-bit field at 116.
    void FlipThis();
    // Runs the init macro, then the init function when one is set.
    void RunInit(VTCallback& callback);
    BYTE getCSum() const;
    void setCSum();
    bool testCSum() const;

    BYTE* Bytes() { return reinterpret_cast<BYTE*>(this); }
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(this); }

    BYTE m_version;
    BYTE m_revision;
    WORD m_number;
    short m_width;
    short m_height;
    BYTE m_oldWindowOption;
    BYTE m_reserved9;
    BYTE m_initMacro[100];
    WORD m_charWidth;
    WORD m_gridHeight;
    BYTE m_noScroll;
    BYTE m_reserved115;
    DWORD m_random;
    WORD m_highVstId;
    BYTE m_optionA;
    BYTE m_reserved123;
    BYTE m_optionNumber;
    BYTE m_noSelectionFrame;
    BYTE m_reserved126;
    BYTE m_tableCount;
    BYTE m_keys[8];  // slots 0 (TEXT), 1 (MACR), 2 (CTLS record bodies); the rest unused
    BYTE m_optionB;
    BYTE m_optionC;
    BYTE m_optionChoice;
    BYTE m_optionValue[4];
    BYTE m_optionD;
    BYTE m_loadSyncMacro;
    BYTE m_initFn;
    BYTE m_initFnArg;
    BYTE m_beforePlaceFn;
    BYTE m_beforePlaceArg;
    BYTE m_afterPlaceFn;
    BYTE m_afterPlaceArg;
    BYTE m_closeFn;
    BYTE m_closeArg;
    BYTE m_layerOrder;
    BYTE m_skinStyle;
    BYTE m_checksum;
    BYTE m_reserved156[92];
};

static_assert(sizeof(VTWndo) == kWndoSize);
static_assert(offsetof(VTWndo, m_random) == 116);
static_assert(offsetof(VTWndo, m_tableCount) == 127);
static_assert(offsetof(VTWndo, m_optionB) == 136);
static_assert(offsetof(VTWndo, m_checksum) == 155);

// The names of the skin styles 0 to 15.
extern const char* const SkinStyleStr[16];
