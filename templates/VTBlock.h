// VTBlock: one block-copy record of a template (the "BLCK" chunk): a named group of patch
// bytes or of controls. 508 bytes, big-endian in the file, native after Flip.
#pragma once

#include <cstddef>

#include "hostshim/Types.h"

constexpr unsigned kBlockSize = 508;

struct VTBlock {
    char m_name[32];
    DWORD m_startOffset;
    // Values in the block: bytes, or controls when m_byControls is set.
    DWORD m_length;
    // 0 and up a patch byte offset; -1 to -4095 editor variable -n; lower the value 0.
    int m_conditionSource;
    int m_conditionValue;
    // 0 none, 1 ==, 2 !=, 3 <, 4 <=, 5 >=, 6 >; any other value fails.
    BYTE m_conditionOp;
    BYTE m_reserved49;
    // Non-zero: only the low N bits of the first byte belong to the block.
    BYTE m_firstByteBits;
    // Non-zero: the low N bits of the last byte stay as they are.
    BYTE m_lastByteKeepBits;
    // 0 any instrument, else the instrument identifier the block is offered for.
    DWORD m_instrumentId;
    // Name for menus and resources; empty means m_name.
    char m_resourceName[32];
    BYTE m_byControls;
    BYTE m_testMacro;
    BYTE m_preMacro;
    BYTE m_reserved91;
    WORD m_controlIds[200];
    // Handed to the test and pre macros and functions.
    DWORD m_macroArgument;
    WORD m_testFunction;
    WORD m_testFunctionArg;
    WORD m_preFunction;
    WORD m_preFunctionArg;
    // Used only when it and its argument are both non-zero.
    WORD m_customFunction;
    WORD m_customFunctionArg;

    // Reverses the byte order of the 32-bit and 16-bit fields; names and bytes stay.
    void Flip();
    // A block from one file record of `length` bytes (at most kBlockSize are taken; a shorter
    // record leaves the rest zero), flipped to native order.
    static VTBlock FromRecord(const BYTE* record, size_t length);
};

static_assert(sizeof(VTBlock) == kBlockSize);
static_assert(offsetof(VTBlock, m_instrumentId) == 52);
static_assert(offsetof(VTBlock, m_resourceName) == 56);
static_assert(offsetof(VTBlock, m_controlIds) == 92);
static_assert(offsetof(VTBlock, m_macroArgument) == 492);
static_assert(offsetof(VTBlock, m_customFunctionArg) == 506);
