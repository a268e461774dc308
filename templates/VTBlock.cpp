/*
 * Turns one stored block record into a usable VTBlock: the raw bytes are copied over a zeroed
 * struct, then every multi-byte field has its byte order reversed. Reversing is its own inverse,
 * so a second Flip gives the file order again.
 */
#include "templates/VTBlock.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

void Swap(WORD& v) { v = static_cast<WORD>((v >> 8) | (v << 8)); }
void Swap(DWORD& v)
{
    v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
void Swap(int& value)
{
    // The shifts work on an unsigned copy, so a negative value drags no sign bits into its other
    // bytes.
    DWORD v = static_cast<DWORD>(value);
    Swap(v);
    value = static_cast<int>(v);
}

}  // namespace

void VTBlock::Flip()
{
    for (DWORD* field : {&m_startOffset, &m_length, &m_instrumentId, &m_macroArgument})
        Swap(*field);
    Swap(m_conditionSource);
    Swap(m_conditionValue);
    for (WORD& id : m_controlIds)
        Swap(id);
    for (WORD* field : {&m_testFunction, &m_testFunctionArg, &m_preFunction, &m_preFunctionArg,
                        &m_customFunction, &m_customFunctionArg})
        Swap(*field);
}

VTBlock VTBlock::FromRecord(const BYTE* record, size_t length)
{
    VTBlock block{};
    if (record)
        std::memcpy(&block, record, std::min<size_t>(length, kBlockSize));
    block.Flip();
    return block;
}
