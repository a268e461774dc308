#include "templates/VTBlock.h"

#include <initializer_list>

namespace {

void Swap(WORD& v) { v = static_cast<WORD>((v >> 8) | (v << 8)); }
void Swap(int& value)
{
    const unsigned v = static_cast<unsigned>(value);
    value = static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24));
}

}  // namespace

void VTBlock::Flip()
{
    for (int* field : {&m_firstOffset, &m_byteCount, &m_conditionOffset, &m_conditionValue,
                       &m_driverId, &m_blockId})
        Swap(*field);
    for (WORD& id : m_controlIds)
        Swap(id);
    for (WORD* pair : {m_testFn, m_configFn, m_customFn}) {
        Swap(pair[0]);
        Swap(pair[1]);
    }
}
