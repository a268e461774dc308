// VTBlock: one block-copy record of a template (the "BLCK" chunk): a named group of patch
// bytes or of controls. 508 bytes, big-endian in the file.
#pragma once

#include <cstddef>

#include "hostshim/Types.h"

constexpr unsigned kBlockSize = 508;

struct VTBlock {
    char m_name[32];
    int m_firstOffset;
    int m_byteCount;
    int m_conditionOffset;
    int m_conditionValue;
    BYTE m_conditionType;
    BYTE m_group;
    BYTE m_firstStartBit;
    BYTE m_lastEndBit;
    int m_driverId;
    char m_groupName[32];
    BYTE m_useControls;
    BYTE m_testMacro;
    BYTE m_configMacro;
    BYTE m_spare;
    WORD m_controlIds[200];
    int m_blockId;
    WORD m_testFn[2];
    WORD m_configFn[2];
    WORD m_customFn[2];

    // Reverses the byte order of the 32-bit and 16-bit fields.
    void Flip();
};

static_assert(sizeof(VTBlock) == kBlockSize);
